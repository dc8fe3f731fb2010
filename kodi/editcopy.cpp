#include "kodi/editcopy.h"

#include "core/logfile.h"
#include "core/platform.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
const QString folderPrefix = QStringLiteral("edit-");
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

void EditCopy::remove()
{
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

namespace {
QStringList editFolders(const QDir &scripts)
{
    return scripts.entryList({folderPrefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

void removeEditCopies(const QString &scriptsDir)
{
    const QDir scripts(scriptsDir);
    for (const QString &name : editFolders(scripts))
        QDir(scripts.filePath(name)).removeRecursively();
}

void keepEditCopies(const QString &scriptsDir)
{
    const QDir scripts(scriptsDir);
    for (const QString &name : editFolders(scripts))
        logfile(QStringLiteral("Kept at quit, an edit's texts: ")
                + vantrel::toNativeSeparators(scripts.filePath(name)));
}
