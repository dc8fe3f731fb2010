// Every device action refuses to start without a usable table row: exactly one
// box, and no adb run.
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/records.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "testenv.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace {

// "empty table": no saved device. "no current row": "Box" connected, nothing
// selected. "current not connected": "Box" connected, "Other" selected.
// "record unreadable": "Box" connected and selected, and its record cannot be
// read (a default record would name another device, or none).
const QStringList states{QStringLiteral("empty table"), QStringLiteral("no current row"),
                         QStringLiteral("current not connected"), QStringLiteral("record unreadable")};
const QString unreadable = QStringLiteral("record unreadable");

// Builds one of the four states in `states`. For every state but "empty table" it saves Box and
// Other, loads the table, and marks Box Connected in column 2. It then sets the current cell for
// the state. The device table is dropped only after the load, so the row is still on screen while
// any read of its record fails.
void setUpTable(MainWindow &window, const QString &state)
{
    if (state != QLatin1String("empty table")) {
        addDeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5"));
        addDeviceRow(QStringLiteral("Other"), QStringLiteral("10.0.0.6"));
    }
    // Runs even for "empty table", so the widget shows zero rows rather than whatever it held
    // before.
    window.loadDeviceTableX(window.deviceTable);
    QTableWidget *table = window.deviceTable;
    // Rows are matched by the description in column 0, not by index, so the order in which the
    // load returns Box and Other does not matter.
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString description = table->item(row, 0)->text();
        if (description == QLatin1String("Box"))
            table->item(row, 2)->setText(QStringLiteral("Connected"));
        if (description == QLatin1String("Box") && state == unreadable)
            table->setCurrentCell(row, 0);
        if (description == QLatin1String("Other") && state == QLatin1String("current not connected"))
            table->setCurrentCell(row, 0);
    }
    // Clears the selection with (-1, -1) for "empty table" and "no current row". The loop above
    // only set a current cell for the other two states.
    if (state != QLatin1String("current not connected") && state != unreadable)
        table->setCurrentCell(-1, -1);
    // DROP rather than deleting rows: the on-screen row keeps its description, but every later
    // query on the table fails.
    if (state == unreadable)
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE device")));
}

// What the program says of a record it cannot read.
QString readFailure()
{
    // Prepares a statement on the dropped table so that lastError carries the database's own
    // reason. The expected box text is built from that reason instead of being written out, so
    // this is only meaningful after setUpTable has dropped the table.
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT Id FROM device"));
    return QStringLiteral("Failed to read database: ") + query.lastError().text();
}

} // namespace

class TstDeviceSelection : public QObject
{
    Q_OBJECT

private slots:
    // The record editor's pause is set to zero once, before any data row runs.
    void initTestCase() { setRecordEditorPauseForTesting(0); }
    void refusedWithOneBox_data();
    void refusedWithOneBox();
};

// title is empty for every row except the adb-prefix one, which expects "Error". commands lists
// the exact adb commands allowed, and logged the exact new log lines left after read lines are
// removed.
void TstDeviceSelection::refusedWithOneBox_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("logged");

    // The actions that start with the shared selection check.
    const char *const checked[] = {
        "on_actionWireless_ADBD_triggered", "on_actionOculus_VR_triggered", "on_infoArchitecture_triggered",
        "infoArchitecture", "pushTimers_clicked", "startapp_clicked", "stopapp_clicked", "adbshellButton_clicked",
        "scpyButton_clicked", "on_actionReiinstall_Busybox_triggered", "keypadButton_clicked",
        "on_actionSend_text_triggered", "screenCap", "on_actionReboot_triggered", "sideload_Button_clicked",
        "uninstall_Button_clicked", "mvdataButton_clicked", "on_actionCreate_kodi_data_triggered",
        "on_actionKodi_data_usage_triggered", "backupButton_clicked", "restoreButton_clicked",
        "on_actionSplash_Screen_triggered", "on_actionPush_remote_triggered", "on_actiondelthumb_triggered",
        "on_actionView_Kodi_Log_triggered", "on_actionSet_Kodi_permissions_triggered", "cacheButton_clicked",
        "on_actionEdit_XML_triggered", "fmButton_clicked",
    };
    // texts is parallel to states: texts[i] is the box for states[i]. "(read failure)" is a marker
    // that refusedWithOneBox replaces with readFailure() once the table has been dropped.
    const QStringList texts{QStringLiteral("No devices connected"), QStringLiteral("No device selected in table"),
                            QStringLiteral("Selected device is not connected"), QStringLiteral("(read failure)")};
    // 29 slots times 4 states gives 116 rows. Each row expects one Critical box with an empty
    // title, no adb command, and no new log line apart from the scrcpy start line.
    for (const char *slot : checked) {
        // Mirroring notes its start before it looks.
        const QStringList logged = qstrcmp(slot, "scpyButton_clicked") == 0
                                       ? QStringList{QStringLiteral("starting scrcpy function")}
                                       : QStringList();
        // Row names read "slot, state", e.g. "screenCap, no current row".
        for (int i = 0; i < states.size(); ++i)
            QTest::addRow("%s, %s", slot, qPrintable(states[i]))
                << slot << states[i] << "" << texts[i] << QStringList() << logged;
    }

    // Actions with a check of their own.
    QTest::newRow("connect, no current row") << "connButton_clicked" << "no current row" << ""
                                             << "No device selected in table" << QStringList() << QStringList();
    // Disconnect has its own wording for a missing selection, unlike the shared check's "No device
    // selected in table".
    QTest::newRow("disconnect, no current row") << "disButton_clicked" << "no current row" << ""
                                                << "No valid device selected" << QStringList() << QStringList();
    QTest::newRow("disconnect, current not connected") << "disButton_clicked" << "current not connected" << ""
                                                       << "Selected device is not connected" << QStringList()
                                                       << QStringList();
    // Edit lists the attached devices before it looks at the selection.
    QTest::newRow("edit, no current row") << "openDeviceEditor" << "no current row" << ""
                                          << "No device selected in table" << QStringList{"devices"} << QStringList();
    // Delete needs a selected row but no connection, so only "no current row" and "record
    // unreadable" are tried.
    QTest::newRow("delete, no current row") << "delRecordButton_clicked" << "no current row" << ""
                                            << "No device selected in table" << QStringList() << QStringList();
    // Through the adb prefix, which needs a row but not a connection.
    QTest::newRow("display toggle, no current row") << "displayOff" << "no current row" << "Error"
                                                    << "No device selected in table" << QStringList() << QStringList();
    // These four slots each read the selected record themselves, so each gets a "record
    // unreadable" row with the database's reason as the text.
    for (const char *slot : {"connButton_clicked", "disButton_clicked", "delRecordButton_clicked", "displayOff"})
        QTest::addRow("%s, record unreadable", slot) << slot << unreadable << "" << "(read failure)" << QStringList()
                                                     << QStringList();
    // Edit lists the attached devices, then opens no editor.
    QTest::newRow("edit, record unreadable") << "openDeviceEditor" << unreadable << "" << "(read failure)"
                                             << QStringList{"devices"} << QStringList();
}

// Sets up the state, answers the single expected box with OK, and runs the slot directly so it has
// finished before the checks. It then compares the box, the adb commands and the new log lines,
// and checks that no file manager was left open.
void TstDeviceSelection::refusedWithOneBox()
{
    QFETCH(QString, slot);
    QFETCH(QString, state);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, logged);

    TestEnv env;
    MainWindow window;
    setUpTable(window, state);
    // Replaced only now, because readFailure() needs the table that setUpTable has just dropped.
    if (text == QLatin1String("(read failure)"))
        text = readFailure();
    // adb runs and log lines from the setup are set aside, so only what the slot itself does is
    // compared.
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    ModalAnswerer answers;
    // Exactly one OK press is queued. A second box would make the size check below fail.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(&window, slot.toLatin1().constData(), Qt::DirectConnection));

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(answers.errors().isEmpty());
    // Exact match: empty for every row except the Edit rows, which list attached devices
    // ("devices") before checking the selection.
    QCOMPARE(env.adbCommands(), commands);
    QStringList newLines = env.logLines().mid(logBefore.size());
    if (state == unreadable) {
        // The failed read logs its statement and the database's reason.
        QVERIFY2(newLines.contains(QStringLiteral("SqLite error:") + text.mid(text.indexOf(QLatin1String(": ")) + 2)),
                 qPrintable(newLines.join('\n')));
        // The statement and error lines of the failed read are removed, so the remaining lines
        // compare against logged in the same way as in the other states.
        const QStringList readLines = newLines.filter(QRegularExpression(QStringLiteral("^(SELECT Id, |SqLite error)")));
        for (const QString &line : readLines)
            newLines.removeOne(line);
    }
    // The slot may only append to the log. Lines written before it must be unchanged.
    QCOMPARE(env.logLines().mid(0, logBefore.size()), logBefore);
    QCOMPARE(newLines, logged);
    // No row may leave a file manager behind, including the fmButton rows.
    QCOMPARE(window.fileManager, nullptr);
}

QTEST_MAIN(TstDeviceSelection)
#include "tst_deviceselection.moc"
