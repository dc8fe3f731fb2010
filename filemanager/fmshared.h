#pragma once
// What the file manager's two source files share.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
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

class QWidget;

// The failures of one operation: one box at its end, however many there were.
// A single failure shows its own text and then the summary; more show the
// summary with how many failed and the first few (all of them are in the log).
class FailureList
{
public:
    void add(const QString &text) { texts << text; }
    bool isEmpty() const { return texts.isEmpty(); }
    int size() const { return texts.size(); }
    // `unlisted`: what the reload after the operation could not list, in the last box.
    void show(QWidget *parent, const QString &summary, const QString &unlisted = QString()) const;
    static constexpr int named = 5;

private:
    QList<QString> texts;
};

// The links inside a PC folder, at any depth, sorted.
QStringList linksBelow(const QString &folder);
// Copies a PC folder (or file) to `to` with each link inside replaced by what it
// leads to; the error, or empty. A link that leads nowhere, or back into a
// folder that holds it, stops the copy.
QString copyFollowingLinks(const QString &from, const QString &to);

// Marks a pane entry whose name is not UTF-8 text: its text shows it, but no
// command can name it to the device exactly, so no operation takes it.
constexpr int inexactNameRole = Qt::UserRole + 1;

// A folder's entries as the listing found them: folders, then links, then
// files, each kind sorted by character codes; or why the folder could not be listed.
struct FolderListing {
    struct Entry {
        QString path;
        bool exact = true;  // the text names the entry as the device does
    };
    QList<Entry> entries;
    QString error;  // the device's or adb's own words; empty when listed
};
// "Cannot list FOLDER:" and why, as a box and the log say it.
QString cannotList(const QString &folder, const QString &why);
// An operation's closing text with what the reload after it could not list.
QString withUnlisted(const QString &text, const QString &unlisted);
// What the listing printed (exitedOk: adb started and exited 0).
FolderListing parseListing(const QString &output, bool exitedOk);

// Whether the line is one of od's lines of hex bytes (-An -tx1), CR LF allowed.
bool isHexLine(const QString &line);
// The names of a listing the device printed as `find ... -print0 | od -An -v -tx1`:
// the bytes of each, in the order printed. Lines that are not od's hex (error
// lines) are skipped, and so is a last name without its zero byte.
QList<QByteArray> namesFromHex(const QString &output);
