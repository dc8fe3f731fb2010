// Backup and restore of a 200 MB Kodi data folder on the emulated Android 11 box
// against a plain adb pull and push of the same folder, in one run, and the
// program's own CPU time during the backup against the wall time.
#include "bench/privatehome.h"
#include "core/platform.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "emulateddevice.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "tests/kodidevicefiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

using namespace kodidevice;

namespace {

const QString base = QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi");
const QString kodiDir = base + QStringLiteral("/files/.kodi");
constexpr int rounds = 6;
constexpr int smallFiles = 4096;
constexpr int smallSize = 10 * 1024;
constexpr int largeFiles = 4;
constexpr int largeSize = 40 * 1024 * 1024;

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Many small files (thumbnails, add-on files) and a few large ones (databases,
// add-on packages): 200 MB in all.
void buildKodiFolder(const QString &root)
{
    for (int i = 0; i < smallFiles; ++i) {
        const QString folder = i % 2 ? QStringLiteral("/userdata/Thumbnails/%1/").arg(i % 16, 0, 16)
                                     : QStringLiteral("/addons/plugin.%1/resources/").arg(i % 40);
        writeDeviceFile(root + folder + QStringLiteral("file%1.bin").arg(i), randomBytes(smallSize));
    }
    const QStringList large{QStringLiteral("userdata/Database/MyVideos119.db"), QStringLiteral("userdata/Database/Textures13.db"),
                            QStringLiteral("addons/packages/plugin.video.a.zip"), QStringLiteral("addons/packages/skin.b.zip")};
    for (int i = 0; i < largeFiles; ++i)
        writeDeviceFile(root + QLatin1Char('/') + large[i], randomBytes(largeSize));
}

// Starts with no dirty pages left from the run before, so that write-back of
// one run's 200 MB does not slow the next.
double seconds(const std::function<void()> &work)
{
    ::sync();
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double fastest(const QList<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

// The two runs of a round follow each other and share the machine's load of
// that moment, so their ratio is steadier than a ratio of separate medians.
QString ratios(const QList<double> &program, const QList<double> &plain)
{
    QList<double> perRound;
    for (int i = 0; i < program.size(); ++i)
        perRound << program[i] / plain[i];
    return QStringLiteral("median %1 s against %2 s; ratio of fastest runs %3, median ratio per round %4 (goal <= 1.05)")
        .arg(median(program), 0, 'f', 3)
        .arg(median(plain), 0, 'f', 3)
        .arg(fastest(program) / fastest(plain), 0, 'f', 3)
        .arg(median(perRound), 0, 'f', 3);
}

QString runAdb(const QString &adb, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(adb, args);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAll());
}

void freshFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

// Runs `slot` with every question answered Yes and every report Ok.
void runAnswered(MainWindow &window, const char *slot, ChooserAnswers &choosers, const QString &folder)
{
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection);
    const QStringList lines = seenDialogs(answers);
    if (lines.size() != 2 || !lines.last().contains(QLatin1String("complete")))
        qFatal("%s did not end as planned: %s", slot, qPrintable(lines.join(QStringLiteral(" / "))));
}

int bench()
{
    QTextStream out(stdout);
    TestEnv env;
    EmulatedDevice device(env, QStringLiteral("androidtv11"));
    if (!device.isRunning())
        qFatal("%s", qPrintable(device.error()));
    QFile::copy(QStringLiteral("/bin/busybox"), env.appDir() + QStringLiteral("/adbfiles/busybox"));
    const QString adb = env.adbPath();
    const QStringList prefix{QStringLiteral("-s"), device.serial()};

    MainWindow window;
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb, xbmcpackage, data_root) "
                                  "VALUES ('bench', '127.0.0.1', ?, 0, 'org.xbmc.kodi', '/sdcard/')"));
    insert.addBindValue(QString::number(device.port()));
    insert.exec();
    window.loadDeviceTableX(window.deviceTable);
    window.deviceTable->setCurrentCell(0, 0);
    QMetaObject::invokeMethod(&window, "connButton_clicked", Qt::DirectConnection);
    bool busybox = false;
    QMetaObject::invokeMethod(&window, "is_busybox", Qt::DirectConnection, Q_RETURN_ARG(bool, busybox));
    if (window.deviceTable->item(0, 2)->text() != QLatin1String("Connected") || !busybox)
        qFatal("the emulated device is not ready");

    const QString deviceData = onHost(device, kodiDir);
    buildKodiFolder(deviceData);
    // Kodi reads this folder, as after Create; the older one in Android/data is not it.
    writeDeviceFile(onHost(device, QStringLiteral("/sdcard/xbmc_env.properties")),
                    "xbmc.data=" + base.toUtf8() + "/files\n");
    const QString plainFolder = env.home() + QStringLiteral("/plain");
    const QString backupFolder = env.home() + QStringLiteral("/backup");
    ChooserAnswers choosers;

    QList<double> pulls, backups, pushes, restores;
    double backupCpu = 0, backupWall = 0, childCpu = 0;
    int backupCommands = 0, restoreCommands = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto plainPull = [&] {
            freshFolder(plainFolder);
            pulls << seconds([&] {
                runAdb(adb, prefix + QStringList{QStringLiteral("pull"), kodiDir + QStringLiteral("/."), plainFolder + '/'});
            });
        };
        const auto programBackup = [&] {
            freshFolder(backupFolder);
            // Reading the device's record costs CPU of its own: once, outside the window.
            const int commandsBefore = round == 0 ? device.shellCommands().size() : 0;
            const double cpuBefore = cpuSeconds(RUSAGE_SELF);
            const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
            backups << seconds([&] { runAnswered(window, "backupButton_clicked", choosers, backupFolder); });
            backupCpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
            childCpu += cpuSeconds(RUSAGE_CHILDREN) - childBefore;
            if (round == 0)
                backupCommands = device.shellCommands().size() - commandsBefore;
            backupWall += backups.last();
        };
        // Taking turns at going first keeps the page cache and disk write-back fair.
        if (round % 2) {
            programBackup();
            plainPull();
        } else {
            plainPull();
            programBackup();
        }
        if (round == 0) {
            const QString difference = treeDifference(deviceData, backupFolder) + treeDifference(deviceData, plainFolder);
            if (!difference.isEmpty())
                qFatal("the copies differ: %s", qPrintable(difference));
        }
    }
    // Both pushes go into an empty data folder, as the restore leaves it after
    // removing the old data (that removal is not what is measured here).
    for (int round = 0; round < rounds; ++round) {
        const auto plainPush = [&] {
            QDir(onHost(device, base)).removeRecursively();
            makeDeviceFolder(deviceData);
            pushes << seconds([&] {
                runAdb(adb, prefix + QStringList{QStringLiteral("push"), plainFolder + QStringLiteral("/."), kodiDir + '/'});
            });
        };
        const auto programRestore = [&] {
            // The redirect file stays: the restore follows it to the emptied folder.
            QDir(onHost(device, base)).removeRecursively();
            const int commandsBefore = round == 0 ? device.shellCommands().size() : 0;
            restores << seconds([&] { runAnswered(window, "restoreButton_clicked", choosers, backupFolder); });
            if (round == 0)
                restoreCommands = device.shellCommands().size() - commandsBefore;
            if (restores.size() == 1 && !treeDifference(backupFolder, deviceData).isEmpty())
                qFatal("the restored data differs: %s", qPrintable(treeDifference(backupFolder, deviceData)));
        };
        if (round % 2) {
            plainPush();
            programRestore();
        } else {
            programRestore();
            plainPush();
        }
    }

    const double megabytes = (double(smallFiles) * smallSize + double(largeFiles) * largeSize) / (1024 * 1024);
    out << QStringLiteral("Kodi data folder: %1 MB, %2 files of %3 KB and %4 of %5 MB; %6 rounds\n")
               .arg(megabytes, 0, 'f', 0).arg(smallFiles).arg(smallSize / 1024).arg(largeFiles).arg(largeSize >> 20).arg(rounds);
    out << QStringLiteral("backup against adb pull: ") << ratios(backups, pulls) << '\n';
    out << QStringLiteral("restore against adb push: ") << ratios(restores, pushes) << '\n';
    out << QStringLiteral("program CPU during the backups %1 s of %2 s wall: %3 % (goal < 5 %)\n")
               .arg(backupCpu, 0, 'f', 3).arg(backupWall, 0, 'f', 3).arg(100 * backupCpu / backupWall, 0, 'f', 2);
    out << QStringLiteral("  for scale: the adb clients it started used %1 s of CPU\n").arg(childCpu, 0, 'f', 3);
    QList<double> roundTrips;
    for (int i = 0; i < 20; ++i)
        roundTrips << seconds([&] { runAdb(adb, prefix + QStringList{QStringLiteral("shell"), QStringLiteral("true")}); });
    out << QStringLiteral("  the backup runs %1 device shell commands besides its pull, the restore %2 besides its push; "
                          "one bare adb shell round trip takes %3 s\n")
               .arg(backupCommands).arg(restoreCommands).arg(median(roundTrips), 0, 'f', 4);
    out.flush();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int firstRun = runAgainWithPrivateHome(argc, argv); firstRun >= 0)
        return firstRun;
    QApplication app(argc, argv);
    return bench();
}
