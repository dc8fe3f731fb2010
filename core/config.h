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

// One string value of the configuration, or the empty text.
QString configString(const QString &settingsDir, const QString &key);
