/*
 * Reads and writes the JSON configuration file and parses it afresh on every read. Every write
 * goes through commitWhole, which writes the whole document unbuffered into a QSaveFile and
 * commits it only after every byte was accepted, so a failed write leaves the old file in place.
 * readConfigForUpdate is the reader for writers: before a changed object replaces text that does
 * not parse, that text is saved aside under the first free .bad name, or under one that already
 * holds the same text.
 */
#include "core/config.h"

#include "core/logfile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
// Writes the bytes and renames the copy over the file only when all of them
// reached it. Unbuffered: a buffered write that fails when it is flushed (a
// full disk) goes unnoticed by commit(), which would then put an empty file in
// place of the old one.
bool commitWhole(QSaveFile &file, const QByteArray &bytes)
{
    // The order of the checks matters: commit() is reached only after open succeeded and write
    // reported the full size.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size()
        && file.commit())
        return true;
    // Discards the temporary copy, so the target file stays as it was.
    file.cancelWriting();
    return false;
}
} // namespace

bool writeJsonFile(QSaveFile &file, const QJsonObject &object)
{
    if (commitWhole(file, QJsonDocument(object).toJson(QJsonDocument::Indented)))
        return true;
    logfile(QStringLiteral("Failed to write ") + QDir::cleanPath(file.fileName()));
    return false;
}

QJsonObject configDefaults()
{
    // The home folder is the default for the three folder keys: backup, download and install.
    const QString home = QDir::homePath();
    return QJsonObject{
        {QStringLiteral("backup"), home},
        {QStringLiteral("checkversion"), true},
        {QStringLiteral("defaultwindow"), 0},
        {QStringLiteral("download"), home},
        {QStringLiteral("dropdown"), QStringLiteral("0")},
        {QStringLiteral("install"), home},
        {QStringLiteral("localadb"), QString()},
        {QStringLiteral("scrcpy"), true},
        {QStringLiteral("startapp"), QStringLiteral("org.xbmc.kodi/org.xbmc.kodi.Splash")},
        {QStringLiteral("startview"), true},
        {QStringLiteral("stopapp"), QStringLiteral("org.xbmc.kodi")},
    };
}

QString configFilePath(const QString &settingsDir)
{
    return QDir::cleanPath(settingsDir + QStringLiteral("/vantrel.json"));
}

QJsonObject readConfigObject(const QString &path, ConfigRead *status)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (status)
            *status = ConfigRead::Unreadable;
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (status)
        *status = error.error == QJsonParseError::NoError ? ConfigRead::Ok : ConfigRead::Invalid;
    // When parsing fails, the document is null and object() gives an empty object, so the caller
    // sees Invalid together with an empty object.
    return doc.object();
}

bool saveConfigObject(const QString &path, const QJsonObject &object)
{
    QSaveFile file(path);
    return commitWhole(file, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

ConfigUpdate readConfigForUpdate(const QString &path, QJsonObject *object, QString *keptAs)
{
    *object = QJsonObject();
    keptAs->clear();
    QFile file(path);
    if (!file.exists())
        return ConfigUpdate::Ready;
    if (!file.open(QIODevice::ReadOnly))
        return ConfigUpdate::Unreadable;
    const QByteArray text = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Empty or blank text counts as an empty configuration, not as damage, so nothing is kept
    // aside for it.
    if (error.error == QJsonParseError::NoError || text.trimmed().isEmpty()) {
        *object = doc.object();
        return ConfigUpdate::Ready;
    }

    // Tries vantrel.json.bad, then .bad2, .bad3 and so on; n == 1 adds no number. The loop ends
    // only at a name that holds the same text or at a free name.
    for (int n = 1;; ++n) {
        const QString candidate = path + QStringLiteral(".bad") + (n == 1 ? QString() : QString::number(n));
        QFile existing(candidate);
        if (existing.exists()) {
            // Kept already by an earlier writer whose own write then failed.
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
                return ConfigUpdate::Ready;
            // This name holds other text, so the next number is tried.
            continue;
        }
        *keptAs = candidate;
        QSaveFile copy(candidate);
        return commitWhole(copy, text) ? ConfigUpdate::KeptUnparsable : ConfigUpdate::CannotKeep;
    }
}

QString configString(const QString &settingsDir, const QString &key)
{
    const QJsonValue value = readConfigObject(configFilePath(settingsDir)).value(key);
    // A value that is missing or not a string, such as true or 0, gives the empty text.
    return value.isString() ? value.toString() : QString();
}
