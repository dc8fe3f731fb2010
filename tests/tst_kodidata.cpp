// Moving Kodi's data between volumes, creating an empty data area and
// measuring the data, with the two choosers these use.
#include "kodi/backupDialog.h"
#include "kodi/dataDialog.h"
#include "tests/kodifixture.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace kodifixture;

namespace {

// Each expected command list below is built as p followed by the shell text, so every recorded adb
// command these tests compare must begin with exactly this text, trailing space included.
const QString p = QStringLiteral("-s 192.168.1.50:5555 ");
// The one external volume the fake device reports in most tests; it shows up in the chooser, in
// every destination path and in the dialog checks, so changing it changes all of those
// expectations together.
const QString volume = QStringLiteral("/storage/ABCD-1234");
// The exact style sheet that both choosers' volume lists are compared against, so restyling either
// dialog's list means changing this text too.
const QString listStyle = QStringLiteral("QListWidget {\n    border: 2px solid #8f8f91;\n    border-radius: 6px;\n"
                                         "    border-color: black;\n  \n}");

// Invokes a main-window slot by name on the calling thread; with Qt::DirectConnection the slot,
// and every modal box it opens and the ModalAnswerer answers, has finished before this returns, so
// the checks that follow see the final state. A failed QVERIFY only leaves this helper; the caller
// carries on.
void run(MainWindow &window, const char *slot)
{
    QVERIFY(QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection));
}

void queueClick(QWidget *dialog, const QString &name)
{
    // Queued rather than called directly, so the click is delivered by the event loop that exec()
    // runs once the dialog is up; queued calls arrive in the order they were posted, so a radio
    // button queued before OK is checked before OK accepts.
    QMetaObject::invokeMethod(dialog->findChild<QAbstractButton *>(name), "click", Qt::QueuedConnection);
}

// Picks the volume in `row` and the operation's radio button, then OK.
ModalAnswerer::Action chooseMove(int row, int operation, QStringList &entries)
{
    // The handler copies every volume the chooser lists into the caller's entries, which are
    // captured by reference and must outlive the answerer. It then selects `row` and queues
    // dataButton<operation> and OK. The numbers follow the radio texts checked in dataDialogForm:
    // chooseMove(0, 1, entries) picks the first volume and "Move data from /sdcard/ to selection",
    // and operation 3 is the thumbnail move.
    return ModalAnswerer::run([row, operation, &entries](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("listDirectories1"));
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        // Selecting the row before OK matters because the dialog reports the partition of the
        // current row once accepted, as dataDialogForm shows with getPartition().
        list->setCurrentRow(row);
        queueClick(dialog, QStringLiteral("dataButton%1").arg(operation));
        queueClick(dialog, QStringLiteral("okButton"));
    });
}

// The device side of a move that works: Kodi stopped, one volume, data at the
// source, none at the destination until the copy, which lists userdata.
// A device without shell_v2 reports the missing destination with exit code 0.
// Kodi's data is at `source` now: its own folder, or the one the redirect names.
void moveDevice(TestEnv &env, bool scoped, const QString &destinationData, int missingExitCode = 1,
                const QString &source = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi"))
{
    // A source under /sdcard/ means no redirect file: the two flags tell setKodiDataIn whether the
    // data sits in the package's own Android/data folder or under kodi_data. Any other source is
    // reached through the redirect, e.g. "/storage/ABCD-1234/Android/data/org.xbmc.kodi" gives
    // "xbmc.data=/storage/ABCD-1234/Android/data/org.xbmc.kodi/files".
    if (source.startsWith(QLatin1String("/sdcard/"))) {
        setNoRedirect(env);
        setKodiDataIn(env, !source.contains(QLatin1String("kodi_data")), source.contains(QLatin1String("kodi_data")));
    } else {
        setRedirect(env, "xbmc.data=" + source + "/files");
    }
    setBusyboxPresent(env);
    // The first ls of the destination is answered by this one-shot rule as missing. The rule added
    // after it then lists addons, media and userdata, which is what the check made after the copy
    // needs to see.
    FakeAdbRule before;
    before.match = lit("shell ls '" + destinationData + "'");
    before.output = "ls: " + destinationData + ": No such file or directory\n";
    // With the default 1 the missing folder shows in the exit code too; 0 leaves only the "No such
    // file or directory" text to tell the move that the destination is absent.
    before.exitCode = missingExitCode;
    before.times = 1;
    env.addRule(before);
    env.addRule(lit("shell ls '" + destinationData + "'"), QStringLiteral("addons\nmedia\nuserdata\n"));
    // Answers the "test … -ef …" comparison of source and destination with "apart", so the move
    // goes on; the "same" and "compare" rows of moveStopsBeforeTouchingData replace this answer.
    env.addRule(lit(" -ef "), QStringLiteral("apart\n"));
    setKodiStopped(env);
    setScoped(env, scoped);
    // The volume search answers with CRLF line ends and lists /storage, /storage/emulated and
    // /storage/self as well; moveBothWays checks that only `volume` reaches the chooser.
    setVolumes(env, QStringLiteral("/storage\r\n/storage/emulated\r\n/storage/self\r\n") + volume + "\r\n");
    proveSteps(env);
}

// The device listing after each long job and the questions of the scoped-storage test.
QStringList withoutProbes(const QStringList &commands)
{
    // Keeps only the commands that change or check the data, so the expected lists in the tests
    // name the steps of the job and not the look-ups around them.
    QStringList kept;
    for (const QString &command : commands) {
        // Also the look-ups of where Kodi's data is, and of the program's busybox.
        if (command.contains(QLatin1String("ls /sdcard/xbmc_env.properties"))
            || command.contains(QLatin1String("cat /sdcard/xbmc_env.properties && echo &&"))
            || command.contains(QLatin1String(" shell ls -d ")) || command.contains(QLatin1String("/data/local/tmp/vantrel"))
                   && !command.contains(QLatin1String("busybox find")))
            continue;
        // Also drops the device listing, SDK version reads, touch and test.txt write probes and ls
        // -ld look-ups; whatever is left is kept in the order it was run.
        if (command != QLatin1String("devices") && !command.contains(QLatin1String("ro.build.version.sdk"))
            && !command.contains(QLatin1String(" touch ")) && !command.contains(QLatin1String("test.txt"))
            && !command.contains(QLatin1String("ls -ld")))
            kept << command;
    }
    return kept;
}

} // namespace

// QTest runs each private slot as a test case, and each slot ending in _data supplies the rows for
// the slot of the same name without the suffix.
class TstKodiData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dataDialogForm();
    void backupDialogForm();

    void moveBothWays_data();
    void moveBothWays();
    void moveStopsBeforeTouchingData_data();
    void moveStopsBeforeTouchingData();
    void moveRefusesTheRemovalAnOddVolumeSteers();
    void moveKeepsTheSourceWhenKodiCannotBePointedAtTheCopy();
    void moveOverExistingData();

    void create_data();
    void create();
    void createFailures_data();
    void createFailures();

    void usageSize_data();
    void usageSize();
    void usageRootChoice_data();
    void usageRootChoice();

private:
    // Made the current folder for the whole run in initTestCase and removed when the test object
    // is destroyed, so work files the usage writes do not land where the test binary was started.
    QTemporaryDir workDir;
};

void TstKodiData::initTestCase()
{
    // The usage keeps its work file in the current folder.
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TstKodiData::dataDialogForm()
{
    TestEnv env;
    {
        // Kept in its own scope so this dialog is destroyed before the second one is built, which
        // lets the checks below show what a new dialog starts with.
        dataDialog dialog;
        // Two volumes so that row 1 is a real choice: getPartition() must then return the second
        // entry, not the first.
        dialog.setPartitions({volume, QStringLiteral("/storage/F00D-0001")});
        dialog.findChild<QListWidget *>(QStringLiteral("listDirectories1"))->setCurrentRow(1);
        queueClick(&dialog, QStringLiteral("dataButton4"));
        queueClick(&dialog, QStringLiteral("okButton"));
        // exec() returns Accepted only because the queued OK click is delivered inside its event
        // loop, after the queued radio click has set operation 4.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.getOperation(), 4);
        QCOMPARE(dialog.getPartition(), QStringLiteral("/storage/F00D-0001"));
    }
    dataDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Move Kodi Data"));
    // The minimum and maximum are equal, so the dialog has a fixed 325 by 325 size; the geometry
    // checks below measure against that box.
    QCOMPARE(dialog.minimumSize(), QSize(325, 325));
    QCOMPARE(dialog.maximumSize(), QSize(325, 325));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    // A new dialog starts again at operation 1; the last volume is kept.
    QCOMPARE(dialog.getOperation(), 1);
    QCOMPARE(dialog.getPartition(), QStringLiteral("/storage/F00D-0001"));

    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listDirectories1"));
    QCOMPARE(list->minimumSize(), QSize(180, 100));
    QCOMPARE(list->maximumSize(), QSize(180, 100));
    QCOMPARE(list->styleSheet(), listStyle);
    QCOMPARE(list->toolTip(), QStringLiteral("<html><head/><body><p>Click to select an external partition </p></body></html>"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_4"))->text(), QStringLiteral("Select partition"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("Choose operation below"));
    const QStringList radioTexts{"Move data from /sdcard/ to selection", "Move data from selection to /sdcard/",
                                 "Move thumbnails from /sdcard to selection", "Move thumbnails from selection to /sdcard"};
    // dataButton1 to dataButton4 carry the four operations in this order, and only the first
    // starts checked, which is why a new dialog reports operation 1.
    for (int i = 0; i < 4; ++i) {
        auto *radio = dialog.findChild<QRadioButton *>(QStringLiteral("dataButton%1").arg(i + 1));
        QCOMPARE(radio->text(), radioTexts[i]);
        QCOMPARE(radio->isChecked(), i == 0);
        // The thumbnail moves lie below the visible area.
        QCOMPARE(radio->geometry().top() >= 325, i >= 2);
    }
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
    // OK must lie wholly inside the fixed window and on the same row as Cancel, unlike the two
    // thumbnail buttons, which start below it.
    QVERIFY(QRect(0, 0, 325, 325).contains(ok->geometry()));
    QCOMPARE(ok->geometry().top(), dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->geometry().top());
}

void TstKodiData::backupDialogForm()
{
    TestEnv env;
    backupDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kodi Backup"));
    // Fixed at 265 by 265, so the thumbnail list and its label, whose tops are at or below 265,
    // are out of sight in this form.
    QCOMPARE(dialog.minimumSize(), QSize(265, 265));
    QCOMPARE(dialog.maximumSize(), QSize(265, 265));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listDirectories_backup"));
    auto *thumbs = dialog.findChild<QListWidget *>(QStringLiteral("listDirectories_backup2"));
    auto *thumbLabel = dialog.findChild<QLabel *>(QStringLiteral("backup_label2"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Choose partition"));
    QCOMPARE(list->maximumSize(), QSize(150, 100));
    QCOMPARE(list->styleSheet(), listStyle);
    QCOMPARE(list->toolTip(), QStringLiteral("<html><head/><body><p>Click Kodi&quot;s root partition. Default is "
                                             "/sdcard/</p></body></html>"));
    QCOMPARE(thumbs->toolTip(), QStringLiteral("<html><head/><body><p>Click Kodi&quot;s thumbnail partition. Default is "
                                               "/sdcard/</p></body></html>"));
    QCOMPARE(thumbLabel->text(), QStringLiteral("Thumbnails:  /sdcard/"));
    QVERIFY(thumbs->geometry().top() >= 265);
    QVERIFY(thumbLabel->geometry().top() >= 265);

    // A data root other than the internal one takes the thumbnails with it.
    env.addRule(lit("busybox find /storage/"), volume + "\n");
    // The fake busybox find names only `volume`, so the root list holds "/sdcard/" and then volume
    // + "/"; since the given root "/sdcard/" matches the first entry, row 0 starts selected.
    dialog.fillPartitions(prefix(env), QStringLiteral("/sdcard/"));
    QCOMPARE(list->currentRow(), 0);
    list->setCurrentRow(1);
    // setCurrentRow emits no click, so the slot is invoked by name to run the dialog's reaction:
    // choosing volume + "/" as data root also sets the thumbnail label to that root.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "on_listDirectories_backup_clicked"));
    QCOMPARE(dialog.getDataRoot(), volume + "/");
    QCOMPARE(thumbLabel->text(), "Thumbnails: " + volume + "/");
    // Back to the internal root with thumbnail row 1 picked on its own. The root slot runs first
    // and the thumbnail slot last, so the label ends up showing the thumbnail entry, which carries
    // no trailing slash, while the data root stays "/sdcard/".
    list->setCurrentRow(0);
    thumbs->setCurrentRow(1);
    QVERIFY(QMetaObject::invokeMethod(&dialog, "on_listDirectories_backup_clicked"));
    QVERIFY(QMetaObject::invokeMethod(&dialog, "on_listDirectories_backup2_clicked"));
    QCOMPARE(dialog.getDataRoot(), QStringLiteral("/sdcard/"));
    QCOMPARE(thumbLabel->text(), "Thumbnails: " + volume);
}

void TstKodiData::moveBothWays_data()
{
    // Per row: operation 1 moves to the volume and 2 moves back; scoped picks the kodi_data
    // layout; erase answers the Erase question; eraseTarget is the folder that question names;
    // redirectWritten tells whether a new xbmc_env.properties is written or the old one removed;
    // missingExitCode goes to moveDevice; a non-empty eraseOutput makes rm fail with that text.
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("eraseTarget");
    QTest::addColumn<bool>("redirectWritten");
    QTest::addColumn<int>("missingExitCode");
    QTest::addColumn<QString>("eraseOutput");

    const QString internal = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");
    const QString internalScoped = QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi");
    QTest::newRow("to volume, erased") << 1 << false << true << internal << volume + "/Android/data/org.xbmc.kodi"
                                       << internal << true << 1 << QString();
    // No overwrite question and nothing erased before the copy.
    QTest::newRow("to volume, shell exits 0") << 1 << false << true << internal << volume + "/Android/data/org.xbmc.kodi"
                                              << internal << true << 0 << QString();
    // Data going back to the internal Android/data folder needs no redirect, so the redirect file
    // is removed instead of written; No keeps the volume copy.
    QTest::newRow("back to internal, kept") << 2 << false << false << volume + "/Android/data/org.xbmc.kodi" << internal
                                            << volume + "/Android/data/org.xbmc.kodi" << false << 1 << QString();
    // Mended: on scoped devices only the package's own folder is erased, never
    // kodi_data/ as a whole.
    QTest::newRow("to volume, scoped") << 1 << true << true << internalScoped << volume + "/kodi_data/org.xbmc.kodi"
                                       << internalScoped << true << 1 << QString();
    // Back to the internal kodi_data folder on a scoped device: that is not the package's default
    // folder, so a redirect naming it is still written.
    QTest::newRow("back to internal, scoped") << 2 << true << true << volume + "/kodi_data/org.xbmc.kodi"
                                              << internalScoped << volume + "/kodi_data/org.xbmc.kodi" << true << 1 << QString();
    // The copy is made, but the source cannot be erased: no move is reported.
    QTest::newRow("to volume, erase refused")
        << 1 << false << true << internal << volume + "/Android/data/org.xbmc.kodi" << internal << true << 1
        << "rm: can't remove '" + internal + "/files/.kodi/userdata': Read-only file system\n";
}

void TstKodiData::moveBothWays()
{
    QFETCH(int, operation);
    QFETCH(bool, scoped);
    QFETCH(bool, erase);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, eraseTarget);
    QFETCH(bool, redirectWritten);
    QFETCH(int, missingExitCode);
    QFETCH(QString, eraseOutput);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // Added before moveDevice's defaults, as every test here adds its own answers first, so this
    // failing rm is the one the erase meets.
    if (!eraseOutput.isEmpty())
        env.addRule(lit("shell rm -rf '" + eraseTarget + "'"), eraseOutput, 1);
    // moveDevice probes the .kodi folder inside the destination's files folder, which is the
    // folder the copy creates.
    moveDevice(env, scoped, destination + "/files/.kodi", missingExitCode, source);

    ModalAnswerer answers;
    QStringList entries;
    // Answers are consumed in the order the boxes appear: the chooser, the Erase question, the
    // error box when the erase fails, and then the final result.
    answers.expect(chooseMove(0, operation, entries));
    answers.expect(ModalAnswerer::press(erase ? QMessageBox::Yes : QMessageBox::No));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    if (!eraseOutput.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "mvdataButton_clicked");

    QCOMPARE(answers.errors(), QStringList());
    QCOMPARE(entries, QStringList{volume});
    QList<ShownDialog> shown = answers.shown();
    // Three boxes normally (chooser, Erase question, result) and four when the erase fails; the
    // error box comes between the question and the result and is removed below, so the same index
    // checks the result in both cases.
    QCOMPARE(shown.size(), eraseOutput.isEmpty() ? 3 : 4);
    QCOMPARE(shown[0].className, QStringLiteral("dataDialog"));
    QCOMPARE(shown[1].text, "Erase " + eraseTarget + "?");
    QCOMPARE(shown[1].buttons, (QStringList{"Yes", "No"}));
    if (!eraseOutput.isEmpty()) {
        QCOMPARE(shown[2].text, "Could not erase " + eraseTarget + ". See log.");
        QCOMPARE(shown[2].icon, QMessageBox::Critical);
        QVERIFY(env.logLines().contains("Data move: erase failed: " + eraseOutput.trimmed()));
        shown.removeAt(2);
    }
    // "Data move complete" only when the source was erased without error; a No, or an rm that
    // printed an error, leaves both copies and reports "Data copy complete".
    const bool moved = erase && eraseOutput.isEmpty();
    QCOMPARE(shown[2].text, moved ? QStringLiteral("Data move complete") : QStringLiteral("Data copy complete"));
    QCOMPARE(shown[2].icon, QMessageBox::Information);

    // For "to volume, erased" this is "cp -r '/sdcard/Android/data/org.xbmc.kodi/files/.kodi'
    // '/storage/ABCD-1234/Android/data/org.xbmc.kodi/files'": the .kodi folder is copied into a
    // files folder that the mkdir -p just before it makes sure exists.
    const QString copy = p + "shell cp -r '" + source + "/files/.kodi' '" + destination + "/files'";
    const QString proof = QStringLiteral(" && echo vantrel.step.finished");
    // The fixed order the move must keep: process check, volume search, source check, sameness
    // test, destination check, mkdir, copy with its finish marker, and then two checks that the
    // copy landed, all before Kodi is pointed anywhere new or anything is erased.
    QStringList expected{p + "shell ps -A | grep 'org.xbmc.kodi' || ps | grep 'org.xbmc.kodi'",
                         p + "shell /data/local/tmp/vantrel/busybox find /storage -type d -maxdepth 1",
                         p + "shell ls '" + source + "/files/.kodi'",
                         p + "shell test '" + source + "' -ef '" + destination + "' && echo same || echo apart",
                         p + "shell ls '" + destination + "/files/.kodi'",
                         p + "shell mkdir -p '" + destination + "/files'",
                         copy + proof,
                         p + "shell test -e '" + destination + "/files/.kodi'",
                         p + "shell ls '" + destination + "/files/.kodi'"};
    // The old redirect file stands until the new one is whole.
    if (redirectWritten)
        expected << p + "shell echo xbmc.data='" + destination + "/files' > /sdcard/xbmc_env.properties.new" + proof
                 << p + "shell mv -f /sdcard/xbmc_env.properties.new /sdcard/xbmc_env.properties" + proof;
    else
        expected << p + "shell rm -f /sdcard/xbmc_env.properties" + proof;
    // The erase comes last, after the redirect step, so the source is removed only once Kodi
    // already reads the copy.
    if (erase)
        expected << p + "shell rm -rf '" + eraseTarget + "'" + proof;
    QCOMPARE(withoutProbes(env.adbCommands()), expected);

    const QStringList log = env.logLines();
    // The log holds the command lines as they were run.
    const QString adb = prefix(env) + " shell ";
    QVERIFY(log.contains("Kodi file move:" + adb + "cp -r \"'" + source + "/files/.kodi'\" \"'" + destination
                         + "/files'\""));
    QCOMPARE(log.contains("Erasing: " + adb + "rm -rf \"'" + eraseTarget + "'\""), erase);
}

void TstKodiData::moveStopsBeforeTouchingData_data()
{
    // failure picks the setup in the test; answers are the button texts pressed in order; lastText
    // is the text of the last box; logLine is the last log line. Empty strings skip the matching
    // check.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("Kodi running, No") << "running" << QStringList{"No"} << QString()
                                      << "org.xbmc.kodi running. Move data failed";
    // Yes force-stops Kodi; the volume search then finds only /storage, /storage/emulated and
    // /storage/self, none of which is offered. The last log line stays the fake force-stop output,
    // so the missing-volume box adds no line after it.
    QTest::newRow("Kodi stopped, no volume") << "running, no volume" << QStringList{"Yes", "OK"}
                                             << "No external devices found" << "force-stop-output";
    QTest::newRow("chooser cancelled") << "cancel" << QStringList() << QString() << QString();
    QTest::newRow("source missing") << "source" << QStringList{"OK"}
                                    << "Kodi's files not found at /sdcard/Android/data/org.xbmc.kodi"
                                    << "Data move: files not found at /sdcard/Android/data/org.xbmc.kodi";
    QTest::newRow("source missing, shell exits 0")
        << "source, exit 0" << QStringList{"OK"} << "Kodi's files not found at /sdcard/Android/data/org.xbmc.kodi"
        << "Data move: files not found at /sdcard/Android/data/org.xbmc.kodi";
    QTest::newRow("existing data kept") << "exists" << QStringList{"No"} << QString() << QString();
    // Mended: a volume that is /sdcard under another name holds Kodi's data itself.
    QTest::newRow("the volume is the internal storage")
        << "same" << QStringList{"OK"}
        << "Kodi's data already lives in /storage/ABCD-1234/Android/data/org.xbmc.kodi: it is the same folder as "
           "/sdcard/Android/data/org.xbmc.kodi. Nothing was moved."
        << "Data move: /storage/ABCD-1234/Android/data/org.xbmc.kodi is the folder /sdcard/Android/data/org.xbmc.kodi, "
           "nothing moved";
    QTest::newRow("the shell cannot compare them")
        << "compare" << QStringList{"OK"}
        << "Could not tell whether /storage/ABCD-1234/Android/data/org.xbmc.kodi is the folder Kodi's data lives in. "
           "Nothing was moved. See log."
        << "Data move: cannot compare /sdcard/Android/data/org.xbmc.kodi with /storage/ABCD-1234/Android/data/org.xbmc.kodi: "
           "error: closed";
    // The log line every copy failure ends with: it names the partial copy on the volume and the
    // untouched source.
    const QString partial = "Data move: whatever was copied stays at " + volume
                            + "/Android/data/org.xbmc.kodi/files/.kodi; /sdcard/Android/data/org.xbmc.kodi/files/.kodi "
                              "is unchanged";
    QTest::newRow("copy failed") << "copy" << QStringList{"OK"} << "File copy failed. See log." << partial;
    // The legacy shell exits 0 even when nothing was copied.
    QTest::newRow("copy failed, shell exits 0") << "copy, exit 0" << QStringList{"OK"} << "File copy failed. See log."
                                                << partial;
    // Mended: a copy that stopped half-way leaves a .kodi with its userdata;
    // only cp's exit code, or on a legacy shell its words, tell.
    QTest::newRow("copy stopped half-way") << "copy half-way" << QStringList{"OK"} << "File copy failed. See log."
                                           << partial;
    QTest::newRow("copy stopped half-way, shell exits 0")
        << "copy half-way, exit 0" << QStringList{"OK"} << "File copy failed. See log." << partial;
    // Mended: a connection that went during the copy leaves no words and exit
    // code 0, and the partial copy passes the later checks.
    QTest::newRow("copy cut off") << "copy cut" << QStringList{"OK"} << "File copy failed. See log." << partial;
    QTest::newRow("thumbnails") << "thumbnails" << QStringList{"OK"} << "Moving thumbnails is not available."
                                << QString();
}

void TstKodiData::moveStopsBeforeTouchingData()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, answers);
    QFETCH(QString, lastText);
    QFETCH(QString, logLine);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    const QString destinationData = volume + "/Android/data/org.xbmc.kodi/files/.kodi";
    // startsWith covers both running rows: the process list shows Kodi, and force-stop gets an
    // answer the "no volume" row then finds in the log.
    if (failure.startsWith("running")) {
        env.addRule(lit("shell ps -A | grep"), QStringLiteral("u0_a77 4711 300 org.xbmc.kodi\n"));
        env.addRule(lit("force-stop"), QStringLiteral("force-stop-output"));
    }
    if (failure == "running, no volume")
        setVolumes(env, QStringLiteral("/storage\n/storage/emulated\n/storage/self\n"));
    // The source's .kodi folder is reported missing with exit code 1, or 0 in the "exit 0" row,
    // where only the "No such file or directory" text can reveal it.
    if (failure.startsWith("source"))
        env.addRule(lit("shell ls '/sdcard/Android/data/org.xbmc.kodi/files/.kodi'"), "No such file or directory\n",
                    failure == "source" ? 1 : 0);
    if (failure == "exists")
        env.addRule(lit("shell ls '" + destinationData + "'"), QStringLiteral("userdata\n"));
    if (failure == "same")
        env.addRule(lit(" -ef "), QStringLiteral("same\r\n"));
    if (failure == "compare")
        env.addRule(lit(" -ef "), QStringLiteral("error: closed\n"), 1);
    // cp answers with nothing, so the finish marker echoed after cp never comes back; the log then
    // says the device did not say the copy finished.
    if (failure == "copy cut") {
        env.addRule(lit(" cp -r "), QString());
    } else if (failure.startsWith("copy half-way")) {
        // cp reports a write error; in the "exit 0" row only that text shows the copy stopped,
        // because the exit code is 0.
        env.addRule(lit(" cp -r "), QStringLiteral("cp: write error: No space left on device\r\n"),
                    failure.endsWith("exit 0") ? 0 : 1);
    } else if (failure.startsWith("copy")) {
        // The destination is missing once for the check before the copy; cp prints an error, and
        // the later test -e and ls both report a missing folder, with exit code 1 for "copy" and 0
        // for "copy, exit 0", where only the words give it away.
        const int exitCode = failure == "copy" ? 1 : 0;
        FakeAdbRule before;
        before.match = lit("shell ls '" + destinationData + "'");
        before.exitCode = 1;
        before.times = 1;
        env.addRule(before);
        env.addRule(lit(" cp -r "), QStringLiteral("cp: No space left on device"));
        env.addRule(lit(" test -e '"), QString(), exitCode);
        env.addRule(lit("shell ls '" + destinationData + "'"), "ls: " + destinationData + ": No such file or directory\n",
                    exitCode);
    }
    // Every row runs on the otherwise working device, so each failure comes from the rule added
    // above and not from the setup.
    moveDevice(env, false, destinationData);

    ModalAnswerer answerer;
    QStringList entries;
    // Both running rows start by answering the Stop Kodi question; cancel presses the chooser's
    // Cancel; every other row picks the first volume with operation 3 for thumbnails and 1
    // otherwise.
    if (failure == "running")
        answerer.expect(ModalAnswerer::pressText(answers.first()));
    else if (failure == "running, no volume")
        answerer.expect(ModalAnswerer::pressText(answers.first()));
    else if (failure == "cancel")
        answerer.expect(ModalAnswerer::run([](QWidget *dialog) { queueClick(dialog, QStringLiteral("cancelButton")); }));
    else
        answerer.expect(chooseMove(0, failure == "thumbnails" ? 3 : 1, entries));
    // Running rows already used their first answer for the Stop Kodi question, so the rest start
    // at the second; the other rows press all their answers after the chooser.
    for (const QString &answer : answers.mid(failure.startsWith("running") ? 1 : 0))
        answerer.expect(ModalAnswerer::pressText(answer));
    run(window, "mvdataButton_clicked");

    // Every expected box appeared and nothing else did, so a row that stops earlier or asks more
    // than expected fails here.
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!answerer.sawUnexpected());
    if (failure.startsWith("running")) {
        QCOMPARE(answerer.shown().first().title, QStringLiteral("Stop Kodi"));
        QCOMPARE(answerer.shown().first().text,
                 QStringLiteral("Cannot move data while Kodi is running.\n Stop org.xbmc.kodi on device?"));
    }
    if (!lastText.isEmpty()) {
        QCOMPARE(answerer.shown().last().text, lastText);
        QCOMPARE(answerer.shown().last().title, QString());
    }
    if (!logLine.isEmpty())
        QCOMPARE(env.logLines().last(), logLine);
    // The copy-cut row logs the missing finish marker; every other copy row logs cp's own failure
    // exactly once.
    if (failure == "copy cut")
        QVERIFY(env.logLines().contains("Data move: copy failed: the device did not say the copy finished"));
    else if (failure.startsWith("copy"))
        QVERIFY(env.logLines().filter("Data move: copy failed: cp: ").size() == 1);
    if (failure == "exists")
        QCOMPARE(answerer.shown().last().text, QStringLiteral("Kodi data already exists. Overwrite?"));
    // Neither side changed, and Kodi still reads where it read before.
    for (const QString changing : {" rm ", " mkdir ", " cp ", " echo xbmc.data="}) {
        if (!failure.startsWith("copy") || (changing != QLatin1String(" mkdir ") && changing != QLatin1String(" cp ")))
            QVERIFY2(commandsWith(env, changing).isEmpty(), qPrintable(changing));
    }
}

void TstKodiData::moveKeepsTheSourceWhenKodiCannotBePointedAtTheCopy()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    const QString destination = volume + "/Android/data/org.xbmc.kodi";
    // The redirect write prints a read-only error, so Kodi cannot be pointed at the new copy.
    env.addRule(lit(" echo xbmc.data="), QStringLiteral("sh: can't create /sdcard/xbmc_env.properties: Read-only file system\n"));
    moveDevice(env, false, destination + "/files/.kodi");

    ModalAnswerer answers;
    QStringList entries;
    answers.expect(chooseMove(0, 1, entries));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "mvdataButton_clicked");

    // Only the chooser and the error appear: no Erase question is asked once the redirect write
    // fails.
    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown()[1].icon, QMessageBox::Critical);
    QCOMPARE(answers.shown()[1].text, "Kodi could not be pointed at " + destination
                                          + ". The data stays at /sdcard/Android/data/org.xbmc.kodi. See log.");
    // The source stays because Kodi still reads it: neither the data nor the old redirect file is
    // removed.
    QVERIFY(commandsWith(env, " rm -rf ").isEmpty());
    // Mended: the old redirect file was never removed, so Kodi still reads the source.
    QVERIFY(commandsWith(env, " rm /sdcard/xbmc_env.properties").isEmpty());
    QVERIFY(commandsWith(env, " rm -f /sdcard/xbmc_env.properties ").isEmpty());
}

void TstKodiData::moveOverExistingData()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    const QString destination = volume + "/Android/data/org.xbmc.kodi";
    // The destination already holds Kodi data, so the move asks whether to overwrite it.
    env.addRule(lit("shell ls '" + destination + "/files/.kodi'"), QStringLiteral("userdata\n"));
    moveDevice(env, false, destination + "/files/.kodi");

    ModalAnswerer answers;
    QStringList entries;
    answers.expect(chooseMove(0, 1, entries));
    // Yes to the overwrite question, No to the Erase question that follows the copy, and OK to the
    // result.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "mvdataButton_clicked");

    QCOMPARE(answers.shown().value(1).text, QStringLiteral("Kodi data already exists. Overwrite?"));
    QCOMPARE(answers.shown().value(1).buttons, (QStringList{"Yes", "No"}));
    // The overwrite removes the destination's whole package folder, not just its .kodi folder, and
    // carries the finish marker.
    const QString prepare = p + "shell rm -rf '" + destination + "' && echo vantrel.step.finished";
    const QStringList commands = withoutProbes(env.adbCommands());
    // Exactly one rm -rf: the destination being cleared; the source stays because the Erase
    // question was answered No.
    QCOMPARE(commands.filter(" rm -rf "), QStringList{prepare});
    // The destination must be cleared before the copy writes into it; the other order would remove
    // the fresh copy.
    QVERIFY(commands.indexOf(prepare) < commands.indexOf(QRegularExpression(".* cp -r .*")));
    QVERIFY(env.logLines().contains("Erasing: " + prefix(env) + " shell rm -rf \"'" + destination + "'\""));
    QCOMPARE(answers.shown().last().text, QStringLiteral("Data copy complete"));
}

void TstKodiData::create_data()
{
    // The Android release decides the permission step; scoped is varied against it so that the
    // expected commands show it does not.
    QTest::addColumn<bool>("baseExists");
    QTest::addColumn<int>("android");
    QTest::addColumn<bool>("scoped");

    QTest::newRow("new base, Android 10") << false << 10 << false;
    QTest::newRow("new base, Android 11, scoped") << false << 11 << true;
    QTest::newRow("existing base, Android 11") << true << 11 << false;
    QTest::newRow("existing base, Android 10") << true << 10 << true;
}

void TstKodiData::create()
{
    QFETCH(bool, baseExists);
    QFETCH(int, android);
    QFETCH(bool, scoped);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    const QString base = QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi");
    FakeAdbRule before;
    // The trailing $ keeps these two rules to the ls of the base folder itself and off longer
    // commands that begin with the same text. With baseExists the first ls lists "files", which
    // triggers the overwrite question.
    before.match = lit("shell ls '" + base + "'") + "$";
    before.output = QStringLiteral("files\n");
    before.times = baseExists ? 1 : 0;
    env.addRule(before);
    // Every other ls of the base reports it missing.
    env.addRule(lit("shell ls '" + base + "'") + "$", "ls: " + base + ": No such file or directory\n");
    // The check after the mkdir finds a folder, so the created area passes.
    env.addRule(lit("shell test -d '" + base + "/files/.kodi' "), QStringLiteral("folder\n"));
    env.addRule(lit("getprop ro.build.version.release"), QString::number(android) + "\n");
    setNoRedirect(env);
    setKodiInstalled(env);
    setKodiStopped(env);
    setScoped(env, scoped);
    proveSteps(env);

    ModalAnswerer answers;
    // Each box's parent is recorded, so the test can check below that every box belongs to the
    // main window.
    QList<QWidget *> parents;
    if (baseExists)
        answers.expect(pressNotingParent(QMessageBox::Yes, parents));
    answers.expect(pressNotingParent(QMessageBox::Ok, parents));
    run(window, "on_actionCreate_kodi_data_triggered");

    QCOMPARE(answers.shown().size(), baseExists ? 2 : 1);
    if (baseExists) {
        QCOMPARE(answers.shown().first().title, QStringLiteral("Create Kodi Data"));
        QCOMPARE(answers.shown().first().text, QStringLiteral("This will overwrite /sdcard/kodi_data/\nProceed?"));
        QCOMPARE(answers.shown().first().buttons, (QStringList{"Yes", "No"}));
    }
    QCOMPARE(answers.shown().last().text, QStringLiteral("Kodi data area created"));
    QCOMPARE(answers.shown().last().icon, QMessageBox::Information);
    // At least one box was seen, and every one of them had the main window as its parent.
    QVERIFY(parents.size() >= 1 && parents.count(&window) == parents.size());

    QStringList expected{p + "shell ps -A | grep 'org.xbmc.kodi' || ps | grep 'org.xbmc.kodi'", p + "shell ls '" + base + "'",
                         p + "shell getprop ro.build.version.release"};
    // On Android 11 and later the package is looked up and given MANAGE_EXTERNAL_STORAGE through
    // appops; release 10 skips both commands.
    if (android > 10) {
        expected << p + "shell pm list packages 'org.xbmc.kodi'"
                 << p + "shell appops set --uid 'org.xbmc.kodi' MANAGE_EXTERNAL_STORAGE allow";
    }
    // The base is removed even when it was missing, then .kodi is made and checked; the redirect
    // is written to a .new file and moved over the old one, so the old file stands until the new
    // one is whole.
    expected << p + "shell rm -rf '" + base + "' && echo vantrel.step.finished"
             << p + "shell mkdir -p '" + base + "/files/.kodi'"
             << p + "shell test -d '" + base + "/files/.kodi' && echo folder || echo other"
             << p + "shell echo xbmc.data='" + base
                    + "/files' > /sdcard/xbmc_env.properties.new && echo vantrel.step.finished"
             << p + "shell mv -f /sdcard/xbmc_env.properties.new /sdcard/xbmc_env.properties && echo vantrel.step.finished";
    QCOMPARE(withoutProbes(env.adbCommands()), expected);
    QVERIFY(env.logLines().contains(QStringLiteral("create /sdcard/xbmc_env.properties")));
}

void TstKodiData::createFailures_data()
{
    // texts lists every box text in order; written tells whether a redirect write was attempted.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("written");

    QTest::newRow("Kodi running, No") << "running" << QStringList{"No"}
                                      << QStringList{"Cannot create path while Kodi is running.\n Stop org.xbmc.kodi on device?"}
                                      << "org.xbmc.kodi running. Path creation failed" << false;
    QTest::newRow("existing base, No") << "exists" << QStringList{"No"}
                                       << QStringList{"This will overwrite /sdcard/kodi_data/\nProceed?"} << QString() << false;
    // A failed appops only warns: the area is still created and the redirect written, so two OK
    // boxes follow.
    QTest::newRow("permission refused, goes on")
        << "appops" << QStringList{"OK", "OK"} << QStringList{"Error setting Kodi permissions", "Kodi data area created"}
        << QString() << true;
    // The mkdir error text ends up in the last log line, and the folder check that follows then
    // finds nothing.
    QTest::newRow("folder not created") << "mkdir" << QStringList{"OK"} << QStringList{"Error creating Kodi data folder"}
                                        << "Restore error:mkdir: '/sdcard/kodi_data': Read-only file system" << false;
    // Mended: a redirect file that was not written is no created data area.
    QTest::newRow("redirect not written")
        << "redirect" << QStringList{"OK"}
        << QStringList{"Kodi could not be pointed at /sdcard/kodi_data/org.xbmc.kodi: /sdcard/xbmc_env.properties was not "
                       "written. See log."}
        << "sh: can't create /sdcard/xbmc_env.properties.new: Read-only file system" << true;
}

void TstKodiData::createFailures()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, texts);
    QFETCH(QString, logLine);
    QFETCH(bool, written);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    const QString base = QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi");
    setNoRedirect(env);
    // Each failure rule is added before the shared defaults below, so for its row it answers
    // first.
    if (failure == "running")
        env.addRule(lit("shell ps -A | grep"), QStringLiteral("u0_a77 4711 300 org.xbmc.kodi\n"));
    if (failure == "exists")
        env.addRule(lit("shell ls '" + base + "'") + "$", QStringLiteral("files\n"));
    if (failure == "appops")
        env.addRule(lit(" appops set "), QStringLiteral("Error: unknown package\n"), 1);
    if (failure == "mkdir") {
        env.addRule(lit(" mkdir -p "), QStringLiteral("mkdir: '/sdcard/kodi_data': Read-only file system"));
        env.addRule(lit(base + "/files/.kodi'"), "No such file or directory\n");
    }
    if (failure == "redirect")
        env.addRule(lit(" echo xbmc.data="), "sh: can't create /sdcard/xbmc_env.properties.new: Read-only file system\n", 1);
    // Defaults: the base is missing, the made folder checks out, Android 11, Kodi installed and
    // stopped, unscoped.
    env.addRule(lit("shell ls '" + base + "'") + "$", "No such file or directory\n");
    env.addRule(lit("shell test -d '" + base + "/files/.kodi' "), QStringLiteral("folder\n"));
    env.addRule(lit("getprop ro.build.version.release"), QStringLiteral("11\n"));
    setKodiInstalled(env);
    setKodiStopped(env);
    setScoped(env, false);
    proveSteps(env);

    ModalAnswerer answerer;
    for (const QString &answer : answers)
        answerer.expect(ModalAnswerer::pressText(answer));
    run(window, "on_actionCreate_kodi_data_triggered");

    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!answerer.sawUnexpected());
    QStringList shown;
    for (const ShownDialog &box : answerer.shown())
        shown << box.text;
    QCOMPARE(shown, texts);
    if (!logLine.isEmpty())
        QCOMPARE(env.logLines().last(), logLine);
    // A redirect write is attempted in the rows that reach it, even the one whose write fails, and
    // in none of the rows that stop earlier.
    QCOMPARE(!commandsWith(env, "shell echo ").isEmpty(), written);
    // The base is cleared only by rows that get past the Kodi check and the overwrite question:
    // appops, mkdir and redirect.
    QCOMPARE(!commandsWith(env, " rm -rf ").isEmpty(), failure == "appops" || failure == "mkdir" || failure == "redirect");
    // The old redirect file is never removed: it stands until a new one replaces it.
    QVERIFY(commandsWith(env, "rm -f /sdcard/xbmc_env.properties ").isEmpty());
}

void TstKodiData::usageSize_data()
{
    // du is the fake du -sh output and text the expected box; the size shown is the field before
    // the tab, e.g. "1.5G\t/sdcard/…" gives "1.5G", a du error about a missing folder gives "No
    // data found", and a permission error gives nothing after the label.
    QTest::addColumn<QString>("du");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scoped");
    QTest::newRow("gigabytes") << "1.5G\t/sdcard/Android/data/org.xbmc.kodi\r\n" << "Kodi data size:  1.5G" << false;
    QTest::newRow("megabytes") << "512M\t/sdcard/Android/data/org.xbmc.kodi\n" << "Kodi data size:  512M" << false;
    QTest::newRow("missing") << "du: /sdcard/Android/data/org.xbmc.kodi: No such file or directory\n"
                             << "Kodi data size:  No data found" << false;
    QTest::newRow("no unit") << "du: /sdcard/Android/data/org.xbmc.kodi: Permission denied\n" << "Kodi data size:  "
                             << false;
    // Mended: the size alone, whatever letters the folder's name holds.
    QTest::newRow("a card named GAMES") << "296.0K\t/storage/GAMES/Android/data/org.xbmc.kodi\n"
                                        << "Kodi data size:  296.0K" << false;
    QTest::newRow("bytes only") << "0\t/storage/MEDIA/Android/data/org.xbmc.kodi\n" << "Kodi data size:  0" << false;
    // Mended: the folder that holds the data the other actions use.
    QTest::newRow("data in kodi_data") << "3.2M\t/sdcard/kodi_data/org.xbmc.kodi\n" << "Kodi data size:  3.2M" << true;
}

void TstKodiData::usageSize()
{
    QFETCH(QString, du);
    QFETCH(QString, text);
    QFETCH(bool, scoped);

    TestEnv env;
    MainWindow window;
    selectDevice(window);
    env.addRule(lit(" du -sh "), du);
    setNoRedirect(env);
    // Puts the data in kodi_data when scoped and in the package's Android/data folder otherwise,
    // which decides the folder du is asked about.
    setKodiDataIn(env, !scoped, scoped);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "on_actionKodi_data_usage_triggered");

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().last();
    QCOMPARE(box.title, QStringLiteral("Kodi Data"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QStringList{"OK"});
    // One du call, with the single-quoted folder of the chosen layout.
    QCOMPARE(commandsWith(env, " du -sh "),
             QStringList{p + "shell du -sh '/sdcard/" + (scoped ? "kodi_data" : "Android/data") + "/org.xbmc.kodi'"});
}

void TstKodiData::usageRootChoice_data()
{
    QTest::addColumn<QString>("dataRoot");
    QTest::addColumn<int>("current");

    // A root not in the list leaves no row selected (-1); volume + "/" matches the second entry,
    // row 1.
    QTest::newRow("root matches no entry") << "/storage/NOPE/" << -1;
    QTest::newRow("record root preselected") << volume + "/" << 1;
}

// The root chooser fills its lists from the device's answer alone.
void TstKodiData::usageRootChoice()
{
    QFETCH(QString, dataRoot);
    QFETCH(int, current);

    TestEnv env;
    // Its own working folder for this test, with a user file named temp.txt, to show that filling
    // the lists does not overwrite that file.
    QTemporaryDir work;
    // The folder in use before is restored at the end, so later tests work in workDir again.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // A file of the user's named temp.txt in the working folder stays.
    QFile own(work.filePath(QStringLiteral("temp.txt")));
    QVERIFY(own.open(QIODevice::WriteOnly) && own.write("mine\n") == 5);
    own.close();
    // The fake find answer mixes a CRLF line end, /storage/emulated/0, a folder below the volume,
    // /storage/F00D.0001, a blank line and an error line; of these only `volume` reaches the
    // lists.
    env.addRule(lit("busybox find /storage/ -type d -maxdepth 2 -perm 0771"),
                volume + "\r\n/storage/emulated/0\n" + volume + "/Android\n/storage/F00D.0001\n\n"
                    + "find: /storage/x: Permission denied\n");
    backupDialog dialog;
    dialog.fillPartitions(prefix(env), dataRoot);
    const auto entriesOf = [&dialog](const char *name) {
        QStringList entries;
        auto *list = dialog.findChild<QListWidget *>(QLatin1String(name));
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        return entries;
    };
    // The root list holds the internal root and the volume, each ending in a slash; the thumbnail
    // list gives the volume without one.
    QCOMPARE(entriesOf("listDirectories_backup"), (QStringList{"/sdcard/", volume + "/"}));
    QCOMPARE(entriesOf("listDirectories_backup2"), (QStringList{"/sdcard/", volume}));
    QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("listDirectories_backup"))->currentRow(), current);
    // The file still holds the five bytes written above, so the dialog left it alone.
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("mine\n"));
    QDir::setCurrent(before);
}

// A volume line that climbs out of its volume: asked to overwrite the Kodi
// data found there, the move refuses the removal it would steer and stops.
void TstKodiData::moveRefusesTheRemovalAnOddVolumeSteers()
{
    TestEnv env;
    MainWindow window;
    selectDevice(window);
    // A volume line ending in "..", which climbs out of the volume.
    const QString odd = QStringLiteral("/storage/ABCD-1234/..");
    const QString destination = odd + QStringLiteral("/Android/data/org.xbmc.kodi");
    // Kodi data would seem to exist at the destination beneath the odd volume, which would lead to
    // the overwrite question.
    env.addRule(lit("shell ls '" + destination + "/files/.kodi'"), QStringLiteral("userdata\n"));
    // Added before moveDevice sets its own volume list, so this answer is the one the move sees.
    setVolumes(env, QStringLiteral("/storage\n/storage/emulated\n") + odd + "\n");
    moveDevice(env, false, destination + "/files/.kodi");
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run(window, "mvdataButton_clicked");

    // A path below a volume is no volume: it is not offered at all.
    QCOMPARE(seenBoxes(answers), (QStringList{"critical:  | No external devices found [OK]"}));
    // None of the commands that would change data or Kodi's redirect were run.
    for (const QString changing : {" rm ", " mkdir ", " cp ", " echo xbmc.data="})
        QVERIFY2(commandsWith(env, changing).isEmpty(), qPrintable(changing));
}

// With QtWidgets this creates the QApplication the dialogs need and runs each private slot in the
// order declared.
QTEST_MAIN(TstKodiData)
#include "tst_kodidata.moc"
