#pragma once
// What the program may build from a device record and what it may remove.
//
// A record's package name becomes part of device paths that Kodi actions
// remove recursively, and the redirect file or a volume list can steer such a
// path too. One check of the package and one gate for every recursive removal
// of a path the program computed keep a wrong record or an odd device from
// turning a removal onto a whole storage or other apps' data.

#include <QString>

#include <functional>

namespace vantrel {

// Two or more parts joined by ".", each a letter followed by letters, digits
// or "_" ("org.xbmc.kodi"); nothing else, no blank either.
bool isAndroidPackageName(const QString &name);

// Why a computed path must not be removed recursively, or empty when it may:
// not an absolute path, "/" or a top-level folder, a storage volume's root
// ("/sdcard", "/storage/NAME", "/storage/emulated/N", ...), an "Android",
// "Android/data" or "kodi_data" folder itself, the device's temporary folder,
// or a path with "." or ".." parts.
QString removalRefusal(const QString &path);

// Runs one command line; *ok: it started and exited with code 0.
using CommandRunner = std::function<QString(const QString &command, bool *ok)>;

struct DeviceRemoval {
    QString refusal;  // why nothing was run; empty when the command ran
    QString command;
    QString output;
    bool finished = false;  // started and exited with code 0

    bool refused() const { return !refusal.isEmpty(); }
    // rm -rf prints nothing when it removed everything; a shell without exit
    // codes prints its errors instead.
    bool removed() const { return !refused() && finished && output.isEmpty(); }
};

// adb + " shell rm -rf " + the path as one shell word, run through `run`
// (runProcess when none is given), unless removalRefusal refuses the path;
// a refusal runs nothing and is logged with the path.
DeviceRemoval removeDeviceTree(const QString &adb, const QString &path, const CommandRunner &run = {});

// The same for the files of `folder` that the device shell's wildcard
// `pattern` matches ("Textures*.db"): the folder is one shell word, the
// pattern follows it unquoted. The folder is checked as a removal path, and
// the pattern may not hold "/" or a blank or be nothing but wildcards and dots.
DeviceRemoval removeDeviceFiles(const QString &adb, const QString &folder, const QString &pattern,
                                const CommandRunner &run = {});

} // namespace vantrel
