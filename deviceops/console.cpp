// Console windows, adb shell and screen mirroring.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/config.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "deviceops/batchfiles.h"
#include "deviceops/scpDialog.h"

#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QTextStream>
#include <QVariant>

namespace {

// The scripts folder ends in "/", so these paths hold "//", which every file
// system takes as one separator.
QString scriptFile(const QString &scriptsDir, const QString &name)
{
    return scriptsDir + QLatin1Char('/') + name;
}

// Writes one batch file and opens it in a console window; a file that cannot
// be written starts nothing.
bool launchBatch(MainWindow *window, const QString &path, const QStringList &lines, const QString &name)
{
    if (!vantrel::writeBatchFile(path, lines)) {
        logfile(QStringLiteral("error creating ") + name + QStringLiteral("!"));
        Boxes::critical(window, QString(), QStringLiteral("Error creating bat file!"), QMessageBox::Ok);
        return false;
    }
    vantrel::startConsole(vantrel::toNativeSeparators(path));
    return true;
}

// Whether to offer the arguments dialog before mirroring.
bool askForScrcpyArguments(const QString &settingsDir)
{
    const QJsonValue value = readConfigObject(configFilePath(settingsDir)).value(QStringLiteral("scrcpy"));
    return value.isBool() && value.toBool();
}

} // namespace

// The "dropdown" key picks a terminal program only on the macOS and Linux
// kinds; the Windows kind always opens the command interpreter.

void MainWindow::doConsole_clicked()
{
    logfile(QStringLiteral("detaching console process"));
    launchBatch(this, scriptFile(scriptsDir, QStringLiteral("cpath.bat")),
                vantrel::consoleBatchLines(adbFilesDir, localAdbPath().isEmpty()), QStringLiteral("cpath.bat"));
}

void MainWindow::adbshellButton_clicked()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);
    logfile(QStringLiteral("detaching console process"));
    logfile(record.daddr + QLatin1Char(':') + record.port);
    dos_shell();
}

void MainWindow::dos_shell()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);
    launchBatch(this, scriptFile(scriptsDir, QStringLiteral("shell.bat")),
                vantrel::shellBatchLines(adbFilesDir, localAdbPath().isEmpty(), deviceId(record)),
                QStringLiteral("shell.bat"));
}

void MainWindow::scpyButton_clicked()
{
    const ActionDevice device(this);
    logfile(QStringLiteral("starting scrcpy function"));
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);
    const QString id = deviceId(record);
    const bool ask = askForScrcpyArguments(settingsDir);

    // "scrcpy.txt" holds the arguments of the last mirroring, which may have
    // been of another record: they are offered again only to the record they
    // were used for (its own arguments, when it has some, come first anyway).
    // Kept with the window: "scrcpy.txt" lasts one run of the program.
    const char *lastMirroredRecord = "vantrel.scrcpyRecord";
    const QVariant thisRecord = record.Id;
    QString arguments;
    QFile saved(scriptsDir + QStringLiteral("scrcpy.txt"));
    if (saved.exists()) {
        if (!saved.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Boxes::information(nullptr, QStringLiteral("error"), saved.errorString(), QMessageBox::Ok);
        } else {
            QTextStream in(&saved);
            in.setCodec("UTF-8");
            while (!in.atEnd())
                arguments = in.readLine();
            saved.close();
            if (property(lastMirroredRecord) != thisRecord)
                arguments.clear();
        }
    }

    logfile(QStringLiteral("detaching scrcpy console process"));
    if (!record.flag5.isEmpty())
        arguments = record.flag5;

    if (ask) {
        scpDialog dialog(nullptr);
        dialog.setArgs(arguments);
        if (dialog.exec() != QDialog::Accepted)
            return;
        arguments = dialog.getArgs();
    }

    setProperty(lastMirroredRecord, QVariant());
    if (!vantrel::writeTextLines(scriptFile(scriptsDir, QStringLiteral("scrcpy.txt")), {arguments})) {
        logfile(QStringLiteral("error creating scrcpy.txt!"));
        Boxes::critical(this, QString(), QStringLiteral("Error saving arguments!"), QMessageBox::Ok);
        return;
    }
    setProperty(lastMirroredRecord, thisRecord);
    launchBatch(this, scriptFile(scriptsDir, QStringLiteral("scrcpy.bat")),
                vantrel::scrcpyBatchLines(adbFilesDir, scrcpyDir, id, arguments), QStringLiteral("scrcpy.bat"));
}
