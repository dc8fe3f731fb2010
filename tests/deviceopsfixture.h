#pragma once
// Set-up shared by the device-operation tests: saved device rows, one of them
// connected and selected, and the parts of the fake adb's record that belong
// to the action under test.

#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "devicerows.h"
#include "testenv.h"
#include "windowsteps.h"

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

// Adds the row, reloads the table and marks the row connected and current.
inline bool addConnectedDevice(MainWindow &window, const DeviceRow &row)
{
    addDeviceRow(QVariantMap{{QStringLiteral("description"), row.description},
                             {QStringLiteral("daddr"), row.address},
                             {QStringLiteral("port"), row.port},
                             {QStringLiteral("isusb"), row.usb ? 1 : 0},
                             {QStringLiteral("flag5"), row.flag5}});
    window.loadDeviceTableX(window.deviceTable);
    const int r = rowOf(window, row.description);
    if (r < 0)
        return false;
    window.deviceTable->item(r, 2)->setText(QStringLiteral("Connected"));
    window.deviceTable->setCurrentCell(r, 0);
    return true;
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
    void run(const char *slot) { invoke(window, slot); }
    QStringList newLogLines() const { return logLinesSince(env, logStart); }

    TestEnv env;
    MainWindow window;
    bool ready = false;
    int logStart = 0;
};
