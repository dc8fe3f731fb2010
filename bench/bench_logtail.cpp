// How much memory the Kodi log viewer's reader takes for a log of a gigabyte:
// the runner keeps only the end it shows, while the whole output read at once
// grows with the log.
#include "core/process.h"
#include "mainwindow/klogDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <sys/resource.h>

namespace {
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const qint64 size = qint64(1) << 30;
    const QString command = QStringLiteral("head -c %1 /dev/zero").arg(size);

    const double before = peakMiB();
    QElapsedTimer wall;
    wall.start();
    qint64 total = 0;
    const QByteArray tail = runProcessTail(command, klogShownLimit, &total);
    const double tailGrowth = peakMiB() - before;
    out << QStringLiteral("tail of a %1 MiB output (%2 MiB kept): peak memory grew %3 MiB in %4 s (goal < 64 MiB)\n")
               .arg(total >> 20)
               .arg(tail.size() / 1048576.0, 0, 'f', 1)
               .arg(tailGrowth, 0, 'f', 1)
               .arg(wall.elapsed() / 1000.0, 0, 'f', 2);

    // The whole output of a quarter of it, read at once as before.
    const double beforeWhole = peakMiB();
    const QByteArray whole = runProcessBytes(QStringLiteral("head -c %1 /dev/zero").arg(size / 4));
    const double wholeGrowth = peakMiB() - beforeWhole;
    out << QStringLiteral("whole read of a %1 MiB output: peak memory grew %2 MiB; ratio tail/whole %3\n")
               .arg(whole.size() >> 20)
               .arg(wholeGrowth, 0, 'f', 1)
               .arg(tailGrowth / wholeGrowth, 0, 'f', 3);
    return 0;
}
