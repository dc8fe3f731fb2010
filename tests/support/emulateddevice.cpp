#include "emulateddevice.h"

#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {
const QString python = QStringLiteral("/usr/bin/python3");
const QString realAdb = QStringLiteral("/usr/bin/adb");
} // namespace

QString EmulatedDevice::script() const
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/tests/device/adbenv.py");
}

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
    if (!start.waitForFinished(60000) || start.exitCode() != 0) {
        m_error = QStringLiteral("the emulated device did not start: ") + QString::fromUtf8(start.readAllStandardError());
        return;
    }
    m_facts = QJsonDocument::fromJson(start.readAllStandardOutput()).object();
    if (m_facts.isEmpty()) {
        m_error = QStringLiteral("the emulated device printed no facts");
        return;
    }
    qputenv("ANDROID_ADB_SERVER_PORT", m_facts.value(QStringLiteral("adb_server_port")).toVariant().toString().toUtf8());
    QFile::remove(env.adbPath());
    if (!QFile::copy(realAdb, env.adbPath())) {
        m_error = QStringLiteral("cannot copy the adb client into the application folder");
        return;
    }
    QFile::setPermissions(env.adbPath(), QFile::permissions(env.adbPath()) | QFile::ExeOwner);
    m_running = true;
}

EmulatedDevice::~EmulatedDevice()
{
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
    QStringList commands;
    QFile file(recordFile());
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

bool EmulatedDevice::faultRequest(const QJsonObject &faults, const QString &serial, QJsonObject *now)
{
    if (!m_running) {
        m_error = QStringLiteral("the emulated device is not running");
        return false;
    }
    QStringList args{script(), QStringLiteral("fault"), QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--json"),
                     QString::fromUtf8(QJsonDocument(faults).toJson(QJsonDocument::Compact))};
    if (!serial.isEmpty())
        args << QStringLiteral("--serial") << serial;
    QProcess process;
    process.start(python, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("the emulated device did not take the faults: ")
            + QString::fromUtf8(process.readAllStandardError()).trimmed();
        return false;
    }
    if (now)
        *now = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    return true;
}

bool EmulatedDevice::setFaults(const QJsonObject &faults, const QString &serial)
{
    return faultRequest(faults, serial, nullptr);
}

QJsonObject EmulatedDevice::faults(const QString &serial)
{
    QJsonObject now;
    faultRequest(QJsonObject(), serial, &now);
    return now;
}

namespace {
// A count for the device, or null (the fault undone) when negative.
QJsonValue countOrNull(qint64 value)
{
    return value < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}
} // namespace

bool EmulatedDevice::setReadOnly(const QString &devicePath, bool readOnly)
{
    return setFaults({{readOnly ? QStringLiteral("read_only") : QStringLiteral("writable"), QJsonArray{devicePath}}});
}

bool EmulatedDevice::setFull(const QString &devicePath, qint64 bytesFree)
{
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

bool EmulatedDevice::clearFaults()
{
    return setFaults({{QStringLiteral("clear"), true}});
}

EmulatedDevice::Extra EmulatedDevice::addDevice(const QString &profile, const QStringList &extraArgs)
{
    Extra extra;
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
    if (extra.port == 0)
        m_error = QStringLiteral("the second emulated device printed no facts");
    return extra;
}

QString EmulatedDevice::adb(const QStringList &args) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(realAdb, QStringList{QStringLiteral("-s"), serial()} + args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAll());
}
