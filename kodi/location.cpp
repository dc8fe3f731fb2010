// Where Kodi's data lies on a device, the redirect file and the storage volumes.
#include "kodi/location.h"

#include "core/messageboxes.h"
#include "mainwindow/mainwindow.h"

#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/process.h"
#include "core/quoting.h"

#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>

const QString kodiRedirectFile = QStringLiteral("/sdcard/xbmc_env.properties");

namespace {
const QString redirectKey = QStringLiteral("xbmc.data=");
const QString filesSuffix = QStringLiteral("/files");

// A package folder as the Kodi actions make them: a storage root, then
// "Android/data/" or "kodi_data/", then the package. The restore removes the
// base it takes from the redirect file, so it takes nothing else: not "/sdcard/",
// not a volume root, not a folder above or beside the package's own.
bool isPackageFolder(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    const QString name = parts.last();
    const QString parent = path.chopped(name.size() + 1) + QLatin1Char('/');
    return !name.isEmpty()
        && (parent.endsWith(QLatin1String("/Android/data/")) || parent.endsWith(QLatin1String("/kodi_data/")));
}
} // namespace

QString withRootSlashes(const QString &root)
{
    QString result = root;
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    if (!result.endsWith(QLatin1Char('/')))
        result.append(QLatin1Char('/'));
    return result;
}

QString redirectValue(const QString &fileText)
{
    const int key = fileText.indexOf(redirectKey);
    if (key < 0)
        return {};
    const int start = key + redirectKey.size();
    const int end = fileText.indexOf(QLatin1Char('\n'), start);
    QString value = fileText.mid(start, end < 0 ? -1 : end - start);
    if (value.endsWith(QLatin1Char('\r')))
        value.chop(1);
    // Not null: a key without a value is still a redirect file, an empty one.
    return value.isNull() ? QStringLiteral("") : value;
}

QString packageDirOn(const QString &root, const QString &package, bool scoped)
{
    return withRootSlashes(root) + (scoped ? QStringLiteral("kodi_data/") : QStringLiteral("Android/data/")) + package;
}

bool redirectValueUsable(const QString &value)
{
    return !value.contains(QLatin1Char('=')) && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
}

QString redirectDataPath(const QString &content)
{
    const int key = content.indexOf(redirectKey);
    return key < 0 ? QString() : content.mid(key + redirectKey.size());
}

QString restoreBaseFromRedirect(const QString &content)
{
    const int equals = content.indexOf(QLatin1Char('='));
    const QString path = content.mid(equals + 1);
    if (!redirectValueUsable(path))
        return {};
    QString base;
    // "/files/" names the same folder as "/files", which a package whose name
    // holds no ".kodi" could not otherwise be told by.
    QString folder = path;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // The program writes the file as the package folder + "/files"; taking that
    // form apart first keeps a package such as org.xbmc.kodi.beta, or a folder
    // named like "my.kodi" higher up, from making the base a different folder,
    // which the restore would then remove.
    if (folder.endsWith(filesSuffix)) {
        base = folder.chopped(filesSuffix.size());
    } else {
        // Otherwise the text up to and including ".kodi", where that ends a folder
        // name ("org.xbmc.kodi.beta/" would give stable Kodi's folder).
        const int kodi = content.indexOf(QLatin1String(".kodi"));
        const int end = kodi + 5;
        if (kodi > equals && (end == content.size() || content.at(end) == QLatin1Char('/')))
            base = content.mid(equals + 1, kodi - equals + 4);
    }
    return isPackageFolder(base) ? base : QString();
}

bool redirectNamesOwnPackage(const QString &content, const QString &package)
{
    const QString base = restoreBaseFromRedirect(content);
    if (base.isEmpty() || package.isEmpty())
        return false;
    QString root;
    for (const QString &kind : {QStringLiteral("/Android/data/"), QStringLiteral("/kodi_data/")}) {
        if (base.endsWith(kind + package))
            root = base.chopped(kind.size() + package.size());
    }
    if (root.isEmpty())
        return false;
    // The internal storage by its names, or a volume of /storage.
    static const QRegularExpression storage(QRegularExpression::anchoredPattern(
        QStringLiteral("/sdcard|/mnt/sdcard|/storage/emulated/[0-9]+|/storage/self/primary|/storage/[^/]+")));
    return storage.match(root).hasMatch() && root != QLatin1String("/storage/emulated")
        && root != QLatin1String("/storage/self");
}

QString redirectWriteCommand(const QString &adb, const QString &packageDir, const QString &file)
{
    return adb + QStringLiteral(" shell echo xbmc.data=") + vantrel::shellWord(packageDir + filesSuffix)
           + QStringLiteral(" > ") + (file.isEmpty() ? kodiRedirectFile : file);
}

namespace {
// The file's text, then a line end of its own (a file written without one
// would run into the finish word), then the finish word.
QString redirectReadCommand(const QString &adb)
{
    return withFinishProof(adb + QStringLiteral(" shell cat ") + kodiRedirectFile + QStringLiteral(" && echo"));
}

// Runs a device step that prints nothing when it works and proves it finished.
bool provenSilent(const QString &command, QString *output)
{
    const QString answer = runProcess(withFinishProof(command));
    QString before;
    const bool done = finishProven(answer, &before) && before.trimmed().isEmpty();
    if (output)
        *output = answer.trimmed().isEmpty() ? QStringLiteral("no answer from the device") : answer.trimmed();
    return done;
}
} // namespace

namespace {
// 1 when the device listed the redirect file, 0 when it said the file is
// missing, -1 when its answer says neither (a lost answer says nothing).
int redirectFileState(const QString &adb)
{
    bool listedOk = false;
    const QString listing = runProcess(adb + QStringLiteral(" shell ls ") + kodiRedirectFile, &listedOk);
    if (listing.contains(QLatin1String("No such file or directory")))
        return 0;
    return listedOk && listing.trimmed() == kodiRedirectFile ? 1 : -1;
}
} // namespace

QString removeKodiRedirect(const QString &adb, bool *unknown)
{
    if (unknown)
        *unknown = false;
    QString output;
    if (provenSilent(adb + QStringLiteral(" shell rm -f ") + kodiRedirectFile, &output))
        return {};
    // A removal whose answer was lost may still have happened: the device
    // tells, once it is back (a dropped connection returns after a moment).
    waitForDevice(adb);
    const int state = redirectFileState(adb);
    if (state == 0)
        return {};
    if (state < 0 && unknown)
        *unknown = true;
    return output;
}

bool waitForDevice(const QString &adb)
{
    bool timedOut = false;
    const QString output = runHousekeepingProcess(adb + QStringLiteral(" wait-for-device"), &timedOut);
    return !timedOut && output.trimmed().isEmpty();
}

bool isDeviceFolder(const QString &adb, const QString &path)
{
    return runProcess(adb + QStringLiteral(" shell test -d ") + vantrel::shellWord(path)
                      + QStringLiteral(" && echo folder || echo other"))
               .trimmed()
        == QLatin1String("folder");
}

bool refuseFolderTarget(QWidget *parent, const QString &adb, const QString &path)
{
    if (!isDeviceFolder(adb, path))
        return false;
    const QString text =
        QDir::cleanPath(path) + QStringLiteral(" on the device is a folder, not a file. Nothing was written.");
    logfile(text);
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
    return true;
}

QString putBackAfterFailedPush(const QString &adb, const QString &deviceFile, const QString &deviceCopy,
                               const QString &localCopy)
{
    const QString copyNamed = deviceCopy.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" Its earlier content is in ") + deviceCopy
                                        + QStringLiteral(" on the device.");
    const bool answers = waitForDevice(adb);
    bool listed = false;
    const QString listing =
        answers ? runProcess(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(deviceFile), &listed) : QString();
    const bool missing = listing.contains(QLatin1String("No such file or directory"));
    // ls names a file that stands; a cut one says nothing.
    if (answers && listed && !missing && listing.contains(deviceFile))
        return {};
    if (!answers || !missing) {
        logfile(deviceFile + QStringLiteral(" not checked after the failed push: ") + listing.trimmed());
        return QStringLiteral("The device did not answer: ") + deviceFile + QStringLiteral(" may be missing.") + copyNamed;
    }
    bool restored = false;
    if (!deviceCopy.isEmpty()) {
        restored = provenSilent(adb + QStringLiteral(" shell cp ") + vantrel::shellWord(deviceCopy) + QLatin1Char(' ')
                                    + vantrel::shellWord(deviceFile),
                                nullptr);
        if (restored)
            logfile(deviceFile + QStringLiteral(" put back from ") + deviceCopy);
    }
    if (!restored && !localCopy.isEmpty()) {
        bool exited = false;
        const QString pushed = runProcess(adb + QStringLiteral(" push ") + vantrel::quoteArg(localCopy) + QLatin1Char(' ')
                                              + vantrel::quoteArg(deviceFile),
                                          &exited);
        restored = adbTransferOk(pushed, exited);
        if (restored)
            logfile(deviceFile + QStringLiteral(" put back from ") + localCopy);
    }
    if (restored)
        return {};
    logfile(deviceFile + QStringLiteral(" is missing and could not be put back"));
    return deviceFile + QStringLiteral(" is missing on the device.") + copyNamed;
}

namespace {
const QString busybox = QStringLiteral("/data/local/tmp/vantrel/busybox");

bool inside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}
} // namespace

QString kodiDataWalkCommand(const QString &adb, const QString &dataDir)
{
    // find fails when it met a folder it may not read; its words tell which,
    // and the finish word that the walk itself ended. Its complaints go the
    // way of the rest, so that they arrive before that word. The slash after
    // the folder takes find through it when it is itself a link, as the pull goes.
    const QString folder = vantrel::shellWord(dataDir);
    return withFinishProof(adb + QStringLiteral(" shell ") + busybox + QStringLiteral(" readlink -f ") + folder
                           + QStringLiteral(" && ( ") + busybox + QStringLiteral(" find ")
                           + vantrel::shellWord(dataDir + QLatin1Char('/')) + QStringLiteral(" -type l -exec ") + busybox
                           + QStringLiteral(" stat -c %N {} ';' 2>&1 || true )"));
}

KodiDataWalk parseKodiDataWalk(const QString &output, const QString &dataDir)
{
    KodiDataWalk walk;
    QString before;
    walk.finished = finishProven(output, &before);
    QStringList lines = before.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    const QString realDir = lines.isEmpty() ? QString() : lines.takeFirst();
    if (!realDir.startsWith(QLatin1Char('/')))
        walk.finished = false;
    static const QRegularExpression denied(
        QRegularExpression::anchoredPattern(QStringLiteral("find: (.+): Permission denied")));
    static const QRegularExpression link(QRegularExpression::anchoredPattern(QStringLiteral("'(.+)' -> '(.*)'")));
    for (const QString &line : qAsConst(lines)) {
        const QRegularExpressionMatch refused = denied.match(line);
        if (refused.hasMatch()) {
            walk.unreadable << refused.captured(1);
            continue;
        }
        const QRegularExpressionMatch found = link.match(line);
        if (!found.hasMatch())
            continue;
        const QString path = found.captured(1);
        const QString target = found.captured(2);
        const QString resolved = target.startsWith(QLatin1Char('/'))
                                     ? QDir::cleanPath(target)
                                     : QDir::cleanPath(path.left(path.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('/')
                                                       + target);
        if (inside(resolved, dataDir) || inside(resolved, realDir))
            continue;
        const QString shown = inside(path, dataDir) ? path.mid(dataDir.size() + 1) : path;
        walk.outwardLinks << shown + QStringLiteral(" -> ") + target;
    }
    return walk;
}

vantrel::CommandRunner longJob(MainWindow *window, const QString &jobName)
{
    return [window, jobName](const QString &command, bool *ok) { return window->RunLongProcess(command, jobName, ok); };
}

vantrel::CommandRunner provenLongJob(MainWindow *window, const QString &jobName)
{
    return [window, jobName](const QString &command, bool *ok) {
        bool exited = false;
        const QString output = window->RunLongProcess(withFinishProof(command), jobName, &exited);
        QString before;
        const bool proven = finishProven(output, &before);
        if (ok)
            *ok = exited && proven;
        return proven ? before : output;
    };
}

QString removalIssue(const vantrel::DeviceRemoval &removal)
{
    if (removal.refused())
        return removal.refusal;
    return removal.output.trimmed().isEmpty() ? QStringLiteral("the device did not say the removal finished")
                                              : removal.output.trimmed();
}

bool kodiPackageUsable(QWidget *parent, const DeviceRecord &record)
{
    if (vantrel::isAndroidPackageName(record.xbmcpackage))
        return true;
    // An empty package would make every line match the running check and its
    // paths name the data of every app; a typed one may hold anything.
    const QString problem = record.xbmcpackage.isEmpty()
                                ? record.description + QStringLiteral(" has no Kodi package.")
                                : record.description + QStringLiteral(" has no valid Kodi package (\"")
                                      + record.xbmcpackage + QStringLiteral("\").");
    const QString text = problem + QStringLiteral(" Edit the device and choose Kodi, SPMC or enter the package name.");
    logfile(text);
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
    return false;
}

bool startKodiAction(MainWindow *window, DeviceRecord &record, QString &adb)
{
    QString description;
    if (!window->validateDeviceSelection(description))
        return false;
    record = window->loadDeviceRecord(description);
    if (!kodiPackageUsable(window, record))
        return false;
    adb = window->getadb();
    return true;
}

KodiRedirect MainWindow::readKodiRedirect(const QString &adb)
{
    KodiRedirect redirect;
    // Only a device that said the file is missing means "no redirect": a lost
    // answer says nothing, and the data may then lie where the file points.
    const int state = redirectFileState(adb);
    if (state == 0) {
        redirect.answered = true;
        return redirect;
    }
    if (state < 0)
        return redirect;
    QString text;
    if (!finishProven(runProcess(redirectReadCommand(adb)), &text))
        return redirect;
    redirect.answered = true;
    const QString value = redirectValue(text);
    // A file that names no data path is no redirect: the package's own folders apply.
    if (value.isNull())
        return redirect;
    redirect.present = true;
    redirect.content = redirectKey + value;
    return redirect;
}

QString kodiDataFolderName(const QString &filePath)
{
    const QString name = QDir::fromNativeSeparators(filePath).section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral(".kodi");
    return name;
}

QStringList kodiDataCandidates(const QString &package, const QString &filePath)
{
    const QString data = QStringLiteral("/files/") + kodiDataFolderName(filePath);
    return {packageDirOn(QStringLiteral("/sdcard/"), package, false) + data,
            packageDirOn(QStringLiteral("/sdcard/"), package, true) + data};
}

QString folderProbeCommand(const QString &adb, const QStringList &folders)
{
    QString command = adb + QStringLiteral(" shell ls -d");
    for (const QString &folder : folders)
        command += QLatin1Char(' ') + vantrel::shellWord(folder);
    return command;
}

QList<int> parseFolderProbe(const QString &output, const QStringList &folders)
{
    QStringList lines = output.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    QList<int> found;
    for (const QString &folder : folders) {
        int state = -1;
        if (lines.contains(folder))
            state = 1;
        else if (lines.contains(QStringLiteral("ls: ") + folder + QStringLiteral(": No such file or directory")))
            state = 0;
        found << state;
    }
    return found;
}

QString packageOfFolder(const QString &packageDir)
{
    return packageDir.section(QLatin1Char('/'), -1);
}

KodiDataPlace decideKodiDataPlace(const DeviceRecord &record, bool redirectAnswered, bool redirectPresent,
                                  const QString &redirectContent, const QString &probeOutput)
{
    KodiDataPlace place;
    const QString &package = record.xbmcpackage;
    const QString dataPart = QStringLiteral("/files/") + kodiDataFolderName(record.filepath);
    if (!redirectAnswered) {
        place.problem = QStringLiteral("The device did not answer whether ") + kodiRedirectFile
                        + QStringLiteral(" points Kodi at another folder, so it is not known where Kodi's data for ")
                        + package + QStringLiteral(" is. Nothing was changed.");
        return place;
    }
    place.redirectPresent = redirectPresent;
    place.redirectContent = redirectContent;
    if (redirectPresent && redirectNamesOwnPackage(redirectContent, package)) {
        place.state = KodiDataPlace::State::Decided;
        place.viaRedirect = true;
        place.packageDir = restoreBaseFromRedirect(redirectContent);
        place.dataDir = place.packageDir + dataPart;
        return place;
    }
    if (redirectPresent) {
        // Another app's folder is that app's: it is not followed.
        const QString folder = restoreBaseFromRedirect(redirectContent);
        if (!folder.isEmpty() && packageOfFolder(folder) != package) {
            place.foreignFolder = folder;
            place.foreignPackage = packageOfFolder(folder);
        }
    }
    const QStringList candidates = kodiDataCandidates(package, record.filepath);
    const QList<int> found = parseFolderProbe(probeOutput, candidates);
    if (found.contains(-1)) {
        place.problem = QStringLiteral("The device did not say whether ") + candidates.join(QStringLiteral(" or "))
                        + QStringLiteral(" holds Kodi's data. Nothing was changed.");
        return place;
    }
    if (found.at(0) == 1 && found.at(1) == 1) {
        place.state = KodiDataPlace::State::InBoth;
        place.dataDir = candidates.at(0);
        place.otherDataDir = candidates.at(1);
        place.problem = QStringLiteral("Kodi's data for ") + package + QStringLiteral(" is in two folders, ")
                        + candidates.at(0) + QStringLiteral(" and ") + candidates.at(1) + QStringLiteral(", and no ")
                        + kodiRedirectFile + QStringLiteral(" says which one Kodi uses. Nothing was changed.");
        return place;
    }
    // Without data in either, the folder Kodi makes for itself.
    const int chosen = found.at(1) == 1 ? 1 : 0;
    place.state = KodiDataPlace::State::Decided;
    place.held = found.at(chosen) == 1;
    place.dataDir = candidates.at(chosen);
    place.packageDir = place.dataDir.chopped(dataPart.size());
    return place;
}

KodiDataPlace findKodiData(MainWindow *window, const QString &adb, const DeviceRecord &record)
{
    const KodiRedirect redirect = window->readKodiRedirect(adb);
    QString probe;
    if (redirect.answered && !(redirect.present && redirectNamesOwnPackage(redirect.content, record.xbmcpackage)))
        probe = runProcess(folderProbeCommand(adb, kodiDataCandidates(record.xbmcpackage, record.filepath)));
    return decideKodiDataPlace(record, redirect.answered, redirect.present, redirect.content, probe);
}

bool locateKodiData(MainWindow *window, const QString &adb, const DeviceRecord &record, KodiDataPlace &place)
{
    place = findKodiData(window, adb, record);
    if (place.decided())
        return true;
    logfile(record.daddr + QStringLiteral(": ") + place.problem);
    Boxes::critical(window, QString(), place.problem, QMessageBox::Ok);
    return false;
}

QString kodiDataDirToBrowse(MainWindow *window, const QString &adb, const DeviceRecord &record)
{
    const KodiDataPlace place = findKodiData(window, adb, record);
    if (place.decided())
        return place.dataDir;
    logfile(record.description + QStringLiteral(": the Kodi entries open /sdcard/: ") + place.problem);
    return {};
}

bool confirmRedirectTakeover(QWidget *parent, const KodiDataPlace &place, const QString &package,
                             const QString &address)
{
    if (place.foreignPackage.isEmpty())
        return true;
    const QString text = kodiRedirectFile.mid(kodiRedirectFile.lastIndexOf(QLatin1Char('/')) + 1)
                         + QStringLiteral(" on ") + address + QStringLiteral(" points ") + place.foreignPackage
                         + QStringLiteral(" at its data in ") + place.foreignFolder
                         + QStringLiteral(".\nThis would change it for ") + package + QStringLiteral(", and ")
                         + place.foreignPackage + QStringLiteral(" would no longer find its own data. Go on?");
    if (Boxes::question(parent, QStringLiteral("xbmc properties"), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        return true;
    logfile(address + QStringLiteral(": ") + kodiRedirectFile + QStringLiteral(" kept for ") + place.foreignPackage
            + QStringLiteral(", nothing changed"));
    return false;
}

QString MainWindow::kodiPackageDir(const QString &root, const QString &package)
{
    return packageDirOn(root, package, isScoped());
}

QString MainWindow::writeKodiRedirect(const QString &adb, const QString &packageDir, bool *unknown)
{
    if (unknown)
        *unknown = false;
    // Kodi is never left without its redirect: the new file is written whole
    // beside the old one, then moved over it. Empty when it stands.
    const QString fresh = kodiRedirectFile + QStringLiteral(".new");
    QString output;
    if (!provenSilent(redirectWriteCommand(adb, packageDir, fresh), &output)) {
        runProcess(adb + QStringLiteral(" shell rm -f ") + fresh);
        return output;
    }
    if (provenSilent(adb + QStringLiteral(" shell mv -f ") + fresh + QLatin1Char(' ') + kodiRedirectFile, &output))
        return {};
    // A move whose answer was lost may still have happened: the file tells,
    // once the device is back (a dropped connection returns after a moment).
    waitForDevice(adb);
    QString now;
    if (!finishProven(runProcess(redirectReadCommand(adb)), &now)) {
        if (unknown)
            *unknown = true;
        return output;
    }
    if (redirectValue(now) == packageDir + filesSuffix)
        return {};
    runProcess(adb + QStringLiteral(" shell rm -f ") + fresh);
    return output;
}

QStringList MainWindow::listStorageVolumes(const QString &adb)
{
    static const QStringList dropped = {QStringLiteral("/storage/emulated"), QStringLiteral("/storage/self")};
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    // Only a folder of /storage is a volume: a shell's complaint (a missing
    // busybox) or find's is none.
    static const QRegularExpression volume(QRegularExpression::anchoredPattern(QStringLiteral("/storage/[^/]+")));
    const QString output =
        runProcess(adb + QStringLiteral(" shell /data/local/tmp/vantrel/busybox find /storage -type d -maxdepth 1"));
    QStringList volumes;
    for (QString piece : output.split(QLatin1Char('\n'))) {
        piece.remove(lineBreaks);
        if (volume.match(piece).hasMatch() && !dropped.contains(piece))
            volumes.append(piece);
    }
    return volumes;
}

bool MainWindow::stopRunningKodi(const QString &adb, const QString &package, const QString &question,
                                 const QString &refusalLine, bool logStopOutput)
{
    // From Android 8 on a bare ps lists only the shell's own processes, so Kodi
    // would never be seen running; older devices take -A for a name to filter by
    // and list nothing, hence the second ps.
    const QString grep = QStringLiteral(" | grep ") + vantrel::shellWord(package);
    const QString running =
        runProcess(adb + QStringLiteral(" shell ps -A") + grep + QStringLiteral(" || ps") + grep);
    if (!running.contains(package))
        return true;
    if (Boxes::question(this, QStringLiteral("Stop Kodi"), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes) {
        logfile(refusalLine);
        return false;
    }
    const QString stopped = runProcess(adb + QStringLiteral(" shell am force-stop ") + vantrel::shellWord(package));
    if (logStopOutput)
        logfile(stopped);
    return true;
}
