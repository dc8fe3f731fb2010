// Two devices on one address, through the real adb client: the uninstall list,
// Disconnect and Delete name a device by its id, address and port.
#include "e2efixture.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

class TstE2eSharedAddress : public QObject
{
    Q_OBJECT

private slots:
    void uninstallListAndDisconnectOfOneOfTwo();
    void deleteEndsOnlyItsConnection();
};

// One EmulatedDevice serves two devices on the same address, each on its own port. Both records
// are saved and connected from the window, and adb must list both serials. The uninstall list and
// Disconnect are then used on the second device alone.
void TstE2eSharedAddress::uninstallListAndDisconnectOfOneOfTwo()
{
    TestEnv env;
    EmulatedDevice device(env, QStringLiteral("firetv"));
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    const EmulatedDevice::Extra second = device.addDevice(QStringLiteral("androidtv11"));
    QVERIFY2(second.port > 0, qPrintable(device.error()));

    MainWindow window;
    QVERIFY(saveRecord(window, device, QStringLiteral("First")));
    QVERIFY(saveRecord(window, second.port, QStringLiteral("Second")));
    QVERIFY(connectRow(window, QStringLiteral("First")));
    QVERIFY(connectRow(window, QStringLiteral("Second")));
    const QString devices = device.adb({QStringLiteral("devices")});
    QVERIFY2(devices.contains(device.serial()) && devices.contains(second.serial), qPrintable(devices));

    // The list of the second device's packages, as that device itself gives it.
    QStringList expected;
    // Each line of "pm list packages" reads "package:" and a name. mid(8) drops that 8-character
    // prefix, so "package:org.x" becomes "org.x".
    for (const QString &line : device.adb({QStringLiteral("-s"), second.serial, QStringLiteral("shell"),
                                           QStringLiteral("pm list packages")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        expected << line.trimmed().mid(8);
    QVERIFY(!expected.isEmpty());
    QStringList listed;
    {
        ModalAnswerer answers;
        // The dialog's list is read, then the dialog is rejected so nothing is uninstalled.
        answers.expect(ModalAnswerer::run([&listed](QWidget *dialog) {
            const auto *list = dialog->findChild<QListWidget *>(QStringLiteral("unlistWidget"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            ModalAnswerer::reject()(dialog);
        }));
        window.deviceTable->setCurrentCell(rowOf(window, QStringLiteral("Second")), 0);
        QVERIFY(QMetaObject::invokeMethod(&window, "uninstall_Button_clicked", Qt::DirectConnection));
        // One box only: the list dialog, with no error box before or after it.
        QCOMPARE(answers.shown().size(), 1);
    }
    // Compared in order: the window's list must match the device's own output line for line.
    QCOMPARE(listed, expected);

    // Disconnect of the second leaves the first connected.
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        window.deviceTable->setCurrentCell(rowOf(window, QStringLiteral("Second")), 0);
        QVERIFY(QMetaObject::invokeMethod(&window, "disButton_clicked", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Question, QStringLiteral("Disconnect"),
                                                          QStringLiteral("Disconnect device?"))});
    }
    // Column 2 of the device table shows the connection state.
    QCOMPARE(window.deviceTable->item(rowOf(window, QStringLiteral("Second")), 2)->text(), QStringLiteral("Disconnected"));
    const QString after = device.adb({QStringLiteral("devices")});
    // adb no longer lists the second serial, and the first device, on the same address, is still
    // connected.
    QVERIFY2(!after.contains(second.serial) && after.contains(device.serial()), qPrintable(after));
    QVERIFY(env.logLines().contains(QStringLiteral("disconnect: ") + second.serial));
}

// Delete on the second record must remove its row and end only its own connection. The first
// device must still show in adb's list as "device".
void TstE2eSharedAddress::deleteEndsOnlyItsConnection()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv")), qPrintable(rig.failure));
    const EmulatedDevice::Extra second = rig.device->addDevice(QStringLiteral("androidtv11"));
    QVERIFY2(second.port > 0, qPrintable(rig.device->error()));
    QVERIFY2(rig.connectRecord(QStringLiteral("First")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Second"), QString(), second.port), qPrintable(rig.failure));
    const QString devices = rig.device->adb({QStringLiteral("devices")});
    QVERIFY2(devices.contains(rig.device->serial()) && devices.contains(second.serial), qPrintable(devices));

    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Second")), 0);
        rig.run("delRecordButton_clicked");
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Question, QString(), QStringLiteral("Delete Second?"))});
    }
    QCOMPARE(rowOf(*rig.window, QStringLiteral("Second")), -1);
    const QString after = rig.device->adb({QStringLiteral("devices")});
    QVERIFY2(!after.contains(second.serial) && after.contains(rig.device->serial() + QStringLiteral("\tdevice")),
             qPrintable(after));
    const QStringList log = rig.env->logLines();
    // The log must hold both "disconnected " and "disconnect: " lines for the second serial.
    QVERIFY2(log.contains(QStringLiteral("disconnected ") + second.serial), qPrintable(log.join('\n')));
    QVERIFY(log.contains(QStringLiteral("disconnect: ") + second.serial));
}

QTEST_MAIN(TstE2eSharedAddress)
#include "tst_e2e_sharedaddress.moc"
