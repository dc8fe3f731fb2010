#include "core/process.h"

#include "core/config.h"
#include "core/devicerecord.h"
#include "core/platform.h"
#include "core/quoting.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

QString cleanPathForm(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.startsWith(QLatin1String("//?/")))
        p.remove(0, 4);
    p = QDir::cleanPath(p);
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:$"));
    if (driveRoot.match(p).hasMatch())
        p += QLatin1Char('/');
    return p;
}

QString localAdbPath()
{
    const QString settings = cleanPathForm(QDir::homePath() + QStringLiteral("/AppData/Roaming/.morvik/"));
    QFile file(settings + QStringLiteral("/vantrel.json"));
    if (!file.exists())
        return {};
    ConfigRead status;
    const QJsonValue value = readConfigObject(file.fileName(), &status).value(QStringLiteral("localadb"));
    if (status == ConfigRead::Unreadable || !value.isString() || value.toString().isEmpty())
        return {};
    const QString candidate = cleanPathForm(value.toString()) + QStringLiteral("/adb") + vantrel::executableSuffix();
    return QFile::exists(candidate) ? candidate : QString();
}

QString adbPath()
{
    const QString local = localAdbPath();
    if (!local.isEmpty())
        return local;
    return cleanPathForm(vantrel::applicationDir() + QStringLiteral("/adbfiles/adb") + vantrel::executableSuffix());
}

QString deviceId(const DeviceRecord &record)
{
    if (record.isusb)
        return record.daddr;
    return record.daddr + QLatin1Char(':') + (record.port.isEmpty() ? QStringLiteral("5555") : record.port);
}

QString decodeOutput(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

namespace {

struct RunResult {
    QByteArray output;
    bool started = false;
    int exitCode = 0;
};

RunResult run(const QString &cmd)
{
    RunResult result;
    QStringList args = vantrel::splitCommandLine(cmd);
    if (args.isEmpty())
        return result;
    const QString program = args.takeFirst();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start(program, args, QIODevice::ReadWrite);
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec();
    result.output = process.readAll();
    result.started = !failedToStart && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace

QString runProcess(const QString &cmd)
{
    return decodeOutput(run(cmd).output);
}

bool runProcessOk(const QString &cmd)
{
    const RunResult result = run(cmd);
    return result.started && result.exitCode == 0;
}

ProcessResult runProcessResult(const QString &cmd)
{
    const RunResult result = run(cmd);
    ProcessResult seen;
    seen.output = decodeOutput(result.output);
    seen.started = result.started;
    seen.exitCode = result.exitCode;
    return seen;
}

bool pushSucceeded(const ProcessResult &result)
{
    return result.exitedOk() && !result.output.contains(QLatin1String("error:"));
}

bool runSilentOk(const QString &cmd)
{
    const RunResult result = run(cmd);
    return result.started && result.exitCode == 0 && decodeOutput(result.output).trimmed().isEmpty();
}

bool runFoundOk(const QString &cmd)
{
    const RunResult result = run(cmd);
    return result.started && result.exitCode == 0
        && !decodeOutput(result.output).contains(QLatin1String("No such file or directory"));
}
