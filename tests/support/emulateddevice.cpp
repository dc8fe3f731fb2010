/*
 * Starts an emulated Android device through a Python script, reads the facts it prints as JSON,
 * and points ANDROID_ADB_SERVER_PORT and the application folder's adb client at its private server
 * until destruction. Every fault setter and faults() go through faultRequest(), which sends one
 * JSON line over the device's abstract Unix control socket; the setters only differ in the object
 * they build. Devices from addDevice() share the temporary folder and are reached by serial
 * through m_controls. Held commands are seen by polling faults(), either blocking in waitHeld() or
 * from timers owned by m_polls.
 */
#include "emulateddevice.h"

#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QString python = QStringLiteral("/usr/bin/python3");
const QString realAdb = QStringLiteral("/usr/bin/adb");
} // namespace

QString EmulatedDevice::script() const
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/tests/device/adbenv.py");
}

// The previous server port is saved before the constructor overwrites it, so the destructor can
// put it back.
EmulatedDevice::EmulatedDevice(TestEnv &env, const QString &profile, const QStringList &extraArgs)
    : m_dir(QDir::tempPath() + QStringLiteral("/device-XXXXXX"))
    , m_previousServerPort(qgetenv("ANDROID_ADB_SERVER_PORT"))
{
    QProcess start;
    start.setProcessChannelMode(QProcess::SeparateChannels);
    start.start(python, QStringList{script(), QStringLiteral("start"), QStringLiteral("--profile"), profile,
                                    QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--parent-pid"),
                                    QString::number(QCoreApplication::applicationPid()),
                                    QStringLiteral("--lifetime"), QStringLiteral("600")}
                            + extraArgs);
    // On a timeout or a nonzero exit, m_running stays false, so every fault call afterwards is
    // refused with "no running device".
    if (!start.waitForFinished(60000) || start.exitCode() != 0) {
        m_error = QStringLiteral("the emulated device did not start: ") + QString::fromUtf8(start.readAllStandardError());
        return;
    }
    // Standard output must be one JSON object; port(), serial(), deviceRoot(), recordFile() and
    // the control socket name all come from it.
    m_facts = QJsonDocument::fromJson(start.readAllStandardOutput()).object();
    if (m_facts.isEmpty()) {
        m_error = QStringLiteral("the emulated device printed no facts");
        return;
    }
    // Going through toVariant() accepts the port as a JSON number or as a string, so 5038 becomes
    // "5038" either way.
    qputenv("ANDROID_ADB_SERVER_PORT", m_facts.value(QStringLiteral("adb_server_port")).toVariant().toString().toUtf8());
    // QFile::copy does not overwrite an existing file, so the previous adb client is removed
    // first; the copy then gets owner execute permission.
    QFile::remove(env.adbPath());
    if (!QFile::copy(realAdb, env.adbPath())) {
        m_error = QStringLiteral("cannot copy the adb client into the application folder");
        return;
    }
    QFile::setPermissions(env.adbPath(), QFile::permissions(env.adbPath()) | QFile::ExeOwner);
    // Set only once the facts are read and the client is in place.
    m_running = true;
}

EmulatedDevice::~EmulatedDevice()
{
    // The polls ask this device: none may run once it is gone.
    m_polls.reset();
    // Runs even when the start failed, and waits at most 30 s.
    QProcess stop;
    stop.start(python, QStringList{script(), QStringLiteral("stop"), QStringLiteral("--dir"), m_dir.path()});
    stop.waitForFinished(30000);
    qputenv("ANDROID_ADB_SERVER_PORT", m_previousServerPort);
}

int EmulatedDevice::port() const
{
    return m_facts.value(QStringLiteral("port")).toInt();
}

QString EmulatedDevice::serial() const
{
    return m_facts.value(QStringLiteral("serial")).toString();
}

QString EmulatedDevice::deviceRoot() const
{
    return m_facts.value(QStringLiteral("device_root")).toString();
}

QString EmulatedDevice::recordFile() const
{
    return m_facts.value(QStringLiteral("record")).toString();
}

QStringList EmulatedDevice::shellCommands() const
{
    return shellCommandsIn(recordFile());
}

// Each line is parsed on its own: a line that is not a JSON object has an empty service and is
// skipped, and an unreadable file gives an empty list.
QStringList EmulatedDevice::shellCommandsIn(const QString &recordFile)
{
    QStringList commands;
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return commands;
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        const QString service = record.value(QStringLiteral("service")).toString();
        if (service == QLatin1String("shell") || service == QLatin1String("exec"))
            commands.append(record.value(QStringLiteral("command")).toString());
    }
    return commands;
}

// One request to the device's control socket (an abstract Unix socket named in
// its facts): a JSON line out, a JSON line back.
bool EmulatedDevice::faultRequest(const QJsonObject &faults, const QString &serial, QJsonObject *now)
{
    // An empty serial or the main device's own serial picks the main control socket; any other
    // serial must come from addDevice(), or the empty name is refused below.
    const QByteArray name = (serial.isEmpty() || serial == this->serial()
                                 ? m_facts.value(QStringLiteral("control")).toString()
                                 : m_controls.value(serial))
                                .toUtf8();
    const QString refused = QStringLiteral("the emulated device did not take the faults: ");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a NUL byte in sun_path[0] (the address is zeroed above), so the
    // name may take at most sizeof(sun_path) - 1 bytes.
    if (!m_running || name.isEmpty() || name.size() + 1 > int(sizeof(address.sun_path))) {
        m_error = refused + QStringLiteral("no running device ") + (serial.isEmpty() ? this->serial() : serial);
        return false;
    }
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = refused + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Without these timeouts, a device that never answers would block the test forever in send()
    // or recv().
    const timeval timeout{30, 0};  // a safety net: the device answers at once
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const QByteArray request = QJsonDocument(faults).toJson(QJsonDocument::Compact) + '\n';
    QByteArray reply;
    // The length covers only the leading NUL and the name bytes, because trailing zeros in
    // sun_path would become part of an abstract name.
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr *>(&address),
                          socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size())))
        == 0;
    // send() may take only part of the request, so it loops; MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that would end the test program.
    for (qsizetype done = 0; sent && done < request.size();) {
        const ssize_t n = ::send(fd, request.constData() + done, size_t(request.size() - done), MSG_NOSIGNAL);
        sent = n > 0;
        done += n;
    }
    char buffer[4096];
    // Reads until the answer line ends with a newline; end of stream or an error leaves a partial
    // reply, which fails to parse below.
    while (sent && !reply.endsWith('\n')) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, int(n));
    }
    // Saved before close() can change errno; it is used only when the reply carries no "error"
    // text.
    const int failure = errno;
    ::close(fd);
    const QJsonObject answer = QJsonDocument::fromJson(reply).object();
    // An empty or unparsable reply has no "ok" and counts as refused.
    if (!answer.value(QStringLiteral("ok")).toBool()) {
        m_error = refused
            + (answer.contains(QStringLiteral("error")) ? answer.value(QStringLiteral("error")).toString()
                                                         : QString::fromLocal8Bit(std::strerror(failure)));
        return false;
    }
    if (now)
        *now = answer.value(QStringLiteral("faults")).toObject();
    return true;
}

bool EmulatedDevice::setFaults(const QJsonObject &faults, const QString &serial)
{
    return faultRequest(faults, serial, nullptr);
}

QJsonObject EmulatedDevice::faults(const QString &serial)
{
    QJsonObject now;
    // Sends an empty fault object and keeps the faults the device reports; on failure now stays
    // empty and error() is set.
    faultRequest(QJsonObject(), serial, &now);
    return now;
}

namespace {
// A count for the device, or null (the fault undone) when negative.
QJsonValue countOrNull(qint64 value)
{
    // dropShellAfter(3) sends 3, while dropShellAfter(-1) sends null.
    return value < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}
} // namespace

bool EmulatedDevice::setReadOnly(const QString &devicePath, bool readOnly)
{
    // true sends {"read_only": [path]}, false sends {"writable": [path]}; only the main device is
    // addressed.
    return setFaults({{readOnly ? QStringLiteral("read_only") : QStringLiteral("writable"), QJsonArray{devicePath}}});
}

bool EmulatedDevice::setFull(const QString &devicePath, qint64 bytesFree)
{
    // setFull("/sdcard/Download", 1000000) sends {"full": {"/sdcard/Download": 1000000}}; a
    // negative count maps the path to null.
    return setFaults({{QStringLiteral("full"), QJsonObject{{devicePath, countOrNull(bytesFree)}}}});
}

bool EmulatedDevice::dropSyncAfter(qint64 bytes)
{
    return setFaults({{QStringLiteral("drop_sync_after"), countOrNull(bytes)}});
}

bool EmulatedDevice::dropShellAfter(int commands)
{
    return setFaults({{QStringLiteral("drop_shell_after"), countOrNull(commands)}});
}

bool EmulatedDevice::setShellDelay(int ms)
{
    return setFaults({{QStringLiteral("shell_delay_ms"), ms}});
}

bool EmulatedDevice::setSyncRate(qint64 bytesPerSecond)
{
    return setFaults({{QStringLiteral("sync_rate"), bytesPerSecond}});
}

bool EmulatedDevice::setHandshakeDelay(int ms)
{
    return setFaults({{QStringLiteral("handshake_delay_ms"), ms}});
}

bool EmulatedDevice::cutShell(const QString &match, const QString &atFile, bool dropConnection,
                              const QString &serial)
{
    // An empty match sends null for cut_shell; otherwise "at" is added only when atFile is given.
    if (match.isEmpty())
        return setFaults({{QStringLiteral("cut_shell"), QJsonValue(QJsonValue::Null)}}, serial);
    QJsonObject cut{{QStringLiteral("match"), match}, {QStringLiteral("drop"), dropConnection}};
    if (!atFile.isEmpty())
        cut.insert(QStringLiteral("at"), atFile);
    return setFaults({{QStringLiteral("cut_shell"), cut}}, serial);
}

bool EmulatedDevice::hold(const QString &match, const QString &service, const QString &serial)
{
    if (match.isEmpty())
        return setFaults({{QStringLiteral("hold"), QJsonValue(QJsonValue::Null)}}, serial);
    return setFaults({{QStringLiteral("hold"), QJsonObject{{QStringLiteral("match"), match},
                                                           {QStringLiteral("service"), service}}}},
                     serial);
}

bool EmulatedDevice::release(const QString &serial)
{
    return setFaults({{QStringLiteral("release"), true}}, serial);
}

bool EmulatedDevice::waitHeld(int timeoutMs, const QString &serial)
{
    // qWaitFor processes events between checks, and each check is one control socket round trip.
    if (QTest::qWaitFor([&] { return isHeld(serial); }, timeoutMs))
        return true;
    m_error = QStringLiteral("nothing was held on the device");
    return false;
}

bool EmulatedDevice::isHeld(const QString &serial)
{
    // A refused request gives empty faults, which reads as nothing held.
    return faults(serial).value(QStringLiteral("held")).toInt() > 0;
}

void EmulatedDevice::whenHeld(std::function<void()> action, const QString &serial)
{
    // All polls share one parent, so resetting m_polls in the destructor deletes every timer still
    // waiting.
    if (!m_polls)
        m_polls = std::make_unique<QObject>();
    auto *poll = new QTimer(m_polls.get());
    poll->setInterval(10);
    // With poll as the context object, the connection ends when the timer is deleted. Stopping it
    // before action() keeps the action to one run, even if the action spins the event loop.
    QObject::connect(poll, &QTimer::timeout, poll, [this, serial, action, poll] {
        if (!isHeld(serial))
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

bool EmulatedDevice::clearFaults()
{
    return setFaults({{QStringLiteral("clear"), true}});
}

EmulatedDevice::Extra EmulatedDevice::addDevice(const QString &profile, const QStringList &extraArgs)
{
    Extra extra;
    // The extra device shares the main device's folder, so the main one must be running.
    if (!m_running) {
        m_error = QStringLiteral("the emulated device is not running");
        return extra;
    }
    QProcess start;
    start.start(python, QStringList{script(), QStringLiteral("add-device"), QStringLiteral("--dir"), m_dir.path(),
                                    QStringLiteral("--profile"), profile, QStringLiteral("--parent-pid"),
                                    QString::number(QCoreApplication::applicationPid()),
                                    QStringLiteral("--lifetime"), QStringLiteral("600")}
                            + extraArgs);
    // A crash ends with NormalExit false, so exit code 0 alone is not enough here.
    if (!start.waitForFinished(60000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
        m_error = QStringLiteral("the second emulated device did not start: ")
            + QString::fromUtf8(start.readAllStandardError()).trimmed();
        return extra;
    }
    const QJsonObject facts = QJsonDocument::fromJson(start.readAllStandardOutput()).object();
    extra.port = facts.value(QStringLiteral("port")).toInt();
    extra.serial = facts.value(QStringLiteral("serial")).toString();
    extra.deviceRoot = facts.value(QStringLiteral("device_root")).toString();
    extra.recordFile = facts.value(QStringLiteral("record")).toString();
    // A port of 0 means the facts did not arrive; only a device with facts is registered under its
    // serial, so calls that take a serial can reach its control socket.
    if (extra.port == 0)
        m_error = QStringLiteral("the second emulated device printed no facts");
    else
        m_controls.insert(extra.serial, facts.value(QStringLiteral("control")).toString());
    return extra;
}

QString EmulatedDevice::adb(const QStringList &args) const
{
    QProcess process;
    // Merged channels return adb's errors together with its output; the text comes back whatever
    // the exit code, and only for the main device's serial.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(realAdb, QStringList{QStringLiteral("-s"), serial()} + args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAll());
}
