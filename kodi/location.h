#pragma once
// Pure pieces of the Kodi data location that several Kodi actions share.

#include "core/devicepaths.h"

#include <QString>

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

// The command line that points Kodi at packageDir + "/files".
QString redirectWriteCommand(const QString &adb, const QString &packageDir);

// adb removes a device file before it receives the new one, so a push that
// failed part-way (a full card) leaves none at all: when the file is gone, the
// copy made of it just before goes back in its place. The log says which.
void putBackAfterFailedPush(const QString &adb, const QString &deviceFile, const QString &copy);

// Whether the record names a Kodi package the Kodi actions can build device
// paths and commands from; otherwise the user is told what to do and the
// log says so. Runs no command.
bool kodiPackageUsable(QWidget *parent, const DeviceRecord &record);

// Runs a command as a long job of the window, with the progress bar and `jobName`.
vantrel::CommandRunner longJob(MainWindow *window, const QString &jobName);

// The common start of the Kodi actions: the selection check (which tells the
// user what is wrong), the selected device's record and adb prefix, and a
// usable Kodi package. No command has run when it returns false.
bool startKodiAction(MainWindow *window, DeviceRecord &record, QString &adb);
