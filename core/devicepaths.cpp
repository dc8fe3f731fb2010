/*
 * Checks package names and device paths, and builds the adb shell rm -rf commands that remove
 * device folders or files. Every removal first passes removalRefusal. A refused path runs nothing
 * and comes back as a DeviceRemoval with only refusal set. An accepted path is run through the
 * given CommandRunner, or runProcess when none is given, and comes back with its command, output
 * and exit flag.
 */
#include "core/devicepaths.h"

#include "core/logfile.h"
#include "core/process.h"
#include "core/quoting.h"

#include <QRegularExpression>
#include <QStringList>

namespace vantrel {

namespace {

DeviceRemoval refuse(const QString &path, const QString &reason)
{
    DeviceRemoval removal;
    removal.refusal = reason;
    // Logs the path together with the reason, so a refusal is recorded even when the caller does
    // not look at it.
    logfile(QStringLiteral("Removal refused, nothing run: \"") + path + QStringLiteral("\" is ") + reason);
    return removal;
}

DeviceRemoval runRemoval(const QString &command, const CommandRunner &run)
{
    DeviceRemoval removal;
    removal.command = command;
    // A runner, when one is given, replaces runProcess, for example to record the command instead
    // of running it.
    removal.output = run ? run(command, &removal.finished) : runProcess(command, &removal.finished);
    return removal;
}

} // namespace

bool isAndroidPackageName(const QString &name)
{
    // The pattern is compiled once. At least one dot is required, so "kodi" fails and
    // "org.xbmc.kodi" passes; a part that starts with a digit, as in "org.1x", also fails.
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$"));
    return form.match(name).hasMatch();
}

QString removalRefusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no path");
    if (!path.startsWith(QLatin1Char('/')))
        return QStringLiteral("not an absolute path");
    // SkipEmptyParts makes doubled or trailing slashes count as one. "//sdcard/" gives the single
    // part "sdcard" and is refused as a top-level folder, and "/" gives no parts at all.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QStringLiteral("a path with \".\" or \"..\" parts");
    }
    if (parts.isEmpty())
        return QStringLiteral("the device's root folder");
    // "/sdcard", "/storage", "/data" and the like.
    if (parts.size() == 1)
        return QStringLiteral("a top-level folder");
    const QString &top = parts[0];
    if (parts.size() == 2 && (top == QLatin1String("storage") || top == QLatin1String("mnt")))
        return QStringLiteral("a storage volume's root");
    // With three parts, /storage/emulated/0, /storage/self/primary, /mnt/media_rw/NAME and
    // /data/media/0 are refused as volume roots.
    if (parts.size() == 3) {
        const QString &second = parts[1];
        if ((top == QLatin1String("storage") && (second == QLatin1String("emulated") || second == QLatin1String("self")))
            || (top == QLatin1String("mnt") && second == QLatin1String("media_rw"))
            || (top == QLatin1String("data") && second == QLatin1String("media")))
            return QStringLiteral("a storage volume's root");
        if (top == QLatin1String("data") && second == QLatin1String("local") && parts[2] == QLatin1String("tmp"))
            return QStringLiteral("the device's temporary folder");
    }
    const QString &last = parts.last();
    // This applies at any depth: /sdcard/Android and /sdcard/Android/data are refused, while
    // /sdcard/Android/data/org.xbmc.kodi is allowed. parts has at least two entries here, so
    // parts.size() - 2 is a valid index.
    if (last == QLatin1String("Android")
        || (last == QLatin1String("data") && parts[parts.size() - 2] == QLatin1String("Android")))
        return QStringLiteral("an Android/data folder itself");
    if (last == QLatin1String("kodi_data"))
        return QStringLiteral("a kodi_data folder itself");
    return {};
}

DeviceRemoval removeDeviceTree(const QString &adb, const QString &path, const CommandRunner &run)
{
    const QString refusal = removalRefusal(path);
    if (!refusal.isEmpty())
        return refuse(path, refusal);
    // -f: a shell without shell_v2 runs on a terminal, where rm would ask
    // before removing what it may not write and wait for an answer for ever.
    return runRemoval(adb + QStringLiteral(" shell rm -rf ") + shellWord(path), run);
}

DeviceRemoval removeDeviceFiles(const QString &adb, const QString &folder, const QString &pattern,
                                const CommandRunner &run)
{
    // A trailing slash is added so that the check sees the folder itself and the pattern can be
    // appended straight to it.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Patterns such as "*", ".*" or ".." consist only of these characters and would match
    // everything or leave the folder, so they are refused.
    static const QRegularExpression onlyWildcards(QStringLiteral("^[*?.]*$"));
    if (pattern.contains(QLatin1Char('/')) || pattern.contains(QLatin1Char(' '))
        || onlyWildcards.match(pattern).hasMatch())
        return refuse(base + pattern, QStringLiteral("not a pattern of file names"));
    const QString refusal = removalRefusal(base);
    if (!refusal.isEmpty())
        return refuse(base + pattern, refusal);
    // The folder is single-quoted and the pattern appended unquoted, so the device shell still
    // expands its wildcards: "/sdcard/x" with "a*" becomes '/sdcard/x/'a*.
    return runRemoval(adb + QStringLiteral(" shell rm -rf ") + quoteArg(singleQuoted(base) + pattern), run);
}

} // namespace vantrel
