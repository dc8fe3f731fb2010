#include "kodi/editcopy.h"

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

void removeEditCopies(const QString &scriptsDir)
{
    QDir scripts(scriptsDir);
    const QStringList folders =
        scripts.entryList({folderPrefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : folders)
        QDir(scripts.filePath(name)).removeRecursively();
}
