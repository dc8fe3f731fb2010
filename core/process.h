#pragma once
// Locating adb and running command lines.
//
// The runners wait in a local event loop: the window stays responsive and a
// second action can start and finish inside the wait of the first, which then
// resumes after it. The loop sleeps until the next event, so a long job costs
// no CPU while it waits. Once the user chose to end the running commands at
// quit (core/quitguard.h), a runner starts nothing: the command counts as not
// started and its output is empty.

#include <QByteArray>
#include <QString>

struct DeviceRecord;

// The clean form of a path: forward slashes, no long-path prefix, "." and ".."
// resolved, doubled slashes merged, no trailing slash except on a drive root.
QString cleanPathForm(const QString &path);

// "adb.exe" in the folder that "localadb" names, or empty.
QString localAdbPath();

// The adb executable as every command line starts with it. The path is one
// runner argument: quoted when it holds a blank (an installation under
// "Program Files"), as it is otherwise.
QString adbPath();

// The address adb knows a device by: the serial for USB, else address:port,
// without blanks around the saved texts.
QString deviceId(const DeviceRecord &record);
// The port a network record's device id names: the saved text without blanks
// around it (a pasted one is easily missed), "5555" when that is empty.
QString devicePort(const DeviceRecord &record);
// Whether a port text is plain digits naming 1-65535, without a leading zero.
// adb reads a port loosely ("+5555" connects to 5555, "05555" is 5555), but
// every later command names the device by the text itself and then reaches no
// device, or the same one under another id: only such a port is connected to.
bool isPlainPort(const QString &port);

// Decodes process output as UTF-8 up to the first zero byte.
QString decodeOutput(const QByteArray &bytes);

// Runs one command line to its end; returns stdout and stderr merged.
QString runProcess(const QString &cmd);
// The same, and *ok tells whether the command started and exited with code 0:
// for transfers whose output alone does not tell a finished one from a cut one.
QString runProcess(const QString &cmd, bool *ok);

// The same, with the output as it came, zero bytes and all: for a caller that
// shows the whole of it.
QByteArray runProcessBytes(const QString &cmd, bool *ok = nullptr);

// The same for an output that may be far too large to keep (a log of
// gigabytes): only its last keepBytes are kept as it comes; *total gets how
// many bytes it had.
QByteArray runProcessTail(const QString &cmd, qint64 keepBytes, qint64 *total, bool *ok = nullptr);

// Runs one command line; true when it started and exited with code 0.
bool runProcessOk(const QString &cmd);

// Short housekeeping commands (server control, device listings) must not keep
// the window, its start or the quit waiting on a hung adb: after this long the
// process is ended, the log says so, and the output counts as empty, as after
// a failure. Long jobs have no limit.
int housekeepingLimitMs();
void setHousekeepingLimitForTesting(int milliseconds);
QString runHousekeepingProcess(const QString &cmd, bool *timedOut = nullptr);
// The quit's own clean-up: limited in the same way, and the one command that
// still starts after the user chose to end the running commands.
QString runQuitCleanupProcess(const QString &cmd, bool *timedOut = nullptr);

// A device without shell_v2 answers every shell command with exit code 0 and
// prints its errors instead; where a wrong "yes" could erase data or report a
// failure as success, the judgement reads the output too.
// True when the command exited with 0 and printed nothing.
bool runSilentOk(const QString &cmd);
// True when the command exited with 0 and reported no missing path.
bool runFoundOk(const QString &cmd);

// adb push and pull print their summary ("N files pushed ... (X bytes in ...)")
// also after a refused or dropped transfer, and their error lines echo the
// paths, so neither a word of the summary nor one of a path tells success: a
// transfer went through only when adb started, exited 0 and printed no line of
// its own that starts with "error:" or "adb: error:". exitedOk is what
// runProcess(cmd, &ok) gave.
bool adbTransferOk(const QString &output, bool exitedOk);

enum class AdbTransfer { Push, Pull };
// adb's own count line ("NAME: 1 file pushed, 0 skipped. ..."), the last line
// that has one: the number of files it says it moved, or -1 when there is none.
// An empty file has no "bytes" in it, and a name may hold any word, so this
// line is what tells that the file went.
int adbTransferCount(const QString &output, AdbTransfer kind);
// A push or pull of one file went through: adbTransferOk, and adb counted
// exactly one file.
bool adbOneFileTransferred(const QString &output, bool exitedOk, AdbTransfer kind);
// A push or pull of a folder went through: adbTransferOk, and adb's count line
// is there (an empty folder counts 0 files).
bool adbFolderTransferred(const QString &output, bool exitedOk, AdbTransfer kind);

// A shell whose connection went in the middle of a command (a device that lost
// its network or rebooted) ends with no output and exit code 0, on either shell
// kind: a step that changes data proves it finished with a word the device
// echoes only after it succeeded. The shell part of commandLine must be one
// command (or commands joined with &&); the word follows it with &&.
QString withFinishProof(const QString &commandLine);
// Whether output ends with that word on a line of its own (CR LF allowed).
// *before gets what the command printed before the word, as it came.
bool finishProven(const QString &output, QString *before = nullptr);
