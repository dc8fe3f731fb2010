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
//
// Faults (tests/device/README.md lists what adb prints for each): the calls
// below change them while the device runs, from the next command or transfer
// on, and return false with error() set when the device did not take them.
// The same faults from the start are options of the device, given as extraArgs:
//
//   EmulatedDevice device(env, "firetv", {"--read-only", "/sdcard/Movies",
//                                         "--full", "/sdcard/Download=1000000",
//                                         "--drop-sync-after", "200000",
//                                         "--drop-shell-after", "3",
//                                         "--shell-delay", "200",        // ms
//                                         "--sync-rate", "500000",       // bytes per second
//                                         "--handshake-delay", "1500"}); // ms
//
// A dropped connection comes back by itself: the adb server connects again
// about 250 ms later, and until then commands fail with "error: device offline".

#include <QHash>
#include <functional>
#include <memory>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QObject;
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
    // The same, read from any device's record file (one of addDevice()).
    static QStringList shellCommandsIn(const QString &recordFile);
    QJsonObject facts() const { return m_facts; }

    // Runs the real adb client against the private server (for checks only).
    QString adb(const QStringList &args) const;

    // Writes below the path (a file or a folder and all below it) are refused with
    // "Read-only file system", by the shell and by push; false undoes it. The path
    // must exist. Removing or renaming the path itself gives "Device or resource busy".
    bool setReadOnly(const QString &devicePath, bool readOnly = true);
    // Pushes below devicePath fail with "No space left on device" once bytesFree more
    // bytes are written (pushes that succeed use the space up; the shell is not
    // limited). A negative bytesFree undoes it.
    bool setFull(const QString &devicePath, qint64 bytesFree);
    // The next push or pull: the connection drops after that many file bytes (counted
    // over all files of the one adb command); a half-written device file is removed.
    // A transfer with fewer bytes leaves it waiting for the next one. Negative: undone.
    bool dropSyncAfter(qint64 bytes);
    // The next `commands` shell commands run; the connection drops when the one after
    // them arrives (it never runs, adb prints "error: closed"). Negative: undone.
    bool dropShellAfter(int commands);
    bool setShellDelay(int ms);                 // before each shell command; 0: none
    bool setSyncRate(qint64 bytesPerSecond);    // push and pull throughput; 0: no limit
    bool setHandshakeDelay(int ms);             // before the device answers a connection
    // The next shell command whose text holds `match` is cut as by a connection
    // that went in the middle of it: adb prints nothing more and exits 0 (no exit
    // status arrived), on either shell kind. With atFile (a device file), the
    // command is stopped in its open() of that file, so what it did before stays
    // and nothing after; a matching command that never opens it runs whole and
    // leaves the cut for the next. Without atFile it runs whole and its answer is
    // lost. dropConnection also drops the connection (back ~250 ms later);
    // otherwise the device stays connected, as when it is back before the next
    // command. An empty match undoes it.
    bool cutShell(const QString &match, const QString &atFile = QString(), bool dropConnection = false,
                  const QString &serial = QString());
    // The next shell command whose text holds `match` (service "shell"), or the next
    // push or pull of a path holding it ("sync"), waits on the device until
    // release(); waitHeld() returns once it waits. An empty match undoes it.
    bool hold(const QString &match, const QString &service = QStringLiteral("shell"),
              const QString &serial = QString());
    bool release(const QString &serial = QString());
    // Waits (processing events) until a command or transfer is held; false after
    // timeoutMs, a safety net only.
    bool waitHeld(int timeoutMs = 60000, const QString &serial = QString());
    bool isHeld(const QString &serial = QString());
    // Runs `action` once from the event loop as soon as something is held (for a
    // test whose action waits inside the program's own runner). A poll still
    // waiting when the device goes ends with it.
    void whenHeld(std::function<void()> action, const QString &serial = QString());
    bool clearFaults();
    // Any faults at once (the keys of the Faults class of tests/device/emulator.py),
    // on this device or, by its serial, on one of addDevice().
    bool setFaults(const QJsonObject &faults, const QString &serial = QString());
    // The device's faults now (empty, with error() set, when it cannot tell).
    QJsonObject faults(const QString &serial = QString());

    // A second emulated device on 127.0.0.1 with another port, served by the same
    // private adb server (not connected; extraArgs as for the constructor).
    struct Extra {
        int port = 0;
        QString serial;
        QString deviceRoot;
        QString recordFile;
    };
    Extra addDevice(const QString &profile, const QStringList &extraArgs = {}); // port 0 and error() set on failure

private:
    QString script() const;
    bool faultRequest(const QJsonObject &faults, const QString &serial, QJsonObject *now);

    QTemporaryDir m_dir;
    QJsonObject m_facts;
    bool m_running = false;
    QString m_error;
    QByteArray m_previousServerPort;
    QHash<QString, QString> m_controls; // serial -> control socket of each addDevice()
    std::unique_ptr<QObject> m_polls;   // parent of the whenHeld() polls
};
