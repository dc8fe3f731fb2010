// Listing a folder of 10,000 entries into a file manager pane, against the
// emulated device, as a ratio to running the same three finds with the adb
// client directly. Needs root (the emulator chroots) and /bin/busybox.
// Run: bench_filemanager [path/to/tests/device/adbenv.py]
#include "core/quoting.h"
#include "filemanager/usbfiledialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {
const QString folder = QStringLiteral("/sdcard/Download/many/");
// fillFolder copies the host's /bin/busybox to this path under the device root and makes it
// executable.
const QString busybox = QStringLiteral("/data/local/tmp/vantrel/busybox");

// A first argument names the script. Otherwise the path is built from the folder of this source
// file as it was named at compile time.
QString adbenvScript(int argc, char *argv[])
{
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/device/adbenv.py");
}

// Waits at most 120,000 ms, two minutes, and returns only standard output. If the script fails or
// prints no JSON, main sees an empty object.
QByteArray runAdbenv(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// 1,000 folders, 500 links and 8,500 files, written straight into the device root.
bool fillFolder(const QString &deviceRoot)
{
    const QString host = deviceRoot + QStringLiteral("/storage/emulated/0/Download/many/");
    // A folder or link that cannot be made is not noticed, but a failed base folder or a file that
    // cannot be opened returns false.
    if (!QDir().mkpath(host))
        return false;
    // The 1,000 folders, 500 links and 8,500 files add up to the 10,000 entries the output
    // reports.
    for (int i = 0; i < 1000; ++i)
        QDir().mkpath(host + QStringLiteral("Folder %1").arg(i));
    for (int i = 0; i < 500; ++i)
        QFile::link(QStringLiteral("/sdcard/Music"), host + QStringLiteral("link %1").arg(i));
    for (int i = 0; i < 8500; ++i) {
        // Opening for writing creates an empty file. The file closes when f goes out of scope at
        // the end of each pass.
        QFile f(host + QStringLiteral("file %1.txt").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    const QString tool = deviceRoot + busybox;
    QDir().mkpath(QFileInfo(tool).absolutePath());
    // Any old copy is removed first, because QFile::copy does not overwrite a file that already
    // exists.
    QFile::remove(tool);
    return QFile::copy(QStringLiteral("/bin/busybox"), tool)
           && QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    const QString script = adbenvScript(argc, argv);
    QTemporaryDir dir;
    const QJsonObject facts =
        QJsonDocument::fromJson(runAdbenv(script, {"start", "--profile", "firetv", "--dir", dir.path(), "--connect"}))
            .object();
    if (facts.isEmpty()) {
        out << "the emulated device did not start (run as root with /bin/busybox)\n";
        return 1;
    }
    const QJsonObject env = facts.value(QStringLiteral("env")).toObject();
    // The script's variables are put into this process's environment, so the adb processes started
    // later inherit them.
    for (auto it = env.begin(); it != env.end(); ++it)
        qputenv(it.key().toLocal8Bit(), it.value().toString().toLocal8Bit());
    const QString adb = facts.value(QStringLiteral("adb")).toString();
    const QString serial = facts.value(QStringLiteral("serial")).toString();

    int status = 0;
    if (!fillFolder(facts.value(QStringLiteral("device_root")).toString())) {
        out << "could not fill the device folder\n";
        status = 1;
    } else {
        usbfileDialog dialog(false, nullptr);
        dialog.setAdbCommand(adb + QStringLiteral(" -s ") + serial);
        auto *pane = dialog.findChild<QListWidget *>(QStringLiteral("usblistWidget1"));

        QList<double> listing;
        QList<double> bare;
        const int rounds = 5;
        QElapsedTimer timer;
        // Runs rounds + 1 = 6 times; round 0 is timed but thrown away.
        for (int round = 0; round <= rounds; ++round) {
            timer.start();
            dialog.setPath1(folder);
            const double listed = timer.nsecsElapsed() / 1e9;

            timer.restart();
            // One find per entry type (folders, links, files), each only one level deep.
            for (const char *type : {"d", "l", "f"}) {
                QProcess p;
                p.setProcessChannelMode(QProcess::MergedChannels);
                p.start(adb, {"-s", serial, "shell", busybox, "find", vantrel::singleQuoted(folder), "-type",
                              QLatin1String(type), "-maxdepth", "1"});
                // There is no timeout. readAll drains the merged output so the child's output is
                // read in full.
                p.waitForFinished(-1);
                p.readAll();
            }
            const double direct = timer.nsecsElapsed() / 1e9;
            if (round > 0) { // the first round warms the device's caches
                listing << listed;
                bare << direct;
            }
        }
        // The ratio of the two medians, not a median of per-round ratios.
        const double ratio = median(listing) / median(bare);
        out << QStringLiteral("listing %1 entries (pane shows %2): file manager %3 s, bare adb finds %4 s "
                              "(medians of %5), ratio %6 (goal <= 1.3)\n")
                   .arg(10000)
                   .arg(pane->count() - 1)
                   .arg(median(listing), 0, 'f', 3)
                   .arg(median(bare), 0, 'f', 3)
                   .arg(rounds)
                   .arg(ratio, 0, 'f', 3);
    }
    // The device is stopped even when filling failed, before the status is returned.
    runAdbenv(script, {"stop", "--dir", dir.path()});
    return status;
}
