// Kodi's data on the days a device fails, end to end through the real adb
// client: a connection that drops during a backup or a restore, a folder the
// device will not write, a legacy shell without Kodi's data, a redirect file
// that names a whole storage, and a move beside another package's data. Each
// case starts its own device and compares the device's storage and the PC
// folder byte for byte with what must be left.
#include "tests/kodie2e.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace kodie2e;

class TstE2eKodiFaults : public QObject
{
    Q_OBJECT

private slots:
    void backupDroppedHalfway();
    void backupOverAnOlderBackup_data();
    void backupOverAnOlderBackup();
    void backupWithoutKodiDataOnALegacyShell();
    void restoreWithARedirectNamingAStorage_data();
    void restoreWithARedirectNamingAStorage();
    void restoreFailsOnTheDevice_data();
    void restoreFailsOnTheDevice();
    void scopedMoveKeepsTheOtherPackage();
    void moveOntoAVolumeTooSmall_data();
    void moveOntoAVolumeTooSmall();
    void restoreWithATwoLineRedirect();
    void moveCopyCutOff_data();
    void moveCopyCutOff();
    void moveEraseCutOff_data();
    void moveEraseCutOff();
    void redirectWritesCutOff();
    void createWhoseFolderCheckIsCut_data();
    void createWhoseFolderCheckIsCut();
    void restoreWithARedirectToAnotherApp();
    void backupNamesLinksAndUnreadFolders();
    void restoreOfALinkedUserdata();
    void restoreKeepsItsStorageAnswer();
    void backupIntoALinkedUserdata();
    void storageCheckWithoutAnAnswer_data();
    void storageCheckWithoutAnAnswer();
};

void TstE2eKodiFaults::backupDroppedHalfway()
{
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    const Tree data = kodiFiles("device");
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), data);
    QVERIFY(writeDeviceFile(rig.host(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(scopedBase).toUtf8()));
    const Tree before = rig.storage();
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(folder));
    const QString parentBefore = rig.backupParent();

    QVERIFY2(rig.device->dropSyncAfter(bigFileSize / 4), qPrintable(rig.device->error()));
    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("backupButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("question: Backup | Backup to ") + folder
                                    + QStringLiteral(" for 127.0.0.1?") + yesNo,
                                QStringLiteral("critical:  | Backup failed for 127.0.0.1. See log.") + ok,
                            }));
    QVERIFY(!rig.env->logText().contains(QStringLiteral("Backup completed successfully")));
    QVERIFY(rig.env->logText().contains(QStringLiteral("127.0.0.1: Error: Backup failed: ")));
    QCOMPARE(rig.backupParent(), parentBefore);
    // The device keeps its data; the cut pull went into a folder of its own,
    // which is gone with it: the chosen folder is as empty as it was.
    compareTrees(before, rig.storage());
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY2(treeOf(folder).isEmpty(), qPrintable(QStringList(treeOf(folder).keys()).join(QLatin1Char(' '))));
}

void TstE2eKodiFaults::backupOverAnOlderBackup_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("dropped halfway") << true;
    QTest::newRow("complete") << false;
}

// The chooser offers the last backup's folder again: a second backup into it
// replaces the older one only once it went through.
void TstE2eKodiFaults::backupOverAnOlderBackup()
{
    QFETCH(bool, dropped);
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    const QString dataDir = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    writeDeviceTree(*rig.device, dataDir, kodiFiles("today"));
    const Tree device = treeOf(rig.host(dataDir));
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    Tree older = kodiFiles("last week");
    older.insert(QStringLiteral("notes.txt"), "kept beside the backup\n");
    writePcTree(folder, older);
    const Tree olderTree = treeOf(folder);

    if (dropped)
        QVERIFY2(rig.device->dropSyncAfter(bigFileSize / 4), qPrintable(rig.device->error()));
    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("backupButton_clicked");

    QCOMPARE(seenDialogs(answers).value(1),
             dropped ? QStringLiteral("critical:  | Backup failed for 127.0.0.1. See log.") + ok
                     : QStringLiteral("information:  | Backup complete for 127.0.0.1") + ok);
    if (dropped) {
        // The older backup as it was, and nothing of the cut pull beside it.
        compareTrees(olderTree, treeOf(folder));
        return;
    }
    // The device's data in the folder's place, the user's own file beside it kept.
    Tree expected = device;
    expected.insert(QStringLiteral("notes.txt"), "kept beside the backup\n");
    compareTrees(expected, treeOf(folder));
}

void TstE2eKodiFaults::backupWithoutKodiDataOnALegacyShell()
{
    Rig rig;
    startRig(rig, QStringLiteral("old"));
    if (QTest::currentTestFailed())
        return;
    // Kodi is installed, but its data folder has not been made yet.
    const QString packageDir = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");
    QVERIFY(QDir(rig.host(packageDir + QStringLiteral("/files/.kodi"))).removeRecursively());
    const Tree before = rig.storage();
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(folder));

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("backupButton_clicked");

    QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("critical:  | Kodi's files not found at ") + packageDir + ok});
    QCOMPARE(rig.env->logLines().last(), QStringLiteral("127.0.0.1: Error: Kodi's files not found at ") + packageDir);
    QVERIFY(choosers.requests.isEmpty());
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    compareTrees(before, rig.storage());
}

void TstE2eKodiFaults::restoreWithARedirectNamingAStorage_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<int>("row");

    QTest::newRow("internal storage") << QStringLiteral("/sdcard/") << 0;
    QTest::newRow("volume root") << volume + QLatin1Char('/') << 1;
}

void TstE2eKodiFaults::restoreWithARedirectNamingAStorage()
{
    QFETCH(QString, storage);
    QFETCH(int, row);

    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    // Kodi keeps its data at the storage's root (".kodi" there), beside the
    // user's own files, and none in its own folders.
    withoutKodisOwnFolder(rig);
    const QString redirect = QStringLiteral("xbmc.data=") + storage + QLatin1Char('\n');
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirect.toUtf8()));
    writeDeviceTree(*rig.device, storage + QStringLiteral(".kodi"), kodiFiles("at the root"));
    QVERIFY(writeDeviceFile(rig.host(storage + QStringLiteral("Music/Song \u00e9t\u00e9.mp3")), binaryBytes(70000, 5)));
    QVERIFY(writeDeviceFile(rig.host(storage + QStringLiteral("DCIM/Camera/IMG_0001.jpg")), binaryBytes(50000, 6)));
    const Tree before = rig.storage();
    const Tree backup = kodiFiles("backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, backup);

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(pickRow(QStringLiteral("listDirectories"), row, {QStringLiteral("okButton")}));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("restoreButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("warning: xbmc properties | xbmc_env.properties file found on 127.0.0.1 names ")
                                    + storage
                                    + QStringLiteral(", which is not a Kodi data folder.\nThe restore does not use its "
                                                     "folder.")
                                    + ok,
                                QStringLiteral("restDialog: Restore for 127.0.0.1 |  [Cancel,OK]"),
                                restoreQuestion(),
                                QStringLiteral("information:  | Restore complete for 127.0.0.1") + ok,
                            }));
    QVERIFY(rig.env->logLines().contains(
        QStringLiteral("127.0.0.1: xbmc_env.properties names no Kodi package folder, not used for the restore: ")
        + redirect.trimmed()));
    // Nothing of the storage is removed; the backup lands in the chosen root's
    // package folder, and Kodi is pointed at it.
    const QString base = storage + QStringLiteral("kodi_data/org.xbmc.kodi");
    Tree expected = withFiles(before, storageKey(base) + QStringLiteral("/files/.kodi"), backup);
    expected.insert(storageKey(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(base).toUtf8());
    const Tree after = rig.storage();
    compareTrees(expected, after);
}

void TstE2eKodiFaults::restoreFailsOnTheDevice_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("box");
    const QString notEmptied = QStringLiteral("/files/.kodi could not be emptied, nothing was restored. See log.");
    QTest::newRow("read-only folder") << "androidtv11" << scopedBase << true
                                      << QStringLiteral("Restore failed for 127.0.0.1: ") + scopedBase + notEmptied;
    // A legacy shell runs on a terminal, where rm asks before it touches a file it
    // may not write: the restore must not wait for an answer that never comes.
    const QString internal = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");
    QTest::newRow("read-only folder, legacy shell") << "old" << internal << true
                                                    << QStringLiteral("Restore failed for 127.0.0.1: ") + internal + notEmptied;
    QTest::newRow("dropped half-way") << "androidtv11" << scopedBase << false
                                      << QStringLiteral("Restore failed for 127.0.0.1. See log.");
}

void TstE2eKodiFaults::restoreFailsOnTheDevice()
{
    QFETCH(QString, profile);
    QFETCH(QString, base);
    QFETCH(bool, readOnly);
    QFETCH(QString, box);

    Rig rig;
    startRig(rig, profile);
    if (QTest::currentTestFailed())
        return;
    // The restore follows the redirect file to Kodi's data, beside another package's.
    QVERIFY(writeDeviceFile(rig.host(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(base).toUtf8()));
    writeDeviceTree(*rig.device, base + QStringLiteral("/files/.kodi"), kodiFiles("device"));
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi.beta/files/.kodi/userdata/sources.xml")),
                            "<sources>beta</sources>\n"));
    const Tree before = rig.storage();
    const Tree backup = kodiFiles("backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, backup);
    const QString parentBefore = rig.backupParent();

    if (readOnly)
        QVERIFY2(rig.device->setReadOnly(base), qPrintable(rig.device->error()));
    else
        QVERIFY2(rig.device->dropSyncAfter(bigFileSize / 4), qPrintable(rig.device->error()));
    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("restoreButton_clicked");
    if (readOnly)
        QVERIFY2(rig.device->setReadOnly(base, false), qPrintable(rig.device->error()));

    QCOMPARE(seenDialogs(answers), (QStringList{restoreQuestion(), QStringLiteral("critical:  | ") + box + ok}));
    QVERIFY(rig.env->logText().contains(QStringLiteral("127.0.0.1: Error: Restore failed: ")));
    QVERIFY(!rig.env->logText().contains(QStringLiteral("Restore completed successfully")));
    QCOMPARE(rig.backupParent(), parentBefore);
    const Tree after = rig.storage();
    if (readOnly) {
        // The device refused every change: its data and the redirect file stay as they were.
        QVERIFY(rig.env->logText().contains(QStringLiteral("Read-only file system")));
        compareTrees(before, after);
    } else {
        // The old data was removed before the push (the restore works so); what
        // arrived is part of the backup, whole files only, and nothing else
        // changed, the rest of the package's folder included.
        compareTrees(without(before, storageKey(base)), without(after, storageKey(base)));
        compareCutShort(backup, filesBelow(after, storageKey(base) + QStringLiteral("/files/.kodi")));
    }
}

void TstE2eKodiFaults::scopedMoveKeepsTheOtherPackage()
{
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    const Tree data = kodiFiles("stable");
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), data);
    writeDeviceTree(*rig.device, QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi.beta/files/.kodi"), kodiFiles("beta"));
    QVERIFY(writeDeviceFile(rig.host(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(scopedBase).toUtf8()));
    const Tree before = rig.storage();

    QStringList volumes;
    ModalAnswerer answers;
    answers.expect(pickRow(QStringLiteral("listDirectories1"), 0, {QStringLiteral("dataButton1"), QStringLiteral("okButton")},
                           &volumes));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");

    QCOMPARE(volumes, QStringList{volume});
    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                QStringLiteral("question:  | Erase ") + scopedBase + QStringLiteral("?") + yesNo,
                                QStringLiteral("information:  | Data move complete") + ok,
                            }));
    // Kodi's data moved to the volume and Kodi reads it there; the beta's data,
    // in the same kodi_data folder, is untouched.
    const QString destination = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");
    Tree expected = withFiles(without(before, storageKey(scopedBase)), storageKey(destination) + QStringLiteral("/files/.kodi"),
                              data);
    expected.insert(storageKey(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(destination).toUtf8());
    const Tree after = rig.storage();
    compareTrees(expected, after);
}

void TstE2eKodiFaults::moveOntoAVolumeTooSmall_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("kind");  // "Android/data/" or "kodi_data/"

    // No exit codes: cp's words alone tell.
    QTest::newRow("legacy shell") << "old" << "Android/data/";
    QTest::newRow("current shell") << "firetv" << "Android/data/";
    QTest::newRow("scoped storage") << "androidtv11" << "kodi_data/";
}

void TstE2eKodiFaults::moveOntoAVolumeTooSmall()
{
    QFETCH(QString, profile);
    QFETCH(QString, kind);

    // A 2 MB card for a data folder that holds more than 4 MB.
    const QString card = QStringLiteral("/storage/TINY");
    Rig rig;
    startRig(rig, profile, {QStringLiteral("--small-volume"), QStringLiteral("TINY=2000000")});
    if (QTest::currentTestFailed())
        return;
    const QString source = "/sdcard/" + kind + "org.xbmc.kodi";
    const QString destination = card + QLatin1Char('/') + kind + "org.xbmc.kodi";
    writeDeviceTree(*rig.device, source + QStringLiteral("/files/.kodi"), kodiFiles("device"));
    const QByteArray redirect = QStringLiteral("xbmc.data=%1/files\n").arg(source).toUtf8();
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirect));
    const Tree before = rig.storage();

    QStringList volumes;
    ModalAnswerer answers;
    answers.expect(pickEntry(QStringLiteral("listDirectories1"), card,
                             {QStringLiteral("dataButton1"), QStringLiteral("okButton")}, &volumes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");

    QVERIFY2(volumes.contains(card), qPrintable(volumes.join(' ')));
    // No redirect to the cut copy and no question to erase the source.
    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                QStringLiteral("critical:  | File copy failed. See log.") + ok,
                            }));
    const QStringList log = rig.env->logLines();
    QVERIFY2(rig.env->logText().contains(QStringLiteral("Data move: copy failed: cp: write error: No space left on device")),
             qPrintable(log.filter(QStringLiteral("Data move")).join(QLatin1Char('\n'))));
    QVERIFY(log.contains("Data move: whatever was copied stays at " + destination + "/files/.kodi; " + source
                         + "/files/.kodi is unchanged"));
    // The source byte for byte and the redirect file as it was (the card
    // itself is not seen from here: it is the emulator's own mount).
    compareTrees(before, rig.storage());
    QCOMPARE(rig.storage().value(storageKey(redirectFile)), redirect);
    // The partial copy stays where the log says.
    QVERIFY(QFileInfo(inDeviceView(*rig.device, destination + QStringLiteral("/files/.kodi/userdata"))).isDir());
}

void TstE2eKodiFaults::restoreWithATwoLineRedirect()
{
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    // Two lines, each a Kodi data folder, with CR LF line ends.
    const QString first = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");
    QVERIFY(writeDeviceFile(rig.host(redirectFile),
                            QStringLiteral("xbmc.data=%1/files\r\nxbmc.data=%2/files\r\n").arg(first, scopedBase).toUtf8()));
    writeDeviceTree(*rig.device, first + QStringLiteral("/files/.kodi"), kodiFiles("on the card"));
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), kodiFiles("internal"));
    const Tree before = rig.storage();
    const Tree backup = kodiFiles("backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, backup);

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("restoreButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                restoreQuestion(),
                                QStringLiteral("information:  | Restore complete for 127.0.0.1") + ok,
                            }));
    // The backup replaces the first line's data, the internal data stays, and
    // the redirect file is one line again.
    Tree expected = withFiles(without(before, storageKey(first)), storageKey(first) + QStringLiteral("/files/.kodi"), backup);
    expected.insert(storageKey(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(first).toUtf8());
    const Tree after = rig.storage();
    compareTrees(expected, after);
    for (const QString &key : after.keys())
        QVERIFY2(!key.contains(QLatin1String("xbmc.data=")), qPrintable(key));
}

void TstE2eKodiFaults::moveCopyCutOff_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("current shell") << "firetv";
    QTest::newRow("legacy shell") << "old";
}

void TstE2eKodiFaults::moveCopyCutOff()
{
    QFETCH(QString, profile);

    // The connection goes while cp copies guisettings.xml and is back before
    // the next command: the copy ends with no words and exit code 0.
    const QString card = QStringLiteral("/storage/CARD");
    Rig rig;
    startRig(rig, profile, {QStringLiteral("--small-volume"), QStringLiteral("CARD=20000000")});
    if (QTest::currentTestFailed())
        return;
    const QString source = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");
    writeDeviceTree(*rig.device, source + QStringLiteral("/files/.kodi"), kodiFiles("device"));
    const Tree before = rig.storage();
    QVERIFY2(rig.device->cutShell(QStringLiteral("cp -r"), source + QStringLiteral("/files/.kodi/userdata/guisettings.xml")),
             qPrintable(rig.device->error()));

    ModalAnswerer answers;
    answers.expect(pickEntry(QStringLiteral("listDirectories1"), card,
                             {QStringLiteral("dataButton1"), QStringLiteral("okButton")}));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");

    QCOMPARE(serviceRecords(*rig.device, QStringLiteral("fault")).last().value(QStringLiteral("fault")).toString(),
             QStringLiteral("cut_shell"));
    // No redirect to the partial copy and no question to erase the source.
    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                QStringLiteral("critical:  | File copy failed. See log.") + ok,
                            }));
    QVERIFY(rig.env->logLines().contains(QStringLiteral("Data move: copy failed: the device did not say the copy finished")));
    // The partial copy stays on the card, the source byte for byte, and no redirect file.
    QVERIFY(QFileInfo(inDeviceView(*rig.device, card + QStringLiteral("/Android/data/org.xbmc.kodi/files/.kodi/userdata")))
                .isDir());
    compareTrees(before, rig.storage());
}

void TstE2eKodiFaults::moveEraseCutOff_data()
{
    moveCopyCutOff_data();
}

void TstE2eKodiFaults::moveEraseCutOff()
{
    QFETCH(QString, profile);

    // The copy and the redirect go through; the connection goes during the
    // erase of the source, and its answer with it.
    const QString card = QStringLiteral("/storage/CARD");
    Rig rig;
    startRig(rig, profile, {QStringLiteral("--small-volume"), QStringLiteral("CARD=20000000")});
    if (QTest::currentTestFailed())
        return;
    const QString source = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");
    writeDeviceTree(*rig.device, source + QStringLiteral("/files/.kodi"), kodiFiles("device"));
    QVERIFY2(rig.device->cutShell(QStringLiteral("rm -rf")), qPrintable(rig.device->error()));

    ModalAnswerer answers;
    answers.expect(pickEntry(QStringLiteral("listDirectories1"), card,
                             {QStringLiteral("dataButton1"), QStringLiteral("okButton")}));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");

    // Kodi reads the whole copy; whether all of the source went is not known.
    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                QStringLiteral("question:  | Erase ") + source + QStringLiteral("?") + yesNo,
                                QStringLiteral("critical:  | The device did not confirm that ") + source
                                    + QStringLiteral(" was erased; part of it may still be there. See log.") + ok,
                                QStringLiteral("information:  | Data copy complete") + ok,
                            }));
    QCOMPARE(serviceRecords(*rig.device, QStringLiteral("fault")).last().value(QStringLiteral("fault")).toString(),
             QStringLiteral("cut_shell"));
    QVERIFY(rig.env->logLines().contains(QStringLiteral("Data move: erase failed: the device did not say the erase finished")));
    QCOMPARE(rig.storage().value(storageKey(redirectFile)),
             QStringLiteral("xbmc.data=%1/Android/data/org.xbmc.kodi/files\n").arg(card).toUtf8());
}

void TstE2eKodiFaults::createWhoseFolderCheckIsCut_data()
{
    QTest::addColumn<QString>("cut");  // the step after the removal whose answer is lost
    QTest::addColumn<bool>("created");
    QTest::newRow("the removed area looked for") << "ls '" + scopedBase + "'" << true;
    QTest::newRow("the new data folder looked for") << "test -d '" + scopedBase + "/files/.kodi'" << false;
}

// Create removes the old area, then a step's answer is lost: Kodi is pointed
// at the new area only when the device said it stands.
void TstE2eKodiFaults::createWhoseFolderCheckIsCut()
{
    QFETCH(QString, cut);
    QFETCH(bool, created);

    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), kodiFiles("old area"));
    const QByteArray redirectBefore = rig.storage().value(storageKey(redirectFile), "<none>");

    ModalAnswerer answers;
    // The same check runs before the question too: the cut waits for the Yes.
    answers.expect([&](QWidget *box) {
        QVERIFY2(rig.device->cutShell(cut), qPrintable(rig.device->error()));
        ModalAnswerer::press(QMessageBox::Yes)(box);
    });
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("on_actionCreate_kodi_data_triggered");

    const QString question =
        QStringLiteral("question: Create Kodi Data | This will overwrite /sdcard/kodi_data/\nProceed?") + yesNo;
    if (created) {
        QCOMPARE(seenDialogs(answers), (QStringList{question, QStringLiteral("information:  | Kodi data area created") + ok}));
        // Kodi reads the new area, and it stands, empty.
        QCOMPARE(rig.storage().value(storageKey(redirectFile)), redirectLine(scopedBase));
        QCOMPARE(treeOf(rig.host(scopedBase)).keys(), (QStringList{"files/", "files/.kodi/"}));
        return;
    }
    QCOMPARE(serviceRecords(*rig.device, QStringLiteral("fault")).value(0).value(QStringLiteral("fault")).toString(),
             QStringLiteral("cut_shell"));
    QCOMPARE(seenDialogs(answers), (QStringList{question, critical(QStringLiteral("Error creating Kodi data folder"))}));
    QCOMPARE(rig.storage().value(storageKey(redirectFile), "<none>"), redirectBefore);
}

void TstE2eKodiFaults::redirectWritesCutOff()
{
    // Each action's redirect write meets a connection that goes: Kodi keeps
    // the file it had, byte for byte, and the box says the action failed.
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), kodiFiles("internal"));
    const QByteArray internal = QStringLiteral("xbmc.data=%1/files\n").arg(scopedBase).toUtf8();
    QVERIFY(writeDeviceFile(rig.host(redirectFile), internal));
    const auto cutTheWrite = [&rig] {
        QVERIFY2(rig.device->cutShell(QStringLiteral("echo xbmc.data="), QString(), true), qPrintable(rig.device->error()));
    };
    const auto backAgain = [&rig] { rig.device->adb({QStringLiteral("wait-for-device")}); };
    const QString onTheCard = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");

    {
        cutTheWrite();
        ModalAnswerer answers;
        answers.expect(pickRow(QStringLiteral("listDirectories1"), 0,
                               {QStringLiteral("dataButton1"), QStringLiteral("okButton")}));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("mvdataButton_clicked");
        QCOMPARE(seenDialogs(answers), (QStringList{
                                    QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                    QStringLiteral("critical:  | Kodi could not be pointed at ") + onTheCard
                                        + QStringLiteral(". The data stays at ") + scopedBase + QStringLiteral(". See log.")
                                        + ok,
                                }));
        QCOMPARE(rig.storage().value(storageKey(redirectFile)), internal);
        backAgain();
    }
    {
        const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
        writePcTree(folder, kodiFiles("backup"));
        cutTheWrite();
        ChooserAnswers choosers;
        choosers.answer(folder);
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("restoreButton_clicked");
        QCOMPARE(seenDialogs(answers), (QStringList{
                                    restoreQuestion(),
                                    QStringLiteral("critical:  | Failed to create xbmc_env.properties on 127.0.0.1") + ok,
                                }));
        QVERIFY(!rig.env->logText().contains(QStringLiteral("Restore completed successfully")));
        QCOMPARE(rig.storage().value(storageKey(redirectFile)), internal);
        backAgain();
    }
    {
        // Kodi read the card before; the new area would take its place.
        const QByteArray card = QStringLiteral("xbmc.data=%1/files\n").arg(onTheCard).toUtf8();
        QVERIFY(writeDeviceFile(rig.host(redirectFile), card));
        cutTheWrite();
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("on_actionCreate_kodi_data_triggered");
        QCOMPARE(seenDialogs(answers), (QStringList{
                                    QStringLiteral("question: Create Kodi Data | This will overwrite /sdcard/kodi_data/\n"
                                                   "Proceed?")
                                        + yesNo,
                                    QStringLiteral("critical:  | Kodi could not be pointed at ") + scopedBase
                                        + QStringLiteral(": /sdcard/xbmc_env.properties was not written. See log.") + ok,
                                }));
        QCOMPARE(rig.storage().value(storageKey(redirectFile)), card);
    }
}

void TstE2eKodiFaults::restoreWithARedirectToAnotherApp()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    // A stale line names the folder of a notes app.
    const QString notes = QStringLiteral("/sdcard/Android/data/com.example.notes");
    QVERIFY(writeDeviceFile(rig.host(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(notes).toUtf8()));
    QVERIFY(writeDeviceFile(rig.host(notes + QStringLiteral("/files/notes.db")), binaryBytes(40000, 9)));
    QVERIFY(writeDeviceFile(rig.host(notes + QStringLiteral("/files/settings.xml")), "<notes sync=\"on\"/>\n"));
    const Tree before = rig.storage();
    const Tree backup = kodiFiles("backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, backup);

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("restoreButton_clicked");

    // The file is the notes app's business: the user is asked before Kodi takes it over.
    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("question: xbmc properties | xbmc_env.properties on 127.0.0.1 points "
                                               "com.example.notes at its data in ")
                                    + notes
                                    + QStringLiteral(".\nThis would change it for org.xbmc.kodi, and "
                                                     "com.example.notes would no longer find its own data. Go on?")
                                    + yesNo,
                                restoreQuestion(),
                                QStringLiteral("information:  | Restore complete for 127.0.0.1") + ok,
                            }));
    // The notes app's folder byte for byte; the backup in Kodi's own folder,
    // which Kodi reads without a redirect.
    const QString base = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");
    Tree expected = withFiles(without(before, storageKey(base)), storageKey(base) + QStringLiteral("/files/.kodi"), backup);
    expected.remove(storageKey(redirectFile));
    compareTrees(expected, rig.storage());
}

void TstE2eKodiFaults::backupNamesLinksAndUnreadFolders()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    // Kodi's data shows the user's photos through a link, and an add-on keeps
    // its settings in a folder that belongs to another user.
    const QString data = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    const QByteArray photo = binaryBytes(30000, 4);
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/DCIM/Camera/IMG_0001.jpg")), photo));
    QVERIFY(QFile::link(QStringLiteral("/sdcard/DCIM"), rig.host(data + QStringLiteral("/userdata/photos"))));
    const QString locked = data + QStringLiteral("/userdata/addon_data/plugin.video.locked");
    lockFolder(rig, locked);
    const Tree before = rig.storage();
    QVERIFY(before.value(storageKey(data + QStringLiteral("/userdata/photos"))).startsWith("-> /sdcard/DCIM"));
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(folder));
    const QString linkQuestion = QStringLiteral("question: Backup | Kodi's data on 127.0.0.1 holds links that lead out of "
                                                "it:\nuserdata/photos -> /sdcard/DCIM\nThe backup would copy what they "
                                                "point at. Copy it?")
                                 + yesNo;
    const QString backupQuestion = QStringLiteral("question: Backup | Backup to ") + folder
                                   + QStringLiteral(" for 127.0.0.1?") + yesNo;

    {
        // No: nothing is copied, and the link stays as it is.
        ChooserAnswers choosers;
        choosers.answer(folder);
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::No));
        rig.run("backupButton_clicked");
        QCOMPARE(seenDialogs(answers), (QStringList{backupQuestion, linkQuestion}));
        QVERIFY(rig.env->logLines().contains(QStringLiteral(
            "127.0.0.1: Backup not made: links lead out of Kodi's data: userdata/photos -> /sdcard/DCIM")));
        QCOMPARE(kodiTransfers(*rig.device), QStringList());
        QVERIFY(treeOf(folder).isEmpty());
        compareTrees(before, rig.storage());
    }
    {
        // Yes: the photos are copied as the user chose; the add-on's folder
        // comes over empty, and the box names it.
        ChooserAnswers choosers;
        choosers.answer(folder);
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("backupButton_clicked");
        QCOMPARE(seenDialogs(answers),
                 (QStringList{backupQuestion, linkQuestion,
                              QStringLiteral("critical:  | Backup for 127.0.0.1 is incomplete. These folders could not be "
                                             "read and are empty in it:\n")
                                  + locked + ok}));
        QVERIFY(rig.env->logLines().contains(QStringLiteral("127.0.0.1: Error: Backup incomplete, folders not read: ")
                                             + locked));
        QVERIFY(!rig.env->logText().contains(QStringLiteral("Backup completed successfully")));
        const Tree pulled = treeOf(folder);
        QCOMPARE(pulled.value(QStringLiteral("userdata/photos/Camera/IMG_0001.jpg")), photo);
        QVERIFY(pulled.contains(QStringLiteral("userdata/addon_data/plugin.video.locked/")));
        QVERIFY(!pulled.contains(QStringLiteral("userdata/addon_data/plugin.video.locked/settings.xml")));
        compareTrees(before, rig.storage());
    }
}

void TstE2eKodiFaults::restoreOfALinkedUserdata()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi"), kodiFiles("device"));
    const Tree before = rig.storage();
    // A desktop Kodi's userdata, shared with the backup folder by a link.
    const QString desktop = rig.env->home() + QStringLiteral("/desktop kodi");
    writePcTree(desktop, filesBelow(kodiFiles("desktop"), QStringLiteral("userdata")));
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder + QStringLiteral("/addons"), filesBelow(kodiFiles("backup"), QStringLiteral("addons")));
    QVERIFY(QFile::link(desktop, folder + QStringLiteral("/userdata")));

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("restoreButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{QStringLiteral("critical:  | Invalid backup for 127.0.0.1. It holds links, "
                                                               "not the files they point at:\nuserdata")
                                                + ok}));
    QCOMPARE(rig.env->logLines().last(), QStringLiteral("127.0.0.1: Error: Invalid backup. Links in it: userdata"));
    // Nothing was removed or pushed.
    compareTrees(before, rig.storage());
    QCOMPARE(kodiTransfers(*rig.device), QStringList());
}

void TstE2eKodiFaults::restoreKeepsItsStorageAnswer()
{
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    // Kodi has not made its data yet: the user chooses where it goes.
    withoutKodisOwnFolder(rig);
    const Tree backup = kodiFiles("backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, backup);
    // The device reboots while the backup is pushed: asked again then, it
    // would give no answer.
    QVERIFY2(rig.device->hold(QStringLiteral("/kodi_data/org.xbmc.kodi/files/.kodi/"), QStringLiteral("sync")),
             qPrintable(rig.device->error()));
    rig.device->whenHeld([&rig] {
        rig.device->cutShell(QStringLiteral("getprop ro.build.version.sdk"), QString(), true);
        rig.device->release();
    });

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(pickRow(QStringLiteral("listDirectories"), 0, {QStringLiteral("okButton")}));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("restoreButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("restDialog: Restore for 127.0.0.1 |  [Cancel,OK]"),
                                restoreQuestion(),
                                QStringLiteral("information:  | Restore complete for 127.0.0.1") + ok,
                            }));
    QVERIFY(!rig.device->isHeld());
    // Kodi is pointed at the restored data in kodi_data.
    QCOMPARE(rig.storage().value(storageKey(redirectFile)), QStringLiteral("xbmc.data=%1/files\n").arg(scopedBase).toUtf8());
    compareTrees(backup, filesBelow(rig.storage(), storageKey(scopedBase) + QStringLiteral("/files/.kodi")));
}

void TstE2eKodiFaults::backupIntoALinkedUserdata()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi"), kodiFiles("device"));
    const Tree before = rig.storage();
    // The folder of the last backup shares its userdata with a desktop Kodi by
    // a link: a pull into it would write the box's settings over the desktop's.
    const QString desktop = rig.env->home() + QStringLiteral("/desktop kodi");
    writePcTree(desktop, filesBelow(kodiFiles("desktop"), QStringLiteral("userdata")));
    const Tree desktopBefore = treeOf(desktop);
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder + QStringLiteral("/addons"), filesBelow(kodiFiles("backup"), QStringLiteral("addons")));
    QVERIFY(QFile::link(desktop, folder + QStringLiteral("/userdata")));
    const Tree folderBefore = treeOf(folder);

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("backupButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("critical:  | Backup for 127.0.0.1 not made: ") + folder
                                    + QStringLiteral(" holds links, and the backup would write through them:\nuserdata")
                                    + ok,
                            }));
    QVERIFY(!rig.env->logText().contains(QStringLiteral("Backup completed successfully")));
    // Nothing was pulled: the desktop's userdata and the folder as they were.
    QCOMPARE(kodiTransfers(*rig.device), QStringList());
    compareTrees(desktopBefore, treeOf(desktop));
    compareTrees(folderBefore, treeOf(folder));
    compareTrees(before, rig.storage());
}

void TstE2eKodiFaults::storageCheckWithoutAnAnswer_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("chooser");    // the volume list of its dialog, if it shows one
    QTest::addColumn<QStringList>("shown");  // what the user sees, the refusal last

    // The restore takes its folder from the redirect file, and asks the
    // storage check for the redirect it writes.
    QTest::newRow("restore") << "restoreButton_clicked" << QString()
                             << QStringList{QStringLiteral("critical:  | Restore failed for 127.0.0.1: the device did not "
                                                           "say whether it uses scoped storage. Nothing was changed.")
                                            + ok};
    QTest::newRow("move") << "mvdataButton_clicked" << "listDirectories1"
                          << QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                         QStringLiteral("critical:  | Data move failed: the device did not say whether "
                                                        "it uses scoped storage. Nothing was moved.")
                                             + ok};
}

void TstE2eKodiFaults::storageCheckWithoutAnAnswer()
{
    QFETCH(QString, slot);
    QFETCH(QString, chooser);
    QFETCH(QStringList, shown);

    // Kodi reads its data in kodi_data; the folder it used before Android 11
    // still holds an old copy. The answer to the storage check is lost.
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), kodiFiles("today"));
    writeDeviceTree(*rig.device, QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi"), kodiFiles("last year"));
    QVERIFY(writeDeviceFile(rig.host(redirectFile), QStringLiteral("xbmc.data=%1/files\n").arg(scopedBase).toUtf8()));
    const Tree before = rig.storage();
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(rig.device->cutShell(QStringLiteral("getprop ro.build.version.sdk")), qPrintable(rig.device->error()));

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    if (!chooser.isEmpty())
        answers.expect(pickRow(chooser, 0, {QStringLiteral("okButton")}));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run(slot.toLatin1().constData());

    QCOMPARE(seenDialogs(answers), shown);
    QCOMPARE(serviceRecords(*rig.device, QStringLiteral("fault")).last().value(QStringLiteral("fault")).toString(),
             QStringLiteral("cut_shell"));
    // Neither copy was taken for the other: nothing pulled, nothing changed.
    QCOMPARE(kodiTransfers(*rig.device), QStringList());
    QVERIFY(treeOf(folder).isEmpty());
    compareTrees(before, rig.storage());
}

QTEST_MAIN(TstE2eKodiFaults)
#include "tst_e2e_kodifaults.moc"
