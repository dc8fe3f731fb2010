// Splash screen, keymaps, thumbnails, Kodi log and app permission.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/choosers.h"
#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/platform.h"
#include "core/quoting.h"
#include "kodi/editcopy.h"
#include "kodi/location.h"
#include "kodi/setpDialog.h"
#include "mainwindow/klogDialog.h"
#include "mainwindow/webaddresses.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QStackedWidget>
#include <QUrl>

namespace {

// Each `ls` check in this file takes output that contains this text as the path being absent; any
// other output, an empty one included, counts as the path being there.
const QString noSuchFile = QStringLiteral("No such file or directory");

// Creates a device folder that `ls` does not find; mkdir's answer is not judged.
void ensureDeviceFolder(const QString &adb, const QString &folder)
{
    // mkdir -p runs only when `ls` reported the folder missing, and also makes any missing parent
    // folders, so a deep path such as userdata/keymaps needs one call.
    if (runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(folder)).contains(noSuchFile))
        runProcess(adb + QStringLiteral(" shell mkdir -p ") + vantrel::shellWord(folder));
}

// Asks for a file to push and confirms it; empty when the user backs out.
QString chooseFileToPush(QWidget *parent, const QString &caption, const QString &filter)
{
    // The dialog opens in the user's home folder; an empty name means the user cancelled it.
    const QString file = chooseOpenFileName(parent, caption, QDir::homePath(), filter);
    if (file.isEmpty())
        return {};
    // Any answer but Yes, closing the box included, returns empty just as a cancelled dialog does,
    // so callers need only test for empty.
    if (Boxes::question(parent, QStringLiteral("Push"), file + QStringLiteral(" selected. Continue?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return {};
    return file;
}

QString pushCommand(const QString &adb, const QString &localFile, const QString &deviceFile)
{
    // Both the local file and the device path are quoted with quoteArg, since this command is run
    // by adb on this PC rather than typed into the device's shell.
    return adb + QStringLiteral(" push ") + vantrel::quoteArg(localFile) + QLatin1Char(' ')
           + vantrel::quoteArg(deviceFile);
}

// Pushes localFile over deviceFile and shows how it went. adb removes the
// device's file before it receives the new one, so a push that fails part-way
// leaves none: a file standing there is copied to this PC first and goes back
// when the push fails. adb prints its summary, "bytes" and all, after a refused
// push too.
void replaceDeviceFile(QWidget *parent, const QString &scriptsDir, const QString &adb, const QString &localFile,
                       const QString &deviceFile, const vantrel::CommandRunner &run, const QString &logPrefix,
                       const QString &done, const QString &failed)
{
    // Nothing on the device is touched unless the claim on deviceFile succeeds, and the claim is
    // held for the whole replacement as it lives to the end of this function.
    DeviceFileClaim claim;
    if (!claim.claim(parent, adb, deviceFile))
        return;
    EditCopy kept;
    // Only a file that is already there is copied to this PC first; a new file has nothing to lose
    // if the push fails.
    const bool present = runFoundOk(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(deviceFile));
    if (present) {
        bool pulled = false;
        // The copy is named after the last part of the device path: ".../media/splash.png" gives
        // "splash.png", and a path with no slash gives lastIndexOf -1, so mid(0) uses the whole
        // path. When make fails, the output stays empty and pulled stays false, so the check below
        // fails.
        const QString output =
            kept.make(scriptsDir, deviceFile.mid(deviceFile.lastIndexOf(QLatin1Char('/')) + 1))
                ? runProcess(adb + QStringLiteral(" pull ") + vantrel::quoteArg(deviceFile) + QLatin1Char(' ')
                                 + vantrel::quoteArg(kept.path()),
                             &pulled)
                : QString();
        // A pull that did not prove itself stops the push, so the device's file is never removed
        // without a copy on this PC.
        if (!adbTransferOk(output, pulled)) {
            kept.remove();
            logfile(deviceFile + QStringLiteral(" not copied to this PC before the push: ") + output);
            Boxes::critical(parent, QString(),
                                  failed + QLatin1Char('\n') + QDir::cleanPath(deviceFile)
                                      + QStringLiteral(" could not be copied to this PC first, so it was not "
                                                       "replaced. See log."),
                                  QMessageBox::Ok);
            return;
        }
        // From here on the pulled copy stays until a push is known to have succeeded.
        kept.keep();
    }
    bool exited = false;
    // The runner comes from the caller: the splash screen runs as a long job, while the keymap
    // goes through plain runProcess. exited tells whether the command ended on its own.
    const QString output = run(pushCommand(adb, localFile, deviceFile), &exited);
    logfile(logPrefix + output);
    // Success needs adbOneFileTransferred to accept both the output and the exit; only then is the
    // safety copy dropped.
    if (adbOneFileTransferred(output, exited, AdbTransfer::Push)) {
        kept.remove();
        Boxes::information(parent, QString(), done, QMessageBox::Ok);
        return;
    }
    // The copy stays: a file that stands after a failed push need not be whole.
    QString text = failed;
    if (present) {
        // When not empty, the text putBackAfterFailedPush returns is put before the note that says
        // where the earlier content is kept.
        const QString missing = putBackAfterFailedPush(adb, QDir::cleanPath(deviceFile), QString(), kept.path());
        text += QLatin1Char('\n') + (missing.isEmpty() ? QString() : missing + QLatin1Char(' '))
                + QStringLiteral("Its earlier content is kept in ") + vantrel::toNativeSeparators(kept.path())
                + QLatin1Char('.');
    }
    // With no earlier file on the device, the box shows only the caller's `failed` text.
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
}

} // namespace

void MainWindow::on_actionSplash_Screen_triggered()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    // The splash folder checks below use the program's busybox, so the action stops when it is not
    // installed.
    if (!is_busybox()) {
        Boxes::critical(nullptr, QString(), QStringLiteral("Busybox installation failed."), QMessageBox::Ok);
        return;
    }
    busybox_permissions();
    if (!is_package(record.xbmcpackage)) {
        Boxes::critical(this, QString(), record.xbmcpackage + QStringLiteral(" not installed"), QMessageBox::Ok);
        return;
    }
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    // The splash image goes in the media folder of the data folder that locateKodiData found.
    const QString splashDir = place.dataDir + QStringLiteral("/media");
    ensureDeviceFolder(adb, splashDir);
    // The target is checked before the user picks a file; when refuseFolderTarget returns true,
    // the action ends there.
    if (refuseFolderTarget(this, adb, splashDir + QStringLiteral("/splash.png")))
        return;

    const QString image =
        chooseFileToPush(this, QStringLiteral("Choose splash screen file"), QStringLiteral("Files (*.png *.jpg *.jpeg)"));
    if (image.isEmpty())
        return;
    // Kodi looks for this one name, whatever the image's format.
    replaceDeviceFile(this, scriptsDir, adb, image, splashDir + QStringLiteral("/splash.png"),
                      longJob(this, QStringLiteral("Splash Screen")), QString(),
                      QStringLiteral("Splash screen installed."), QStringLiteral("Splash screen installation failed."));
}

void MainWindow::on_actionPush_remote_triggered()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    if (!is_package(record.xbmcpackage)) {
        Boxes::critical(this, QString(), record.xbmcpackage + QStringLiteral(" not installed"), QMessageBox::Ok);
        return;
    }
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    const QString &dataDir = place.dataDir;
    // Unlike the splash screen, the keymap needs Kodi's data folder to exist already; only the
    // keymaps folder under it is created.
    if (runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(dataDir)).contains(noSuchFile)) {
        Boxes::critical(this, QString(), QStringLiteral("Kodi data not found") + dataDir, QMessageBox::Ok);
        return;
    }
    // keymapDir ends with a slash, so the target below reads ".../keymaps//keyboard.xml"; the
    // messages pass it through QDir::cleanPath, which turns the double slash into one.
    const QString keymapDir = dataDir + QStringLiteral("/userdata/keymaps/");
    ensureDeviceFolder(adb, keymapDir);
    if (refuseFolderTarget(this, adb, keymapDir + QStringLiteral("/keyboard.xml")))
        return;

    const QString keymap = chooseFileToPush(this, QStringLiteral("Choose remote xml file"), QStringLiteral("Files (*.xml)"));
    if (keymap.isEmpty())
        return;
    // A keymap is small, so it is pushed with plain runProcess and no long-job window.
    replaceDeviceFile(this, scriptsDir, adb, keymap, keymapDir + QStringLiteral("/keyboard.xml"),
                      [](const QString &command, bool *ok) { return runProcess(command, ok); },
                      QStringLiteral("push remote:"), QStringLiteral("Remote xml installed."),
                      QStringLiteral("Remote xml installation failed."));
}

void MainWindow::on_actiondelthumb_triggered()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    const QString &dataDir = place.dataDir;
    const QString thumbnails = dataDir + QStringLiteral("/userdata/Thumbnails");
    // A missing Thumbnails folder ends the action before anything is asked or removed.
    if (runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(thumbnails)).contains(noSuchFile)) {
        Boxes::critical(this, QString(), QStringLiteral("Thumbnails not found!"), QMessageBox::Ok);
        return;
    }
    if (Boxes::question(this, QString(), QStringLiteral("Delete Thumbnails?"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    logfile(QStringLiteral("Removing Thumbnails"));
    const vantrel::DeviceRemoval removed =
        vantrel::removeDeviceTree(adb, thumbnails, provenLongJob(this, QStringLiteral("Removing Thumbnails")));
    // A refused removal ends the action here, before the Textures database is touched.
    if (removed.refused()) {
        Boxes::critical(this, QString(), QStringLiteral("Errors. See log"), QMessageBox::Ok);
        return;
    }
    // Any other failure is only logged here, so the Textures databases are still removed; the box
    // below then reports it.
    if (!removed.removed())
        logfile(QStringLiteral("Thumbnail directory issue: ") + removalIssue(removed));

    // Every file in userdata/Database whose name matches Textures*.db is removed.
    const vantrel::DeviceRemoval textures =
        vantrel::removeDeviceFiles(adb, dataDir + QStringLiteral("/userdata/Database/"), QStringLiteral("Textures*.db"),
                                   provenLongJob(this, QStringLiteral("Removing Thumbnails")));
    if (!textures.removed())
        logfile(QStringLiteral("Textures database issue: ") + removalIssue(textures));
    // Thumbnails left behind are no deletion either.
    if (!removed.removed() || !textures.removed()) {
        Boxes::critical(this, QString(), QStringLiteral("Errors. See log"), QMessageBox::Ok);
        return;
    }
    Boxes::information(this, QString(), QStringLiteral("Thumnails deleted"), QMessageBox::Ok);
}

void MainWindow::on_actionView_Kodi_Log_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    // The record is loaded from the chosen description before androidLog runs; androidLog then
    // checks the device again through startKodiAction.
    loadDeviceRecord(description);
    androidLog();
}

void MainWindow::androidLog()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    // kodi.log is looked for in the temp folder of the data folder Kodi uses now.
    const QString tempDir = place.dataDir + QStringLiteral("/temp/");
    qDebug() << tempDir;

    // -maxdepth 1 keeps the search to the temp folder itself. A non-empty answer without
    // noSuchFile counts as the log being there.
    const QString found = runProcess(adb + QStringLiteral(" shell ") + deviceToolDir + QStringLiteral("busybox find ")
                                     + vantrel::shellWord(tempDir) + QStringLiteral(" -maxdepth 1 -name kodi.log "));
    if (!found.isEmpty() && !found.contains(noSuchFile)) {
        logfile(QStringLiteral("opening kodi log"));
        // The dialog is given adb and the folder and is run modal, so this action returns only
        // after the viewer is closed.
        klogDialog viewer;
        viewer.showLog(adb, tempDir);
        viewer.setModal(true);
        viewer.exec();
        return;
    }
    Boxes::critical(this, QString(), QStringLiteral("Kodi log not found"), QMessageBox::Ok);
    logfile(found);
    logfile(QStringLiteral("Kodi log not found!"));
}

void MainWindow::on_actionDownload_Kodi_triggered()
{
    // TolerantMode lets QUrl accept the address with small flaws in its form rather than refuse
    // it.
    QDesktopServices::openUrl(QUrl(vantrel::kodiDownloadUrl(), QUrl::TolerantMode));
}

void MainWindow::on_actionSet_Kodi_permissions_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);
    // The Kodi view offers the record's package; the plain view asks for any.
    const bool kodiView = viewStack && viewStack->currentIndex() == 0;
    if (kodiView && !kodiPackageUsable(this, record))
        return;

    setpDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    // An empty package leaves the dialog's package for the user to enter.
    dialog.setPackage(kodiView ? record.xbmcpackage : QString());
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The dialog's allow or deny choice becomes the appops mode for MANAGE_EXTERNAL_STORAGE.
    const QString mode = dialog.isAllow() ? QStringLiteral("allow") : QStringLiteral("deny");
    // The command uses getadb() directly, and the package is quoted with shellWord because it goes
    // through the device's shell.
    if (runSilentOk(getadb() + QStringLiteral(" shell appops set --uid ") + vantrel::shellWord(dialog.getPackage())
                     + QStringLiteral(" MANAGE_EXTERNAL_STORAGE ") + mode))
        Boxes::information(this, QString(), QStringLiteral("app permissions set"), QMessageBox::Ok);
    else
        Boxes::critical(this, QString(), QStringLiteral("Error setting app permissions"), QMessageBox::Ok);
}
