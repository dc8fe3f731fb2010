// The device database: loading, creating and deleting records.
#include "mainwindow/mainwindow.h"

#include "core/devicerecord.h"
#include "core/logfile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QVariant>

// Also the source of the column list that addMissingColumns adds to older tables. A new plain
// column added here therefore reaches old databases too, as long as it is written as "name TYPE".
const QString deviceTableStatement = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS device (Id INTEGER PRIMARY KEY, daddr TEXT, description TEXT NOT NULL UNIQUE, "
    "pulldir TEXT, xbmcpackage TEXT, data_root TEXT, buffermode INTEGER, buffersize TEXT, bufferfactor TEXT, "
    "filepath TEXT, port TEXT, isusb INTEGER, ostype TEXT, logfilename TEXT, disableroot INTEGER, flag1 TEXT, "
    "flag2 TEXT, flag3 TEXT, flag4 TEXT, flag5 TEXT)");

namespace {
// Returns one row exactly when the device table exists.
const QString deviceTableCheck =
    QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='device';");

QString errorText(const QSqlError &error)
{
    return error.text();
}

QString errorNumber(const QSqlError &error)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    // A native code that is not a number is reported as -1.
    return QString::number(ok ? number : -1);
}

// The plain columns of today's table, as "name TYPE" (the key columns cannot
// be added to an existing table).
QStringList addableColumns()
{
    // Takes the text between the first '(' and the last ')' and splits it on commas, which only
    // works while no column definition holds a comma itself.
    const int open = deviceTableStatement.indexOf(QLatin1Char('('));
    const QString body = deviceTableStatement.mid(open + 1, deviceTableStatement.lastIndexOf(QLatin1Char(')')) - open - 1);
    QStringList columns;
    for (const QString &column : body.split(QLatin1Char(','))) {
        // Only two-word definitions are kept. "daddr TEXT" stays, while "Id INTEGER PRIMARY KEY"
        // and "description TEXT NOT NULL UNIQUE" have more words and are left out.
        if (column.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() == 2)
            columns << column.trimmed();
    }
    return columns;
}

// A table made by an older version lacks later columns, and every statement
// that names one fails: they are added, empty.
void addMissingColumns(QSqlDatabase &db)
{
    QSqlQuery info(db);
    if (!info.exec(QStringLiteral("PRAGMA table_info(device)"))) {
        logfile(QStringLiteral("Error reading the device table's columns: ") + errorText(info.lastError()));
        return;
    }
    QSet<QString> present;
    while (info.next())
        present.insert(info.value(1).toString().toLower());
    info.finish();
    for (const QString &column : addableColumns()) {
        // The first word of the definition is the column name.
        const QString name = column.section(QLatin1Char(' '), 0, 0);
        if (present.contains(name.toLower()))
            continue;
        QSqlQuery add(db);
        if (!add.exec(QStringLiteral("ALTER TABLE device ADD COLUMN ") + column)) {
            // The next ones would fail for the same reason.
            logfile(QStringLiteral("Error adding column ") + name + QStringLiteral(": ") + errorText(add.lastError()));
            return;
        }
        logfile(QStringLiteral("Added column ") + name + QStringLiteral(" to the device table"));
    }
}

} // namespace

// Numbers and numeric text go by their value: 1, "2" and 0.5 give true, while 0 and "0" give
// false. Any other text is true only when it is "true" in any case, so "yes" and the empty text
// give false.
bool recordFlag(const QVariant &value)
{
    if (value.isNull())
        return false;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        return number != 0;
    return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Uses the default connection, since the QSqlQuery is given no database. On a failed query or when
// no row matches, the method returns a DeviceRecord with its defaults, and error says which of the
// two happened.
DeviceRecord MainWindow::loadDeviceRecord(const QString &description, QString *error)
{
    if (error)
        error->clear();
    DeviceRecord record;
    QSqlQuery query;
    const QString statement = QStringLiteral(
        "SELECT Id, daddr, pulldir, xbmcpackage, data_root, buffermode, buffersize, bufferfactor, description, "
        "filepath, port, isusb, disableroot, flag1, flag2, ostype, flag5 FROM device WHERE description = :description");
    // A statement that could not be prepared (a locked database) keeps the
    // driver's reason; executing it anyway would only report a parameter mismatch.
    bool read = query.prepare(statement);
    if (read) {
        query.bindValue(QStringLiteral(":description"), description);
        read = query.exec();
    }
    if (!read) {
        logfile(statement);
        logfile(QStringLiteral("SqLite error:") + errorText(query.lastError()));
        logfile(QStringLiteral("SqLite error code:") + errorNumber(query.lastError()));
        if (error)
            *error = QStringLiteral("Failed to read database: ") + errorText(query.lastError());
        return record;
    }
    bool found = false;
    // The description column is UNIQUE, so at most one row matches.
    while (query.next()) {
        found = true;
        // Columns are read by name, so the order of the SELECT list does not matter. Text columns
        // are copied as they are, and the flag columns go through recordFlag.
        auto text = [&](const char *column) { return query.value(column).toString(); };
        record.Id = query.value("Id").toInt();
        record.daddr = text("daddr");
        record.pulldir = text("pulldir");
        record.xbmcpackage = text("xbmcpackage");
        record.data_root = text("data_root");
        record.buffermode = query.value("buffermode").toInt();
        record.buffersize = text("buffersize");
        record.bufferfactor = text("bufferfactor");
        record.description = text("description");
        record.filepath = text("filepath");
        record.port = text("port");
        record.isusb = recordFlag(query.value("isusb"));
        record.disableroot = recordFlag(query.value("disableroot"));
        record.flag1 = recordFlag(query.value("flag1"));
        record.flag2 = recordFlag(query.value("flag2"));
        record.ostype = text("ostype");
        record.flag5 = text("flag5");
    }
    // When no row matches, the default-filled record is still returned; only error tells this case
    // apart from a found record.
    if (!found && error)
        *error = QStringLiteral("Device record not found: ") + description;
    return record;
}

// Works on the default connection, which must already be open. An existing table only gets its
// missing columns; otherwise the table is created and then checked for again. Every outcome is
// only logged.
void MainWindow::createTables()
{
    logfile(QStringLiteral("Attempting to create tables for: ") + settingsDir + QStringLiteral("vantrel.db"));
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.isOpen()) {
        logfile(QStringLiteral("Error: Database not open"));
        return;
    }
    logfile(QStringLiteral("Database opened successfully: ") + db.databaseName());

    QSqlQuery check(db);
    if (check.exec(deviceTableCheck) && check.next()) {
        // A statement left open keeps this connection reading: a write of
        // another program then fails the ALTERs at once instead of letting
        // them wait for it as every other statement does.
        check.finish();
        logfile(QStringLiteral("Device table already exists"));
        addMissingColumns(db);
        return;
    }
    // No row and no error means the table is absent. An error means the check itself failed, and
    // then nothing is created.
    if (check.lastError().isValid()) {
        logfile(QStringLiteral("Error checking for device table: ") + errorText(check.lastError()));
        return;
    }

    QSqlQuery create(db);
    if (create.exec(deviceTableStatement)) {
        logfile(QStringLiteral("Successfully created new device table"));
        QSqlQuery confirm(db);
        if (confirm.exec(deviceTableCheck) && confirm.next())
            logfile(QStringLiteral("Device table creation confirmed"));
        else
            logfile(QStringLiteral("Error: Device table not found after creation attempt"));
        return;
    }
    logfile(QStringLiteral("SQL statement: ") + deviceTableStatement);
    logfile(QStringLiteral("SQLite error: ") + errorText(create.lastError()));
    logfile(QStringLiteral("SQLite error code: ") + errorNumber(create.lastError()));
    logfile(QStringLiteral("Database file path: ") + db.databaseName());
}

// A description that matches no row still gives true, because the statement ran. The result
// reports only whether the DELETE could be prepared and executed.
bool MainWindow::deleteRecord(QString descrip, QString *error)
{
    QSqlQuery query;
    bool deleted = query.prepare(QStringLiteral("DELETE FROM device WHERE description = :description"));
    if (deleted) {
        query.bindValue(QStringLiteral(":description"), descrip);
        deleted = query.exec();
    }
    if (!deleted && error)
        *error = errorText(query.lastError());
    return deleted;
}
