#pragma once

#include <QTableWidget>
#include <QTableWidgetItem>

// A table that never scrolls sideways when a row is selected or reached.
class NoHScrollTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    ~NoHScrollTableWidget() override = default;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
};

// The address column: numeric order of dotted parts, "N/A" after everything.
class IpTableWidgetItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    ~IpTableWidgetItem() override = default;

    bool operator<(const QTableWidgetItem &other) const override;
};

// The ordering itself, for texts.
bool ipAddressLess(const QString &left, const QString &right);

// Whether an "adb devices" listing shows the serial as a device adb can use: a
// line after the heading that is the serial, a tab and "device". An
// unauthorized or offline device, or a serial that merely holds this one, is not.
bool listsUsableDevice(const QString &listing, const QString &serial);
