// New, Edit, Delete and Erase of device records through the main window.
#include "core/preferencesdialog.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/records.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTest>

namespace {

// A device listing with a heading line, one USB serial and one host:port entry, each separated
// from its state by a tab and ending in a blank line. Tests that expect exactly these two names in
// the editor's device list use it.
const QString kListing =
    QStringLiteral("List of devices attached\nSERIAL123\tdevice\n192.168.1.5:5555\tdevice\n\n");


// Every stored column of the row, NULL as "null", in a fixed order.
QString storedRow(const QString &id)
{
    // Reads through the default connection. The SELECT's column order fixes the order of the
    // '|'-joined fields that every expected row string in this file follows, so adding or moving a
    // column changes all of them. NULL becomes "null" so that it stays distinct from an empty
    // string, which joins as nothing; for example, an empty pulldir gives "||" between its
    // neighbours.
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT description, daddr, port, isusb, ostype, data_root, xbmcpackage, pulldir, "
                                 "disableroot, filepath, flag5 FROM device WHERE Id = ?"));
    query.addBindValue(id);
    // A failed query and a missing Id give the same marker, which no stored row can equal.
    if (!query.exec() || !query.next())
        return QStringLiteral("(no row)");
    QStringList values;
    for (int i = 0; i < query.record().count(); ++i)
        values << (query.isNull(i) ? QStringLiteral("null") : query.value(i).toString());
    return values.join(QLatin1Char('|'));
}

// Binding the description keeps its quotes and semicolons literal. An empty result means no row or
// a failed query, so the tests use isEmpty() to prove that a record is gone.
QString idOf(const QString &description)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT Id FROM device WHERE description = ?"));
    query.addBindValue(description);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

// -1 means the count query returned no row, which keeps it apart from an empty table (0).
int deviceCount()
{
    QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM device"));
    return query.next() ? query.value(0).toInt() : -1;
}

// What the editor showed when it opened.
struct EditorSeen {
    // Dialog size at the moment the answerer received it, before anything was typed.
    QSize size;
    // Entries of the editor's listDevicesp widget, in list order.
    QStringList devices;
    // Every named line edit keyed by object name, so a comparison with a full map also catches an
    // added or removed edit.
    QMap<QString, QString> fields;
    bool usb = false;
    bool disableRoot = false;
    // -1 until the editor has been seen.
    int osIndex = -1;
    // Object name of the checked radio button; if several were checked, the last one found wins.
    QString media;
    QString version;
    bool windowModal = false;
};

// Records the editor, then types `typed` (object name -> text; "isusb" and
// "disableroot" take "1"/"0") and presses Save, or Cancel when `save` is false.
ModalAnswerer::Action fillEditor(EditorSeen *seen, QMap<QString, QString> typed, bool save = true)
{
    // Captures `seen` by pointer, so the caller's EditorSeen must outlive the dialog being
    // answered. `typed` and `save` are captured by copy.
    return [seen, typed, save](QWidget *dialog) {
        seen->size = dialog->size();
        seen->windowModal = dialog->windowModality() == Qt::WindowModal;
        // This lookup and the ones below are used without checks, so the editor must have children
        // with these exact names and types.
        const QListWidget *list = dialog->findChild<QListWidget *>(QStringLiteral("listDevicesp"));
        for (int i = 0; i < list->count(); ++i)
            seen->devices << list->item(i)->text();
        // Names starting with "qt_" belong to Qt's own internal child widgets; skipping them keeps
        // the map to the editor's fields.
        for (QLineEdit *line : dialog->findChildren<QLineEdit *>())
            if (!line->objectName().isEmpty() && !line->objectName().startsWith(QLatin1String("qt_")))
                seen->fields.insert(line->objectName(), line->text());
        seen->usb = dialog->findChild<QCheckBox *>(QStringLiteral("isusb"))->isChecked();
        seen->disableRoot = dialog->findChild<QCheckBox *>(QStringLiteral("disableroot"))->isChecked();
        seen->osIndex = dialog->findChild<QComboBox *>(QStringLiteral("ostypeBox"))->currentIndex();
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            if (radio->isChecked())
                seen->media = radio->objectName();
        seen->version = dialog->findChild<QLabel *>(QStringLiteral("versionLabel"))->text();

        // A key is tried as a checkbox first and otherwise must name a QLineEdit. "1" checks a box
        // and any other value unchecks it; for example, {"port", ""} clears the port edit.
        for (auto it = typed.begin(); it != typed.end(); ++it) {
            if (auto *box = dialog->findChild<QCheckBox *>(it.key()))
                box->setChecked(it.value() == QLatin1String("1"));
            else
                dialog->findChild<QLineEdit *>(it.key())->setText(it.value());
        }
        auto *button = dialog->findChild<QPushButton *>(save ? QStringLiteral("saveButton")
                                                             : QStringLiteral("cancelButton"));
        // Queued, so the click arrives through the dialog's event loop after this callback has
        // returned, once recording and typing are done.
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    };
}

// The lines after the first `first`.
QStringList linesAfter(const QStringList &lines, const QString &first)
{
    // For example, lines {"a","b","c"} with first "b" give {"c"}. An absent line gives an empty
    // list instead of the whole list.
    const int at = lines.indexOf(first);
    return at < 0 ? QStringList() : lines.mid(at + 1);
}

// Asserts that the index-th recorded dialog is a critical QMessageBox with no title, exactly
// `text`, and a single OK button. A failing check returns only from this helper, and the calling
// test goes on.
void expectBox(const ModalAnswerer &answers, int index, const QString &text)
{
    // Checking the count first turns an out-of-range index into a failure that prints the real
    // count.
    QVERIFY2(answers.shown().size() > index, qPrintable(QString::number(answers.shown().size())));
    const ShownDialog shown = answers.shown()[index];
    QCOMPARE(shown.className, QStringLiteral("QMessageBox"));
    QCOMPARE(shown.title, QString());
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
}

} // namespace

// Each private slot is a test function. A slot ending in _data feeds rows to the slot of the same
// name, which QFETCH reads per row.
class TstRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newRecordFromDefaults_data();
    void newRecordFromDefaults();
    void connectedDeviceList_data();
    void connectedDeviceList();
    void editorWaitsTwoSecondsAfterTheListing();
    void editShowsAndSavesTheRecord_data();
    void editShowsAndSavesTheRecord();
    void savedDeviceIdChangeEndsTheConnection_data();
    void savedDeviceIdChangeEndsTheConnection();
    void olderTableGetsTodaysColumns();
    void refusedWrites_data();
    void refusedWrites();
    void deleteDisconnectsByDeviceId_data();
    void deleteDisconnectsByDeviceId();
    void deleteAnsweredNo();
    void eraseThenNew();
    void lockedDatabase();
    void refusedStatementsReachTheUser_data();
    void refusedStatementsReachTheUser();
};

void TstRecords::initTestCase()
{
    // With no pause, the editors in every test open at once. Only
    // editorWaitsTwoSecondsAfterTheListing raises the pause, and it resets it to zero itself.
    setRecordEditorPauseForTesting(0);
}

void TstRecords::newRecordFromDefaults_data()
{
    // page selects the main window's view stack index. width is the editor width expected for that
    // view; the height is 425 in both rows.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("width");
    QTest::newRow("kodi view") << 0 << 540;
    QTest::newRow("plain view") << 1 << 275;
}

void TstRecords::newRecordFromDefaults()
{
    QFETCH(int, page);
    QFETCH(int, width);

    TestEnv env;
    env.addRule(QStringLiteral("^devices$"), kListing);
    MainWindow window;
    // The view is switched before the editor opens, because the editor's width depends on the
    // current page.
    window.viewStack->setCurrentIndex(page);
    // Clears commands run while the window was built, so index 0 below is the listing that opening
    // the editor ran.
    env.clearAdbRuns();

    // Quotes, a semicolon, an SQL comment marker and a non-ASCII letter: the row must come back
    // byte for byte, and the table must still exist afterwards.
    const QString description = QStringLiteral("Tom's \"TV\"; DROP TABLE device; --ü");
    EditorSeen seen;
    ModalAnswerer answers;
    answers.expect(fillEditor(&seen, {{QStringLiteral("description"), description},
                                      {QStringLiteral("daddr"), QStringLiteral("10.0.0.9")},
                                      {QStringLiteral("scrcpy"), QStringLiteral("--max-size 1024 -b \"2M\"")},
                                      {QStringLiteral("disableroot"), QStringLiteral("1")}}));
    invoke(window, "openNewDeviceEditor");

    // Only the editor was shown; no error box followed Save.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].className, QStringLiteral("preferencesDialog"));
    QCOMPARE(answers.shown()[0].title, QStringLiteral("Device Record"));
    QCOMPARE(env.adbCommands().value(0), QStringLiteral("devices"));
    QVERIFY(seen.windowModal);
    QCOMPARE(seen.size, QSize(width, 425));
    QCOMPARE(seen.version, QStringLiteral("vantrel version: BETA 6.7"));
    QCOMPARE(seen.devices, QStringList({QStringLiteral("SERIAL123"), QStringLiteral("192.168.1.5:5555")}));
    // Lists every named line edit with its default, so an extra or missing field also fails the
    // comparison.
    const QMap<QString, QString> defaults{
        {QStringLiteral("description"), QString()},       {QStringLiteral("daddr"), QString()},
        {QStringLiteral("port"), QStringLiteral("5555")}, {QStringLiteral("scrcpy"), QString()},
        {QStringLiteral("pulldir"), QString()},           {QStringLiteral("packagename"), QStringLiteral("org.xbmc.kodi")},
        {QStringLiteral("data_root"), QStringLiteral("/sdcard/")},
        {QStringLiteral("filepath"), QStringLiteral("/files/.kodi")}};
    QCOMPARE(seen.fields, defaults);
    QVERIFY(!seen.usb);
    QVERIFY(!seen.disableRoot);
    QCOMPARE(seen.osIndex, 0);
    QCOMPARE(seen.media, QStringLiteral("kodiButton"));

    // Traced: description | typed daddr | default port 5555 | isusb 0 | ostype 0 from combo index
    // 0 | data_root | package | empty pulldir | disableroot 1 as typed | filepath | the "scrcpy"
    // text, which lands in flag5.
    const QString id = idOf(description);
    QVERIFY(!id.isEmpty());
    QCOMPARE(storedRow(id), description
                                + QStringLiteral("|10.0.0.9|5555|0|0|/sdcard/|org.xbmc.kodi||1|/files/.kodi|"
                                                 "--max-size 1024 -b \"2M\""));
    QVERIFY(rowOf(window, description) >= 0);
    const QStringList log = env.logLines();
    QVERIFY(log.contains(QStringLiteral("scrcpy value: --max-size 1024 -b \"2M\"")));
    // The INSERT's success must be the last thing logged.
    QCOMPARE(log.last(), QStringLiteral("Query executed successfully for INSERT"));
}

void TstRecords::connectedDeviceList_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("devices");
    // Named as adb names them: two devices may share an address.
    QTest::newRow("usb and network") << kListing
                                     << QStringList({QStringLiteral("SERIAL123"), QStringLiteral("192.168.1.5:5555")});
    // Entries in any state are listed, and "\r" is dropped from the names.
    QTest::newRow("crlf and offline")
        << "List of devices attached\r\n10.0.0.5:5556\toffline\r\nABC\tunauthorized\r\n"
        << QStringList({QStringLiteral("10.0.0.5:5556"), QStringLiteral("ABC")});
    QTest::newRow("two devices on one host")
        << "List of devices attached\n127.0.0.1:29501\tdevice\n127.0.0.1:29502\tdevice\n\n"
        << QStringList({QStringLiteral("127.0.0.1:29501"), QStringLiteral("127.0.0.1:29502")});
    // Daemon start-up lines come before the heading and are not taken as devices.
    QTest::newRow("server starting")
        << "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
           "List of devices attached\nABC\tdevice\n"
        << QStringList{QStringLiteral("ABC")};
    // Without the heading line, no entry is listed.
    QTest::newRow("no heading") << "error: could not install *smartsocket* listener\n" << QStringList();
    QTest::newRow("no output") << "" << QStringList();
}

void TstRecords::connectedDeviceList()
{
    QFETCH(QString, listing);
    QFETCH(QStringList, devices);

    TestEnv env;
    env.addRule(QStringLiteral("^devices$"), listing);
    MainWindow window;
    // Kept is added after the window was built and the table is not reloaded here, so finding its
    // row shows that closing the editor reloaded the table.
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Kept")}});

    // Cancel: nothing written, the table refilled.
    EditorSeen seen;
    ModalAnswerer answers;
    answers.expect(fillEditor(&seen, {{QStringLiteral("description"), QStringLiteral("Dropped")}}, false));
    invoke(window, "openNewDeviceEditor");

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(seen.devices, devices);
    // Cancel wrote nothing: "Dropped" was typed but not stored.
    QCOMPARE(deviceCount(), 1);
    QVERIFY(rowOf(window, QStringLiteral("Kept")) >= 0);
}

void TstRecords::editorWaitsTwoSecondsAfterTheListing()
{
    TestEnv env;
    MainWindow window;
    // Set after the window is built, so only opening the editor is timed.
    setRecordEditorPauseForTesting(2000);
    QElapsedTimer clock;
    qint64 openedAfter = -1;
    ModalAnswerer answers;
    // Records how long after clock.start() the dialog was handed over, then rejects it through the
    // event loop.
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        openedAfter = clock.elapsed();
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }));
    clock.start();
    invoke(window, "openNewDeviceEditor");
    // Reset before the check, because a failing QVERIFY2 returns from this slot and would
    // otherwise leave the pause at 2000 for later tests.
    setRecordEditorPauseForTesting(0);
    QVERIFY2(openedAfter >= 2000, qPrintable(QString::number(openedAfter)));
}

void TstRecords::editShowsAndSavesTheRecord_data()
{
    // The USB row shows an empty port although 5556 is stored. The network row shows 5556. An
    // empty newDescription means nothing is typed and the record keeps its name.
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("shownPort");
    QTest::addColumn<QString>("newDescription");
    QTest::newRow("usb record, renamed") << true << "" << "Phone ü \"new\"";
    QTest::newRow("network record, same name") << false << "5556" << "";
}

void TstRecords::editShowsAndSavesTheRecord()
{
    QFETCH(bool, usb);
    QFETCH(QString, shownPort);
    QFETCH(QString, newDescription);

    TestEnv env;
    MainWindow window;
    const QString description = QStringLiteral("Phone; 'old'");
    const QString id = addDeviceRow({{QStringLiteral("description"), description},
                                  {QStringLiteral("daddr"), usb ? QStringLiteral("SERIAL123") : QStringLiteral("10.0.0.5")},
                                  {QStringLiteral("port"), QStringLiteral("5556")},
                                  {QStringLiteral("isusb"), usb ? 1 : 0},
                                  {QStringLiteral("ostype"), QStringLiteral("2")},
                                  {QStringLiteral("data_root"), QStringLiteral("/storage/ABCD/")},
                                  {QStringLiteral("xbmcpackage"), QStringLiteral("com.semperpax.spmc16")},
                                  {QStringLiteral("pulldir"), QStringLiteral("/home/u/pulled")},
                                  {QStringLiteral("disableroot"), 1},
                                  {QStringLiteral("filepath"), QStringLiteral("/files/.spmc")},
                                  {QStringLiteral("flag5"), QStringLiteral("--turn-screen-off")}});
    // A second record whose row must survive the UPDATE unchanged.
    const QString other = addDeviceRow({{QStringLiteral("description"), QStringLiteral("Other")},
                                     {QStringLiteral("daddr"), QStringLiteral("10.0.0.6")}});
    const QString otherBefore = storedRow(other);
    // Reloads so both added rows appear; the editor edits the current row, which is set next.
    window.loadDeviceTableX(window.deviceTable);
    window.deviceTable->setCurrentCell(rowOf(window, description), 0);

    EditorSeen seen;
    QMap<QString, QString> typed;
    if (!newDescription.isEmpty())
        typed.insert(QStringLiteral("description"), newDescription);
    ModalAnswerer answers;
    answers.expect(fillEditor(&seen, typed));
    invoke(window, "openDeviceEditor");

    QCOMPARE(answers.shown().size(), 1);
    const QMap<QString, QString> shown{
        {QStringLiteral("description"), description},
        {QStringLiteral("daddr"), usb ? QStringLiteral("SERIAL123") : QStringLiteral("10.0.0.5")},
        {QStringLiteral("port"), shownPort},
        {QStringLiteral("scrcpy"), QStringLiteral("--turn-screen-off")},
        {QStringLiteral("pulldir"), QStringLiteral("/home/u/pulled")},
        {QStringLiteral("packagename"), QStringLiteral("com.semperpax.spmc16")},
        {QStringLiteral("data_root"), QStringLiteral("/storage/ABCD/")},
        {QStringLiteral("filepath"), QStringLiteral("/files/.spmc")}};
    QCOMPARE(seen.fields, shown);
    QCOMPARE(seen.usb, usb);
    QVERIFY(seen.disableRoot);
    QCOMPARE(seen.osIndex, 0);
    QCOMPARE(seen.media, QStringLiteral("spmcButton"));

    // Worked values: for the USB row the stored row becomes "Phone ü \"new\"|SERIAL123||1|0|...",
    // because the port shown empty is saved empty. The network row keeps 5556 and isusb 0.
    const QString saved = newDescription.isEmpty() ? description : newDescription;
    QCOMPARE(idOf(saved), id);
    QCOMPARE(storedRow(id), saved + QLatin1Char('|') + shown.value(QStringLiteral("daddr")) + QLatin1Char('|')
                                + shownPort + (usb ? QStringLiteral("|1") : QStringLiteral("|0"))
                                + QStringLiteral("|0|/storage/ABCD/|com.semperpax.spmc16|/home/u/pulled|1|/files/.spmc|"
                                                 "--turn-screen-off"));
    // The UPDATE must touch only the edited record.
    QCOMPARE(storedRow(other), otherBefore);
    QCOMPARE(deviceCount(), 2);
    QVERIFY(rowOf(window, saved) >= 0);
    // The last log line must report the UPDATE's success.
    QCOMPARE(env.logLines().last(), QStringLiteral("Query executed successfully for UPDATE"));
}

void TstRecords::savedDeviceIdChangeEndsTheConnection_data()
{
    // Each entry is "field=value"; the value is everything after the first '=', and "port=" clears
    // the port.
    QTest::addColumn<QStringList>("typed");   // field=value for the editor
    QTest::addColumn<QString>("statusBefore");
    QTest::addColumn<QString>("twin");        // another record's address:port, empty: none
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<QStringList>("commands"); // after the editor closed, listings left out
    // The single disconnect of the record's old host:port.
    const QStringList endOld{QStringLiteral("disconnect 10.0.0.5:28191")};
    QTest::newRow("port changed") << QStringList{"port=28192"} << "Connected" << "" << "Disconnected" << endOld;
    QTest::newRow("address changed") << QStringList{"daddr=10.0.0.7"} << "Connected" << "" << "Disconnected" << endOld;
    // The old network id is disconnected, yet the row's status is expected to stay Connected.
    QTest::newRow("now a USB device") << QStringList{"daddr=SERIAL123", "isusb=1", "port="} << "Connected" << ""
                                      << "Connected" << endOld;
    // A new name keeps the same device, so nothing is disconnected.
    QTest::newRow("renamed") << QStringList{"description=TV upstairs"} << "Connected" << "" << "Connected"
                             << QStringList();
    // Blanks around an unchanged port do not count as a new device.
    QTest::newRow("blanks around the same port") << QStringList{"port= 28191 "} << "Connected" << "" << "Connected"
                                                 << QStringList();
    // The other record's row still reaches the device through that connection.
    QTest::newRow("port changed, another record of the old device")
        << QStringList{"port=28192"} << "Connected" << "10.0.0.5:28191" << "Disconnected" << QStringList();
    // With no connection, nothing is disconnected and the status is still expected to read
    // Disconnected.
    QTest::newRow("port changed, not connected") << QStringList{"port=28192"} << "NA" << "" << "Disconnected"
                                                 << QStringList();
}

// A row that names another device after Save was connected to none.
void TstRecords::savedDeviceIdChangeEndsTheConnection()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, statusBefore);
    QFETCH(QString, twin);
    QFETCH(QString, statusAfter);
    QFETCH(QStringList, commands);

    TestEnv env;
    env.addRule(QStringLiteral("^devices$"), kListing);
    MainWindow window;
    // This addDeviceRow form takes the description, address and port. The twin, when given, is
    // split at ':' into address and port.
    const QString id = addDeviceRow(QStringLiteral("TV"), QStringLiteral("10.0.0.5"), QStringLiteral("28191"));
    if (!twin.isEmpty())
        addDeviceRow(QStringLiteral("Twin"), twin.section(QLatin1Char(':'), 0, 0), twin.section(QLatin1Char(':'), 1));
    window.loadDeviceTableX(window.deviceTable);
    // The status is set directly in the table, so the test needs no real connection.
    setStatus(window, QStringLiteral("TV"), statusBefore);
    if (!twin.isEmpty())
        setStatus(window, QStringLiteral("Twin"), QStringLiteral("Connected"));
    window.deviceTable->setCurrentCell(rowOf(window, QStringLiteral("TV")), 0);

    QMap<QString, QString> fields;
    for (const QString &field : typed)
        fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    EditorSeen seen;
    ModalAnswerer answers;
    answers.expect(fillEditor(&seen, fields));
    // Cleared just before opening, so only commands from opening and saving are recorded. The
    // listing runs are removed below because the editor runs one on each open.
    env.clearAdbRuns();
    invoke(window, "openDeviceEditor");
    QCOMPARE(answers.shown().size(), 1);

    // The record is looked up under its typed name when renamed, and under "TV" otherwise.
    const QString description = fields.value(QStringLiteral("description"), QStringLiteral("TV"));
    QCOMPARE(idOf(description), id);
    QCOMPARE(statusOf(window, description), statusAfter);
    QStringList ran = env.adbCommands();
    ran.removeAll(QStringLiteral("devices"));
    QCOMPARE(ran, commands);
    if (!twin.isEmpty()) {
        QCOMPARE(statusOf(window, QStringLiteral("Twin")), QStringLiteral("Connected"));
        // The twin case must end by logging why the connection was kept.
        QCOMPARE(env.logLines().last(), QStringLiteral("Connection kept: 10.0.0.5:28191 is also the device of Twin"));
    }
}

void TstRecords::olderTableGetsTodaysColumns()
{
    // Writes an older schema into the database file before any MainWindow exists, under the
    // separate connection name "old" so the default connection is untouched.
    TestEnv env;
    {
        // A table of an older version, without ostype, disableroot and flag5.
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        old.setDatabaseName(env.settingsDir() + QStringLiteral("vantrel.db"));
        QVERIFY(old.open());
        QSqlQuery make(old);
        QVERIFY(make.exec(QStringLiteral(
            "CREATE TABLE device (Id INTEGER PRIMARY KEY, daddr TEXT, description TEXT NOT NULL UNIQUE, pulldir TEXT, "
            "xbmcpackage TEXT, data_root TEXT, buffermode INTEGER, buffersize TEXT, bufferfactor TEXT, filepath TEXT, "
            "port TEXT, isusb INTEGER, logfilename TEXT, flag1 TEXT, flag2 TEXT, flag3 TEXT, flag4 TEXT)")));
        QVERIFY(make.exec(QStringLiteral("INSERT INTO device (description, daddr, port, isusb, pulldir, xbmcpackage, "
                                         "data_root, filepath) VALUES ('Old box', '10.0.0.5', '5556', 0, '/home/u/in', "
                                         "'org.xbmc.kodi', '/sdcard/', '/files/.kodi')")));
        // The inner scope destroys the query and the database handle before removeDatabase, which
        // Qt requires so that the connection is no longer in use.
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    // Building the window opens the same file; it is expected to add the three missing columns and
    // log each one.
    MainWindow window;
    // Only lines after "Device table already exists" are searched, so the check is about this
    // existing table.
    const QStringList log = linesAfter(env.logLines(), QStringLiteral("Device table already exists"));
    for (const char *column : {"ostype", "disableroot", "flag5"})
        QVERIFY2(log.contains(QStringLiteral("Added column %1 to the device table").arg(QLatin1String(column))),
                 qPrintable(log.join('\n')));
    QString error;
    // The record loads without an error message even though the three new columns are NULL.
    const DeviceRecord record = window.loadDeviceRecord(QStringLiteral("Old box"), &error);
    QCOMPARE(error, QString());
    QCOMPARE(record.daddr + QLatin1Char(':') + record.port, QStringLiteral("10.0.0.5:5556"));
    QCOMPARE(record.pulldir, QStringLiteral("/home/u/in"));
    // The added columns read "null" for the old row: ostype, disableroot and flag5.
    QCOMPARE(storedRow(idOf(QStringLiteral("Old box"))),
             QStringLiteral("Old box|10.0.0.5|5556|0|null|/sdcard/|org.xbmc.kodi|/home/u/in|null|/files/.kodi|null"));

    // New records are written with today's columns.
    EditorSeen seen;
    ModalAnswerer answers;
    answers.expect(fillEditor(&seen, {{QStringLiteral("description"), QStringLiteral("New box")},
                                      {QStringLiteral("scrcpy"), QStringLiteral("--max-size 1024")}}));
    invoke(window, "openNewDeviceEditor");
    QCOMPARE(answers.shown().size(), 1);
    // A record saved after the upgrade fills flag5, the last column, with the "scrcpy" text.
    QVERIFY(storedRow(idOf(QStringLiteral("New box"))).endsWith(QLatin1String("|--max-size 1024")));
}

void TstRecords::refusedWrites_data()
{
    // box is the expected start of the error text. An empty statement means the editor refuses
    // before any SQL is executed.
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("dropTable");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("statement");

    QTest::newRow("new, empty description") << true << "" << false << "Description cannot be empty." << "";
    QTest::newRow("edit, empty description") << false << "" << false << "Description cannot be empty." << "";
    // A taken name on New is refused before SQL. The same clash on Edit reaches the UPDATE and
    // fails on the unique description.
    QTest::newRow("new, taken description") << true << "Other" << false
                                            << "A device with this description already exists." << "";
    QTest::newRow("edit onto another record") << false << "Other" << false << "Failed to update database: "
                                              << "UPDATE device SET ";
    // The table is dropped before the editor opens, so the INSERT fails in the driver.
    QTest::newRow("new, table gone") << true << "Fresh" << true << "Failed to insert into database: "
                                     << "INSERT INTO device ";
}

void TstRecords::refusedWrites()
{
    QFETCH(bool, isNew);
    QFETCH(QString, description);
    QFETCH(bool, dropTable);
    QFETCH(QString, box);
    QFETCH(QString, statement);

    TestEnv env;
    MainWindow window;
    const QString box1 = addDeviceRow({{QStringLiteral("description"), QStringLiteral("Box")},
                                    {QStringLiteral("daddr"), QStringLiteral("10.0.0.5")}});
    const QString other = addDeviceRow({{QStringLiteral("description"), QStringLiteral("Other")},
                                     {QStringLiteral("daddr"), QStringLiteral("10.0.0.6")}});
    // A snapshot of both rows, which a refused write must leave unchanged.
    const QString before = storedRow(box1) + QLatin1Char('/') + storedRow(other);
    window.loadDeviceTableX(window.deviceTable);
    window.deviceTable->setCurrentCell(rowOf(window, QStringLiteral("Box")), 0);
    // Dropped after the table widget was filled, so its two rows remain to be counted.
    if (dropTable)
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE device")));

    EditorSeen seen;
    ModalAnswerer answers;
    answers.expect(fillEditor(&seen, {{QStringLiteral("description"), description},
                                      {QStringLiteral("scrcpy"), QStringLiteral("-m 800")}}));
    // The second expected dialog is the error box, answered with OK.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(window, isNew ? "openNewDeviceEditor" : "openDeviceEditor");

    QCOMPARE(answers.shown().size(), 2);
    const QString shownText = answers.shown()[1].text;
    QVERIFY2(shownText.startsWith(box), qPrintable(shownText));
    expectBox(answers, 1, shownText);
    if (!dropTable)
        QCOMPARE(storedRow(box1) + QLatin1Char('/') + storedRow(other), before);
    // The table is not refilled after a refusal.
    QCOMPARE(window.deviceTable->rowCount(), 2);

    const QStringList log = env.logLines();
    // Validation refusals log the "scrcpy" value last and show the message with nothing appended.
    if (statement.isEmpty()) {
        QCOMPARE(log.last(), QStringLiteral("scrcpy value: -m 800"));
        QCOMPARE(shownText, box);
        return;
    }
    QCOMPARE(log.size() >= 3, true);
    // The tail after the box prefix is the driver's message, which must also appear in the log.
    const QString error = shownText.mid(box.size());
    QVERIFY(!error.isEmpty());
    // The driver's own reason, not what executing an unprepared statement says.
    if (dropTable)
        QVERIFY2(error.contains(QLatin1String("no such table")), qPrintable(error));
    // The last three log lines are the error, the statement text and the bound values, with
    // description before scrcpy.
    QCOMPARE(log[log.size() - 3], QStringLiteral("Query error: ") + error);
    QVERIFY(log[log.size() - 2].startsWith(QStringLiteral("SQL statement: ") + statement));
    QCOMPARE(log.last(), QStringLiteral("Bound values: description=%1, scrcpy=-m 800").arg(description));
}

void TstRecords::deleteDisconnectsByDeviceId_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("usb");
    // An empty id means no disconnect is expected.
    QTest::addColumn<QString>("id"); // what is disconnected; empty: nothing
    QTest::addColumn<QString>("otherAddress"); // of the record "Tom's", on port 5555
    QTest::addColumn<QString>("kept");         // the connection another record still names
    const QString other = QStringLiteral("10.0.0.6");
    // adb refuses an id without a host; nothing else is named by it.
    QTest::newRow("no address") << "" << "" << false << ":5555" << other << "";
    // A USB record is not disconnected.
    QTest::newRow("usb") << "SERIAL123" << "5555" << true << "" << other << "";
    QTest::newRow("network, no port") << "10.0.0.5" << "" << false << "10.0.0.5:5555" << other << "";
    // The address alone would end the connection of a device on 10.0.0.5:5555.
    QTest::newRow("network, port 5556") << "10.0.0.5" << "5556" << false << "10.0.0.5:5556" << other << "";
    // Its row goes on reaching the device through the same connection.
    QTest::newRow("another record of the same device") << "10.0.0.5" << "" << false << "" << "10.0.0.5 "
                                                       << "10.0.0.5:5555";
}

void TstRecords::deleteDisconnectsByDeviceId()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, usb);
    QFETCH(QString, id);
    QFETCH(QString, otherAddress);
    QFETCH(QString, kept);

    TestEnv env;
    // disconnect answers with a no-such-device error. The record is still expected to be deleted,
    // and the reply appears in the log.
    env.addRule(QStringLiteral("^disconnect "), QStringLiteral("error: no such device '") + id + "'\n", 1);
    MainWindow window;
    const QString description = QStringLiteral("Tom's \"TV\"; ü");
    addDeviceRow({{QStringLiteral("description"), description},
               {QStringLiteral("daddr"), address},
               {QStringLiteral("port"), port},
               {QStringLiteral("isusb"), usb ? 1 : 0}});
    // "Tom's" is a prefix of the deleted description, so its survival shows that Delete matches
    // the exact description.
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Tom's")}, {QStringLiteral("daddr"), otherAddress},
                  {QStringLiteral("port"), QStringLiteral("5555")}});
    window.loadDeviceTableX(window.deviceTable);
    window.deviceTable->setCurrentCell(rowOf(window, description), 0);
    // Only commands run by Delete are recorded.
    env.clearAdbRuns();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    invoke(window, "delRecordButton_clicked");

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].title, QString());
    // The question repeats the description verbatim, quotes and all.
    QCOMPARE(answers.shown()[0].text, QStringLiteral("Delete ") + description + QLatin1Char('?'));
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Question);
    QCOMPARE(answers.shown()[0].buttons, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
    QCOMPARE(env.adbCommands(), id.isEmpty() ? QStringList() : QStringList{QStringLiteral("disconnect ") + id});
    QVERIFY(idOf(description).isEmpty());
    QVERIFY(!idOf(QStringLiteral("Tom's")).isEmpty());
    QCOMPARE(rowOf(window, description), -1);
    // Only the other record's row remains after the reload.
    QCOMPARE(window.deviceTable->rowCount(), 1);
    const QStringList log = env.logLines();
    if (!kept.isEmpty()) {
        QCOMPARE(log.mid(log.size() - 2),
                 QStringList({QStringLiteral("Connection kept: ") + kept + QStringLiteral(" is also the device of Tom's"),
                              description + QStringLiteral(" is deleted")}));
        return;
    }
    if (id.isEmpty()) {
        QVERIFY(!env.logText().contains(QLatin1String("disconnect")));
        QCOMPARE(log.last(), description + QStringLiteral(" is deleted"));
        return;
    }
    // Traced for an id: the reply line, an empty line, "disconnect: " with the id, then the
    // deletion line.
    QCOMPARE(log.mid(log.size() - 4),
             QStringList({QStringLiteral("error: no such device '") + id + "'", QString(),
                          QStringLiteral("disconnect: ") + id, description + QStringLiteral(" is deleted")}));
}

void TstRecords::deleteAnsweredNo()
{
    TestEnv env;
    MainWindow window;
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Box")}});
    window.loadDeviceTableX(window.deviceTable);
    window.deviceTable->setCurrentCell(0, 0);
    env.clearAdbRuns();

    ModalAnswerer answers;
    // Answering No must leave the record, the table row and adb untouched.
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    invoke(window, "delRecordButton_clicked");
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].text, QStringLiteral("Delete Box?"));
    QCOMPARE(deviceCount(), 1);
    QCOMPARE(window.deviceTable->rowCount(), 1);
    QCOMPARE(env.adbCommands(), QStringList());
}

void TstRecords::eraseThenNew()
{
    TestEnv env;
    MainWindow window;
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Box")}});
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Ad hoc")}, {QStringLiteral("daddr"), QStringLiteral("10.0.0.9")}});
    window.loadDeviceTableX(window.deviceTable);

    ModalAnswerer answers;
    // The first Erase is answered No and must keep both records.
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    invoke(window, "on_Erase_vanTrel_database_triggered");
    QCOMPARE(deviceCount(), 2);

    // Starts at the window, so the check below also fails if the box is never handed over.
    QWidget *parentOfBox = &window;
    answers.expect(ModalAnswerer::run([&](QWidget *box) {
        parentOfBox = box->parentWidget();
        ModalAnswerer::press(QMessageBox::Yes)(box);
    }));
    invoke(window, "on_Erase_vanTrel_database_triggered");
    // The erase question is expected to have no parent widget.
    QCOMPARE(parentOfBox, nullptr);
    QCOMPARE(answers.shown().size(), 2);
    for (const ShownDialog &shown : answers.shown()) {
        QCOMPARE(shown.title, QString());
        QCOMPARE(shown.text, QStringLiteral("Erase device database?"));
        QCOMPARE(shown.informativeText,
                 QStringLiteral("WARNING: This action will delete all device records. Are you sure you want to proceed?"));
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.buttons, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
    }
    QCOMPARE(deviceCount(), 0);
    QCOMPARE(window.deviceTable->rowCount(), 0);
    const QStringList log = env.logLines();
    // Erase ends by recreating the table and confirming it.
    QCOMPARE(log.mid(log.size() - 2), QStringList({QStringLiteral("Successfully created new device table"),
                                                    QStringLiteral("Device table creation confirmed")}));

    // A reload after Erase finds an empty table.
    invoke(window, "on_actionReload_devices_triggered");
    QCOMPARE(window.deviceTable->rowCount(), 0);

    EditorSeen seen;
    // "Box" was erased, so New may reuse its description; the unique check no longer sees the old
    // row.
    answers.expect(fillEditor(&seen, {{QStringLiteral("description"), QStringLiteral("Box")}}));
    invoke(window, "openNewDeviceEditor");
    QCOMPARE(answers.shown().size(), 3);
    QVERIFY(!idOf(QStringLiteral("Box")).isEmpty());
    QCOMPARE(window.deviceTable->rowCount(), 1);
}

void TstRecords::lockedDatabase()
{
    TestEnv env;
    {
        // The first window creates the database and the Box record, and is destroyed before the
        // lock is taken.
        MainWindow first;
        addDeviceRow({{QStringLiteral("description"), QStringLiteral("Box")}, {QStringLiteral("daddr"), QStringLiteral("10.0.0.5")}});
    }
    {
        // Another program holds the database in an exclusive transaction.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(env.settingsDir() + QStringLiteral("vantrel.db"));
        QVERIFY(other.open());
        // The exclusive transaction on the same file makes reads and writes through the window's
        // connection fail as locked.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));

        ModalAnswerer answers;
        // Registered before the window is built, because the read error appears while the
        // constructor runs.
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        MainWindow window;
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY2(answers.shown()[0].text.startsWith(QStringLiteral("Failed to read database: database is locked")),
                 qPrintable(answers.shown()[0].text));
        expectBox(answers, 0, answers.shown()[0].text);

        EditorSeen seen;
        answers.expect(fillEditor(&seen, {{QStringLiteral("description"), QStringLiteral("Fresh")}}));
        // Saving "Fresh" is refused with a second error box, making three dialogs in all.
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        invoke(window, "openNewDeviceEditor");
        QCOMPARE(answers.shown().size(), 3);
        QVERIFY2(answers.shown()[2].text.startsWith(QStringLiteral("Failed to insert into database: database is locked")),
                 qPrintable(answers.shown()[2].text));
        expectBox(answers, 2, answers.shown()[2].text);

        // Once the other program lets go, the table shows what the database holds.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        invoke(window, "on_actionReload_devices_triggered");
        QCOMPARE(answers.shown().size(), 3);
        QCOMPARE(window.deviceTable->rowCount(), 1);
        QCOMPARE(window.deviceTable->item(0, 0)->text(), QStringLiteral("Box"));
        // Closed inside the scope so the handle is gone before removeDatabase.
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

void TstRecords::refusedStatementsReachTheUser_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("reason");
    // Rows left in the table widget: the dropped-table reload empties it, and the other cases keep
    // both rows.
    QTest::addColumn<int>("rowsAfter");

    const QString readOnly = QStringLiteral("read-only");
    const QString dropped = QStringLiteral("table dropped");
    const QString locked = QStringLiteral("attempt to write a readonly database");
    const QString noTable = QStringLiteral("no such table: device");
    QTest::newRow("read-only, Delete") << readOnly << "Delete" << "Failed to delete from database: " << locked << 2;
    QTest::newRow("read-only, Erase") << readOnly << "Erase" << "Failed to erase database: " << locked << 2;
    QTest::newRow("read-only, ad hoc Connect") << readOnly << "ad hoc" << "Failed to insert temporary device: " << locked << 2;
    // The record to delete names the connection to end: unread, nothing is done.
    QTest::newRow("table dropped, Delete") << dropped << "Delete" << "Failed to read database: " << noTable << 2;
    QTest::newRow("table dropped, Reload") << dropped << "Reload" << "Failed to read database: " << noTable << 0;
}

void TstRecords::refusedStatementsReachTheUser()
{
    QFETCH(QString, fault);
    QFETCH(QString, action);
    QFETCH(QString, box);
    QFETCH(QString, reason);
    QFETCH(int, rowsAfter);

    TestEnv env;
    MainWindow window;
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Box")}, {QStringLiteral("daddr"), QStringLiteral("10.0.0.5")}});
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Other")}, {QStringLiteral("daddr"), QStringLiteral("10.0.0.6")}});
    window.loadDeviceTableX(window.deviceTable);
    window.deviceTable->setCurrentCell(rowOf(window, QStringLiteral("Box")), 0);
    if (fault == QLatin1String("read-only")) {
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        // Reopens the default connection in SQLite read-only mode, so every write fails while
        // reads still work.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
    } else {
        // Dropped after loading, so reads fail with no such table while the widget keeps its rows.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE device")));
    }
    // Commands from here on show whether Delete disconnected anything.
    env.clearAdbRuns();

    ModalAnswerer answers;
    // A record that cannot be read is refused before the question.
    const bool asks = (action == QLatin1String("Delete") && fault == QLatin1String("read-only"))
                      || action == QLatin1String("Erase");
    if (asks)
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    if (action == QLatin1String("Delete")) {
        invoke(window, "delRecordButton_clicked");
    } else if (action == QLatin1String("Erase")) {
        invoke(window, "on_Erase_vanTrel_database_triggered");
    } else if (action == QLatin1String("Reload")) {
        invoke(window, "on_actionReload_devices_triggered");
    } else {
        // An address in the ad hoc field makes Connect try to insert a temporary record, which the
        // read-only database refuses.
        window.adhocEdit->setText(QStringLiteral("10.0.0.9"));
        invoke(window, "connButton_clicked");
    }

    // The error box follows the question when one was asked.
    const int index = asks ? 1 : 0;
    QVERIFY(answers.shown().size() > index);
    const QString shown = answers.shown()[index].text;
    QVERIFY2(shown.startsWith(box + reason), qPrintable(shown));
    expectBox(answers, index, shown);
    // No dialog beyond the expected ones appeared, such as a second error box.
    QVERIFY(!answers.sawUnexpected());
    QCOMPARE(window.deviceTable->rowCount(), rowsAfter);
    // A refused action must never log a deletion.
    QVERIFY(!env.logText().contains(QLatin1String(" is deleted")));
    if (action == QLatin1String("Delete"))
        QCOMPARE(env.adbCommands(), QStringList()); // nothing disconnected either
    // Connect ends with the refusal: the row current now is another device.
    if (action == QLatin1String("ad hoc")) {
        // Only the error box may appear for Connect, and no adb command may follow it.
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(env.adbCommands(), QStringList());
    }
}

// QTEST_MAIN builds the application object and runs the private slots in declaration order. The
// moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstRecords)
#include "tst_records.moc"
