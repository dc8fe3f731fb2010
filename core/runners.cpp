// Long jobs, the adb prefix and the clean-up at quit.
#include "mainwindow/mainwindow.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/quitguard.h"
#include "core/quoting.h"
#include "kodi/editcopy.h"
#include "mainwindow/devicetable.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

QString MainWindow::RunLongProcess(QString cstring, QString jobname, bool *finished)
{
    jobProgressBar->show();
    jobProgressBar->setValue(0);
    runningJobs.append(jobname);
    jobLabel->setText(jobname);

    QTimer *ticker = new QTimer(this);
    connect(ticker, &QTimer::timeout, this, &MainWindow::TimerEvent);
    ticker->start(4000);

    const QString output = runProcess(cstring, finished);

    ticker->stop();
    delete ticker;

    runningJobs.removeAll(jobname);
    jobProgressBar->setValue(0);
    if (runningJobs.isEmpty()) {
        jobProgressBar->hide();
        jobLabel->setText(QString());
    }
    serverlabel();
    return output;
}

void MainWindow::TimerEvent()
{
    if (jobProgressBar->value() > 99) {
        jobProgressBar->reset();
        jobProgressBar->setValue(1);
    } else {
        jobProgressBar->setValue(jobProgressBar->value() + 1);
    }
}

void MainWindow::serverlabel()
{
    runHousekeepingProcess(adbPath() + QStringLiteral(" devices"));
}

QString MainWindow::getadb()
{
    // A running action keeps the device it started on (ActionDevice).
    if (!actionDevices.isEmpty()) {
        const ActionPin &pin = actionDevices.constLast();
        if (!pin.adb.isEmpty())
            return pin.adb;
        if (!pin.readError.isEmpty()) {
            Boxes::critical(this, QString(), pin.readError, QMessageBox::Ok);
            return QStringLiteral("error");
        }
    }
    return selectedDeviceAdb();
}

QString MainWindow::selectedDeviceAdb(QString *error)
{
    const int row = deviceTable ? deviceTable->currentRow() : -1;
    if (row < 0 || !deviceTable->item(row, 0)) {
        Boxes::critical(this, QStringLiteral("Error"), QStringLiteral("No device selected in table"),
                              QMessageBox::Ok);
        return QStringLiteral("error");
    }
    // A default record would name another device (or none) in every command.
    QString readError;
    const DeviceRecord record = loadDeviceRecord(deviceTable->item(row, 0)->text(), &readError);
    if (!readError.isEmpty()) {
        if (error) {
            *error = readError;
            return QString();
        }
        Boxes::critical(this, QString(), readError, QMessageBox::Ok);
        return QStringLiteral("error");
    }
    // The id is the user's text: as one argument it can never add options to adb.
    return adbPath() + QStringLiteral(" -s ") + vantrel::plainOrQuotedArg(deviceId(record));
}

void MainWindow::onApplicationQuit()
{
    bool timedOut = false;
    runQuitCleanupProcess(adbPath() + QStringLiteral(" kill-server"), &timedOut);
    if (!timedOut)
        logfile(QStringLiteral("server stopped"));

    QDir scripts(scriptsDir);
    const QStringList files = scripts.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files) {
        const QString path = scripts.filePath(name);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }
    removeEditCopies(scriptsDir);
    // An edit whose push the quit ended may have left the device without the
    // file, and its own box could not show: its kept folder is named here.
    if (vantrel::endingCommandsAtQuit())
        tellKeptEditCopies(this, scriptsDir, QStringLiteral("The running job was ended. "));
}
