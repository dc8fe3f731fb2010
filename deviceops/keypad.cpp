// Remote keypad, text input, screenshots and power.
#include "deviceops/keypad.h"

#include "core/config.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/quitguard.h"
#include "core/quoting.h"
#include "deviceops/inputqueue.h"
#include "deviceops/keyboardDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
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

QString freeScreenshotName(const QString &name, const std::function<bool(const QString &)> &isFree)
{
    if (isFree(name))
        return name;
    const QString stem = name.left(name.size() - 4);
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".png");
        if (isFree(candidate))
            return candidate;
    }
}

QString screenshotFolderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("Screenshot failed: no folder is set to copy it to. Set a pull folder in the device "
                              "record or a download folder in the preferences.");
    const QFileInfo info(folder);
    if (info.isDir())
        return {};
    if (info.exists())
        return QStringLiteral("Screenshot failed: ") + folder + QStringLiteral(" is a file, not a folder.");
    return QStringLiteral("Screenshot failed: the folder ") + folder + QStringLiteral(" does not exist.");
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

    // After the key presses still on their way, without holding the window.
    const QString adb = getadb();
    const QString cmd = adb + QStringLiteral(" shell input text ") + inputTextWord(text);
    vantrel::queueDeviceInput(adb, cmd, [cmd](const QString &output, bool) {
        logfile(cmd);
        logfile(output);
    });
}

void MainWindow::screenCap()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const QString download = configString(settingsDir, QStringLiteral("download"));
    const DeviceRecord record = loadDeviceRecord(description);
    const QString folder = record.pulldir.isEmpty() ? download : record.pulldir;

    const auto refuse = [this](const QString &text) {
        logfile(text);
        Boxes::critical(this, QString(), text, QMessageBox::Ok);
    };
    // adb pulls into a folder when one stands there and writes a file of that
    // name otherwise: only an existing folder is a place to pull to.
    QString problem = screenshotFolderProblem(folder);
    if (!problem.isEmpty()) {
        refuse(problem);
        return;
    }

    const QString name = screenshotName(QDateTime::currentDateTime());
    // A second screenshot may start while this one waits for adb, in the same
    // second: each keeps its own device file.
    static QSet<QString> deviceNamesInUse;
    const QString deviceName = freeScreenshotName(name, [](const QString &candidate) {
        return !deviceNamesInUse.contains(candidate);
    });
    deviceNamesInUse.insert(deviceName);
    const QString devicePath = deviceTmp + deviceName;
    struct NameHold {
        QString name;
        ~NameHold() { deviceNamesInUse.remove(name); }
    } deviceNameHold{deviceName};

    const QString capture = getadb() + QStringLiteral(" shell screencap -p ") + vantrel::shellWord(devicePath);
    logfile(capture);
    const QString captureOutput = runProcess(capture);
    // screencap is silent on success; even a warning means no usable picture.
    if (!captureOutput.isEmpty()) {
        logfile(captureOutput);
        Boxes::critical(this, QString(), QStringLiteral("Screenshot failed: ") + captureOutput, QMessageBox::Ok);
        return;
    }

    // The folder may have gone while the device worked.
    problem = screenshotFolderProblem(folder);
    if (!problem.isEmpty()) {
        refuse(problem);
        return;
    }
    // Never over another file: not one the user has, not one another
    // screenshot is pulling to right now.
    static QSet<QString> targetsInUse;
    const QString fileName = freeScreenshotName(name, [&folder](const QString &candidate) {
        const QString path = folder + QLatin1Char('/') + candidate;
        const QFileInfo info(path);
        return !info.exists() && !info.isSymLink() && !targetsInUse.contains(path);
    });
    const QString localPath = folder + QLatin1Char('/') + fileName;
    targetsInUse.insert(localPath);
    struct TargetHold {
        QString path;
        ~TargetHold() { targetsInUse.remove(path); }
    } targetHold{localPath};

    const QString pull = getadb() + QStringLiteral(" pull ") + vantrel::quoteArg(devicePath) + QLatin1Char(' ')
        + vantrel::quoteArg(localPath);
    bool pullExited = false;
    const QString pullOutput = runProcess(pull, &pullExited);
    logfile(pull);
    logfile(pullOutput);

    // adb's summary follows a failed pull too: its exit code and error lines
    // count, and the file on the PC.
    const QFileInfo pulled(localPath);
    if (adbTransferOk(pullOutput, pullExited) && pulled.isFile() && pulled.size() > 0) {
        const QString remove = getadb() + QStringLiteral(" shell rm ") + vantrel::shellWord(devicePath);
        const QString removeOutput = runProcess(remove);
        logfile(remove);
        logfile(removeOutput);
        Boxes::information(this, QString(), QStringLiteral("Screenshot ") + fileName + QStringLiteral(" copied to ") + folder,
                                 QMessageBox::Ok);
        return;
    }
    // The name was free before the pull: what stands there now is adb's part.
    if (pulled.exists() || pulled.isSymLink())
        QFile::remove(localPath);
    logfile(QStringLiteral("Error: Pulled file does not exist at ") + localPath);
    Boxes::critical(this, QString(), QStringLiteral("Failed to pull screenshot: File not found at ") + localPath,
                          QMessageBox::Ok);
}

void MainWindow::on_actionReboot_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    loadDeviceRecord(description);

    if (Boxes::question(this, QStringLiteral("Reboot Device"), QStringLiteral("Reboot Device?"),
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
    const QString adb = getadb();
    vantrel::queueDeviceInput(adb, adb + QStringLiteral(" shell input keyevent 26 "));
}

void MainWindow::on_infoArchitecture_triggered()
{
    infoArchitecture();
}
