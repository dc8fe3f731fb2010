/*
 * Keeps local copies of edited or pushed files in per-edit folders under a scripts folder, and
 * stops two actions from working on one device file at once. EditCopy::make creates a uniquely
 * named "edit-" folder; keep renames it to "kept-" or, failing that, drops a ".kept" mark inside;
 * remove deletes it. removeEditCopies clears unmarked edit folders, and tellKeptEditCopies reports
 * kept ones. DeviceFileClaim holds a device-and-path key in a process-wide set until it is
 * destroyed or claims another key.
 */
#include "kodi/editcopy.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "deviceops/devicekey.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {
const QString folderPrefix = QStringLiteral("edit-");
const QString keptPrefix = QStringLiteral("kept-");
// In an edit's folder that could not be renamed: kept all the same.
const QString keptMark = QStringLiteral(".kept");

QStringList foldersLike(const QDir &scripts, const QString &prefix, QDir::SortFlags sort = QDir::NoSort)
{
    // The six "?" match the six characters QTemporaryDir puts in place of XXXXXX.
    return scripts.entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                             sort);
}

bool markedKept(const QString &folder)
{
    return QFileInfo::exists(folder + QLatin1Char('/') + keptMark);
}
} // namespace

bool EditCopy::make(const QString &scriptsDir, const QString &name)
{
    QDir().mkpath(scriptsDir);
    QTemporaryDir folder(QDir(scriptsDir).filePath(folderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        return false;
    folder.setAutoRemove(false);
    m_folder = folder.path();
    m_name = name;
    return true;
}

// True when the folder already has a "kept-" name, was renamed, or was marked; false with no
// folder or when all three fail. Example: "edit-Ab12Cd" becomes "kept-Ab12Cd".
bool EditCopy::keep()
{
    const QFileInfo info(m_folder);
    if (m_folder.isEmpty() || info.fileName().startsWith(keptPrefix))
        return !m_folder.isEmpty();
    // The same letters, so that a folder named before is easily found;
    // else a fresh name, made and then given up for the rename.
    const QString twin = info.path() + QLatin1Char('/') + keptPrefix + info.fileName().mid(folderPrefix.size());
    if (!QFileInfo::exists(twin) && QDir().rename(m_folder, twin)) {
        m_folder = twin;
        return true;
    }
    // The temporary folder only reserves a unique name; it is removed so that the rename can take
    // that name. If this fails, the QTemporaryDir removes what it made when it goes out of scope.
    QTemporaryDir target(info.path() + QLatin1Char('/') + keptPrefix + QStringLiteral("XXXXXX"));
    const QString kept = target.isValid() ? target.path() : QString();
    if (!kept.isEmpty() && QDir().rmdir(kept) && QDir().rename(m_folder, kept)) {
        // Set only after the rename, so that the destructor does not delete the moved folder.
        target.setAutoRemove(false);
        m_folder = kept;
        return true;
    }
    // Windows refuses to rename a folder while another program (a virus
    // scanner) holds a file in it open; a file may still be made there.
    QFile mark(m_folder + QLatin1Char('/') + keptMark);
    // The mark counts only once it is made and flushed; markedKept then protects the folder from
    // removeEditCopies.
    if (mark.open(QIODevice::WriteOnly) && mark.flush()) {
        mark.close();
        return true;
    }
    logfile(QStringLiteral("Could not mark an edit's folder to be kept: ") + vantrel::toNativeSeparators(m_folder));
    return false;
}

void EditCopy::remove()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

void removeEditCopies(const QString &scriptsDir)
{
    const QDir scripts(scriptsDir);
    // Only "edit-" folders are listed here, so renamed "kept-" folders are never touched.
    for (const QString &name : foldersLike(scripts, folderPrefix)) {
        if (!markedKept(scripts.filePath(name)))
            QDir(scripts.filePath(name)).removeRecursively();
    }
}

QStringList keptEditCopies(const QString &scriptsDir)
{
    const QDir scripts(scriptsDir);
    QStringList kept;
    const QFileInfoList folders = scripts.entryInfoList({keptPrefix + QStringLiteral("??????"),
                                                         folderPrefix + QStringLiteral("??????")},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                                        QDir::Time | QDir::Reversed);
    for (const QFileInfo &folder : folders) {
        if (folder.fileName().startsWith(keptPrefix) || markedKept(folder.filePath()))
            kept << vantrel::toNativeSeparators(folder.filePath());
    }
    return kept;
}

void tellKeptEditCopies(QWidget *parent, const QString &scriptsDir, const QString &why)
{
    const QStringList kept = keptEditCopies(scriptsDir);
    if (kept.isEmpty())
        return;
    for (const QString &folder : kept)
        logfile(QStringLiteral("Kept, an edit's or a push's files: ") + folder);
    // The newest, by name under their common folder: a box that names many, or
    // long paths, grows past the screen and its OK with it.
    constexpr int namedInBox = 5;
    // Example: 7 kept folders give older = 2; the box names the last 5 and says 2 are in the log.
    const int older = qMax(0, kept.size() - namedInBox);
    QStringList names;
    for (const QString &folder : kept.mid(older))
        names << QFileInfo(folder).fileName();
    QString text = why + QStringLiteral("The files of an edit or a push that did not surely reach the device "
                                        "are kept in these folders of ")
                   + vantrel::toNativeSeparators(QDir::cleanPath(scriptsDir)) + QStringLiteral(":\n")
                   + names.join(QLatin1Char('\n'));
    if (older > 0)
        text += QStringLiteral("\n%1 older ones are named in the log.").arg(older);
    text += QStringLiteral("\nThey stay there until you remove them.");
    Boxes::warning(parent, QString(), text, QMessageBox::Ok);
}

namespace {
QSet<QString> &claimed()
{
    // Function-local static, shared by every DeviceFileClaim and holding no lock.
    static QSet<QString> files;
    return files;
}
} // namespace

DeviceFileClaim::~DeviceFileClaim()
{
    if (!m_key.isEmpty())
        claimed().remove(m_key);
}

bool DeviceFileClaim::claim(QWidget *parent, const QString &device, const QString &path)
{
    // One device may be listed twice, under two prefixes.
    const QString key = deviceKey(device) + QLatin1Char('\n') + QDir::cleanPath(path);
    // Claiming the same file again through this object succeeds without a box.
    if (key == m_key)
        return true;
    if (claimed().contains(key)) {
        const QString text = path
                             + QStringLiteral(" is being edited or written by another action. Try again when that "
                                              "has finished.");
        logfile(text);
        Boxes::critical(parent, QString(), text, QMessageBox::Ok);
        return false;
    }
    // One object holds at most one key: claiming a new file releases the old one.
    if (!m_key.isEmpty())
        claimed().remove(m_key);
    m_key = key;
    claimed().insert(key);
    return true;
}
