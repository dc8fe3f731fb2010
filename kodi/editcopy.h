#pragma once
// The local copy of one edit (Edit XML, and the file manager's Edit text and
// New text) or of a device file a push replaces: a folder of its own in the
// scripts folder, made afresh each time, that holds the file under its own
// name (a push names the device file after it) with its backup beside it. No
// other edit, window, device or running copy of the program reaches it,
// whatever they edit at the same time.
//
// Once a save starts, the folder may hold the only good copy of a text until
// the device proved it holds what the user chose: keep() renames it to
// "kept-XXXXXX" (or, when it cannot be renamed, marks it inside), which no
// quit removes and each start names.

#include <QString>
#include <QStringList>

class QWidget;

class EditCopy
{
public:
    // Makes the folder for a file called `name`; false when it cannot be made.
    bool make(const QString &scriptsDir, const QString &name);

    QString folder() const { return m_folder; }
    QString path() const { return m_folder + QLatin1Char('/') + m_name; }
    QString backup() const { return path() + QStringLiteral(".bak"); }

    // From now on the folder stays until remove(): false (and logged) when it
    // could not be marked so.
    bool keep();

    // The folder and everything in it.
    void remove();

private:
    QString m_folder;
    QString m_name;
};

// The edits' folders that no save is waiting for (the quit's clean-up); kept
// folders and anything else there stay.
void removeEditCopies(const QString &scriptsDir);
// The kept folders, as the user's paths, oldest first.
QStringList keptEditCopies(const QString &scriptsDir);
// Says which kept folders there are, in one box on `parent` and the log;
// nothing when there are none.
void tellKeptEditCopies(QWidget *parent, const QString &scriptsDir, const QString &why);

// One device file that an edit or a push is changing. While one claim of it
// lives, another of the same file on the same device is refused: its pull
// would read a file half written, and its save would undo the other's.
class DeviceFileClaim
{
public:
    DeviceFileClaim() = default;
    ~DeviceFileClaim();
    DeviceFileClaim(const DeviceFileClaim &) = delete;
    DeviceFileClaim &operator=(const DeviceFileClaim &) = delete;

    // `device` is the adb prefix that names the device; the file is claimed on
    // the device it reaches (deviceKey). False, after a box on `parent` and a
    // log line, when the file is claimed already.
    bool claim(QWidget *parent, const QString &device, const QString &path);

private:
    QString m_key;
};
