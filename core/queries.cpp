// Facts about the selected device that many actions need.
#include "mainwindow/mainwindow.h"

#include "core/logfile.h"
#include "core/process.h"
#include "core/quitguard.h"
#include "core/quoting.h"

#include <QProcess>

// The release text is trimmed and read as a whole integer. "11" gives 11, while "8.1.0" does not
// parse and gives 0, as does an empty answer.
int MainWindow::getandroid()
{
    bool ok = false;
    const int release = runProcess(getadb() + QStringLiteral(" shell getprop ro.build.version.release")).trimmed().toInt(&ok);
    return ok ? release : 0;
}

QString MainWindow::devicename()
{
    return runProcess(getadb() + QStringLiteral(" shell getprop ro.product.device"));
}

QString MainWindow::manufacturer()
{
    return runProcess(getadb() + QStringLiteral(" shell getprop ro.product.manufacturer"));
}

bool MainWindow::is_package(QString package)
{
    // Every listing line holds the empty text.
    if (package.isEmpty()) {
        logfile(QStringLiteral("no package name given"));
        return false;
    }
    // The name goes to pm as one shell word, which pm uses as a filter on the listing. The answer
    // is then a plain substring test over the whole output.
    const QString cmd = getadb() + QStringLiteral(" shell pm list packages ") + vantrel::shellWord(package);
    const QString output = runProcess(cmd);
    logfile(QStringLiteral("package: ") + cmd);
    if (output.contains(package)) {
        logfile(package + QStringLiteral(" is installed"));
        return true;
    }
    logfile(package + QStringLiteral(" not found"));
    return false;
}

namespace {

// Blocks for at most five seconds; the scoped-storage probe must not let other
// actions run in between its steps.
QString runAdbCommand(const QString &prefix, const QString &arguments)
{
    // Once refused at quit, the command returns empty before any process starts, the same as a
    // command that printed nothing.
    const QString cmd = prefix + QLatin1Char(' ') + arguments;
    if (vantrel::refusedAtQuit(cmd))
        return {};
    QStringList args = vantrel::splitCommandLine(cmd);
    QProcess process;
    bool finished = false;
    if (!args.isEmpty()) {
        const QString program = args.takeFirst();
        // The first split argument is the program. The channel is opened read-only, so the process
        // gets no stdin.
        process.start(program, args, QIODevice::ReadOnly);
        finished = process.waitForFinished(5000);
    }
    // Not finished covers an empty command line, a start that failed and the five-second limit
    // alike. Each is logged as a timeout and gives empty text.
    if (!finished) {
        logfile(QStringLiteral("Issue: ADB command timed out: ") + cmd);
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    const QString out = decodeOutput(process.readAllStandardOutput()).trimmed();
    const QString err = decodeOutput(process.readAllStandardError()).trimmed();
    // Any stderr text counts as failure, even with exit code 0. A failure never returns empty: it
    // returns the error text, or else "Unknown error". The touch probes below rely on this to find
    // "Permission denied".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !err.isEmpty()) {
        logfile(QStringLiteral("Issue: ADB command failed: ") + cmd + QStringLiteral(" Error: ") + err);
        return err.isEmpty() ? QStringLiteral("Unknown error") : err;
    }
    return out;
}

} // namespace

bool MainWindow::isScoped()
{
    return isScoped(nullptr);
}

// *answered is set only from the API read. It is true when that read gave a number, even when the
// number is too low and the result is false.
bool MainWindow::isScoped(bool *answered)
{
    const QString adb = getadb();

    bool ok = false;
    const QString apiText = runAdbCommand(adb, QStringLiteral("shell getprop ro.build.version.sdk"));
    const int api = apiText.toInt(&ok);
    if (answered)
        *answered = !apiText.isEmpty() && ok;
    if (apiText.isEmpty() || !ok) {
        logfile(QStringLiteral("Issue: Invalid or empty API level output: ") + apiText);
        return false;
    }
    // Below API 29 the result is false, and the device's storage is never touched.
    if (api < 29) {
        logfile(QStringLiteral("Issue: API level too low for scoped storage: ") + QString::number(api));
        return false;
    }

    // The write test makes test.txt and removes it again; a test.txt that was
    // there before is the user's, so it is removed only when the check saw none.
    auto absent = [&adb](const QString &path) {
        // Only the exact answer "absent" counts. An error text from a failed check counts as
        // present, so the probe file is then left in place.
        return runAdbCommand(adb, QStringLiteral("shell \"if [ -e %1 ]; then echo present; else echo absent; fi\"").arg(path))
               == QLatin1String("absent");
    };
    auto removeProbe = [&adb](const QString &path, bool wasAbsent) {
        if (wasAbsent)
            runAdbCommand(adb, QStringLiteral("shell rm ") + path);
        else
            logfile(QStringLiteral("Issue: ") + path + QStringLiteral(" was there before the write test; left in place"));
    };

    bool denied = false;
    const QString primary = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/test.txt");
    const bool primaryAbsent = absent(primary);
    // Empty output means touch succeeded, and an error text holding "Permission denied" means
    // denied. The shared DCIM path is tried only when the app folder was not denied.
    const QString touchPrimary = runAdbCommand(adb, QStringLiteral("shell touch ") + primary);
    if (touchPrimary.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive)) {
        denied = true;
    } else {
        if (touchPrimary.isEmpty())
            removeProbe(primary, primaryAbsent);
        else
            logfile(QStringLiteral("Issue: Unexpected touch output for primary path: ") + touchPrimary);

        const QString shared = QStringLiteral("/sdcard/DCIM/test.txt");
        const bool sharedAbsent = absent(shared);
        const QString touchShared = runAdbCommand(adb, QStringLiteral("shell touch ") + shared);
        if (touchShared.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive)) {
            denied = true;
        } else if (touchShared.isEmpty()) {
            removeProbe(shared, sharedAbsent);
        } else {
            logfile(QStringLiteral("Issue: Unexpected touch output for DCIM path: ") + touchShared);
        }
    }

    bool permissive = false;
    const QString mode = runAdbCommand(adb, QStringLiteral("shell ls -ld /sdcard/"));
    if (mode.isEmpty()) {
        logfile(QStringLiteral("Issue: Failed to get /sdcard/ permissions"));
    } else if (mode.contains(QLatin1String("rwxrwxrwx"))) {
        logfile(QStringLiteral("Issue: Permissive /sdcard/ permissions, vendor may bypass scoped storage"));
        permissive = true;
    }

    // Above API 29 the result is always scoped, whatever the probes found. At API 29 a
    // world-writable /sdcard means not scoped; otherwise the touch result decides. Example: API
    // 29, touch denied and mode drwxrwx--x give true, while the same with drwxrwxrwx gives false.
    bool scoped;
    if (api > 29)
        scoped = true;
    else if (permissive)
        scoped = false;
    else
        scoped = denied;

    logfile(QStringLiteral("scoped storage is %1").arg(scoped ? QStringLiteral("in effect") : QStringLiteral("not in effect")));
    return scoped;
}
