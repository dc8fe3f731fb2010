#pragma once
// Steps shared by the end-to-end tests: the environment, device and window
// they start from, a saved record, Connect through the real adb client, the
// tools of the application folder, and readers of what the emulated device
// received.

#include "emulateddevice.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "tests/kodidevicefiles.h"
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

#include <memory>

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

// What an end-to-end test starts from: its environment, one emulated device (a
// second one through device->addDevice), the window, and records connected
// through the real adb client. A test holds one for a case, or derives from it
// for all its cases (start in initTestCase, stop in cleanupTestCase).
struct E2eRig {
    enum Tools { AdbOnly, WithBusybox };

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<EmulatedDevice> device;
    std::unique_ptr<MainWindow> window;
    QString failure;  // why the last step that returned false failed

    E2eRig() = default;
    E2eRig(const E2eRig &) = delete;
    E2eRig &operator=(const E2eRig &) = delete;
    ~E2eRig() { stop(); }

    // A fresh environment and the device (a profile and options as EmulatedDevice
    // takes them), with this machine's busybox bundled when asked, then the window.
    bool start(const QString &profile, const QStringList &deviceArgs = {}, Tools tools = AdbOnly)
    {
        stop();
        env = std::make_unique<TestEnv>();
        device = std::make_unique<EmulatedDevice>(*env, profile, deviceArgs);
        if (!device->isRunning())
            return fail(device->error());
        if (tools == WithBusybox && !bundleTool(*env, QStringLiteral("/bin/busybox"), QStringLiteral("busybox")))
            return fail(QStringLiteral("cannot bundle /bin/busybox"));
        window = std::make_unique<MainWindow>();
        return true;
    }

    // Saves a record for the device on 127.0.0.1:port (0: this rig's device) and
    // presses Connect on it: true when the row reads "Connected" and no box showed.
    bool connectRecord(const QString &description, const QString &pullDir = QString(), int port = 0)
    {
        if (!saveRecord(*window, port ? port : device->port(), description, pullDir))
            return fail(QStringLiteral("cannot save the record ") + description);
        ModalAnswerer answers;
        if (!connectRow(*window, description))
            return fail(description + QStringLiteral(" reads ") + statusOf(*window, description));
        if (!answers.shown().isEmpty())
            return fail(QStringLiteral("Connect showed ") + seenDialogs(answers).join(QLatin1Char('\n')));
        return true;
    }

    // After a connect: the busybox the program installs is on the selected device
    // (the file manager lists folders with it).
    bool busyboxInstalled()
    {
        bool installed = false;
        if (!QMetaObject::invokeMethod(window.get(), "is_busybox", Qt::DirectConnection, Q_RETURN_ARG(bool, installed))
            || !installed)
            return fail(QStringLiteral("busybox is not installed"));
        return true;
    }

    // The window first, then the device, then the environment they use.
    void stop()
    {
        window.reset();
        device.reset();
        env.reset();
    }

    QString host(const QString &devicePath) const { return kodidevice::onHost(*device, devicePath); }
    void run(const char *slot) { invoke(*window, slot); }

private:
    bool fail(const QString &why)
    {
        failure = why;
        return false;
    }
};

// The rig's device by cable as well: the same device under another serial of
// the adb server, in a USB record of its own that reads Connected.
inline bool addCableRow(E2eRig &rig, const QString &description)
{
    const QString cable = QStringLiteral("localhost:") + QString::number(rig.device->port());
    if (!rig.device->adb({QStringLiteral("connect"), cable}).contains(QLatin1String("connected to")))
        return false;
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb) VALUES (?, ?, '', 1)"));
    insert.addBindValue(description);
    insert.addBindValue(cable);
    if (!insert.exec())
        return false;
    rig.window->loadDeviceTableX(rig.window->deviceTable);
    return statusOf(*rig.window, description) == QLatin1String("Connected");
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

// What the device recorded for one service ("reboot", "tcpip", "sync", ...),
// in arrival order (the fields are in tests/device/README.md).
inline QList<QJsonObject> serviceRecords(const EmulatedDevice &device, const QString &service)
{
    QList<QJsonObject> records;
    QFile file(device.recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return records;
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record.value(QStringLiteral("service")).toString() == service)
            records << record;
    }
    return records;
}

// The requests of one service ("reboot", "tcpip", "connect", ...) the device
// received, by their argument.
inline QStringList serviceRequests(const EmulatedDevice &device, const QString &service)
{
    QStringList args;
    for (const QJsonObject &record : serviceRecords(device, service))
        args << record.value(QStringLiteral("arg")).toString();
    return args;
}
