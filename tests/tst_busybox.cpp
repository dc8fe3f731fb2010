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

QString cmd(const QString &tail)
{
    return QStringLiteral("-s ") + id + QLatin1Char(' ') + tail;
}

QString pushCommand(const TestEnv &env)
{
    return cmd(QStringLiteral("push ") + env.appDir() + QStringLiteral("/adbfiles/busybox /data/local/tmp/vantrel/"));
}

// Answers for the copy and the two steps after it.
void addCopyRules(TestEnv &env, const QString &pushOutput)
{
    env.addRule(QStringLiteral(" push "), pushOutput);
    env.addRule(QStringLiteral("chmod"), QStringLiteral("chmod done"));
    env.addRule(QStringLiteral("--install -s"), QStringLiteral("links done"));
}

// Presses Ok on a message box and keeps whether it had a parent window.
ModalAnswerer::Action okNoting(bool *hadParent)
{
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
    QTest::addColumn<bool>("expected");

    QTest::newRow("present") << true << true << pushed << true;
    QTest::newRow("folder present, busybox missing") << true << false << pushed << true;
    QTest::newRow("folder missing") << false << false << pushed << true;
    QTest::newRow("copy fails") << true << false
                                << QStringLiteral("adb: error: cannot stat 'busybox': No such file or directory")
                                << false;
}

void TstBusybox::isBusyboxInstallsWhenMissing()
{
    QFETCH(bool, folderPresent);
    QFETCH(bool, busyboxPresent);
    QFETCH(QString, pushOutput);
    QFETCH(bool, expected);

    ConnectedWindow f;
    QVERIFY(f.ready);
    TestEnv &env = f.env;
    env.addRule(QStringLiteral("shell ls /data/local/tmp/vantrel$"), folderPresent ? QStringLiteral("busybox") : missing);
    env.addRule(QStringLiteral("shell ls /data/local/tmp/vantrel/busybox$"),
                busyboxPresent ? QStringLiteral("/data/local/tmp/vantrel/busybox") : missing);
    addCopyRules(env, pushOutput);

    bool hadParent = true;
    ModalAnswerer answers;
    if (!expected)
        answers.expect(okNoting(&hadParent));
    bool result = !expected;
    QVERIFY(QMetaObject::invokeMethod(&f.window, "is_busybox", Qt::DirectConnection, Q_RETURN_ARG(bool, result)));
    QCOMPARE(result, expected);

    QStringList commands{cmd(QStringLiteral("shell ls /data/local/tmp/vantrel"))};
    if (!folderPresent)
        commands << cmd(QStringLiteral("shell mkdir -p /data/local/tmp/vantrel"));
    commands << cmd(QStringLiteral("shell ls /data/local/tmp/vantrel/busybox"));
    QStringList log;
    if (!busyboxPresent) {
        commands << pushCommand(env);
        if (expected) {
            commands << cmd(QStringLiteral("shell chmod 755 /data/local/tmp/vantrel/busybox"))
                     << cmd(QStringLiteral("shell /data/local/tmp/vantrel/busybox --install -s /data/local/tmp/vantrel"));
            log << pushOutput << QStringLiteral("chmod done") << QStringLiteral("links done");
        } else {
            log << QStringLiteral("busybox install failed ") << pushOutput;
        }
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
    QTest::newRow("copy fails") << true << QStringLiteral("adb: error: failed to copy");
}

void TstBusybox::reinstall()
{
    QFETCH(bool, yes);
    const QMessageBox::StandardButton answer = yes ? QMessageBox::Yes : QMessageBox::No;
    QFETCH(QString, pushOutput);
    const bool copied = pushOutput.contains(QLatin1String("bytes"));

    ConnectedWindow f;
    QVERIFY(f.ready);
    TestEnv &env = f.env;
    addCopyRules(env, pushOutput);

    bool hadParent = true;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(answer));
    if (answer == QMessageBox::Yes)
        answers.expect(copied ? ModalAnswerer::press(QMessageBox::Ok) : okNoting(&hadParent));
    f.run("on_actionReiinstall_Busybox_triggered");

    const QString chmod = cmd(QStringLiteral("shell chmod 755 /data/local/tmp/vantrel/busybox"));
    QStringList commands;
    QStringList log;
    if (answer == QMessageBox::Yes) {
        commands << cmd(QStringLiteral("shell rm -rf '/data/local/tmp/vantrel'"))
                 << cmd(QStringLiteral("shell mkdir -p /data/local/tmp/vantrel")) << pushCommand(env);
        if (copied) {
            commands << chmod
                     << cmd(QStringLiteral("shell /data/local/tmp/vantrel/busybox --install -s /data/local/tmp/vantrel"))
                     << chmod;
            log << pushOutput << QStringLiteral("chmod done") << QStringLiteral("links done");
        } else {
            log << QStringLiteral("busybox install failed ") << pushOutput;
        }
    }
    QCOMPARE(deviceCommands(env), commands);
    QCOMPARE(f.newLogLines(), log);

    const QList<ShownDialog> shown = answers.shown();
    QCOMPARE(shown.size(), answer == QMessageBox::Yes ? 2 : 1);
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].title, QString());
    QCOMPARE(shown[0].text, QStringLiteral("Re-install Busybox?"));
    QCOMPARE(shown[0].buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    if (answer == QMessageBox::Yes) {
        QCOMPARE(shown[1].icon, copied ? QMessageBox::Information : QMessageBox::Critical);
        QCOMPARE(shown[1].title, QString());
        QCOMPARE(shown[1].text, copied ? QStringLiteral("Busybox re-installed.")
                                       : QStringLiteral("busybox install failed. See log."));
        QCOMPARE(shown[1].buttons, QStringList{QStringLiteral("OK")});
        if (!copied)
            QVERIFY(!hadParent);
    }
}

QTEST_MAIN(TstBusybox)
#include "tst_busybox.moc"
