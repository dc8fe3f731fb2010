#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;
struct DeviceRecord;

// Runs one adb command line that may hang (a connect to an unreachable
// address): the process is ended after 5000 ms. Returns the merged output,
// empty when the process did not start.
QString runConnectProcess(const QString &command);

// Whether the device id of a record names a device: USB, or a plain port
// (isPlainPort). When not, "Invalid port: " + the port is logged and, with a
// parent, shown; nothing may then be sent to adb for the record.
bool portNamesDevice(const DeviceRecord &record, QWidget *parent);

// What adb's answer to "connect" says. adb echoes the address, and a host name
// may hold one of the words ("myoffline.lan"): they are looked for with the
// address taken out.
enum class ConnectAnswer { Unauthorized, Offline, Connected, Failed };
ConnectAnswer judgeConnectAnswer(const QString &output, const QString &address);
// What adb's answer to "get-state" says of the device with this id: Connected
// only for "device" on a line of its own (the id taken out, as above).
ConnectAnswer judgeDeviceState(const QString &output, const QString &id);

// Whether an address made only of numbers has one with a leading zero, which
// adb reads as octal or hex: another address than the one the user sees.
bool numberWithLeadingZero(const QString &address);
// Whether the address is made of numbers that adb reads as another address
// than the one shown: a leading zero, fewer or more than four numbers, or one
// past 255.
bool namesAnotherAddress(const QString &address);

// The network records and the device id each names.
struct NetworkDevice {
    QString recordId;
    QString description;
    QString id;
};
// `read` tells whether the table could be read.
QList<NetworkDevice> networkDevices(bool *read = nullptr);
// The descriptions of the network records that name this device id.
QStringList recordsNamingDevice(const QString &id);
// Sets the status of every row whose record names this device id.
void setStatusOfDeviceRows(QTableWidget *table, const QString &id, const QString &status);
// Disconnects the device id unless a record still names it: that row's
// connection is the same one. Either way the log tells.
void endConnectionUnlessShared(const QString &id);

// Runs adb disconnect for a device id (address:port for a network device: the
// address alone names only a device on 5555) and logs adb's answer and
// "disconnect: " + id.
void disconnectDevice(const QString &id);

// The row of the device table that holds the record with this id, or -1.
// Runs of adb process events, so a row may move or vanish meanwhile; callers
// look it up again afterwards instead of keeping a row number or an item.
int tableRowOfRecord(const QTableWidget *table, const QString &recordId);
