// Kodi's cache settings file.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "kodi/cacheDialog.h"
#include "kodi/editcopy.h"
#include "kodi/location.h"

#include <QFile>
#include <QMessageBox>

namespace {
const QString noSuchFile = QStringLiteral("No such file or directory");
const QString settingsName = QStringLiteral("advancedsettings.xml");
} // namespace

// Checks that the Kodi data folder exists, lets the user choose values, checks again, claims the
// device file, backs up an existing file as ".old", writes a local copy in appDir and pushes it; a
// failed push restores the backup.
void MainWindow::cacheButton_clicked()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    const QString dataDir = place.dataDir;
    const QString listData = adb + QStringLiteral(" shell ls ") + vantrel::shellWord(dataDir);

    // Only output containing "No such file or directory" counts as a missing folder; any other
    // output goes on.
    if (runProcess(listData).contains(noSuchFile)) {
        Boxes::critical(this, QString(), QStringLiteral("Cache folder missing. Run Kodi to create it."),
                              QMessageBox::Ok);
        return;
    }

    cacheDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    // The dialog opens with the new XML form, mode index 1 and empty size and factor; presets fill
    // those in.
    dialog.setOldXml(false);
    dialog.setBufferMode(1);
    dialog.setBufferSize(QString());
    dialog.setReadFactor(QString());
    // Only the Write button sets flag 2; closing the dialog or copying to the clipboard writes
    // nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.getWriteFlag() != 2)
        return;
    // The file carries the mode index minus one, so index 1 writes buffermode 0.
    const QString settings = cacheSettingsText(dialog.getBufferMode(), dialog.getBufferSize(),
                                               dialog.getReadFactor(), dialog.isOldXml());

    logfile(QStringLiteral("write advancedsettings.xml"));
    // Checked again: the dialog was modal, and the device may have changed while it was open.
    if (runProcess(listData).contains(noSuchFile)) {
        Boxes::critical(this, QString(), QStringLiteral("Destination path missing"), QMessageBox::Ok);
        return;
    }

    const QString deviceFile = dataDir + QStringLiteral("/userdata/") + settingsName;
    if (refuseFolderTarget(this, adb, deviceFile))
        return;
    // Released by its destructor on every return below; meanwhile a second action on this device
    // file is refused.
    DeviceFileClaim claim;
    if (!claim.claim(this, adb, deviceFile))
        return;
    const QString listing = runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(deviceFile));
    logfile(listing);
    bool backedUp = false;
    if (!listing.contains(noSuchFile)) {
        logfile(QStringLiteral("advancedsettings.xml exists"));
        if (Boxes::question(this, QStringLiteral("XML"),
                                  QStringLiteral("advancedsettings.xml exists. Overwrite?\n(will backup original)"),
                                  QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::No) {
            logfile(QStringLiteral("abort xml write"));
            return;
        }
        logfile(QStringLiteral("continue xml write"));
        logfile(QStringLiteral("backup advancedsettings.xml"));
        // adb removes the file before it receives the new one, so without a
        // whole backup the user's own settings could end up nowhere. cp prints
        // nothing when it worked, and proves it finished.
        const QString copied = runProcess(withFinishProof(adb + QStringLiteral(" shell cp ")
                                                          + vantrel::shellWord(deviceFile) + QLatin1Char(' ')
                                                          + vantrel::shellWord(deviceFile + QStringLiteral(".old"))));
        QString words;
        // Success needs the finish proof and no other output from cp; anything else leaves the
        // file untouched.
        if (!finishProven(copied, &words) || !words.trimmed().isEmpty()) {
            logfile(QStringLiteral("backup of advancedsettings.xml failed: ") + copied);
            Boxes::critical(this, QString(),
                                  QStringLiteral("advancedsettings.xml could not be backed up, so it was not "
                                                 "overwritten: the original is kept. See log."),
                                  QMessageBox::Ok);
            return;
        }
        // Decides whether a failed push tries to put ".old" back.
        backedUp = true;
    }

    // Kept in appDir after the push; the error box names it if the push fails.
    const QString localFile = appDir + QLatin1Char('/') + settingsName;
    QFile local(localFile);
    const QByteArray bytes = settings.toUtf8();
    // A short write would push a cut-off file; treat it like a file that cannot be made.
    if (!local.open(QIODevice::WriteOnly | QIODevice::Truncate) || local.write(bytes) != bytes.size()
        || !local.flush()) {
        logfile(QStringLiteral("error creating advancedsettings.xml."));
        Boxes::critical(this, QString(), QStringLiteral("Unknown error creating xml file!"), QMessageBox::Ok);
        return;
    }
    local.close();

    bool exited = false;
    const QString pushed = runProcess(adb + QStringLiteral(" push ") + vantrel::quoteArg(localFile) + QLatin1Char(' ')
                                          + vantrel::quoteArg(deviceFile),
                                      &exited);
    // Judged from adb's output and from whether the process exited.
    if (adbOneFileTransferred(pushed, exited, AdbTransfer::Push)) {
        Boxes::information(this, QString(), QStringLiteral("advancedsettings.xml written"), QMessageBox::Ok);
        return;
    }
    logfile(pushed);
    logfile(QStringLiteral("error pushing xml script to device!"));
    // When the put-back reports something, its text goes into the error box along with where the
    // new settings file is.
    const QString missing =
        backedUp ? putBackAfterFailedPush(adb, deviceFile, deviceFile + QStringLiteral(".old")) : QString();
    Boxes::critical(this, QString(),
                          missing.isEmpty() ? QStringLiteral("Error pushing xml from PC to device!")
                                            : QStringLiteral("Error pushing xml from PC to device!\n") + missing
                                                  + QStringLiteral(" The new settings are in ")
                                                  + vantrel::toNativeSeparators(localFile) + QLatin1Char('.'),
                          QMessageBox::Ok);
}
