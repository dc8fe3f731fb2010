// What a Kodi action may replace or remove, end to end through the real adb
// client: a backup into the user's own folder, beside an older backup, or
// into a folder another backup is writing; removals that cannot finish on a
// read-only part; a data folder that is itself a link; and a backup folder
// that holds the program's own work folders.
#include "tests/kodie2e.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kodie2e;

namespace {

const QString stockData = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");





// The hidden folders the program made in `folder`.
QStringList workFolders(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".vantrel-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}


} // namespace

class TstE2eKodiOverwrites : public QObject
{
    Q_OBJECT

private slots:
    void backupIntoTheUsersOwnFolder();
    void backupWhereTheUserHasAFolderOfTheName();
    void incompleteBackupBesideAnOlderOne();
    void twoDevicesIntoOneFolder();
    void moveOverACopyThatCannotBeErased();
    void createOverAnAreaThatCannotBeEmptied_data();
    void createOverAnAreaThatCannotBeEmptied();
    void backupOfADataFolderThatIsALink();
    void restoreLeavesTheWorkFoldersOut();
};

// MyStuff holds the user's own files, two of them in folders named like
// Kodi's: they stay byte for byte, and only a file of the same path as one
// of the backup's is replaced.
void TstE2eKodiOverwrites::backupIntoTheUsersOwnFolder()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    Tree data = kodiFiles("today");
    data.insert(QStringLiteral("media/splash.png"), binaryBytes(3000, 8));
    data.insert(QStringLiteral("temp/kodi.log"), "Starting Kodi\n");
    writeDeviceTree(*rig.device, stockData, data);
    const Tree device = treeOf(rig.host(stockData));
    const QString folder = rig.env->home() + QStringLiteral("/MyStuff");
    writePcTree(folder, {{QStringLiteral("media/holiday/beach.jpg"), binaryBytes(50000, 9)},
                         {QStringLiteral("temp/letter-draft.txt"), "Dear Ann,\n"},
                         {QStringLiteral("notes.txt"), "buy milk\n"},
                         {QStringLiteral("userdata/sources.xml"), "<sources>an older one</sources>\n"}});
    Tree expected = treeOf(folder);
    for (auto it = device.cbegin(); it != device.cend(); ++it)
        expected.insert(it.key(), it.value());

    const QStringList shown = runWithFolder(rig, "backupButton_clicked", folder);

    QCOMPARE(shown, (QStringList{backupQuestion(folder), backupComplete()}));
    compareTrees(expected, treeOf(folder));
}

// The user's folder holds a folder of its own by the name of one of the
// backup's files: its files are not the backup's to replace.
void TstE2eKodiOverwrites::backupWhereTheUserHasAFolderOfTheName()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, stockData, kodiFiles("today"));
    const Tree device = treeOf(rig.host(stockData));
    const QString folder = rig.env->home() + QStringLiteral("/MyStuff");
    writePcTree(folder, {{QStringLiteral("userdata/sources.xml/my-sources-notes.txt"), "the NAS share\n"},
                         {QStringLiteral("userdata/guisettings.xml"), "<settings>an older one</settings>\n"},
                         {QStringLiteral("notes.txt"), "buy milk\n"}});
    const Tree before = treeOf(folder);

    const QStringList shown = runWithFolder(rig, "backupButton_clicked", folder);

    const QStringList kept = workFolders(folder);
    QCOMPARE(kept.size(), 1);
    const QString stage = folder + QLatin1Char('/') + kept.first();
    QCOMPARE(shown, (QStringList{backupQuestion(folder),
                                 critical(QStringLiteral("Backup failed for 127.0.0.1: the new backup is in ") + stage
                                          + QStringLiteral(", the folder ") + folder
                                          + QStringLiteral("/ holds what it held before. See log."))}));
    compareTrees(before, without(treeOf(folder), kept.first()));
    compareTrees(device, treeOf(stage));
    QVERIFY(rig.env->logText().contains(folder + QStringLiteral("/userdata/sources.xml is a folder that holds files")));
}

// One add-on's folder cannot be read: the new backup lacks its settings, so
// it does not take the place of last week's, which stays byte for byte.
void TstE2eKodiOverwrites::incompleteBackupBesideAnOlderOne()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, stockData, kodiFiles("today"));
    const QString locked = stockData + QStringLiteral("/userdata/addon_data/plugin.video.locked");
    lockFolder(rig, locked);
    Tree pulled = treeOf(rig.host(stockData));
    pulled.remove(QStringLiteral("userdata/addon_data/plugin.video.locked/settings.xml"));
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, kodiFiles("last week"));
    const Tree older = treeOf(folder);

    const QStringList shown = runWithFolder(rig, "backupButton_clicked", folder);

    const QStringList kept = workFolders(folder);
    QCOMPARE(kept.size(), 1);
    const QString stage = folder + QLatin1Char('/') + kept.first();
    QCOMPARE(shown, (QStringList{backupQuestion(folder),
                                 critical(QStringLiteral("Backup for 127.0.0.1 is incomplete. These folders could not be "
                                                         "read and are empty in it:\n")
                                          + locked + QStringLiteral("\nIt was kept in ") + stage
                                          + QStringLiteral("; the older backup in ") + folder
                                          + QStringLiteral("/ is unchanged."))}));
    QVERIFY(!rig.env->logText().contains(QStringLiteral("Backup completed successfully")));
    compareTrees(older, without(treeOf(folder), kept.first()));
    compareTrees(pulled, treeOf(stage));
}

// Two devices are backed up into one folder at once: the second is refused
// while the first writes, and each backup holds its own device's data.
void TstE2eKodiOverwrites::twoDevicesIntoOneFolder()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    const EmulatedDevice::Extra second = rig.device->addDevice(QStringLiteral("firetv"));
    QVERIFY2(second.port, qPrintable(rig.device->error()));
    QVERIFY2(rig.connectRecord(QStringLiteral("Second box"), QString(), second.port), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    writeDeviceTree(*rig.device, stockData, kodiFiles("first"));
    const Tree secondFiles = kodiFiles("second");
    for (auto it = secondFiles.cbegin(); it != secondFiles.cend(); ++it)
        QVERIFY(writeDeviceFile(onHost(second.deviceRoot, stockData) + QLatin1Char('/') + it.key(), it.value()));
    const Tree first = treeOf(rig.host(stockData));
    const Tree other = treeOf(onHost(second.deviceRoot, stockData));
    const QString folder = rig.env->home() + QStringLiteral("/backups/both");
    QVERIFY(QDir().mkpath(folder));

    // The first device's pull waits while the second backup is started.
    QVERIFY2(rig.device->hold(QStringLiteral("/files/.kodi/"), QStringLiteral("sync")), qPrintable(rig.device->error()));
    rig.device->whenHeld([&] {
        rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Second box")), 0);
        rig.run("backupButton_clicked");
        QVERIFY2(rig.device->release(), qPrintable(rig.device->error()));
    });
    rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Living room box")), 0);
    {
        ChooserAnswers choosers;
        choosers.answer(folder);
        choosers.answer(folder);
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("backupButton_clicked");
        QCOMPARE(seenDialogs(answers),
                 (QStringList{backupQuestion(folder), backupQuestion(folder),
                              critical(QStringLiteral("Backup for 127.0.0.1 not made: another backup is being written "
                                                      "into ")
                                       + folder + QStringLiteral(". Try again when it has finished.")),
                              backupComplete()}));
    }
    compareTrees(first, treeOf(folder));

    // Its own folder takes the second device's backup.
    const QString secondFolder = rig.env->home() + QStringLiteral("/backups/second");
    QVERIFY(QDir().mkpath(secondFolder));
    rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Second box")), 0);
    const QStringList shown = runWithFolder(rig, "backupButton_clicked", secondFolder);
    QCOMPARE(shown, (QStringList{backupQuestion(secondFolder), backupComplete()}));
    compareTrees(other, treeOf(secondFolder));
    compareTrees(first, treeOf(folder));
}

// The card holds an old copy with a part the device will not change; the user
// says Yes to overwriting it.
void TstE2eKodiOverwrites::moveOverACopyThatCannotBeErased()
{
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), kodiFiles("internal"));
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirectLine(scopedBase)));
    const QString card = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");
    writeDeviceTree(*rig.device, card + QStringLiteral("/files/.kodi"), kodiFiles("old copy"));
    const QString stuck = card + QStringLiteral("/files/.kodi/userdata/Database");
    const Tree internal = filesBelow(rig.storage(), storageKey(scopedBase));
    QVERIFY2(rig.device->setReadOnly(stuck), qPrintable(rig.device->error()));
    const int commandsBefore = rig.device->shellCommands().size();

    ModalAnswerer answers;
    answers.expect(pickEntry(QStringLiteral("listDirectories1"), volume,
                             {QStringLiteral("dataButton1"), QStringLiteral("okButton")}));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");
    QVERIFY2(rig.device->setReadOnly(stuck, false), qPrintable(rig.device->error()));

    QCOMPARE(seenDialogs(answers), (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                                QStringLiteral("question:  | Kodi data already exists. Overwrite?") + yesNo,
                                                critical(QStringLiteral("Could not erase ") + card
                                                         + QStringLiteral(". Nothing was copied. See log."))}));
    QVERIFY(rig.env->logText().contains(QStringLiteral("Read-only file system")));
    // No copy over what was left, and Kodi still reads its internal data.
    for (const QString &command : rig.device->shellCommands().mid(commandsBefore)) {
        QVERIFY2(!command.contains(QLatin1String("cp -r")) && !command.contains(QLatin1String("xbmc.data=")),
                 qPrintable(command));
    }
    QCOMPARE(rig.storage().value(storageKey(redirectFile)), redirectLine(scopedBase));
    compareTrees(internal, filesBelow(rig.storage(), storageKey(scopedBase)));
    QVERIFY(QFileInfo::exists(rig.host(stuck + QStringLiteral("/MyVideos119.db"))));
}

void TstE2eKodiOverwrites::createOverAnAreaThatCannotBeEmptied_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("current shell") << "androidtv11";
    // Its shell gives exit code 0 whatever rm did.
    QTest::newRow("legacy shell") << "old";
}

// An old area is in the way of Create, and part of it cannot be removed.
void TstE2eKodiOverwrites::createOverAnAreaThatCannotBeEmptied()
{
    QFETCH(QString, profile);

    Rig rig;
    startRig(rig, profile);
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), kodiFiles("old area"));
    const QString stuck = scopedBase + QStringLiteral("/files/.kodi/userdata");
    QVERIFY2(rig.device->setReadOnly(stuck), qPrintable(rig.device->error()));

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("on_actionCreate_kodi_data_triggered");
    QVERIFY2(rig.device->setReadOnly(stuck, false), qPrintable(rig.device->error()));

    QCOMPARE(seenDialogs(answers),
             (QStringList{QStringLiteral("question: Create Kodi Data | This will overwrite /sdcard/kodi_data/\nProceed?")
                              + yesNo,
                          critical(QStringLiteral("Error creating Kodi data folder: ") + scopedBase
                                   + QStringLiteral(" could not be removed. Nothing was created. See log."))}));
    QVERIFY(rig.env->logText().contains(QStringLiteral("Read-only file system")));
    // Kodi is not pointed at the half-removed area.
    QVERIFY(!QFileInfo::exists(rig.host(redirectFile)));
    QVERIFY(QFileInfo::exists(rig.host(stuck + QStringLiteral("/guisettings.xml"))));
}

// Kodi's data folder is a link to a folder of the user's, and inside that a
// link leads to the photos: the backup asks before it copies them.
void TstE2eKodiOverwrites::backupOfADataFolderThatIsALink()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    const QString real = QStringLiteral("/sdcard/KodiData");
    writeDeviceTree(*rig.device, real, kodiFiles("linked"));
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/DCIM/Camera/IMG_0001.jpg")), binaryBytes(30000, 4)));
    QVERIFY(QFile::link(QStringLiteral("/sdcard/DCIM"), rig.host(real + QStringLiteral("/userdata/photos"))));
    QVERIFY(QDir(rig.host(stockData)).removeRecursively());
    QVERIFY(QFile::link(real, rig.host(stockData)));
    const Tree before = rig.storage();
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(folder));

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    rig.run("backupButton_clicked");

    QCOMPARE(seenDialogs(answers),
             (QStringList{backupQuestion(folder),
                          QStringLiteral("question: Backup | Kodi's data on 127.0.0.1 holds links that lead out of it:\n"
                                         "userdata/photos -> /sdcard/DCIM\nThe backup would copy what they point at. "
                                         "Copy it?")
                              + yesNo}));
    QCOMPARE(kodiTransfers(*rig.device), QStringList());
    QVERIFY(treeOf(folder).isEmpty());
    compareTrees(before, rig.storage());
}

// A backup folder that still holds a stage and a set-aside folder of an
// earlier backup: they are the program's, not Kodi's, and stay on the PC.
void TstE2eKodiOverwrites::restoreLeavesTheWorkFoldersOut()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    const Tree backup = kodiFiles("backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, backup);
    writePcTree(folder + QStringLiteral("/.vantrel-backup-Ab12Cd"),
                {{QStringLiteral("userdata/guisettings.xml"), "<settings>half pulled</settings>\n"}});
    writePcTree(folder + QStringLiteral("/.vantrel-older-Xy34Zw"),
                {{QStringLiteral("userdata/sources.xml"), "<sources>set aside</sources>\n"}});

    QCOMPARE(runWithFolder(rig, "restoreButton_clicked", folder), (QStringList{restoreQuestion(), restoreComplete()}));
    compareTrees(backup, filesBelow(treeOf(rig.host(stockData))));
}

QTEST_MAIN(TstE2eKodiOverwrites)
#include "tst_e2e_kodioverwrites.moc"
