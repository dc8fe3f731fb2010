// Backup and restore of Kodi's data: every step that keeps or loses data, the
// volume chooser and the folders whose names need quoting.
#include "core/config.h"
#include "kodi/restDialog.h"
#include "tests/kodifixture.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace kodifixture;

namespace {

// The default package's data folder on internal storage; the refusal and skipped-redirect tests
// expect checks, removals and pushes under it.
const QString packageDir = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");
// Holds a space, an apostrophe, a dollar sign and non-ASCII letters, each of which a shell would
// mangle unless quoted; it is used both as a device volume and as a PC folder name.
const QString oddName = QStringLiteral("My Kodi's $HOME d\u00e9j\u00e0");
// A push summary line that the push rules print for a run that went through.
const QString pushed = QStringLiteral("kodi/.: 12 files pushed, 0 skipped. 1.2 MB/s (123456 bytes in 0.100s)\n");

// The fake adb records runs but writes nothing on the PC; this wrapper in front
// of it makes a pull create "userdata" in its target folder, as a real pull of
// Kodi's data does, once the test asks for it.
void wrapFakeAdb(const TestEnv &env)
{
    // "$3" is the adb verb, since the arguments begin with -s and the serial; the empty for loop
    // leaves the last argument, the pull's target folder, in $last, where userdata is then created
    // only while the marker file exists.
    env.wrapFakeAdb("if [ \"$3\" = pull ] && [ -e \"$FAKEADB_DIR/pull-makes-userdata\" ]; then\n"
                    "  for last; do :; done\n"
                    "  mkdir -p \"$last/userdata\"\n"
                    "fi");
}

void pullMakesUserdata(const TestEnv &env)
{
    // Creating the empty marker file is all that is needed; the wrapper tests only whether it
    // exists.
    QFile marker(env.fakeAdbDir() + "/pull-makes-userdata");
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

// A device with Kodi installed and stopped and no redirect file. The rules a
// test adds before these take precedence.
// Kodi's data, when `held`, is in the package's folder of the storage kind
// (kodi_data on a scoped device); otherwise there is none yet.
void plainDevice(TestEnv &env, bool scoped = false,
                 const QString &findOutput = QStringLiteral("/storage\n/storage/emulated\n/storage/self\n"),
                 bool held = true)
{
    // The order matters only against rules a test added earlier, which win; these calls give the
    // ordinary answers for everything else.
    setKodiInstalled(env);
    setScoped(env, scoped);
    setNoRedirect(env);
    // held && !scoped places the data in the package's folder and held && scoped in kodi_data;
    // with held false neither is set, which the restore tests use so the target base does not
    // exist yet.
    setKodiDataIn(env, held && !scoped, held && scoped);
    setKodiStopped(env);
    setVolumes(env, findOutput);
    setKodiDataWalked(env);
    // proveSteps is called last, after every other rule of the ordinary device is in place.
    proveSteps(env);
}

// Builds a backup under home/backups/name, with the userdata and addons folders a restore checks
// for; either can be left out to make the backup invalid.
QString makeBackupFolder(const TestEnv &env, const QString &name, bool userdata = true, bool addons = true)
{
    const QString folder = env.home() + "/backups/" + name;
    QDir().mkpath(folder);
    if (userdata)
        QDir().mkpath(folder + "/userdata");
    if (addons)
        QDir().mkpath(folder + "/addons");
    return folder;
}

QString storedBackupParent(const TestEnv &env)
{
    // Reads the "backup" key of the stored configuration; tests compare it before and after a run
    // to see whether the parent of the chosen folder was remembered.
    return readConfigObject(configFilePath(env.settingsDir())).value(QStringLiteral("backup")).toString();
}

// What the volume chooser showed when it was answered.
struct VolumeChoice {
    QString title;
    QStringList entries;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
};

// Picks `row` of the volume chooser and presses OK; row -1 presses Cancel.
ModalAnswerer::Action chooseVolume(int row, VolumeChoice &seen)
{
    // seen is captured by reference, so the caller must keep it alive until the slot that shows
    // the chooser has returned.
    return ModalAnswerer::run([row, &seen](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("listDirectories"));
        seen.title = dialog->windowTitle();
        seen.modality = dialog->windowModality();
        seen.parent = dialog->parentWidget();
        // The list check guards every loop step, so a chooser without the list records no entries
        // instead of dereferencing null.
        for (int i = 0; list && i < list->count(); ++i)
            seen.entries << list->item(i)->text();
        if (row >= 0 && list)
            list->setCurrentRow(row);
        // A negative row answers with Cancel, any other row with OK.
        auto *button = dialog->findChild<QPushButton *>(row >= 0 ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
        // Queued, so the click is delivered by the event loop after this callback has returned
        // rather than from inside it.
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    });
}

// The second volume, Yes to the question, OK to the outcome.
void expectSecondVolumeYesOk(ModalAnswerer &answers, VolumeChoice &seen)
{
    // The three expectations are consumed in this order: the chooser, the Yes to the question,
    // then the OK to the outcome box.
    answers.expect(chooseVolume(1, seen));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
}

void run(MainWindow &window, const char *slot)
{
    // DirectConnection runs the slot to its end, dialogs included, before this returns; QVERIFY
    // fails when no slot of that name exists.
    QVERIFY(QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection));
}

// The device listing after each long job and the questions of the scoped-storage test.
bool isProbe(const QString &command)
{
    // Commands dropped from the ordered comparison in restoreWithoutRedirect: reads of the
    // redirect file, existence checks with ls -d and ls -ld, the device listing and the SDK query,
    // and the touch and test.txt steps of the scoped-storage check.
    return command.contains(QLatin1String("ls /sdcard/xbmc_env.properties"))
           || command.contains(QLatin1String("cat /sdcard/xbmc_env.properties && echo &&"))
           || command.contains(QLatin1String(" shell ls -d ")) || command == QLatin1String("devices") || command.contains(QLatin1String("ro.build.version.sdk"))
           || command.contains(QLatin1String(" touch ")) || command.contains(QLatin1String("test.txt"))
           || command.contains(QLatin1String("ls -ld"));
}

} // namespace

// Tests the restore partition chooser on its own and the backup and restore slots of MainWindow
// against a fake adb.
class TstBackup : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and clears the chooser hook, so an answer left by an earlier
    // test cannot reach this one.
    void init();

    void restDialogForm();
    void restDialogChoice();

    void backupPullsIntoTheChosenFolder_data();
    void backupPullsIntoTheChosenFolder();
    void backupRefusals_data();
    void backupRefusals();
    void backupOfAFolderWithAnOddName();
    void backupFailsUnlessThePullFinished_data();
    void backupFailsUnlessThePullFinished();
    void backupWithoutKodiDataOnALegacyShell();

    void restoreWithoutRedirect_data();
    void restoreWithoutRedirect();
    void restoreFollowsTheRedirectFile_data();
    void restoreFollowsTheRedirectFile();
    void restoreRefusalsKeepTheDeviceData_data();
    void restoreRefusalsKeepTheDeviceData();
    void restoreOfAFolderWithAnOddName();
    void restoreSkipsARedirectThatNamesNoPackageFolder_data();
    void restoreSkipsARedirectThatNamesNoPackageFolder();
    void restoreAsksBeforeTakingAnotherPackagesRedirect();
    void restoreFailsUnlessThePushFinished_data();
    void restoreFailsUnlessThePushFinished();
    void restoreRefusesTheRemovalAnOddVolumeSteers();
};

void TstBackup::init()
{
    setChooserHookForTesting({});
}

void TstBackup::restDialogForm()
{
    TestEnv env;
    restDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("restDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Restore"));
    QCOMPARE(dialog.minimumSize(), QSize(230, 230));
    QCOMPARE(dialog.maximumSize(), QSize(230, 230));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label_2"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listDirectories"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    // All four widgets must be found before any of them is dereferenced below.
    QVERIFY(label && list && ok && cancel);
    QCOMPARE(label->text(), QStringLiteral("Choose Kodi partition"));
    QCOMPARE(list->minimumSize(), QSize(150, 100));
    QCOMPARE(list->maximumSize(), QSize(150, 100));
    QCOMPARE(list->styleSheet(), QStringLiteral("QListWidget {\n    border: 2px solid #8f8f91;\n    border-radius: 6px;\n"
                                                "    border-color: black;\n  \n}"));
    QCOMPARE(list->toolTip(), QStringLiteral("<html><head/><body><p>Click Kodi&quot;s root partition. Default is "
                                             "/sdcard/</p></body></html>"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // Top to bottom: label, list, then the buttons in one row inside the window.
    QVERIFY(label->geometry().bottom() < list->geometry().top());
    QVERIFY(list->geometry().bottom() < ok->geometry().top());
    QCOMPARE(ok->geometry().top(), cancel->geometry().top());
    QVERIFY(cancel->geometry().right() < ok->geometry().left());
    QVERIFY(QRect(0, 0, 230, 230).contains(ok->geometry()));
}

void TstBackup::restDialogChoice()
{
    TestEnv env;
    restDialog dialog;
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listDirectories"));
    dialog.setPartitions({QStringLiteral("/sdcard"), QStringLiteral("/storage/ABCD-1234")});
    // A second call replaces the first list rather than adding to it: two entries, the second
    // being the new volume.
    dialog.setPartitions({QStringLiteral("/sdcard"), QStringLiteral("/storage/F00D-0001")});
    QCOMPARE(list->count(), 2);
    // The first entry is selected but not current, which is the case getPartition must handle.
    QVERIFY(list->item(0)->isSelected());
    QCOMPARE(list->currentItem(), nullptr);
    // Nothing current: the first entry is taken and made current.
    QCOMPARE(dialog.getPartition(), QStringLiteral("/sdcard"));
    // Asking for the partition made row 0 current as a side effect.
    QCOMPARE(list->currentRow(), 0);
    list->setCurrentRow(1);
    QCOMPARE(dialog.getPartition(), QStringLiteral("/storage/F00D-0001"));

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // An empty list shows an information box and leaves nothing to choose, so getPartition returns
    // a null string.
    dialog.setPartitions({});
    QCOMPARE(dialog.getPartition(), QString());
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("No Items"));
    QCOMPARE(answers.shown().first().text, QStringLiteral("No items available in the list."));
    QCOMPARE(answers.shown().first().icon, QMessageBox::Information);
    QCOMPARE(answers.shown().first().buttons, QStringList{"OK"});
}

void TstBackup::backupPullsIntoTheChosenFolder_data()
{
    // An empty redirect means no redirect file is set up for that row.
    QTest::addColumn<QString>("redirect");  // empty: none
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QString>("source");

    // Each source ends in "/.", so the pull copies the contents of .kodi rather than the folder
    // itself.
    QTest::newRow("Kodi's own folder") << QString() << false << "/sdcard/Android/data/org.xbmc.kodi/files/.kodi/.";
    // Mended: the data Kodi uses, not a copy in the folder a chooser offered first.
    QTest::newRow("redirect to a card") << "xbmc.data=/storage/ABCD-1234/Android/data/org.xbmc.kodi/files" << false
                                        << "/storage/ABCD-1234/Android/data/org.xbmc.kodi/files/.kodi/.";
    QTest::newRow("data in kodi_data") << QString() << true << "/sdcard/kodi_data/org.xbmc.kodi/files/.kodi/.";
}

void TstBackup::backupPullsIntoTheChosenFolder()
{
    QFETCH(QString, redirect);
    QFETCH(bool, scoped);
    QFETCH(QString, source);

    TestEnv env;
    // The wrapper and the marker together make the pull create userdata in its target, which the
    // backup checks before it counts the pull as done.
    wrapFakeAdb(env);
    pullMakesUserdata(env);
    MainWindow window;
    selectDevice(window);
    if (!redirect.isEmpty())
        setRedirect(env, redirect);
    // This find output lists a card volume in addition to /storage.
    plainDevice(env, scoped, QStringLiteral("/storage\n/storage/ABCD-1234\n"));
    env.addRule(lit("pull "), QStringLiteral("kodi/.: 40 files pulled, 0 skipped. (9000 bytes in 0.1s)\n"));
    const QString folder = env.home() + "/backups/kodi1";
    QDir().mkpath(folder);
    // The chooser answers with the folder made just above, which must already exist.
    ChooserAnswer chooser(folder);

    ModalAnswerer answers;
    QList<QWidget *> parents;
    // Both boxes are answered while noting the parent each was shown with.
    answers.expect(pressNotingParent(QMessageBox::Yes, parents));
    answers.expect(pressNotingParent(QMessageBox::Ok, parents));
    run(window, "backupButton_clicked");

    QCOMPARE(answers.errors(), QStringList());
    const QList<ShownDialog> shown = answers.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].title, QStringLiteral("Backup"));
    QCOMPARE(shown[0].text, "Backup to " + folder + " for 192.168.1.50?");
    QCOMPARE(shown[0].buttons, (QStringList{"Yes", "No"}));
    QCOMPARE(shown[1].title, QString());
    QCOMPARE(shown[1].text, QStringLiteral("Backup complete for 192.168.1.50"));
    QCOMPARE(shown[1].icon, QMessageBox::Information);
    // Both the question and the outcome box are parented to the main window.
    QCOMPARE(parents, (QList<QWidget *>{&window, &window}));

    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(chooser.requests.first().kind, ChooserKind::Directory);
    QCOMPARE(chooser.requests.first().caption, QStringLiteral("Choose Backup Destination for 192.168.1.50"));
    // With no stored parent yet, the chooser starts in the home folder.
    QCOMPARE(chooser.requests.first().dir, env.home());
    QCOMPARE(chooser.requests.first().options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);

    // Drops the trailing "/.": ".../files/.kodi/." becomes ".../files/.kodi", the folder whose
    // existence is checked once.
    const QString dataDir = QString(source).chopped(2);
    QCOMPARE(commandsWith(env, " shell ls '"),
             QStringList{"-s 192.168.1.50:5555 shell ls '" + dataDir + "'"});
    QList<QStringList> pulls;
    // argv[2] is the adb verb, after -s and the serial.
    for (const QStringList &args : env.adbRuns()) {
        if (args.value(2) == QLatin1String("pull"))
            pulls << args;
    }
    // Into a folder of its own first, then into the chosen one.
    QCOMPARE(pulls.size(), 1);
    QCOMPARE(pulls[0].mid(0, 4), (QStringList{"-s", "192.168.1.50:5555", "pull", source}));
    // The target is a hidden folder, prefixed .vantrel-backup-, inside the chosen one, not the
    // chosen folder itself.
    QVERIFY2(pulls[0].value(4).startsWith(folder + "/.vantrel-backup-"), qPrintable(pulls[0].value(4)));
    // Afterwards only userdata is left in the chosen folder: the pulled data was moved up and the
    // hidden folder is gone.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"userdata"});
    // The parent of the chosen folder is remembered for the next chooser.
    QCOMPARE(storedBackupParent(env), env.home() + "/backups");
    const QStringList log = env.logLines();
    QVERIFY(log.contains(QStringLiteral("Starting backup for 192.168.1.50")));
    QVERIFY(log.contains(QStringLiteral("Backup completed successfully for 192.168.1.50")));
}

void TstBackup::backupRefusals_data()
{
    // An empty boxText means no box may appear; an empty logLine means the last log line is not
    // checked.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("not installed") << "package" << "org.xbmc.kodi not installed"
                                   << "192.168.1.50: Error: org.xbmc.kodi not installed";
    QTest::newRow("missing data folder") << "data" << "Kodi's files not found at " + packageDir
                                         << "192.168.1.50: Error: Kodi's files not found at " + packageDir;
    // A cancelled chooser shows no box but still logs an error.
    QTest::newRow("cancelled chooser") << "chooser" << QString() << "192.168.1.50: Error: No backup destination selected";
    // Answering No stops quietly, with neither a box nor an error line.
    QTest::newRow("question answered No") << "question" << QString() << QString();
    // The walk before the pull needs the program's busybox on the device.
    QTest::newRow("busybox cannot be installed") << "busybox" << "busybox install failed. See log."
                                                 << "192.168.1.50: Error: Backup failed: busybox not installed";
    // The pull fails and leaves no userdata behind.
    QTest::newRow("pull creates no userdata") << "pull" << "Backup failed for 192.168.1.50. See log."
                                              << "192.168.1.50: Error: Backup failed: "
                                                 "adb: error: failed to stat remote object";
    // A userdata left by an older backup must not make a failed pull look finished.
    QTest::newRow("pull fails onto an older backup") << "stale" << "Backup failed for 192.168.1.50. See log."
                                                     << "192.168.1.50: Error: Backup failed: "
                                                        "adb: error: failed to stat remote object";
}

void TstBackup::backupRefusals()
{
    QFETCH(QString, failure);
    QFETCH(QString, boxText);
    QFETCH(QString, logLine);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // An empty package list means the package is not installed.
    if (failure == "package")
        env.addRule(lit("pm list packages"), QString());
    if (failure == "data")
        env.addRule(lit("shell ls '" + packageDir + "/files/.kodi'"), "No such file or directory\n", 1);
    if (failure == "volumes")
        setVolumes(env, QStringLiteral("/storage/ABCD-1234\n"));
    if (failure == "busybox") {
        env.addRule(lit("shell ls /data/local/tmp/vantrel/busybox"),
                    "ls: /data/local/tmp/vantrel/busybox: No such file or directory\n", 1);
        env.addRule(lit("adbfiles/busybox"), "adb: error: cannot stat 'busybox': No such file or directory\n", 1);
    }
    // Every row that reaches the pull needs it to fail with exit code 1.
    env.addRule(lit("pull "), QStringLiteral("adb: error: failed to stat remote object"), 1);
    // Added after the row's own rules, so those take precedence over the ordinary device.
    plainDevice(env);
    const QString folder = env.home() + "/backups/kodi1";
    QDir().mkpath(folder);
    // Puts an older backup's userdata into the chosen folder before the run.
    if (failure == "stale")
        QDir().mkpath(folder + "/userdata");
    const QString parentBefore = storedBackupParent(env);
    // A null answer makes the chooser behave as cancelled.
    ChooserAnswer chooser(failure == "chooser" ? QString() : folder);

    ModalAnswerer answers;
    VolumeChoice seen;
    if (failure == "volumes")
        answers.expect(chooseVolume(-1, seen));
    else if (failure == "question")
        answers.expect(ModalAnswerer::press(QMessageBox::No));
    else if (failure == "pull" || failure == "stale" || failure == "busybox")
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    if (!boxText.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "backupButton_clicked");

    // Every expected answer was used and no dialog appeared that had none.
    QCOMPARE(answers.pending(), 0);
    QVERIFY(!answers.sawUnexpected());
    if (!boxText.isEmpty()) {
        QCOMPARE(answers.shown().last().text, boxText);
        QCOMPARE(answers.shown().last().icon, QMessageBox::Critical);
        QCOMPARE(answers.shown().last().title, QString());
        QCOMPARE(answers.shown().last().buttons, QStringList{"OK"});
    } else if (failure != "question") {
        // Apart from the No row, which did see the question, no shown text may mention Backup.
        QVERIFY(shownTexts(answers).filter("Backup").isEmpty());
    }
    if (!logLine.isEmpty())
        QCOMPARE(env.logLines().last(), logLine);
    // Only the rows whose pull was meant to run may show a pull command.
    if (failure != "pull" && failure != "stale")
        QVERIFY(commandsWith(env, " pull ").isEmpty());
    // The chooser is asked only after the package check and the data check have passed.
    QCOMPARE(chooser.requests.isEmpty(), failure == "package" || failure == "data" || failure == "volumes");
    // No refusal changes the remembered backup parent.
    QCOMPARE(storedBackupParent(env), parentBefore);
    QVERIFY(!env.logLines().contains(QStringLiteral("Backup completed successfully for 192.168.1.50")));
}

void TstBackup::backupOfAFolderWithAnOddName()
{
    TestEnv env;
    wrapFakeAdb(env);
    pullMakesUserdata(env);
    MainWindow window;
    selectDevice(window);
    // The data sits on a volume with the odd name, reached through the redirect file.
    const QString volume = "/storage/" + oddName;
    const QString source = volume + "/Android/data/org.xbmc.kodi";
    setRedirect(env, "xbmc.data=" + source + "/files");
    plainDevice(env, false, "/storage\n" + volume + "\n");
    env.addRule(lit("pull "), QStringLiteral("40 files pulled. (9000 bytes in 0.1s)\n"));
    // The PC folder chosen for the backup has the same odd name.
    const QString folder = env.home() + "/backups/" + oddName;
    QDir().mkpath(folder);
    ChooserAnswer chooser(folder);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "backupButton_clicked");

    QCOMPARE(shownTexts(answers).last(), QStringLiteral("Backup complete for 192.168.1.50"));
    // The existence check reaches the device shell as exactly two words, so the odd path stayed
    // one argument.
    QCOMPARE(deviceWords(env, " shell ls '"), (QStringList{"ls", source + "/files/.kodi"}));
    QList<QStringList> pulls;
    for (const QStringList &args : env.adbRuns()) {
        if (args.value(2) == QLatin1String("pull"))
            pulls << args;
    }
    QCOMPARE(pulls.size(), 1);
    // The pull's source is a plain argument with no quoting, since no shell reads it on the PC
    // side.
    QCOMPARE(pulls[0].value(3), source + "/files/.kodi/.");
    QVERIFY(pulls[0].value(4).startsWith(folder + "/.vantrel-backup-"));
    QVERIFY(QDir(folder + "/userdata").exists());
    QCOMPARE(storedBackupParent(env), env.home() + "/backups");
}

void TstBackup::restoreWithoutRedirect_data()
{
    // A row of -1 expects no chooser, since only one volume is listed; base is where the data will
    // go.
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QString>("findOutput");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("redirectWritten");

    // Internal and not scoped: the redirect file is removed and no new one is written.
    QTest::newRow("internal, not scoped: redirect stays removed")
        << false << "/storage\n" << -1 << packageDir << false;
    QTest::newRow("volume, not scoped: redirect written")
        << false << "/storage\n/storage/ABCD-1234\n" << 1 << "/storage/ABCD-1234/Android/data/org.xbmc.kodi" << true;
    QTest::newRow("internal, scoped: redirect written") << true << "/storage\n" << -1
                                                        << "/sdcard/kodi_data/org.xbmc.kodi" << true;
    // A find line ending in \r\n must still be read as the volume's path.
    QTest::newRow("volume, scoped") << true << "/storage/ABCD-1234\r\n" << 1
                                    << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi" << true;
}

void TstBackup::restoreWithoutRedirect()
{
    QFETCH(bool, scoped);
    QFETCH(QString, findOutput);
    QFETCH(int, row);
    QFETCH(QString, base);
    QFETCH(bool, redirectWritten);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // ls prints that the base is missing, so the restore treats it as absent.
    env.addRule(lit("shell ls '" + base + "'"), "ls: " + base + ": No such file or directory\n");
    env.addRule(lit(" push "), pushed);
    // held is false: no data exists on the device before the restore.
    plainDevice(env, scoped, findOutput, false);
    const QString folder = makeBackupFolder(env, QStringLiteral("kodi1"));
    ChooserAnswer chooser(folder);

    ModalAnswerer answers;
    VolumeChoice seen;
    if (row >= 0)
        answers.expect(chooseVolume(row, seen));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "restoreButton_clicked");

    QCOMPARE(answers.errors(), QStringList());
    if (row >= 0)
        QCOMPARE(seen.title, QStringLiteral("Restore for 192.168.1.50"));
    // The question is the second dialog when the chooser came first, else the first.
    const ShownDialog question = answers.shown().value(row >= 0 ? 1 : 0);
    QCOMPARE(question.title, QStringLiteral("Restore"));
    QCOMPARE(question.text, QStringLiteral("Restore this backup to 192.168.1.50? This will overwrite existing Kodi data."));
    QCOMPARE(question.buttons, (QStringList{"Yes", "No"}));
    QCOMPARE(answers.shown().last().text, QStringLiteral("Restore complete for 192.168.1.50"));
    QCOMPARE(chooser.requests.value(0).caption, QStringLiteral("Choose Backup Folder for 192.168.1.50"));
    QCOMPARE(chooser.requests.value(0).options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);

    // From the removal of the old data on, in this order (scoped-storage probes
    // and the long jobs' device listing left out).
    const QString p = QStringLiteral("-s 192.168.1.50:5555 ");
    // The old .kodi folder is removed, made again, checked, then filled with the backup's contents
    // through "/.".
    QStringList expected{p + "shell rm -rf '" + base + "/files/.kodi' && echo vantrel.step.finished",
                         p + "shell mkdir -p '" + base + "/files/.kodi'", p + "shell ls '" + base + "/files/.kodi'",
                         p + "push " + folder + "/. " + base + "/files/.kodi/"};
    // The old redirect file stands until the new one is whole.
    const QString proof = QStringLiteral(" && echo vantrel.step.finished");
    if (redirectWritten)
        expected << p + "shell echo xbmc.data='" + base + "/files' > /sdcard/xbmc_env.properties.new" + proof
                 << p + "shell mv -f /sdcard/xbmc_env.properties.new /sdcard/xbmc_env.properties" + proof;
    else
        expected << p + "shell rm -f /sdcard/xbmc_env.properties" + proof;
    QStringList commands = env.adbCommands();
    // Keeps the commands from the removal on; the probes are filtered out next.
    commands = commands.mid(commands.indexOf(expected.first()));
    commands.erase(std::remove_if(commands.begin(), commands.end(), isProbe), commands.end());
    QCOMPARE(commands, expected);
    if (scoped)
        QVERIFY(env.adbCommands().contains(p + "shell mkdir -p '" + base.left(base.indexOf("kodi_data/") + 10) + "'"));
    QCOMPARE(storedBackupParent(env), env.home() + "/backups");
    QVERIFY(env.logLines().contains(QStringLiteral("Starting restore for 192.168.1.50")));
    // The success line is the last thing logged.
    QCOMPARE(env.logLines().last(), QStringLiteral("Restore completed successfully for 192.168.1.50"));
}

void TstBackup::restoreFollowsTheRedirectFile_data()
{
    // Each row names the package, the redirect line and the base expected from it, which is the
    // path before "/files".
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QString>("base");

    // The \r\n after the path must not become part of the base.
    QTest::newRow("scoped volume") << "org.xbmc.kodi" << "xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi/files\r\n"
                                   << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi";
    QTest::newRow("no .kodi in the path") << "com.semperpax.spmc16"
                                          << "xbmc.data=/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files\n"
                                          << "/storage/ABCD-1234/kodi_data/com.semperpax.spmc16";
    // A package name longer than ".kodi" must not be cut when the base is taken from the path.
    QTest::newRow("package longer than .kodi") << "org.xbmc.kodi.beta"
                                               << "xbmc.data=/storage/ABCD-1234/kodi_data/org.xbmc.kodi.beta/files\n"
                                               << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi.beta";
}

void TstBackup::restoreFollowsTheRedirectFile()
{
    QFETCH(QString, package);
    QFETCH(QString, redirect);
    QFETCH(QString, base);

    TestEnv env;
    MainWindow window;
    // The device is selected for this row's package, not the default one.
    selectDevice(window, package);
    setRedirect(env, redirect);
    env.addRule(lit(" push "), pushed);
    // Scoped, stopped, installed; no volume list is set, since the redirect alone decides where
    // the data goes.
    setKodiInstalled(env, package);
    setScoped(env, true);
    setKodiStopped(env);
    proveSteps(env);
    const QString folder = makeBackupFolder(env, QStringLiteral("kodi1"));
    ChooserAnswer chooser(folder);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "restoreButton_clicked");

    // The redirect names the package's own folder: the restore goes there, no chooser, no question about it.
    QCOMPARE(shownTexts(answers), (QStringList{"Restore this backup to 192.168.1.50? This will overwrite existing Kodi data.",
                                               "Restore complete for 192.168.1.50"}));

    const QString p = QStringLiteral("-s 192.168.1.50:5555 ");
    // The redirect is followed without any device-side search.
    QVERIFY(commandsWith(env, "busybox find").isEmpty());
    // Mended: only the data folder goes, named by the record's File Path.
    const QString data = base + "/files/.kodi";
    QCOMPARE(commandsWith(env, " rm -rf "), QStringList{p + "shell rm -rf '" + data + "' && echo vantrel.step.finished"});
    QCOMPARE(commandsWith(env, " push "), QStringList{p + "push " + folder + "/. " + data + "/"});
    // The new redirect is written to a .new file, as in the run without one.
    QCOMPARE(commandsWith(env, "shell echo "),
             QStringList{p + "shell echo xbmc.data='" + base
                         + "/files' > /sdcard/xbmc_env.properties.new && echo vantrel.step.finished"});
}

void TstBackup::restoreRefusalsKeepTheDeviceData_data()
{
    QTest::addColumn<QString>("failure");
    // answers lists the button texts pressed in order; restored says whether the removal and push
    // must have run.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("restored");

    const QStringList yes{"Yes"};
    QTest::newRow("Kodi running, No") << "running" << QStringList{"No"} << QString()
                                      << "192.168.1.50: Error: org.xbmc.kodi running. Restore failed" << false;
    // Yes to stopping, Yes to the restore, OK to the outcome.
    QTest::newRow("Kodi running, Yes") << "running" << QStringList{"Yes", "Yes", "OK"}
                                       << "Restore complete for 192.168.1.50"
                                       << "Restore completed successfully for 192.168.1.50" << true;
    QTest::newRow("no userdata") << "userdata" << QStringList{"OK"}
                                 << "Invalid backup for 192.168.1.50. No userdata folder."
                                 << "192.168.1.50: Error: Invalid backup. No userdata folder." << false;
    QTest::newRow("no addons") << "addons" << QStringList{"OK"} << "Invalid backup for 192.168.1.50. addons folder not found."
                               << "192.168.1.50: Error: Invalid backup. addons folder not found." << false;
    QTest::newRow("restore question No") << "question" << QStringList{"No"} << QString() << QString() << false;
    QTest::newRow("cancelled chooser") << "chooser" << QStringList() << QString() << QString() << false;
    QTest::newRow("not installed") << "package" << QStringList{"OK"} << "org.xbmc.kodi not installed"
                                   << "192.168.1.50: Error: org.xbmc.kodi not installed" << false;
    // Mended: adb would push the links themselves, after the old data went.
    QTest::newRow("userdata a link") << "linked userdata" << QStringList{"OK"}
                                     << "Invalid backup for 192.168.1.50. It holds links, not the files they point at:\n"
                                        "userdata"
                                     << "192.168.1.50: Error: Invalid backup. Links in it: userdata" << false;
    // Every link in the backup is listed, each by its path inside it.
    QTest::newRow("a link deeper down") << "linked database" << QStringList{"OK"}
                                        << "Invalid backup for 192.168.1.50. It holds links, not the files they point "
                                           "at:\naddons/packages\nuserdata/Database"
                                        << "192.168.1.50: Error: Invalid backup. Links in it: addons/packages, "
                                           "userdata/Database"
                                        << false;
    // A plain file named userdata is treated as a missing folder.
    QTest::newRow("userdata a file") << "userdata file" << QStringList{"OK"}
                                     << "Invalid backup for 192.168.1.50. No userdata folder."
                                     << "192.168.1.50: Error: Invalid backup. No userdata folder." << false;
    // Mended: no answer is no "not scoped".
    QTest::newRow("storage check unanswered")
        << "probe" << QStringList{"OK"}
        << "Restore failed for 192.168.1.50: the device did not say whether it uses scoped storage. Nothing was changed."
        << "192.168.1.50: Error: Restore failed: no answer to the scoped storage check" << false;
    // A failed mkdir of kodi_data stops the restore before anything is removed.
    QTest::newRow("kodi_data not created") << "kodi_data" << QStringList{"OK"}
                                           << "Failed to create kodi_data directory on 192.168.1.50"
                                           << "192.168.1.50: Error creating kodi_data: mkdir: '/sdcard/kodi_data/': "
                                              "No such file or directory" << false;
}

void TstBackup::restoreRefusalsKeepTheDeviceData()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, answers);
    QFETCH(QString, lastText);
    QFETCH(QString, logLine);
    QFETCH(bool, restored);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    if (failure == "running") {
        // The process list shows the package running, and the force-stop prints a line of its own.
        env.addRule(lit("shell ps -A | grep"), QStringLiteral("u0_a77 4711 300 org.xbmc.kodi\n"));
        env.addRule(lit("force-stop"), QStringLiteral("force-stop-output\n"));
    }
    if (failure == "package")
        env.addRule(lit("pm list packages"), QString());
    if (failure == "kodi_data")
        env.addRule(lit("mkdir -p '/sdcard/kodi_data/'"), "mkdir: '/sdcard/kodi_data/': No such file or directory");
    // The SDK query, which the scoped-storage check needs, fails with exit code 1.
    if (failure == "probe")
        env.addRule(lit("shell getprop ro.build.version.sdk"), QStringLiteral("error: device offline\n"), 1);
    env.addRule(lit(" push "), pushed);
    // Scoped only for the kodi_data row, where the mkdir of that folder must happen; held is false
    // as in the plain restore.
    plainDevice(env, failure == "kodi_data", QStringLiteral("/storage\n/storage/emulated\n/storage/self\n"), false);
    // userdata is left out for the three rows that replace or remove it, addons for the addons
    // row.
    const QString folder = makeBackupFolder(env, QStringLiteral("kodi1"), !failure.startsWith("linked userdata")
                                                && failure != "userdata" && failure != "userdata file",
                                            failure != "addons");
    if (failure == "linked userdata") {
        // A desktop Kodi's userdata, shared by a link.
        const QString shared = makeBackupFolder(env, QStringLiteral("desktop"), false, false) + "/userdata";
        QVERIFY(QDir().mkpath(shared + "/Database"));
        QVERIFY(QFile::link(shared, folder + "/userdata"));
    }
    if (failure == "linked database") {
        // userdata becomes an empty real folder again; then a link to a directory and a link to a
        // path that does not exist go in.
        QVERIFY(QDir(folder + "/userdata").removeRecursively() && QDir().mkpath(folder + "/userdata"));
        QVERIFY(QFile::link(env.home(), folder + "/userdata/Database"));
        QVERIFY(QFile::link(env.home() + "/nowhere", folder + "/addons/packages"));
    }
    if (failure == "userdata file") {
        // Opening for writing creates an empty file where the userdata folder would be.
        QFile file(folder + "/userdata");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ChooserAnswer chooser(failure == "chooser" ? QString() : folder);

    ModalAnswerer answerer;
    // Each listed text is pressed in turn, in the order the dialogs appear.
    for (const QString &answer : answers)
        answerer.expect(ModalAnswerer::pressText(answer));
    run(window, "restoreButton_clicked");

    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!answerer.sawUnexpected());
    if (!lastText.isEmpty())
        QCOMPARE(answerer.shown().last().text, lastText);
    if (failure == "running") {
        QCOMPARE(answerer.shown().first().title, QStringLiteral("Stop Kodi"));
        QCOMPARE(answerer.shown().first().text,
                 QStringLiteral("Cannot restore while Kodi is running on 192.168.1.50.\n Stop org.xbmc.kodi?"));
        // The force-stop runs only when Yes answered the stop question.
        QCOMPARE(commandsWith(env, "force-stop").size(), restored ? 1 : 0);
        // The restore drops what the stop printed.
        QVERIFY(!env.logLines().contains(QStringLiteral("force-stop-output")));
    }
    if (!logLine.isEmpty())
        QCOMPARE(env.logLines().last(), logLine);
    // A restore that went through runs exactly one removal and one push; every refusal runs
    // neither.
    QCOMPARE(commandsWith(env, " rm -rf ").size(), restored ? 1 : 0);
    QCOMPARE(commandsWith(env, " push ").size(), restored ? 1 : 0);
    // Only a finished restore remembers the backup's parent.
    QCOMPARE(storedBackupParent(env) == env.home() + "/backups", restored);
}

void TstBackup::restoreOfAFolderWithAnOddName()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    const QString volume = "/storage/" + oddName;
    // Scoped storage puts the data under kodi_data on the odd-named volume.
    const QString base = volume + "/kodi_data/org.xbmc.kodi";
    env.addRule(lit(" push "), pushed);
    plainDevice(env, true, "/storage\n" + volume + "\n", false);
    const QString folder = makeBackupFolder(env, oddName);
    ChooserAnswer chooser(folder);

    ModalAnswerer answers;
    VolumeChoice seen;
    // The chooser takes the odd-named volume, the second entry.
    expectSecondVolumeYesOk(answers, seen);
    run(window, "restoreButton_clicked");

    QCOMPARE(shownTexts(answers).last(), QStringLiteral("Restore complete for 192.168.1.50"));
    // The mkdir reaches the device as three words, the odd path one of them.
    QCOMPARE(deviceWords(env, "mkdir -p"), (QStringList{"mkdir", "-p", volume + "/kodi_data/"}));
    QCOMPARE(deviceWords(env, " rm -rf "), (QStringList{"rm", "-rf", base + "/files/.kodi"}));
    QList<QStringList> pushes;
    QStringList redirect;
    for (const QStringList &args : env.adbRuns()) {
        if (args.value(2) == QLatin1String("push"))
            pushes << args;
        // argv[3] is the first word after shell; the echo that writes the redirect is the only run
        // starting with it.
        if (args.value(3) == QLatin1String("echo"))
            redirect = args;
    }
    QCOMPARE(pushes, (QList<QStringList>{{"-s", "192.168.1.50:5555", "push", folder + "/.", base + "/files/.kodi/"}}));
    // The echo's value arrives as one argument that the device shell splits back into echo and the
    // plain line.
    QCOMPARE(shellWords(redirect.mid(3, 2).join(' ')), (QStringList{"echo", "xbmc.data=" + base + "/files"}));
    // The output redirection and the proof command are separate arguments after it.
    QCOMPARE(redirect.mid(5), (QStringList{">", "/sdcard/xbmc_env.properties.new", "&&", "echo", "vantrel.step.finished"}));
    QCOMPARE(storedBackupParent(env), env.home() + "/backups");
}

void TstBackup::backupFailsUnlessThePullFinished_data()
{
    // ending names how the pull ended; output is what it printed before.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("output");

    // The connection dropped half-way: progress lines, no "error:", exit code 1,
    // and a userdata holding part of the data.
    QTest::newRow("cut short") << "exit 1"
                               << "[ 48%] /sdcard/Android/data/org.xbmc.kodi/files/.kodi/./userdata/Database/MyVideos119.db\n";
    // adb ended by a signal after it had made userdata.
    QTest::newRow("adb killed") << "killed" << QString();
}

void TstBackup::backupFailsUnlessThePullFinished()
{
    QFETCH(QString, ending);
    QFETCH(QString, output);

    TestEnv env;
    if (ending == "killed") {
        // The wrapper makes userdata and then kills its own shell, so the adb run ends by a signal
        // after the folder exists.
        env.wrapFakeAdb("if [ \"$3\" = pull ]; then\n"
                        "  for last; do :; done\n"
                        "  mkdir -p \"$last/userdata\"\n"
                        "  kill -9 $$\n"
                        "fi");
    } else {
        wrapFakeAdb(env);
        pullMakesUserdata(env);
    }
    MainWindow window;
    selectDevice(window);
    // Exit code 1 for the cut-short row; the killed row ends before this rule's code can matter.
    env.addRule(lit("pull "), output, 1);
    plainDevice(env);
    const QString folder = env.home() + "/backups/kodi1";
    QDir().mkpath(folder);
    const QString parentBefore = storedBackupParent(env);
    ChooserAnswer chooser(folder);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "backupButton_clicked");

    QCOMPARE(answers.errors(), QStringList());
    QCOMPARE(answers.pending(), 0);
    // The pull went into a folder of its own, which goes with it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(answers.shown().last().text, QStringLiteral("Backup failed for 192.168.1.50. See log."));
    QCOMPARE(answers.shown().last().icon, QMessageBox::Critical);
    QCOMPARE(answers.shown().last().title, QString());
    // The log holds the pull's output after the error prefix; for the killed row that output is
    // empty.
    QVERIFY(env.logText().contains("192.168.1.50: Error: Backup failed: " + output));
    QVERIFY(!env.logLines().contains(QStringLiteral("Backup completed successfully for 192.168.1.50")));
    QCOMPARE(storedBackupParent(env), parentBefore);
}

void TstBackup::backupWithoutKodiDataOnALegacyShell()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // Without shell_v2 the missing folder comes back as words and exit code 0.
    env.addRule(lit("shell ls '" + packageDir + "/files/.kodi'"),
                "ls: " + packageDir + "/files/.kodi: No such file or directory\r\n");
    plainDevice(env);
    // The chooser would answer the home folder, but the check below shows it was never asked.
    ChooserAnswer chooser(env.home());

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "backupButton_clicked");

    QCOMPARE(answers.pending(), 0);
    QVERIFY(!answers.sawUnexpected());
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().text, "Kodi's files not found at " + packageDir);
    QCOMPARE(answers.shown().first().icon, QMessageBox::Critical);
    QCOMPARE(env.logLines().last(), "192.168.1.50: Error: Kodi's files not found at " + packageDir);
    QVERIFY(chooser.requests.isEmpty());
    QVERIFY(commandsWith(env, " pull ").isEmpty());
}

void TstBackup::restoreSkipsARedirectThatNamesNoPackageFolder_data()
{
    QTest::addColumn<QString>("redirect");
    // named is the path shown in the warning, taken from the redirect line without its line
    // ending.
    QTest::addColumn<QString>("named");

    QTest::newRow("internal storage") << "xbmc.data=/sdcard/\n" << "/sdcard/";
    QTest::newRow("volume root") << "xbmc.data=/storage/ABCD-1234/\r\n" << "/storage/ABCD-1234/";
    QTest::newRow("volume root + /files") << "xbmc.data=/storage/ABCD-1234/files\n" << "/storage/ABCD-1234/files";
    QTest::newRow("kodi_data itself") << "xbmc.data=/sdcard/kodi_data/files\n" << "/sdcard/kodi_data/files";
    // The folder of a different package whose name only starts with the default one's.
    QTest::newRow("beside a .kodi folder") << "xbmc.data=/sdcard/Android/data/org.xbmc.kodi.beta/\n"
                                           << "/sdcard/Android/data/org.xbmc.kodi.beta/";
    // Mended: the restore would remove that app's folder.
}

void TstBackup::restoreSkipsARedirectThatNamesNoPackageFolder()
{
    QFETCH(QString, redirect);
    QFETCH(QString, named);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    setRedirect(env, redirect);
    env.addRule(lit(" push "), pushed);
    // held is false, so the restore targets a base that does not exist yet.
    plainDevice(env, false, QStringLiteral("/storage\n/storage/emulated\n/storage/self\n"), false);
    const QString folder = makeBackupFolder(env, QStringLiteral("kodi1"));
    ChooserAnswer chooser(folder);

    ModalAnswerer answers;
    QList<QWidget *> parents;
    // The first answer is OK to the warning, noting its parent; then Yes and OK as in a plain
    // restore.
    answers.expect(pressNotingParent(QMessageBox::Ok, parents));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "restoreButton_clicked");

    QCOMPARE(answers.errors(), QStringList());
    QCOMPARE(answers.pending(), 0);
    const ShownDialog box = answers.shown().value(0);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("xbmc properties"));
    // The warning names the path from the redirect and says its folder is not used.
    QCOMPARE(box.text, "xbmc_env.properties file found on 192.168.1.50 names " + named
                           + ", which is not a Kodi data folder.\nThe restore does not use its folder.");
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(parents, QList<QWidget *>{&window});
    // No question about the file: the restore goes on as without it.
    QCOMPARE(shownTexts(answers).mid(1), (QStringList{"Restore this backup to 192.168.1.50? This will overwrite existing Kodi data.",
                                                 "Restore complete for 192.168.1.50"}));
    // The log line carries the redirect with \r and \n removed:
    // "xbmc.data=/storage/ABCD-1234/\r\n" becomes "xbmc.data=/storage/ABCD-1234/".
    QString cleaned = redirect;
    cleaned.remove(QRegularExpression("[\r\n]"));
    QVERIFY(env.logLines().contains(
        "192.168.1.50: xbmc_env.properties names no Kodi package folder, not used for the restore: " + cleaned));
    // The restore falls back to the default package's folder on internal storage.
    QCOMPARE(commandsWith(env, " rm -rf "), QStringList{"-s 192.168.1.50:5555 shell rm -rf '" + packageDir + "/files/.kodi' && echo vantrel.step.finished"});
    QCOMPARE(commandsWith(env, " push "),
             QStringList{"-s 192.168.1.50:5555 push " + folder + "/. " + packageDir + "/files/.kodi/"});
}

// Another app's redirect is its own: No leaves the device as it was.
void TstBackup::restoreAsksBeforeTakingAnotherPackagesRedirect()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // The redirect names another package's data folder.
    setRedirect(env, QStringLiteral("xbmc.data=/storage/ABCD-1234/kodi_data/com.semperpax.spmc16/files\n"));
    plainDevice(env);
    ChooserAnswer chooser(makeBackupFolder(env, QStringLiteral("kodi1")));
    ModalAnswerer answers;
    // No to the question about taking over that redirect.
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    run(window, "restoreButton_clicked");

    // That question is the only box, and it offers Yes and No.
    QCOMPARE(seenBoxes(answers),
             QStringList{"question: xbmc properties | xbmc_env.properties on 192.168.1.50 points com.semperpax.spmc16 at "
                         "its data in /storage/ABCD-1234/kodi_data/com.semperpax.spmc16.\nThis would change it for "
                         "org.xbmc.kodi, and com.semperpax.spmc16 would no longer find its own data. Go on? [Yes,No]"});
    // None of the commands that change device data ran.
    for (const QString changing : {" rm ", " mkdir ", " push ", " echo xbmc.data=", " mv "})
        QVERIFY2(commandsWith(env, changing).isEmpty(), qPrintable(changing));
}

void TstBackup::restoreFailsUnlessThePushFinished_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("output");

    // A byte-count line of the kind a finished push prints.
    const QString count = QStringLiteral("kodi1/.: 3 files pushed, 0 skipped. 9.1 MB/s (5242880 bytes in 0.550s)\n");
    // Exit code 0, but the printed error marks the push as failed.
    QTest::newRow("error: on a full card, exit 0")
        << "exit 0" << "adb: error: failed to copy 'x' to '/sdcard/y': remote No space left on device";
    // A byte count is no proof: adb prints one for a single file it failed to push.
    QTest::newRow("exit 1 after a byte count") << "exit 1" << count;
    QTest::newRow("adb killed after a byte count") << "killed" << count;
}

void TstBackup::restoreFailsUnlessThePushFinished()
{
    QFETCH(QString, ending);
    QFETCH(QString, output);

    TestEnv env;
    if (ending == "killed")
        env.wrapFakeAdb("if [ \"$3\" = push ]; then\n  printf '%s\\n' '" + output.trimmed().toUtf8() + "'\n  kill -9 $$\nfi");
    MainWindow window;
    selectDevice(window);
    // Exit code 0 only for the first row; the killed row never reaches the rule.
    env.addRule(lit(" push "), output, ending == "exit 0" ? 0 : 1);
    plainDevice(env, false, QStringLiteral("/storage\n/storage/emulated\n/storage/self\n"), false);
    const QString folder = makeBackupFolder(env, QStringLiteral("kodi1"));
    ChooserAnswer chooser(folder);
    const QString parentBefore = storedBackupParent(env);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "restoreButton_clicked");

    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.shown().last().text, QStringLiteral("Restore failed for 192.168.1.50. See log."));
    QCOMPARE(answers.shown().last().icon, QMessageBox::Critical);
    // The failure is the last thing logged.
    QVERIFY(env.logText().trimmed().endsWith("192.168.1.50: Error: Restore failed: " + output.trimmed()));
    // After a failed push the redirect file is neither removed nor rewritten.
    QVERIFY(commandsWith(env, "xbmc_env.properties").filter(QRegularExpression(" rm | echo ")).isEmpty());
    QVERIFY(!env.logLines().contains(QStringLiteral("Restore completed successfully for 192.168.1.50")));
    // The remembered backup parent is unchanged.
    QCOMPARE(storedBackupParent(env), parentBefore);
}

// A volume line that climbs out of its volume, as no device should print it:
// the removal of the base it leads to is refused, and nothing is removed or
// pushed.
// A volume line that climbs out of its volume is no volume: the chooser is not
// shown, and the restore goes to the internal storage.
void TstBackup::restoreRefusesTheRemovalAnOddVolumeSteers()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    env.addRule(lit(" push "), pushed);
    // The third volume line ends in "/..".
    plainDevice(env, false, QStringLiteral("/storage\n/storage/emulated\n/storage/ABCD-1234/..\n"), false);
    ChooserAnswer chooser(makeBackupFolder(env, QStringLiteral("kodi1")));
    ModalAnswerer answers;
    // Only Yes and OK are expected: no chooser appears between them.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "restoreButton_clicked");

    QCOMPARE(shownTexts(answers), (QStringList{"Restore this backup to 192.168.1.50? This will overwrite existing Kodi data.",
                                               "Restore complete for 192.168.1.50"}));
    // No command sent to the device holds "..".
    for (const QString &command : env.adbCommands())
        QVERIFY2(!command.contains(QLatin1String("..")), qPrintable(command));
}

// Generates main(), which builds the application object and runs every private slot of TstBackup.
QTEST_MAIN(TstBackup)
#include "tst_backup.moc"
