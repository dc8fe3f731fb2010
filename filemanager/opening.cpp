// Opening the file manager from the main window, and keeping its geometry.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/config.h"
#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/process.h"
#include "core/quoting.h"
#include "filemanager/usbfiledialog.h"
#include "kodi/location.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStackedWidget>

namespace {
const QString geometryKey = QStringLiteral("fmdialogGeometry");
const QString settingsOrganisation = QStringLiteral("morvik");
const QString settingsApplication = QStringLiteral("vantrel");
} // namespace

void MainWindow::fmButton_clicked()
{
    // Every lookup of the opening (busybox, the Kodi folder, the listings) goes
    // to the row selected now, also when the user selects another one meanwhile
    // or this opening runs inside the wait of another action.
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);
    const QString download = configString(settingsDir, QStringLiteral("download"));
    // As they are now: the window may change while the lookups below wait.
    const bool kodiPage = viewStack && viewStack->currentIndex() == 0;
    busybox_permissions();
    // The listings run the program's busybox: a new device gets it here, as
    // before the splash screen's push (is_busybox has told the user why not).
    if (!is_busybox())
        return;
    const QString id = deviceId(record);

    auto *dialog = new usbfileDialog(kodiPage, this);
    fileManager = dialog;
    dialog->setModal(false);
    // The file manager serves devices without Kodi too: without a package name
    // its Kodi entries open /sdcard/, and no path is built from the record's text.
    if (vantrel::isAndroidPackageName(record.xbmcpackage))
        dialog->setKodiDataPath(kodiDataDirToBrowse(this, getadb(), record));
    else
        logfile(record.description + QStringLiteral(": no Kodi package, the Kodi entries open /sdcard/"));

    // The selected record's device, named in the title, whatever the ad hoc
    // field holds: without -s adb picks a device of its own or refuses when
    // several are connected. As in getadb: the id as one argument can never
    // add options to adb.
    dialog->setAdbCommand(adbPath() + QStringLiteral(" -s ") + vantrel::plainOrQuotedArg(id));
    dialog->setDeviceTitle(record.description);

    QString pullFolder = record.pulldir.isEmpty() ? download : record.pulldir;
    if (pullFolder.isEmpty() || !QFileInfo(pullFolder).isDir()) {
        logfile(QStringLiteral("Pull path: ") + pullFolder + QStringLiteral(" not found"));
        logfile(QStringLiteral("Defaulting to home directory: ") + QDir::homePath());
        pullFolder = QDir::homePath();
    }

    dialog->setPaths(QStringLiteral("/sdcard/"), QStringLiteral("/sdcard/"));
    dialog->setPullFolder(pullFolder);
    connect(dialog, &QDialog::finished, this, &MainWindow::handleFilemanagerFinished);

    const QByteArray geometry =
        QSettings(settingsOrganisation, settingsApplication).value(geometryKey).toByteArray();
    if (!geometry.isEmpty())
        dialog->restoreGeometry(geometry);
    dialog->show();
}

void MainWindow::handleFilemanagerFinished()
{
    if (!fileManager)
        return;
    QSettings settings(settingsOrganisation, settingsApplication);
    settings.setValue(geometryKey, fileManager->saveGeometry());
}
