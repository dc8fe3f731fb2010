// The device database: loading, creating and deleting records.
#include "mainwindow/mainwindow.h"

#include "core/devicerecord.h"
#include "core/logfile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

const QString deviceTableStatement = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS device (Id INTEGER PRIMARY KEY, daddr TEXT, description TEXT NOT NULL UNIQUE, "
    "pulldir TEXT, xbmcpackage TEXT, data_root TEXT, buffermode INTEGER, buffersize TEXT, bufferfactor TEXT, "
    "filepath TEXT, port TEXT, isusb INTEGER, ostype TEXT, logfilename TEXT, disableroot INTEGER, flag1 TEXT, "
    "flag2 TEXT, flag3 TEXT, flag4 TEXT, flag5 TEXT)");

namespace {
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
    return QString::number(ok ? number : -1);
}

bool truthValue(const QVariant &value)
{
    if (value.isNull())
        return false;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        return number != 0;
    return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
} // namespace

DeviceRecord MainWindow::loadDeviceRecord(const QString &description)
{
    DeviceRecord record;
    QSqlQuery query;
    const QString statement = QStringLiteral(
        "SELECT Id, daddr, pulldir, xbmcpackage, data_root, buffermode, buffersize, bufferfactor, description, "
        "filepath, port, isusb, disableroot, flag1, flag2, ostype, flag5 FROM device WHERE description = :description");
    query.prepare(statement);
    query.bindValue(QStringLiteral(":description"), description);
    if (!query.exec()) {
        logfile(statement);
        logfile(QStringLiteral("SqLite error:") + errorText(query.lastError()));
        logfile(QStringLiteral("SqLite error code:") + errorNumber(query.lastError()));
        return record;
    }
    while (query.next()) {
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
        record.isusb = truthValue(query.value("isusb"));
        record.disableroot = truthValue(query.value("disableroot"));
        record.flag1 = truthValue(query.value("flag1"));
        record.flag2 = truthValue(query.value("flag2"));
        record.ostype = text("ostype");
        record.flag5 = text("flag5");
    }
    return record;
}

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
        logfile(QStringLiteral("Device table already exists"));
        return;
    }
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
