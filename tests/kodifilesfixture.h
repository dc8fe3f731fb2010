#pragma once
// A main window with one connected device for the Kodi file tests: no update
// check at start (its failure box would be the first dialog), the Kodi view,
// no redirect file and no scoped storage unless a test adds its own rules first.
#include "tests/kodifixture.h"

#include <QScopedPointer>

#include <algorithm>
#include <functional>

namespace kodifixture {

inline QString cmd(const QString &rest)
{
    return QStringLiteral("-s ") + address + QStringLiteral(":5555 ") + rest;
}

// The runs whose arguments include `word` as a whole argument.
inline QList<QStringList> runsWith(const TestEnv &env, const QString &word)
{
    QList<QStringList> found;
    for (const QStringList &args : env.adbRuns()) {
        if (args.contains(word))
            found << args;
    }
    return found;
}

// A run's arguments: the device prefix, then `rest`.
inline QStringList adbArgs(const QStringList &rest)
{
    return QStringList{QStringLiteral("-s"), address + QStringLiteral(":5555")} + rest;
}

// The commands that the data-folder lookup and long jobs add on their own.
inline bool isLookup(const QString &command)
{
    return command.contains(QLatin1String("xbmc_env.properties")) || command.contains(QLatin1String("ro.build.version.sdk"))
           || command.contains(QLatin1String(" shell ls -d ")) || command == QLatin1String("devices");
}

struct WindowFixture {
    TestEnv env;
    QScopedPointer<MainWindow> window;
    int logStart = 0;

    // `setUp` adds rules that must come before the default answers.
    explicit WindowFixture(const std::function<void(TestEnv &)> &setUp = {})
    {
        env.mergeConfig({{QStringLiteral("startview"), true}});
        if (setUp)
            setUp(env);
        setNoRedirect(env);
        setKodiDataIn(env, true, false);
        setScoped(env, false);
        window.reset(new MainWindow);
        selectDevice(*window);
        env.clearAdbRuns();
        logStart = env.logLines().size();
    }
    // The lines written since start-up, without those of the scoped-storage test.
    QStringList newLog() const
    {
        QStringList lines = env.logLines().mid(logStart);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString &line) { return line.startsWith(QLatin1String("Issue: API level")); }),
                    lines.end());
        return lines;
    }
    QStringList deviceCommands() const
    {
        QStringList result;
        for (const QString &command : env.adbCommands()) {
            if (!isLookup(command))
                result << command;
        }
        return result;
    }
    void run(const char *slot) { invoke(*window, slot); }
};

} // namespace kodifixture
