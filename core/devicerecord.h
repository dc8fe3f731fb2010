#pragma once

#include <QString>
#include <QVariant>

// One row of the `device` table, loaded by its unique description.
struct DeviceRecord {
    DeviceRecord() = default;
    ~DeviceRecord() = default;

    int Id = 0;
    QString daddr;
    QString pulldir;
    QString xbmcpackage = QStringLiteral("org.xbmc.kodi");
    QString data_root = QStringLiteral("/sdcard/");
    int buffermode = 1;
    QString buffersize;
    QString bufferfactor;
    QString description;
    QString filepath = QStringLiteral("files/.kodi");
    QString port;
    bool isusb = false;
    bool disableroot = false;
    bool flag1 = false;
    bool flag2 = false;
    QString ostype = QStringLiteral("0");
    QString flag5;
};

// The statement that makes the table.
extern const QString deviceTableStatement;

// A flag column (isusb, disableroot) as stored: a number (0 is false), or the
// text "true" in any case; every reader of the table takes it this way.
bool recordFlag(const QVariant &value);
