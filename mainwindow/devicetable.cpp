// The device table: filling, ordering, the saved sort and the selection check.
#include "mainwindow/devicetable.h"

#include "core/devicerecord.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "mainwindow/mainwindow.h"

#include <QHeaderView>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

void NoHScrollTableWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int horizontal = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    horizontalScrollBar()->setValue(horizontal);
}

bool ipAddressLess(const QString &left, const QString &right)
{
    const QString na = QStringLiteral("N/A");
    if (left == na)
        return false;
    if (right == na)
        return true;
    const QStringList a = left.split(QLatin1Char('.'));
    const QStringList b = right.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        if (i >= a.size() || i >= b.size())
            return a.size() < b.size();
        const int x = a[i].toInt();
        const int y = b[i].toInt();
        if (x != y)
            return x < y;
    }
    return false;
}

bool listsUsableDevice(const QString &listing, const QString &serial)
{
    if (serial.isEmpty())
        return false;
    const QString usable = serial + QStringLiteral("\tdevice");
    bool afterHeading = false;
    for (QString line : listing.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (afterHeading && line == usable)
            return true;
        if (line.trimmed() == QLatin1String("List of devices attached"))
            afterHeading = true;
    }
    return false;
}

bool IpTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    return ipAddressLess(text(), other.text());
}

namespace {
const QString sortOrganisation = QStringLiteral("YourCompany");
const QString sortApplication = QStringLiteral("YourApp");

struct DeviceRow {
    QString id, description, address;
    bool usb;
};

bool readDeviceRows(QVector<DeviceRow> &rows, QString &error)
{
    rows.clear();
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, description, daddr, isusb FROM device"))) {
        error = query.lastError().text();
        return false;
    }
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                     recordFlag(query.value(3))});
    return true;
}

// A USB row's probe is valid for its record and serial as read.
QString probeKey(const DeviceRow &row)
{
    return row.id + QLatin1Char('\n') + row.address;
}

// Whether "adb devices" lists the serial; `hung` tells that the listing did not end.
bool usbListed(const QString &daddr, bool *hung)
{
    return listsUsableDevice(runHousekeepingProcess(adbPath() + QStringLiteral(" devices"), hung), daddr.trimmed());
}

} // namespace

void MainWindow::loadDeviceTableX(QTableWidget *table)
{
    // The USB probes wait for adb, and the user may act meanwhile: reload, or
    // rebuild the central area and with it this table. So every wait comes
    // first, and the table is touched only after the last one, when this is
    // still the newest fill of a table that still exists.
    const quint64 request = ++deviceTableFills;
    const QPointer<QTableWidget> target(table);
    QVector<DeviceRow> rows;
    QString queryError;
    bool queried = readDeviceRows(rows, queryError);
    QHash<QString, bool> usbStates;
    bool listingHung = false;
    while (queried) {
        bool probed = false;
        for (const DeviceRow &r : qAsConst(rows)) {
            if (!r.usb || usbStates.contains(probeKey(r)))
                continue;
            // One hung listing is enough: the others would hang the same way.
            usbStates.insert(probeKey(r), !listingHung && usbListed(r.address, &listingHung));
            probed = true;
            if (!target || request != deviceTableFills)
                return; // a newer fill shows the table
        }
        if (!probed)
            break;
        // A record may have changed during the waits.
        queried = readDeviceRows(rows, queryError);
    }

    QSet<QString> connectedIds;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *status = table->item(row, 2);
        const QTableWidgetItem *description = table->item(row, 0);
        if (status && description && status->text() == QLatin1String("Connected"))
            connectedIds.insert(description->data(Qt::UserRole).toString());
    }

    table->clearContents();
    table->setRowCount(0);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("IP"), QStringLiteral("Status")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setSortingEnabled(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    const QString sheet =
        QStringLiteral("QTableWidget { margin: 0px; padding: 0px; } QHeaderView::section { padding: 0px; }");
    if (table->styleSheet() != sheet) // setting it again re-polishes every item
        table->setStyleSheet(sheet);
    table->verticalHeader()->setDefaultSectionSize(40);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFixedSize(450, 150);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setFocusPolicy(Qt::ClickFocus);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);

    if (!queried) {
        logfile(QStringLiteral("Query failed: ") + queryError);
        // Last, as the box waits: nothing of the table is used after it.
        Boxes::critical(this, QString(), QStringLiteral("Failed to read database: ") + queryError,
                              QMessageBox::Ok);
        return;
    }

    // One row count change instead of one per row keeps a large list quick.
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const DeviceRow &r = rows[row];
        auto *descriptionItem = new QTableWidgetItem(r.description);
        descriptionItem->setData(Qt::UserRole, r.id);
        descriptionItem->setData(Qt::UserRole + 1, r.usb);
        descriptionItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(row, 0, descriptionItem);
        table->setItem(row, 1,
                       new IpTableWidgetItem(r.usb ? QStringLiteral("USB")
                                                   : (r.address.isEmpty() ? QStringLiteral("N/A") : r.address)));
        const bool connected = r.usb ? usbStates.value(probeKey(r)) : connectedIds.contains(r.id);
        table->setItem(row, 2, new QTableWidgetItem(connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected")));
    }

    for (int column = 0; column < 3; ++column) {
        table->setColumnWidth(column, 150);
        table->setColumnHidden(column, false);
    }
    table->horizontalHeader()->setMinimumSectionSize(150);
    table->horizontalHeader()->setMaximumSectionSize(150);
    table->setMinimumWidth(450);
    table->setMaximumWidth(450);
    table->horizontalHeader()->setVisible(true);
    table->show();

    QSettings settings(sortOrganisation, sortApplication);
    const int column = settings.value(QStringLiteral("DeviceTableSortColumn"), 0).toInt();
    const int order = settings.value(QStringLiteral("DeviceTableSortOrder"), 0).toInt();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Switching sorting on sorts by the header's indicator: set it first, so the
    // rows are sorted once.
    table->horizontalHeader()->setSortIndicator(column, order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    table->setSortingEnabled(true);

    disconnect(table->horizontalHeader(), SIGNAL(sectionClicked(int)), nullptr, nullptr);
    connect(table->horizontalHeader(), SIGNAL(sectionClicked(int)), this, SLOT(saveDeviceTableSort(int)));
}

bool MainWindow::usbConnected(QString daddr)
{
    bool hung = false;
    return usbListed(daddr, &hung);
}

void MainWindow::saveDeviceTableSort(int logicalIndex)
{
    QSettings settings(sortOrganisation, sortApplication);
    settings.setValue(QStringLiteral("DeviceTableSortColumn"), logicalIndex);
    settings.setValue(QStringLiteral("DeviceTableSortOrder"),
                      static_cast<int>(deviceTable->horizontalHeader()->sortIndicatorOrder()));
}

bool MainWindow::validateDeviceSelection(QString &selectedDescription)
{
    auto refuse = [this](const QString &text) {
        Boxes::critical(this, QString(), text, QMessageBox::Ok);
        return false;
    };
    bool anyConnected = false;
    for (int row = 0; row < deviceTable->rowCount() && !anyConnected; ++row) {
        const QTableWidgetItem *status = deviceTable->item(row, 2);
        anyConnected = status && status->text() == QLatin1String("Connected");
    }
    if (!anyConnected)
        return refuse(QStringLiteral("No devices connected"));

    const int row = deviceTable->currentRow();
    if (row < 0 || !deviceTable->item(row, 0))
        return refuse(QStringLiteral("No device selected in table"));
    selectedDescription = deviceTable->item(row, 0)->text();
    const QTableWidgetItem *status = deviceTable->item(row, 2);
    if (!status || status->text() != QLatin1String("Connected"))
        return refuse(QStringLiteral("Selected device is not connected"));

    // Every action goes on with the record it loads next: one that cannot be
    // read would be a default record, another device's address or package.
    // The action's pin (ActionDevice) has just tried to read it.
    if (!actionDevices.isEmpty()) {
        const ActionPin &pin = actionDevices.constLast();
        if (!pin.readError.isEmpty() && pin.description == selectedDescription)
            return refuse(pin.readError);
    }
    QString readError;
    loadDeviceRecord(selectedDescription, &readError);
    if (!readError.isEmpty())
        return refuse(readError);
    return true;
}
