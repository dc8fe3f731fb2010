// Moving, creating and measuring Kodi's data.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/quoting.h"
#include "kodi/dataDialog.h"
#include "kodi/location.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace {
const QString noSuchFile = QStringLiteral("No such file or directory");
const QString internalData = QStringLiteral("/sdcard/Android/data/");
const QString internalKodiData = QStringLiteral("/sdcard/kodi_data/");

struct MovePaths {
    QString source;
    QString destination;
    QString eraseTarget;
};

// The source is the package folder Kodi uses now; the operation names where
// the data goes. The erase target is the source package's own folder: on
// scoped devices "kodi_data/" holds one folder per package, and the others
// are not moved.
MovePaths movePaths(int operation, bool scoped, const QString &volume, const QString &package, const QString &source)
{
    const QString kind = scoped ? QStringLiteral("kodi_data/") : QStringLiteral("Android/data/");
    const QString destination = operation == 1 ? volume + kind + package : (scoped ? internalKodiData : internalData) + package;
    return {source, destination, source};
}

// The shell of older devices exits 0 whatever happened, so the copy counts
// only when the device lists the copied userdata folder.
bool listsUserdata(const QString &adb, const QString &dataDir)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString listing = runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(dataDir));
    return listing.split(blanks, Qt::SkipEmptyParts).contains(QStringLiteral("userdata"));
}

// A volume may be the internal storage under another name (an old device's
// /storage/sdcard0 behind /sdcard, a second mount): then the destination is
// the source itself, and preparing it would erase Kodi's data before the copy.
// The device's shell tells whether two paths are one folder; an answer that
// says neither is taken as a refusal too.
bool movesElsewhere(QWidget *parent, const QString &adb, const MovePaths &paths)
{
    const QString answer = runProcess(adb + QStringLiteral(" shell test ") + vantrel::shellWord(paths.source)
                                      + QStringLiteral(" -ef ") + vantrel::shellWord(paths.destination)
                                      + QStringLiteral(" && echo same || echo apart"))
                               .trimmed();
    if (answer == QLatin1String("apart"))
        return true;
    if (answer == QLatin1String("same")) {
        logfile(QStringLiteral("Data move: ") + paths.destination + QStringLiteral(" is the folder ") + paths.source
                + QStringLiteral(", nothing moved"));
        Boxes::critical(parent, QString(),
                              QStringLiteral("Kodi's data already lives in ") + paths.destination
                                  + QStringLiteral(": it is the same folder as ") + paths.source
                                  + QStringLiteral(". Nothing was moved."),
                              QMessageBox::Ok);
        return false;
    }
    logfile(QStringLiteral("Data move: cannot compare ") + paths.source + QStringLiteral(" with ") + paths.destination
            + QStringLiteral(": ") + answer);
    Boxes::critical(parent, QString(),
                          QStringLiteral("Could not tell whether ") + paths.destination
                              + QStringLiteral(" is the folder Kodi's data lives in. Nothing was moved. See log."),
                          QMessageBox::Ok);
    return false;
}

// The size at the start of du's answer, alone: the folder's name after it may
// hold a unit letter of its own (a card named GAMES).
QString sizeText(const QString &output)
{
    if (output.contains(QLatin1String("No such file")))
        return QStringLiteral("No data found");
    static const QRegularExpression size(QStringLiteral("^\\s*([0-9]+(?:[.,][0-9]+)?[KMGT]?)\\s"));
    const QRegularExpressionMatch match = size.match(output + QLatin1Char('\n'));
    return match.hasMatch() ? match.captured(1) : QString();
}
} // namespace

void MainWindow::mvdataButton_clicked()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    const QString &package = record.xbmcpackage;

    if (!stopRunningKodi(adb, package,
                         QStringLiteral("Cannot move data while Kodi is running.\n Stop ") + package
                             + QStringLiteral(" on device?"),
                         package + QStringLiteral(" running. Move data failed"), true))
        return;

    // The volume list comes from the program's busybox; a failed installation
    // has said so in its own box.
    if (!is_busybox())
        return;
    const QStringList volumes = listStorageVolumes(adb);
    if (volumes.isEmpty()) {
        Boxes::critical(this, QString(), QStringLiteral("No external devices found"), QMessageBox::Ok);
        return;
    }
    dataDialog dialog(this);
    dialog.setPartitions(volumes);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString volume = withRootSlashes(dialog.getPartition());
    const int operation = dialog.getOperation();
    if (operation != 1 && operation != 2) {
        Boxes::information(this, QString(), QStringLiteral("Moving thumbnails is not available."),
                                 QMessageBox::Ok);
        return;
    }

    // No answer is no "not scoped": the folder of the other kind may hold an
    // old copy, which would be moved and pointed at.
    bool answered = false;
    const bool scoped = isScoped(&answered);
    if (!answered) {
        logfile(QStringLiteral("Data move: no answer to the scoped storage check, nothing moved"));
        Boxes::critical(this, QString(),
                              QStringLiteral("Data move failed: the device did not say whether it uses scoped storage. "
                                             "Nothing was moved."),
                              QMessageBox::Ok);
        return;
    }
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    const MovePaths paths = movePaths(operation, scoped, volume, package, place.packageDir);
    const QString dataPart = QStringLiteral("/files/") + kodiDataFolderName(record.filepath);
    const QString sourceData = paths.source + dataPart;
    const QString destinationData = paths.destination + dataPart;
    if (!runFoundOk(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(sourceData))) {
        Boxes::critical(this, QString(), QStringLiteral("Kodi's files not found at ") + paths.source,
                              QMessageBox::Ok);
        logfile(QStringLiteral("Data move: files not found at ") + paths.source);
        return;
    }
    if (!movesElsewhere(this, adb, paths))
        return;
    if (!confirmRedirectTakeover(this, place, package, record.daddr))
        return;
    if (runFoundOk(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(destinationData))) {
        if (Boxes::question(this, QString(), QStringLiteral("Kodi data already exists. Overwrite?"),
                                  QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
        const vantrel::DeviceRemoval prepared = vantrel::removeDeviceTree(
            adb, paths.destination, [this](const QString &command, bool *ok) {
                logfile(QStringLiteral("Erasing: ") + command);
                return provenLongJob(this, QStringLiteral("Preparing target"))(command, ok);
            });
        logfile(prepared.output);
        // Copied over what could not be removed, the old and the new would mix.
        if (!prepared.removed()) {
            logfile(QStringLiteral("Data move: ") + paths.destination + QStringLiteral(" not erased: ")
                    + removalIssue(prepared));
            Boxes::critical(this, QString(),
                                  QStringLiteral("Could not erase ") + paths.destination
                                      + QStringLiteral(". Nothing was copied. See log."),
                                  QMessageBox::Ok);
            return;
        }
    }

    runProcessOk(adb + QStringLiteral(" shell mkdir -p ") + vantrel::shellWord(paths.destination + QStringLiteral("/files")));
    const QString copy = adb + QStringLiteral(" shell cp -r ") + vantrel::shellWord(sourceData) + QLatin1Char(' ')
                         + vantrel::shellWord(paths.destination + QStringLiteral("/files"));
    logfile(QStringLiteral("Kodi file move:") + copy);
    bool copyExited = false;
    const QString copyOutput = RunLongProcess(withFinishProof(copy), QStringLiteral("Copying data to ") + paths.destination,
                                              &copyExited);
    // cp says nothing when it copied everything. A copy that stopped half-way
    // (a full volume) leaves a .kodi behind, and a shell without exit codes
    // answers 0 for it: only its words tell. A connection that went during the
    // copy ends with no words and exit code 0 on both shells: the copy counts
    // only when the device said it finished.
    QString copyWords;
    if (!copyExited || !finishProven(copyOutput, &copyWords) || !copyWords.trimmed().isEmpty()
        || !runProcessOk(adb + QStringLiteral(" shell test -e ") + vantrel::shellWord(destinationData))
        || !listsUserdata(adb, destinationData)) {
        Boxes::critical(this, QString(), QStringLiteral("File copy failed. See log."), QMessageBox::Ok);
        logfile(QStringLiteral("Data move: copy failed: ")
                + (copyOutput.trimmed().isEmpty() ? QStringLiteral("the device did not say the copy finished")
                                                  : copyOutput));
        logfile(QStringLiteral("Data move: whatever was copied stays at ") + destinationData + QStringLiteral("; ")
                + sourceData + QStringLiteral(" is unchanged"));
        return;
    }

    // Back in Kodi's own internal folder the redirect file goes. Otherwise the
    // old file stands until the new one is whole, so Kodi always has one.
    const bool internalOwn =
        redirectWriteCommand(adb, paths.destination).contains(QLatin1String("/sdcard/Android/data/org.xbmc.kodi"));
    bool unknown = false;
    const QString redirectFailure =
        internalOwn ? removeKodiRedirect(adb, &unknown) : writeKodiRedirect(adb, paths.destination, &unknown);
    if (unknown) {
        // The move over the old file may have happened: Kodi may use either copy.
        logfile(QStringLiteral("ERROR: ") + redirectFailure + QStringLiteral("; ") + kodiRedirectFile
                + QStringLiteral(" could not be read afterwards"));
        Boxes::critical(this, QString(),
                              QStringLiteral("It is not known whether Kodi now uses ") + paths.destination
                                  + QStringLiteral(" or still ") + paths.source + QStringLiteral(": the device did not answer when ")
                                  + kodiRedirectFile
                                  + (internalOwn ? QStringLiteral(" was removed and looked for. Both folders hold "
                                                                  "Kodi's data; see whether ")
                                                       + kodiRedirectFile + QStringLiteral(" is still there")
                                                 : QStringLiteral(" was written and read back. Both folders hold "
                                                                  "Kodi's data; see which one ")
                                                       + kodiRedirectFile + QStringLiteral(" names"))
                                  + QStringLiteral(" before you move again. See log."),
                              QMessageBox::Ok);
        return;
    }
    if (!redirectFailure.isEmpty()) {
        logfile(QStringLiteral("ERROR: ") + redirectFailure);
        // Kodi is not pointed at the copy: erasing the source now would leave it without data.
        Boxes::critical(this, QString(),
                              QStringLiteral("Kodi could not be pointed at ") + paths.destination
                                  + QStringLiteral(". The data stays at ") + paths.source + QStringLiteral(". See log."),
                              QMessageBox::Ok);
        return;
    }

    QString message = QStringLiteral("Data copy complete");
    if (Boxes::question(this, QString(), QStringLiteral("Erase ") + paths.eraseTarget + QLatin1Char('?'),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes) {
        const vantrel::DeviceRemoval erased =
            vantrel::removeDeviceTree(adb, paths.eraseTarget,
                                      provenLongJob(this, QStringLiteral("Erasing ") + paths.eraseTarget));
        if (!erased.refused())
            logfile(QStringLiteral("Erasing: ") + erased.command);
        if (erased.removed()) {
            message = QStringLiteral("Data move complete");
        } else {
            // A connection that went during the erase ends with no words:
            // some of the source may still stand.
            const bool unanswered = !erased.refused() && erased.output.isEmpty();
            logfile(QStringLiteral("Data move: erase failed: ")
                    + (erased.refused() ? erased.refusal
                       : unanswered     ? QStringLiteral("the device did not say the erase finished")
                                        : erased.output));
            Boxes::critical(this, QString(),
                                  (unanswered ? QStringLiteral("The device did not confirm that ") + paths.eraseTarget
                                                    + QStringLiteral(" was erased; part of it may still be there.")
                                              : QStringLiteral("Could not erase ") + paths.eraseTarget
                                                    + QLatin1Char('.'))
                                      + QStringLiteral(" See log."),
                                  QMessageBox::Ok);
        }
    }
    Boxes::information(this, QString(), message, QMessageBox::Ok);
}

void MainWindow::on_actionCreate_kodi_data_triggered()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    const QString &package = record.xbmcpackage;
    const QString base = internalKodiData + package;

    // The redirect file is rewritten below: an unanswered check or another
    // package's folder in it stops the create before anything changes.
    const KodiRedirect redirect = readKodiRedirect(adb);
    if (!redirect.answered) {
        const QString text = QStringLiteral("The device did not answer whether ") + kodiRedirectFile
                             + QStringLiteral(" points Kodi at another folder. Nothing was changed.");
        logfile(record.daddr + QStringLiteral(": ") + text);
        Boxes::critical(this, QString(), text, QMessageBox::Ok);
        return;
    }
    KodiDataPlace place = decideKodiDataPlace(record, true, redirect.present, redirect.content, QString());
    if (!confirmRedirectTakeover(this, place, package, record.daddr))
        return;

    if (!stopRunningKodi(adb, package,
                         QStringLiteral("Cannot create path while Kodi is running.\n Stop ") + package
                             + QStringLiteral(" on device?"),
                         package + QStringLiteral(" running. Path creation failed"), true))
        return;

    if (!runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(base)).contains(noSuchFile)) {
        if (Boxes::question(this, QStringLiteral("Create Kodi Data"),
                                  QStringLiteral("This will overwrite /sdcard/kodi_data/\nProceed?"),
                                  QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    if (getandroid() > 10 && is_package(package)) {
        if (!runSilentOk(adb + QStringLiteral(" shell appops set --uid ") + vantrel::shellWord(package)
                          + QStringLiteral(" MANAGE_EXTERNAL_STORAGE allow")))
            Boxes::critical(this, QString(), QStringLiteral("Error setting Kodi permissions"), QMessageBox::Ok);
    }

    const vantrel::DeviceRemoval prepared =
        vantrel::removeDeviceTree(adb, base, provenLongJob(this, QStringLiteral("Preparing target")));
    logfile(prepared.output);
    // A new area over what could not be removed would point Kodi at old files.
    if (!prepared.removed()) {
        logfile(QStringLiteral("Create: ") + base + QStringLiteral(" not removed: ") + removalIssue(prepared));
        Boxes::critical(this, QString(),
                              QStringLiteral("Error creating Kodi data folder: ") + base
                                  + QStringLiteral(" could not be removed. Nothing was created. See log."),
                              QMessageBox::Ok);
        return;
    }
    // The data folder the record names, where the other actions then look.
    // Kodi is pointed at it only once the device said it stands: a lost answer
    // says nothing.
    const QString dataDir = base + QStringLiteral("/files/") + kodiDataFolderName(record.filepath);
    const QString made = runProcess(adb + QStringLiteral(" shell mkdir -p ") + vantrel::shellWord(dataDir));
    logfile(made);
    if (!isDeviceFolder(adb, dataDir)) {
        Boxes::critical(this, QString(), QStringLiteral("Error creating Kodi data folder"), QMessageBox::Ok);
        logfile(QStringLiteral("Restore error:") + made);
        return;
    }

    const QString written = writeKodiRedirect(adb, base);
    logfile(QStringLiteral("create ") + kodiRedirectFile);
    logfile(written);
    if (!written.isEmpty()) {
        Boxes::critical(this, QString(),
                              QStringLiteral("Kodi could not be pointed at ") + base + QStringLiteral(": ")
                                  + kodiRedirectFile + QStringLiteral(" was not written. See log."),
                              QMessageBox::Ok);
        return;
    }
    Boxes::information(this, QString(), QStringLiteral("Kodi data area created"), QMessageBox::Ok);
}

void MainWindow::on_actionKodi_data_usage_triggered()
{
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;

    // The package folder that holds the data Kodi uses now.
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    const QString output = RunLongProcess(adb + QStringLiteral(" shell du -sh ") + vantrel::shellWord(place.packageDir),
                                          QStringLiteral("calculating data size"));
    Boxes::information(nullptr, QStringLiteral("Kodi Data"), QStringLiteral("Kodi data size:  ") + sizeText(output),
                             QMessageBox::Ok);
}
