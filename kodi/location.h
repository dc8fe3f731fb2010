#pragma once
// Pure pieces of the Kodi data location that several Kodi actions share.

#include "core/devicepaths.h"

#include <QList>
#include <QString>
#include <QStringList>

class MainWindow;
class QWidget;
struct DeviceRecord;

// The redirect file that points Kodi at a data folder of its choice.
extern const QString kodiRedirectFile;

// A storage root with a leading and a trailing "/" ("/storage/X" -> "/storage/X/").
QString withRootSlashes(const QString &root);

// The value the redirect file gives Kodi's data: the text after its first
// "xbmc.data=", up to the end of that line (a carriage return before the line
// feed is no part of it). Null when the file holds no "xbmc.data=".
QString redirectValue(const QString &fileText);

// The package folder on a storage root: root (with its slashes) + "kodi_data/"
// on a device with scoped storage, else + "Android/data/", then the package.
QString packageDirOn(const QString &root, const QString &package, bool scoped);

// Whether a redirect value can name a folder: one that still holds "=", a line
// feed or a carriage return is two lines run together, or none at all.
bool redirectValueUsable(const QString &value);

// The data path of a redirect line ("xbmc.data=" and its value, as
// readKodiRedirect gives it), or empty when the line names none.
QString redirectDataPath(const QString &content);

// The package folder a restore rebuilds when it follows the redirect file, or
// empty when the file names no package folder (a storage root, for example)
// or its value is not usable.
QString restoreBaseFromRedirect(const QString &content);

// Whether the redirect line names a folder of `package` itself: its
// Android/data or kodi_data folder on the internal storage or on a volume.
// The restore removes the folder it follows the file to, so it follows it
// nowhere else (another app's folder, a typing error).
bool redirectNamesOwnPackage(const QString &content, const QString &package);

// Where Kodi keeps its data for a record on a device now: one answer that
// every Kodi action takes.
struct KodiDataPlace {
    enum class State {
        Decided,  // packageDir and dataDir say where
        InBoth,   // no redirect decides, and both of the package's folders hold data
        NoAnswer, // the device did not answer a check
    };
    State state = State::NoAnswer;
    QString packageDir;       // the package's folder: ".../Android/data/PKG" or ".../kodi_data/PKG"
    QString dataDir;          // packageDir + "/files/" + the record's data folder name
    bool viaRedirect = false; // the redirect file named packageDir
    bool held = false;        // a check saw dataDir on the device (not asked when the redirect decides)
    QString otherDataDir;     // InBoth: the second folder
    QString problem;          // InBoth, NoAnswer: the sentence for the box
    // The redirect file as read, and the package whose folder it names when
    // that is another package's.
    bool redirectPresent = false;
    QString redirectContent;
    QString foreignPackage;
    QString foreignFolder;

    bool decided() const { return state == State::Decided; }
};

// The name of the record's data folder below its package's "files": the last
// part of its File Path (".spmc" for "/files/.spmc"), ".kodi" when it names none.
QString kodiDataFolderName(const QString &filePath);

// The data folders a record's package may use without a redirect: its
// Android/data folder, then its kodi_data folder, on the internal storage
// (Kodi reads no other folder unless the redirect file names it).
QStringList kodiDataCandidates(const QString &package, const QString &filePath);
// The device command that tells which of the folders exist.
QString folderProbeCommand(const QString &adb, const QStringList &folders);
// For each folder: 1 when the device listed it, 0 when it said it is missing,
// -1 when its answer says neither (a cut answer, an error of another kind).
QList<int> parseFolderProbe(const QString &output, const QStringList &folders);

// The package that owns a package folder (".../Android/data/PKG" -> "PKG").
QString packageOfFolder(const QString &packageDir);

// The decision itself. `redirectAnswered`: the device answered the redirect
// check; `probeOutput`: the answer to folderProbeCommand for the candidates
// (not asked, and not read, when the redirect names the package's own folder).
KodiDataPlace decideKodiDataPlace(const DeviceRecord &record, bool redirectAnswered, bool redirectPresent,
                                  const QString &redirectContent, const QString &probeOutput);

// Runs the checks on the device and decides.
KodiDataPlace findKodiData(MainWindow *window, const QString &adb, const DeviceRecord &record);
// findKodiData, and when it decided nothing the box and log line that say why;
// false then, and the action ends.
bool locateKodiData(MainWindow *window, const QString &adb, const DeviceRecord &record, KodiDataPlace &place);

// The data folder for the file manager's Kodi entries, or empty (they then
// open /sdcard/) when nothing was decided, which the log tells.
QString kodiDataDirToBrowse(MainWindow *window, const QString &adb, const DeviceRecord &record);

// Before an action rewrites or removes a redirect file that points another
// package at its own folder: asks, naming both packages. False when the user
// keeps it (logged); true at once when the file names no other package's folder.
bool confirmRedirectTakeover(QWidget *parent, const KodiDataPlace &place, const QString &package,
                             const QString &address);

// The command line that writes the redirect line for packageDir + "/files"
// into `file` (the redirect file itself unless another is named).
QString redirectWriteCommand(const QString &adb, const QString &packageDir, const QString &file = QString());

// Removes the redirect file, so that Kodi reads its own folder; empty when
// the device showed it went, otherwise what it answered. When the answer was
// lost and the device then would not say whether the file stands, *unknown.
QString removeKodiRedirect(const QString &adb, bool *unknown = nullptr);

// Waits until the device answers again (a dropped connection is back after a
// moment), a few seconds at most; false when it does not.
bool waitForDevice(const QString &adb);

// Whether the device path is a folder; false also when the device cannot
// tell. A push to a folder lands inside it, so a file's push checks first.
bool isDeviceFolder(const QString &adb, const QString &path);
// Shows and logs that the push target is a folder and returns true; false,
// showing nothing, when it is none.
bool refuseFolderTarget(QWidget *parent, const QString &adb, const QString &path);

// adb removes a device file before it receives the new one, so a push that
// failed part-way (a full card, a dropped connection) leaves none at all. Once
// the device answers again, a missing file gets its earlier content back: from
// deviceCopy (its copy on the device), or else pushed from localCopy (on this
// PC). Empty when the device's file stands; otherwise the sentence for the box
// that says it is missing (or the device did not answer) and names deviceCopy.
QString putBackAfterFailedPush(const QString &adb, const QString &deviceFile, const QString &deviceCopy,
                               const QString &localCopy = QString());

// What a walk through Kodi's data folder found, before a backup copies it.
struct KodiDataWalk {
    bool finished = false;     // the device said the walk ended
    QStringList outwardLinks;  // "userdata/photos -> /sdcard/DCIM": links that lead out of the folder
    QStringList unreadable;    // folders the device's shell may not read
};
// The device command of that walk: the folder's real path, then each link
// with its target and each folder the shell may not read.
QString kodiDataWalkCommand(const QString &adb, const QString &dataDir);
KodiDataWalk parseKodiDataWalk(const QString &output, const QString &dataDir);

// Whether the record names a Kodi package the Kodi actions can build device
// paths and commands from; otherwise the user is told what to do and the
// log says so. Runs no command.
bool kodiPackageUsable(QWidget *parent, const DeviceRecord &record);

// Runs a command as a long job of the window, with the progress bar and `jobName`.
vantrel::CommandRunner longJob(MainWindow *window, const QString &jobName);
// The same for a step that must prove it finished (a removal that a dropped
// connection may cut short): *ok only when the device said it finished, and
// then the output is what came before that word.
vantrel::CommandRunner provenLongJob(MainWindow *window, const QString &jobName);

// What a removal that did not go through said, for the log: why it was
// refused, its words, or that the device did not say it finished.
QString removalIssue(const vantrel::DeviceRemoval &removal);

// The common start of the Kodi actions: the selection check (which tells the
// user what is wrong), the selected device's record and adb prefix, and a
// usable Kodi package. No command has run when it returns false.
bool startKodiAction(MainWindow *window, DeviceRecord &record, QString &adb);
