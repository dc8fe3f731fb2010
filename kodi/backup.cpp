// Backup and restore of Kodi's data.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/choosers.h"
#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "kodi/location.h"
#include "kodi/restDialog.h"

#include <QDir>
#include <QMessageBox>

namespace {
const QString noSuchFile = QStringLiteral("No such file or directory");
const QString internalVolume = QStringLiteral("/sdcard");

void refuse(QWidget *parent, const QString &text, const QString &logLine)
{
    QMessageBox::critical(parent, QString(), text, QMessageBox::Ok);
    logfile(logLine);
}

// The common start, and Kodi must be installed.
bool startWithKodi(MainWindow *window, DeviceRecord &record, QString &adb)
{
    if (!startKodiAction(window, record, adb))
        return false;
    const QString &package = record.xbmcpackage;
    if (window->is_package(package))
        return true;
    refuse(window, package + QStringLiteral(" not installed"),
           record.daddr + QStringLiteral(": Error: ") + package + QStringLiteral(" not installed"));
    return false;
}

// "/sdcard" and the device's volumes; the chooser appears only when there is a
// choice. False when the user cancelled it.
bool chooseKodiVolume(MainWindow *window, const QString &adb, const QString &title, QString &root)
{
    QStringList volumes = window->listStorageVolumes(adb);
    volumes.prepend(internalVolume);
    root = internalVolume;
    if (volumes.size() <= 1)
        return true;
    restDialog dialog(window);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowTitle(title);
    dialog.setPartitions(volumes);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    root = dialog.getPartition();
    return true;
}

QString chooseBackupFolder(MainWindow *window, const QString &caption)
{
    const QString start = QDir(window->readBackup(window->settingsDir)).absolutePath();
    return chooseExistingDirectory(window, caption, start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}
} // namespace

void MainWindow::backupButton_clicked()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startWithKodi(this, record, adb))
        return;
    const QString &address = record.daddr;
    logfile(QStringLiteral("Starting backup for ") + address);

    QString root;
    if (!chooseKodiVolume(this, adb, QStringLiteral("Backup for ") + address, root))
        return;
    QString packageDir = kodiPackageDir(root, record.xbmcpackage);
    // runFoundOk: a shell without exit codes reports the missing folder in words.
    if (!runFoundOk(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(packageDir + QStringLiteral("/files/.kodi")))) {
        refuse(this, QStringLiteral("Kodi's files not found at ") + packageDir,
               address + QStringLiteral(": Error: Kodi's files not found at ") + packageDir);
        return;
    }

    QString folder = chooseBackupFolder(this, QStringLiteral("Choose Backup Destination for ") + address);
    if (folder.isEmpty()) {
        logfile(address + QStringLiteral(": Error: No backup destination selected"));
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Backup"),
                              QStringLiteral("Backup to ") + folder + QStringLiteral(" for ") + address + QLatin1Char('?'),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    packageDir += QLatin1Char('/');
    folder = vantrel::toNativeSeparators(folder + QLatin1Char('/'));
    // ".kodi/." puts the content of .kodi straight into the chosen folder.
    bool pulled = false;
    const QString output =
        RunLongProcess(adb + QStringLiteral(" pull ") + vantrel::quoteArg(packageDir + QStringLiteral("files/.kodi/."))
                           + QLatin1Char(' ') + vantrel::quoteArg(folder),
                       QStringLiteral("backup running for ") + address, &pulled);
    // The backup exists when its userdata does. A pull cut short (the
    // connection dropped: adb exits 1, often with progress lines only) leaves
    // a userdata with part of the data, and a folder that held an older backup
    // has one already: adb's exit code and its errors fail the backup as well.
    if (!adbTransferOk(output, pulled) || !QDir(folder + QStringLiteral("userdata")).exists()
        || output.contains(QLatin1String("error:"), Qt::CaseInsensitive)) {
        refuse(this, QStringLiteral("Backup failed for ") + address + QStringLiteral(". See log."),
               address + QStringLiteral(": Error: Backup failed: ") + output);
        return;
    }
    writeBackup(folder);
    QMessageBox::information(this, QString(), QStringLiteral("Backup complete for ") + address, QMessageBox::Ok);
    logfile(QStringLiteral("Backup completed successfully for ") + address);
}

void MainWindow::restoreButton_clicked()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startWithKodi(this, record, adb))
        return;
    const QString &address = record.daddr;
    const QString &package = record.xbmcpackage;
    logfile(QStringLiteral("Starting restore for ") + address);

    QString base;
    QString root;
    bool followRedirect = false;
    const KodiRedirect redirect = readKodiRedirect(adb);
    const QString redirectBase = redirect.present ? restoreBaseFromRedirect(redirect.content) : QString();
    if (redirect.present && redirectBase.isEmpty()) {
        // The restore removes its base before the push: a file naming "/sdcard/"
        // or a volume's root must not make that the whole storage. Go on as
        // without the file.
        logfile(address + QStringLiteral(": xbmc_env.properties names no Kodi package folder, not used for the restore: ")
                + redirect.content);
        QMessageBox::warning(this, QStringLiteral("xbmc properties"),
                             QStringLiteral("xbmc_env.properties file found on ") + address + QStringLiteral(" names ")
                                 + redirect.content.mid(redirect.content.indexOf(QLatin1Char('=')) + 1)
                                 + QStringLiteral(", which is not a Kodi data folder.\nThe restore does not use its folder."),
                             QMessageBox::Ok);
    } else if (redirect.present) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("xbmc properties"),
            QStringLiteral("xbmc_env.properties file found on ") + address + QStringLiteral(".\nUse its values?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            base = redirectBase;
            followRedirect = true;
        }
    }

    if (!stopRunningKodi(adb, package,
                         QStringLiteral("Cannot restore while Kodi is running on ") + address
                             + QStringLiteral(".\n Stop ") + package + QLatin1Char('?'),
                         address + QStringLiteral(": Error: ") + package + QStringLiteral(" running. Restore failed"),
                         false))
        return;

    if (!followRedirect) {
        if (!chooseKodiVolume(this, adb, QStringLiteral("Restore for ") + address, root))
            return;
        if (root.isEmpty())
            root = internalVolume;
        root = withRootSlashes(root);
        if (isScoped()) {
            base = root + QStringLiteral("kodi_data/") + package;
            const QString made =
                runProcess(adb + QStringLiteral(" shell mkdir -p ") + vantrel::shellWord(root + QStringLiteral("kodi_data/")));
            if (made.contains(noSuchFile)) {
                refuse(this, QStringLiteral("Failed to create kodi_data directory on ") + address,
                       address + QStringLiteral(": Error creating kodi_data: ") + made);
                return;
            }
        } else {
            base = root + QStringLiteral("Android/data/") + package;
        }
    }

    QString folder = chooseBackupFolder(this, QStringLiteral("Choose Backup Folder for ") + address);
    if (folder.isEmpty())
        return;
    const QDir backup(folder);
    if (!backup.exists(QStringLiteral("userdata"))) {
        refuse(this, QStringLiteral("Invalid backup for ") + address + QStringLiteral(". No userdata folder."),
               address + QStringLiteral(": Error: Invalid backup. No userdata folder."));
        return;
    }
    if (!backup.exists(QStringLiteral("addons"))) {
        refuse(this, QStringLiteral("Invalid backup for ") + address + QStringLiteral(". addons folder not found."),
               address + QStringLiteral(": Error: Invalid backup. addons folder not found."));
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Restore"),
                              QStringLiteral("Restore this backup to ") + address
                                  + QStringLiteral("? This will overwrite existing Kodi data."),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    const vantrel::DeviceRemoval prepared =
        vantrel::removeDeviceTree(adb, base, longJob(this, QStringLiteral("preparing target for ") + address));
    if (prepared.refused()) {
        refuse(this, QStringLiteral("Restore failed for ") + address + QStringLiteral(". See log."),
               address + QStringLiteral(": Error: Restore failed: ") + base + QStringLiteral(" is ") + prepared.refusal);
        return;
    }
    if (runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(base)).contains(noSuchFile)) {
        const QString dataDir = base + QStringLiteral("/files/.kodi");
        const QString made = runProcess(adb + QStringLiteral(" shell mkdir -p ") + vantrel::shellWord(dataDir));
        if (runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(dataDir)).contains(noSuchFile)) {
            refuse(this, QStringLiteral("Error creating restore point on ") + address,
                   address + QStringLiteral(": Error creating restore point: ") + made);
            return;
        }
    }

    folder += QStringLiteral("/.");
    bool finished = false;
    const QString pushed =
        RunLongProcess(adb + QStringLiteral(" push ") + vantrel::quoteArg(folder) + QLatin1Char(' ')
                           + vantrel::quoteArg(base + QStringLiteral("/files/.kodi/")),
                       QStringLiteral("restore running for ") + address, &finished);
    // A push refused or cut short still prints "N files pushed ... bytes": adb's
    // exit code tells it apart.
    if (!adbTransferOk(pushed, finished) || !pushed.contains(QLatin1String("bytes"))) {
        refuse(this, QStringLiteral("Restore failed for ") + address + QStringLiteral(". See log."),
               address + QStringLiteral(": Error: Restore failed: ") + pushed);
        return;
    }

    runProcess(adb + QStringLiteral(" shell rm ") + kodiRedirectFile);
    if (isScoped()) {
        const QString written = writeKodiRedirect(adb, base);
        if (!written.isEmpty()) {
            refuse(this, QStringLiteral("Failed to create xbmc_env.properties on ") + address,
                   address + QStringLiteral(": Error creating xbmc_env.properties: ") + written);
            return;
        }
    } else if (root != QLatin1String("/sdcard/")) {
        // Kodi's own folder on the internal storage needs no redirect.
        writeKodiRedirect(adb, base);
    }

    writeBackup(folder);
    QMessageBox::information(this, QString(), QStringLiteral("Restore complete for ") + address, QMessageBox::Ok);
    logfile(QStringLiteral("Restore completed successfully for ") + address);
}
