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
