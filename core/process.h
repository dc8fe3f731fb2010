#pragma once
// Locating adb and running command lines.
//
// The runners wait in a local event loop: the window stays responsive and a
// second action can start and finish inside the wait of the first, which then
// resumes after it. The loop sleeps until the next event, so a long job costs
// no CPU while it waits.

#include <QByteArray>
#include <QString>

struct DeviceRecord;

// The clean form of a path: forward slashes, no long-path prefix, "." and ".."
// resolved, doubled slashes merged, no trailing slash except on a drive root.
QString cleanPathForm(const QString &path);

// "adb.exe" in the folder that "localadb" names, or empty.
QString localAdbPath();

// The adb executable every command line starts with.
QString adbPath();

// The address adb knows a device by: the serial for USB, else address:port.
QString deviceId(const DeviceRecord &record);

// Decodes process output as UTF-8 up to the first zero byte.
QString decodeOutput(const QByteArray &bytes);

// Runs one command line to its end; returns stdout and stderr merged.
QString runProcess(const QString &cmd);

// Runs one command line; true when it started and exited with code 0.
bool runProcessOk(const QString &cmd);

// One run seen whole, for judgements that need more than its text.
struct ProcessResult {
    QString output;       // stdout and stderr merged, decoded as runProcess does
    bool started = false; // false also when the program crashed
    int exitCode = -1;
    bool exitedOk() const { return started && exitCode == 0; }
};
ProcessResult runProcessResult(const QString &cmd);

// adb push prints "N files pushed ... (X bytes in ...)" also after a refused or
// dropped push; what tells is its exit code and its "error:" lines.
bool pushSucceeded(const ProcessResult &result);

// A device without shell_v2 answers every shell command with exit code 0 and
// prints its errors instead; where a wrong "yes" could erase data or report a
// failure as success, the judgement reads the output too.
// True when the command exited with 0 and printed nothing.
bool runSilentOk(const QString &cmd);
// True when the command exited with 0 and reported no missing path.
bool runFoundOk(const QString &cmd);
