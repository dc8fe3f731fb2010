/*
 * Runs external commands to completion and interprets their output. Every public runner goes
 * through run. run splits the command line, starts the process with both output channels merged,
 * and waits in a local event loop until the process finishes, fails to start, or is ended at its
 * time limit. The wrappers turn that result into text, bytes, a tail or a success flag. The
 * remaining functions build the adb path and device ids, and read adb transfer summaries and the
 * finish-word marker.
 */
#include "core/process.h"

#include "core/config.h"
#include "core/devicerecord.h"
#include "core/logfile.h"
#include "core/platform.h"
#include "core/quitguard.h"
#include "core/quoting.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

// Turns backslashes into slashes and strips a //?/ prefix before cleanPath. A bare drive left
// behind, such as C:, gets its slash back as C:/.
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
    // An unreadable file, a missing, non-string or empty localadb, or no adb in that folder all
    // give an empty result, and adbPath then falls back to the bundled adbfiles copy.
    if (status == ConfigRead::Unreadable || !value.isString() || value.toString().isEmpty())
        return {};
    const QString candidate = cleanPathForm(value.toString()) + QStringLiteral("/adb") + vantrel::executableSuffix();
    return QFile::exists(candidate) ? candidate : QString();
}

QString adbPath()
{
    QString path = localAdbPath();
    if (path.isEmpty())
        path = cleanPathForm(vantrel::applicationDir() + QStringLiteral("/adbfiles/adb") + vantrel::executableSuffix());
    return vantrel::plainOrQuotedArg(path);
}

QString deviceId(const DeviceRecord &record)
{
    // As for the port: blanks pasted around the address are no part of it.
    const QString address = record.daddr.trimmed();
    if (record.isusb)
        return address;
    return address + QLatin1Char(':') + devicePort(record);
}

QString devicePort(const DeviceRecord &record)
{
    const QString port = record.port.trimmed();
    return port.isEmpty() ? QStringLiteral("5555") : port;
}

bool isPlainPort(const QString &port)
{
    // Without a leading zero: adb reads "030650" as 30650, so two records would
    // name one device under two ids, and ending one's connection ends the other's.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]*")));
    bool ok = false;
    const int number = port.toInt(&ok, 10);
    // The pattern and the range must both pass: 030650 fails the pattern, and 70000 fails the
    // range.
    return ok && digits.match(port).hasMatch() && number >= 1 && number <= 65535;
}

QString decodeOutput(const QByteArray &bytes)
{
    // Output is cut at the first zero byte before UTF-8 decoding, so nothing after that byte
    // reaches the caller.
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

namespace {

// Time limit in milliseconds for the housekeeping runners; tests change it through
// setHousekeepingLimitForTesting.
int housekeepingLimit = 8000;

// started is true only when the process started and ended with a normal exit status, so a crash
// counts as not started.
struct RunResult {
    QByteArray output;
    bool started = false;
    bool timedOut = false;
    int exitCode = 0;
};

enum class AtQuit { Refused, Runs };

// limitMs > 0: the process is ended when it has not finished by then. With a
// sink, the output goes to it as it comes instead of into the result.
RunResult run(const QString &cmd, int limitMs = 0, AtQuit atQuit = AtQuit::Refused,
              const std::function<void(const QByteArray &)> &sink = nullptr)
{
    RunResult result;
    QStringList args = vantrel::splitCommandLine(cmd);
    // An empty command, or one refusedAtQuit matches while quit refusal applies, returns the
    // default result: started false, empty output.
    if (args.isEmpty() || (atQuit == AtQuit::Refused && vantrel::refusedAtQuit(cmd)))
        return result;
    const QString program = args.takeFirst();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    // Only FailedToStart ends the wait here; a process that crashes after starting still emits
    // finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    // The end of the process, not this timer, ends the wait.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        if (process.state() == QProcess::NotRunning)
            return;
        result.timedOut = true;
        if (!vantrel::terminateProcess(process.processId()))
            process.kill();
    });
    if (sink)
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] { sink(process.readAll()); });
    process.start(program, args, QIODevice::ReadWrite);
    if (!failedToStart && process.state() != QProcess::NotRunning) {
        const vantrel::CommandWait wait(&process, cmd);
        if (limitMs > 0)
            limit.start(limitMs);
        loop.exec();
    }
    limit.stop();
    if (process.state() != QProcess::NotRunning) {
        // Only a quit ends the loop first. The process is ended with it, and
        // its end is waited for, so that it never counts as exit code 0.
        vantrel::terminateProcess(process.processId());
        process.waitForFinished(5000);
    }
    if (sink)
        sink(process.readAll());
    else
        result.output = process.readAll();
    result.started = !failedToStart && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace

int housekeepingLimitMs()
{
    return housekeepingLimit;
}

void setHousekeepingLimitForTesting(int milliseconds)
{
    housekeepingLimit = milliseconds;
}

namespace {
QString housekeeping(const QString &cmd, bool *timedOut, AtQuit atQuit)
{
    const RunResult result = run(cmd, housekeepingLimit, atQuit);
    if (timedOut)
        *timedOut = result.timedOut;
    // On a timeout the output is dropped and an empty string is returned with the command logged;
    // timedOut lets callers tell this apart from a silent command.
    if (!result.timedOut)
        return decodeOutput(result.output);
    logfile(QStringLiteral("No answer within %1 ms, ended: %2").arg(housekeepingLimit).arg(cmd));
    return {};
}
} // namespace

QString runHousekeepingProcess(const QString &cmd, bool *timedOut)
{
    return housekeeping(cmd, timedOut, AtQuit::Refused);
}

// Same as runHousekeepingProcess, but not refused at quit, so it serves commands issued while
// quitting.
QString runQuitCleanupProcess(const QString &cmd, bool *timedOut)
{
    return housekeeping(cmd, timedOut, AtQuit::Runs);
}

QString runProcess(const QString &cmd)
{
    return decodeOutput(run(cmd).output);
}

QString runProcess(const QString &cmd, bool *ok)
{
    const RunResult result = run(cmd);
    // ok needs a start, a normal exit and exit code 0; the output is returned either way.
    if (ok)
        *ok = result.started && result.exitCode == 0;
    return decodeOutput(result.output);
}

QByteArray runProcessBytes(const QString &cmd, bool *ok)
{
    const RunResult result = run(cmd);
    if (ok)
        *ok = result.started && result.exitCode == 0;
    return result.output;
}

QByteArray runProcessTail(const QString &cmd, qint64 keepBytes, qint64 *total, bool *ok)
{
    QByteArray kept;
    qint64 count = 0;
    // count keeps the full byte total, while kept is trimmed only after it passes twice keepBytes.
    // With keepBytes 100, a trim happens past 200 and cuts back to the last 100.
    const RunResult result = run(cmd, 0, AtQuit::Refused, [&](const QByteArray &chunk) {
        count += chunk.size();
        kept += chunk;
        // Dropped in steps, so that a stream of small pieces is not copied for each.
        if (kept.size() > 2 * keepBytes)
            kept.remove(0, kept.size() - keepBytes);
    });
    if (kept.size() > keepBytes)
        kept.remove(0, kept.size() - keepBytes);
    if (total)
        *total = count;
    if (ok)
        *ok = result.started && result.exitCode == 0;
    return kept;
}

bool runProcessOk(const QString &cmd)
{
    const RunResult result = run(cmd);
    return result.started && result.exitCode == 0;
}

bool runSilentOk(const QString &cmd)
{
    const RunResult result = run(cmd);
    // Success here also needs the command to print nothing but whitespace.
    return result.started && result.exitCode == 0 && decodeOutput(result.output).trimmed().isEmpty();
}

bool runFoundOk(const QString &cmd)
{
    const RunResult result = run(cmd);
    // A zero exit is not enough: output holding No such file or directory counts as failure.
    return result.started && result.exitCode == 0
        && !decodeOutput(result.output).contains(QLatin1String("No such file or directory"));
}

bool adbTransferOk(const QString &output, bool exitedOk)
{
    if (!exitedOk)
        return false;
    // Any trimmed line starting with error: or adb: error: fails the transfer, even after a clean
    // exit.
    const QVector<QStringRef> lines = output.splitRef(QLatin1Char('\n'));
    for (const QStringRef &line : lines) {
        const QStringRef text = line.trimmed();
        if (text.startsWith(QLatin1String("error:")) || text.startsWith(QLatin1String("adb: error:")))
            return false;
    }
    return true;
}

int adbTransferCount(const QString &output, AdbTransfer kind)
{
    // The name comes first and may hold anything; adb's own part is the end of
    // the line: ": N file(s) pushed, M skipped." and a rate without a colon.
    static const QRegularExpression pushed(
        QStringLiteral(": (\\d+) files? pushed(?:, \\d+ skipped)?\\.[^:\\n]*$"));
    static const QRegularExpression pulled(
        QStringLiteral(": (\\d+) files? pulled(?:, \\d+ skipped)?\\.[^:\\n]*$"));
    const QRegularExpression &countLine = kind == AdbTransfer::Push ? pushed : pulled;
    const QStringList lines = output.split(QLatin1Char('\n'));
    // Searched from the last line up, so the final summary wins, and a trailing carriage return is
    // dropped first. x: 3 files pushed, 1 skipped. 2.1 MB/s gives 3; no match gives -1.
    for (int i = lines.size() - 1; i >= 0; --i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch match = countLine.match(line);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return -1;
}

bool adbOneFileTransferred(const QString &output, bool exitedOk, AdbTransfer kind)
{
    // One file counts only when the summary reports exactly 1.
    return adbTransferOk(output, exitedOk) && adbTransferCount(output, kind) == 1;
}

bool adbFolderTransferred(const QString &output, bool exitedOk, AdbTransfer kind)
{
    // A folder counts with any reported number, 0 included, as long as a summary line exists.
    return adbTransferOk(output, exitedOk) && adbTransferCount(output, kind) >= 0;
}

namespace {
// Plain letters and a dot: the device shell reads it as it stands, and no
// command's own output ends in it.
const QString finishWord = QStringLiteral("vantrel.step.finished");
} // namespace

QString withFinishProof(const QString &commandLine)
{
    // The echo runs only when the command line succeeded, since && joins them.
    return commandLine + QStringLiteral(" && echo ") + finishWord;
}

bool finishProven(const QString &output, QString *before)
{
    QString text = output;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (!text.endsWith(finishWord))
        return false;
    const int start = text.size() - finishWord.size();
    // The marker must stand on a line of its own, preceded by a newline or making up the whole
    // output, so output merely ending in the same word does not pass.
    if (start > 0 && text.at(start - 1) != QLatin1Char('\n'))
        return false;
    // before gets the output up to the marker, including the newline that precedes it.
    if (before)
        *before = output.left(start);
    return true;
}
