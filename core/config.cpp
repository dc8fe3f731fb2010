#include "core/config.h"

#include "core/logfile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

bool writeJsonFile(QSaveFile &file, const QJsonObject &object)
{
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
        if (file.commit())
            return true;
    }
    file.cancelWriting();
    logfile(QStringLiteral("Failed to write ") + QDir::cleanPath(file.fileName()));
    return false;
}

QJsonObject configDefaults()
{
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
    return doc.object();
}

bool saveConfigObject(const QString &path, const QJsonObject &object)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return file.commit();
}

QString configString(const QString &settingsDir, const QString &key)
{
    const QJsonValue value = readConfigObject(configFilePath(settingsDir)).value(key);
    return value.isString() ? value.toString() : QString();
}
