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

QString EmulatedDevice::adb(const QStringList &args) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(realAdb, QStringList{QStringLiteral("-s"), serial()} + args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAll());
}
