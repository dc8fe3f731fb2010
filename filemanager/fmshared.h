#pragma once
// What the file manager's two source files share.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>

extern bool activePane;
extern QString fmScriptsDir;

// The text after the last "/" of a device path.
QString baseName(const QString &path);
// The text up to the last "/" of a device path, with "/" appended.
QString folderPart(const QString &path);
// Whether `name` joined to a local folder names a file inside that folder: not
// empty, no "/" or "\" (a separator on the PC), and not "." or "..".
bool isLocalFileName(const QString &name);

// Marks a pane entry whose name is not UTF-8 text: its text shows it, but no
// command can name it to the device exactly, so no operation takes it.
constexpr int inexactNameRole = Qt::UserRole + 1;

// Whether the line is one of od's lines of hex bytes (-An -tx1), CR LF allowed.
bool isHexLine(const QString &line);
// The names of a listing the device printed as `find ... -print0 | od -An -v -tx1`:
// the bytes of each, in the order printed. Lines that are not od's hex (error
// lines) are skipped, and so is a last name without its zero byte.
QList<QByteArray> namesFromHex(const QString &output);
