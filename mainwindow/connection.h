#pragma once

#include <QString>

class QTableWidget;

// Runs one adb command line that may hang (a connect to an unreachable
// address): the process is ended after 5000 ms. Returns the merged output,
// empty when the process did not start.
QString runConnectProcess(const QString &command);

// Runs adb disconnect for a device id (address:port for a network device: the
// address alone names only a device on 5555) and logs adb's answer and
// "disconnect: " + id.
void disconnectDevice(const QString &id);

// The row of the device table that holds the record with this id, or -1.
// Runs of adb process events, so a row may move or vanish meanwhile; callers
// look it up again afterwards instead of keeping a row number or an item.
int tableRowOfRecord(const QTableWidget *table, const QString &recordId);
