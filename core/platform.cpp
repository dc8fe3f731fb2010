#include "core/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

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

bool isWindowsFileName(const QString &name)
{
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return false;
    }
    // Windows finds a device name before the first dot, blanks before it dropped.
    QString stem = name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (devices.contains(stem))
        return false;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        static const QString numbers = QStringLiteral("123456789\u00b9\u00b2\u00b3");
        if (numbers.contains(stem.at(3)))
            return false;
    }
    return true;
}

bool hostAcceptsFileName(const QString &name)
{
#ifdef Q_OS_WIN
    return isWindowsFileName(name);
#else
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
#endif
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
#ifdef Q_OS_WIN
    // QProcess would quote the path only for a blank and leave the rest to cmd.
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    process.setNativeArguments(consoleLaunchArguments(batchFile));
    return process.startDetached();
#else
    // No command interpreter reads the line here: the path is one argument.
    return QProcess::startDetached(QStringLiteral("cmd.exe"),
                                   {QStringLiteral("/c"), QStringLiteral("start"), QString(), batchFile});
#endif
}

QString consoleLaunchArguments(const QString &batchFile)
{
    // start is given "cmd.exe /s /k" rather than the batch file: what follows
    // a program it hands on unchanged, while for a batch file it would build a
    // /k line of its own, and cmd drops the two quotes of such a line when the
    // path between them holds & ( ) ^ or @.
    //
    // The interpreter that start opens gets the text after "/s /k" and drops
    // its first and last double quote: it must read the path quoted, where
    // blanks and & | < > ^ ( ) are plain text. A "%" expands even there, so
    // each one stands between quotes instead: the name after it then starts
    // with a double quote, which no variable has, and nothing expands.
    QString second = QStringLiteral("\"");
    for (const QChar c : batchFile)
        second += c == QLatin1Char('%') ? QStringLiteral("\"%\"") : QString(c);
    second += QLatin1Char('"');

    // The interpreter running start reads the same text with one more pair of
    // quotes around it, so what the second one reads quoted it reads unquoted:
    // there a caret keeps each special character plain, and it drops the caret.
    static const QString caretEscaped = QStringLiteral("&|<>^()");
    QString first;
    bool quoted = true; // inside the added opening quote
    first += QLatin1Char('"');
    for (const QChar c : second) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && caretEscaped.contains(c))
            first += QLatin1Char('^');
        first += c;
    }
    first += QLatin1Char('"');
    return QStringLiteral("/c start \"\" cmd.exe /s /k ") + first;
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

bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING)
           != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace vantrel
