// The connection actions end to end on an old device without shell_v2, whose
// shell exits 0 whatever happened: Wireless ADBD, Disconnect and Stop ADB,
// each followed by a new Connect; and a judgement that must read the output
// there, also for a busybox copy that crashes. (The app road on this device
// runs in tst_e2e_apps.)
#include "e2efixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

class TstE2eOldAndWireless : public QObject
{
    Q_OBJECT

private slots:
    void connectionActions();
    void permissionRefusedWithExitCodeZero();
    void busyboxThatDoesNotRunIsCopiedAgain();
};

void TstE2eOldAndWireless::connectionActions()
{
    TestEnv env;
    EmulatedDevice device(env, QStringLiteral("old"));
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    MainWindow window;
    const QString description = QStringLiteral("Old stick");
    QVERIFY(saveRecord(window, device, description));
    QVERIFY(connectRow(window, description));
    QVERIFY(env.logLines().contains(QStringLiteral("Android version: 0")));  // "5.1.1" is no plain number

    // Wireless ADBD: the status read from the device, then tcpip on the record's port.
    {
        QString shownStatus;
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            shownStatus = dialog->findChild<QLabel *>(QStringLiteral("tcplabel"))->text();
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("tcpipOn")), "click",
                                      Qt::QueuedConnection);
        }));
        QVERIFY(QMetaObject::invokeMethod(&window, "on_actionWireless_ADBD_triggered", Qt::DirectConnection));
        QCOMPARE(answers.shown().first().title, QStringLiteral("ADB/TCPIP"));
        QCOMPARE(shownStatus, QStringLiteral("ADB/WIFI is enabled"));
    }
    QCOMPARE(serviceRequests(device, QStringLiteral("tcpip")), QStringList{QString::number(device.port())});
    QVERIFY(env.logLines().contains(QStringLiteral("restarting in TCP mode port: ") + QString::number(device.port())));

    // Disconnect asks, then the row reads "Disconnected"; Connect works again.
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        QVERIFY(QMetaObject::invokeMethod(&window, "disButton_clicked", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Question, QStringLiteral("Disconnect"),
                                                          QStringLiteral("Disconnect device?"))});
    }
    QCOMPARE(statusOf(window, description), QStringLiteral("Disconnected"));
    QVERIFY(env.logLines().contains(QStringLiteral("disconnect: ") + device.serial()));
    QVERIFY(!device.adb({QStringLiteral("devices")}).contains(device.serial()));
    QTRY_VERIFY_WITH_TIMEOUT(connectRow(window, description), 60000);

    // Stop ADB ends the server; the next Connect starts a new one.
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "killServer_clicked", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Question, QStringLiteral("Disconnect"),
                                                          QStringLiteral("Disconnect all IPs?"))});
    }
    QCOMPARE(statusOf(window, description), QStringLiteral("Disconnected"));
    QVERIFY(!device.adb({QStringLiteral("get-state")}).contains(QLatin1String("device\n")));
    QTRY_VERIFY_WITH_TIMEOUT(connectRow(window, description), 60000);
    QCOMPARE(window.manufacturer().trimmed(), QStringLiteral("Amazon"));
}

// Android 5 knows no MANAGE_EXTERNAL_STORAGE: appops refuses it, and the
// legacy shell still exits 0.
void TstE2eOldAndWireless::permissionRefusedWithExitCodeZero()
{
    TestEnv env;
    EmulatedDevice device(env, QStringLiteral("old"));
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    MainWindow window;
    QVERIFY(saveRecord(window, device, QStringLiteral("Old stick")));
    QVERIFY(connectRow(window, QStringLiteral("Old stick")));
    window.viewStack->setCurrentIndex(0);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionSet_Kodi_permissions_triggered", Qt::DirectConnection));
    QCOMPARE(shownBoxes(answers),
             QStringList{boxLine(QMessageBox::Critical, QString(), QStringLiteral("Error setting app permissions"))});
    QVERIFY(device.shellCommands().contains(QStringLiteral("appops set --uid 'org.xbmc.kodi' MANAGE_EXTERNAL_STORAGE allow")));
}

// A cut copy crashes at once: the shell prints nothing and its exit code is
// lost, so only a word busybox itself must print shows it does not run.
void TstE2eOldAndWireless::busyboxThatDoesNotRunIsCopiedAgain()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("old"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Old stick")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));

    const QString onDevice = rig.host(QStringLiteral("/data/local/tmp/vantrel/busybox"));
    QFile whole(QStringLiteral("/bin/busybox"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    {
        QFile cut(onDevice);
        QVERIFY(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(cut.write(bytes.left(4096)), qint64(4096));
    }
    QCOMPARE(rig.device->adb({QStringLiteral("shell"), QStringLiteral("/data/local/tmp/vantrel/busybox"),
                              QStringLiteral("true")}),
             QString());
    const int pushes = serviceRecords(*rig.device, QStringLiteral("sync")).size();

    ModalAnswerer answers;
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    QCOMPARE(seenDialogs(answers), QStringList());
    QVERIFY(serviceRecords(*rig.device, QStringLiteral("sync")).size() > pushes);
    QFile copied(onDevice);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QVERIFY(copied.readAll() == bytes);
    QCOMPARE(rig.device->adb({QStringLiteral("shell"), QStringLiteral("/data/local/tmp/vantrel/busybox"),
                              QStringLiteral("echo"), QStringLiteral("runs")})
                 .trimmed(),
             QStringLiteral("runs"));
}

QTEST_MAIN(TstE2eOldAndWireless)
#include "tst_e2e_oldandwireless.moc"
