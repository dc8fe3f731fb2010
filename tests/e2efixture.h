#pragma once
// Steps shared by the end-to-end tests: a saved record, Connect through the
// real adb client, the tools of the application folder, and readers of what
// the emulated device received.

#include "emulateddevice.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// A network record for the device on 127.0.0.1:port (or `address`), written as
// the editor would, and the table reloaded.
inline bool saveRecord(MainWindow &window, int port, const QString &description, const QString &pullDir = QString(),
                       const QString &address = QStringLiteral("127.0.0.1"))
{
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb, data_root, xbmcpackage, "
                                  "filepath, pulldir) VALUES (?, ?, ?, 0, '/sdcard/', 'org.xbmc.kodi', "
                                  "'/files/.kodi', ?)"));
    insert.addBindValue(description);
    insert.addBindValue(address);
    insert.addBindValue(QString::number(port));
    insert.addBindValue(pullDir);
    if (!insert.exec())
        return false;
    window.loadDeviceTableX(window.deviceTable);
    return rowOf(window, description) >= 0;
}

inline bool saveRecord(MainWindow &window, const EmulatedDevice &device, const QString &description,
                       const QString &pullDir = QString())
{
    return saveRecord(window, device.port(), description, pullDir);
}

// Selects the row and presses Connect; true when the row then reads "Connected".
inline bool connectRow(MainWindow &window, const QString &description)
{
    const int row = rowOf(window, description);
    if (row < 0)
        return false;
    window.deviceTable->setCurrentCell(row, 0);
    QMetaObject::invokeMethod(&window, "connButton_clicked", Qt::DirectConnection);
    return window.deviceTable->item(row, 2)->text() == QLatin1String("Connected");
}

// Copies a tool of this machine into the application folder's adbfiles.
inline bool bundleTool(const TestEnv &env, const QString &source, const QString &name)
{
    const QString target = env.appDir() + QStringLiteral("/adbfiles/") + name;
    QFile::remove(target);
    return QFile::copy(source, target)
        && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The smallest APK the real aapt builds and reads: a manifest without resources.
// The emulated package manager takes the package name from a "package=" line
// in the file, so the APK carries one as an uncompressed asset.
inline bool buildApk(const QString &work, const QString &package, const QString &apk)
{
    QDir().mkpath(work + QStringLiteral("/assets"));
    QDir().mkpath(QFileInfo(apk).path());
    QFile manifest(work + QStringLiteral("/AndroidManifest.xml"));
    QFile asset(work + QStringLiteral("/assets/id.txt"));
    if (!manifest.open(QIODevice::WriteOnly) || !asset.open(QIODevice::WriteOnly))
        return false;
    manifest.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest package=\"" + package.toUtf8() + "\"/>\n");
    asset.write("package=" + package.toUtf8() + "\n");
    manifest.close();
    asset.close();
    return QProcess::execute(QStringLiteral("/usr/bin/aapt"),
                             {QStringLiteral("package"), QStringLiteral("-0"), QStringLiteral("txt"),
                              QStringLiteral("-M"), manifest.fileName(), QStringLiteral("-A"),
                              work + QStringLiteral("/assets"), QStringLiteral("-F"), apk})
        == 0;
}

// The device's state folder on this machine.
inline QString deviceState(const EmulatedDevice &device, const QString &name)
{
    return device.deviceRoot() + QStringLiteral("/data/.emulator/") + name;
}

// The events of the device's input command: "input" and each argument as the
// device received it, one list per event.
inline QList<QStringList> inputEvents(const EmulatedDevice &device)
{
    QList<QStringList> events;
    QFile file(deviceState(device, QStringLiteral("events")));
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.first().isEmpty())
            continue;
        QStringList event{QString::fromLatin1(words.first())};
        for (int i = 1; i < words.size(); ++i)
            event << QString::fromUtf8(QByteArray::fromHex(words[i].mid(1)));
        events << event;
    }
    return events;
}

// The shell commands the device received after the first `from`.
inline QStringList shellCommandsSince(const EmulatedDevice &device, int from)
{
    return device.shellCommands().mid(from);
}

// The requests of one service ("reboot", "tcpip", "connect", ...) the device
// received, by their argument.
inline QStringList serviceRequests(const EmulatedDevice &device, const QString &service)
{
    QStringList args;
    QFile file(device.recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return args;
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record.value(QStringLiteral("service")).toString() == service)
            args << record.value(QStringLiteral("arg")).toString();
    }
    return args;
}
