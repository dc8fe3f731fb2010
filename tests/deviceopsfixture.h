#pragma once
// Set-up shared by the device-operation tests: saved device rows, one of them
// connected and selected, and the parts of the fake adb's record that belong
// to the action under test.

#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "testenv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QVariant>

struct DeviceRow {
    DeviceRow(const QString &description, const QString &address, const QString &port = QString(),
              bool usb = false, const QString &flag5 = QString())
        : description(description), address(address), port(port), usb(usb), flag5(flag5)
    {
    }
    QString description;
    QString address;
    QString port;
    bool usb;
    QString flag5;
};

inline bool addDevice(const DeviceRow &row)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb, flag5) "
                                 "VALUES (:description, :daddr, :port, :isusb, :flag5)"));
    query.bindValue(QStringLiteral(":description"), row.description);
    query.bindValue(QStringLiteral(":daddr"), row.address);
    query.bindValue(QStringLiteral(":port"), row.port);
    query.bindValue(QStringLiteral(":isusb"), row.usb ? 1 : 0);
    query.bindValue(QStringLiteral(":flag5"), row.flag5);
    if (!query.exec())
        qWarning() << "insert failed:" << query.lastError().text();
    return query.numRowsAffected() == 1;
}

// Adds the row, reloads the table and marks the row connected and current.
inline bool addConnectedDevice(MainWindow &window, const DeviceRow &row)
{
    if (!addDevice(row))
        return false;
    window.loadDeviceTableX(window.deviceTable);
    for (int r = 0; r < window.deviceTable->rowCount(); ++r) {
        if (window.deviceTable->item(r, 0)->text() == row.description) {
            window.deviceTable->item(r, 2)->setText(QStringLiteral("Connected"));
            window.deviceTable->setCurrentCell(r, 0);
            return true;
        }
    }
    return false;
}

// The adb runs of the action: the server's "devices" polls left out.
inline QStringList deviceCommands(const TestEnv &env)
{
    QStringList commands;
    for (const QString &command : env.adbCommands()) {
        if (command != QLatin1String("devices"))
            commands << command;
    }
    return commands;
}

// Log lines written after `from` lines existed.
inline QStringList logLinesSince(const TestEnv &env, int from)
{
    return env.logLines().mid(from);
}

// A window with one connected, selected network device and nothing recorded
// yet: the fake adb's runs and the log start after it was set up.
struct ConnectedWindow {
    explicit ConnectedWindow(const DeviceRow &row = DeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5")))
    {
        ready = addConnectedDevice(window, row);
        env.clearAdbRuns();
        logStart = env.logLines().size();
    }
    bool run(const char *slot) { return QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection); }
    QStringList newLogLines() const { return logLinesSince(env, logStart); }

    TestEnv env;
    MainWindow window;
    bool ready = false;
    int logStart = 0;
};
