// Backup and restore of Kodi's data.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/choosers.h"
#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "kodi/backupstage.h"
#include "kodi/location.h"
#include "kodi/restDialog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

namespace {
const QString noSuchFile = QStringLiteral("No such file or directory");
const QString internalVolume = QStringLiteral("/sdcard");

void refuse(QWidget *parent, const QString &text, const QString &logLine)
{
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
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

// The links in a backup folder on this PC, relative to it.
QStringList linksIn(const QString &folder)
{
    QStringList links;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink())
            links << base.relativeFilePath(it.filePath());
    }
    links.sort();
    return links;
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

    // The data Kodi uses now, wherever that is: an older copy in another
    // folder is no backup of it.
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    const QString &packageDir = place.packageDir;
    const QString &dataDir = place.dataDir;
    // runFoundOk: a shell without exit codes reports the missing folder in words.
    if (!runFoundOk(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(dataDir))) {
        refuse(this, QStringLiteral("Kodi's files not found at ") + packageDir,
               address + QStringLiteral(": Error: Kodi's files not found at ") + packageDir);
        return;
    }

    QString folder = chooseBackupFolder(this, QStringLiteral("Choose Backup Destination for ") + address);
    if (folder.isEmpty()) {
        logfile(address + QStringLiteral(": Error: No backup destination selected"));
        return;
    }
    // adb pulls into a link's target: a userdata shared with a desktop Kodi
    // by a link would get the device's files written over its own.
    const QStringList links = linksIn(folder);
    if (!links.isEmpty()) {
        refuse(this,
               QStringLiteral("Backup for ") + address + QStringLiteral(" not made: ") + folder
                   + QStringLiteral(" holds links, and the backup would write through them:\n")
                   + links.join(QLatin1Char('\n')),
               address + QStringLiteral(": Error: Backup not made, links in ") + folder + QStringLiteral(": ")
                   + links.join(QStringLiteral(", ")));
        return;
    }
    if (Boxes::question(this, QStringLiteral("Backup"),
                              QStringLiteral("Backup to ") + folder + QStringLiteral(" for ") + address + QLatin1Char('?'),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    // A link inside Kodi's data is followed by the pull: what it points at
    // outside (the user's photos, a folder of films) would be copied whole.
    // And a folder the device's shell may not read comes over empty.
    // The walk runs the busybox the program puts on the device; a failed
    // installation has said so in its own box.
    if (!is_busybox()) {
        logfile(address + QStringLiteral(": Error: Backup failed: busybox not installed"));
        return;
    }
    busybox_permissions();
    const QString walked = runProcess(kodiDataWalkCommand(adb, dataDir));
    const KodiDataWalk walk = parseKodiDataWalk(walked, dataDir);
    if (!walk.finished) {
        refuse(this, QStringLiteral("Backup failed for ") + address + QStringLiteral(". See log."),
               address + QStringLiteral(": Error: Backup failed: Kodi's data could not be listed: ") + walked.trimmed());
        return;
    }
    if (!walk.outwardLinks.isEmpty()
        && Boxes::question(this, QStringLiteral("Backup"),
                                 QStringLiteral("Kodi's data on ") + address
                                     + QStringLiteral(" holds links that lead out of it:\n")
                                     + walk.outwardLinks.join(QLatin1Char('\n'))
                                     + QStringLiteral("\nThe backup would copy what they point at. Copy it?"),
                                 QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes) {
        logfile(address + QStringLiteral(": Backup not made: links lead out of Kodi's data: ")
                + walk.outwardLinks.join(QStringLiteral(", ")));
        return;
    }

    // Two backups merged into one folder would leave it holding neither.
    const BackupFolderClaim claim(folder);
    if (!claim.held()) {
        refuse(this,
               QStringLiteral("Backup for ") + address + QStringLiteral(" not made: another backup is being written into ")
                   + vantrel::toNativeSeparators(folder) + QStringLiteral(". Try again when it has finished."),
               address + QStringLiteral(": Error: Backup not made, another backup is writing into ") + folder);
        return;
    }
    QString why;
    const QString stage = makeBackupStage(folder, &why);
    if (stage.isEmpty()) {
        refuse(this, QStringLiteral("Backup failed for ") + address + QStringLiteral(". See log."),
               address + QStringLiteral(": Error: Backup failed: ") + why);
        return;
    }
    folder = vantrel::toNativeSeparators(folder + QLatin1Char('/'));
    // "/." puts the content of the data folder straight into the stage.
    bool pulled = false;
    const QString output = RunLongProcess(adb + QStringLiteral(" pull ")
                                              + vantrel::quoteArg(dataDir + QStringLiteral("/."))
                                              + QLatin1Char(' ') + vantrel::quoteArg(vantrel::toNativeSeparators(stage + QLatin1Char('/'))),
                                          QStringLiteral("backup running for ") + address, &pulled);
    // The backup exists when its userdata does. A pull cut short (the
    // connection dropped: adb exits 1, often with progress lines only) leaves
    // a userdata with part of the data: adb's exit code and its errors fail
    // the backup as well. The folder stays as it was.
    if (!adbTransferOk(output, pulled) || !QDir(stage + QStringLiteral("/userdata")).exists()
        || output.contains(QLatin1String("error:"), Qt::CaseInsensitive)) {
        dropBackupStage(stage);
        refuse(this, QStringLiteral("Backup failed for ") + address + QStringLiteral(". See log."),
               address + QStringLiteral(": Error: Backup failed: ") + output);
        return;
    }
    const QString unread = walk.unreadable.join(QLatin1Char('\n'));
    // An incomplete backup does not take the place of an older whole one:
    // it stays beside it, and the box says where.
    if (!walk.unreadable.isEmpty() && QFileInfo(folder + QStringLiteral("userdata")).isDir()) {
        refuse(this,
               QStringLiteral("Backup for ") + address
                   + QStringLiteral(" is incomplete. These folders could not be read and are empty in it:\n") + unread
                   + QStringLiteral("\nIt was kept in ") + vantrel::toNativeSeparators(stage)
                   + QStringLiteral("; the older backup in ") + folder + QStringLiteral(" is unchanged."),
               address + QStringLiteral(": Error: Backup incomplete, kept in ") + stage
                   + QStringLiteral(", folders not read: ") + walk.unreadable.join(QStringLiteral(", ")));
        return;
    }
    if (!moveBackupStage(stage, folder, &why)) {
        logfile(address + QStringLiteral(": Error: Backup failed: ") + why);
        Boxes::critical(this, QString(),
                              QStringLiteral("Backup failed for ") + address + QStringLiteral(": the new backup is in ")
                                  + vantrel::toNativeSeparators(stage) + QStringLiteral(", the folder ")
                                  + folder + QStringLiteral(" holds what it held before. See log."),
                              QMessageBox::Ok);
        return;
    }
    writeBackup(folder);
    if (!walk.unreadable.isEmpty()) {
        refuse(this,
               QStringLiteral("Backup for ") + address
                   + QStringLiteral(" is incomplete. These folders could not be read and are empty in it:\n") + unread,
               address + QStringLiteral(": Error: Backup incomplete, folders not read: ")
                   + walk.unreadable.join(QStringLiteral(", ")));
        return;
    }
    Boxes::information(this, QString(), QStringLiteral("Backup complete for ") + address, QMessageBox::Ok);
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

    // The backup goes where Kodi keeps its data now; only when it keeps none
    // yet does the user choose the volume.
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    if (place.redirectPresent && !place.viaRedirect && place.foreignPackage.isEmpty()) {
        // A file naming "/sdcard/", a volume's root or a folder of its own is
        // not followed. Go on as without the file.
        logfile(address + QStringLiteral(": xbmc_env.properties names no Kodi package folder, not used for the restore: ")
                + place.redirectContent);
        Boxes::warning(this, QStringLiteral("xbmc properties"),
                             QStringLiteral("xbmc_env.properties file found on ") + address + QStringLiteral(" names ")
                                 + place.redirectContent.mid(place.redirectContent.indexOf(QLatin1Char('=')) + 1)
                                 + QStringLiteral(", which is not a Kodi data folder.\nThe restore does not use its folder."),
                             QMessageBox::Ok);
    }
    if (!confirmRedirectTakeover(this, place, package, address))
        return;

    if (!stopRunningKodi(adb, package,
                         QStringLiteral("Cannot restore while Kodi is running on ") + address
                             + QStringLiteral(".\n Stop ") + package + QLatin1Char('?'),
                         address + QStringLiteral(": Error: ") + package + QStringLiteral(" running. Restore failed"),
                         false))
        return;

    // Asked once: the target and the redirect file must agree on it, and a
    // device that does not answer (it rebooted) is no device without it.
    bool answered = false;
    const bool scoped = isScoped(&answered);
    if (!answered) {
        refuse(this,
               QStringLiteral("Restore failed for ") + address
                   + QStringLiteral(": the device did not say whether it uses scoped storage. Nothing was changed."),
               address + QStringLiteral(": Error: Restore failed: no answer to the scoped storage check"));
        return;
    }

    QString base = place.packageDir;
    if (!place.viaRedirect && !place.held) {
        // The volume list comes from the program's busybox; a failed
        // installation has said so in its own box.
        if (!is_busybox())
            return;
        QString root;
        if (!chooseKodiVolume(this, adb, QStringLiteral("Restore for ") + address, root))
            return;
        if (root.isEmpty())
            root = internalVolume;
        root = withRootSlashes(root);
        if (scoped) {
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
    // Only the data folder is replaced: the rest of the package's folder is the app's.
    const QString dataDir = base + QStringLiteral("/files/") + kodiDataFolderName(record.filepath);

    QString folder = chooseBackupFolder(this, QStringLiteral("Choose Backup Folder for ") + address);
    if (folder.isEmpty())
        return;
    const QDir backup(folder);
    if (!QFileInfo(backup.filePath(QStringLiteral("userdata"))).isDir()) {
        refuse(this, QStringLiteral("Invalid backup for ") + address + QStringLiteral(". No userdata folder."),
               address + QStringLiteral(": Error: Invalid backup. No userdata folder."));
        return;
    }
    if (!QFileInfo(backup.filePath(QStringLiteral("addons"))).isDir()) {
        refuse(this, QStringLiteral("Invalid backup for ") + address + QStringLiteral(". addons folder not found."),
               address + QStringLiteral(": Error: Invalid backup. addons folder not found."));
        return;
    }
    // The backup's own work folders are no part of Kodi's data.
    QStringList entries = backup.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const bool workFolders = std::any_of(entries.cbegin(), entries.cend(), isBackupWorkFolder);
    entries.erase(std::remove_if(entries.begin(), entries.end(), isBackupWorkFolder), entries.end());
    // adb pushes a link as a link: Kodi's data would become links to this
    // PC's paths, after the restore removed the real data.
    QStringList links = linksIn(folder);
    links.erase(std::remove_if(links.begin(), links.end(),
                               [](const QString &link) { return isBackupWorkFolder(link.section(QLatin1Char('/'), 0, 0)); }),
                links.end());
    if (!links.isEmpty()) {
        refuse(this,
               QStringLiteral("Invalid backup for ") + address
                   + QStringLiteral(". It holds links, not the files they point at:\n") + links.join(QLatin1Char('\n')),
               address + QStringLiteral(": Error: Invalid backup. Links in it: ") + links.join(QStringLiteral(", ")));
        return;
    }
    if (Boxes::question(this, QStringLiteral("Restore"),
                              QStringLiteral("Restore this backup to ") + address
                                  + QStringLiteral("? This will overwrite existing Kodi data."),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    const vantrel::DeviceRemoval prepared =
        vantrel::removeDeviceTree(adb, dataDir, provenLongJob(this, QStringLiteral("preparing target for ") + address));
    if (!prepared.removed()) {
        refuse(this, QStringLiteral("Restore failed for ") + address + QStringLiteral(": ") + dataDir
                         + QStringLiteral(" could not be emptied, nothing was restored. See log."),
               address + QStringLiteral(": Error: Restore failed: ") + dataDir + QStringLiteral(": ")
                   + removalIssue(prepared));
        return;
    }
    const QString made = runProcess(adb + QStringLiteral(" shell mkdir -p ") + vantrel::shellWord(dataDir));
    if (runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(dataDir)).contains(noSuchFile)) {
        refuse(this, QStringLiteral("Error creating restore point on ") + address,
               address + QStringLiteral(": Error creating restore point: ") + made);
        return;
    }

    // Left-over work folders stay on this PC: the entries go one by one then.
    QString sources;
    if (workFolders) {
        for (const QString &entry : qAsConst(entries))
            sources += vantrel::quoteArg(backup.filePath(entry)) + QLatin1Char(' ');
    } else {
        sources = vantrel::quoteArg(folder + QStringLiteral("/.")) + QLatin1Char(' ');
    }
    bool finished = false;
    const QString pushed =
        RunLongProcess(adb + QStringLiteral(" push ") + sources + vantrel::quoteArg(dataDir + QLatin1Char('/')),
                       QStringLiteral("restore running for ") + address, &finished);
    // A push refused or cut short still prints "N files pushed ...": adb's exit
    // code and error lines tell it apart.
    if (!adbFolderTransferred(pushed, finished, AdbTransfer::Push)) {
        refuse(this, QStringLiteral("Restore failed for ") + address + QStringLiteral(". See log."),
               address + QStringLiteral(": Error: Restore failed: ") + pushed);
        return;
    }

    // The old redirect file stands until the new one is whole. The package's
    // own folder on the internal storage needs none, unless the file named it.
    if (scoped || place.viaRedirect || base != QStringLiteral("/sdcard/Android/data/") + package) {
        const QString written = writeKodiRedirect(adb, base);
        if (!written.isEmpty()) {
            refuse(this, QStringLiteral("Failed to create xbmc_env.properties on ") + address,
                   address + QStringLiteral(": Error creating xbmc_env.properties: ") + written);
            return;
        }
    } else {
        const QString removed = removeKodiRedirect(adb);
        if (!removed.isEmpty()) {
            refuse(this, QStringLiteral("Failed to remove xbmc_env.properties on ") + address,
                   address + QStringLiteral(": Error removing xbmc_env.properties: ") + removed);
            return;
        }
    }

    writeBackup(folder + QStringLiteral("/."));
    Boxes::information(this, QString(), QStringLiteral("Restore complete for ") + address, QMessageBox::Ok);
    logfile(QStringLiteral("Restore completed successfully for ") + address);
}
