#pragma once
// Rows of the program's device table, written the way the program reads them.

#include <QString>
#include <QVariantMap>

// Adds a row with the given columns (bound values); returns its Id as text.
// Aborts the test program when the database refuses it.
QString addDeviceRow(const QVariantMap &columns);
QString addDeviceRow(const QString &description, const QString &address, const QString &port = QString(),
                     bool usb = false);
