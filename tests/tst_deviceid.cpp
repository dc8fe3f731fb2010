// Every command that names the device names it by the id Connect uses: the
// saved address and port without the blanks a paste leaves around them.
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "testenv.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>

namespace {
const QString id = QStringLiteral("10.0.0.5:5557");

// The device an adb run names: after -s, or the argument of connect and
// disconnect; empty when it names none.
QString namedDevice(const QStringList &run)
{
    const int s = run.indexOf(QStringLiteral("-s"));
    if (s >= 0)
        return run.value(s + 1);
    if (run.value(0) == QLatin1String("connect") || run.value(0) == QLatin1String("disconnect"))
        return run.value(1);
    return QString();
}
} // namespace

class TstDeviceId : public QObject
{
    Q_OBJECT

private slots:
    void everyPlaceNamesTheDeviceById_data();
    void everyPlaceNamesTheDeviceById();
};

void TstDeviceId::everyPlaceNamesTheDeviceById_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("answer"); // what the one dialog is answered with, if any
    QTest::addColumn<QStringList>("expected"); // one run among those made

    QTest::newRow("Connect") << "connButton_clicked" << ""
                             << QStringList{"connect", id};
    QTest::newRow("Disconnect") << "disButton_clicked" << "Yes"
                                << QStringList{"disconnect", id};
    QTest::newRow("uninstall list") << "uninstall_Button_clicked" << "reject"
                                    << QStringList{"-s", id, "shell", "pm", "list", "packages"};
    QTest::newRow("adb prefix of an action")
        << "stopapp_clicked" << "OK"
        << QStringList{"-s", id, "shell", "am", "force-stop", "'org.xbmc.kodi'"};
}

void TstDeviceId::everyPlaceNamesTheDeviceById()
{
    QFETCH(QString, slot);
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);

    TestEnv env;
    env.addRule(QStringLiteral("^connect "), QStringLiteral("connected to ") + id + QLatin1Char('\n'));
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Pasted"), QStringLiteral(" 10.0.0.5 "), QStringLiteral(" 5557 "));
    window.loadDeviceTableX(window.deviceTable);
    QTableWidget *table = window.deviceTable;
    QCOMPARE(table->rowCount(), 1);
    table->item(0, 2)->setText(QStringLiteral("Connected"));
    table->setCurrentCell(0, 0);
    env.clearAdbRuns();

    ModalAnswerer answerer;
    if (answer == QLatin1String("reject"))
        answerer.expect(ModalAnswerer::reject());
    else if (!answer.isEmpty())
        answerer.expect(ModalAnswerer::pressText(answer));
    QVERIFY(QMetaObject::invokeMethod(&window, slot.toLatin1().constData(), Qt::DirectConnection));
    QVERIFY2(answerer.errors().isEmpty(), qPrintable(answerer.errors().join('\n')));

    const QList<QStringList> runs = env.adbRuns();
    QVERIFY2(runs.contains(expected), qPrintable(seenDialogs(answerer).join('\n')));
    for (const QStringList &run : runs) {
        const QString named = namedDevice(run);
        QVERIFY2(named.isEmpty() || named == id, qPrintable(run.join(' ')));
    }
}

QTEST_MAIN(TstDeviceId)
#include "tst_deviceid.moc"
