#pragma once
// An emulated Android device on loopback with a private adb server, for end to
// end tests: the program under test talks to it through the real adb client.
//
//   TestEnv env;
//   EmulatedDevice device(env, QStringLiteral("firetv"));
//   QVERIFY2(device.isRunning(), qPrintable(device.error()));
//
// The constructor puts the real adb client into the test's application folder
// as adbfiles/adb.exe (in place of the fake) and points ANDROID_ADB_SERVER_PORT
// at the private server; the destructor stops the server and the device
// whatever the test's outcome. Needs root (the device runs in a chroot).

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestEnv;

class EmulatedDevice
{
public:
    EmulatedDevice(TestEnv &env, const QString &profile, const QStringList &extraArgs = {});
    ~EmulatedDevice();
    EmulatedDevice(const EmulatedDevice &) = delete;
    EmulatedDevice &operator=(const EmulatedDevice &) = delete;

    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    int port() const;              // the device's adb port on 127.0.0.1
    QString serial() const;        // "127.0.0.1:PORT"
    QString deviceRoot() const;    // the device's file tree on this machine
    QString recordFile() const;    // JSON lines, one per service the device was asked for
    QStringList shellCommands() const; // the shell commands the device received, in order
    QJsonObject facts() const { return m_facts; }

    // Runs the real adb client against the private server (for checks only).
    QString adb(const QStringList &args) const;

private:
    QString script() const;

    QTemporaryDir m_dir;
    QJsonObject m_facts;
    bool m_running = false;
    QString m_error;
    QByteArray m_previousServerPort;
};
