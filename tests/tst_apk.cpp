// APK installation, removal through the package list, and the package name
// inside an APK file read by the real aapt.
#include "core/choosers.h"
#include "core/config.h"
#include "deviceops/uninstallDialog.h"
#include "deviceopsfixture.h"
#include "modalanswerer.h"
#include "shellcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Mimics pm's listing, with a "package:" prefix on each line and an empty line between the second
// and third entries. The dialog must show exactly the three names in `fullNames`, in this order,
// so the prefix has to be stripped and the blank line dropped.
const QString fullList = QStringLiteral("package:org.xbmc.kodi\npackage:com.example.app\n\npackage:org.example.three\n");
const QStringList fullNames{QStringLiteral("org.xbmc.kodi"), QStringLiteral("com.example.app"),
                            QStringLiteral("org.example.three")};

// Returns the list widget's rows, top to bottom, as shown.
QStringList itemTexts(QWidget *dialog)
{
    QStringList out;
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("unlistWidget"));
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Finds a push button by its object name and clicks it synchronously, so its handler has finished
// when this returns.
void click(QWidget *dialog, const char *name)
{
    dialog->findChild<QPushButton *>(QLatin1String(name))->click();
}

// Picks `package` in the list (none when empty), sets keep-data and presses
// OK, or Cancel when `accept` is false. Runs after the answerer's turn, so the
// clicks may block while the list is read.
ModalAnswerer::Action pickPackage(const QString &package, bool keep, bool accept = true)
{
    return ModalAnswerer::run([=](QWidget *dialog) {
        // A zero timer with the dialog as context runs on a later turn of the dialog's event loop,
        // and it is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [=] {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("unlistWidget"));
            // Exact matching keeps a name from selecting a longer one that contains it. An empty
            // or unlisted `package` leaves no item current, which is what the "nothing selected"
            // row relies on.
            const QList<QListWidgetItem *> found = list->findItems(package, Qt::MatchExactly);
            if (!package.isEmpty() && !found.isEmpty())
                list->setCurrentItem(found.first());
            dialog->findChild<QCheckBox *>(QStringLiteral("keepBox"))->setChecked(keep);
            click(dialog, accept ? "pushButton" : "pushButton_2");
        });
    });
}

// Keeps every request the chooser hook received, so a test can check its kind, caption, starting
// folder and filter.
struct ChooserRecord {
    QList<ChooserRequest> requests;
};

void answerChooser(ChooserRecord *record, const QStringList &paths)
{
    // The hook holds `record` by pointer, so the record must outlive the call that triggers it.
    // cleanup() removes the hook after each test function, so a later test cannot write into a
    // record that has already been destroyed.
    setChooserHookForTesting([record, paths](const ChooserRequest &request) {
        record->requests << request;
        return paths;
    });
}

} // namespace

class TstApk : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void installSeveral_data();
    void installSeveral();
    void installAnsweredNo();
    void uninstallListFilterAndKeepData();
    void uninstallOutcomes_data();
    void uninstallOutcomes();
    void uninstallListOfOneOfTwoDevicesOnAnAddress_data();
    void uninstallListOfOneOfTwoDevicesOnAnAddress();
    void packageNameFromApk_data();
    void packageNameFromApk();
};

void TstApk::cleanup()
{
    // QtTest calls this after every test function and after every data row.
    setChooserHookForTesting(nullptr);
}

void TstApk::installSeveral_data()
{
    QTest::addColumn<QStringList>("outputs");  // one per chosen file
    QTest::addColumn<QList<int>>("exitCodes");  // adb's, one per file
    QTest::addColumn<QList<bool>>("installed"); // as judged, one per file

    // Taken together, the rows mark a file installed only when adb exits 0, a line reads Success,
    // and no Failure, Error or adb error message appears. The words inside a file path count for
    // neither side.
    QTest::newRow("second of three fails")
        << QStringList{"Success", "Failure [INSTALL_FAILED_OLDER_SDK]", "Performing Streamed Install\nSuccess"}
        << QList<int>{0, 0, 0} << QList<bool>{true, false, true};
    QTest::newRow("last of three fails") << QStringList{"Success", "Success", "adb: failed to install c.apk"}
                                         << QList<int>{0, 0, 1} << QList<bool>{true, true, false};
    // Success and Failure in the same line count as failed.
    QTest::newRow("Success and Failure") << QStringList{"Failure [INSTALL_FAILED_ALREADY_EXISTS] Success"}
                                         << QList<int>{0} << QList<bool>{false};
    QTest::newRow("one file installed")
        << QStringList{"Performing Push Install\n/h/a.apk: 1 file pushed, 0 skipped. 0.1 MB/s (300 bytes in 0.002s)\n"
                       "\tpkg: /data/local/tmp/a.apk\nSuccess"}
        << QList<int>{0} << QList<bool>{true};
    // The push echoes the local path, which holds the word.
    QTest::newRow("push failed, path holds Success")
        << QStringList{"Performing Push Install\nadb: error: failed to copy '/h/Success/a.apk' to "
                       "'/data/local/tmp/a.apk': remote write failed: No space left on device\n"
                       "/h/Success/a.apk: 0 files pushed, 0 skipped. 0.1 MB/s (300 bytes in 0.002s)"}
        << QList<int>{1} << QList<bool>{false};
    // An old device exits 0 whatever pm answered; the word is only in the path.
    QTest::newRow("pm refuses, path holds Success, exit code 0")
        << QStringList{"Performing Push Install\n/h/SuccessFactors.apk: 1 file pushed, 0 skipped. 0.0 MB/s (23 bytes "
                       "in 0.001s)\nError: Could not access the Package Manager.  Is the system running?"}
        << QList<int>{0} << QList<bool>{false};
    // An Error line from pm fails the file even though a Success line follows it.
    QTest::newRow("pm's Error line before a Success line")
        << QStringList{"Error: Unable to open file: /data/local/tmp/a.apk\nSuccess"} << QList<int>{0}
        << QList<bool>{false};
    // The APK's name holds the word pm's refusal starts with.
    QTest::newRow("path holds Failure, pm says Success")
        << QStringList{"Performing Push Install\n/h/FailureNotifier.apk: 1 file pushed, 0 skipped. 0.1 MB/s (300 bytes "
                       "in 0.002s)\n\tpkg: /data/local/tmp/FailureNotifier.apk\nSuccess"}
        << QList<int>{0} << QList<bool>{true};
    QTest::newRow("path holds Failure, pm refuses")
        << QStringList{"Performing Push Install\n/h/FailureNotifier.apk: 1 file pushed, 0 skipped. 0.1 MB/s (300 bytes "
                       "in 0.002s)\n\tpkg: /data/local/tmp/FailureNotifier.apk\nFailure [INSTALL_FAILED_OLDER_SDK]"}
        << QList<int>{0} << QList<bool>{false};
    // The refusal is reported on adb's own line, and a later Success does not undo it.
    QTest::newRow("streamed install refused") << QStringList{"Performing Streamed Install\nadb: failed to install "
                                                             "/h/a.apk: Failure [INSTALL_FAILED_OLDER_SDK]\nSuccess"}
                                              << QList<int>{0} << QList<bool>{false};
    // A non-zero exit fails the file even when the only output is Success.
    QTest::newRow("Success, exit code 1") << QStringList{"Success"} << QList<int>{1} << QList<bool>{false};
    QTest::newRow("Success and an error line, exit code 0")
        << QStringList{"adb: error: connect failed: closed\nSuccess"} << QList<int>{0} << QList<bool>{false};
}

void TstApk::installSeveral()
{
    QFETCH(QStringList, outputs);
    QFETCH(QList<int>, exitCodes);
    QFETCH(QList<bool>, installed);

    TestEnv env;
    const QStringList all{env.home() + QStringLiteral("/my apks/a.apk"), env.home() + QStringLiteral("/b.apk"),
                          env.home() + QStringLiteral("/other/c.apk")};
    // Uses as many of the three paths as the row has outputs. One-file rows therefore use only
    // a.apk, whose folder name contains a space.
    const QStringList files = all.mid(0, outputs.size());
    // Each rule matches a command that ends in that file's name. The name is escaped because its
    // dot is a regex metacharacter, and the $ anchor keeps each file's output and exit code with
    // its own install.
    for (int i = 0; i < files.size(); ++i)
        env.addRule(QRegularExpression::escape(QFileInfo(files[i]).fileName()) + QLatin1Char('$'), outputs[i],
                    exitCodes[i]);
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5"))));
    // Clears the runs and marks the log position after the device is added, so the connection's
    // commands and log lines are not compared below.
    env.clearAdbRuns();
    const int logStart = env.logLines().size();
    ChooserRecord chooser;
    answerChooser(&chooser, files);
    ModalAnswerer answers;
    // The first answer is Yes to the install question. After it come one failure box per failed
    // file and a closing box only when the last file installed; for n files that is never more
    // than n, so n Ok answers cover every row.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    for (int i = 0; i < files.size(); ++i)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    QVERIFY(QMetaObject::invokeMethod(&window, "sideload_Button_clicked", Qt::DirectConnection));

    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(chooser.requests.first().kind, ChooserKind::OpenFiles);
    QCOMPARE(chooser.requests.first().caption, QString());
    QCOMPARE(chooser.requests.first().dir, env.home());
    QCOMPARE(chooser.requests.first().filter, QStringLiteral("APK files (*.apk);;All files (*)"));

    QStringList commands;
    QStringList log{QStringLiteral("starting APK installation(s)")};
    QStringList expectedBoxes{boxLine(QMessageBox::Question, QStringLiteral("Install"), QStringLiteral("Install APKs?"))};
    bool lastOk = false;
    for (int i = 0; i < files.size(); ++i) {
        commands << QStringLiteral("-s 10.0.0.5:5555 install -r ") + files[i];
        log << QStringLiteral("Installing ") + files[i]
            << env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555 install -r \"") + files[i] + QLatin1Char('"')
            << outputs[i].split(QLatin1Char('\n'));
        // Only the last file's result decides the closing Information box and the stored folder.
        // For example, "last of three fails" shows one Critical box for c.apk and no Information
        // box.
        lastOk = installed[i];
        if (!lastOk)
            expectedBoxes << boxLine(QMessageBox::Critical, QString(), files[i] + QStringLiteral(" install failed.\nSee log."));
    }
    if (lastOk)
        expectedBoxes << boxLine(QMessageBox::Information, QString(), QStringLiteral("APK(s) installed.\nSee log for details."));
    QCOMPARE(deviceCommands(env), commands);
    QCOMPARE(logLinesSince(env, logStart), log);
    QCOMPARE(shownBoxes(answers), expectedBoxes);
    // After a successful last install, the stored folder is the first chosen file's folder, not
    // the last one's. With three files it is "/my apks", even though c.apk lies in "/other".
    // Otherwise the setting stays at home.
    QCOMPARE(configString(env.settingsDir(), QStringLiteral("install")),
             lastOk ? env.home() + QStringLiteral("/my apks") : env.home());
}

void TstApk::installAnsweredNo()
{
    TestEnv env;
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5"))));
    env.clearAdbRuns();
    const int logStart = env.logLines().size();
    ChooserRecord chooser;
    answerChooser(&chooser, {env.home() + QStringLiteral("/a.apk")});
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::No));

    QVERIFY(QMetaObject::invokeMethod(&window, "sideload_Button_clicked", Qt::DirectConnection));

    // Answering No ends the flow at the question: one Yes/No box, no device command, and no log
    // line.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    QVERIFY(deviceCommands(env).isEmpty());
    QVERIFY(logLinesSince(env, logStart).isEmpty());
}

void TstApk::uninstallListFilterAndKeepData()
{
    TestEnv env;
    // An old device's terminal ends the filtered lines in CR LF.
    env.addRule(QStringLiteral("\\| grep "), QStringLiteral("package:org.xbmc.kodi\r\n"));
    env.addRule(QStringLiteral("packages 'com.example.app'$"), QStringLiteral("package:com.example.app\n"));
    env.addRule(QStringLiteral("shell pm list packages$"), fullList);
    env.addRule(QStringLiteral("pm uninstall"), QStringLiteral("Success"));
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5"))));
    env.clearAdbRuns();
    const int logStart = env.logLines().size();

    const QString filter = QStringLiteral("kodi' ; touch /sdcard/x | $(reboot) \"*\"");
    QString title;
    bool helpButton = true;
    QSize size;
    QStringList opened, filtered, afterClear, full;
    QString filterAfterClear;
    int runsPerApply = 0;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        // This zero timer is registered before pickPackage's own timer below, so the filter steps
        // run first and the OK click comes last.
        QTimer::singleShot(0, dialog, [&, dialog] {
            title = dialog->windowTitle();
            helpButton = dialog->windowFlags() & Qt::WindowContextHelpButtonHint;
            size = dialog->size();
            opened = itemTexts(dialog);
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(filter);
            // Counting the adb runs around Apply shows that one Apply runs exactly one device
            // command.
            const int before = env.adbRuns().size();
            click(dialog, "applyButton");
            runsPerApply = env.adbRuns().size() - before;
            filtered = itemTexts(dialog);
            click(dialog, "apkclearButton");
            filterAfterClear = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text();
            afterClear = itemTexts(dialog);
            click(dialog, "applyButton");
            full = itemTexts(dialog);
        });
        pickPackage(QStringLiteral("com.example.app"), true)(dialog);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    QVERIFY(QMetaObject::invokeMethod(&window, "uninstall_Button_clicked", Qt::DirectConnection));

    QCOMPARE(answers.shown().first().className, QStringLiteral("uninstallDialog"));
    QCOMPARE(title, QStringLiteral("10.0.0.5"));
    QVERIFY(!helpButton);
    QCOMPARE(size, QSize(425, 370));
    QCOMPARE(opened, fullNames);
    QCOMPARE(runsPerApply, 1);
    QCOMPARE(filtered, QStringList{QStringLiteral("org.xbmc.kodi")});
    QCOMPARE(filterAfterClear, QString());
    QCOMPARE(afterClear, filtered);
    QCOMPARE(full, fullNames);

    QList<QStringList> runs = env.adbRuns();
    // Drops the plain "devices" runs, so the count covers the five device commands: the listing on
    // open, the grep on the first Apply, the listing on the second Apply, the check for the picked
    // name, and the uninstall.
    runs.removeAll(QStringList{QStringLiteral("devices")});
    QCOMPARE(runs.size(), 5);
    const QStringList listing{"-s", "10.0.0.5:5555", "shell", "pm", "list", "packages"};
    QCOMPARE(runs[0], listing);
    QCOMPARE(runs[1].mid(0, 9), (listing + QStringList{"|", "grep", "-e"}));
    QCOMPARE(runs[1].size(), 10);
    QCOMPARE(shellRoundTrip(runs[1].last()), filter);
    QCOMPARE(runs[2], listing);
    QCOMPARE(runs[3].join(' '), QStringLiteral("-s 10.0.0.5:5555 shell pm list packages 'com.example.app'"));
    // "-k" appears because pickPackage ticked the keep-data box.
    QCOMPARE(runs[4].join(' '), QStringLiteral("-s 10.0.0.5:5555 shell pm uninstall -k 'com.example.app'"));

    QCOMPARE(shownBoxes(answers),
             (QStringList{boxLine(QMessageBox::Question, QStringLiteral("Uninstall"), QStringLiteral("Uninstall com.example.app?")),
                          boxLine(QMessageBox::Information, QString(), QStringLiteral("Uninstalled"))}));
    const QStringList log = logLinesSince(env, logStart);
    QCOMPARE(log.first(), QStringLiteral("open uninstall dialog"));
    // The logged command wraps the single-quoted package in double quotes.
    QVERIFY(log.contains(QStringLiteral("uninstall: ") + env.adbPath()
                         + QStringLiteral(" -s 10.0.0.5:5555 shell pm uninstall -k \"'com.example.app'\"")));
    QCOMPARE(log.last(), QStringLiteral("com.example.app uninstalled"));
}

void TstApk::uninstallOutcomes_data()
{
    // When set, the listing fails with exit code 1, and its only output is this text on stderr.
    QTest::addColumn<QString>("listStderr");  // the listing prints only this on stderr when set
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("uninstallOutput");
    QTest::addColumn<int>("uninstallExit");
    QTest::addColumn<QStringList>("expectedBoxes");
    QTest::addColumn<QString>("lastCommand");

    const QString pkg = QStringLiteral("com.example.app");
    const QString none;
    const QString listCommand = QStringLiteral("-s 10.0.0.5:5555 shell pm list packages");
    const QString checkCommand = QStringLiteral("-s 10.0.0.5:5555 shell pm list packages 'com.example.app'");
    const QString question = boxLine(QMessageBox::Question, QStringLiteral("Uninstall"), QStringLiteral("Uninstall com.example.app?"));

    // Cancel ends the flow after the listing, with no box and no further command.
    QTest::newRow("Cancel") << none << pkg << false << true << true << none << 0 << QStringList() << listCommand;
    QTest::newRow("nothing selected") << none << none << true << true << true << none << 0
                                      << QStringList{boxLine(QMessageBox::Critical, QString(), QStringLiteral("No file selected"))}
                                      << listCommand;
    // A failed listing leaves the list empty, so pressing OK gives the same box as when nothing is
    // selected.
    QTest::newRow("adb error leaves the list empty")
        << QStringLiteral("error: device '10.0.0.5:5555' not found") << pkg << true << true << true << none << 0
        << QStringList{boxLine(QMessageBox::Critical, QString(), QStringLiteral("No file selected"))} << listCommand;
    // An empty answer to the per-package check means the package is not installed. The flow stops
    // there, so that check is the last command.
    QTest::newRow("not installed") << none << pkg << true << false << true << none << 0
                                   << QStringList{boxLine(QMessageBox::Critical, QString(), QStringLiteral("com.example.app not installed"))}
                                   << checkCommand;
    QTest::newRow("answered No") << none << pkg << true << true << false << none << 0 << QStringList{question}
                                 << checkCommand;
    const QStringList failed{question, boxLine(QMessageBox::Critical, QString(), QStringLiteral("Uninstall failed"))};
    // No "-k" here, because pickPackage is called with keep false.
    const QString uninstallCommand = QStringLiteral("-s 10.0.0.5:5555 shell pm uninstall 'com.example.app'");
    QTest::newRow("uninstall fails") << none << pkg << true << true << true
                                     << QStringLiteral("Failure [DELETE_FAILED_INTERNAL_ERROR]") << 0 << failed
                                     << uninstallCommand;
    // The word alone is no proof: an exception names the package, and adb may
    // fail after the device said it.
    QTest::newRow("exception naming the word") << none << pkg << true << true << true
                                               << QStringLiteral("Exception occurred while executing 'uninstall':\n"
                                                                 "java.lang.IllegalArgumentException: Unknown package: "
                                                                 "com.example.Success")
                                               << 0 << failed << uninstallCommand;
    QTest::newRow("Success, then exit 1") << none << pkg << true << true << true << QStringLiteral("Success") << 1
                                          << failed << uninstallCommand;
    QTest::newRow("Success, then an adb error") << none << pkg << true << true << true
                                                << QStringLiteral("Success\nerror: closed") << 0 << failed
                                                << uninstallCommand;
}

void TstApk::uninstallOutcomes()
{
    QFETCH(QString, listStderr);
    QFETCH(QString, pick);
    QFETCH(bool, accept);
    QFETCH(bool, installed);
    QFETCH(bool, yes);
    QFETCH(QString, uninstallOutput);
    QFETCH(int, uninstallExit);
    QFETCH(QStringList, expectedBoxes);
    QFETCH(QString, lastCommand);

    TestEnv env;
    // An empty output for the per-package check is what marks the package as not installed.
    env.addRule(QStringLiteral("packages 'com.example.app'$"), installed ? QStringLiteral("package:com.example.app") : QString());
    // Built by hand rather than through the two-argument addRule, so that stderr text and an exit
    // code can be set.
    FakeAdbRule listing;
    listing.match = QStringLiteral("shell pm list packages$");
    if (listStderr.isEmpty()) {
        listing.output = fullList;
    } else {
        listing.stderrText = listStderr;
        listing.exitCode = 1;
    }
    env.addRule(listing);
    env.addRule(QStringLiteral("pm uninstall"), uninstallOutput, uninstallExit);
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5"))));
    env.clearAdbRuns();
    const int logStart = env.logLines().size();
    ModalAnswerer answers;
    answers.expect(pickPackage(pick, false, accept));
    // Answers are derived from the expected boxes: a box whose line starts with the Question value
    // gets Yes or No from the row, and every other box gets Ok.
    for (int i = 0; i < expectedBoxes.size(); ++i)
        answers.expect(ModalAnswerer::press(expectedBoxes[i].startsWith(QString::number(int(QMessageBox::Question)))
                                                ? (yes ? QMessageBox::Yes : QMessageBox::No)
                                                : QMessageBox::Ok));

    QVERIFY(QMetaObject::invokeMethod(&window, "uninstall_Button_clicked", Qt::DirectConnection));

    QCOMPARE(shownBoxes(answers), expectedBoxes);
    // The last device command shows how far the flow got before it stopped.
    QCOMPARE(deviceCommands(env).last(), lastCommand);
    const QStringList log = logLinesSince(env, logStart);
    QCOMPARE(log.first(), QStringLiteral("open uninstall dialog"));
    QVERIFY(!log.last().endsWith(QLatin1String(" uninstalled")));
    // Only rows that reach pm uninstall give it output, so the last log line starts with
    // "uninstall: " in exactly those rows.
    QCOMPARE(log.last().startsWith(QLatin1String("uninstall: ")), !uninstallOutput.isEmpty());
}

void TstApk::uninstallListOfOneOfTwoDevicesOnAnAddress_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("packages");
    QTest::newRow("port 5557") << "Second" << "10.0.0.5:5557" << "org.second.app";
    QTest::newRow("port 5555") << "First" << "10.0.0.5:5555" << "org.first.app";
}

void TstApk::uninstallListOfOneOfTwoDevicesOnAnAddress()
{
    QFETCH(QString, selected);
    QFETCH(QString, id);
    QFETCH(QString, packages);

    TestEnv env;
    // adb's answer when an address without a port fits two devices.
    FakeAdbRule ambiguous;
    ambiguous.match = QStringLiteral("^-s 10\\.0\\.0\\.5 ");
    ambiguous.stderrText = QStringLiteral("error: more than one device/emulator");
    ambiguous.exitCode = 1;
    env.addRule(ambiguous);
    env.addRule(QStringLiteral("^-s 10\\.0\\.0\\.5:5555 shell pm list packages$"), QStringLiteral("package:org.first.app\n"));
    env.addRule(QStringLiteral("^-s 10\\.0\\.0\\.5:5557 shell pm list packages$"), QStringLiteral("package:org.second.app\n"));
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("First"), QStringLiteral("10.0.0.5"))));
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Second"), QStringLiteral("10.0.0.5"), QStringLiteral("5557"))));
    // Sets every row's status column to Connected and makes the named row current, so the dialog
    // is opened for that row.
    for (int row = 0; row < window.deviceTable->rowCount(); ++row) {
        window.deviceTable->item(row, 2)->setText(QStringLiteral("Connected"));
        if (window.deviceTable->item(row, 0)->text() == selected)
            window.deviceTable->setCurrentCell(row, 0);
    }
    env.clearAdbRuns();

    QString title;
    QStringList listed;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        title = dialog->windowTitle();
        listed = itemTexts(dialog);
        // Closes the dialog without picking anything once the list has been read.
        ModalAnswerer::reject()(dialog);
    }));
    QVERIFY(QMetaObject::invokeMethod(&window, "uninstall_Button_clicked", Qt::DirectConnection));

    QCOMPARE(answers.shown().size(), 1);
    // The title shows only the address, while the command carries the full id, so the port must
    // come from the selected row.
    QCOMPARE(title, QStringLiteral("10.0.0.5"));
    QCOMPARE(listed, QStringList{packages});
    QCOMPARE(deviceCommands(env), QStringList{QStringLiteral("-s ") + id + QStringLiteral(" shell pm list packages")});
}

void TstApk::packageNameFromApk_data()
{
    QTest::addColumn<bool>("realApk");
    QTest::addColumn<bool>("blankAppFolder");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("built APK") << true << false << QStringList{QStringLiteral("org.example.tiny")};
    QTest::newRow("not an APK") << false << false << QStringList();
    QTest::newRow("built APK, application folder with a blank")
        << true << true << QStringList{QStringLiteral("org.example.tiny")};
}

void TstApk::packageNameFromApk()
{
    QFETCH(bool, realApk);
    QFETCH(bool, blankAppFolder);
    QFETCH(QStringList, names);

    const QString aapt = QStringLiteral("/usr/bin/aapt");
    // Depends on the system's aapt being present; the test fails with this message when it is
    // missing.
    QVERIFY2(QFile::exists(aapt), "aapt is needed (scripts/install-deps.sh installs it)");
    // The variant whose application folder contains a blank checks that the aapt copy runs from a
    // path with a space.
    TestEnv env(TestEnv::Start::NoUpdateCheck,
                blankAppFolder ? TestEnv::AppFolder::WithBlank : TestEnv::AppFolder::Plain);
    const QString bundled = env.appDir() + QStringLiteral("/adbfiles/aapt");
    QVERIFY(QFile::copy(aapt, bundled));
    // setPermissions replaces all permission bits with these three, leaving the copy readable,
    // writable and executable by its owner only.
    QFile::setPermissions(bundled, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The smallest package aapt builds and dumps: a manifest without resources.
    const QString apk = env.home() + QStringLiteral("/my apks/tiny.apk");
    QVERIFY(QDir().mkpath(QFileInfo(apk).path()));
    if (realApk) {
        QTemporaryDir work;
        const QString manifest = work.path() + QStringLiteral("/AndroidManifest.xml");
        env.writeFile(manifest, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest package=\"org.example.tiny\"/>\n");
        // Builds a real APK from the bare manifest; aapt must exit 0, or the row fails here.
        QCOMPARE(QProcess::execute(aapt, {QStringLiteral("package"), QStringLiteral("-M"), manifest,
                                          QStringLiteral("-F"), apk}),
                 0);
    } else {
        // A text file holding a line shaped like aapt's dump output. A reader that merely searched
        // the file for that line would report "not.read", but this row expects no box at all.
        env.writeFile(apk, "package: name='not.read' is only text\n");
    }

    MainWindow window;
    const int logStart = env.logLines().size();
    ChooserRecord chooser;
    answerChooser(&chooser, {apk});
    ModalAnswerer answers;
    for (int i = 0; i < names.size(); ++i)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionGet_UID_from_APK_file_triggered", Qt::DirectConnection));

    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(chooser.requests.first().kind, ChooserKind::OpenFile);
    QCOMPARE(chooser.requests.first().caption, QStringLiteral("Open APK File"));
    // The chooser opens in QDir::homePath(), with its own caption and filter that differ from the
    // install chooser's.
    QCOMPARE(chooser.requests.first().dir, QDir::homePath());
    QCOMPARE(chooser.requests.first().filter, QStringLiteral("APK Files (*.apk);;All Files (*)"));
    QStringList expected;
    for (const QString &name : names)
        expected << boxLine(QMessageBox::Information, QString(), name);
    // A readable APK gives one Information box holding the package name; a non-APK gives none.
    QCOMPARE(shownBoxes(answers), expected);
    // Neither outcome writes to the log.
    QVERIFY(logLinesSince(env, logStart).isEmpty());
}

QTEST_MAIN(TstApk)
#include "tst_apk.moc"
