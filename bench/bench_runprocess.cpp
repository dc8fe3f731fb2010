// How much the command runner costs: CPU while it waits, and its overhead
// against starting the same program with a bare QProcess wait.
#include "core/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <sys/resource.h>

namespace {
// User plus system CPU time of this process; both microsecond fields are added before the single
// division.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QElapsedTimer wall;
    // The CPU reading is taken before the clock starts. For example, 0.02 s of CPU over 2.00 s of
    // wall time prints 1 %.
    const double cpuBefore = cpuSeconds();
    wall.start();
    runProcess(QStringLiteral("sleep 2"));
    const double waitWall = wall.elapsed() / 1000.0;
    const double waitCpu = cpuSeconds() - cpuBefore;
    out << QStringLiteral("runProcess waiting for 'sleep 2': %1 s CPU over %2 s wall = %3 % (goal < 5 %)\n")
               .arg(waitCpu, 0, 'f', 3)
               .arg(waitWall, 0, 'f', 3)
               .arg(100.0 * waitCpu / waitWall, 0, 'f', 2);

    const int runs = 300;
    // The twenty warm-up runs are not timed.
    for (int i = 0; i < 20; ++i) // warm-up
        runProcess(QStringLiteral("true"));
    wall.restart();
    for (int i = 0; i < runs; ++i)
        runProcess(QStringLiteral("true"));
    const double runner = wall.nsecsElapsed() / 1e9;
    wall.restart();
    // Each run starts a fresh QProcess with no arguments and waits with no timeout, so it is timed
    // the same way as the runner.
    for (int i = 0; i < runs; ++i) {
        QProcess bare;
        bare.start(QStringLiteral("true"), QStringList());
        bare.waitForFinished(-1);
    }
    const double baseline = wall.nsecsElapsed() / 1e9;
    out << QStringLiteral("%1 runs of 'true': runProcess %2 s, bare QProcess %3 s, ratio %4 (goal <= 1.10)\n")
               .arg(runs)
               .arg(runner, 0, 'f', 3)
               .arg(baseline, 0, 'f', 3)
               .arg(runner / baseline, 0, 'f', 3);
    return 0;
}
