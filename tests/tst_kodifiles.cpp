// Splash screen, keymap, thumbnails, Kodi's log, the download page and the app
// permission, through the fake adb.
#include "core/quoting.h"
#include "kodi/setpDialog.h"
#include "mainwindow/webaddresses.h"
#include "tests/kodifilesfixture.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>

using namespace kodifixture;

namespace {

// The Kodi data folder on the device as the rules spell it; the media, keymaps, Thumbnails and
// temp paths the tests expect are all built under it.
const QString dataDir = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
// Output of a successful push, which the tests also compare against to choose the rule's exit
// code: 0 when a row uses this text, 1 when it uses any other.
const QString pushedOk = QStringLiteral("/tmp/x: 1 file pushed, 0 skipped. (5120 bytes in 0.004s)\n");
// adb's summary, "bytes" and all, follows a refused push too.
const QString pushFailed = QStringLiteral("adb: error: failed to copy 'f' to 'd': remote couldn't create file: Read-only "
                                          "file system\nf: 0 files pushed, 0 skipped. 0.1 MB/s (5120 bytes in 0.001s)\n");

// Builds the text ls prints for an absent path; a rule that answers with it and exit code 1 makes
// that path look absent on the device.
QString missing(const QString &path)
{
    return QStringLiteral("ls: ") + path + QStringLiteral(": No such file or directory\n");
}

// Answers the file chooser with `file` and keeps what it was asked.
struct FileAnswer {
    // Installs a chooser hook that captures this object, so the FileAnswer must live until the
    // code under test has asked for its file; each request is recorded and answered with the same
    // single file.
    explicit FileAnswer(const QString &file)
    {
        setChooserHookForTesting([this, file](const ChooserRequest &request) {
            requests << request;
            return QStringList{file};
        });
    }
    // Clearing the hook keeps later tests from getting this answer or writing into a destroyed
    // object.
    ~FileAnswer() { setChooserHookForTesting({}); }
    QList<ChooserRequest> requests;
};

// Registered as the https URL handler so that opening a web page is recorded here instead of
// starting a browser; open has to be a slot because the handler is named by its method string.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TstKodiFiles : public QObject
{
    Q_OBJECT

private slots:
    void splashPushKeepsItsName_data();
    void splashPushKeepsItsName();
    void splashStopsWhenBusyboxCannotBeInstalled();
    void refusals_data();
    void refusals();
    void keymapTarget_data();
    void keymapTarget();
    void thumbnails_data();
    void thumbnails();
    void kodiLogFound();
    void kodiLogNotFound_data();
    void kodiLogNotFound();
    void downloadPage();
    void permissionForm();
    void permission_data();
    void permission();
};

namespace {
// The copy of a device file a push kept, or "<none>".
QString keptCopy(const TestEnv &env, const QString &name)
{
    const QString scripts = env.settingsDir() + "scripts";
    const QStringList kept = QDir(scripts).entryList({"kept-*"}, QDir::Dirs);
    // The expected box text is compared with this native-separator form of the kept copy's path.
    return kept.size() == 1 ? QDir::toNativeSeparators(scripts + "/" + kept.first() + "/" + name) : "<none>";
}
} // namespace

void TstKodiFiles::splashPushKeepsItsName_data()
{
    QTest::addColumn<QString>("pushOutput");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QMessageBox::Icon>("icon");

    // In this row the box has no %1, so the replace in the test leaves it unchanged.
    QTest::newRow("pushed") << pushedOk << "Splash screen installed." << QMessageBox::Information;
    // The copy of the device's image stays: a file left by a failed push need not be whole.
    QTest::newRow("refused") << pushFailed << "Splash screen installation failed.\nIts earlier content is kept in %1."
                             << QMessageBox::Critical;
}

// Pushes an image whose name has a blank and a .jpg ending, and checks that it lands on the device
// as media/splash.png, with one question and one result box either way.
void TstKodiFiles::splashPushKeepsItsName()
{
    QFETCH(QString, pushOutput);
    QFETCH(QString, box);
    QFETCH(QMessageBox::Icon, icon);

    WindowFixture f([](TestEnv &env) {
        setBusyboxPresent(env);
        setKodiInstalled(env);
        // The media folder lookup fails with exit 1, which is why a mkdir -p of that folder is
        // expected below.
        env.addRule(lit("shell ls '" + dataDir + "/media'"), missing(dataDir + "/media"), 1);
        // After a failed push the device's file stands, and ls names it.
        env.addRule(lit("shell ls '" + dataDir + "/media/splash.png'"), dataDir + "/media/splash.png\n");
    });
    // Added after the fixture is built; the exit code follows the row's output, so only the
    // refused row fails.
    f.env.addRule(lit(" push "), pushOutput, pushOutput == pushedOk ? 0 : 1);
    const QString image = f.env.home() + "/Pictures/my splash.jpg";
    FileAnswer chooser(image);
    ModalAnswerer answers;
    // Answers are used in order: Yes to the "selected. Continue?" question, then Ok to the result
    // box.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run("on_actionSplash_Screen_triggered");

    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(chooser.requests[0].caption, QStringLiteral("Choose splash screen file"));
    QCOMPARE(chooser.requests[0].dir, f.env.home());
    QCOMPARE(chooser.requests[0].filter, QStringLiteral("Files (*.png *.jpg *.jpeg)"));
    const QList<ShownDialog> shown = answers.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].title, QStringLiteral("Push"));
    QCOMPARE(shown[0].text, image + " selected. Continue?");
    QCOMPARE(shown[0].buttons, (QStringList{"Yes", "No"}));
    // Fills %1 with the path of the kept copy of the device's splash.png.
    QCOMPARE(shown[1].text, box.replace("%1", keptCopy(f.env, "splash.png")));
    QCOMPARE(shown[1].icon, icon);
    QCOMPARE(shown[1].title, QString());

    QCOMPARE(deviceWords(f.env, "mkdir"), (QStringList{"mkdir", "-p", dataDir + "/media"}));
    // The image path with its blank stays one argument, and the target is renamed to splash.png
    // whatever the chosen file was called.
    QCOMPARE(runsWith(f.env, "push"), QList<QStringList>{adbArgs({"push", image, dataDir + "/media/splash.png"})});
    // Only the first line of the push output is looked for in the log.
    QVERIFY(f.newLog().contains(pushOutput.section('\n', 0, 0)));
}

void TstKodiFiles::splashStopsWhenBusyboxCannotBeInstalled()
{
    WindowFixture f([](TestEnv &env) {
        // The busybox lookup fails and the following push is refused, so busybox cannot be
        // installed.
        env.addRule(QStringLiteral("shell ls /data/local/tmp/vantrel"), missing("/data/local/tmp/vantrel/busybox"), 1);
        env.addRule(lit(" push "), pushFailed, 1);
    });
    ModalAnswerer answers;
    QList<QWidget *> parents;
    // Both boxes are answered with Ok and their parents recorded; the comparison below expects
    // neither box to have a parent.
    answers.expect(pressNotingParent(QMessageBox::Ok, parents));
    answers.expect(pressNotingParent(QMessageBox::Ok, parents));
    f.run("on_actionSplash_Screen_triggered");

    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown()[1].text, QStringLiteral("Busybox installation failed."));
    QCOMPARE(answers.shown()[1].icon, QMessageBox::Critical);
    QCOMPARE(parents, (QList<QWidget *>{nullptr, nullptr}));
    // Nothing of the splash action itself ran: no package check, no lookup, no folder test.
    for (const QString &command : f.env.adbCommands())
        QVERIFY2(command.contains(QLatin1String("/data/local/tmp/vantrel")), qPrintable(command));
}

// Each row names the slot to invoke, whether Kodi is reported installed, a folder that ls reports
// missing (empty for none) and the expected error text.
void TstKodiFiles::refusals_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("missingFolder");
    QTest::addColumn<QString>("box");

    QTest::newRow("splash, Kodi missing") << "on_actionSplash_Screen_triggered" << false << QString()
                                          << "org.xbmc.kodi not installed";
    QTest::newRow("keymap, Kodi missing") << "on_actionPush_remote_triggered" << false << QString()
                                          << "org.xbmc.kodi not installed";
    QTest::newRow("keymap, no data") << "on_actionPush_remote_triggered" << true << dataDir
                                     << "Kodi data not found" + dataDir;
    QTest::newRow("thumbnails, none") << "on_actiondelthumb_triggered" << true << dataDir + "/userdata/Thumbnails"
                                      << "Thumbnails not found!";
}

// Every refusal must show exactly one untitled Critical box with only OK, before any file is
// chosen and before any push, removal or folder creation.
void TstKodiFiles::refusals()
{
    QFETCH(QString, slot);
    QFETCH(bool, installed);
    QFETCH(QString, missingFolder);
    QFETCH(QString, box);

    WindowFixture f([&](TestEnv &env) {
        setBusyboxPresent(env);
        if (installed)
            setKodiInstalled(env);
        if (!missingFolder.isEmpty())
            env.addRule(lit("shell ls '" + missingFolder + "'"), missing(missingFolder), 1);
    });
    FileAnswer chooser(f.env.home() + "/file.xml");
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // f.run takes the slot name as a C string, so the QString from the row is converted.
    f.run(slot.toLatin1().constData());

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].text, box);
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(answers.shown()[0].buttons, QStringList{"OK"});
    QVERIFY(chooser.requests.isEmpty());
    QVERIFY(runsWith(f.env, "push").isEmpty());
    QVERIFY(commandsWith(f.env, "rm -rf").isEmpty() && commandsWith(f.env, "mkdir").isEmpty());
}

// The answer column is the button pressed on the "Continue?" question; an empty box means no
// result box is expected.
void TstKodiFiles::keymapTarget_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("pushOutput");
    QTest::addColumn<QString>("box");

    QTest::newRow("pushed") << int(QMessageBox::Yes) << pushedOk << "Remote xml installed.";
    QTest::newRow("refused") << int(QMessageBox::Yes) << pushFailed
                             << "Remote xml installation failed.\nIts earlier content is kept in %1.";
    QTest::newRow("No to the question") << int(QMessageBox::No) << pushedOk << QString();
}

void TstKodiFiles::keymapTarget()
{
    QFETCH(int, answer);
    QFETCH(QString, pushOutput);
    QFETCH(QString, box);

    // The trailing slash here is why the push target checked below contains a double slash.
    const QString keymaps = dataDir + "/userdata/keymaps/";
    WindowFixture f([&](TestEnv &env) {
        setKodiInstalled(env);
        // The keymaps folder lookup fails, so mkdir -p is expected; the keyboard.xml lookup
        // succeeds, so the device holds an earlier file for the refusal message to name.
        env.addRule(lit("shell ls '" + keymaps + "'"), missing(keymaps), 1);
        env.addRule(lit("shell ls '" + keymaps + "keyboard.xml'"), keymaps + "keyboard.xml\n");
        env.addRule(lit(" push "), pushOutput, pushOutput == pushedOk ? 0 : 1);
    });
    const QString keymap = f.env.home() + "/remotes/keyboard (1).xml";
    FileAnswer chooser(keymap);
    ModalAnswerer answers;
    // The row stores the button as int; it is cast back for the answerer.
    answers.expect(ModalAnswerer::press(QMessageBox::StandardButton(answer)));
    if (!box.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run("on_actionPush_remote_triggered");

    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(chooser.requests[0].caption, QStringLiteral("Choose remote xml file"));
    QCOMPARE(chooser.requests[0].dir, f.env.home());
    QCOMPARE(chooser.requests[0].filter, QStringLiteral("Files (*.xml)"));
    // Checked before the answer branch, so mkdir -p of the keymaps folder is expected even when No
    // is pressed.
    QCOMPARE(deviceWords(f.env, "mkdir"), (QStringList{"mkdir", "-p", keymaps}));
    QCOMPARE(answers.shown()[0].text, keymap + " selected. Continue?");
    if (box.isEmpty()) {
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY(runsWith(f.env, "push").isEmpty());
        return;
    }
    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown()[1].text, box.replace("%1", keptCopy(f.env, "keyboard.xml")));
    QCOMPARE(runsWith(f.env, "push"),
             QList<QStringList>{adbArgs({"push", keymap, "/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/keymaps//keyboard.xml"})});
    // The log line is "push remote:" followed directly by the first line of the push output.
    QVERIFY(f.newLog().contains("push remote:" + pushOutput.section('\n', 0, 0)));
}

// folderOutput and texturesOutput are the error words of the two removals (empty for success,
// "cut" for an answer without the finish word); box and log are the expected result box and new
// log lines.
void TstKodiFiles::thumbnails_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("folderOutput");
    QTest::addColumn<QString>("texturesOutput");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("log");

    const QString folderError = QStringLiteral("rm: can't remove 'x.jpg': Permission denied");
    const QString texturesError = QStringLiteral("rm: Textures*.db: No such file or directory");
    QTest::newRow("No") << int(QMessageBox::No) << QString() << QString() << QString() << QStringList();
    QTest::newRow("both removed") << int(QMessageBox::Yes) << QString() << QString() << "Thumnails deleted"
                                  << QStringList{"Removing Thumbnails"};
    QTest::newRow("texture database error") << int(QMessageBox::Yes) << QString() << texturesError << "Errors. See log"
                                            << QStringList{"Removing Thumbnails", "Textures database issue: " + texturesError};
    // Thumbnails left behind are no deletion.
    QTest::newRow("folder error only") << int(QMessageBox::Yes) << folderError << QString() << "Errors. See log"
                                       << QStringList{"Removing Thumbnails", "Thumbnail directory issue: " + folderError};
    // Mended: a removal whose answer was cut (no finish word) is no removal.
    QTest::newRow("folder removal cut") << int(QMessageBox::Yes) << "cut" << QString() << "Errors. See log"
                                        << QStringList{"Removing Thumbnails",
                                                       "Thumbnail directory issue: the device did not say the removal finished"};
}

// Deletes thumbnails under a data folder taken from a redirect whose path has a blank and a quote,
// and checks the two rm commands, the log lines and the result box.
void TstKodiFiles::thumbnails()
{
    QFETCH(int, answer);
    QFETCH(QString, folderOutput);
    QFETCH(QString, texturesOutput);
    QFETCH(QString, box);
    QFETCH(QStringList, log);

    // A data folder with a blank and a quote: the folder must stay one word, the wildcard not.
    const QString odd = QStringLiteral("/storage/AB 12's/Android/data/org.xbmc.kodi/files/.kodi");
    const QString thumbs = odd + "/userdata/Thumbnails";
    // Each removal proves it finished, with its words before the finish word.
    const auto proven = [](const QString &words) {
        // Traced: "" gives the fixture's finished text, "cut" gives no output at all, and error
        // words give those words plus a newline.
        return words == QLatin1String("cut") ? QString() : words.isEmpty() ? finished : words + '\n';
    };
    WindowFixture f([&](TestEnv &env) {
        // The redirect names the files folder; the test expects the app to use that path plus
        // "/.kodi" as its data folder.
        setRedirect(env, "xbmc.data=/storage/AB 12's/Android/data/org.xbmc.kodi/files\n");
        env.addRule(lit("shell ls " + vantrel::singleQuoted(thumbs)), odd + "/userdata/Thumbnails\n");
        env.addRule(lit("shell rm -rf " + vantrel::singleQuoted(thumbs)), proven(folderOutput),
                    folderOutput.isEmpty() || folderOutput == QLatin1String("cut") ? 0 : 1);
        env.addRule(lit("Textures*.db"), proven(texturesOutput), texturesOutput.isEmpty() ? 0 : 1);
    });
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::StandardButton(answer)));
    if (!box.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run("on_actiondelthumb_triggered");

    QCOMPARE(answers.shown()[0].text, QStringLiteral("Delete Thumbnails?"));
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(answers.shown()[0].buttons, (QStringList{"Yes", "No"}));
    // Compared before the branch, so the No row must add no log lines at all.
    QCOMPARE(f.newLog(), log);
    if (box.isEmpty()) {
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY(commandsWith(f.env, "rm -rf").isEmpty());
        return;
    }
    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown()[1].text, box);
    // Information only for the success text; every error box is Critical.
    QCOMPARE(answers.shown()[1].icon, box == QLatin1String("Thumnails deleted") ? QMessageBox::Information
                                                                                 : QMessageBox::Critical);
    // Split into device words, the folder with its blank and quote must come back as a single
    // word.
    QCOMPARE(deviceWords(f.env, "rm -rf " + vantrel::singleQuoted(thumbs)),
             (QStringList{"rm", "-rf", odd + "/userdata/Thumbnails"}));
    const QList<QStringList> removals = runsWith(f.env, "rm");
    // Two rm runs, in order: the Thumbnails folder first, then the textures database.
    QCOMPARE(removals.size(), 2);
    // The Textures*.db wildcard stays outside the quotes so the device shell expands it, and the
    // finish word is echoed only if rm succeeds.
    QCOMPARE(removals[1], adbArgs({"shell", "rm", "-rf",
                                   vantrel::singleQuoted(odd + "/userdata/Database/") + "Textures*.db", "&&", "echo",
                                   "vantrel.step.finished"}));
}

void TstKodiFiles::kodiLogFound()
{
    const QString temp = dataDir + "/temp/";
    WindowFixture f([&](TestEnv &env) {
        env.addRule(lit("busybox find"), temp + "kodi.log\n");
        env.addRule(lit("shell cat"), QStringLiteral("CApplication::Create\n"));
    });
    ModalAnswerer answers;
    // Starts as the window, so the comparison with nullptr shows that the hook ran and the dialog
    // had no parent.
    QWidget *parent = f.window.data();
    bool modal = false;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        parent = dialog->parentWidget();
        modal = dialog->isModal();
        // The reject is queued, so it is delivered through the event loop rather than from inside
        // the hook.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }));
    f.run("on_actionView_Kodi_Log_triggered");

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].className, QStringLiteral("klogDialog"));
    QCOMPARE(parent, nullptr);
    QVERIFY(modal);
    QCOMPARE(deviceWords(f.env, "busybox find"),
             (QStringList{"/data/local/tmp/vantrel/busybox", "find", temp, "-maxdepth", "1", "-name", "kodi.log"}));
    QCOMPARE(deviceWords(f.env, "shell cat"), (QStringList{"cat", temp + "kodi.log"}));
    QCOMPARE(f.newLog(), QStringList{"opening kodi log"});
}

void TstKodiFiles::kodiLogNotFound_data()
{
    QTest::addColumn<QString>("findOutput");
    QTest::addColumn<QStringList>("log");

    const QString error = "find: " + dataDir + "/temp/: No such file or directory";
    // The log gets find's error line when there is one, then an empty line, then "Kodi log not
    // found!"; the box text has no exclamation mark.
    QTest::newRow("no log in the folder") << QString() << QStringList{"", "Kodi log not found!"};
    QTest::newRow("no temp folder") << error + "\n" << QStringList{error, "", "Kodi log not found!"};
}

void TstKodiFiles::kodiLogNotFound()
{
    QFETCH(QString, findOutput);
    QFETCH(QStringList, log);

    // Exit 0 for empty output and 1 when find prints an error.
    WindowFixture f([&](TestEnv &env) { env.addRule(lit("busybox find"), findOutput, findOutput.isEmpty() ? 0 : 1); });
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run("on_actionView_Kodi_Log_triggered");

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].text, QStringLiteral("Kodi log not found"));
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(f.newLog(), log);
    // With no log found, cat is never run.
    QVERIFY(commandsWith(f.env, "shell cat").isEmpty());
}

void TstKodiFiles::downloadPage()
{
    WindowFixture f;
    vantrel::setHostsForTesting(QString(), QStringLiteral("www.vantrel.test"));
    f.window->deviceTable->setCurrentCell(-1, -1);  // no device needed
    UrlCatcher browser;
    // The handler is named by its slot string and removed right after the run so no later test
    // sends https URLs to this local object.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    f.run("on_actionDownload_Kodi_triggered");
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(browser.opened.size(), 1);
    const QUrl url = browser.opened.first();
    QCOMPARE(url.toString(), QStringLiteral("https://www.vantrel.test/download"));
    // Opening the page needs no device, so no adb command may run.
    QVERIFY(f.env.adbCommands().isEmpty());
}

// Checks the permission form's fixed geometry, that allow is the default, that pushButton clears
// the package field and that denyButton turns allow off.
void TstKodiFiles::permissionForm()
{
    TestEnv env;
    setpDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("setpDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(400, 205));
    auto *pname = dialog.findChild<QLineEdit *>(QStringLiteral("pname"));
    QCOMPARE(pname->minimumSize(), QSize(180, 21));
    QCOMPARE(pname->maximumSize(), QSize(180, 21));
    QVERIFY(dialog.isAllow());
    dialog.setPackage(QStringLiteral("org.xbmc.kodi"));
    QCOMPARE(dialog.getPackage(), QStringLiteral("org.xbmc.kodi"));
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QCOMPARE(dialog.getPackage(), QString());
    dialog.findChild<QRadioButton *>(QStringLiteral("denyButton"))->click();
    QVERIFY(!dialog.isAllow());
}

void TstKodiFiles::permission_data()
{
    QTest::addColumn<bool>("kodiView");
    // shownPackage is what the field holds when the dialog opens (the Kodi package in the Kodi
    // view, empty in the plain view); an empty package means the dialog is cancelled.
    QTest::addColumn<QString>("typed");  // empty: keep what the dialog shows
    QTest::addColumn<bool>("deny");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("shownPackage");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("box");

    QTest::newRow("Kodi view, allow") << true << QString() << false << 0 << "org.xbmc.kodi" << "org.xbmc.kodi"
                                      << "app permissions set";
    // The typed name keeps its leading and trailing blanks, quote and semicolon, and must reach
    // appops as one unchanged word.
    QTest::newRow("plain view, deny, typed with a blank and a quote")
        << false << " my app's;x " << true << 0 << QString() << " my app's;x " << "app permissions set";
    QTest::newRow("refused") << true << QString() << true << 1 << "org.xbmc.kodi" << "org.xbmc.kodi"
                             << "Error setting app permissions";
    QTest::newRow("cancelled") << true << QString() << false << 0 << "org.xbmc.kodi" << QString() << QString();
}

void TstKodiFiles::permission()
{
    QFETCH(bool, kodiView);
    QFETCH(QString, typed);
    QFETCH(bool, deny);
    QFETCH(int, exitCode);
    QFETCH(QString, shownPackage);
    QFETCH(QString, package);
    QFETCH(QString, box);

    WindowFixture f([&](TestEnv &env) { env.addRule(lit("appops set"), QString(), exitCode); });
    // Page 0 of the view stack is the Kodi view and page 1 the plain view.
    f.window->viewStack->setCurrentIndex(kodiView ? 0 : 1);
    ModalAnswerer answers;
    QString shown;
    QWidget *parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        auto *pname = dialog->findChild<QLineEdit *>(QStringLiteral("pname"));
        shown = pname->text();
        parent = dialog->parentWidget();
        modality = dialog->windowModality();
        if (!typed.isEmpty())
            pname->setText(typed);
        if (deny)
            dialog->findChild<QRadioButton *>(QStringLiteral("denyButton"))->setChecked(true);
        // Ok sends the form; Cancel is pressed only in the row that expects no package to be sent.
        ModalAnswerer::press(package.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok)(dialog);
    }));
    if (!box.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run("on_actionSet_Kodi_permissions_triggered");

    // Every expected answer must have been used, including the result box.
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.shown()[0].className, QStringLiteral("setpDialog"));
    QCOMPARE(shown, shownPackage);
    // Unlike the log dialog, this one is parented to the main window and window-modal.
    QCOMPARE(parent, f.window.data());
    QCOMPARE(modality, Qt::WindowModal);
    if (package.isEmpty()) {
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY(commandsWith(f.env, "appops").isEmpty());
        return;
    }
    QCOMPARE(deviceWords(f.env, "appops"),
             (QStringList{"appops", "set", "--uid", package, "MANAGE_EXTERNAL_STORAGE", deny ? "deny" : "allow"}));
    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown()[1].text, box);
    QCOMPARE(answers.shown()[1].icon, exitCode == 0 ? QMessageBox::Information : QMessageBox::Critical);
    // Neither success nor refusal writes a log line.
    QCOMPARE(f.newLog(), QStringList());
}

QTEST_MAIN(TstKodiFiles)
#include "tst_kodifiles.moc"
