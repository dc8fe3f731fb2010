// Busybox on the device: the presence check with its installation, the mode
// repair and the reinstallation.
#include "deviceopsfixture.h"
#include "modalanswerer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

const QString id = QStringLiteral("10.0.0.5:5555");
const QString missing = QStringLiteral("ls: /data/local/tmp/vantrel: No such file or directory");
const QString pushed = QStringLiteral("busybox: 1 file pushed, 0 skipped. 95.1 MB/s (2096112 bytes in 0.021s)");
// adb's summary follows a refused push too, "bytes" and all (exit code 1).
const QString refused = QStringLiteral("adb: error: failed to copy 'busybox' to '/data/local/tmp/vantrel/busybox': remote "
                                       "write failed: No space left on device\n"
                                       "busybox: 0 files pushed, 0 skipped. 9.4 MB/s (2096112 bytes in 0.212s)");
// A busybox that is there but does not run, as a shell without exit codes tells it.
const QString notRunning =
    QStringLiteral("/system/bin/sh: /data/local/tmp/vantrel/busybox: not executable: 64-bit ELF file");
// The check asks busybox to echo a marker word; a busybox that runs prints that word back, while
// one that does not run prints something else with exit code 0.
const QString runsCheck = QStringLiteral("shell /data/local/tmp/vantrel/busybox echo vantrel.busybox.runs");

QString cmd(const QString &tail)
{
    return QStringLiteral("-s ") + id + QLatin1Char(' ') + tail;
}

QString pushCommand(const TestEnv &env)
{
    return cmd(QStringLiteral("push ") + env.appDir() + QStringLiteral("/adbfiles/busybox /data/local/tmp/vantrel/"));
}

// A busybox that runs answers the check with the word it was asked for.
void addRunsRule(TestEnv &env)
{
    // The trailing "$" holds the match to commands that end with the check, so the copy and chmod
    // commands never receive the marker word.
    env.addRule(runsCheck + QLatin1Char('$'), QStringLiteral("vantrel.busybox.runs\r\n"));
}

// Answers for the copy and the two steps after it.
void addCopyRules(TestEnv &env, const QString &pushOutput)
{
    // Only the refused output comes with exit code 1; the "cannot stat" output exits 0, so a
    // failed copy in those rows shows up in the text alone.
    env.addRule(QStringLiteral(" push "), pushOutput, pushOutput == refused ? 1 : 0);
    env.addRule(QStringLiteral("chmod"), QStringLiteral("chmod done"));
    env.addRule(QStringLiteral("--install -s"), QStringLiteral("links done"));
}

// Presses Ok on a message box and keeps whether it had a parent window.
ModalAnswerer::Action okNoting(bool *hadParent)
{
    // The tests assert afterwards that the failure box had no parent window, so the answerer
    // stores that before it closes the box.
    return ModalAnswerer::run([hadParent](QWidget *dialog) {
        *hadParent = dialog->parentWidget() != nullptr;
        ModalAnswerer::press(QMessageBox::Ok)(dialog);
    });
}

} // namespace

class TstBusybox : public QObject
{
    Q_OBJECT

private slots:
    void isBusyboxInstallsWhenMissing_data();
    void isBusyboxInstallsWhenMissing();
    void permissionsRunOneCommandSilently();
    void reinstall_data();
    void reinstall();
};

void TstBusybox::isBusyboxInstallsWhenMissing_data()
{
    QTest::addColumn<bool>("folderPresent");
    QTest::addColumn<bool>("busyboxPresent");
    QTest::addColumn<QString>("pushOutput");
    QTest::addColumn<int>("runFailures");  // how many checks that it runs fail
    QTest::addColumn<QString>("failedRun"); // what such a check prints (exit code 0)
    QTest::addColumn<bool>("expected");

    // expected is true whenever busybox runs in the end, even after a recopy; it is false when the
    // copy fails or the copy runs no better than before.
    QTest::newRow("present") << true << true << pushed << 0 << notRunning << true;
    // With one failing check, the first check fails and the check after the recopy gets the marker
    // word, so the result is true.
    QTest::newRow("present but does not run: copied again") << true << true << pushed << 1 << notRunning << true;
    // A copy that crashes at once, on a shell that loses its exit code.
    QTest::newRow("present but prints nothing: copied again") << true << true << pushed << 1 << QString() << true;
    QTest::newRow("folder present, busybox missing") << true << false << pushed << 0 << notRunning << true;
    QTest::newRow("folder missing") << false << false << pushed << 0 << notRunning << true;
    QTest::newRow("copy fails") << true << false
                                << QStringLiteral("adb: error: cannot stat 'busybox': No such file or directory") << 0
                                << notRunning << false;
    QTest::newRow("copy refused after its summary") << true << false << refused << 0 << notRunning << false;
    // busybox was missing, so the only check is the one after the copy; that check fails, and the
    // result is false.
    QTest::newRow("copied but does not run") << true << false << pushed << 1 << notRunning << false;
    QTest::newRow("copied but prints nothing") << true << false << pushed << 1 << QString() << false;
}

void TstBusybox::isBusyboxInstallsWhenMissing()
{
    QFETCH(bool, folderPresent);
    QFETCH(bool, busyboxPresent);
    QFETCH(QString, pushOutput);
    QFETCH(int, runFailures);
    QFETCH(QString, failedRun);
    QFETCH(bool, expected);

    ConnectedWindow f;
    QVERIFY(f.ready);
    TestEnv &env = f.env;
    // The broken rule is added before addRunsRule and answers runFailures times, so the row's
    // failures are set up to meet the runs checks first.
    FakeAdbRule broken;
    broken.match = runsCheck + QLatin1Char('$');
    broken.output = failedRun;
    broken.times = runFailures;
    env.addRule(broken);
    addRunsRule(env);
    // When the folder is listed as missing, the expected commands include "mkdir -p" before the
    // busybox lookup.
    env.addRule(QStringLiteral("shell ls /data/local/tmp/vantrel$"), folderPresent ? QStringLiteral("busybox") : missing);
    env.addRule(QStringLiteral("shell ls /data/local/tmp/vantrel/busybox$"),
                busyboxPresent ? QStringLiteral("/data/local/tmp/vantrel/busybox") : missing);
    addCopyRules(env, pushOutput);

    bool hadParent = true;
    ModalAnswerer answers;
    // A message box is expected only on failure; on success, answers.shown() must stay empty.
    if (!expected)
        answers.expect(okNoting(&hadParent));
    // result starts as the opposite of expected, so an invocation that never writes it fails the
    // QCOMPARE.
    bool result = !expected;
    // Qt::DirectConnection runs is_busybox synchronously inside invokeMethod, so the commands and
    // the dialog are already recorded before the checks below.
    QVERIFY(QMetaObject::invokeMethod(&f.window, "is_busybox", Qt::DirectConnection, Q_RETURN_ARG(bool, result)));
    QCOMPARE(result, expected);

    QStringList commands{cmd(QStringLiteral("shell ls /data/local/tmp/vantrel"))};
    if (!folderPresent)
        commands << cmd(QStringLiteral("shell mkdir -p /data/local/tmp/vantrel"));
    commands << cmd(QStringLiteral("shell ls /data/local/tmp/vantrel/busybox"));
    // The runs check is expected here only when ls found the file; a missing file goes straight to
    // the copy.
    if (busyboxPresent)
        commands << cmd(runsCheck);
    QStringList log;
    // A copy follows a missing busybox or a failed runs check, as in the "present but does not
    // run" rows.
    if (!busyboxPresent || runFailures > 0) {
        commands << pushCommand(env);
        // Only a successful push goes on to chmod, the "--install -s" links and a second runs
        // check; both failed-copy outputs stop right after the push.
        if (pushOutput == pushed) {
            commands << cmd(QStringLiteral("shell chmod 755 /data/local/tmp/vantrel/busybox"))
                     << cmd(QStringLiteral("shell /data/local/tmp/vantrel/busybox --install -s /data/local/tmp/vantrel"))
                     << cmd(runsCheck);
            log << pushOutput << QStringLiteral("chmod done") << QStringLiteral("links done");
        }
        if (!expected)
            log << QStringLiteral("busybox install failed ") << (pushOutput == pushed ? QStringList{failedRun} : pushOutput.split('\n'));
    }
    QCOMPARE(deviceCommands(env), commands);
    QCOMPARE(f.newLogLines(), log);

    if (expected) {
        QVERIFY(answers.shown().isEmpty());
    } else {
        QCOMPARE(answers.shown().size(), 1);
        const ShownDialog box = answers.shown().first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QString());
        QCOMPARE(box.text, QStringLiteral("busybox install failed. See log."));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(!hadParent);
    }
}

void TstBusybox::permissionsRunOneCommandSilently()
{
    ConnectedWindow f;
    QVERIFY(f.ready);
    const TestEnv &env = f.env;
    // chmod answers with an error, yet the test expects no log line and no dialog: the permissions
    // step runs one command and stays silent.
    f.env.addRule(QStringLiteral("chmod"), QStringLiteral("chmod: busybox: No such file or directory"));
    ModalAnswerer answers;

    f.run("busybox_permissions");

    QCOMPARE(deviceCommands(env), QStringList{cmd(QStringLiteral("shell chmod 755 /data/local/tmp/vantrel/busybox"))});
    QVERIFY(f.newLogLines().isEmpty());
    QVERIFY(answers.shown().isEmpty());
}

void TstBusybox::reinstall_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("pushOutput");

    QTest::newRow("answered No") << false << pushed;
    QTest::newRow("reinstalled") << true << pushed;
    // This output has no "pushed" summary and exits 0, so the copy counts as failed only because
    // of its text.
    QTest::newRow("copy fails") << true << QStringLiteral("adb: error: failed to copy");
    // The folder is gone and so is busybox: no "re-installed".
    QTest::newRow("copy refused after its summary") << true << refused;
}

void TstBusybox::reinstall()
{
    QFETCH(bool, yes);
    // The same answer drives both the first question box and the branches that build the expected
    // commands.
    const QMessageBox::StandardButton answer = yes ? QMessageBox::Yes : QMessageBox::No;
    QFETCH(QString, pushOutput);
    const bool copied = pushOutput == pushed;

    ConnectedWindow f;
    QVERIFY(f.ready);
    TestEnv &env = f.env;
    addCopyRules(env, pushOutput);
    addRunsRule(env);

    bool hadParent = true;
    ModalAnswerer answers;
    // The first expected answer goes to "Re-install Busybox?"; a Yes adds a second answer for the
    // result box, which is checked for a parent only on failure.
    answers.expect(ModalAnswerer::press(answer));
    if (answer == QMessageBox::Yes)
        answers.expect(copied ? ModalAnswerer::press(QMessageBox::Ok) : okNoting(&hadParent));
    f.run("on_actionReiinstall_Busybox_triggered");

    const QString chmod = cmd(QStringLiteral("shell chmod 755 /data/local/tmp/vantrel/busybox"));
    QStringList commands;
    QStringList log;
    if (answer == QMessageBox::Yes) {
        // A Yes removes the quoted folder, creates it again and pushes busybox, in this order,
        // before any chmod.
        commands << cmd(QStringLiteral("shell rm -rf '/data/local/tmp/vantrel'"))
                 << cmd(QStringLiteral("shell mkdir -p /data/local/tmp/vantrel")) << pushCommand(env);
        if (copied) {
            commands << chmod
                     << cmd(QStringLiteral("shell /data/local/tmp/vantrel/busybox --install -s /data/local/tmp/vantrel"))
                     << cmd(runsCheck) << chmod;
            log << pushOutput << QStringLiteral("chmod done") << QStringLiteral("links done");
        } else {
            // As in is_busybox, a failed reinstall logs the header and then each line of the push
            // output.
            log << QStringLiteral("busybox install failed ") << pushOutput.split('\n');
        }
    }
    QCOMPARE(deviceCommands(env), commands);
    QCOMPARE(f.newLogLines(), log);

    const QList<ShownDialog> shown = answers.shown();
    // No shows only the question; Yes shows the question and then one result box.
    QCOMPARE(shown.size(), answer == QMessageBox::Yes ? 2 : 1);
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].title, QString());
    QCOMPARE(shown[0].text, QStringLiteral("Re-install Busybox?"));
    QCOMPARE(shown[0].buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    if (answer == QMessageBox::Yes) {
        // The result box is Information with "Busybox re-installed." after a good copy, and
        // Critical with the shared failure text otherwise.
        QCOMPARE(shown[1].icon, copied ? QMessageBox::Information : QMessageBox::Critical);
        QCOMPARE(shown[1].title, QString());
        QCOMPARE(shown[1].text, copied ? QStringLiteral("Busybox re-installed.")
                                       : QStringLiteral("busybox install failed. See log."));
        QCOMPARE(shown[1].buttons, QStringList{QStringLiteral("OK")});
        if (!copied)
            QVERIFY(!hadParent);
    }
}

// QTEST_MAIN provides main() for the test and runs each private slot, calling each _data slot to
// supply the rows for its test.
QTEST_MAIN(TstBusybox)
#include "tst_busybox.moc"
