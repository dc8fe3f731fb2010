// The configuration file as the main window completes and updates it.
#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/logfile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

void MainWindow::createjson()
{
    const QString path = configFilePath(settingsDir);
    QDir().mkpath(settingsDir);
    const QJsonObject defaults = configDefaults();
    QJsonObject working;

    QFile file(path);
    if (!file.exists()) {
        working = defaults;
        QSaveFile out(path);
        writeJsonFile(out, working);
    } else if (!file.open(QIODevice::ReadOnly)) {
        logfile(QStringLiteral("Failed to read vantrel.json"));
    } else if (file.size() == 0) {
        logfile(QStringLiteral("Empty JSON file: vantrel.json"));
        working = defaults;
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        if (error.error != QJsonParseError::NoError) {
            logfile(QStringLiteral("Invalid JSON format in vantrel.json"));
            working = defaults;
        } else {
            const QJsonObject stored = doc.object();
            bool changed = false;
            for (auto it = defaults.begin(); it != defaults.end(); ++it) {
                if (stored.contains(it.key())) {
                    working.insert(it.key(), stored.value(it.key()));
                } else {
                    working.insert(it.key(), it.value());
                    changed = true;
                }
            }
            for (auto it = stored.begin(); it != stored.end(); ++it) {
                if (!defaults.contains(it.key())) {
                    logfile(QStringLiteral("Obsolete key found: ") + it.key());
                    changed = true;
                }
            }
            if (changed) {
                // QSaveFile writes a temporary copy beside the file and renames it
                // over the old one only once it is complete.
                QSaveFile out(path);
                writeJsonFile(out, working);
            }
        }
    }

    const QJsonValue startview = working.value(QStringLiteral("startview"));
    viewPage = (startview.isBool() && !startview.toBool()) ? 1 : 0;
}

QString MainWindow::readBackup(QString databasedir)
{
    return configString(databasedir, QStringLiteral("backup"));
}

QString MainWindow::readInstall(QString databasedir)
{
    return configString(databasedir, QStringLiteral("install"));
}

namespace {
void storeConfigValue(const QString &settingsDir, const QString &key, const QString &value)
{
    const QString path = configFilePath(settingsDir);
    QJsonObject object = readConfigObject(path);
    object.insert(key, value);
    saveConfigObject(path, object);
}
} // namespace

void MainWindow::writeBackup(QString dir)
{
    QDir folder(dir);
    if (!folder.cdUp())
        folder = QDir(dir);
    storeConfigValue(settingsDir, QStringLiteral("backup"), folder.absolutePath());
}

void MainWindow::writeInstall(QString dir)
{
    storeConfigValue(settingsDir, QStringLiteral("install"), dir);
}
