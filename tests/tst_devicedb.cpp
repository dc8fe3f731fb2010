// The device table as other programs and older versions leave it: columns
// added while another program writes for a moment, and flags stored as text.
#include "core/devicerecord.h"
#include "mainwindow/connection.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "devicerows.h"
#include "testenv.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

namespace {

// Pulls the raw SQLite connection out of Qt's driver handle; any driver whose handle is not a
// "sqlite3*" yields null, so the test stops at its check rather than dereferencing a foreign
// pointer.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

// The other program: it lets go of its write as soon as the program waits for it.
struct Writer {
    QSqlDatabase db;
    int waits = 0;
    bool released = false;
};

// Installed as SQLite's busy handler, so it runs on the main connection each time a statement
// finds the writer's lock; the first call commits the writer, later calls only count.
int letWriterGo(void *data, int)
{
    auto *writer = static_cast<Writer *>(data);
    ++writer->waits;
    if (!writer->released)
        writer->released = QSqlQuery(writer->db).exec(QStringLiteral("COMMIT"));
    // Nonzero tells SQLite to retry the blocked statement; zero, left only when COMMIT failed,
    // makes that statement fail as busy.
    return writer->released ? 1 : 0;
}

} // namespace

class TstDeviceDb : public QObject
{
    Q_OBJECT

private slots:
    void columnsAddedWhileAnotherProgramWrites();
    void usbFlagReadOneWay_data();
    void usbFlagReadOneWay();
};

// The old layout lacks ostype, disableroot and flag5, so createTables must alter the table while a
// second connection holds a write transaction.
void TstDeviceDb::columnsAddedWhileAnotherProgramWrites()
{
    TestEnv env;
    MainWindow window;
    QSqlDatabase db = QSqlDatabase::database();
    // The table of an older version, with a record in it.
    QSqlQuery make(db);
    // The window already made a table of today's layout; it is replaced by the old one.
    QVERIFY(make.exec(QStringLiteral("DROP TABLE device")));
    QVERIFY(make.exec(QStringLiteral(
        "CREATE TABLE device (Id INTEGER PRIMARY KEY, daddr TEXT, description TEXT NOT NULL UNIQUE, pulldir TEXT, "
        "xbmcpackage TEXT, data_root TEXT, buffermode INTEGER, buffersize TEXT, bufferfactor TEXT, filepath TEXT, "
        "port TEXT, isusb INTEGER, logfilename TEXT, flag1 TEXT, flag2 TEXT, flag3 TEXT, flag4 TEXT)")));
    QVERIFY(make.exec(QStringLiteral("INSERT INTO device (description, daddr, port, isusb) "
                                     "VALUES ('Old box', '10.0.0.5', '5556', 0)")));
    // Resets the statement so no query stays active on the main connection while the writer takes
    // its lock.
    make.finish();

    {
        Writer writer;
        writer.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.db.setDatabaseName(db.databaseName());
        QVERIFY(writer.db.open());
        // BEGIN IMMEDIATE takes the write lock at once, so the main connection's ALTER TABLE
        // statements have to wait for it.
        QVERIFY(QSqlQuery(writer.db).exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(QSqlQuery(writer.db).exec(QStringLiteral("UPDATE device SET pulldir = '/home/u/in'")));
        sqlite3 *handle = handleOf(db);
        QVERIFY(handle);
        // Setting a busy handler clears any busy timeout the connection had, so only letWriterGo
        // decides how the wait ends.
        sqlite3_busy_handler(handle, letWriterGo, &writer);
        // Only log lines written from here on belong to createTables.
        const int logStart = env.logLines().size();

        window.createTables();

        // Putting a timeout back removes the handler, whose pointer to writer would dangle once
        // this block ends.
        sqlite3_busy_timeout(handle, 5000);
        const QStringList log = env.logLines().mid(logStart);
        QVERIFY2(writer.released, qPrintable(log.join('\n')));
        for (const char *column : {"ostype", "disableroot", "flag5"})
            QVERIFY2(log.contains(QStringLiteral("Added column %1 to the device table").arg(QLatin1String(column))),
                     qPrintable(log.join('\n')));
        writer.db.close();
    }
    // Runs after the block so the writer's connection object is gone before its name is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));

    // Every read names today's columns.
    QString error;
    // pulldir shows the writer's committed update survived the column changes; ostype stays empty
    // for the old row.
    const DeviceRecord record = window.loadDeviceRecord(QStringLiteral("Old box"), &error);
    QCOMPARE(error, QString());
    QCOMPARE(record.pulldir, QStringLiteral("/home/u/in"));
    QCOMPARE(record.ostype, QString());
}

void TstDeviceDb::usbFlagReadOneWay_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("usb");
    // Flags stored as integers, as text in either case, as numeric text and as NULL.
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("text TRUE") << QVariant(QStringLiteral("TRUE")) << true;
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("null") << QVariant() << false;
}

// The record loader, the device table and the list of network devices read
// the flag alike: a device is USB everywhere or nowhere.
void TstDeviceDb::usbFlagReadOneWay()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, usb);

    TestEnv env;
    MainWindow window;
    // The returned id is matched below against each network device's recordId.
    const QString id = addDeviceRow({{QStringLiteral("description"), QStringLiteral("Cable box")},
                                     {QStringLiteral("daddr"), QStringLiteral("G070VM1234")},
                                     {QStringLiteral("isusb"), stored}});
    window.loadDeviceTableX(window.deviceTable);

    QCOMPARE(window.loadDeviceRecord(QStringLiteral("Cable box")).isusb, usb);
    QCOMPARE(window.deviceTable->rowCount(), 1);
    // Column 0 carries the flag under Qt::UserRole + 1, and column 1 reads "USB" only for USB
    // devices.
    QCOMPARE(window.deviceTable->item(0, 0)->data(Qt::UserRole + 1).toBool(), usb);
    QCOMPARE(window.deviceTable->item(0, 1)->text() == QLatin1String("USB"), usb);
    bool listed = false;
    for (const NetworkDevice &device : networkDevices())
        listed = listed || device.recordId == id;
    // A USB device must be missing from the network list, and any other device must be in it.
    QCOMPARE(listed, !usb);
}

QTEST_MAIN(TstDeviceDb)
#include "tst_devicedb.moc"
