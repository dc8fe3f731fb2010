// The configuration file as the main window completes and updates it.
#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSaveFile>

// Makes sure the settings folder and a usable configuration exist, then sets viewPage from
// startview. A missing file gets the defaults written. An empty or unparsable file is only logged,
// and the defaults are used in memory while the file stays as it is. A parsable file is rewritten
// only when keys were added or obsolete ones dropped. An unreadable file leaves working empty, so
// viewPage becomes 0.
void MainWindow::createjson()
{
    const QString path = configFilePath(settingsDir);
    // Creates the whole folder chain before QSaveFile writes into it; it does nothing when the
    // folder already exists.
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
            // Keeps the stored value for each default key, whatever its type, and adds the missing
            // ones, so working ends up with exactly the eleven default keys.
            for (auto it = defaults.begin(); it != defaults.end(); ++it) {
                if (stored.contains(it.key())) {
                    working.insert(it.key(), stored.value(it.key()));
                } else {
                    working.insert(it.key(), it.value());
                    changed = true;
                }
            }
            // Keys outside the defaults are not copied into working, so the rewrite below removes
            // them from the file.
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
    // Only a stored boolean false selects page 1. A missing key, a true value or a non-boolean
    // value gives page 0; for example "startview": "false" stored as a string still gives 0.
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

// Reads, changes and writes back the whole file: change receives the current object, and its
// result replaces the file. Whenever the file is left alone, the method logs, shows one error box
// and returns false.
bool MainWindow::updateConfig(const std::function<void(QJsonObject &)> &change)
{
    const QString path = configFilePath(settingsDir);
    const auto cannotSave = [this] {
        qDebug() << "Cannot write to vantrel.json";
        Boxes::critical(this, QStringLiteral("Error"), QStringLiteral("Cannot save configuration."),
                              QMessageBox::Ok);
        return false;
    };
    QJsonObject object;
    QString keptAs;
    switch (readConfigForUpdate(path, &object, &keptAs)) {
    case ConfigUpdate::Ready:
        // Ready also covers a missing file. This is logged, but the update goes on and creates the
        // file.
        if (!QFile::exists(path))
            logfile(QStringLiteral("Failed to read vantrel.json for updating"));
        break;
    case ConfigUpdate::Unreadable:
        // What cannot be read cannot be kept: it is not replaced.
        logfile(QStringLiteral("Failed to read vantrel.json for updating"));
        return cannotSave();
    case ConfigUpdate::CannotKeep:
        logfile(QStringLiteral("Invalid JSON format in vantrel.json"));
        logfile(QStringLiteral("Failed to write ") + keptAs);
        return cannotSave();
    case ConfigUpdate::KeptUnparsable:
        logfile(QStringLiteral("Invalid JSON format in vantrel.json, its text is kept in ") + keptAs);
        Boxes::warning(this, QString(),
                             QStringLiteral("The configuration file vantrel.json is damaged and is written anew.\n"
                                            "Its old text is kept in ")
                                 + vantrel::toNativeSeparators(keptAs) + QLatin1Char('.'),
                             QMessageBox::Ok);
        break;
    }
    // After KeptUnparsable the object is empty, so the file written afterwards holds only what
    // change inserts.
    change(object);
    if (!saveConfigObject(path, object)) {
        logfile(QStringLiteral("Failed to write to vantrel.json"));
        return cannotSave();
    }
    return true;
}

void MainWindow::writeBackup(QString dir)
{
    // Stores the parent of the chosen folder, so /home/u/backups/2 stores /home/u/backups. cdUp
    // fails at the root or when the parent does not exist, and then the chosen folder itself is
    // stored.
    QDir folder(dir);
    if (!folder.cdUp())
        folder = QDir(dir);
    const QString value = folder.absolutePath();
    updateConfig([&](QJsonObject &config) { config.insert(QStringLiteral("backup"), value); });
}

void MainWindow::writeInstall(QString dir)
{
    // Unlike writeBackup, the folder is stored exactly as given.
    updateConfig([&](QJsonObject &config) { config.insert(QStringLiteral("install"), dir); });
}
