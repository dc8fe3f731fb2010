/*
 * Inserts rows into the device table over the default database connection; the column list comes
 * from the map keys, and each value is bound to a positional placeholder.
 */
#include "devicerows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

QString addDeviceRow(const QVariantMap &columns)
{
    const QStringList names = columns.keys();
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query;
    // Column names go into the SQL text unbound, so every key must be a real column name; values
    // are bound below in the same key order.
    query.prepare(QStringLiteral("INSERT INTO device (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const QString &name : names)
        query.addBindValue(columns.value(name));
    if (!query.exec())
        qFatal("cannot add a device row: %s", qPrintable(query.lastError().text()));
    return query.lastInsertId().toString();
}

QString addDeviceRow(const QString &description, const QString &address, const QString &port, bool usb)
{
    // isusb is stored as 1 or 0, not as a bool.
    return addDeviceRow(QVariantMap{{QStringLiteral("description"), description},
                                    {QStringLiteral("daddr"), address},
                                    {QStringLiteral("port"), port},
                                    {QStringLiteral("isusb"), usb ? 1 : 0}});
}
