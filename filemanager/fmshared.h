#pragma once
// What the file manager's two source files share.

#include <QString>

extern bool activePane;
extern QString fmScriptsDir;

// The text after the last "/" of a device path.
QString baseName(const QString &path);
// The text up to the last "/" of a device path, with "/" appended.
QString folderPart(const QString &path);
// Whether `name` joined to a local folder names a file inside that folder: not
// empty, no "/" or "\" (a separator on the PC), and not "." or "..".
bool isLocalFileName(const QString &name);
