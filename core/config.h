#pragma once
// The configuration file "vantrel.json" in the settings folder. Nothing of it
// stays in memory: every reader parses the file when it needs a value.

#include <QJsonObject>
#include <QString>

class QSaveFile;

// Writes `object` as an indented document (four blanks, keys in ascending
// order) and commits the file, so a reader never meets a half-written one.
// Logs "Failed to write " + path on failure.
bool writeJsonFile(QSaveFile &file, const QJsonObject &object);

// The eleven keys and their defaults.
QJsonObject configDefaults();

// Path of "vantrel.json" in a settings folder.
QString configFilePath(const QString &settingsDir);

enum class ConfigRead { Ok, Unreadable, Invalid };

// Reads the top-level object; a missing or unreadable file gives Unreadable,
// a document that does not parse gives Invalid, and both an empty object.
// A top level that is not an object counts as an empty object.
QJsonObject readConfigObject(const QString &path, ConfigRead *status = nullptr);

// Rewrites the whole document atomically; false when it could not be written.
bool saveConfigObject(const QString &path, const QJsonObject &object);

enum class ConfigUpdate {
    Ready,          // the object is read; a missing or empty file gives an empty one
    KeptUnparsable, // the text did not parse and was first saved under `keptAs`
    Unreadable,     // the file exists but cannot be read
    CannotKeep,     // the text did not parse and could not be saved aside (`keptAs`)
};

// Reads the object a writer is about to change and write back. Text that does
// not parse is saved beside the file first (vantrel.json.bad, or .bad2, .bad3
// ... when that name holds other text), so that the new document loses nothing
// the user wrote. The writer must leave the file alone after Unreadable and
// CannotKeep.
ConfigUpdate readConfigForUpdate(const QString &path, QJsonObject *object, QString *keptAs);

// One string value of the configuration, or the empty text.
QString configString(const QString &settingsDir, const QString &key);
