#pragma once
// What the end-to-end Kodi tests share: Kodi data folders as trees of files,
// written on the emulated device or on this PC and compared byte for byte,
// and one case's device, window and connected record.

#include "core/config.h"
#include "e2efixture.h"
#include "tests/kodidevicefiles.h"

#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace kodie2e {

using namespace kodidevice;

inline const QString scopedBase = QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi");
inline const QString volume = QStringLiteral("/storage/ABCD-1234");
inline const QString redirectFile = QStringLiteral("/sdcard/xbmc_env.properties");
inline const QString ok = QStringLiteral(" [OK]");
inline const QString yesNo = QStringLiteral(" [Yes,No]");
// Large enough that a transfer cut after a quarter of it is cut inside it.
constexpr int bigFileSize = 4 * 1024 * 1024;

using Tree = QMap<QString, QByteArray>;

// A Kodi data folder's content: settings, a name with a blank and an accent,
// an empty file, an add-on and one large database.
inline Tree kodiFiles(const QByteArray &flavour)
{
    return {
        {QStringLiteral("userdata/guisettings.xml"), "<settings version=\"2\">" + flavour + "</settings>\n"},
        {QStringLiteral("userdata/sources.xml"), "<sources><video/></sources>\n"},
        {QStringLiteral("userdata/playlists/video/Abend am Fluss \u00e9t\u00e9.xsp"),
         QStringLiteral("<smartplaylist>\u00e9t\u00e9</smartplaylist>\n").toUtf8()},
        {QStringLiteral("userdata/addon_data/empty.txt"), QByteArray()},
        {QStringLiteral("addons/plugin.video.demo/addon.xml"), "<addon id=\"demo\"/>\n"},
        {QStringLiteral("userdata/Database/MyVideos119.db"), binaryBytes(bigFileSize, quint32(qHash(flavour)))},
    };
}

// The host path of the device's /storage, where every storage volume lies.
inline QString storageRoot(const EmulatedDevice &device)
{
    return device.deviceRoot() + QStringLiteral("/storage");
}

// A device path below /sdcard or /storage as a key of a storage tree.
inline QString storageKey(const QString &devicePath)
{
    QString path = devicePath;
    if (path == QLatin1String("/sdcard") || path.startsWith(QLatin1String("/sdcard/")))
        path = QStringLiteral("/storage/emulated/0") + path.mid(7);
    return path.mid(QStringLiteral("/storage/").size());
}

inline void writeDeviceTree(const EmulatedDevice &device, const QString &devicePath, const Tree &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeDeviceFile(onHost(device, devicePath) + QLatin1Char('/') + it.key(), it.value()));
}

inline void writePcTree(const QString &folder, const Tree &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(it.value()) == it.value().size());
    }
}

// Adds a folder key and those of its parents below the storage root.
inline void addFolders(Tree &tree, const QString &key)
{
    QString folder = key;
    while (folder.contains(QLatin1Char('/'))) {
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
        tree.insert(folder + QLatin1Char('/'), QByteArray());
    }
}

// `tree` with the files of `files` placed below the storage key `at`.
inline Tree withFiles(Tree tree, const QString &at, const Tree &files)
{
    addFolders(tree, at + QStringLiteral("/x"));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString key = at + QLatin1Char('/') + it.key();
        addFolders(tree, key);
        tree.insert(key, it.value());
    }
    return tree;
}

// `tree` without the storage key `at` and everything below it.
inline Tree without(Tree tree, const QString &at)
{
    for (auto it = tree.begin(); it != tree.end();) {
        if (it.key() == at + QLatin1Char('/') || it.key().startsWith(at + QLatin1Char('/')))
            it = tree.erase(it);
        else
            ++it;
    }
    return tree;
}

// The files (not folders) of `tree` below the key `at` (empty: all), relative to it.
inline Tree filesBelow(const Tree &tree, const QString &at = QString())
{
    const QString prefix = at.isEmpty() ? QString() : at + QLatin1Char('/');
    Tree files;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (it.key().startsWith(prefix) && !it.key().endsWith(QLatin1Char('/')))
            files.insert(it.key().mid(prefix.size()), it.value());
    }
    return files;
}

// Fails the test with the first difference between the two trees.
inline void compareTrees(const Tree &expected, const Tree &actual)
{
    const QString difference = treeDifference(expected, actual);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Fails the test unless `part` holds some of the files of `whole`, whole files
// only, and nothing else: what a cut transfer may leave.
inline void compareCutShort(const Tree &whole, const Tree &part)
{
    QVERIFY2(part.size() < whole.size(), qPrintable(QStringList(part.keys()).join(QLatin1Char(' '))));
    for (auto it = part.cbegin(); it != part.cend(); ++it)
        QVERIFY2(whole.value(it.key(), "<none>") == it.value(), qPrintable(it.key()));
}

// The transfers the device served in Kodi's data folders.
inline QStringList kodiTransfers(const EmulatedDevice &device)
{
    QStringList paths;
    for (const QJsonObject &record : serviceRecords(device, QStringLiteral("sync"))) {
        const QString path = record.value(QStringLiteral("path")).toString();
        if (path.contains(QLatin1String("/files/.kodi")))
            paths << record.value(QStringLiteral("request")).toString() + QLatin1Char(' ') + path;
    }
    return paths;
}

// One case's device, window and connected, selected record, with busybox installed.
struct Rig : E2eRig {
    Tree storage() const { return treeOf(storageRoot(*device)); }
    QString backupParent() const
    {
        return readConfigObject(configFilePath(env->settingsDir())).value(QStringLiteral("backup")).toString();
    }
};

inline void startRig(Rig &rig, const QString &profile, const QStringList &deviceArgs = {})
{
    QVERIFY2(rig.start(profile, deviceArgs, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
}

inline QString restoreQuestion()
{
    return QStringLiteral("question: Restore | Restore this backup to 127.0.0.1? This will overwrite existing Kodi data.")
           + yesNo;
}

// A folder of Kodi's data, holding settings.xml, that the device's shell may
// not read (it belongs to another user).
inline void lockFolder(Rig &rig, const QString &devicePath)
{
    QVERIFY(writeDeviceFile(rig.host(devicePath + QStringLiteral("/settings.xml")), "<settings/>\n"));
    QVERIFY(::chown(QFile::encodeName(rig.host(devicePath)).constData(), 0, 0) == 0);
    QVERIFY(::chmod(QFile::encodeName(rig.host(devicePath)).constData(), 0700) == 0);
}

inline QString critical(const QString &text)
{
    return QStringLiteral("critical:  | ") + text + ok;
}

inline QString backupQuestion(const QString &folder)
{
    return QStringLiteral("question: Backup | Backup to ") + folder + QStringLiteral(" for 127.0.0.1?") + yesNo;
}

inline QString backupComplete()
{
    return QStringLiteral("information:  | Backup complete for 127.0.0.1") + ok;
}

inline QString restoreComplete()
{
    return QStringLiteral("information:  | Restore complete for 127.0.0.1") + ok;
}

// Runs the backup or the restore with `folder` chosen, Yes to its question and
// Ok to its last box; what it showed.
inline QStringList runWithFolder(Rig &rig, const char *slot, const QString &folder)
{
    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run(slot);
    return seenDialogs(answers);
}

// The device comes with Kodi's data in Android/data; a case whose Kodi keeps
// none there (it reads another folder, or has not started yet) removes it.
inline void withoutKodisOwnFolder(Rig &rig)
{
    QVERIFY(QDir(rig.host(QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi"))).removeRecursively());
}

inline const QString spmc = QStringLiteral("com.semperpax.spmc16");

// The record as the editor's SPMC preset saves it; `installed` puts the app on
// the device too.
inline void useSpmcRecord(Rig &rig, bool installed)
{
    QSqlQuery update;
    QVERIFY(update.exec(QStringLiteral("UPDATE device SET xbmcpackage = 'com.semperpax.spmc16', filepath = '/files/.spmc'")));
    if (installed)
        QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/data/.emulator/packages/") + spmc), "/data/app/spmc/base.apk"));
}

// The redirect line for a package folder, as the program writes it.
inline QByteArray redirectLine(const QString &packageDir)
{
    return QStringLiteral("xbmc.data=%1/files\n").arg(packageDir).toUtf8();
}

} // namespace kodie2e
