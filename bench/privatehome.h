#pragma once
// The program forms some paths from HOME before main() runs, so a benchmark
// that needs a private HOME runs itself again with one.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

// In the first run: starts the second one and returns its exit code. In the
// second run (VANTREL_BENCH_HOME set, equal to HOME): returns -1.
inline int runAgainWithPrivateHome(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty("VANTREL_BENCH_HOME"))
        return -1;
    QCoreApplication probe(argc, argv);
    // Below /tmp, where the test environment accepts a HOME it may empty.
    QTemporaryDir home(QStringLiteral("/tmp/vantrel-bench-XXXXXX"));
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("VANTREL_BENCH_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    again.start(QCoreApplication::applicationFilePath(), QStringList());
    again.waitForFinished(-1);
    return again.exitCode();
}
