/*
 * Stages a backup in a hidden work folder inside the target folder, then merges it into that
 * folder by renames alone, logging each rename so that a failure can be reversed. moveBackupStage
 * makes a second hidden "older" folder for the entries the backup displaces, runs Merge::into over
 * the stage, and on failure undoes the renames in reverse and prunes the emptied aside folders. On
 * success both work folders are deleted. BackupFolderClaim keeps a cleaned absolute path in a
 * process-wide set for its lifetime, so a second claim on that folder is not held.
 */
#include "kodi/backupstage.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSet>
#include <QTemporaryDir>

namespace {
// Hidden and system entries are included so that dotfiles move too; "." and ".." are left out so
// that the merge never recurses into itself or its parent.
const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
const QString workPrefix = QStringLiteral(".vantrel-");

QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

// QTemporaryDir replaces the six X with unique characters; on failure this returns empty and fills
// *why.
QString newHiddenFolder(const QString &folder, const QString &kind, QString *why)
{
    QTemporaryDir made(folder + QLatin1Char('/') + workPrefix + kind + QStringLiteral("-XXXXXX"));
    if (!made.isValid()) {
        *why = QStringLiteral("cannot create a folder in ") + QDir::toNativeSeparators(folder) + QStringLiteral(": ")
            + made.errorString();
        return {};
    }
    // Without this the QTemporaryDir destructor would delete the folder as this function returns.
    made.setAutoRemove(false);
    return made.path();
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a dangling symlink reports false; isSymLink still counts
    // it, so it is moved aside rather than renamed over.
    return info.exists() || info.isSymLink();
}

bool isRealFolder(const QString &path)
{
    const QFileInfo info(path);
    // A symlink to a folder counts as a file, so the merge never descends into a link's target.
    return info.isDir() && !info.isSymLink();
}

// One merge: the renames done, each (from, to), so that they can be undone in
// the reverse order.
struct Merge {
    // The "older" folder that displaced entries go to, under their path relative to the target.
    QString aside;
    QList<QPair<QString, QString>> done;
    QString why;

    bool rename(const QString &from, const QString &to)
    {
        if (!QDir().rename(from, to))
            return false;
        done.append({from, to});
        return true;
    }

    // relative is the path below the target root, used for the aside copy and for messages.
    // Example: the stage holds a/b.txt and the target has folder a, so the call recurses with "a";
    // if target/a/b.txt exists it goes to aside/a/b.txt, then the new b.txt moves in.
    bool into(const QString &staged, const QString &target, const QString &relative)
    {
        for (const QString &name : QDir(staged).entryList(everything)) {
            const QString from = staged + QLatin1Char('/') + name;
            const QString place = target + QLatin1Char('/') + name;
            const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
            if (isRealFolder(from) && isRealFolder(place)) {
                if (!into(from, place, path))
                    return false;
                continue;
            }
            // A folder where the backup has a file holds files of other paths
            // than the backup's, perhaps the user's own: it stays, and so does
            // the folder as a whole.
            if (isRealFolder(place) && !QDir(place).isEmpty(everything)) {
                why = QDir::toNativeSeparators(place) + QStringLiteral(" is a folder that holds files, where the backup has ")
                    + path;
                return false;
            }
            if (exists(place)) {
                const QString kept = aside + QLatin1Char('/') + path;
                // The parent folders mkpath makes are not logged in done, so undo leaves them
                // behind for removeEmptyFolders.
                if (!QDir().mkpath(QFileInfo(kept).path()) || !rename(place, kept)) {
                    why = QStringLiteral("cannot move ") + QDir::toNativeSeparators(place) + QStringLiteral(" aside");
                    return false;
                }
            }
            if (!rename(from, place)) {
                why = QStringLiteral("cannot move the new ") + path + QStringLiteral(" into ")
                    + QDir::toNativeSeparators(target);
                return false;
            }
        }
        return true;
    }

    // Reverse order matters: the new entry has to leave its place before the entry set aside from
    // that place can return. Failed renames back are ignored.
    void undo()
    {
        for (int i = done.size() - 1; i >= 0; --i)
            QDir().rename(done.at(i).second, done.at(i).first);
    }
};

void removeEmptyFolders(const QString &folder)
{
    // Depth first, and rmdir removes only an empty folder, so a folder that still holds anything
    // stays, along with its parents.
    for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (isRealFolder(folder + QLatin1Char('/') + name))
            removeEmptyFolders(folder + QLatin1Char('/') + name);
    }
    QDir().rmdir(folder);
}

QSet<QString> &claimedFolders()
{
    // Process-wide and unlocked; it is shared by every BackupFolderClaim.
    static QSet<QString> folders;
    return folders;
}
} // namespace

QString makeBackupStage(const QString &folder, QString *why)
{
    return newHiddenFolder(cleanFolder(folder), QStringLiteral("backup"), why);
}

bool moveBackupStage(const QString &stage, const QString &folder, QString *why)
{
    const QString target = cleanFolder(folder);
    const QString staged = cleanFolder(stage);
    Merge merge;
    // The aside folder is made inside the target, next to the entries it will receive.
    merge.aside = newHiddenFolder(target, QStringLiteral("older"), why);
    if (merge.aside.isEmpty())
        return false;
    if (!merge.into(staged, target, QString())) {
        merge.undo();
        *why = merge.why;
        // Only the folders the undo emptied go: anything still in them is the user's.
        removeEmptyFolders(merge.aside);
        return false;
    }
    // Reached only when every rename succeeded; the aside folder then holds only replaced entries.
    QDir(merge.aside).removeRecursively();
    QDir(staged).removeRecursively();
    return true;
}

void dropBackupStage(const QString &stage)
{
    QDir(cleanFolder(stage)).removeRecursively();
}

bool isBackupWorkFolder(const QString &name)
{
    return name.startsWith(workPrefix + QStringLiteral("backup-")) || name.startsWith(workPrefix + QStringLiteral("older-"));
}

BackupFolderClaim::BackupFolderClaim(const QString &folder)
{
    // An absolute path, so that a relative and an absolute spelling of one folder give the same
    // key. If the key is taken, m_folder stays empty and held() is false.
    const QString clean = QFileInfo(cleanFolder(folder)).absoluteFilePath();
    if (claimedFolders().contains(clean))
        return;
    claimedFolders().insert(clean);
    m_folder = clean;
}

BackupFolderClaim::~BackupFolderClaim()
{
    // Only a claim that was held removes its key, so a refused claim never frees another's folder.
    if (held())
        claimedFolders().remove(m_folder);
}
