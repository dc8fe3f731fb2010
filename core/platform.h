#pragma once
// Everything that depends on the host goes through here. The build targets the
// Windows kind; the same calls run on the other hosts so that every step can be
// exercised where the build happens.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantrel {

enum class OsKind { Windows, MacOS, Linux };

// The kind of system the program is built for; it selects paths and wordings.
constexpr OsKind buildOs = OsKind::Windows;

QString osName();               // "Windows", "macOS" or "Linux"
QString executableSuffix();     // ".exe" on the Windows kind
QString lineEnd();              // what a text-mode file writes at a line end

// The program's own folder (forward slashes, no trailing slash). Tests give
// every case a folder of its own.
QString applicationDir();
void setApplicationDirForTesting(const QString &dir);

// The settings folder of the build's kind, with a trailing slash.
QString settingsFolder();

QString toNativeSeparators(const QString &path);

// Whether Windows can hold a file of this name, on every host: not empty, none
// of \ / : * ? " < > | nor a control character, no dot or blank at the end, and
// not a device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 and the COM and
// LPT with a superscript 1-3, in any case, also with an extension), where
// whatever is written goes to the device and is lost.
bool isWindowsFileName(const QString &name);

// Whether this host can keep a file of this name inside a folder: on Windows
// isWindowsFileName, elsewhere any name but "", "." and ".." without "/" or a
// zero character.
bool hostAcceptsFileName(const QString &name);

// Puts the file `from` in the place of `to` in one step (both in one folder):
// `to` is either as it was or replaced whole. True when it was replaced.
bool replaceFile(const QString &from, const QString &to);

// Ends a process by its id (the connect time-out); true when it was ended.
bool terminateProcess(qint64 pid);

// Opens a console window that runs a batch file: the command interpreter is
// started detached, on Windows with consoleLaunchArguments(batchFile) as its
// command line, elsewhere with "/c", "start", "" and the path as arguments.
bool startConsole(const QString &batchFile);

// What follows "cmd.exe" on the command line of a console launch:
// /c start "" cmd.exe /s /k ""<batch file>"", written so that both command
// interpreters on the way (the one running start and the one start opens)
// read the path as it is, whatever blanks, "&", "^", "(", ")" or "%" it holds.
QString consoleLaunchArguments(const QString &batchFile);

// The bytes of a batch file: the lines, each ended by the platform's line
// break, in UTF-8. The command interpreter reads a batch file in the console's
// code page, so a file holding anything beyond ASCII starts by switching the
// console to UTF-8.
QByteArray batchFileBytes(const QStringList &lines);

} // namespace vantrel
