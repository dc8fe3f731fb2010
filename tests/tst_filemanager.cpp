// Opening the file manager, listing folders into its panes, and navigation.
#include "tests/tst_filemanagerfixture.h"

#include "core/config.h"
#include "filemanager/fmshared.h"

#include <QDir>
#include <QJsonObject>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>

using namespace fmfixture;
using kodifixture::selectDevice;

// Qt Test cases for the file manager dialog: each private slot is a test, and each slot ending in
// _data supplies the rows that QFETCH reads in the test of the same name without the suffix.
class TstFileManager : public QObject
{
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
    void geometryKeptAcrossOpenings();
    void listingOrderAndFilters();
    void failedListingSaysWhy_data();
    void failedListingSaysWhy();
    void namesFromTheListing_data();
    void namesFromTheListing();
    void folderForm_data();
    void folderForm();
    void upEntry_data();
    void upEntry();
    void doubleClickOpensFolderOrPullsFile();
    void go_data();
    void go();
    void goFollowsTheFocusedPane();
    void homeAndClear();
    void progressTicker();
    void deviceIdIsOneArgument();
    void newestListingWins_data();
    void newestListingWins();

private:
    // Prepares the fake environment so the window's file manager can open, opens it, and returns
    // the dialog the window keeps.
    usbfileDialog *open(TestEnv &env, MainWindow &window);
};

usbfileDialog *TstFileManager::open(TestEnv &env, MainWindow &window)
{
    // These environment settings must be in place before the slot runs, because opening makes
    // busybox executable and lists /sdcard/ straight away; setFolder's groups are folders, links,
    // then files, so /sdcard/ holds one folder and one file.
    kodifixture::setNoRedirect(env);
    kodifixture::setScoped(env, false);
    kodifixture::setBusyboxPresent(env);
    setFolder(env, QStringLiteral("/sdcard/"), {QStringLiteral("/sdcard/Download")}, {},
              {QStringLiteral("/sdcard/notes.txt")});
    // A direct connection runs the slot to completion before returning, so window.fileManager
    // already holds the new dialog on the next line.
    QMetaObject::invokeMethod(&window, "fmButton_clicked", Qt::DirectConnection);
    return window.fileManager;
}

void TstFileManager::opening_data()
{
    // pulldir goes into the device record, download into the config, adhoc into the ad hoc field
    // and page selects the main window's view; expectedPull is where a pull must land, and
    // defaulted says whether the two defaulting lines must be logged.
    QTest::addColumn<QString>("pulldir");  // "HOME/..." is below the test's home
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("adhoc");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expectedPull");
    QTest::addColumn<bool>("defaulted");

    QTest::newRow("record's pull folder, Kodi page")
        << "HOME/pulls" << "HOME/downloads" << "" << 0 << "HOME/pulls" << false;
    QTest::newRow("download value, other page") << "" << "HOME/downloads" << "" << 1 << "HOME/downloads" << false;
    // Only pulls and downloads are created below, so HOME/gone does not exist and the pull falls
    // back to the test's home.
    QTest::newRow("missing folder falls back to home") << "HOME/gone" << "" << "" << 1 << "HOME" << true;
    QTest::newRow("no folder at all") << "" << "" << "" << 1 << "HOME" << true;
    // The record's pulldir still decides the destination, even with an address typed in the ad hoc
    // field.
    QTest::newRow("ad hoc address") << "HOME/pulls" << "" << "10.0.0.9:5555" << 1 << "HOME/pulls" << false;
}

void TstFileManager::opening()
{
    QFETCH(QString, pulldir);
    QFETCH(QString, download);
    QFETCH(QString, adhoc);
    QFETCH(int, page);
    QFETCH(QString, expectedPull);
    QFETCH(bool, defaulted);

    TestEnv env;
    // Replaces every occurrence of HOME, so an empty value stays empty and is stored as an empty
    // setting or column.
    const auto resolve = [&](QString path) { return path.replace(QStringLiteral("HOME"), env.home()); };
    QDir().mkpath(env.home() + QStringLiteral("/pulls"));
    QDir().mkpath(env.home() + QStringLiteral("/downloads"));
    env.mergeConfig({{QStringLiteral("download"), resolve(download)}});
    MainWindow window;
    selectDevice(window);
    QSqlQuery query;
    // With no WHERE clause, every device row gets the pull folder, including the one selectDevice
    // picked.
    query.prepare(QStringLiteral("UPDATE device SET pulldir = :dir"));
    query.bindValue(QStringLiteral(":dir"), resolve(pulldir));
    QVERIFY(query.exec());
    window.adhocEdit->setText(adhoc);
    window.viewStack->setCurrentIndex(page);
    // Clearing here makes adbCommands().first() below the first command the opening sends, not one
    // sent while the device was selected.
    env.clearAdbRuns();

    usbfileDialog *dialog = open(env, window);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->parentWidget(), &window);
    // Text in the ad hoc field changes neither the device nor the title.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Living room"));
    const auto *dirs = dialog->findChild<QComboBox *>(QStringLiteral("kodiDirs"));
    QStringList entries;
    for (int i = 0; i < dirs->count(); ++i)
        entries << dirs->itemText(i);
    // The three device folders are always offered; on page 0 the combo gets three more entries
    // after them.
    QStringList expectedEntries = {"sdcard", "storage", "data/local/tmp"};
    if (page == 0)
        expectedEntries << QStringList{"kodi", "userdata", "addons"};
    QCOMPARE(entries, expectedEntries);

    // Busybox is made executable through the selected row; the panes list /sdcard/.
    QVERIFY(env.adbCommands().first().startsWith(QStringLiteral("-s 192.168.1.50:5555 shell chmod")));
    // One listing of /sdcard/ runs for each of the two panes.
    const QList<QStringList> listings = runsWith(env, QStringLiteral("busybox find '/sdcard/'"));
    QCOMPARE(listings.size(), 2);
    // Every adb run starts with "-s" and the device id as two separate arguments.
    for (const QStringList &run : env.adbRuns())
        QCOMPARE(run.mid(0, 2), (QStringList{"-s", "192.168.1.50:5555"}));
    QCOMPARE(texts(pane(*dialog, 1)), (QStringList{"..", "/sdcard/Download", "/sdcard/notes.txt"}));
    QCOMPARE(texts(pane(*dialog, 2)), texts(pane(*dialog, 1)));

    // Built from pulldir, or from download when pulldir is empty; in the "no folder at all" row
    // both are empty, so the line is "Pull path:  not found" with nothing between the two spaces.
    const QString pullDefault = QStringLiteral("Pull path: ") + resolve(pulldir.isEmpty() ? download : pulldir)
                                + QStringLiteral(" not found");
    QCOMPARE(env.logLines().contains(pullDefault), defaulted);
    QCOMPARE(env.logLines().contains(QStringLiteral("Defaulting to home directory: ") + env.home()), defaulted);

    // The pull folder shows in the destination of a pull.
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // Any command holding this text gets this output, so the pull appears to succeed.
    env.addRule(lit(QStringLiteral("pull /sdcard/notes.txt")), QStringLiteral("1 file pulled\n"));
    select(pane(*dialog, 2), {QStringLiteral("/sdcard/notes.txt")});
    // The selection is made in pane 2, and assignWindow2 runs before the pull so that the pull
    // takes that pane's selected file.
    QMetaObject::invokeMethod(dialog, "assignWindow2", Qt::DirectConnection);
    QMetaObject::invokeMethod(dialog, "on_pullButton_clicked", Qt::DirectConnection);
    // The destination is the last argument of the pull run, and the run starts with "-s", as every
    // other run does.
    QCOMPARE(runsWith(env, QStringLiteral("pull /sdcard/notes.txt")).value(0).last(), resolve(expectedPull));
    QCOMPARE(runsWith(env, QStringLiteral("pull /sdcard/notes.txt")).value(0).first(), QStringLiteral("-s"));
}

// Closing the dialog stores its geometry in QSettings, and the next opening builds a new dialog
// that is placed where the old one was left.
void TstFileManager::geometryKeptAcrossOpenings()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    usbfileDialog *first = open(env, window);
    first->setGeometry(140, 120, 700, 480);
    const QRect placed = first->geometry();
    first->close();
    // A non-empty value under this key shows that closing wrote the geometry before the second
    // opening reads it.
    QVERIFY(!QSettings(QStringLiteral("morvik"), QStringLiteral("vantrel"))
                 .value(QStringLiteral("fmdialogGeometry"))
                 .toByteArray()
                 .isEmpty());

    usbfileDialog *second = open(env, window);
    // A different pointer proves the geometry was restored into a new dialog, not kept by reusing
    // the old one.
    QVERIFY(second != first);
    QCOMPARE(second->geometry(), placed);
}

void TstFileManager::listingOrderAndFilters()
{
    TestEnv env;
    const QString d = QStringLiteral("/sdcard/Download/");
    // find's names in device order; the pane sorts each group by character codes
    // and leaves none out, whatever words they hold.
    setFolder(env, d,
              {"/sdcard/Download/music", "/sdcard/Download/Zeta", "/sdcard/Download/alpha",
               "/sdcard/Download/Permission denied", "/sdcard/Download/Movies"},
              {"/sdcard/Download/link", "/sdcard/Download/Link"},
              {"/sdcard/Download/b.txt", "/sdcard/Download/kodi 2024-05-01 10:00.zip", "/sdcard/Download/A.txt",
               "/sdcard/Download/emulated.img", "/sdcard/Download/a..b", "/sdcard/Download/denied.log"});
    Manager m(env, d, QStringLiteral("/sdcard/Download"));
    // Folders, then links, then files, each group ordered by character codes, so capitals come
    // first: Movies, Permission denied, Zeta, alpha, music; Link before link; A.txt before a..b
    // because 'A' is below 'a'.
    const QStringList expected = {"..",
                                  "/sdcard/Download/Movies", "/sdcard/Download/Permission denied",
                                  "/sdcard/Download/Zeta", "/sdcard/Download/alpha", "/sdcard/Download/music",
                                  "/sdcard/Download/Link", "/sdcard/Download/link",
                                  "/sdcard/Download/A.txt", "/sdcard/Download/a..b", "/sdcard/Download/b.txt",
                                  "/sdcard/Download/denied.log", "/sdcard/Download/emulated.img",
                                  "/sdcard/Download/kodi 2024-05-01 10:00.zip"};
    QCOMPARE(texts(m.list(1)), expected);
    // Only the ".." entry cannot be dragged; the real entries carry ItemIsDragEnabled.
    QCOMPARE(m.list(1)->item(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(m.list(1)->item(1)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    QCOMPARE(folderOf(m.dialog, 1), d);

    // The path goes to find in its folder form, in one command: find lists
    // nothing inside a folder that is a link (/sdcard) named without its "/".
    const QStringList commands = env.adbCommands();
    // After the first command, a single listing runs, even though the second pane was given the
    // folder without its trailing slash; pane 2 still shows the same entries and folder.
    QCOMPARE(commands.mid(1), QStringList{"-s 192.168.1.50:5555 shell " + listingOf(d)});
    QCOMPARE(texts(m.list(2)), expected);
    QCOMPARE(folderOf(m.dialog, 2), d);
}

void TstFileManager::failedListingSaysWhy_data()
{
    // output and exitCode make up the fake adb answer for the listing; reason is the text expected
    // after the message's first line.
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    // A listing followed by ":d" but without the closing marker line that ends the other device
    // rows.
    const QString cut = listed({"/sdcard/Gone/a"}) + QStringLiteral(":d\n");
    // The find error appears twice in the output but once in the expected reason.
    QTest::newRow("folder gone") << ":d\n:l\n:f\nfind: /sdcard/Gone/: No such file or directory\n"
                                    "find: /sdcard/Gone/: No such file or directory\nvantrel.step.finished\n"
                                 << 0 << "find: /sdcard/Gone/: No such file or directory";
    QTest::newRow("no busybox") << ":d\n:l\n:f\n/system/bin/sh: /data/local/tmp/vantrel/busybox: not found\n"
                                   "vantrel.step.finished\n"
                                << 0 << "/system/bin/sh: /data/local/tmp/vantrel/busybox: not found";
    // Output cut before the closing marker gives the same generic reason as no output at all.
    QTest::newRow("cut shell") << cut << 0 << "The device did not answer.";
    QTest::newRow("nothing at all") << "" << 0 << "The device did not answer.";
    // With exit code 1, adb's own output line is the reason.
    QTest::newRow("adb's own error") << "error: more than one device/emulator\n" << 1
                                     << "error: more than one device/emulator";
}

void TstFileManager::failedListingSaysWhy()
{
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    TestEnv env;
    const QString gone = QStringLiteral("/sdcard/Gone/");
    FakeAdbRule rule;
    rule.match = lit(listingOf(gone));
    rule.output = output;
    rule.exitCode = exitCode;
    env.addRule(rule);
    setFolder(env, QStringLiteral("/sdcard/"), {QStringLiteral("/sdcard/Gone")});
    Manager m(env, QStringLiteral("/sdcard/"), QStringLiteral("/sdcard/"));
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    m.dialog.setPath1(gone);
    const QString text = QStringLiteral("Cannot list /sdcard/Gone/:\n") + reason;
    // Exactly one critical box is shown, with an empty title, the reason below the folder line,
    // and only an OK button.
    QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("critical:  | ") + text + QStringLiteral(" [OK]")});
    // Only the message's first line goes to the log.
    QVERIFY(env.logLines().contains(text.section('\n', 0, 0)));
    // The pane names the folder and offers only the way back up.
    QCOMPARE(texts(m.list(1)), QStringList{".."});
    // The pane keeps the folder that failed, rather than the one it showed before, with only ".."
    // to leave it.
    QCOMPARE(folderOf(m.dialog, 1), gone);
}

namespace {
// The bytes of a literal, zero bytes inside it included.
template <int N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's closing zero; N - 1 drops only that byte, so zeros inside are kept:
    // bytes("a\0b") has N = 4 and gives 3 bytes.
    return QByteArray(text, N - 1);
}
} // namespace

// What od made of find's zero-ended names, as the device shell sent it.
void TstFileManager::namesFromTheListing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<QByteArray>>("names");
    // Two names that differ only by a final carriage return, each ended by a zero byte.
    const QByteArray two = bytes("/sdcard/a folder/note\0/sdcard/a folder/note\r\0");
    const QList<QByteArray> both = {"/sdcard/a folder/note", "/sdcard/a folder/note\r"};
    QTest::newRow("lines of sixteen") << hexLines(two) << both;
    QString crlf = hexLines(two);
    // Lines ending in CR LF still decode to both names, and the second name keeps its own "\r".
    QTest::newRow("a legacy shell's CR LF") << crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n")) << both;
    QString withError = hexLines(two);
    QTest::newRow("a line that is not od's")
        << withError.insert(withError.indexOf('\n') + 1, QStringLiteral("error: closed\n")) << both;
    // Names are bytes: a line feed inside a name and a byte that is not valid UTF-8 both come back
    // unchanged.
    QTest::newRow("a line feed and bytes that are not UTF-8")
        << hexLines(bytes("/x/line\nfeed\0/x/caf\xe9\0"))
        << QList<QByteArray>{"/x/line\nfeed", "/x/caf\xe9"};
    // A name with no closing zero byte is dropped.
    QTest::newRow("a last name cut short") << hexLines(bytes("/x/a\0/x/b")) << QList<QByteArray>{"/x/a"};
    QTest::newRow("nothing") << QString() << QList<QByteArray>();
}

void TstFileManager::namesFromTheListing()
{
    QFETCH(QString, output);
    QFETCH(QList<QByteArray>, names);
    QCOMPARE(namesFromHex(output), names);
}

void TstFileManager::folderForm_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // A missing leading and trailing slash are both added: "sdcard" gives "/sdcard/", and an empty
    // path gives the root "/".
    QTest::newRow("bare name") << "sdcard" << "/sdcard/";
    QTest::newRow("empty") << "" << "/";
    QTest::newRow("already a folder") << "/sdcard/Music/" << "/sdcard/Music/";
    QTest::newRow("no trailing slash") << "/storage" << "/storage/";
}

void TstFileManager::folderForm()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    // fix_directory is called through the meta-object system; QVERIFY fails if no invokable method
    // with that name and signature exists.
    usbfileDialog dialog(false, nullptr);
    QString result;
    QVERIFY(QMetaObject::invokeMethod(&dialog, "fix_directory", Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                                      Q_ARG(QString, given)));
    QCOMPARE(result, expected);
}

void TstFileManager::upEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("parent");
    QTest::newRow("Download") << "/sdcard/Download/" << "/sdcard/";
    QTest::newRow("typed without slash") << "/sdcard/Download" << "/sdcard/";
    // The root's parent is the root itself, and the parent of /sdcard/ is "/".
    QTest::newRow("root stays") << "/" << "/";
    QTest::newRow("sdcard") << "/sdcard/" << "/";
}

void TstFileManager::upEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, parent);
    TestEnv env;
    // The parent's listing holds a Download folder, so the ".." double click has entries to show.
    setFolder(env, parent, {parent + QStringLiteral("Download")});
    Manager m(env, QStringLiteral("/sdcard/"), QStringLiteral("/sdcard/"));
    auto *edit = m.dialog.findChild<QLineEdit *>(QStringLiteral("customdir"));
    edit->setText(typed);
    QMetaObject::invokeMethod(&m.dialog, "on_customdir_returnPressed", Qt::DirectConnection);
    // Pane 1 takes the typed path in folder form, with or without its trailing slash.
    QCOMPARE(folderOf(m.dialog, 1), typed.endsWith('/') ? typed : typed + '/');

    env.clearAdbRuns();
    // Row 0 is the ".." entry; the first command after it is the listing of the parent, so no
    // check runs before moving up.
    emit m.list(1)->doubleClicked(m.list(1)->model()->index(0, 0));
    QCOMPARE(folderOf(m.dialog, 1), parent);
    QCOMPARE(env.adbCommands().value(0), QStringLiteral("-s 192.168.1.50:5555 shell ") + listingOf(parent));
    QCOMPARE(texts(m.list(1)), (QStringList{"..", parent + QStringLiteral("Download")}));
    // Going up in pane 1 leaves pane 2 on its starting folder.
    QCOMPARE(folderOf(m.dialog, 2), QStringLiteral("/sdcard/"));
}

void TstFileManager::doubleClickOpensFolderOrPullsFile()
{
    TestEnv env;
    setFolder(env, QStringLiteral("/sdcard/"), {"/sdcard/a..b"}, {}, {"/sdcard/x.txt"});
    // The folder test for the name holding ".." answers "true", so the double click treats it as a
    // folder.
    env.addRule(lit(QStringLiteral("[ -d '/sdcard/a..b' ]")), QStringLiteral("true\n"));
    setFolder(env, QStringLiteral("/sdcard/a..b/"), {"/sdcard/a..b/in"});
    Manager m(env, QStringLiteral("/sdcard/"), QStringLiteral("/sdcard/"));

    emit m.list(1)->doubleClicked(m.list(1)->model()->index(1, 0));
    // The third command is the quoted folder test, sent after the two startup commands.
    QCOMPARE(env.adbCommands().value(2), QStringLiteral("-s 192.168.1.50:5555 shell [ -d '/sdcard/a..b' ] && echo 'true'"));
    QCOMPARE(folderOf(m.dialog, 1), QStringLiteral("/sdcard/a..b/"));
    QCOMPARE(texts(m.list(1)), (QStringList{"..", "/sdcard/a..b/in"}));

    // A file is pulled: the double click's first press made its pane active.
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    m.selectIn(2, {QStringLiteral("/sdcard/x.txt")});
    // Row 2 of pane 2 is x.txt, after ".." and the folder; answering No to the single pull
    // question leaves pane 2 where it was.
    emit m.list(2)->doubleClicked(m.list(2)->model()->index(2, 0));
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Pull file(s)?"));
    QCOMPARE(folderOf(m.dialog, 2), QStringLiteral("/sdcard/"));
}

void TstFileManager::go_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("kodiPresent");
    // target is the folder expected in pane 1; exists and folder decide whether the check reports
    // it missing and whether it has a listing.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("folder");

    const QString kodi = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    QTest::newRow("storage chosen") << "" << 1 << true << "/storage/" << true << true;
    QTest::newRow("tmp chosen") << "" << 2 << true << "/data/local/tmp/" << true << true;
    QTest::newRow("kodi chosen") << "" << 3 << true << kodi << true << true;
    QTest::newRow("userdata chosen") << "" << 4 << true << kodi + "/userdata" << true << true;
    // Without the data path on the device, entries 4 and 5 fall back to /sdcard/.
    QTest::newRow("addons without Kodi") << "" << 5 << false << "/sdcard/" << true << true;
    QTest::newRow("userdata without Kodi") << "" << 4 << false << "/sdcard/" << true << true;
    // Text in customdir is used instead of the combo's choice.
    QTest::newRow("typed wins") << "/sdcard/Music" << 1 << true << "/sdcard/Music" << true << true;
    QTest::newRow("missing folder") << "/nosuchdir" << 0 << true << "/nosuchdir" << false << false;
    // A path that passes the check but has no listing shows only "..".
    QTest::newRow("a file") << "/sdcard/notes.txt" << 0 << true << "/sdcard/notes.txt" << true << false;
}

void TstFileManager::go()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(bool, kodiPresent);
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(bool, folder);

    TestEnv env;
    const QString kodi = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    const QString missing = QStringLiteral("find: %1: No such file or directory\n");
    // The existence check of the data path reports it missing, so the entries under it cannot be
    // used.
    if (!kodiPresent)
        env.addRule(lit(QStringLiteral("find '") + kodi + QStringLiteral("' -type d -maxdepth 0")), missing.arg(kodi));
    if (!exists)
        env.addRule(lit(QStringLiteral("find '") + target + QStringLiteral("' -type d -maxdepth 0")),
                    missing.arg(target));
    if (folder)
        setFolder(env, target.endsWith('/') ? target : target + '/', {target + QStringLiteral("/inside")});
    kodifixture::foldersListEmpty(env);
    usbfileDialog dialog(true, nullptr);
    dialog.setAdbCommand(devicePrefix(env));
    dialog.setKodiDataPath(kodi);
    dialog.findChild<QLineEdit *>(QStringLiteral("customdir"))->setText(typed);
    dialog.findChild<QComboBox *>(QStringLiteral("kodiDirs"))->setCurrentIndex(index);

    ModalAnswerer answers;
    if (!exists)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&dialog, "on_goButton_clicked", Qt::DirectConnection);

    // The first command is always the existence check of the data path, sent before anything about
    // the target.
    QCOMPARE(env.adbCommands().value(0),
             QStringLiteral("-s 192.168.1.50:5555 shell /data/local/tmp/vantrel/busybox find '") + kodi
                 + QStringLiteral("' -type d -maxdepth 0"));
    if (!exists) {
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().at(0).text, QStringLiteral("/nosuchdir :Directory not found."));
        QCOMPARE(answers.shown().at(0).icon, QMessageBox::Critical);
        QCOMPARE(answers.shown().at(0).title, QString());
        QCOMPARE(answers.shown().at(0).buttons, QStringList{"OK"});
        QCOMPARE(folderOf(dialog, 1), QStringLiteral("/sdcard/"));
        // For a missing folder, only the two checks run and no listing follows; pane 1 stays on
        // /sdcard/.
        QCOMPARE(env.adbCommands().size(), 2);
        return;
    }
    QVERIFY(answers.shown().isEmpty());
    // On success, pane 1 shows the target in folder form and pane 2 is untouched.
    QCOMPARE(folderOf(dialog, 1), target.endsWith('/') ? target : target + '/');
    QCOMPARE(folderOf(dialog, 2), QStringLiteral("/sdcard/"));
    QCOMPARE(texts(dialog.findChild<CustomListWidget *>(QStringLiteral("usblistWidget1"))),
             folder ? (QStringList{"..", target + QStringLiteral("/inside")}) : QStringList{".."});
}

void TstFileManager::goFollowsTheFocusedPane()
{
    TestEnv env;
    setFolder(env, QStringLiteral("/storage/"), {QStringLiteral("/storage/ABCD")});
    Manager m(env, QStringLiteral("/sdcard/"), QStringLiteral("/sdcard/"));
    // The dialog must be shown and active so that setFocus really moves the keyboard focus to pane
    // 2.
    m.dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&m.dialog));
    m.list(2)->setFocus();
    QVERIFY(m.list(2)->hasFocus());
    m.dialog.findChild<QComboBox *>(QStringLiteral("kodiDirs"))->setCurrentIndex(1);
    QTest::mouseClick(m.dialog.findChild<QPushButton *>(QStringLiteral("goButton")), Qt::LeftButton);
    // Go acts on the focused pane: pane 2 moves to the combo's entry 1, pane 1 stays, and the
    // focus stays in pane 2.
    QCOMPARE(folderOf(m.dialog, 2), QStringLiteral("/storage/"));
    QCOMPARE(folderOf(m.dialog, 1), QStringLiteral("/sdcard/"));
    QVERIFY(m.list(2)->hasFocus());
}

void TstFileManager::homeAndClear()
{
    TestEnv env;
    setFolder(env, QStringLiteral("/sdcard/"), {QStringLiteral("/sdcard/Music")});
    // The panes start away from /sdcard/, so Home has to move both of them.
    Manager m(env, QStringLiteral("/storage/"), QStringLiteral("/data/local/tmp/"));
    auto *edit = m.dialog.findChild<QLineEdit *>(QStringLiteral("customdir"));
    edit->setText(QStringLiteral("/x"));
    // The clear button only empties the typed path.
    QMetaObject::invokeMethod(&m.dialog, "on_clearButton_clicked", Qt::DirectConnection);
    QCOMPARE(edit->text(), QString());

    edit->setText(QStringLiteral("/x"));
    m.activate(2);
    auto *menu = m.list(2)->findChild<QMenu *>();
    QVERIFY(menu);
    // Every action in pane 2's context menu whose text is exactly "Home" is triggered.
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("Home"))
            action->trigger();
    }
    // Home sets both panes to /sdcard/, lists it again for pane 2, and empties the typed path.
    QCOMPARE(folderOf(m.dialog, 1), QStringLiteral("/sdcard/"));
    QCOMPARE(folderOf(m.dialog, 2), QStringLiteral("/sdcard/"));
    QCOMPARE(texts(m.list(2)), (QStringList{"..", "/sdcard/Music"}));
    QCOMPARE(edit->text(), QString());
}

void TstFileManager::progressTicker()
{
    TestEnv env;
    // The fake adb holds any run matching "shell sleepy" until the test releases it.
    FakeAdbRule slow;
    slow.match = lit(QStringLiteral("shell sleepy"));
    slow.hold = QStringLiteral("sleepy");
    env.addRule(slow);
    usbfileDialog dialog(false, nullptr);
    auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("usbprogressBar"));
    QVERIFY(bar->isHidden());

    // adb answers only after the first tick, however late that comes.
    bool shownWhileRunning = false;
    int highest = -1;
    QList<int> runningTimers;
    // While the command is held, this records the interval of every running timer in the dialog;
    // exactly one timer, at 2000 ms, is expected.
    env.whenHeld(QStringLiteral("sleepy"), [&] {
        for (QTimer *timer : dialog.findChildren<QTimer *>())
            if (timer->isActive())
                runningTimers << timer->interval();
    });
    // The held command is released only when the bar reaches 1, so the run can end only after the
    // bar has ticked at least once while waiting.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        highest = qMax(highest, value);
        shownWhileRunning = shownWhileRunning || !bar->isHidden();
        if (value == 1)
            env.release(QStringLiteral("sleepy"));
    });
    // A safety net only: a ticker that never ticks fails below instead of hanging.
    QTimer::singleShot(30000, &dialog, [&env] { env.release(QStringLiteral("sleepy")); });
    dialog.runWithProgress(devicePrefix(env) + QStringLiteral(" shell sleepy"));
    QVERIFY(shownWhileRunning);
    QCOMPARE(runningTimers, QList<int>{2000});
    QVERIFY(highest >= 1);
    // After the run the bar is hidden again and set back to 0.
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->value(), 0);

    // A tick does not continue from a value set on the bar: from 100 it gives 1, then 2.
    bar->setValue(100);
    QMetaObject::invokeMethod(&dialog, "usbTimerEvent", Qt::DirectConnection);
    QCOMPARE(bar->value(), 1);
    QMetaObject::invokeMethod(&dialog, "usbTimerEvent", Qt::DirectConnection);
    QCOMPARE(bar->value(), 2);
}

void TstFileManager::deviceIdIsOneArgument()
{
    // Split at its blanks, this address would point adb at another host's server.
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    QSqlQuery query;
    // An address holding blanks and option-like words is stored on every device row.
    QVERIFY(query.exec(QStringLiteral("UPDATE device SET daddr = 'SERIAL -H 203.0.113.9 -P 9'")));
    env.clearAdbRuns();
    usbfileDialog *dialog = open(env, window);
    QVERIFY(dialog);
    const QList<QStringList> listings = runsWith(env, QStringLiteral("busybox find '/sdcard/'"));
    QCOMPARE(listings.size(), 2);
    // Each listing keeps the whole address, with the port appended, as one argument right after
    // "-s", then "shell".
    for (const QStringList &run : listings)
        QCOMPARE(run.mid(0, 3), (QStringList{"-s", "SERIAL -H 203.0.113.9 -P 9:5555", "shell"}));
}

void TstFileManager::newestListingWins_data()
{
    // during names what the user does while pane 1's listing of /sdcard/A/ is held: lists
    // /sdcard/B/ or makes a new folder.
    QTest::addColumn<QString>("during");
    QTest::newRow("another folder listed") << "list";
    QTest::newRow("a new folder made") << "mkdir";
}

void TstFileManager::newestListingWins()
{
    // While pane 1 waits for its listing of /sdcard/A/, the user acts in it.
    QFETCH(QString, during);
    TestEnv env;
    const QString a = QStringLiteral("/sdcard/A/");
    const QString b = QStringLiteral("/sdcard/B/");
    const QString start = QStringLiteral("/sdcard/");
    setFolder(env, start, {QStringLiteral("/sdcard/A"), QStringLiteral("/sdcard/B")});
    setFolder(env, b, {}, {}, {QStringLiteral("/sdcard/B/b.txt")});
    FakeAdbRule held;
    // The listing of A is held once it starts, so the test can act before its answer is used.
    held.match = lit(listingOf(a));
    held.output = listingAnswer({QStringLiteral("/sdcard/A/inner")});
    held.hold = QStringLiteral("listing A");
    env.addRule(held);
    setFolder(env, a, {QStringLiteral("/sdcard/A/inner")}, {}, {QStringLiteral("/sdcard/A/a.txt")});
    Manager m(env, start, start);
    m.activate(1);
    env.clearAdbRuns();

    ModalAnswerer answers;
    bool acted = false;
    // Releasing first lets the held command finish while the action runs; the listing of A resumes
    // only after the action returns.
    env.whenHeld(QStringLiteral("listing A"), [&] {
        // Released first: the held find ends while the user acts, and the
        // listing of A resumes only after the action.
        env.release(QStringLiteral("listing A"));
        if (during == QLatin1String("list")) {
            m.dialog.setPath1(b);
        } else {
            answers.expect(ModalAnswerer::inputText(QStringLiteral("made")));
            invoke(m.dialog, "on_mkdirButton_clicked");
        }
        acted = true;
    });
    // Asking for A starts the held listing, which runs the callback above before this call
    // returns.
    m.dialog.setPath1(a);
    QVERIFY(acted);

    // The newest listing is what the pane shows, and the pane's folder is the
    // one its entries are in; the older listing ran once.
    const QString shown = during == QLatin1String("list") ? b : start;
    QCOMPARE(folderOf(m.dialog, 1), shown);
    QCOMPARE(texts(m.list(1)), during == QLatin1String("list")
                                   ? (QStringList{"..", "/sdcard/B/b.txt"})
                                   : (QStringList{"..", "/sdcard/A", "/sdcard/B"}));
    // The older listing of A runs once and is not retried.
    QCOMPARE(runsWith(env, listingOf(a)).size(), 1);
    if (during == QLatin1String("mkdir")) {
        // Made in the folder the pane showed while the listing ran.
        QCOMPARE(runsWith(env, QStringLiteral("mkdir -p")).value(0).last(), QStringLiteral("'/sdcard/made'"));
    }
}

QTEST_MAIN(TstFileManager)
#include "tst_filemanager.moc"
