// Connecting, disconnecting, the ad hoc record, stopping adb and wireless adb.
#include "core/devicerecord.h"
#include "core/process.h"
#include "mainwindow/connection.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/records.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

// Drives the main window's connect, disconnect, stop-adb and wireless-adb slots against a faked
// adb, then checks what each run leaves behind: the adb command lines, the status column of the
// device table, the message boxes and the log. Each test builds a TestEnv whose rules answer adb
// commands matched by pattern, inserts device records, loads the table and selects a row. It then
// clears the recorded adb runs before invoking a slot by name, so only that slot's commands are
// compared. ModalAnswerer gets its answers before the slot runs, because the dialogs it answers
// open inside the slot. The two verdict functions, the address check and the device-id helpers are
// also tested directly with table-driven data.
const QString kListing = QStringLiteral("List of devices attached\nSERIAL123\tdevice\n\n");

// The commands after the window's start, without the device listings of table fills.
QStringList commandsWithoutListing(const TestEnv &env)
{
    QStringList commands = env.adbCommands();
    commands.removeAll(QStringLiteral("devices"));
    return commands;
}

// Returns the log from the first line equal to first through the end, or an empty list when no
// line matches. Because indexOf finds the first match, a marker that appears again later stays
// inside the result.
QStringList logFrom(const TestEnv &env, const QString &first)
{
    const QStringList lines = env.logLines();
    const int start = lines.indexOf(first);
    return start < 0 ? QStringList() : lines.mid(start);
}

// One stored record whose description is 'Ad hoc'. rest joins five more columns with '|', so a
// single string compare checks all their defaults at once.
struct AdhocRow {
    QString id;
    QString daddr;
    QString port;
    QString rest;
};

QList<AdhocRow> adhocRows()
{
    QList<AdhocRow> rows;
    // The query selects by description only, so it returns every ad hoc record. Tests compare the
    // count to prove that an earlier one was replaced rather than added to. ifnull turns a missing
    // ostype into the text 'null', giving for example
    // "0|/sdcard/|org.xbmc.kodi|/files/.kodi|null".
    QSqlQuery query(QStringLiteral("SELECT Id, daddr, port, isusb || '|' || data_root || '|' || xbmcpackage || '|' || "
                                   "filepath || '|' || ifnull(ostype, 'null') FROM device WHERE description = 'Ad hoc'"));
    // Rows come back in the order the database yields them. Callers read only the first or check
    // the size.
    while (query.next())
        rows << AdhocRow{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString()};
    return rows;
}

} // namespace

// QtTest runs each private slot as one test. A slot ending in _data fills the rows that its
// namesake then runs once each, reading them with QFETCH in the same column order.
class TstConnect : public QObject
{
    Q_OBJECT

private slots:
    void connectJudgesAdbsAnswer_data();
    void connectJudgesAdbsAnswer();
    void connectAnswerWithoutTheAddress_data();
    void connectAnswerWithoutTheAddress();
    void deviceStateAnswers_data();
    void deviceStateAnswers();
    void connectedNeedsTheDeviceOnline_data();
    void connectedNeedsTheDeviceOnline();
    void unansweredStateKeepsTheConnection();
    void savedPortFormsTheDeviceId_data();
    void savedPortFormsTheDeviceId();
    void hangingConnectIsKilledAfterFiveSeconds();
    void adbThatCannotStartLeavesNA();
    void connectRefusals_data();
    void connectRefusals();
    void addressCheck_data();
    void addressCheck();
    void adhocFormsOfAddressAndPort_data();
    void adhocFormsOfAddressAndPort();
    void adhocInvalidPortEndsConnect_data();
    void adhocInvalidPortEndsConnect();
    void oddDescriptionsAndAddressesAreFoundExactly();
    void statusLandsOnTheRowAfterAReloadDuringConnect();
    void recordChangedWhileConnecting_data();
    void recordChangedWhileConnecting();
    void disconnectSendsTheDeviceId_data();
    void disconnectSendsTheDeviceId();
    void disconnectRefusals_data();
    void disconnectRefusals();
    void stopAdbWithUsbAndNetworkRows_data();
    void stopAdbWithUsbAndNetworkRows();
    void wirelessAdbdOnUsbRecord_data();
    void wirelessAdbdOnUsbRecord();
    void clearAndReload();
};

// Columns: the saved address, the saved port (empty means the default 5555), adb's answer to
// connect, the status the row must show afterwards, whether the window must then send disconnect,
// and the critical box's text (empty when no box is shown).
void TstConnect::connectJudgesAdbsAnswer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("disconnects");
    QTest::addColumn<QString>("box");

    const QString ip = QStringLiteral("10.0.0.5");
    QTest::newRow("connected") << ip << "" << "connected to 10.0.0.5:5555\n" << "Connected" << false << "";
    QTest::newRow("already connected") << ip << "5556" << "already connected to 10.0.0.5:5556\n" << "Connected"
                                       << false << "";
    // Unauthorized and offline still leave a connection behind, so these two rows expect a
    // disconnect but no box.
    QTest::newRow("unauthorized") << ip << "" << "failed to authenticate to 10.0.0.5:5555\n" << "Unauthorized" << true
                                  << "";
    QTest::newRow("offline") << ip << "" << "10.0.0.5:5555\toffline\n" << "Offline" << true << "";
    // Refused and empty answers both leave NA and show the same box naming the full id.
    QTest::newRow("refused") << ip << "" << "failed to connect to '10.0.0.5:5555': Connection refused\n" << "NA"
                             << false << "Unable to connect to: 10.0.0.5:5555";
    QTest::newRow("no answer") << ip << "" << "" << "NA" << false << "Unable to connect to: 10.0.0.5:5555";
    // adb echoes the host name, and this one holds a word of its answers.
    const QString host = QStringLiteral("myoffline.lan");
    // The name holds the word offline, yet the verdict must still follow the answer's form:
    // connected stays Connected and refused stays NA.
    QTest::newRow("host holding offline, connected") << host << "" << "connected to myoffline.lan:5555\n"
                                                     << "Connected" << false << "";
    QTest::newRow("host holding offline, refused")
        << host << "" << "failed to connect to 'myoffline.lan:5555': Connection refused\n" << "NA" << false
        << "Unable to connect to: myoffline.lan:5555";
}

// Full path of one Connect press: the connect command, then either a disconnect, or a state check
// and version query, or a box. The command list, both rows' statuses, the box and the log are each
// compared exactly.
void TstConnect::connectJudgesAdbsAnswer()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, answer);
    QFETCH(QString, status);
    QFETCH(bool, disconnects);
    QFETCH(QString, box);

    TestEnv env;
    // get-state answers online and getprop answers 9, so a row that adb reports as connected can
    // finish the Connected path.
    env.addRule(QStringLiteral("^connect "), answer);
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("9\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), address, port, false);
    // A second network row that must stay Disconnected shows that the status lands only on the
    // selected row.
    addDeviceRow(QStringLiteral("Other"), QStringLiteral("10.0.0.6"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Living room"));
    // Cleared after the table load, so the listing and any other commands of the fill are not
    // counted against the slot.
    env.clearAdbRuns();

    ModalAnswerer answers;
    // The Ok answer is queued only for rows that expect a box, because the box opens inside the
    // slot.
    if (!box.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");

    const QString id = address + QLatin1Char(':') + (port.isEmpty() ? QStringLiteral("5555") : port);
    const QString adb = env.adbPath();
    // Expected order: connect first; then disconnect for unauthorized or offline; or, for
    // Connected, get-state followed by the version query. Refused and empty answers leave connect
    // alone.
    QStringList expected{QStringLiteral("connect ") + id};
    if (disconnects)
        expected << QStringLiteral("disconnect ") + id;
    if (status == QLatin1String("Connected"))
        expected << QStringLiteral("-s ") + id + QStringLiteral(" get-state")
                 << QStringLiteral("-s ") + id + QStringLiteral(" shell getprop ro.build.version.release");
    QCOMPARE(commandsWithoutListing(env), expected);
    QCOMPARE(statusOf(window, QStringLiteral("Living room")), status);
    QCOMPARE(statusOf(window, QStringLiteral("Other")), QStringLiteral("Disconnected"));

    QCOMPARE(answers.shown().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        const ShownDialog shown = answers.shown().first();
        QCOMPARE(shown.title, QString());
        QCOMPARE(shown.text, box);
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
    }

    const QStringList log = logFrom(env, QStringLiteral("Starting connection process"));
    QStringList expectedLog{QStringLiteral("Starting connection process"), QStringLiteral("Attempting to connect ..."),
                            QStringLiteral("Connecting."), QStringLiteral("Process output"),
                            adb + QStringLiteral(" connect \"") + id + QLatin1Char('"')};
    expectedLog << answer.split(QLatin1Char('\n'));
    if (disconnects) {
        // For unauthorized and offline, the four opening lines appear a second time after adb's
        // answer, and nothing else follows. logFrom cut at the first marker, so both sets are
        // kept.
        expectedLog << QStringLiteral("Starting connection process") << QStringLiteral("Attempting to connect ...")
                    << QStringLiteral("Connecting.") << QStringLiteral("Process output");
    } else if (status == QLatin1String("Connected")) {
        expectedLog << QStringLiteral("Connected to ") + id << QStringLiteral("Android version: 9");
    } else {
        // On the failure path, the box text is also the last log line.
        expectedLog << box;
    }
    QCOMPARE(log, expectedLog);

    // After a successful connect, the current cell is column 0 of the connected row and its three
    // items are selected.
    if (status == QLatin1String("Connected")) {
        const int row = rowOf(window, QStringLiteral("Living room"));
        QCOMPARE(window.deviceTable->currentRow(), row);
        QCOMPARE(window.deviceTable->currentColumn(), 0);
        QCOMPARE(window.deviceTable->selectedItems().size(), 3);
    }
}

// Data for judgeConnectAnswer(answer, address), the pure verdict on connect's output. The saved
// address is passed separately, so the echoed host can be told apart from adb's own words.
void TstConnect::connectAnswerWithoutTheAddress_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("verdict");
    const int connected = int(ConnectAnswer::Connected);
    const int offline = int(ConnectAnswer::Offline);
    const int unauthorized = int(ConnectAnswer::Unauthorized);
    const int failed = int(ConnectAnswer::Failed);
    QTest::newRow("connected") << "connected to 10.0.0.5:5555\n" << "10.0.0.5" << connected;
    QTest::newRow("already connected") << "already connected to 10.0.0.5:5555\n" << "10.0.0.5" << connected;
    QTest::newRow("host holding offline") << "connected to myoffline.lan:5555\n" << "myoffline.lan" << connected;
    // The saved address differs in case from adb's echo and is still Connected, so the address is
    // compared without regard to case.
    QTest::newRow("host holding offline, other case")
        << "connected to myoffline.lan:5555\n" << "MyOffline.LAN" << connected;
    QTest::newRow("host holding offline, refused")
        << "failed to connect to 'myoffline.lan:5555': Connection refused\n" << "myoffline.lan" << failed;
    QTest::newRow("host holding offline, is offline")
        << "myoffline.lan:5555\toffline\n" << "myoffline.lan" << offline;
    QTest::newRow("host holding offline, unauthorized")
        << "failed to authenticate to myoffline.lan:5555\n" << "myoffline.lan" << unauthorized;
    // Two answer lines, authenticate first and offline second. Unauthorized wins, so the last line
    // does not decide the verdict.
    QTest::newRow("unauthorized before offline")
        << "failed to authenticate to 10.0.0.5:5555\n10.0.0.5:5555\toffline\n" << "10.0.0.5" << unauthorized;
    // Blanks around the saved address do not stop the echo from matching.
    QTest::newRow("blanks around the saved address") << "connected to offline.tv.lan:5555\n" << " offline.tv.lan "
                                                     << connected;
    // No output at all is Failed, the same as a refused connection.
    QTest::newRow("no answer") << "" << "10.0.0.5" << failed;
}

void TstConnect::connectAnswerWithoutTheAddress()
{
    QFETCH(QString, answer);
    QFETCH(QString, address);
    QFETCH(int, verdict);
    QCOMPARE(int(judgeConnectAnswer(answer, address)), verdict);
}

// Data for judgeDeviceState(answer, id), the verdict on get-state's output. It shares the
// ConnectAnswer values with the connect verdict.
void TstConnect::deviceStateAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("verdict");
    const int connected = int(ConnectAnswer::Connected);
    const int offline = int(ConnectAnswer::Offline);
    const int unauthorized = int(ConnectAnswer::Unauthorized);
    const int failed = int(ConnectAnswer::Failed);
    const QString id = QStringLiteral("10.0.0.5:5555");
    QTest::newRow("online") << "device\n" << id << connected;
    // A CR LF line end still reads as online.
    QTest::newRow("online, CR LF") << "device\r\n" << id << connected;
    QTest::newRow("online after the server started")
        << "* daemon not running; starting now at tcp:5037\n* daemon started successfully\ndevice\n" << id << connected;
    QTest::newRow("offline") << "error: device offline\n" << id << offline;
    QTest::newRow("unauthorized")
        << "error: device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is not set\nTry 'adb kill-server' if that "
           "seems wrong.\nOtherwise check for a confirmation dialog on your device.\n"
        << id << unauthorized;
    // A device still connecting is neither online nor offline here: it is Failed.
    QTest::newRow("still connecting") << "error: device still connecting\n" << id << failed;
    QTest::newRow("not found") << "error: device '10.0.0.5:5555' not found\n" << id << failed;
    QTest::newRow("nothing") << "" << id << failed;
    // adb echoes the id, and this one holds the words.
    QTest::newRow("host holding offline, not found")
        << "error: device 'myoffline.device.lan:5555' not found\n" << "myoffline.device.lan:5555" << failed;
    // "devices" must not count as the state word "device", so the match is on the whole word.
    QTest::newRow("a word that holds device") << "devices\n" << id << failed;
}

void TstConnect::deviceStateAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, id);
    QFETCH(int, verdict);
    QCOMPARE(int(judgeDeviceState(answer, id)), verdict);
}

// Columns: connect's answer, the get-state answer for the first two state queries, the answer for
// every later one, the final status of the row, and the box text (empty when none).
void TstConnect::connectedNeedsTheDeviceOnline_data()
{
    QTest::addColumn<QString>("connectAnswer");
    QTest::addColumn<QString>("firstStates"); // answered to the first two get-state runs
    QTest::addColumn<QString>("laterState");  // to every later one; "hang": never answers
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box");
    const QString offline = QStringLiteral("error: device offline\n");
    const QString already = QStringLiteral("already connected to 10.0.0.5:5555\n");
    QTest::newRow("online at once") << "connected to 10.0.0.5:5555\n" << "device\n" << "device\n"
                                    << "Connected" << "";
    // Offline twice and then online: the window keeps asking get-state until the device is online,
    // and ends Connected.
    QTest::newRow("online after a moment") << already << offline << "device\n" << "Connected" << "";
    QTest::newRow("stays offline") << already << offline << offline << "Offline" << "";
    // A device waiting for the user's approval ends Unauthorized, without a box.
    QTest::newRow("waits for the user's yes") << already << "error: device unauthorized.\n"
                                              << "error: device unauthorized.\n" << "Unauthorized" << "";
    // A device adb no longer knows ends NA, with the same box as a failed connect.
    QTest::newRow("gone") << already << "error: device '10.0.0.5:5555' not found\n"
                          << "error: device '10.0.0.5:5555' not found\n" << "NA"
                          << "Unable to connect to: 10.0.0.5:5555";
    // The last known state was offline before adb stopped answering, so the row ends Offline
    // rather than NA.
    QTest::newRow("adb stops answering") << already << offline << "hang" << "Offline" << "";
}

// adb says "connected to" also for a device that never finished its handshake,
// which then refuses every command: Connected needs the device online.
void TstConnect::connectedNeedsTheDeviceOnline()
{
    QFETCH(QString, connectAnswer);
    QFETCH(QString, firstStates);
    QFETCH(QString, laterState);
    QFETCH(QString, status);
    QFETCH(QString, box);

    TestEnv env;
    env.addRule(QStringLiteral("^connect "), connectAnswer);
    // Rule order matters here. This rule answers only the first two get-state runs (times = 2),
    // and later runs fall through to the rule below. Only an online answer exits 0; every other
    // answer exits 1.
    FakeAdbRule first;
    first.match = QStringLiteral("get-state$");
    first.output = firstStates;
    first.exitCode = firstStates == QLatin1String("device\n") ? 0 : 1;
    first.times = 2;
    env.addRule(first);
    FakeAdbRule later;
    later.match = QStringLiteral("get-state$");
    // A hanging rule never answers, so its output is left empty.
    later.hang = laterState == QLatin1String("hang");
    later.output = later.hang ? QString() : laterState;
    later.exitCode = laterState == QLatin1String("device\n") ? 0 : 1;
    env.addRule(later);
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("9\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), QString(), false);
    // Another record of the same device that read Connected no longer does once it is disconnected.
    addDeviceRow(QStringLiteral("Same box"), QStringLiteral("10.0.0.5"), QStringLiteral("5555"), false);
    window.loadDeviceTableX(window.deviceTable);
    // Marking the second record Connected first lets the failure rows show that disconnecting the
    // shared id clears it too.
    setStatus(window, QStringLiteral("Same box"), QStringLiteral("Connected"));
    selectRow(window, QStringLiteral("Living room"));
    env.clearAdbRuns();

    ModalAnswerer answers;
    if (!box.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");

    QCOMPARE(statusOf(window, QStringLiteral("Living room")), status);
    QCOMPARE(shownBoxes(answers),
             box.isEmpty() ? QStringList() : QStringList{boxLine(QMessageBox::Critical, QString(), box)});
    const QString getState = QStringLiteral("-s 10.0.0.5:5555 get-state");
    QStringList commands = commandsWithoutListing(env);
    // Every row starts with connect and one get-state. takeFirst removes them, so only the middle
    // part is left for the set check below.
    QCOMPARE(commands.takeFirst(), QStringLiteral("connect 10.0.0.5:5555"));
    QCOMPARE(commands.takeFirst(), getState);
    if (status == QLatin1String("Connected")) {
        QCOMPARE(commands.takeLast(), QStringLiteral("-s 10.0.0.5:5555 shell getprop ro.build.version.release"));
        QCOMPARE(statusOf(window, QStringLiteral("Same box")), QStringLiteral("Connected"));
    } else {
        QCOMPARE(commands.takeLast(), QStringLiteral("disconnect 10.0.0.5:5555"));
        QCOMPARE(statusOf(window, QStringLiteral("Same box")), QStringLiteral("Disconnected"));
        QVERIFY(env.logLines().contains(QStringLiteral("Device state of 10.0.0.5:5555:")));
    }
    // In between only the state is asked, again and again until it is known.
    QCOMPARE(QSet<QString>(commands.begin(), commands.end()),
             commands.isEmpty() ? QSet<QString>() : QSet<QString>{getState});
}

// adb confirmed the connect but never told the device's state: the row does
// not read Connected, and the connection, which another row uses, stays.
void TstConnect::unansweredStateKeepsTheConnection()
{
    // Every get-state hangs from the start, so no state is ever learned. Compare "adb stops
    // answering" above: there, offline was seen first, and that row ends Offline with a
    // disconnect. Here the row ends NA, no disconnect is sent, and the log records "no answer".
    TestEnv env;
    env.addRule(QStringLiteral("^connect "), QStringLiteral("already connected to 10.0.0.5:5555\n"));
    FakeAdbRule state;
    state.match = QStringLiteral("get-state$");
    state.hang = true;
    env.addRule(state);
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), QString(), false);
    addDeviceRow(QStringLiteral("Same box"), QStringLiteral("10.0.0.5"), QStringLiteral("5555"), false);
    window.loadDeviceTableX(window.deviceTable);
    setStatus(window, QStringLiteral("Same box"), QStringLiteral("Connected"));
    selectRow(window, QStringLiteral("Living room"));
    env.clearAdbRuns();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");

    QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(),
                                                      QStringLiteral("Unable to connect to: 10.0.0.5:5555"))});
    QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("NA"));
    QCOMPARE(statusOf(window, QStringLiteral("Same box")), QStringLiteral("Connected"));
    const QStringList commands = commandsWithoutListing(env);
    QVERIFY2(!commands.contains(QStringLiteral("disconnect 10.0.0.5:5555")), qPrintable(commands.join('\n')));
    QVERIFY(env.logLines().contains(QStringLiteral("no answer")));
}

// Columns: the port as stored in the record, and the device id it must form.
void TstConnect::savedPortFormsTheDeviceId_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("id");  // empty: the port names no device
    QTest::newRow("plain") << "5555" << "10.0.0.5:5555";
    // Blanks around the port are trimmed before the port forms the id.
    QTest::newRow("blanks around") << " 5555 " << "10.0.0.5:5555";
    // adb reads it as 5557: a record with "5557" would name the same device.
    QTest::newRow("leading zero") << "05557" << "";
    // An empty or blank port falls back to the default 5555.
    QTest::newRow("empty") << "" << "10.0.0.5:5555";
    QTest::newRow("only blanks") << "  " << "10.0.0.5:5555";
    // A sign, a non-digit, zero, a value past the port range and an inner blank are all refused.
    QTest::newRow("plus sign") << "+5555" << "";
    QTest::newRow("shell text") << "5555;x" << "";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("too large") << "70000" << "";
    QTest::newRow("blank inside") << "55 55" << "";
}

// Every place that names the device by its record agrees: the id itself and
// the adb prefix, Connect, Disconnect and the disconnect of Delete. A port
// that names no device is refused before any adb command.
void TstConnect::savedPortFormsTheDeviceId()
{
    // Three phases on the same record: Connect, then Disconnect of a row set to Connected, then
    // Delete. Each phase clears the adb runs first, so every phase's commands are compared on
    // their own.
    QFETCH(QString, port);
    QFETCH(QString, id);

    TestEnv env;
    env.addRule(QStringLiteral("^connect "), QStringLiteral("connected to 10.0.0.5:5555\n"));
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("9\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), port, false);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Living room"));
    env.clearAdbRuns();

    const DeviceRecord record = window.loadDeviceRecord(QStringLiteral("Living room"));
    QCOMPARE(record.port, port);  // stored as typed
    // The refusal names the trimmed port. Example: " 5555 " would read "Invalid port: 5555", and
    // "05557" reads "Invalid port: 05557".
    const QString invalid = QStringLiteral("Invalid port: ") + port.trimmed();
    if (!id.isEmpty()) {
        QCOMPARE(deviceId(record), id);
        QCOMPARE(window.getadb(), env.adbPath() + QStringLiteral(" -s ") + id);
    }
    // isPlainPort accepts exactly the ports of the rows that have an id.
    QCOMPARE(isPlainPort(devicePort(record)), !id.isEmpty());

    // A refusal is one untitled critical box, the same text as the last log line, and no adb
    // command at all.
    auto expectRefusal = [&](const ModalAnswerer &answers) {
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(), invalid)});
        QCOMPARE(env.logLines().last(), invalid);
        QCOMPARE(commandsWithoutListing(env), QStringList());
    };

    {
        ModalAnswerer answers;
        if (id.isEmpty())
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        invoke(window, "connButton_clicked");
        if (id.isEmpty()) {
            expectRefusal(answers);
            QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Disconnected"));
            // The port is refused before the connection process starts, so its opening log line
            // never appears.
            QVERIFY(!env.logText().contains(QLatin1String("Starting connection process")));
        } else {
            QCOMPARE(shownBoxes(answers), QStringList());
            QCOMPARE(commandsWithoutListing(env),
                     (QStringList{QStringLiteral("connect ") + id, QStringLiteral("-s ") + id + QStringLiteral(" get-state"),
                                  QStringLiteral("-s ") + id + QStringLiteral(" shell getprop ro.build.version.release")}));
            QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Connected"));
        }
    }

    // Disconnect of a row that reads Connected (the port may have been changed since).
    setStatus(window, QStringLiteral("Living room"), QStringLiteral("Connected"));
    selectRow(window, QStringLiteral("Living room"));
    env.clearAdbRuns();
    {
        ModalAnswerer answers;
        // Both answers are queued: Yes for the question, and Ok for the refusal box that follows
        // it when the port is invalid.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        invoke(window, "disButton_clicked");
        if (id.isEmpty()) {
            QCOMPARE(shownBoxes(answers),
                     (QStringList{boxLine(QMessageBox::Question, QStringLiteral("Disconnect"),
                                          QStringLiteral("Disconnect device?")),
                                  boxLine(QMessageBox::Critical, QString(), invalid)}));
            QCOMPARE(commandsWithoutListing(env), QStringList());
            // A refused disconnect leaves the row's status as it was.
            QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Connected"));
        } else {
            QCOMPARE(commandsWithoutListing(env), QStringList{QStringLiteral("disconnect ") + id});
            QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Disconnected"));
        }
    }

    env.clearAdbRuns();
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        // Delete asks once and removes the record even when the port is invalid. Only the
        // disconnect is skipped then, and the refusal is logged instead.
        invoke(window, "delRecordButton_clicked");
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(rowOf(window, QStringLiteral("Living room")), -1);
        // Looking up the deleted description gives a record with Id 0.
        QCOMPARE(window.loadDeviceRecord(QStringLiteral("Living room")).Id, 0);
        QCOMPARE(commandsWithoutListing(env),
                 id.isEmpty() ? QStringList() : QStringList{QStringLiteral("disconnect ") + id});
        const QStringList log = env.logLines();
        QCOMPARE(log.last(), QStringLiteral("Living room is deleted"));
        // The second-to-last log line is either the refusal or "disconnect: " with the id. The
        // last line is always the deletion message.
        QCOMPARE(log.value(log.size() - 2), id.isEmpty() ? invalid : QStringLiteral("disconnect: ") + id);
    }
}

// connect prints a partial line and then never finishes, so the window must end the process itself
// and report the failure.
void TstConnect::hangingConnectIsKilledAfterFiveSeconds()
{
    TestEnv env;
    FakeAdbRule hang;
    hang.match = QStringLiteral("^connect ");
    hang.output = QStringLiteral("* waiting\n");
    hang.hang = true;
    env.addRule(hang);
    MainWindow window;
    addDeviceRow(QStringLiteral("Far away"), QStringLiteral("10.9.9.9"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Far away"));

    // Meanwhile the window keeps processing events.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // One tick every 100 ms. Ten ticks need at least a second of event processing inside the slot,
    // while a slot that blocked without processing events would let at most one through.
    ticker.start(100);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");

    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(statusOf(window, QStringLiteral("Far away")), QStringLiteral("NA"));
    // Only the first six lines are compared. "Connection process terminated." takes the place of
    // "Connecting.", and the partial output is still logged.
    QCOMPARE(logFrom(env, QStringLiteral("Starting connection process")).mid(0, 6),
             QStringList({QStringLiteral("Starting connection process"), QStringLiteral("Attempting to connect ..."),
                          QStringLiteral("Connection process terminated."), QStringLiteral("Process output"),
                          env.adbPath() + QStringLiteral(" connect \"10.9.9.9:5555\""),
                          QStringLiteral("* waiting")}));
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].text, QStringLiteral("Unable to connect to: 10.9.9.9:5555"));
}

void TstConnect::adbThatCannotStartLeavesNA()
{
    TestEnv env;
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Living room"));
    // The fake adb is removed after the window is built, so the process cannot start when Connect
    // runs. The QVERIFY makes sure the removal worked.
    QVERIFY(QFile::remove(env.adbPath()));

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");

    QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("NA"));
    const QStringList log = logFrom(env, QStringLiteral("Starting connection process"));
    // The start failure is logged right after the opening line, and the attempt line is never
    // written.
    QCOMPARE(log.value(1), QStringLiteral("Failed to start the process."));
    QVERIFY(!log.contains(QStringLiteral("Attempting to connect ...")));
    QCOMPARE(log.last(), QStringLiteral("Unable to connect to: 10.0.0.5:5555"));
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(answers.shown()[0].text, QStringLiteral("Unable to connect to: 10.0.0.5:5555"));
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
}

// Columns: the row to select, the box title and text, and the log line to check (empty skips that
// check). USB gets an untitled box; addresses the check refuses get the title Error.
void TstConnect::connectRefusals_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("usb") << "Phone" << "" << "Inactive for USB connections" << "USB connection attempted, not supported";
    QTest::newRow("host name without dot") << "Named" << "Error" << "Invalid IP address" << "";
    QTest::newRow("address with port") << "With port" << "Error" << "Invalid IP address" << "";
}

void TstConnect::connectRefusals()
{
    QFETCH(QString, select);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, logLine);

    TestEnv env;
    // The listing names SERIAL123, the USB record's address.
    env.addRule(QStringLiteral("^devices$"), kListing);
    MainWindow window;
    addDeviceRow(QStringLiteral("Phone"), QStringLiteral("SERIAL123"), QString(), true);
    addDeviceRow(QStringLiteral("Named"), QStringLiteral("localhost"), QString(), false);
    // An address that already carries a port is refused whole, not split into address and port.
    addDeviceRow(QStringLiteral("With port"), QStringLiteral("10.0.0.5:5555"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    if (!select.isEmpty())
        selectRow(window, select);
    env.clearAdbRuns();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].title, title);
    QCOMPARE(answers.shown()[0].text, text);
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(answers.shown()[0].buttons, QStringList{QStringLiteral("OK")});
    // Every refusal happens before any adb command and before the connection process starts.
    QCOMPARE(commandsWithoutListing(env), QStringList());
    if (!logLine.isEmpty())
        QCOMPARE(env.logLines().last(), logLine);
    QVERIFY(!env.logText().contains(QLatin1String("Starting connection process")));
}

// Data for validateIPAddress. Dotted numbers must be exactly four plain decimal values from 0 to
// 255; names need a dot and plain ASCII letters, digits, dots and hyphens.
void TstConnect::addressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("blanks around") << " 192.168.1.20 " << true;
    // adb reads a number with a leading zero as octal (or hex): another device.
    QTest::newRow("leading zeros") << "010.000.001.001" << false;
    QTest::newRow("zero-padded last number") << "127.0.0.010" << false;
    QTest::newRow("zero-padded, blanks around") << " 192.168.001.20 " << false;
    QTest::newRow("hex number") << "0x7f.0.0.1" << false;
    // adb reads fewer numbers as a shorter form: 192.168.15 is 192.168.0.15.
    QTest::newRow("three numbers") << "192.168.15" << false;
    QTest::newRow("two numbers") << "127.1" << false;
    QTest::newRow("number past 255") << "127.0.0.256" << false;
    // A lone 0 is not a leading zero.
    QTest::newRow("zeros alone") << "10.0.0.0" << true;
    // A label that is not all numbers is read as a host name, so its leading zero does not matter.
    QTest::newRow("host label with leading zero") << "tv.010.lan" << true;
    QTest::newRow("host name") << "firetv.lan" << true;
    QTest::newRow("upper case host") << "FireTV-Box.LAN" << true;
    // localhost has no dot, so it is refused, as in the refusal test above.
    QTest::newRow("localhost") << "localhost" << false;
    QTest::newRow("with port") << "192.168.1.20:5555" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "192.168.1 .20" << false;
    QTest::newRow("non-ascii host") << "gerät.lan" << false;
    QTest::newRow("quote") << "tv\".lan" << false;
}

void TstConnect::addressCheck()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    TestEnv env;
    MainWindow window;
    // The check is called directly on the window, with no row selected and no adb run.
    QCOMPARE(window.validateIPAddress(address), valid);
}

// Columns: the text typed in the ad hoc field, then the address and port it must be stored and
// connected as. A missing port becomes 5555.
void TstConnect::adhocFormsOfAddressAndPort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::newRow("address only") << "192.168.1.20" << "192.168.1.20" << "5555";
    // Blanks on either side of the colon are trimmed from both parts.
    QTest::newRow("port with blanks") << "192.168.1.20: 5556 " << "192.168.1.20" << "5556";
    QTest::newRow("blank before colon") << " 192.168.1.20 :5557" << "192.168.1.20" << "5557";
}

void TstConnect::adhocFormsOfAddressAndPort()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    QFETCH(QString, port);

    TestEnv env;
    // adb's echo is built from the expected address and port, so the connect succeeds only for
    // that exact id.
    env.addRule(QStringLiteral("^connect "), QStringLiteral("connected to ") + address + QLatin1Char(':') + port);
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Saved"), QStringLiteral("10.0.0.5"), QString(), false);
    // An earlier ad hoc record is replaced.
    addDeviceRow(QStringLiteral("Ad hoc"), QStringLiteral("10.1.1.1"), QStringLiteral("5555"), false);
    // The earlier record's Id is read before the table load, so the new record can be shown to be
    // another one.
    const QString oldId = adhocRows().first().id;
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Saved"));
    env.clearAdbRuns();

    window.adhocEdit->setText(typed);
    ModalAnswerer answers;
    // Typed text takes precedence over the selected Saved row. No answers are queued, and the box
    // count is checked to be 0.
    invoke(window, "connButton_clicked");

    QCOMPARE(answers.shown().size(), 0);
    // A successful ad hoc connect empties the field.
    QCOMPARE(window.adhocEdit->text(), QString());
    const QList<AdhocRow> rows = adhocRows();
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0].id != oldId);
    QCOMPARE(rows[0].daddr, address);
    QCOMPARE(rows[0].port, port);
    // The new record takes fixed defaults: isusb 0, the three stored paths, and no ostype.
    QCOMPARE(rows[0].rest, QStringLiteral("0|/sdcard/|org.xbmc.kodi|/files/.kodi|null"));
    QCOMPARE(commandsWithoutListing(env).value(0), QStringLiteral("connect ") + address + QLatin1Char(':') + port);
    QCOMPARE(statusOf(window, QStringLiteral("Ad hoc")), QStringLiteral("Connected"));
    QCOMPARE(statusOf(window, QStringLiteral("Saved")), QStringLiteral("Disconnected"));
    // The new Ad hoc row becomes current, not the Saved row that was selected.
    QCOMPARE(window.deviceTable->currentRow(), rowOf(window, QStringLiteral("Ad hoc")));
    QVERIFY(env.logLines().contains(QStringLiteral("Temporary device record inserted: Ad hoc IP, ") + address
                                    + QLatin1Char(':') + port));
}

// Columns: the typed text, the port that the refusal must name, and whether the Saved row is
// selected first.
void TstConnect::adhocInvalidPortEndsConnect_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("rowSelected");
    QTest::newRow("zero") << "192.168.1.20:0" << "0" << true;
    QTest::newRow("too large") << "192.168.1.20:70000" << "70000" << true;
    // The port part is trimmed before it is checked, so the refusal names "abc".
    QTest::newRow("not a number") << "192.168.1.20: abc" << "abc" << true;
    QTest::newRow("letter for a digit") << "127.0.0.1:2818l" << "2818l" << true;
    // Everything after the first colon is the port, so "5555:1" is refused whole.
    QTest::newRow("second colon") << "192.168.1.20:5555:1" << "5555:1" << true;
    QTest::newRow("plus sign") << "192.168.1.20:+5555" << "+5555" << true;
    // The refusal happens even with no row selected.
    QTest::newRow("nothing selected") << "192.168.1.20:0" << "0" << false;
}

// The row that is current is another device than the one typed: Connect ends
// with the refusal, and the text stays for the user to correct.
void TstConnect::adhocInvalidPortEndsConnect()
{
    QFETCH(QString, typed);
    QFETCH(QString, port);
    QFETCH(bool, rowSelected);

    TestEnv env;
    // These rules would let a connect succeed, so an empty command list proves that no connect
    // ran.
    env.addRule(QStringLiteral("^connect "), QStringLiteral("connected to 10.0.0.5:5555"));
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Saved"), QStringLiteral("10.0.0.5"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    if (rowSelected)
        selectRow(window, QStringLiteral("Saved"));
    env.clearAdbRuns();

    window.adhocEdit->setText(typed);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");

    // A refused port stores no ad hoc record. Compare the invalid address below, which is stored.
    QVERIFY(adhocRows().isEmpty());
    QVERIFY(env.logLines().contains(QStringLiteral("Invalid port: ") + port));
    QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(), QStringLiteral("Invalid port: ") + port)});
    // The field keeps the typed text so the user can correct it.
    QCOMPARE(window.adhocEdit->text(), typed);
    QCOMPARE(commandsWithoutListing(env), QStringList());
    QCOMPARE(statusOf(window, QStringLiteral("Saved")), QStringLiteral("Disconnected"));
    QVERIFY(!env.logText().contains(QLatin1String("Starting connection process")));
}

void TstConnect::oddDescriptionsAndAddressesAreFoundExactly()
{
    TestEnv env;
    env.addRule(QStringLiteral("^connect "), QStringLiteral("connected to 10.0.0.7:5555"));
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    MainWindow window;
    // The description holds quotes, a semicolon, SQL words and a non-ASCII letter, and starts with
    // "Tom's", which is another record's whole description. The lookup must pick exactly this
    // record.
    const QString odd = QStringLiteral("Tom's \"TV\"; DROP TABLE device; --ü");
    addDeviceRow(QStringLiteral("Tom's"), QStringLiteral("10.0.0.8"), QString(), false);
    addDeviceRow(odd, QStringLiteral("10.0.0.7"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, odd);
    env.clearAdbRuns();
    invoke(window, "connButton_clicked");
    QCOMPARE(commandsWithoutListing(env).value(0), QStringLiteral("connect 10.0.0.7:5555"));
    QCOMPARE(statusOf(window, odd), QStringLiteral("Connected"));
    // The record whose description is a prefix is left untouched.
    QCOMPARE(statusOf(window, QStringLiteral("Tom's")), QStringLiteral("Disconnected"));

    // An ad hoc address that the check refuses is still stored exactly as typed.
    const QString address = QStringLiteral("gerät'; \"x\"");
    window.adhocEdit->setText(address + QStringLiteral(":5555"));
    ModalAnswerer answers;
    // Ok answers the "Invalid IP address" box.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "connButton_clicked");
    // The address is stored as typed, quotes and all, before the address check refuses it.
    QCOMPARE(adhocRows().value(0).daddr, address);
    QCOMPARE(answers.shown().value(0).text, QStringLiteral("Invalid IP address"));
    // Column 1 of the Ad hoc row shows the stored address.
    QCOMPARE(window.deviceTable->item(rowOf(window, QStringLiteral("Ad hoc")), 1)->text(), address);
}

void TstConnect::statusLandsOnTheRowAfterAReloadDuringConnect()
{
    TestEnv env;
    FakeAdbRule slow;
    slow.match = QStringLiteral("^connect ");
    slow.output = QStringLiteral("connected to 10.0.0.5:5555");
    // hold keeps the connect run pending until release is called for the same name.
    slow.hold = QStringLiteral("connect");
    env.addRule(slow);
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Living room"));

    // The user reloads the table while adb is still connecting: every item is replaced.
    bool connecting = false;
    bool reloadedWhileConnecting = false;
    // The callback runs while connect is held. It reloads the table, which replaces every item,
    // and then lets connect finish. The connecting flag shows that this happened inside the
    // Connect slot.
    env.whenHeld(QStringLiteral("connect"), [&] {
        reloadedWhileConnecting = connecting;
        invoke(window, "on_actionReload_devices_triggered");
        env.release(QStringLiteral("connect"));
    });
    connecting = true;
    invoke(window, "connButton_clicked");
    connecting = false;
    QVERIFY(reloadedWhileConnecting);

    // The status is still written to the row of the record, found again after the reload, and that
    // row is current again.
    QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Connected"));
    QCOMPARE(window.deviceTable->currentRow(), rowOf(window, QStringLiteral("Living room")));
}

// Columns: the slot invoked while connect is held, the status the row must show afterwards, and
// the exact adb commands expected.
void TstConnect::recordChangedWhileConnecting_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("commands");
    const QString connect = QStringLiteral("connect 10.0.0.5:5555");
    const QString state = QStringLiteral("-s 10.0.0.5:5555 get-state");
    const QString disconnect = QStringLiteral("disconnect 10.0.0.5:5555");
    QTest::newRow("port edited") << "openDeviceEditor" << "Disconnected" << QStringList{connect, state, disconnect};
    // Delete sends its own disconnect while connect is still held. The state check and a second
    // disconnect follow once connect returns. "(no row)" is what these rows expect from statusOf
    // for a record that is gone.
    QTest::newRow("deleted") << "delRecordButton_clicked" << "(no row)"
                             << QStringList{connect, disconnect, state, disconnect};
}

// While adb still connects, the user saves the record with another port, or
// deletes it: the row must not read Connected for a device it no longer
// names, and the connection made for it is ended.
void TstConnect::recordChangedWhileConnecting()
{
    QFETCH(QString, slot);
    QFETCH(QString, status);
    QFETCH(QStringList, commands);

    setRecordEditorPauseForTesting(0);
    TestEnv env;
    FakeAdbRule slow;
    slow.match = QStringLiteral("^connect ");
    slow.output = QStringLiteral("connected to 10.0.0.5:5555");
    slow.hold = QStringLiteral("connect");
    env.addRule(slow);
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    env.addRule(QStringLiteral("^disconnect "), QStringLiteral("disconnected 10.0.0.5:5555\n"));
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Living room"));
    env.clearAdbRuns();

    ModalAnswerer answers;
    if (slot == QLatin1String("openDeviceEditor")) {
        // In the editor, the port field is set to 5556 and a click on its save button is queued.
        // The queued click runs once the dialog's own event loop takes over, after this callback
        // returns.
        answers.expect(ModalAnswerer::run([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("port"))->setText(QStringLiteral("5556"));
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")), "click",
                                      Qt::QueuedConnection);
        }));
    } else {
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    }
    bool changedWhileConnecting = false;
    bool connecting = false;
    env.whenHeld(QStringLiteral("connect"), [&] {
        changedWhileConnecting = connecting;
        // invoke takes the slot name as a C string, so the fetched QString is converted to
        // Latin-1.
        invoke(window, slot.toLatin1().constData());
        env.release(QStringLiteral("connect"));
    });
    connecting = true;
    invoke(window, "connButton_clicked");
    connecting = false;
    QVERIFY(changedWhileConnecting);

    // Only one dialog opens: the editor, or the delete question.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(statusOf(window, QStringLiteral("Living room")), status);
    QCOMPARE(commandsWithoutListing(env), commands);
    // The success line is never logged for a record that changed under the connect.
    QVERIFY(!env.logLines().contains(QStringLiteral("Connected to 10.0.0.5:5555")));
}

// Columns: the saved address and port, and the id that disconnect must send.
void TstConnect::disconnectSendsTheDeviceId_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("id");
    QTest::newRow("port 5557") << "10.0.0.5" << "5557" << "10.0.0.5:5557";
    QTest::newRow("no port") << "10.0.0.5" << "" << "10.0.0.5:5555";
    // The address column shows the host name; only the record's flag makes a USB row.
    QTest::newRow("host name holding USB") << "tv-USB.lan" << "" << "tv-USB.lan:5555";
}

// Two Disconnect presses on a row set to Connected. The first is answered No and must change
// nothing; the second is answered Yes and must send exactly one disconnect.
void TstConnect::disconnectSendsTheDeviceId()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, id);

    TestEnv env;
    env.addRule(QStringLiteral("^disconnect "), QStringLiteral("disconnected ") + id + QLatin1Char('\n'));
    MainWindow window;
    addDeviceRow(QStringLiteral("Living room"), address, port, false);
    window.loadDeviceTableX(window.deviceTable);
    setStatus(window, QStringLiteral("Living room"), QStringLiteral("Connected"));
    selectRow(window, QStringLiteral("Living room"));
    env.clearAdbRuns();

    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::No));
        // Answering No sends no command and keeps the status.
        invoke(window, "disButton_clicked");
        QCOMPARE(commandsWithoutListing(env), QStringList());
        QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Connected"));
    }

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    invoke(window, "disButton_clicked");
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].title, QStringLiteral("Disconnect"));
    QCOMPARE(answers.shown()[0].text, QStringLiteral("Disconnect device?"));
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Question);
    QCOMPARE(answers.shown()[0].buttons, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
    // A device on another port than 5555 is known to adb by address and port only.
    QCOMPARE(commandsWithoutListing(env), QStringList{QStringLiteral("disconnect ") + id});
    QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Disconnected"));
    // The last three log lines are adb's answer, the empty piece after its final newline, and
    // "disconnect: " with the id.
    QCOMPARE(env.logLines().mid(env.logLines().size() - 3),
             QStringList({QStringLiteral("disconnected ") + id, QString(), QStringLiteral("disconnect: ") + id}));
}

// Columns: the row to select and the refusal text. Only the USB row is refused here.
void TstConnect::disconnectRefusals_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("text");
    QTest::newRow("usb") << "Phone" << "Inactive for USB connections";
}

void TstConnect::disconnectRefusals()
{
    QFETCH(QString, select);
    QFETCH(QString, text);

    TestEnv env;
    env.addRule(QStringLiteral("^devices$"), kListing);
    MainWindow window;
    // The listing names SERIAL123, so the USB row reads Connected after the load. The network row
    // is present but never selected.
    addDeviceRow(QStringLiteral("Phone"), QStringLiteral("SERIAL123"), QString(), true);
    addDeviceRow(QStringLiteral("Kitchen"), QStringLiteral("10.0.0.6"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    QCOMPARE(statusOf(window, QStringLiteral("Phone")), QStringLiteral("Connected"));
    if (!select.isEmpty())
        selectRow(window, select);
    env.clearAdbRuns();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "disButton_clicked");
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(answers.shown()[0].text, text);
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
    // The refusal comes before any adb command.
    QCOMPARE(commandsWithoutListing(env), QStringList());
}

void TstConnect::stopAdbWithUsbAndNetworkRows_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

// Stopping adb with rows in three states: a USB row Connected from the listing, a network row set
// Connected, and a network row set to NA.
void TstConnect::stopAdbWithUsbAndNetworkRows()
{
    QFETCH(bool, confirm);

    TestEnv env;
    env.addRule(QStringLiteral("^devices$"), kListing);
    MainWindow window;
    addDeviceRow(QStringLiteral("Phone"), QStringLiteral("SERIAL123"), QString(), true);
    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), QString(), false);
    addDeviceRow(QStringLiteral("Kitchen"), QStringLiteral("10.0.0.6"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    setStatus(window, QStringLiteral("Living room"), QStringLiteral("Connected"));
    // Column 2 holds the status, so Kitchen is set to NA directly.
    window.deviceTable->item(rowOf(window, QStringLiteral("Kitchen")), 2)->setText(QStringLiteral("NA"));
    QCOMPARE(statusOf(window, QStringLiteral("Phone")), QStringLiteral("Connected"));
    env.clearAdbRuns();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(confirm ? QMessageBox::Ok : QMessageBox::Cancel));
    invoke(window, "killServer_clicked");

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].title, QStringLiteral("Disconnect"));
    QCOMPARE(answers.shown()[0].text, QStringLiteral("Disconnect all IPs?"));
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Question);
    QCOMPARE(answers.shown()[0].buttons, QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")}));
    if (confirm) {
        // adbCommands is not filtered here. Confirming runs kill-server and nothing else, not even
        // a listing for a table fill.
        QCOMPARE(env.adbCommands(), QStringList{QStringLiteral("kill-server")});
        // The USB row switches to USB, and both network rows read Disconnected, including the one
        // that read NA.
        QCOMPARE(statusOf(window, QStringLiteral("Phone")), QStringLiteral("USB"));
        QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Disconnected"));
        QCOMPARE(statusOf(window, QStringLiteral("Kitchen")), QStringLiteral("Disconnected"));
    } else {
        // Cancelling runs nothing and leaves every status as it was.
        QCOMPARE(env.adbCommands(), QStringList());
        QCOMPARE(statusOf(window, QStringLiteral("Phone")), QStringLiteral("Connected"));
        QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Connected"));
    }
}

void TstConnect::wirelessAdbdOnUsbRecord_data()
{
    QTest::addColumn<QString>("property");   // getprop's answer; "error: ..." on stderr with exit 1
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tcpipAnswer"); // "error: ..." on stderr with exit 1
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("box");
    const QString restarting = QStringLiteral("restarting in TCP mode port: 5555\n");
    const QString gone = QStringLiteral("error: device 'SERIAL123' not found\n");
    // Each row gives getprop's answer, the button pressed in the dialog, tcpip's answer, the label
    // the dialog must show, and the box text (empty when none). An answer of 5555 reads enabled;
    // -1 reads disabled.
    QTest::newRow("enabled, switch on") << "5555\n" << "ADB/WIFI On" << restarting << "ADB/WIFI is enabled" << "";
    QTest::newRow("disabled, cancel") << "-1\n" << "Cancel" << restarting << "ADB/WIFI is disabled" << "";
    // The device went after the selection check: neither state was seen.
    QTest::newRow("device gone, switch on") << gone << "ADB/WIFI On" << gone << "ADB/WIFI state unknown"
                                            << "ADB/WIFI was not switched on:\nerror: device 'SERIAL123' not found";
    // A connection that went in the middle: no answer, exit 0.
    QTest::newRow("switch on cut") << "5555\n" << "ADB/WIFI On" << "" << "ADB/WIFI is enabled"
                                   << "ADB/WIFI was not switched on.";
}

void TstConnect::wirelessAdbdOnUsbRecord()
{
    QFETCH(QString, property);
    QFETCH(QString, button);
    QFETCH(QString, tcpipAnswer);
    QFETCH(QString, statusText);
    QFETCH(QString, box);

    TestEnv env;
    env.addRule(QStringLiteral("^devices$"), kListing);
    // An answer that starts with "error:" is written to stderr with exit code 1, as the column
    // comments say. Any other answer goes to stdout.
    const auto addRule = [&env](const QString &match, const QString &answer) {
        FakeAdbRule rule;
        rule.match = match;
        if (answer.startsWith(QLatin1String("error:"))) {
            rule.stderrText = answer;
            rule.exitCode = 1;
        } else {
            rule.output = answer;
        }
        env.addRule(rule);
    };
    addRule(QStringLiteral("getprop persist.adb.tcp.port"), property);
    // The blanks on both sides keep the pattern on the tcpip word inside a command.
    addRule(QStringLiteral(" tcpip "), tcpipAnswer);
    MainWindow window;
    // The stored port of a USB record is ignored only when empty.
    addDeviceRow(QStringLiteral("Phone"), QStringLiteral("SERIAL123"), QString(), true);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Phone"));
    env.clearAdbRuns();

    QString labelShown;
    QStringList commandsWhileOpen;
    ModalAnswerer answers;
    // The callback runs while the dialog is open. It captures the label text and the commands run
    // so far, then presses the button by its text.
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        labelShown = dialog->findChild<QLabel *>(QStringLiteral("tcplabel"))->text();
        commandsWhileOpen = env.adbCommands();
        ModalAnswerer::pressText(button)(dialog);
    }));
    if (!box.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, "on_actionWireless_ADBD_triggered");

    // The dialog always opens once. A second window, the critical box, opens only when switching
    // on failed.
    QCOMPARE(answers.shown().size(), box.isEmpty() ? 1 : 2);
    QCOMPARE(answers.shown()[0].className, QStringLiteral("tcpipDialog"));
    QCOMPARE(answers.shown()[0].title, QStringLiteral("ADB/TCPIP"));
    QCOMPARE(answers.shown()[0].buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("ADB/WIFI On")}));
    QCOMPARE(labelShown, statusText);
    if (!box.isEmpty())
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(), box)});
    // The device is named by its serial. The trailing 5555 is passed to getprop as well.
    const QString getprop = QStringLiteral("-s SERIAL123 shell getprop persist.adb.tcp.port 5555");
    // Only the property query runs before the dialog shows, and tcpip runs only after the On
    // button is pressed.
    QCOMPARE(commandsWhileOpen, QStringList{getprop});
    QStringList expected{getprop};
    if (button == QLatin1String("ADB/WIFI On"))
        expected << QStringLiteral("-s SERIAL123 tcpip 5555");
    QCOMPARE(env.adbCommands(), expected);
    // The trimmed property answer is logged. For example, "5555\n" is logged as "5555".
    QVERIFY(env.logLines().contains(property.trimmed()));
}

// The clear button empties the ad hoc field and stores no ad hoc record. A reload then keeps the
// same rows and keeps a status that was set before it.
void TstConnect::clearAndReload()
{
    TestEnv env;
    MainWindow window;
    window.adhocEdit->setText(QStringLiteral("10.0.0.5"));
    invoke(window, "on_clearAdhocButton_clicked");
    QCOMPARE(window.adhocEdit->text(), QString());
    QVERIFY(adhocRows().isEmpty());

    addDeviceRow(QStringLiteral("Living room"), QStringLiteral("10.0.0.5"), QString(), false);
    addDeviceRow(QStringLiteral("Kitchen"), QStringLiteral("10.0.0.6"), QString(), false);
    window.loadDeviceTableX(window.deviceTable);
    setStatus(window, QStringLiteral("Living room"), QStringLiteral("Connected"));
    invoke(window, "on_actionReload_devices_triggered");
    QCOMPARE(window.deviceTable->rowCount(), 2);
    // The Connected status set before the reload survives the reload.
    QCOMPARE(statusOf(window, QStringLiteral("Living room")), QStringLiteral("Connected"));
    QCOMPARE(statusOf(window, QStringLiteral("Kitchen")), QStringLiteral("Disconnected"));
}

// QTEST_MAIN supplies main, creating the application object and running every private slot. The
// moc include provides the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TstConnect)
#include "tst_connect.moc"
