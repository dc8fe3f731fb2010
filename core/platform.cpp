#include "core/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace vantrel {

namespace {
QString &appDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

QString osName()
{
    switch (buildOs) {
    case OsKind::Windows: return QStringLiteral("Windows");
    case OsKind::MacOS: return QStringLiteral("macOS");
    case OsKind::Linux: return QStringLiteral("Linux");
    }
    return QStringLiteral("Unknown OS");
}

QString executableSuffix()
{
    return buildOs == OsKind::Windows ? QStringLiteral(".exe") : QString();
}

QString lineEnd()
{
    return buildOs == OsKind::Windows ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

QString applicationDir()
{
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    return QCoreApplication::applicationDirPath();
}

void setApplicationDirForTesting(const QString &dir)
{
    appDirOverride() = QDir::cleanPath(dir);
}

QString settingsFolder()
{
    if (buildOs == OsKind::Windows)
        return QDir::homePath() + QStringLiteral("/AppData/Roaming/.morvik/");
    return QDir::homePath() + QStringLiteral("/.morvik/");
}

QString toNativeSeparators(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool terminateProcess(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool ended = TerminateProcess(process, 0) != 0;
    CloseHandle(process);
    return ended;
#else
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
#endif
}

bool startConsole(const QString &batchFile)
{
    return QProcess::startDetached(QStringLiteral("cmd.exe"),
                                   {QStringLiteral("/c"), QStringLiteral("start"), QString(), batchFile});
}

QByteArray batchFileBytes(const QStringList &lines)
{
    bool ascii = true;
    for (const QString &line : lines)
        for (const QChar c : line)
            ascii = ascii && c.unicode() < 0x80;
    QByteArray bytes;
    if (!ascii && buildOs == OsKind::Windows)
        bytes += (QStringLiteral("@chcp 65001 >nul") + lineEnd()).toUtf8();
    for (const QString &line : lines)
        bytes += (line + lineEnd()).toUtf8();
    return bytes;
}

} // namespace vantrel
