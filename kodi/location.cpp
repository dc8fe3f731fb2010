// Where Kodi's data lies on a device, the redirect file and the storage volumes.
#include "kodi/location.h"

#include "mainwindow/mainwindow.h"

#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/process.h"
#include "core/quoting.h"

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
    // The program writes the file as the package folder + "/files"; taking that
    // form apart first keeps a package such as org.xbmc.kodi.beta, or a folder
    // named like "my.kodi" higher up, from making the base a different folder,
    // which the restore would then remove.
    if (path.endsWith(filesSuffix)) {
        base = path.chopped(filesSuffix.size());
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

QString redirectWriteCommand(const QString &adb, const QString &packageDir)
{
    return adb + QStringLiteral(" shell echo xbmc.data=") + vantrel::shellWord(packageDir + filesSuffix)
           + QStringLiteral(" > ") + kodiRedirectFile;
}

void putBackAfterFailedPush(const QString &adb, const QString &deviceFile, const QString &copy)
{
    if (runFoundOk(adb + QStringLiteral(" shell ls ") + vantrel::shellWord(deviceFile)))
        return;
    if (runSilentOk(adb + QStringLiteral(" shell cp ") + vantrel::shellWord(copy) + QLatin1Char(' ')
                    + vantrel::shellWord(deviceFile)))
        logfile(deviceFile + QStringLiteral(" put back from ") + copy);
    else
        logfile(deviceFile + QStringLiteral(" could not be put back; its earlier content stays in ") + copy);
}

vantrel::CommandRunner longJob(MainWindow *window, const QString &jobName)
{
    return [window, jobName](const QString &command, bool *ok) { return window->RunLongProcess(command, jobName, ok); };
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
    QMessageBox::critical(parent, QString(), text, QMessageBox::Ok);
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
    if (!runProcessOk(adb + QStringLiteral(" shell ls ") + kodiRedirectFile))
        return redirect;
    const QString value = redirectValue(runProcess(adb + QStringLiteral(" shell cat ") + kodiRedirectFile));
    // A file that names no data path (or the error text of a device whose
    // shell always exits 0) is no redirect: the caller's fallback applies.
    if (value.isNull())
        return redirect;
    redirect.present = true;
    redirect.content = redirectKey + value;
    return redirect;
}

QString MainWindow::locateKodiDataDir(const QString &adb, const DeviceRecord &record, KodiFallback fallback)
{
    const KodiRedirect redirect = readKodiRedirect(adb);
    // A value that is two lines run together names no folder Kodi reads.
    if (redirect.present && redirectValueUsable(redirectDataPath(redirect.content)))
        return redirectDataPath(redirect.content) + QStringLiteral("/.kodi");
    if (fallback == KodiFallback::Record) {
        return record.data_root + (isScoped() ? QStringLiteral("kodi_data/") : QStringLiteral("Android/data/"))
               + record.xbmcpackage + QStringLiteral("/files/.kodi");
    }
    return QStringLiteral("/sdcard/Android/data/") + record.xbmcpackage + QStringLiteral("/files/.kodi");
}

QString MainWindow::kodiPackageDir(const QString &root, const QString &package)
{
    return withRootSlashes(root) + (isScoped() ? QStringLiteral("kodi_data/") : QStringLiteral("Android/data/"))
           + package;
}

QString MainWindow::writeKodiRedirect(const QString &adb, const QString &packageDir)
{
    return runProcess(redirectWriteCommand(adb, packageDir));
}

QStringList MainWindow::listStorageVolumes(const QString &adb)
{
    static const QStringList dropped = {QStringLiteral("Android"), QStringLiteral("Permission denied"),
                                        QStringLiteral("/storage/emulated"), QStringLiteral("/storage"),
                                        QStringLiteral("/storage/self")};
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    const QString output =
        runProcess(adb + QStringLiteral(" shell /data/local/tmp/vantrel/busybox find /storage -type d -maxdepth 1"));
    QStringList volumes;
    for (QString piece : output.split(QLatin1Char('\n'))) {
        piece.remove(lineBreaks);
        if (!piece.isEmpty() && !dropped.contains(piece))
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
    if (QMessageBox::question(this, QStringLiteral("Stop Kodi"), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes) {
        logfile(refusalLine);
        return false;
    }
    const QString stopped = runProcess(adb + QStringLiteral(" shell am force-stop ") + vantrel::shellWord(package));
    if (logStopOutput)
        logfile(stopped);
    return true;
}
