// Adding, editing and deleting device records.
#include "mainwindow/records.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/preferencesdialog.h"
#include "core/process.h"
#include "mainwindow/connection.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QThread>
#include <QVariant>

namespace {
// Read afresh by each dataentry call, so a value set by setRecordEditorPauseForTesting applies to
// the next editor opened; it is passed to msleep as milliseconds.
int editorPauseMs = 2000;

// Every refusal in this file comes through here: an untitled critical box with only Ok, after
// which the calling action returns without writing anything.
void refuse(QWidget *parent, const QString &text)
{
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
}

// The devices that "adb devices" lists, named as adb names them: a serial,
// or address:port (two devices may share an address).
QStringList attachedDevices(const QString &output)
{
    // Output without the header line, such as when adb fails or prints something else, gives an
    // empty list.
    QStringList devices;
    if (!output.contains(QLatin1String("List of devices attached")))
        return devices;
    static const QRegularExpression separators(QStringLiteral("[\t\n\r]"));
    // Splitting on tabs and line ends leaves the header, then a name and a state in turn: "List of
    // devices attached\nabc\tdevice\nhost:5555\toffline\n" gives [header, abc, device, host:5555,
    // offline]. After removeFirst the names sit at the even indices, so abc and host:5555 are both
    // returned whatever their state.
    QStringList parts = output.split(separators, Qt::SkipEmptyParts);
    parts.removeFirst();
    for (int i = 0; i < parts.size(); i += 2) {
        // An entry whose name position mentions the adb daemon is not listed as a device.
        if (parts[i].contains(QLatin1String("daemon")))
            continue;
        devices.append(parts[i]);
    }
    return devices;
}
} // namespace

void setRecordEditorPauseForTesting(int milliseconds)
{
    editorPauseMs = milliseconds;
}

void MainWindow::dataentry(bool isNewRecord)
{
    // Stays default-constructed for a new record; for an edit it is filled from the database and
    // later supplies the old address, port and USB flag for comparison.
    DeviceRecord record;

    // The listing runs before the editor opens, for new and edited records alike, and its names
    // fill the editor's device list.
    const QString listing = runHousekeepingProcess(adbPath() + QStringLiteral(" devices"));
    // adb may still be settling its device list; the window is meant to wait here.
    QThread::msleep(static_cast<unsigned long>(editorPauseMs));
    const QStringList devices = attachedDevices(listing);

    QString oldDescription;
    if (!isNewRecord) {
        // An edit acts on the description in column 0 of the selected row; no selection, or an
        // empty cell there, refuses.
        const int row = deviceTable->currentRow();
        if (row < 0 || !deviceTable->item(row, 0)) {
            refuse(this, QStringLiteral("No device selected in table"));
            return;
        }
        oldDescription = deviceTable->item(row, 0)->text();
        // An editor of a record that could not be read shows defaults, and
        // Save would write them over the stored row.
        QString readError;
        record = loadDeviceRecord(oldDescription, &readError);
        if (!readError.isEmpty()) {
            refuse(this, readError);
            return;
        }
    }

    // The second argument is true when the first page of the stack, the Kodi view, is showing.
    preferencesDialog editor(this, viewStack->currentIndex() == 0);
    editor.setWindowModality(Qt::WindowModal);
    editor.setVersion(versionString);
    editor.setDeviceList(devices);

    if (isNewRecord) {
        editor.setPackage(QStringLiteral("org.xbmc.kodi"));
        editor.setPullDir(QString());
        editor.setFilePath(QStringLiteral("/files/.kodi"));
        editor.setDataRoot(QStringLiteral("/sdcard/"));
        // The OS type is set to "0" here and for edits too, so the stored ostype is whatever the
        // editor returns.
        editor.setOsType(QStringLiteral("0"));
        editor.setDescription(QString());
        editor.setScrcpy(QString());
        editor.setDisableRoot(false);
        editor.setPort(QStringLiteral("5555"));
        editor.setScoped(false);
        editor.setWsa(false);
        editor.setAddress(QString());
        editor.setIsUsb(false);
    } else {
        editor.setPackage(record.xbmcpackage);
        editor.setPullDir(record.pulldir);
        editor.setFilePath(record.filepath);
        editor.setScrcpy(record.flag5);
        editor.setDataRoot(record.data_root);
        editor.setOsType(QStringLiteral("0"));
        editor.setDescription(record.description);
        editor.setDisableRoot(record.disableroot);
        // A USB record shows an empty port field.
        editor.setPort(record.isusb ? QString() : record.port);
        editor.setAddress(record.daddr);
        editor.setIsUsb(record.isusb);
    }

    // A cancelled editor writes nothing but still reloads the table.
    if (editor.exec() != QDialog::Accepted) {
        loadDeviceTableX(deviceTable);
        return;
    }

    const QString dataRoot = editor.getDataRoot();
    const QString package = editor.getPackage();
    const QString pullDir = editor.getPullDir();
    const QString description = editor.getDescription();
    const QString filePath = editor.getFilePath();
    const QString port = editor.getPort();
    const QString address = editor.getAddress();
    const bool isUsb = editor.getIsUsb();
    const QString osType = editor.getOsType();
    const bool disableRoot = editor.getDisableRoot();
    const QString scrcpy = editor.getScrcpy();
    logfile(QStringLiteral("scrcpy value: ") + scrcpy);

    // Checked only after the editor has closed, so a refusal here discards everything that was
    // entered.
    if (description.isEmpty()) {
        refuse(this, QStringLiteral("Description cannot be empty."));
        return;
    }

    // Only an insert is checked for a duplicate description. A count that cannot run does not
    // refuse the insert.
    if (isNewRecord) {
        QSqlQuery count;
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM device WHERE description = ?"));
        count.addBindValue(description);
        if (count.exec() && count.next() && count.value(0).toInt() > 0) {
            refuse(this, QStringLiteral("A device with this description already exists."));
            return;
        }
    }

    // Both statements bind the same eleven values in column order. The UPDATE adds a twelfth, the
    // description as it was before editing, so a renamed record is still found by its WHERE
    // clause.
    const QString statement = isNewRecord
        ? QStringLiteral("INSERT INTO device (description, daddr, port, isusb, ostype, data_root, xbmcpackage, "
                         "pulldir, disableroot, filepath, flag5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        : QStringLiteral("UPDATE device SET description = ?, daddr = ?, port = ?, isusb = ?, ostype = ?, "
                         "data_root = ?, xbmcpackage = ?, pulldir = ?, disableroot = ?, filepath = ?, flag5 = ? "
                         "WHERE description = ?");
    QSqlQuery write;
    // A statement that could not be prepared (a locked database) keeps the
    // driver's reason; executing it anyway would only report a parameter mismatch.
    bool written = write.prepare(statement);
    if (written) {
        write.addBindValue(description);
        write.addBindValue(address);
        write.addBindValue(port);
        write.addBindValue(isUsb);
        write.addBindValue(osType);
        write.addBindValue(dataRoot);
        write.addBindValue(package);
        write.addBindValue(pullDir);
        write.addBindValue(disableRoot ? 1 : 0);
        write.addBindValue(filePath);
        write.addBindValue(scrcpy);
        if (!isNewRecord)
            write.addBindValue(oldDescription);
        written = write.exec();
    }
    if (written) {
        logfile(QStringLiteral("Query executed successfully for ")
                + (isNewRecord ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
        // A new record has no connection yet, so only a reload is needed.
        if (isNewRecord) {
            loadDeviceTableX(deviceTable);
            return;
        }
        // saved differs from record only in the three fields that name the device, so deviceId
        // compares the old identity with the new one.
        DeviceRecord saved = record;
        saved.daddr = address;
        saved.port = port;
        saved.isusb = isUsb;
        const QString recordId = QString::number(record.Id);
        // Example: a record switched from network to USB counts as moved whatever deviceId gives,
        // while a description-only edit leaves all three fields equal and does not.
        const bool moved = saved.isusb != record.isusb || deviceId(saved) != deviceId(record);
        const int row = tableRowOfRecord(deviceTable, recordId);
        // The connected state is read before the reload, which rebuilds the rows. The row is found
        // by record id because the description may have changed.
        const bool wasConnected =
            row >= 0 && deviceTable->item(row, 2) && deviceTable->item(row, 2)->text() == QLatin1String("Connected");
        loadDeviceTableX(deviceTable);
        if (!moved)
            return;
        // The row now names another device, which nothing has connected.
        if (!saved.isusb) {
            // After the reload, a moved network row is marked Disconnected, since no connection
            // exists to its new address.
            const int movedRow = tableRowOfRecord(deviceTable, recordId);
            if (movedRow >= 0 && deviceTable->item(movedRow, 2))
                deviceTable->item(movedRow, 2)->setText(QStringLiteral("Disconnected"));
        }
        // The old connection ends only when its row showed Connected, it was a network record and
        // its port passed isPlainPort. endConnectionUnlessShared keeps the connection when another
        // record uses the same device.
        if (wasConnected && !record.isusb && isPlainPort(devicePort(record)))
            endConnectionUnlessShared(deviceId(record));
        return;
    }
    // On failure the driver's error, the statement and two of the bound values are logged, and the
    // box shows the driver's text.
    const QString error = write.lastError().text();
    logfile(QStringLiteral("Query error: ") + error);
    logfile(QStringLiteral("SQL statement: ") + statement);
    logfile(QStringLiteral("Bound values: description=%1, scrcpy=%2").arg(description, scrcpy));
    refuse(this, (isNewRecord ? QStringLiteral("Failed to insert into database: ")
                              : QStringLiteral("Failed to update database: "))
                     + error);
}

void MainWindow::delRecordButton_clicked()
{
    const int row = deviceTable->currentRow();
    if (row < 0 || !deviceTable->item(row, 0)) {
        refuse(this, QStringLiteral("No device selected in table"));
        return;
    }
    const QString description = deviceTable->item(row, 0)->text();
    // An empty description returns silently, with no box.
    if (description.isEmpty())
        return;
    // The record id stored as UserRole data in column 0 finds the row again after the database
    // delete.
    const QString recordId = deviceTable->item(row, 0)->data(Qt::UserRole).toString();
    // Read before it is gone: the connection to end is named by the record.
    QString readError;
    const DeviceRecord record = loadDeviceRecord(description, &readError);
    if (!readError.isEmpty()) {
        refuse(this, readError);
        return;
    }
    // The question comes after the record is read, so a record that cannot be read is refused
    // before the user is asked.
    if (Boxes::question(this, QString(), QStringLiteral("Delete ") + description + QLatin1Char('?'),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;

    QString error;
    if (!deleteRecord(description, &error)) {
        // The record is still there: so is its row.
        logfile(QStringLiteral("Query error: ") + error);
        refuse(this, QStringLiteral("Failed to delete from database: ") + error);
        return;
    }
    // A USB device has no network connection to end, and a port that names no
    // device was never connected to. Another record of the same device keeps it.
    if (!record.isusb && portNamesDevice(record, nullptr))
        endConnectionUnlessShared(deviceId(record));
    // The row is removed directly instead of reloading the table; if no row carries the id,
    // nothing is removed.
    const int deletedRow = tableRowOfRecord(deviceTable, recordId);
    if (deletedRow >= 0)
        deviceTable->removeRow(deletedRow);
    logfile(description + QStringLiteral(" is deleted"));
}

void MainWindow::on_Erase_vanTrel_database_triggered()
{
    QMessageBox box;
    box.setWindowTitle(QString());
    box.setText(QStringLiteral("Erase device database?"));
    box.setInformativeText(
        QStringLiteral("WARNING: This action will delete all device records. Are you sure you want to proceed?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setIcon(QMessageBox::Critical);
    if (box.exec() != QMessageBox::Yes)
        return;

    QSqlQuery query;
    // Dropping the table removes every record at once. isActive is true only when the DROP
    // succeeded.
    query.exec(QStringLiteral("DROP TABLE device"));
    if (query.isActive()) {
        // createTables builds the table again, empty, and the reload then shows no rows.
        createTables();
        loadDeviceTableX(deviceTable);
    } else {
        // On failure nothing is recreated and the error is logged and shown.
        const QString error = query.lastError().text();
        logfile(QStringLiteral("SQLERROR: ") + error);
        refuse(this, QStringLiteral("Failed to erase database: ") + error);
    }
}
