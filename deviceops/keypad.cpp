// Remote keypad, text input, screenshots and power.
#include "deviceops/keypad.h"

#include "core/config.h"
#include "core/logfile.h"
#include "core/process.h"
#include "core/quitguard.h"
#include "core/quoting.h"
#include "deviceops/keyboardDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

namespace {
const QString deviceTmp = QStringLiteral("/data/local/tmp/");
const int rebootWaitMs = 5000;
} // namespace

QString inputTextWord(const QString &text)
{
    QString blanksMarked = text;
    blanksMarked.replace(QLatin1Char(' '), QStringLiteral("%s"));
    return vantrel::shellWord(blanksMarked);
}

QString screenshotName(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".png");
}

void MainWindow::keypadButton_clicked()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);

    keyboardDialog keypad(this);
    keypad.setWindowModality(Qt::WindowModal);
    keypad.setCommand(vantrel::plainOrQuotedArg(deviceId(record)) + QStringLiteral(" shell input keyevent "));
    keypad.exec();
}

void MainWindow::on_actionSend_text_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    loadDeviceRecord(description);

    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Text to Device"), QStringLiteral("Send text:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty())
        return;

    const QString cmd = getadb() + QStringLiteral(" shell input text ") + inputTextWord(text);
    const QString output = runProcess(cmd);
    logfile(cmd);
    logfile(output);
}

void MainWindow::screenCap()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const QString download = configString(settingsDir, QStringLiteral("download"));
    const DeviceRecord record = loadDeviceRecord(description);

    const QString name = screenshotName(QDateTime::currentDateTime());
    const QString devicePath = deviceTmp + name;

    const QString capture = getadb() + QStringLiteral(" shell screencap -p ") + vantrel::shellWord(devicePath);
    logfile(capture);
    const QString captureOutput = runProcess(capture);
    // screencap is silent on success; even a warning means no usable picture.
    if (!captureOutput.isEmpty()) {
        logfile(captureOutput);
        QMessageBox::critical(this, QString(), QStringLiteral("Screenshot failed: ") + captureOutput, QMessageBox::Ok);
        return;
    }

    const QString folder = record.pulldir.isEmpty() ? download : record.pulldir;
    const QString pull = getadb() + QStringLiteral(" pull ") + vantrel::quoteArg(devicePath) + QLatin1Char(' ')
        + vantrel::quoteArg(folder);
    const QString pullOutput = runProcess(pull);
    logfile(pull);
    logfile(pullOutput);

    // The pull's own words are not trusted; only the file on the PC counts.
    const QString localPath = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(localPath)) {
        const QString remove = getadb() + QStringLiteral(" shell rm ") + vantrel::shellWord(devicePath);
        const QString removeOutput = runProcess(remove);
        logfile(remove);
        logfile(removeOutput);
        QMessageBox::information(this, QString(), QStringLiteral("Screenshot ") + name + QStringLiteral(" copied to ") + folder,
                                 QMessageBox::Ok);
        return;
    }
    logfile(QStringLiteral("Error: Pulled file does not exist at ") + localPath);
    QMessageBox::critical(this, QString(), QStringLiteral("Failed to pull screenshot: File not found at ") + localPath,
                          QMessageBox::Ok);
}

void MainWindow::on_actionReboot_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    loadDeviceRecord(description);

    if (QMessageBox::question(this, QStringLiteral("Reboot Device"), QStringLiteral("Reboot Device?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    logfile(QStringLiteral("rebooting device"));
    rebootDevice(QStringLiteral(" reboot"));
}

void MainWindow::rebootDevice(QString reboot)
{
    QElapsedTimer elapsed;
    elapsed.start();

    const QString command = getadb() + QLatin1Char(' ') + reboot;
    QStringList args = vantrel::splitCommandLine(command);
    if (args.isEmpty() || vantrel::refusedAtQuit(command))
        return;
    const QString program = args.takeFirst();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A device that never closes the reboot service would keep adb waiting for
    // ever; the loop sleeps until the process ends or the time is up.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    process.start(program, args, QIODevice::ReadWrite);
    if (process.waitForStarted(30000) && process.state() == QProcess::Running) {
        const vantrel::CommandWait wait(&process, command);
        deadline.start(qMax<qint64>(0, rebootWaitMs - elapsed.elapsed()));
        loop.exec();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
}

void MainWindow::displayOff()
{
    const ActionDevice device(this);
    runProcess(getadb() + QStringLiteral(" shell input keyevent 26 "));
}

void MainWindow::on_infoArchitecture_triggered()
{
    infoArchitecture();
}
