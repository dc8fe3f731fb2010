// Connecting and disconnecting devices.
#include "mainwindow/connection.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quitguard.h"
#include "core/quoting.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"
#include "mainwindow/tcpipdialog.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace {
const QString adhocDescription = QStringLiteral("Ad hoc");
const QString defaultPort = QStringLiteral("5555");
const QString connectedStatus = QStringLiteral("Connected");

void refuse(QWidget *parent, const QString &text)
{
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
}

void refuseInvalidPort(QWidget *parent, const QString &port)
{
    logfile(QStringLiteral("Invalid port: ") + port);
    if (parent)
        refuse(parent, QStringLiteral("Invalid port: ") + port);
}

void setRowStatus(QTableWidget *table, const QString &recordId, const QString &status)
{
    const int row = tableRowOfRecord(table, recordId);
    if (row >= 0 && table->item(row, 2))
        table->item(row, 2)->setText(status);
}
} // namespace

int tableRowOfRecord(const QTableWidget *table, const QString &recordId)
{
    if (!table)
        return -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *description = table->item(row, 0);
        if (description && description->data(Qt::UserRole).toString() == recordId)
            return row;
    }
    return -1;
}

bool portNamesDevice(const DeviceRecord &record, QWidget *parent)
{
    if (record.isusb || isPlainPort(devicePort(record)))
        return true;
    refuseInvalidPort(parent, devicePort(record));
    return false;
}

ConnectAnswer judgeConnectAnswer(const QString &output, const QString &address)
{
    QString answer = output;
    const QString echoed = address.trimmed();
    if (!echoed.isEmpty())
        answer.remove(echoed, Qt::CaseInsensitive);
    if (answer.contains(QLatin1String("failed to authenticate")))
        return ConnectAnswer::Unauthorized;
    if (answer.contains(QLatin1String("offline")))
        return ConnectAnswer::Offline;
    // Also adb's answer for a device that is already connected.
    if (answer.contains(QLatin1String("connected to")))
        return ConnectAnswer::Connected;
    return ConnectAnswer::Failed;
}

namespace {
constexpr int connectLimitMs = 5000;
constexpr int statePollMs = 200;

// Runs one adb command line, ended at the deadline. With logSteps the steps
// go to the log as the connect runner's do.
QString runBeforeDeadline(const QString &command, const QDeadlineTimer &deadline, bool logSteps)
{
    if (vantrel::refusedAtQuit(command))
        return QString();
    if (logSteps)
        logfile(QStringLiteral("Starting connection process"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    bool timedOut = false;
    QTimer killTimer;
    killTimer.setSingleShot(true);
    QEventLoop loop;
    // Connected before the start, so that no early end is missed.
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&] {
        // Another action's wait may hold this loop past the deadline: the
        // answer came in time, so nothing is ended or logged as ended.
        killTimer.stop();
        if (!timedOut && logSteps)
            logfile(QStringLiteral("Connecting."));
        loop.quit();
    });
    QObject::connect(&killTimer, &QTimer::timeout, &loop, [&] {
        vantrel::terminateProcess(process.processId());
        if (logSteps)
            logfile(QStringLiteral("Connection process terminated."));
        timedOut = true;
        loop.quit();
    });

    QStringList arguments = vantrel::splitCommandLine(command);
    if (!arguments.isEmpty()) {
        const QString program = arguments.takeFirst();
        process.start(program, arguments, QIODevice::ReadWrite);
    }
    if (!process.waitForStarted(30000)) {
        if (logSteps)
            logfile(QStringLiteral("Failed to start the process."));
        return QString();
    }
    if (logSteps)
        logfile(QStringLiteral("Attempting to connect ..."));

    {
        const vantrel::CommandWait wait(&process, command);
        killTimer.start(int(qMax<qint64>(0, deadline.remainingTime())));
        loop.exec();
        killTimer.stop();
    }

    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        process.waitForFinished(30000);
    }
    const QString output = decodeOutput(process.readAll());
    if (logSteps)
        logfile(QStringLiteral("Process output"));
    return output;
}

// Waits that long, letting events through; false when the wait was cut short
// (the program quits) or the deadline would pass first.
bool pauseBefore(const QDeadlineTimer &deadline, int ms)
{
    if (deadline.remainingTime() <= ms)
        return false;
    bool waited = false;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&] {
        waited = true;
        loop.quit();
    });
    loop.exec();
    return waited;
}

// adb answers "connected to" (or "already connected to") also for a device
// that never finished its handshake: it then lists it offline and refuses
// every command. A device just coming online, or waiting for the user to allow
// this PC, gets until the deadline. Returns adb's last answer; *answered tells
// whether adb answered at all.
QString lastDeviceState(const QString &id, const QDeadlineTimer &deadline, bool *answered)
{
    const QString command =
        adbPath() + QStringLiteral(" -s ") + vantrel::plainOrQuotedArg(id) + QStringLiteral(" get-state");
    QString last;
    while (deadline.remainingTime() > 0) {
        const QString answer = runBeforeDeadline(command, deadline, false);
        // A run ended at the deadline says nothing of the device.
        if (!answer.trimmed().isEmpty()) {
            last = answer;
            *answered = true;
        }
        if (judgeDeviceState(last, id) == ConnectAnswer::Connected || !pauseBefore(deadline, statePollMs))
            break;
    }
    return last;
}
} // namespace

QString runConnectProcess(const QString &command)
{
    return runBeforeDeadline(command, QDeadlineTimer(connectLimitMs), true);
}

ConnectAnswer judgeDeviceState(const QString &output, const QString &id)
{
    QString answer = output;
    if (!id.trimmed().isEmpty())
        answer.remove(id.trimmed(), Qt::CaseInsensitive);
    for (const QString &line : answer.split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("device"))
            return ConnectAnswer::Connected;
    }
    if (answer.contains(QLatin1String("unauthorized")))
        return ConnectAnswer::Unauthorized;
    if (answer.contains(QLatin1String("offline")))
        return ConnectAnswer::Offline;
    return ConnectAnswer::Failed;
}

QList<NetworkDevice> networkDevices(bool *read)
{
    QList<NetworkDevice> devices;
    QSqlQuery query;
    query.setForwardOnly(true);
    const bool ran = query.exec(QStringLiteral("SELECT Id, description, daddr, port, isusb FROM device"));
    if (read)
        *read = ran;
    if (!ran)
        return devices;
    while (query.next()) {
        DeviceRecord record;
        record.daddr = query.value(2).toString();
        record.port = query.value(3).toString();
        if (!recordFlag(query.value(4)))
            devices.append({query.value(0).toString(), query.value(1).toString(), deviceId(record)});
    }
    return devices;
}

QStringList recordsNamingDevice(const QString &id)
{
    QStringList descriptions;
    for (const NetworkDevice &device : networkDevices()) {
        if (device.id == id)
            descriptions << device.description;
    }
    return descriptions;
}

namespace {
// Whether the record still names the device id: the user may have edited or
// deleted it while adb connected. A table that cannot be read now leaves the
// record as it was read before.
bool recordStillNames(const QString &recordId, const QString &id)
{
    bool read = false;
    const QList<NetworkDevice> devices = networkDevices(&read);
    if (!read)
        return true;
    for (const NetworkDevice &device : devices) {
        if (device.recordId == recordId)
            return device.id == id;
    }
    return false;
}
} // namespace

void setStatusOfDeviceRows(QTableWidget *table, const QString &id, const QString &status)
{
    if (!table)
        return;
    QSet<QString> records;
    for (const NetworkDevice &device : networkDevices()) {
        if (device.id == id)
            records.insert(device.recordId);
    }
    // Collected first: with the table sorted by status, each write may move rows.
    QList<QTableWidgetItem *> cells;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *description = table->item(row, 0);
        if (description && table->item(row, 2) && records.contains(description->data(Qt::UserRole).toString()))
            cells << table->item(row, 2);
    }
    for (QTableWidgetItem *cell : qAsConst(cells))
        cell->setText(status);
}

void endConnectionUnlessShared(const QString &id)
{
    const QStringList others = recordsNamingDevice(id);
    if (others.isEmpty()) {
        disconnectDevice(id);
        return;
    }
    logfile(QStringLiteral("Connection kept: ") + id + QStringLiteral(" is also the device of ")
            + others.join(QStringLiteral(", ")));
}

void MainWindow::connButton_clicked()
{
    if (!adhocEdit->text().isEmpty()) {
        // A refused or unwritten entry ends Connect here: the row current now
        // is another device. The text stays for the user to correct.
        if (!adhocip())
            return;
        adhocEdit->clear();
        int adhocRow = -1;
        for (int row = 0; row < deviceTable->rowCount() && adhocRow < 0; ++row) {
            const QTableWidgetItem *description = deviceTable->item(row, 0);
            if (description && description->text() == adhocDescription)
                adhocRow = row;
        }
        if (adhocRow < 0)
            return; // the table could not be read back: its fill said so
        deviceTable->setCurrentCell(adhocRow, 0);
    }

    const int row = deviceTable->currentRow();
    if (row < 0 || !deviceTable->item(row, 0)) {
        refuse(this, QStringLiteral("No device selected in table"));
        return;
    }
    const QString recordId = deviceTable->item(row, 0)->data(Qt::UserRole).toString();
    QString readError;
    const DeviceRecord record = loadDeviceRecord(deviceTable->item(row, 0)->text(), &readError);
    if (!readError.isEmpty()) {
        refuse(this, readError);
        return;
    }
    if (record.isusb) {
        logfile(QStringLiteral("USB connection attempted, not supported"));
        refuse(this, QStringLiteral("Inactive for USB connections"));
        return;
    }
    if (!validateIPAddress(record.daddr)) {
        Boxes::critical(this, QStringLiteral("Error"), QStringLiteral("Invalid IP address"), QMessageBox::Ok);
        return;
    }

    if (!portNamesDevice(record, this))
        return;

    const QString id = deviceId(record);
    const QString command = adbPath() + QStringLiteral(" connect ") + vantrel::quoteArg(id);
    const QString output = runBeforeDeadline(command, QDeadlineTimer(connectLimitMs), true);
    logfile(command);
    logfile(output);

    ConnectAnswer answer = judgeConnectAnswer(output, record.daddr);
    const bool connectedToAdb = answer == ConnectAnswer::Connected;
    bool stateAnswered = false;
    if (connectedToAdb) {
        // Counted from adb's answer as this action reads it: another action
        // (a Connect, a box) may have held this one long after it came.
        const QString state = lastDeviceState(id, QDeadlineTimer(connectLimitMs), &stateAnswered);
        answer = judgeDeviceState(state, id);
        if (answer != ConnectAnswer::Connected) {
            logfile(QStringLiteral("Device state of ") + id + QStringLiteral(":"));
            logfile(stateAnswered ? state : QStringLiteral("no answer"));
        }
    }

    if (answer == ConnectAnswer::Connected && !recordStillNames(recordId, id)) {
        // Its row now names another device, or none: nothing reaches that one.
        logfile(QStringLiteral("Connection not kept: the record of ") + id
                + QStringLiteral(" was changed while connecting"));
        endConnectionUnlessShared(id);
        return;
    }
    if (answer == ConnectAnswer::Connected) {
        setRowStatus(deviceTable, recordId, connectedStatus);
        // Setting the status may have moved the row when the table is sorted by it.
        const int connectedRow = tableRowOfRecord(deviceTable, recordId);
        if (connectedRow >= 0) {
            deviceTable->clearSelection();
            deviceTable->setCurrentCell(connectedRow, 0);
            deviceTable->selectRow(connectedRow);
            deviceTable->setFocus();
        }
        logfile(QStringLiteral("Connected to ") + id);
        if (connectedRow >= 0)
            logfile(QStringLiteral("Android version: ") + QString::number(getandroid()));
        return;
    }

    if (answer == ConnectAnswer::Unauthorized || answer == ConnectAnswer::Offline
        || (connectedToAdb && stateAnswered)) {
        // Leave no half-open entry in the adb server's list, and no row that
        // reads Connected for it. One whose state was never told is left
        // connected: nothing said it is not usable.
        runConnectProcess(adbPath() + QStringLiteral(" disconnect ") + vantrel::quoteArg(id));
        setStatusOfDeviceRows(deviceTable, id, QStringLiteral("Disconnected"));
    }
    if (answer == ConnectAnswer::Unauthorized || answer == ConnectAnswer::Offline) {
        setRowStatus(deviceTable, recordId,
                     answer == ConnectAnswer::Unauthorized ? QStringLiteral("Unauthorized") : QStringLiteral("Offline"));
        return;
    }
    setRowStatus(deviceTable, recordId, QStringLiteral("NA"));
    logfile(QStringLiteral("Unable to connect to: ") + id);
    refuse(this, QStringLiteral("Unable to connect to: ") + id);
}

bool MainWindow::validateIPAddress(QString ipAddress)
{
    static const QRegularExpression pattern(
        QStringLiteral("^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"
                       "|^[a-zA-Z0-9][a-zA-Z0-9\\-]{0,61}[a-zA-Z0-9]?(\\.[a-zA-Z0-9][a-zA-Z0-9\\-]{0,61}[a-zA-Z0-9]?)*"
                       "\\.[a-zA-Z0-9]{1,}$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString address = ipAddress.trimmed();
    return !namesAnotherAddress(address) && pattern.match(address).hasMatch();
}

bool namesAnotherAddress(const QString &address)
{
    // Made of numbers, the text is an address whatever the pattern allows for
    // host names: adb takes "192.168.15" as 192.168.0.15 and "127.1" as
    // 127.0.0.1. Only four plain numbers of 0 to 255 name what the user sees.
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    static const QRegularExpression fourNumbers(QRegularExpression::anchoredPattern(
        QStringLiteral("((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])")));
    if (numberWithLeadingZero(address))
        return true;
    const QStringList parts = address.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        if (!number.match(part).hasMatch())
            return false; // a host name
    }
    return !fourNumbers.match(address).hasMatch();
}

bool numberWithLeadingZero(const QString &address)
{
    // adb reads an address made of numbers as the C library does: a number
    // with a leading zero is octal (or hex after "0x"), so "127.0.0.010" is
    // 127.0.0.8, another device than the one shown.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("0[xX][0-9a-fA-F]*|[0-9]+")));
    const QStringList parts = address.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        if (!number.match(part).hasMatch())
            return false; // a host name
    }
    for (const QString &part : parts) {
        if (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            return true;
    }
    return false;
}

bool MainWindow::adhocip()
{
    if (adhocEdit->text().isEmpty()) {
        loadDeviceTableX(deviceTable);
        return true;
    }
    const QString text = adhocEdit->text().trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString address = colon < 0 ? text : text.left(colon).trimmed();
    const QString port = colon < 0 ? defaultPort : text.mid(colon + 1).trimmed();

    if (!isPlainPort(port)) {
        refuseInvalidPort(this, port);
        return false;
    }

    QSqlQuery query;
    bool inserted = query.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO device (description, daddr, port, isusb, data_root, xbmcpackage, filepath) "
        "VALUES (:description, :daddr, :port, :isusb, :data_root, :xbmcpackage, :filepath)"));
    if (inserted) {
        query.bindValue(QStringLiteral(":description"), adhocDescription);
        query.bindValue(QStringLiteral(":daddr"), address);
        query.bindValue(QStringLiteral(":port"), port);
        query.bindValue(QStringLiteral(":isusb"), 0);
        query.bindValue(QStringLiteral(":data_root"), QStringLiteral("/sdcard/"));
        query.bindValue(QStringLiteral(":xbmcpackage"), QStringLiteral("org.xbmc.kodi"));
        query.bindValue(QStringLiteral(":filepath"), QStringLiteral("/files/.kodi"));
        inserted = query.exec();
    }
    if (inserted) {
        logfile(QStringLiteral("Temporary device record inserted: Ad hoc IP, ") + address + QLatin1Char(':') + port);
    } else {
        const QString failed = QStringLiteral("Failed to insert temporary device: ") + query.lastError().text();
        logfile(failed);
        refuse(this, failed);
    }
    loadDeviceTableX(deviceTable);
    return inserted;
}

void MainWindow::disButton_clicked()
{
    const int row = deviceTable->currentRow();
    if (row < 0 || !deviceTable->item(row, 0) || !deviceTable->item(row, 1) || !deviceTable->item(row, 2)) {
        refuse(this, QStringLiteral("No valid device selected"));
        return;
    }
    if (deviceTable->item(row, 2)->text() != connectedStatus) {
        refuse(this, QStringLiteral("Selected device is not connected"));
        return;
    }
    // The record's flag as the table read it: a host name may hold "USB".
    if (deviceTable->item(row, 0)->data(Qt::UserRole + 1).toBool()) {
        refuse(this, QStringLiteral("Inactive for USB connections"));
        return;
    }
    const QString recordId = deviceTable->item(row, 0)->data(Qt::UserRole).toString();
    const QString description = deviceTable->item(row, 0)->text();
    // The record names the device to disconnect; unread, there is nothing to ask.
    QString readError;
    const DeviceRecord record = loadDeviceRecord(description, &readError);
    if (!readError.isEmpty()) {
        refuse(this, readError);
        return;
    }
    if (Boxes::question(this, QStringLiteral("Disconnect"), QStringLiteral("Disconnect device?"),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;

    if (!portNamesDevice(record, this))
        return;
    const QString id = deviceId(record);
    disconnectDevice(id);
    // Every row of that device: none of them reaches it now.
    setStatusOfDeviceRows(deviceTable, id, QStringLiteral("Disconnected"));
    setRowStatus(deviceTable, recordId, QStringLiteral("Disconnected"));
}

void disconnectDevice(const QString &id)
{
    logfile(runProcess(adbPath() + QStringLiteral(" disconnect ") + vantrel::quoteArg(id)));
    logfile(QStringLiteral("disconnect: ") + id);
}

void MainWindow::killServer_clicked()
{
    if (Boxes::question(this, QStringLiteral("Disconnect"), QStringLiteral("Disconnect all IPs?"),
                              QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Cancel)
        return;

    runHousekeepingProcess(adbPath() + QStringLiteral(" kill-server"));

    // Collect first: with the table sorted by status, each write may move rows.
    QList<QPair<QTableWidgetItem *, bool>> rows;
    for (int row = 0; row < deviceTable->rowCount(); ++row) {
        const QTableWidgetItem *description = deviceTable->item(row, 0);
        QTableWidgetItem *status = deviceTable->item(row, 2);
        if (description && status)
            rows.append({status, description->data(Qt::UserRole + 1).toBool()});
    }
    for (const auto &entry : qAsConst(rows)) {
        if (entry.first->text() != QLatin1String("USB"))
            entry.first->setText(entry.second ? QStringLiteral("USB") : QStringLiteral("Disconnected"));
    }
    deviceTable->viewport()->update();
}

void MainWindow::on_clearAdhocButton_clicked()
{
    adhocEdit->setText(QString());
}

void MainWindow::on_actionReload_devices_triggered()
{
    loadDeviceTableX(deviceTable);
}

void MainWindow::on_actionWireless_ADBD_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);
    const QString port = devicePort(record);

    tcpipDialog dialog;
    const QString adb = getadb();
    bool read = false;
    const QString output = runProcess(adb + QStringLiteral(" shell getprop persist.adb.tcp.port 5555"), &read);
    logfile(output);
    // An error (whose device id may hold 5555), or no answer at all from a
    // connection that went, says nothing of the device.
    if (!read || output.trimmed().isEmpty())
        dialog.setStatus(QStringLiteral("ADB/WIFI state unknown"));
    else // the default in the command is 5555, so a device without the property reads as enabled
        dialog.setStatus(output.contains(defaultPort) ? QStringLiteral("ADB/WIFI is enabled")
                                                      : QStringLiteral("ADB/WIFI is disabled"));
    const QString command = adb + QStringLiteral(" tcpip ") + vantrel::quoteArg(port);
    if (dialog.exec() != QDialog::Accepted)
        return;
    bool ran = false;
    const QString answer = runProcess(command, &ran);
    logfile(answer);
    // The device answers before its adb restarts; a connection that went
    // first leaves no answer and exit code 0.
    if (ran && answer.contains(QLatin1String("restarting in TCP mode")))
        return;
    const QString said = answer.trimmed();
    refuse(this, said.isEmpty() ? QStringLiteral("ADB/WIFI was not switched on.")
                                : QStringLiteral("ADB/WIFI was not switched on:\n") + said);
}
