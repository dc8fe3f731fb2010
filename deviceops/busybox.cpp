// Busybox on the device: the tool folder, its check and its reinstallation.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/quoting.h"

#include <QMessageBox>

namespace {

const QString missingPath = QStringLiteral("No such file or directory");
const QString makeToolFolder = QStringLiteral(" shell mkdir -p /data/local/tmp/vantrel");
const QString makeExecutable = QStringLiteral(" shell chmod 755 /data/local/tmp/vantrel/busybox");

// A file that is there is not yet a busybox that runs (a cut copy, a lost mode,
// one for another processor). A shell without exit codes gives 0 and nothing
// printed for a copy that crashes at once, so busybox must answer with a word
// of its own.
const QString runsWord = QStringLiteral("vantrel.busybox.runs");

bool busyboxRuns(MainWindow *window, QString *answer = nullptr)
{
    bool exited = false;
    const QString output = runProcess(
        window->getadb() + QStringLiteral(" shell /data/local/tmp/vantrel/busybox echo ") + runsWord, &exited);
    if (answer)
        *answer = output;
    return exited && output.trimmed() == runsWord;
}

void reportInstallFailed(const QString &output)
{
    logfile(QStringLiteral("busybox install failed "));
    logfile(output);
    Boxes::critical(nullptr, QString(), QStringLiteral("busybox install failed. See log."), QMessageBox::Ok);
}

// Copies busybox into the tool folder, makes it executable and creates its
// applet links. Every command line asks for the adb prefix anew, because the
// table's current row may change while adb runs.
bool copyBusybox(MainWindow *window)
{
    bool exited = false;
    const QString output = runProcess(window->getadb() + QStringLiteral(" push ")
                                          + vantrel::quoteArg(window->appDir + QStringLiteral("/adbfiles/busybox"))
                                          + QStringLiteral(" /data/local/tmp/vantrel/"),
                                      &exited);
    // adb prints its summary after a refused push too: its count line tells.
    if (!adbOneFileTransferred(output, exited, AdbTransfer::Push)) {
        reportInstallFailed(output);
        return false;
    }
    logfile(output);
    logfile(runProcess(window->getadb() + makeExecutable));
    logfile(runProcess(window->getadb()
                       + QStringLiteral(" shell /data/local/tmp/vantrel/busybox --install -s /data/local/tmp/vantrel")));
    QString answer;
    if (!busyboxRuns(window, &answer)) {
        reportInstallFailed(answer);
        return false;
    }
    return true;
}

} // namespace

bool MainWindow::is_busybox()
{
    if (runProcess(getadb() + QStringLiteral(" shell ls /data/local/tmp/vantrel")).contains(missingPath))
        runProcess(getadb() + makeToolFolder);
    if (!runProcess(getadb() + QStringLiteral(" shell ls /data/local/tmp/vantrel/busybox")).contains(missingPath)
        && busyboxRuns(this))
        return true;
    return copyBusybox(this);
}

void MainWindow::busybox_permissions()
{
    runProcess(getadb() + makeExecutable);
}

void MainWindow::on_actionReiinstall_Busybox_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    if (Boxes::question(this, QString(), QStringLiteral("Re-install Busybox?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const vantrel::DeviceRemoval removed = vantrel::removeDeviceTree(getadb(), QStringLiteral("/data/local/tmp/vantrel"));
    if (removed.refused()) {
        Boxes::critical(nullptr, QString(), QStringLiteral("Busybox installation failed."), QMessageBox::Ok);
        return;
    }
    // What could not be removed is written over by the copy below.
    if (!removed.removed())
        logfile(QStringLiteral("Busybox folder not removed: ") + removed.output);
    runProcess(getadb() + makeToolFolder);
    if (!copyBusybox(this))
        return;
    busybox_permissions();
    Boxes::information(this, QString(), QStringLiteral("Busybox re-installed."), QMessageBox::Ok);
}
