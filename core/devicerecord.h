#pragma once

#include <QString>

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
