#include "deviceops/batchfiles.h"

#include "core/platform.h"

#include <QFile>

#include <algorithm>

namespace vantrel {

QString batchEscape(const QString &text)
{
    static const QString caretEscaped = QStringLiteral("&|<>^()");
    QString out;
    out.reserve(text.size() + 8);
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        else if (!quoted && caretEscaped.contains(c))
            out += QLatin1Char('^');
        out += c;
    }
    return out;
}

QString batchArg(const QString &text)
{
    const bool plain = !text.isEmpty() && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char('"');
    });
    if (plain)
        return text;
    QString out = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
        } else {
            if (c == QLatin1Char('"'))
                out += QString(backslashes + 1, QLatin1Char('\\'));
            backslashes = 0;
        }
        out += c;
    }
    out += QString(backslashes, QLatin1Char('\\'));
    return out + QLatin1Char('"');
}

QString batchPathLine(const QStringList &folders)
{
    QString line = QStringLiteral("set PATH=%PATH%;");
    for (const QString &folder : folders) {
        // PATH entries are split at ";" except between double quotes; a
        // Windows name cannot hold a double quote.
        const bool split = folder.contains(QLatin1Char(';'));
        line += batchEscape(split ? QLatin1Char('"') + folder + QLatin1Char('"') : folder) + QLatin1Char(';');
    }
    return line;
}

QStringList consoleBatchLines(const QString &adbFilesDir, bool withPath)
{
    QStringList lines{QStringLiteral("echo off")};
    if (withPath)
        lines << batchPathLine({adbFilesDir});
    return lines;
}

QStringList shellBatchLines(const QString &adbFilesDir, bool withPath, const QString &deviceId)
{
    // The device shell gets the tool folder on its PATH so that the busybox
    // applet links are found by name. Neither the interpreter nor adb removes
    // a backslash, so the device's shell reads the text as written: $PATH is
    // expanded there, while the escaped prompt stays literal until the
    // interactive shell shows it.
    return consoleBatchLines(adbFilesDir, withPath)
           << QStringLiteral("adb.exe -s ") + batchEscape(batchArg(deviceId))
                  + QStringLiteral(" shell -t \"export PATH=$PATH:/data/local/tmp/vantrel; "
                                   "export PS1=\\$HOSTNAME:\\$PWD\\$\\ ; sh -i\"");
}

QStringList scrcpyBatchLines(const QString &adbFilesDir, const QString &scrcpyDir, const QString &deviceId,
                             const QString &arguments)
{
    // One escape over id and arguments together keeps the quote state right
    // across the blank between them.
    return {batchPathLine({adbFilesDir, scrcpyDir}),
            QStringLiteral("scrcpy.exe -s ") + batchEscape(batchArg(deviceId) + QLatin1Char(' ') + arguments)};
}

namespace {

bool replaceFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFile::NoError;
}

} // namespace

bool writeTextLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += (line + lineEnd()).toUtf8();
    return replaceFile(path, bytes);
}

bool writeBatchFile(const QString &path, const QStringList &lines)
{
    return replaceFile(path, batchFileBytes(lines));
}

} // namespace vantrel
