// What a device record's Kodi package and the device's own answers may make a
// Kodi action remove: the package check every Kodi action starts with, the
// one gate of every computed recursive removal, and the actions that meet a
// record without a package or a path that names more than Kodi's data.
#include "core/devicepaths.h"
#include "core/quoting.h"
#include "filemanager/usbfiledialog.h"
#include "kodifilesfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

using namespace kodifixture;

namespace {

// Sentence appended to every refusal, whether the package is empty or malformed, so both forms of
// refusalText end the same way.
const QString fixText = QStringLiteral(" Edit the device and choose Kodi, SPMC or enter the package name.");

// Builds the exact text that the refusal box and its log line must carry, starting with the device
// name "Living room". An empty package gives "Living room has no Kodi package." plus fixText. Any
// other package is quoted, so "../.." gives "Living room has no valid Kodi package (\"../..\")."
// plus fixText.
QString refusalText(const QString &package)
{
    return package.isEmpty() ? QStringLiteral("Living room has no Kodi package.") + fixText
                             : QStringLiteral("Living room has no valid Kodi package (\"") + package
                                   + QStringLiteral("\").") + fixText;
}

} // namespace

// Data-driven QtTest case: each *_data slot fills a table, and the slot of the same name reads it
// one row at a time through QFETCH.
class TstKodiRecord : public QObject
{
    Q_OBJECT

private slots:
    void packageNames_data();
    void packageNames();
    void removalPaths_data();
    void removalPaths();
    void wildcardRemovals_data();
    void wildcardRemovals();
    void kodiActionsRefuseTheRecord_data();
    void kodiActionsRefuseTheRecord();
    void othersServeARecordWithoutPackage();
    void thumbnailsNamedByARedirectAboveKodi();
};

// The rows say what isAndroidPackageName must accept: two or more dot-separated parts, each
// beginning with a letter and holding only letters, digits or underscores. Blanks, slashes,
// semicolons, wildcards and line breaks must fail.
void TstKodiRecord::packageNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("a blank") << " " << false;
    QTest::newRow("Kodi") << "org.xbmc.kodi" << true;
    QTest::newRow("SPMC") << "com.semperpax.spmc16" << true;
    QTest::newRow("four parts, digits") << "net.kodinerds.maven.kodi21" << true;
    QTest::newRow("underscore") << "org.my_kodi.Kodi_2" << true;
    // With a single part refused, a name needs at least one dot.
    QTest::newRow("one part") << "kodi" << false;
    QTest::newRow("empty part") << "org..kodi" << false;
    QTest::newRow("leading dot") << ".org.kodi" << false;
    QTest::newRow("trailing dot") << "org.kodi." << false;
    // A package name becomes part of device paths and shell lines, so a name that climbs folders
    // or adds a command must fail as a whole.
    QTest::newRow("climbing") << "../.." << false;
    QTest::newRow("a path after it") << "org.xbmc.kodi/../.." << false;
    QTest::newRow("a command after it") << "org.xbmc.kodi;reboot" << false;
    // The name is not trimmed, so one trailing blank makes it invalid.
    QTest::newRow("trailing blank") << "org.xbmc.kodi " << false;
    QTest::newRow("starts with a digit") << "1org.kodi" << false;
    QTest::newRow("part starts with a digit") << "org.1kodi" << false;
    QTest::newRow("wildcard") << "org.xbmc.*" << false;
    QTest::newRow("line break") << "org.xbmc.kodi\nreboot" << false;
}

void TstKodiRecord::packageNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // Only the yes/no answer is compared; the wording of a refusal is checked elsewhere.
    QCOMPARE(vantrel::isAndroidPackageName(name), accepted);
}

// Each row pairs a path with the exact phrase removalRefusal must return, and an empty phrase
// means the removal is allowed. removalPaths also checks that phrase at the end of the refusal log
// line.
void TstKodiRecord::removalPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal");

    // Phrases shared by several rows, so that every spelling of one kind of place must give the
    // same refusal.
    const QString root = QStringLiteral("a storage volume's root");
    const QString top = QStringLiteral("a top-level folder");
    const QString dots = QStringLiteral("a path with \".\" or \"..\" parts");
    const QString appData = QStringLiteral("an Android/data folder itself");
    QTest::newRow("empty") << "" << "no path";
    QTest::newRow("relative") << "sdcard/Android/data/org.xbmc.kodi" << "not an absolute path";
    QTest::newRow("/") << "/" << "the device's root folder";
    // "//" counts as the root too, so repeated slashes do not get a path past the root check.
    QTest::newRow("//") << "//" << "the device's root folder";
    QTest::newRow("/sdcard") << "/sdcard" << top;
    QTest::newRow("/sdcard/") << "/sdcard/" << top;
    // Trailing slashes, single or repeated, do not change how a path is judged.
    QTest::newRow("/sdcard//") << "/sdcard//" << top;
    QTest::newRow("/data") << "/data" << top;
    QTest::newRow("/storage/ABCD-1234") << "/storage/ABCD-1234" << root;
    QTest::newRow("/storage/ABCD-1234/") << "/storage/ABCD-1234/" << root;
    QTest::newRow("/storage/sdcard0") << "/storage/sdcard0" << root;
    QTest::newRow("/storage/emulated") << "/storage/emulated" << root;
    // Both the emulated folder and its numbered user folder count as volume roots, as do the other
    // spellings below.
    QTest::newRow("/storage/emulated/0") << "/storage/emulated/0" << root;
    QTest::newRow("/storage/emulated/0/") << "/storage/emulated/0/" << root;
    QTest::newRow("/storage/self/primary") << "/storage/self/primary" << root;
    QTest::newRow("/mnt/sdcard") << "/mnt/sdcard" << root;
    QTest::newRow("/mnt/media_rw/ABCD-1234") << "/mnt/media_rw/ABCD-1234" << root;
    QTest::newRow("/data/media/0") << "/data/media/0" << root;
    QTest::newRow("/sdcard/Android/data/") << "/sdcard/Android/data/" << appData;
    QTest::newRow("/sdcard/Android/data") << "/sdcard/Android/data" << appData;
    // The parent of Android/data is refused under the same phrase as Android/data itself.
    QTest::newRow("/sdcard/Android") << "/sdcard/Android" << appData;
    QTest::newRow("/storage/ABCD-1234/Android/data/") << "/storage/ABCD-1234/Android/data/" << appData;
    QTest::newRow("/sdcard/kodi_data") << "/sdcard/kodi_data" << "a kodi_data folder itself";
    QTest::newRow("/storage/ABCD-1234/kodi_data/") << "/storage/ABCD-1234/kodi_data/" << "a kodi_data folder itself";
    QTest::newRow("/data/local/tmp/") << "/data/local/tmp/" << "the device's temporary folder";
    // Any "." or ".." part refuses the path without resolving it. This path would resolve to
    // /sdcard/Android/data, yet it gets the dots phrase.
    QTest::newRow("package folder with ..") << "/sdcard/Android/data/org.xbmc.kodi/.." << dots;
    QTest::newRow("dot part") << "/sdcard/./Android/data/org.xbmc.kodi" << dots;
    // Resolved by hand, files/../../.. climbs back to /sdcard/Android, naming
    // /sdcard/Android/.kodi/userdata/Thumbnails, outside the package. The ".." parts alone refuse
    // it.
    QTest::newRow("redirect above Kodi") << "/sdcard/Android/data/org.xbmc.kodi/files/../../../.kodi/userdata/Thumbnails"
                                         << dots;

    // What the program removes for good reason.
    QTest::newRow("package folder") << "/sdcard/Android/data/org.xbmc.kodi" << "";
    QTest::newRow("scoped package folder") << "/storage/ABCD-1234/kodi_data/org.xbmc.kodi" << "";
    QTest::newRow("package on the old card") << "/storage/sdcard0/Android/data/org.xbmc.kodi" << "";
    QTest::newRow("thumbnails") << "/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/Thumbnails" << "";
    // Only whole "." or ".." parts count: "..kodi" and dots inside a package name are allowed.
    QTest::newRow("a name with dots") << "/sdcard/kodi_data/org.xbmc.kodi.beta/files/..kodi" << "";
    // A folder below /data/local/tmp may be removed, though the temporary folder itself may not.
    QTest::newRow("busybox folder") << "/data/local/tmp/vantrel" << "";
    // A blank is allowed; shellWord keeps the path one word in the rm command.
    QTest::newRow("temporary copy") << "/data/local/tmp/a b.txt" << "";
}

// Runs two checks per row: the refusal phrase, then what removeDeviceTree actually runs through a
// fake runner.
void TstKodiRecord::removalPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    QCOMPARE(vantrel::removalRefusal(path), refusal);

    // A refused path runs nothing and is logged; any other runs rm -rf on it as one word.
    TestEnv env;
    QStringList run;
    // The runner records each command and reports success, so an allowed path ends as removed and
    // no real device is touched.
    const vantrel::DeviceRemoval removal =
        vantrel::removeDeviceTree(QStringLiteral("adb -s X"), path, [&run](const QString &command, bool *ok) {
            run << command;
            *ok = true;
            return QString();
        });
    // Because the runner always succeeds, refused and removed must be exact opposites here.
    QCOMPARE(removal.refused(), !refusal.isEmpty());
    QCOMPARE(removal.removed(), refusal.isEmpty());
    if (refusal.isEmpty()) {
        // The command is the adb prefix, then " shell rm -rf ", then the quoted path, with nothing
        // else run.
        QCOMPARE(run, QStringList{QStringLiteral("adb -s X shell rm -rf ") + vantrel::shellWord(path)});
    } else {
        QCOMPARE(run, QStringList());
        // The refusal phrase follows "is ", e.g. "Removal refused, nothing run: \"/\" is the
        // device's root folder".
        QCOMPARE(env.logLines().last(),
                 QStringLiteral("Removal refused, nothing run: \"") + path + QStringLiteral("\" is ") + refusal);
    }
}

// The expected command single-quotes the folder and leaves the pattern bare, all inside double
// quotes. The folder stays one word while the device shell still expands the wildcard.
void TstKodiRecord::wildcardRemovals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("command");  // empty: refused

    const QString database = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/Database/");
    QTest::newRow("texture databases") << database << "Textures*.db"
                                       << "shell rm -rf \"'" + database + "'Textures*.db\"";
    // A folder given without its trailing slash gets one added, so both rows expect the same
    // command.
    QTest::newRow("folder without its slash") << database.chopped(1) << "Textures*.db"
                                              << "shell rm -rf \"'" + database + "'Textures*.db\"";
    // Patterns that match everything or every dot file are refused, even in an allowed folder.
    QTest::newRow("everything in it") << database << "*" << "";
    QTest::newRow("dot files") << database << ".*" << "";
    // A pattern may not hold a path or a blank, so it cannot reach another folder or become two
    // words.
    QTest::newRow("a path in the pattern") << database << "../*.db" << "";
    QTest::newRow("a blank in the pattern") << database << "a *" << "";
    // The folder is judged like removalPaths: a volume root or a climbing folder refuses the whole
    // removal.
    QTest::newRow("a volume's files") << "/storage/ABCD-1234/" << "Textures*.db" << "";
    QTest::newRow("climbing folder") << database + "../../.." << "Textures*.db" << "";
}

void TstKodiRecord::wildcardRemovals()
{
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(QString, command);

    TestEnv env;
    QStringList run;
    const vantrel::DeviceRemoval removal =
        vantrel::removeDeviceFiles(QStringLiteral("adb"), folder, pattern, [&run](const QString &line, bool *ok) {
            run << line;
            *ok = true;
            return QString();
        });
    // Refusal is told only by an empty expected command; an allowed removal must run exactly "adb
    // " plus that command.
    QCOMPARE(removal.refused(), command.isEmpty());
    QCOMPARE(run, command.isEmpty() ? QStringList() : QStringList{QStringLiteral("adb ") + command});
}

// Crosses 13 Kodi slots with three packages into 39 rows named like "cacheButton_clicked,
// \"../..\"".
void TstKodiRecord::kodiActionsRefuseTheRecord_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("package");

    const char *const kodiActions[] = {
        "backupButton_clicked", "restoreButton_clicked", "mvdataButton_clicked",
        "on_actionCreate_kodi_data_triggered", "on_actionKodi_data_usage_triggered", "cacheButton_clicked",
        "on_actionEdit_XML_triggered", "on_actionSplash_Screen_triggered", "on_actionPush_remote_triggered",
        "on_actiondelthumb_triggered", "on_actionView_Kodi_Log_triggered", "androidLog",
        "on_actionSet_Kodi_permissions_triggered",
    };
    // The editor's "Other" leaves the field empty; the others are typed.
    for (const char *slot : kodiActions) {
        // The empty name and the two malformed ones cover both forms of refusalText.
        for (const QString &package : {QString(), QStringLiteral("org.xbmc.kodi;reboot"), QStringLiteral("../..")})
            QTest::addRow("%s, \"%s\"", slot, qPrintable(package)) << slot << package;
    }
}

// Exactly one box that says what to do, its log line, and no adb command at all.
void TstKodiRecord::kodiActionsRefuseTheRecord()
{
    QFETCH(QString, slot);
    QFETCH(QString, package);

    TestEnv env;
    env.mergeConfig({{QStringLiteral("startview"), true}}); // the Kodi view
    MainWindow window;
    QCOMPARE(window.viewStack->currentIndex(), 0);
    selectDevice(window, package);
    // Clears the commands and snapshots the log after selectDevice, so only the action's own
    // effects are compared.
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // The slot is called by name; QVERIFY fails if no slot has that name, so a renamed slot cannot
    // pass silently.
    QVERIFY(QMetaObject::invokeMethod(&window, slot.toLatin1().constData(), Qt::DirectConnection));

    // One critical box with an empty title, the refusal text and a single OK button.
    QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("critical:  | ") + refusalText(package) + QStringLiteral(" [OK]")});
    QCOMPARE(env.adbCommands(), QStringList());
    // The log gains exactly one line, the same refusal text.
    QCOMPARE(env.logLines(), logBefore + QStringList{refusalText(package)});
}

// A record without Kodi stays good for all else: the permission dialog of the
// plain view asks for a package of its own, and the file manager opens with
// its Kodi entries on /sdcard/, no path built from the empty package.
void TstKodiRecord::othersServeARecordWithoutPackage()
{
    TestEnv env;
    // Answers the appops command with empty output, so the permission action can complete.
    env.addRule(lit(QStringLiteral("appops set")), QString());
    MainWindow window;
    selectDevice(window, QString());
    window.viewStack->setCurrentIndex(1);
    ModalAnswerer answers;
    // The first modal is the package dialog. The name is typed into "pname" and accept is queued
    // so it reaches the dialog once its modal loop runs.
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("pname"))->setText(QStringLiteral("com.example.player"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }));
    // The second modal is the result box, closed with OK.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "on_actionSet_Kodi_permissions_triggered");
    QCOMPARE(shownTexts(answers).last(), QStringLiteral("app permissions set"));
    // The typed package, single-quoted, replaces the record's empty one in the appops command.
    QCOMPARE(commandsWith(env, QStringLiteral("appops")),
             QStringList{cmd("shell appops set --uid 'com.example.player' MANAGE_EXTERNAL_STORAGE allow")});

    window.viewStack->setCurrentIndex(0);
    setBusyboxPresent(env);
    foldersListEmpty(env);
    // Cleared after setup so the loop below sees only the commands of opening the file manager.
    env.clearAdbRuns();
    invoke(window, "fmButton_clicked");
    QVERIFY(window.fileManager);
    // None of those commands may name xbmc_env or Android/data.
    for (const QString &command : env.adbCommands()) {
        QVERIFY2(!command.contains(QLatin1String("xbmc_env")) && !command.contains(QLatin1String("Android/data")),
                 qPrintable(command));
    }
    QVERIFY(env.logLines().contains(QStringLiteral("Living room: no Kodi package, the Kodi entries open /sdcard/")));
    auto *kodiDirs = window.fileManager->findChild<QComboBox *>(QStringLiteral("kodiDirs"));
    // Choosing the userdata entry and pressing Go must list /sdcard/ and never a userdata path.
    kodiDirs->setCurrentIndex(kodiDirs->findText(QStringLiteral("userdata")));
    env.clearAdbRuns();
    invoke(*window.fileManager, "on_goButton_clicked");
    QVERIFY(!commandsWith(env, QStringLiteral("'/sdcard/'")).isEmpty());
    QVERIFY(commandsWith(env, QStringLiteral("userdata")).isEmpty());
    window.fileManager->close();
}

// A redirect file whose path climbs out of Kodi's folder names no folder of
// the package: the thumbnail removal goes to Kodi's own folder, never above it.
void TstKodiRecord::thumbnailsNamedByARedirectAboveKodi()
{
    // Three ".." parts after files climb above the package folder; thumbnails is the path the
    // redirect file names.
    const QString data = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/../../..");
    const QString thumbnails = data + QStringLiteral("/.kodi/userdata/Thumbnails");
    WindowFixture f([&](TestEnv &env) {
        setRedirect(env, "xbmc.data=" + data + "\n");
        // Answers an ls of the climbing Thumbnails path with one file.
        env.addRule(lit("shell ls " + vantrel::singleQuoted(thumbnails)), QStringLiteral("a.jpg\n"));
    });
    ModalAnswerer answers;
    // Yes confirms the deletion; OK closes the box that follows.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run("on_actiondelthumb_triggered");

    QCOMPARE(shownTexts(answers).value(0), QStringLiteral("Delete Thumbnails?"));
    const QStringList removals = commandsWith(f.env, QStringLiteral(" rm "));
    // Exactly two rm commands, each under Kodi's own userdata folder and neither with "..".
    QCOMPARE(removals.size(), 2);
    for (const QString &removal : removals) {
        QVERIFY2(removal.contains(QLatin1String("'/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/"))
                     && !removal.contains(QLatin1String("..")),
                 qPrintable(removal));
    }
}

QTEST_MAIN(TstKodiRecord)
#include "tst_kodirecord.moc"
