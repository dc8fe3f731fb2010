// Starting and stopping apps.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/config.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/quoting.h"
#include "deviceops/forcequitDialog.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

namespace {

// am prints its failures on lines of their own that start "Error" in varying
// case ("Error: Activity class ... does not exist.", "Error type 3"), as does
// adb ("error: device ... not found"); a refused call ends in a Java exception.
// A package or class name may hold the word anywhere ("Starting: Intent {
// cmp=org.example.terrormaze/.Main }").
bool amAnsweredFailure(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString answer = line.trimmed();
        if (answer.startsWith(QLatin1String("error"), Qt::CaseInsensitive)
            || answer.startsWith(QLatin1String("Exception")) || answer.startsWith(QLatin1String("java.")))
            return true;
    }
    return false;
}

struct AppAction {
    bool start;
    QString key;
    QString defaultValue;
    QString command; // after the adb prefix
    QString warning;
};

const AppAction stopAction{false, QStringLiteral("stopapp"), QStringLiteral("org.xbmc.kodi"),
                           QStringLiteral(" shell am force-stop "), QStringLiteral("Failed to stop application.")};
const AppAction startAction{true, QStringLiteral("startapp"), QStringLiteral("org.xbmc.kodi/org.xbmc.kodi.Splash"),
                            QStringLiteral(" shell am start -n "), QStringLiteral("Failed to start application.")};

void runAppAction(MainWindow *window, const AppAction &action)
{
    const ActionDevice device(window);
    QString description;
    if (!window->validateDeviceSelection(description))
        return;
    window->loadDeviceRecord(description);

    const QString path = configFilePath(window->settingsDir);
    QString value = action.defaultValue;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            Boxes::critical(window, QStringLiteral("Error"), QStringLiteral("Cannot read vantrel.json."),
                                  QMessageBox::Ok);
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        file.close();
        if (doc.isObject()) {
            if (doc.object().contains(action.key))
                value = doc.object().value(action.key).toString();
        } else {
            qDebug() << "Invalid JSON in vantrel.json";
        }
    }

    forcequitDialog dialog(action.start, value, window);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QString target = dialog.getPackage();
    if (target.isEmpty()) {
        Boxes::critical(window, QStringLiteral("Error"), QStringLiteral("Invalid package name."),
                              QMessageBox::Ok);
        return;
    }

    const QString cmd = window->getadb() + action.command + vantrel::shellWord(target);
    const QString output = runProcess(cmd);
    if (amAnsweredFailure(output)) {
        qDebug() << "ADB command failed: " << output;
        Boxes::warning(window, QStringLiteral("Warning"), action.warning, QMessageBox::Ok);
    }
    logfile(cmd);
    logfile(output);

    if (target != value) {
        // Read again: another action may have changed the file while adb ran.
        window->updateConfig([&](QJsonObject &config) { config.insert(action.key, target); });
    }
}

} // namespace

void MainWindow::stopapp_clicked()
{
    runAppAction(this, stopAction);
}

void MainWindow::startapp_clicked()
{
    runAppAction(this, startAction);
}
