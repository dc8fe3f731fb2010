#pragma once
// The batch files that open console windows, kept apart from the actions so
// that their exact bytes can be checked.

#include <QString>
#include <QStringList>

namespace vantrel {

// Text for a batch line that the command interpreter must pass on as it is:
// "&", "|", "<", ">", "^", "(" and ")" get a caret outside double-quoted runs
// (inside them the interpreter takes them literally), "%" is doubled anywhere,
// and a line break becomes a blank so that no second command can begin.
QString batchEscape(const QString &text);

// One argument of a program started from a batch line, as the C runtime splits
// its command line: as it is when it holds no white space or double quote and
// is not empty; otherwise in double quotes, an inner double quote as \" and the
// backslashes before it or before the closing quote doubled. batchEscape then
// keeps the interpreter from acting on it.
QString batchArg(const QString &text);

// "set PATH=%PATH%;" and the folders, each followed by ";"; a folder holding
// ";" stands in double quotes, so that it stays one entry.
QString batchPathLine(const QStringList &folders);

// The plain console: "echo off", then the PATH line unless a local adb is used.
QStringList consoleBatchLines(const QString &adbFilesDir, bool withPath);

// The interactive adb shell of one device.
QStringList shellBatchLines(const QString &adbFilesDir, bool withPath, const QString &deviceId);

// Screen mirroring of one device with the user's arguments.
QStringList scrcpyBatchLines(const QString &adbFilesDir, const QString &scrcpyDir, const QString &deviceId,
                             const QString &arguments);

// Replaces the file with the lines, each ended by the platform's line break.
bool writeTextLines(const QString &path, const QStringList &lines);

// Replaces the file with a batch file of the lines (platform batchFileBytes).
bool writeBatchFile(const QString &path, const QStringList &lines);

} // namespace vantrel
