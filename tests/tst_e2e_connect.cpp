// The connect road end to end: a saved record, Connect, the real adb client
// and an emulated device.
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "emulateddevice.h"
#include "modalanswerer.h"
#include "testenv.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

class TstE2eConnect : public QObject
{
    Q_OBJECT

private slots:
    void connectSavedRecord_data();
    void connectSavedRecord();
};

void TstE2eConnect::connectSavedRecord_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("portText");  // the saved port, %1 the device's
    QTest::newRow("Fire TV stick, release 7.1.2") << QStringLiteral("firetv") << QStringLiteral("0")
                                                  << QStringLiteral("Amazon") << QStringLiteral("%1");
    QTest::newRow("Android TV 11") << QStringLiteral("androidtv11") << QStringLiteral("11") << QStringLiteral("Generic")
                                   << QStringLiteral("%1");
    // adb connects to it as to the plain port; every later command must name it so.
    QTest::newRow("port pasted with a trailing blank") << QStringLiteral("firetv") << QStringLiteral("0")
                                                       << QStringLiteral("Amazon") << QStringLiteral("%1 ");
    QTest::newRow("port with blanks around") << QStringLiteral("androidtv11") << QStringLiteral("11")
                                             << QStringLiteral("Generic") << QStringLiteral(" %1 ");
}

void TstE2eConnect::connectSavedRecord()
{
    QFETCH(QString, profile);
    QFETCH(QString, version);
    QFETCH(QString, maker);
    QFETCH(QString, portText);
    TestEnv env;
    EmulatedDevice device(env, profile);
    QVERIFY2(device.isRunning(), qPrintable(device.error()));

    MainWindow window;
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb) VALUES (?, '127.0.0.1', ?, 0)"));
    insert.addBindValue(QStringLiteral("Emulated ") + profile);
    insert.addBindValue(portText.arg(device.port()));
    QVERIFY(insert.exec());
    window.loadDeviceTableX(window.deviceTable);
    window.deviceTable->setCurrentCell(0, 0);

    ModalAnswerer answers;
    QMetaObject::invokeMethod(&window, "connButton_clicked", Qt::DirectConnection);
    QVERIFY2(answers.shown().isEmpty(), qPrintable(answers.shown().value(0).text));
    QCOMPARE(window.deviceTable->item(0, 2)->text(), QStringLiteral("Connected"));
    const QStringList log = env.logLines();
    QVERIFY(log.contains(QStringLiteral("Connected to ") + device.serial()));
    QVERIFY(log.contains(QStringLiteral("Android version: ") + version));
    QVERIFY(device.shellCommands().contains(QStringLiteral("getprop ro.build.version.release")));
    QCOMPARE(window.getadb(), env.adbPath() + QStringLiteral(" -s ") + device.serial());

    // A device action now runs on the connected row through the real client.
    QCOMPARE(window.manufacturer().trimmed(), maker);
}

QTEST_MAIN(TstE2eConnect)
#include "tst_e2e_connect.moc"
