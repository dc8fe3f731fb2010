#include "kodi/backupstage.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

QString newHiddenFolder(const QString &folder, const QString &kind, QString *why)
{
    QTemporaryDir made(folder + QStringLiteral("/.vantrel-") + kind + QStringLiteral("-XXXXXX"));
    if (!made.isValid()) {
        *why = QStringLiteral("cannot create a folder in ") + QDir::toNativeSeparators(folder) + QStringLiteral(": ")
            + made.errorString();
        return {};
    }
    made.setAutoRemove(false);
    return made.path();
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

QString makeBackupStage(const QString &folder, QString *why)
{
    const QString clean = cleanFolder(folder);
    if (QDir(clean).entryList(everything).isEmpty())
        return clean;
    return newHiddenFolder(clean, QStringLiteral("backup"), why);
}

bool moveBackupStage(const QString &stage, const QString &folder, QString *why)
{
    const QString target = cleanFolder(folder);
    const QString staged = cleanFolder(stage);
    if (staged == target)
        return true;
    const QString aside = newHiddenFolder(target, QStringLiteral("older"), why);
    if (aside.isEmpty())
        return false;
    QStringList setAside;
    QStringList moved;
    QDir dir;
    bool ok = true;
    for (const QString &name : QDir(staged).entryList(everything)) {
        const QString place = target + QLatin1Char('/') + name;
        if (exists(place)) {
            if (!dir.rename(place, aside + QLatin1Char('/') + name)) {
                *why = QStringLiteral("cannot move ") + QDir::toNativeSeparators(place) + QStringLiteral(" aside");
                ok = false;
                break;
            }
            setAside << name;
        }
        if (!dir.rename(staged + QLatin1Char('/') + name, place)) {
            *why = QStringLiteral("cannot move the new ") + name + QStringLiteral(" into ")
                + QDir::toNativeSeparators(target);
            ok = false;
            break;
        }
        moved << name;
    }
    if (!ok) {
        for (const QString &name : moved)
            dir.rename(target + QLatin1Char('/') + name, staged + QLatin1Char('/') + name);
        for (const QString &name : setAside)
            dir.rename(aside + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
        // Only when every older entry is back: otherwise it is there.
        dir.rmdir(aside);
        return false;
    }
    QDir(aside).removeRecursively();
    QDir(staged).removeRecursively();
    return true;
}

void dropBackupStage(const QString &stage, const QString &folder)
{
    if (cleanFolder(stage) != cleanFolder(folder))
        QDir(cleanFolder(stage)).removeRecursively();
}
