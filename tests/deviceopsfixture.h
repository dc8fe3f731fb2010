#pragma once
// A main window with saved devices, one of them connected and selected, for the
// device-operation tests.

#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "testenv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTableWidget>
#include <QtTest>

struct TestDevice {
    QString description;
    QString address;
    QString port;
    bool usb = false;
    QString pulldir;
};

// Saves the device, reloads the table, marks its row "Connected" and selects it.
inline void connectDevice(MainWindow &window, const TestDevice &device)
{
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb, pulldir) VALUES (?, ?, ?, ?, ?)"));
    insert.addBindValue(device.description);
    insert.addBindValue(device.address);
    insert.addBindValue(device.port);
    insert.addBindValue(device.usb ? 1 : 0);
    insert.addBindValue(device.pulldir);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));

    QTableWidget *table = window.deviceTable;
    window.loadDeviceTableX(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == device.description) {
            table->item(row, 2)->setText(QStringLiteral("Connected"));
            table->setCurrentCell(row, 0);
            return;
        }
    }
    QFAIL("device row not found");
}

// The runs of the fake adb whose joined arguments contain `part`.
inline QStringList adbCommandsWith(const TestEnv &env, const QString &part)
{
    QStringList found;
    for (const QString &command : env.adbCommands())
        if (command.contains(part))
            found << command;
    return found;
}
