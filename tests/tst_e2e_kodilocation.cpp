// Where Kodi's data is, asked once and used by every Kodi action, end to end
// through the real adb client: the area Create made, a fresh Android 11 box, a
// record whose data folder is not .kodi, a redirect check without an answer,
// another package's redirect, a move whose redirect step loses its answer, and
// a device without the program's busybox.
#include "tests/kodie2e.h"

#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kodie2e;

namespace {

const QString stockData = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
const QString spmcBase = QStringLiteral("/sdcard/Android/data/com.semperpax.spmc16");
const QString spmcData = spmcBase + QStringLiteral("/files/.spmc");



QString takeoverQuestion(const QString &kodiFolder, const QString &package)
{
    return QStringLiteral("question: xbmc properties | xbmc_env.properties on 127.0.0.1 points org.xbmc.kodi at its "
                          "data in ")
           + kodiFolder + QStringLiteral(".\nThis would change it for ") + package
           + QStringLiteral(", and org.xbmc.kodi would no longer find its own data. Go on?") + yesNo;
}

// Picks the volume in the move's chooser, then the operation and OK.
ModalAnswerer::Action moveTo(const QString &volumeName, int operation, QStringList *offered = nullptr)
{
    return pickEntry(QStringLiteral("listDirectories1"), volumeName,
                     {QStringLiteral("dataButton") + QString::number(operation), QStringLiteral("okButton")}, offered);
}

} // namespace

class TstE2eKodiLocation : public QObject
{
    Q_OBJECT

private slots:
    void createThenBackup_data();
    void createThenBackup();
    void usageOnAFreshAndroid11Box();
    void spmcBackupAndRestore();
    void spmcThumbnailsBesideKodisRedirect();
    void redirectCheckWithoutAnAnswer_data();
    void redirectCheckWithoutAnAnswer();
    void anotherPackagesRedirect_data();
    void anotherPackagesRedirect();
    void moveRedirectStepCut_data();
    void moveRedirectStepCut();
    void moveBackRedirectRemovalCut_data();
    void moveBackRedirectRemovalCut();
    void noBusyboxAndNoCard();
};

void TstE2eKodiLocation::createThenBackup_data()
{
    QTest::addColumn<bool>("spmcPreset");
    QTest::newRow("Kodi") << false;
    QTest::newRow("SPMC preset") << true;
}

// A box without scoped storage: Kodi reads the area Create made, so the backup
// saves that, not the older data in Android/data.
void TstE2eKodiLocation::createThenBackup()
{
    QFETCH(bool, spmcPreset);

    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    if (spmcPreset)
        useSpmcRecord(rig, true);
    const QString base = spmcPreset ? QStringLiteral("/sdcard/kodi_data/") + spmc : scopedBase;
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("on_actionCreate_kodi_data_triggered");
        QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("information:  | Kodi data area created") + ok});
    }
    QCOMPARE(rig.storage().value(storageKey(redirectFile)), redirectLine(base));
    // The area holds the data folder the record names.
    const QString created = base + (spmcPreset ? QStringLiteral("/files/.spmc") : QStringLiteral("/files/.kodi"));
    QVERIFY(QFileInfo(rig.host(created)).isDir());
    writeDeviceTree(*rig.device, created, kodiFiles("since Create"));
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(folder));

    QCOMPARE(runWithFolder(rig, "backupButton_clicked", folder), (QStringList{backupQuestion(folder), backupComplete()}));
    compareTrees(treeOf(rig.host(created)), treeOf(folder));
}

void TstE2eKodiLocation::usageOnAFreshAndroid11Box()
{
    // No redirect file; Kodi keeps its data in Android/data, and there is no kodi_data.
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFileInfo::exists(rig.host(QStringLiteral("/sdcard/kodi_data"))));
    QVERIFY(QFileInfo(rig.host(stockData)).isDir());
    const QString du =
        rig.device->adb({QStringLiteral("shell"), QStringLiteral("du -sh /sdcard/Android/data/org.xbmc.kodi")});
    const QString size = du.left(du.indexOf(QLatin1Char('\t')));
    QVERIFY2(size.endsWith(QLatin1Char('K')) || size.endsWith(QLatin1Char('M')), qPrintable(du));

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("on_actionKodi_data_usage_triggered");

    QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("information: Kodi Data | Kodi data size:  ") + size + ok});
}

// The SPMC preset keeps its data in files/.spmc, beside files of the app's own.
void TstE2eKodiLocation::spmcBackupAndRestore()
{
    Rig rig;
    startRig(rig, QStringLiteral("firetv"));
    if (QTest::currentTestFailed())
        return;
    useSpmcRecord(rig, true);
    writeDeviceTree(*rig.device, spmcData, kodiFiles("spmc"));
    QVERIFY(writeDeviceFile(rig.host(spmcBase + QStringLiteral("/files/app.cfg")), "<app first-run=\"no\"/>\n"));
    QVERIFY(writeDeviceFile(rig.host(spmcBase + QStringLiteral("/cache/packages.bin")), binaryBytes(9000, 2)));
    const QString folder = rig.env->home() + QStringLiteral("/backups/spmc");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(runWithFolder(rig, "backupButton_clicked", folder).value(1), backupComplete());
    const Tree backup = treeOf(folder);
    compareTrees(treeOf(rig.host(spmcData)), backup);

    // SPMC runs on; then the backup goes back.
    const Tree saved = rig.storage();
    writeDeviceTree(*rig.device, spmcData, {{QStringLiteral("userdata/guisettings.xml"), "<settings>later</settings>\n"},
                                            {QStringLiteral("userdata/favourites.xml"), "<favourites/>\n"}});
    QCOMPARE(runWithFolder(rig, "restoreButton_clicked", folder), (QStringList{restoreQuestion(), restoreComplete()}));
    // SPMC's data byte for byte as backed up; the app's own files, stock
    // Kodi's data and everything else as they were; no .kodi made for it.
    compareTrees(saved, rig.storage());
    compareTrees(backup, treeOf(rig.host(spmcData)));
}

// Stock Kodi's redirect names Kodi's folder on the card; the SPMC record's
// thumbnails are SPMC's own, and SPMC need not be installed for them.
void TstE2eKodiLocation::spmcThumbnailsBesideKodisRedirect()
{
    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    useSpmcRecord(rig, false);
    const QString kodiOnCard = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");
    const Tree thumbnails{{QStringLiteral("userdata/Thumbnails/0/0a1b2c3d.jpg"), binaryBytes(2048, 3)},
                          {QStringLiteral("userdata/Database/Textures13.db"), binaryBytes(4096, 4)},
                          {QStringLiteral("userdata/Database/MyVideos119.db"), binaryBytes(4096, 5)}};
    writeDeviceTree(*rig.device, kodiOnCard + QStringLiteral("/files/.kodi"), thumbnails);
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirectLine(kodiOnCard)));
    writeDeviceTree(*rig.device, spmcData, thumbnails);
    const Tree before = rig.storage();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("on_actiondelthumb_triggered");

    QCOMPARE(seenDialogs(answers), (QStringList{QStringLiteral("question:  | Delete Thumbnails?") + yesNo,
                                                QStringLiteral("information:  | Thumnails deleted") + ok}));
    Tree expected = without(before, storageKey(spmcData) + QStringLiteral("/userdata/Thumbnails"));
    expected.remove(storageKey(spmcData) + QStringLiteral("/userdata/Database/Textures13.db"));
    compareTrees(expected, rig.storage());
}

void TstE2eKodiLocation::redirectCheckWithoutAnAnswer_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("cut");  // the command whose answer is lost
    QTest::addColumn<bool>("drop");    // the connection goes with it
    QTest::addColumn<QString>("box");

    const QString unknown = QStringLiteral("The device did not answer whether /sdcard/xbmc_env.properties points Kodi at "
                                           "another folder, so it is not known where Kodi's data for org.xbmc.kodi is. "
                                           "Nothing was changed.");
    QTest::newRow("Write XML, the cat answer cut") << "cacheButton_clicked" << "cat /sdcard/xbmc_env.properties" << false
                                                    << unknown;
    QTest::newRow("backup, the connection gone at the check")
        << "backupButton_clicked" << "ls /sdcard/xbmc_env.properties" << true << unknown;
    QTest::newRow("create, the cat answer cut") << "on_actionCreate_kodi_data_triggered"
                                                << "cat /sdcard/xbmc_env.properties" << false
                                                << QStringLiteral("The device did not answer whether "
                                                                  "/sdcard/xbmc_env.properties points Kodi at another "
                                                                  "folder. Nothing was changed.");
}

// Kodi was moved to the card and the old internal copy kept; the redirect
// check gets no answer: the action stops before it touches either copy.
void TstE2eKodiLocation::redirectCheckWithoutAnAnswer()
{
    QFETCH(QString, slot);
    QFETCH(QString, cut);
    QFETCH(bool, drop);
    QFETCH(QString, box);

    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    const QString onTheCard = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");
    writeDeviceTree(*rig.device, onTheCard + QStringLiteral("/files/.kodi"), kodiFiles("card"));
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), kodiFiles("stale"));
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirectLine(onTheCard)));
    const Tree before = rig.storage();
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(rig.device->cutShell(cut, QString(), drop), qPrintable(rig.device->error()));

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run(slot.toLatin1().constData());

    QCOMPARE(seenDialogs(answers), QStringList{critical(box)});
    QCOMPARE(serviceRecords(*rig.device, QStringLiteral("fault")).value(0).value(QStringLiteral("fault")).toString(),
             QStringLiteral("cut_shell"));
    QVERIFY(choosers.requests.isEmpty());
    QCOMPARE(kodiTransfers(*rig.device), QStringList());
    compareTrees(before, rig.storage());
}

void TstE2eKodiLocation::anotherPackagesRedirect_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("kind");  // where the card keeps Kodi's data
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("yes");

    QTest::newRow("scoped, restore, No") << "androidtv11" << "kodi_data/" << "restoreButton_clicked" << false;
    QTest::newRow("scoped, create, No") << "androidtv11" << "kodi_data/" << "on_actionCreate_kodi_data_triggered"
                                        << false;
    QTest::newRow("scoped, move, No") << "androidtv11" << "kodi_data/" << "mvdataButton_clicked" << false;
    QTest::newRow("older device, restore, No") << "sdcard0" << "Android/data/" << "restoreButton_clicked" << false;
    QTest::newRow("older device, restore, Yes") << "sdcard0" << "Android/data/" << "restoreButton_clicked" << true;
}

// Stock Kodi's data is on the card, and the redirect file points Kodi at it.
// The SPMC record's actions ask before they change that file; No changes
// nothing, Yes restores SPMC's data into SPMC's own folder.
void TstE2eKodiLocation::anotherPackagesRedirect()
{
    QFETCH(QString, profile);
    QFETCH(QString, kind);
    QFETCH(QString, slot);
    QFETCH(bool, yes);

    Rig rig;
    startRig(rig, profile);
    if (QTest::currentTestFailed())
        return;
    useSpmcRecord(rig, true);
    const QString kodiOnCard = volume + QLatin1Char('/') + kind + QStringLiteral("org.xbmc.kodi");
    writeDeviceTree(*rig.device, kodiOnCard + QStringLiteral("/files/.kodi"), kodiFiles("stock Kodi"));
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirectLine(kodiOnCard)));
    writeDeviceTree(*rig.device, spmcData, kodiFiles("spmc"));
    const Tree before = treeOf(rig.device->deviceRoot() + QStringLiteral("/storage"));
    const Tree kodiBefore = treeOf(rig.host(kodiOnCard));
    const Tree backup = kodiFiles("spmc backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/spmc");
    writePcTree(folder, backup);
    const int commandsBefore = rig.device->shellCommands().size();

    ChooserAnswers choosers;
    choosers.answer(folder);
    ModalAnswerer answers;
    if (slot == QLatin1String("mvdataButton_clicked"))
        answers.expect(moveTo(volume, 1));
    answers.expect(ModalAnswerer::press(yes ? QMessageBox::Yes : QMessageBox::No));
    if (yes) {
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    }
    rig.run(slot.toLatin1().constData());

    const QStringList shown = seenDialogs(answers);
    QVERIFY2(shown.contains(takeoverQuestion(kodiOnCard, spmc)), qPrintable(shown.join(QLatin1Char('\n'))));
    // Stock Kodi's data is never SPMC's to touch.
    compareTrees(kodiBefore, treeOf(rig.host(kodiOnCard)));
    if (!yes) {
        QCOMPARE(shown.last(), takeoverQuestion(kodiOnCard, spmc));
        QVERIFY(rig.env->logLines().contains(
            QStringLiteral("127.0.0.1: /sdcard/xbmc_env.properties kept for org.xbmc.kodi, nothing changed")));
        for (const QString &command : rig.device->shellCommands().mid(commandsBefore)) {
            if (command.contains(QLatin1String("test.txt")))
                continue;  // the scoped storage check's own file
            for (const char *changing : {"rm ", "mv ", "mkdir ", "cp ", "echo xbmc.data="})
                QVERIFY2(!command.contains(QLatin1String(changing)), qPrintable(command));
        }
        compareTrees(before, treeOf(rig.device->deviceRoot() + QStringLiteral("/storage")));
        return;
    }
    // The user let SPMC have the file: SPMC's own internal folder needs none.
    QCOMPARE(shown.last(), restoreComplete());
    QVERIFY(!QFileInfo::exists(rig.host(redirectFile)));
    compareTrees(backup, filesBelow(treeOf(rig.host(spmcData))));
}

void TstE2eKodiLocation::moveRedirectStepCut_data()
{
    QTest::addColumn<bool>("readable");  // the redirect file can be read once the device is back
    QTest::newRow("answer lost, the device back at once") << true;
    QTest::newRow("the redirect file unreadable afterwards") << false;
}

// The move's last step, moving the new redirect file over the old one, runs
// but its answer is lost with the connection.
void TstE2eKodiLocation::moveRedirectStepCut()
{
    QFETCH(bool, readable);

    Rig rig;
    startRig(rig, QStringLiteral("androidtv11"));
    if (QTest::currentTestFailed())
        return;
    const QString onTheCard = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");
    const Tree data = kodiFiles("internal");
    writeDeviceTree(*rig.device, scopedBase + QStringLiteral("/files/.kodi"), data);
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirectLine(scopedBase)));
    const QString step = QStringLiteral("mv -f /sdcard/xbmc_env.properties.new");
    const QString fresh = rig.host(redirectFile + QStringLiteral(".new"));
    QVERIFY2(rig.device->hold(step), qPrintable(rig.device->error()));
    rig.device->whenHeld([&] {
        QVERIFY2(rig.device->cutShell(step, QString(), true), qPrintable(rig.device->error()));
        if (!readable)
            QVERIFY(::chmod(QFile::encodeName(fresh).constData(), 0) == 0);
        QVERIFY2(rig.device->release(), qPrintable(rig.device->error()));
    });

    QStringList shown;
    {
        ModalAnswerer answers;
        answers.expect(moveTo(volume, 1));
        if (readable)
            answers.expect(ModalAnswerer::press(QMessageBox::No));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("mvdataButton_clicked");
        shown = seenDialogs(answers);
    }

    QCOMPARE(serviceRecords(*rig.device, QStringLiteral("fault")).last().value(QStringLiteral("drop")).toBool(), true);
    // The move went through: Kodi reads the card.
    QCOMPARE(rig.storage().value(storageKey(redirectFile)), redirectLine(onTheCard));
    compareTrees(data, filesBelow(rig.storage(), storageKey(onTheCard) + QStringLiteral("/files/.kodi")));
    if (readable) {
        QCOMPARE(shown, (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                                    QStringLiteral("question:  | Erase ") + scopedBase + QLatin1Char('?')
                                                        + yesNo,
                                                    QStringLiteral("information:  | Data copy complete") + ok}));
        return;
    }
    QCOMPARE(shown,
             (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                          critical(QStringLiteral("It is not known whether Kodi now uses ") + onTheCard
                                   + QStringLiteral(" or still ") + scopedBase
                                   + QStringLiteral(": the device did not answer when /sdcard/xbmc_env.properties was "
                                                    "written and read back. Both folders hold Kodi's data; see which "
                                                    "one /sdcard/xbmc_env.properties names before you move again. See "
                                                    "log."))}));

    // The user moves again the same way: the card Kodi uses now is not
    // overwritten with the older internal copy.
    ownAsStorage(rig.host(redirectFile), 0660);
    writeDeviceTree(*rig.device, onTheCard + QStringLiteral("/files/.kodi"),
                    {{QStringLiteral("userdata/guisettings.xml"), "<settings>newer</settings>\n"}});
    const Tree before = rig.storage();
    ModalAnswerer again;
    again.expect(moveTo(volume, 1));
    again.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");
    QCOMPARE(seenDialogs(again),
             (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                          critical(QStringLiteral("Kodi's data already lives in ") + onTheCard
                                   + QStringLiteral(": it is the same folder as ") + onTheCard
                                   + QStringLiteral(". Nothing was moved."))}));
    compareTrees(before, rig.storage());
}

void TstE2eKodiLocation::moveBackRedirectRemovalCut_data()
{
    QTest::addColumn<bool>("told");  // the device then answers whether the file stands
    QTest::newRow("answer lost, the device back at once") << true;
    QTest::newRow("no answer to the check either") << false;
}

// Back to Kodi's own internal folder, the move removes the redirect file; the
// removal runs but its answer is lost with the connection.
void TstE2eKodiLocation::moveBackRedirectRemovalCut()
{
    QFETCH(bool, told);

    Rig rig;
    startRig(rig, QStringLiteral("sdcard0"));
    if (QTest::currentTestFailed())
        return;
    const QString onTheCard = volume + QStringLiteral("/Android/data/org.xbmc.kodi");
    writeDeviceTree(*rig.device, onTheCard + QStringLiteral("/files/.kodi"), kodiFiles("card"));
    QVERIFY(writeDeviceFile(rig.host(redirectFile), redirectLine(onTheCard)));
    const Tree card = treeOf(rig.host(onTheCard + QStringLiteral("/files/.kodi")));
    const QString removal = QStringLiteral("rm -f ") + redirectFile;
    // The removal is held (the redirect check at the start also lists the
    // file), then cut, and the check after it as well when the device tells nothing.
    QVERIFY2(rig.device->hold(removal), qPrintable(rig.device->error()));
    rig.device->whenHeld([&] {
        QVERIFY2(rig.device->cutShell(removal, QString(), true), qPrintable(rig.device->error()));
        QVERIFY2(rig.device->release(), qPrintable(rig.device->error()));
        if (told)
            return;
        QVERIFY2(rig.device->hold(QStringLiteral("ls ") + redirectFile), qPrintable(rig.device->error()));
        rig.device->whenHeld([&] {
            QVERIFY2(rig.device->cutShell(QStringLiteral("ls ") + redirectFile), qPrintable(rig.device->error()));
            QVERIFY2(rig.device->release(), qPrintable(rig.device->error()));
        });
    });

    ModalAnswerer answers;
    answers.expect(moveTo(volume, 2));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    if (told)
        answers.expect(ModalAnswerer::press(QMessageBox::No));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");

    QList<QJsonObject> cuts;
    for (const QJsonObject &fault : serviceRecords(*rig.device, QStringLiteral("fault"))) {
        if (fault.value(QStringLiteral("fault")).toString() == QLatin1String("cut_shell"))
            cuts << fault;
    }
    QCOMPARE(cuts.size(), told ? 1 : 2);
    QCOMPARE(cuts.first().value(QStringLiteral("drop")).toBool(), true);
    // The file went: Kodi reads the copy in its own folder.
    QVERIFY(!QFileInfo::exists(rig.host(redirectFile)));
    compareTrees(card, treeOf(rig.host(stockData)));
    compareTrees(card, treeOf(rig.host(onTheCard + QStringLiteral("/files/.kodi"))));
    if (!told) {
        QCOMPARE(seenDialogs(answers),
                 (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                              QStringLiteral("question:  | Kodi data already exists. Overwrite?") + yesNo,
                              critical(QStringLiteral("It is not known whether Kodi now uses ") + stockData.left(stockData.indexOf(QStringLiteral("/files")))
                                       + QStringLiteral(" or still ") + onTheCard
                                       + QStringLiteral(": the device did not answer when /sdcard/xbmc_env.properties "
                                                        "was removed and looked for. Both folders hold Kodi's data; see "
                                                        "whether /sdcard/xbmc_env.properties is still there before you "
                                                        "move again. See log."))}));
        return;
    }
    QCOMPARE(seenDialogs(answers),
             (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                          QStringLiteral("question:  | Kodi data already exists. Overwrite?") + yesNo,
                          QStringLiteral("question:  | Erase ") + onTheCard + QLatin1Char('?') + yesNo,
                          QStringLiteral("information:  | Data copy complete") + ok}));
}

// A new device: the program's busybox is not on it yet, and there is no card.
// Each action makes sure of busybox before it lists the volumes.
void TstE2eKodiLocation::noBusyboxAndNoCard()
{
    Rig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    const QString busybox = rig.host(QStringLiteral("/data/local/tmp/vantrel/busybox"));
    QVERIFY(!QFileInfo::exists(busybox));

    // Kodi has no data yet: the restore offers no chooser for /sdcard alone.
    withoutKodisOwnFolder(rig);
    const Tree backup = kodiFiles("backup");
    const QString folder = rig.env->home() + QStringLiteral("/backups/kodi1");
    writePcTree(folder, backup);
    QCOMPARE(runWithFolder(rig, "restoreButton_clicked", folder), (QStringList{restoreQuestion(), restoreComplete()}));
    compareTrees(backup, filesBelow(treeOf(rig.host(stockData))));

    QVERIFY(QFile::remove(busybox));
    const Tree before = rig.storage();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");
    QCOMPARE(seenDialogs(answers), QStringList{critical(QStringLiteral("No external devices found"))});
    QVERIFY(QFileInfo::exists(busybox));
    compareTrees(before, rig.storage());
    for (const QString &command : rig.device->shellCommands())
        QVERIFY2(!command.contains(QLatin1String("not found")), qPrintable(command));
}

QTEST_MAIN(TstE2eKodiLocation)
#include "tst_e2e_kodilocation.moc"
