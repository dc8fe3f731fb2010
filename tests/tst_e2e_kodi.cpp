// Kodi's data end to end on the Android 11 box (scoped storage, removable volume
// ABCD-1234), through the real adb client: create the data area, back it up,
// restore it, move it to the volume and back up what Kodi uses there, move it
// back, measure it, and the settings files. The steps run in order on one
// device and one window.
#include "core/config.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "e2efixture.h"

#include <QComboBox>
#include <QImage>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTextBrowser>
#include <QVariant>

#include <memory>

using namespace kodidevice;

namespace {

const QString address = QStringLiteral("127.0.0.1");
const QString package = QStringLiteral("org.xbmc.kodi");
// The package's folder under kodi_data on internal storage; Kodi's own files sit two levels
// further down, as dataDir builds.
const QString internalBase = QStringLiteral("/sdcard/kodi_data/org.xbmc.kodi");
const QString volume = QStringLiteral("/storage/ABCD-1234");
// Repeats internalBase's layout on the removable volume, so dataDir and redirectLine work on
// either base unchanged.
const QString volumeBase = volume + QStringLiteral("/kodi_data/org.xbmc.kodi");
// The file whose single line tells where Kodi's data is; redirect() reads it after each step that
// moves or makes the data, to check where it points.
const QString redirectFile = QStringLiteral("/sdcard/xbmc_env.properties");
// The tail of every information box's recorded text: its one button, written as the answerer
// records it.
const QString ok = QStringLiteral(" [OK]");

// Gives a device path: dataDir(internalBase) is "/sdcard/kodi_data/org.xbmc.kodi/files/.kodi", so
// callers wrap it in host() to reach the copy on this machine.
QString dataDir(const QString &base)
{
    return base + QStringLiteral("/files/.kodi");
}

// Points at the files folder, not at .kodi inside it, and ends with a newline; the comparisons are
// exact, so for internalBase the file must hold just
// "xbmc.data=/sdcard/kodi_data/org.xbmc.kodi/files\n".
QString redirectLine(const QString &base)
{
    return QStringLiteral("xbmc.data=") + base + QStringLiteral("/files\n");
}

// A file that cannot be opened reads as "<missing>", so an absent file never compares equal to an
// empty one and a failed comparison shows why.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// QtTest runs the private slots in the order declared, and each step starts from what the one
// before left: backupFolder and volumeBackup are set by earlier steps and read by later ones, and
// editXmlSettings expects the advancedsettings.xml that writeCacheSettings wrote. A slot run on
// its own therefore meets empty folders and missing files.
class TstE2eKodi : public QObject, private E2eRig
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void createDataArea();
    void backupToPc();
    void restoreWhereKodiReadsItsData();
    void moveToVolumeKeepingTheSource();
    void backupFollowsTheMove();
    void moveBackToInternal();
    void measureUsage();
    void writeCacheSettings();
    void editXmlSettings();
    void pushSplashAndKeymap();
    void deleteThumbnails();
    void openKodiLog();

private:
    // Reads through host(), so an absent redirect file gives "<missing>" rather than an empty
    // string.
    QString redirect() const { return QString::fromUtf8(readAll(host(redirectFile))); }

    // Set by backupToPc; restoreWhereKodiReadsItsData restores from it and
    // moveToVolumeKeepingTheSource compares both copies of the data with it.
    QString backupFolder;
    // Set by backupFollowsTheMove; after moveBackToInternal the internal area must equal it.
    QString volumeBackup;
};

void TstE2eKodi::initTestCase()
{
    // The androidtv11 profile with busybox; on failure, failure holds the reason.
    QVERIFY2(start(QStringLiteral("androidtv11"), {}, WithBusybox), qPrintable(failure));
    // The row goes straight into the database with isusb 0 and the emulator's port, then the table
    // is reloaded so it becomes row 0 and is made current before the connect.
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb, xbmcpackage, data_root) "
                                  "VALUES ('Living room box', ?, ?, 0, ?, '/sdcard/')"));
    insert.addBindValue(address);
    insert.addBindValue(QString::number(device->port()));
    insert.addBindValue(package);
    QVERIFY(insert.exec());
    window->loadDeviceTableX(window->deviceTable);
    window->deviceTable->setCurrentCell(0, 0);

    ModalAnswerer answers;
    run("connButton_clicked");
    // Connecting must show no box at all; any that appears is printed in the failure message.
    QVERIFY2(answers.shown().isEmpty(), qPrintable(seenDialogs(answers).join('\n')));
    // Column 2 holds the row's connection state.
    QCOMPARE(window->deviceTable->item(0, 2)->text(), QStringLiteral("Connected"));

    QVERIFY2(busyboxInstalled(), qPrintable(failure));
    // The tool pushed to the device must be byte for byte the host's /bin/busybox.
    QCOMPARE(readAll(host(QStringLiteral("/data/local/tmp/vantrel/busybox"))), readAll(QStringLiteral("/bin/busybox")));
}

void TstE2eKodi::cleanupTestCase()
{
    stop();
}

void TstE2eKodi::createDataArea()
{
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("on_actionCreate_kodi_data_triggered");
    QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("information:  | Kodi data area created") + ok});
    QVERIFY(QFileInfo(host(dataDir(internalBase))).isDir());
    QCOMPARE(redirect(), redirectLine(internalBase));
    // The emulated device keeps app-op grants as files; "allow" here shows Create granted Kodi
    // MANAGE_EXTERNAL_STORAGE.
    QCOMPARE(readAll(host(QStringLiteral("/data/.emulator/appops/org.xbmc.kodi:MANAGE_EXTERNAL_STORAGE"))),
             QByteArray("allow"));

    // Kodi's first start fills the new area: its usual files, a binary database,
    // a name with a blank and an accent, an empty file and empty folders.
    const QString source = host(QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi"));
    const QString target = host(dataDir(internalBase));
    // Keys ending in '/' stand for folders; they are made on their own, with the slash chopped, so
    // empty folders exist too, while the other keys are written as files with their bytes.
    const QMap<QString, QByteArray> profileFiles = treeOf(source);
    QVERIFY(profileFiles.contains(QStringLiteral("userdata/sources.xml")));
    for (auto it = profileFiles.cbegin(); it != profileFiles.cend(); ++it) {
        if (it.key().endsWith('/'))
            makeDeviceFolder(target + '/' + it.key().chopped(1));
        else
            QVERIFY(writeDeviceFile(target + '/' + it.key(), it.value()));
    }
    // 300000 bytes made from seed 7; restore deletes and brings it back, and deleteThumbnails
    // checks the same bytes survive.
    QVERIFY(writeDeviceFile(target + QStringLiteral("/userdata/Database/MyVideos119.db"), binaryBytes(300000, 7)));
    QVERIFY(writeDeviceFile(target + QStringLiteral("/userdata/playlists/video/Abend am Fluss \u00e9t\u00e9.xsp"),
                            QStringLiteral("<smartplaylist>\u00e9t\u00e9</smartplaylist>\n").toUtf8()));
    QVERIFY(writeDeviceFile(target + QStringLiteral("/userdata/addon_data/empty.txt"), QByteArray()));
    QVERIFY(writeDeviceFile(target + QStringLiteral("/addons/plugin.video.demo/addon.xml"), "<addon id=\"demo\"/>\n"));
}

void TstE2eKodi::backupToPc()
{
    // The backup saves the area Create made and Kodi now uses, not the older
    // data in Android/data, and asks for no volume: the redirect file says where.
    backupFolder = env->home() + QStringLiteral("/backups/kodi1");
    QVERIFY(QDir().mkpath(backupFolder));
    // The chooser is answered with backupFolder, and exactly one chooser request is expected
    // below.
    ChooserAnswers choosers;
    choosers.answer(backupFolder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("backupButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("question: Backup | Backup to ") + backupFolder
                                    + QStringLiteral(" for 127.0.0.1? [Yes,No]"),
                                QStringLiteral("information:  | Backup complete for 127.0.0.1") + ok,
                            }));
    QCOMPARE(choosers.requests.size(), 1);
    QCOMPARE(choosers.requests[0].caption, QStringLiteral("Choose Backup Destination for 127.0.0.1"));
    const QString difference = treeDifference(host(dataDir(internalBase)), backupFolder);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The Android/data tree must differ from the backup, so a backup taken from there would fail
    // this step.
    QVERIFY(!treeDifference(host(QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi")), backupFolder).isEmpty());
    // The config keeps the parent of the chosen folder, env->home() + "/backups", which is where
    // the restore's chooser opens later.
    QCOMPARE(readConfigObject(configFilePath(env->settingsDir())).value(QStringLiteral("backup")).toString(),
             env->home() + QStringLiteral("/backups"));
}

void TstE2eKodi::restoreWhereKodiReadsItsData()
{
    // The device's data changes after the backup, and Kodi is running.
    const QString internal = host(dataDir(internalBase));
    // Three changes after the backup, a rewritten file, a deleted database and an added file; the
    // restore must undo all three, since the area must then equal the backup.
    QVERIFY(writeDeviceFile(internal + QStringLiteral("/userdata/guisettings.xml"), "<settings version=\"3\"/>\n"));
    QVERIFY(QFile::remove(internal + QStringLiteral("/userdata/Database/MyVideos119.db")));
    QVERIFY(writeDeviceFile(internal + QStringLiteral("/userdata/favourites.xml"), "<favourites/>\n"));
    const QString stock = host(QStringLiteral("/sdcard/Android/data/org.xbmc.kodi"));
    // Snapshot of the older data, compared after the restore to show it was left untouched.
    const QMap<QString, QByteArray> stockBefore = treeOf(stock);
    device->adb({QStringLiteral("shell"), QStringLiteral("am start -n org.xbmc.kodi/.Splash")});
    // The emulated device marks a running package with this file; its removal at the end shows the
    // first Yes stopped Kodi.
    QVERIFY(QFileInfo::exists(host(QStringLiteral("/data/.emulator/running/org.xbmc.kodi"))));

    ChooserAnswers choosers;
    choosers.answer(backupFolder);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    // The first Yes answers the stop question, the second the overwrite question.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("restoreButton_clicked");

    // The redirect file names Kodi's data: no question about it, no volume to choose.
    QCOMPARE(seenDialogs(answers),
             (QStringList{
                 QStringLiteral("question: Stop Kodi | Cannot restore while Kodi is running on 127.0.0.1.\n"
                                " Stop org.xbmc.kodi? [Yes,No]"),
                 QStringLiteral("question: Restore | Restore this backup to 127.0.0.1? This will overwrite existing "
                                "Kodi data. [Yes,No]"),
                 QStringLiteral("information:  | Restore complete for 127.0.0.1") + ok,
             }));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("/data/.emulator/running/org.xbmc.kodi"))));
    QCOMPARE(choosers.requests.value(0).caption, QStringLiteral("Choose Backup Folder for 127.0.0.1"));
    // The chooser opens in the folder backupToPc saved in the config.
    QCOMPARE(choosers.requests.value(0).dir, env->home() + QStringLiteral("/backups"));
    const QString difference = treeDifference(backupFolder, internal);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(redirect(), redirectLine(internalBase));
    // The older data in Android/data was not the restore's target.
    QVERIFY(treeDifference(stockBefore, treeOf(stock)).isEmpty());
}

void TstE2eKodi::moveToVolumeKeepingTheSource()
{
    QStringList volumes;
    ModalAnswerer answers;
    // Picks row 0 of the volume list after dataButton1, then OK; the list's entries are collected
    // into volumes.
    answers.expect(pickRow(QStringLiteral("listDirectories1"), 0, {QStringLiteral("dataButton1"), QStringLiteral("okButton")},
                           &volumes));
    // No to erasing keeps the internal copy, which the next step treats as stale and
    // moveBackToInternal overwrites.
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("mvdataButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                QStringLiteral("question:  | Erase /sdcard/kodi_data/org.xbmc.kodi? [Yes,No]"),
                                QStringLiteral("information:  | Data copy complete") + ok,
                            }));
    // Only the one removable volume is offered.
    QCOMPARE(volumes, QStringList{volume});
    const QString difference = treeDifference(backupFolder, host(dataDir(volumeBase)));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The source stays equal to the backup, proving the No left it in place.
    QVERIFY(treeDifference(backupFolder, host(dataDir(internalBase))).isEmpty());
    QCOMPARE(redirect(), redirectLine(volumeBase));
}

void TstE2eKodi::backupFollowsTheMove()
{
    // Kodi runs from the card for weeks; the copy left on the internal storage
    // is stale. The backup saves what Kodi uses.
    const QString card = host(dataDir(volumeBase));
    // Changes made only on the card, so a backup taken from the stale internal copy would differ
    // from it.
    QVERIFY(writeDeviceFile(card + QStringLiteral("/userdata/guisettings.xml"), "<settings version=\"4\"/>\n"));
    QVERIFY(writeDeviceFile(card + QStringLiteral("/userdata/Database/MyMusic82.db"), binaryBytes(120000, 11)));
    volumeBackup = env->home() + QStringLiteral("/backups/kodi2");
    QVERIFY(QDir().mkpath(volumeBackup));
    ChooserAnswers choosers;
    choosers.answer(volumeBackup);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("backupButton_clicked");

    // Only the second box is checked; the first is the same question backupToPc checked.
    QCOMPARE(seenDialogs(answers).value(1), QStringLiteral("information:  | Backup complete for 127.0.0.1") + ok);
    const QString difference = treeDifference(card, volumeBackup);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TstE2eKodi::moveBackToInternal()
{
    QStringList volumes;
    ModalAnswerer answers;
    // dataButton2 picks the move back to internal storage.
    answers.expect(pickRow(QStringLiteral("listDirectories1"), 0, {QStringLiteral("dataButton2"), QStringLiteral("okButton")},
                           &volumes));
    // The internal copy kept by the earlier No makes the move ask to overwrite it; the second Yes
    // erases the card's copy.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("mvdataButton_clicked");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                QStringLiteral("question:  | Kodi data already exists. Overwrite? [Yes,No]"),
                                QStringLiteral("question:  | Erase /storage/ABCD-1234/kodi_data/org.xbmc.kodi? [Yes,No]"),
                                QStringLiteral("information:  | Data move complete") + ok,
                            }));
    QCOMPARE(volumes, QStringList{volume});
    // The card's data replaces the stale internal copy.
    const QString difference = treeDifference(volumeBackup, host(dataDir(internalBase)));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Only the package's own folder goes; kodi_data stays for other packages.
    QVERIFY(!QFileInfo::exists(host(volumeBase)));
    QVERIFY(QFileInfo(host(volume + QStringLiteral("/kodi_data"))).isDir());
    QCOMPARE(redirect(), redirectLine(internalBase));
}

void TstE2eKodi::measureUsage()
{
    // A file of the user's in the working folder is none of the usage's business.
    const QString workingFolder = QDir::currentPath();
    // The working folder is set to home with a temp.txt in it, which the usage action must leave
    // as it was; the old folder is restored at the end.
    QVERIFY(QDir::setCurrent(env->home()));
    QFile own(QStringLiteral("temp.txt"));
    QVERIFY(own.open(QIODevice::WriteOnly) && own.write("the user's own\n") > 0);
    own.close();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("on_actionKodi_data_usage_triggered");

    // The usage measures the package folder that holds the data Kodi uses: on
    // this scoped device the one in kodi_data, where the redirect file points.
    const QString du = device->adb({QStringLiteral("shell"), QStringLiteral("du -sh ") + internalBase});
    // du prints the size, a tab, then the path, so the text before the tab, such as "1.2M", is
    // what the box must show.
    const QString size = du.left(du.indexOf('\t'));
    QVERIFY2(size.endsWith('K') || size.endsWith('M'), qPrintable(du));
    const QString stock = device->adb({QStringLiteral("shell"), QStringLiteral("du -sh /sdcard/Android/data/org.xbmc.kodi")});
    // The stock folder measures differently, so a box showing the wrong folder's size fails the
    // comparison below.
    QVERIFY2(stock.left(stock.indexOf('\t')) != size, qPrintable(stock));
    // Two spaces follow the colon in the box's text.
    QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("information: Kodi Data | Kodi data size:  ") + size + ok});
    QCOMPARE(readAll(env->home() + QStringLiteral("/temp.txt")), QByteArray("the user's own\n"));
    QVERIFY(QDir::setCurrent(workingFolder));
}

void TstE2eKodi::writeCacheSettings()
{
    const QString deviceFile = host(dataDir(internalBase) + QStringLiteral("/userdata/advancedsettings.xml"));
    // Builds an answer that clicks the preset, then the write button, each via clickLater on the
    // open dialog.
    const auto answerCache = [](const QString &preset) {
        return ModalAnswerer::run([preset](QWidget *dialog) {
            clickLater(dialog, preset);
            clickLater(dialog, QStringLiteral("writecxml"));
        });
    };
    {
        ModalAnswerer answers;
        answers.expect(answerCache(QStringLiteral("cpreset2")));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        run("cacheButton_clicked");
        QCOMPARE(seenDialogs(answers).value(1), QStringLiteral("information:  | advancedsettings.xml written") + ok);
    }
    // Preset 2's file: memorysize 104857600 is 100 × 1048576 bytes, with buffermode 1 and
    // readfactor 1.
    const QByteArray first = "<advancedsettings>\n  <cache>\n    <buffermode>1</buffermode>\n"
                             "    <memorysize>104857600</memorysize>\n    <readfactor>1</readfactor>\n"
                             "  </cache>\n</advancedsettings>\n";
    QCOMPARE(readAll(deviceFile), first);

    // A second write keeps the first file as ".old".
    ModalAnswerer answers;
    answers.expect(answerCache(QStringLiteral("cpreset1")));
    // Yes answers the overwrite question that the existing file now raises.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("cacheButton_clicked");
    QCOMPARE(seenDialogs(answers).mid(1), (QStringList{
                                       QStringLiteral("question: XML | advancedsettings.xml exists. Overwrite?\n"
                                                      "(will backup original) [Yes,No]"),
                                       QStringLiteral("information:  | advancedsettings.xml written") + ok,
                                   }));
    QCOMPARE(readAll(deviceFile + QStringLiteral(".old")), first);
    // Preset 1 writes memorysize 0 and readfactor 10.
    QVERIFY(readAll(deviceFile).contains("<memorysize>0</memorysize>\n    <readfactor>10</readfactor>"));
}

void TstE2eKodi::editXmlSettings()
{
    const QString userdata = dataDir(internalBase) + QStringLiteral("/userdata/");
    const QByteArray original = readAll(host(userdata + QStringLiteral("sources.xml")));
    // Text with an accent, an ampersand, quotes and $HOME; the byte comparison below requires it
    // to land literally, in UTF-8, with nothing expanded.
    const QString added = QStringLiteral("<!-- caf\u00e9 & \"$HOME\" -->\n");
    QStringList files;
    QString shownText;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&files](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("flistWidget"));
        for (int i = 0; i < list->count(); ++i) {
            files << list->item(i)->text();
            if (files.last().endsWith(QLatin1String("/sources.xml")))
                list->setCurrentRow(i);
        }
        clickLater(dialog, QStringLiteral("selectButton"));
    }));
    // The editor must first show the file as it is; the added line goes at the end, then Save.
    answers.expect(ModalAnswerer::run([&shownText, added](QWidget *dialog) {
        auto *browser = dialog->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        shownText = browser->toPlainText();
        browser->moveCursor(QTextCursor::End);
        browser->insertPlainText(added);
        clickLater(dialog, QStringLiteral("saveButton"));
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    run("on_actionEdit_XML_triggered");

    files.sort();
    // Exactly three names; advancedsettings.xml comes from writeCacheSettings, and its .old copy
    // is not listed.
    QCOMPARE(files, (QStringList{userdata + QStringLiteral("advancedsettings.xml"), userdata + QStringLiteral("guisettings.xml"),
                                 userdata + QStringLiteral("sources.xml")}));
    QCOMPARE(seenDialogs(answers).value(2),
             QStringLiteral("question: Save | Save ") + userdata + QStringLiteral("sources.xml? [Yes,No]"));
    QCOMPARE(shownText, QString::fromUtf8(original));
    // Edited, the text keeps the file's own line ends.
    QCOMPARE(readAll(host(userdata + QStringLiteral("sources.xml"))), original + added.toUtf8());
    // The save keeps the unedited text as sources.xml.bak.
    QCOMPARE(readAll(host(userdata + QStringLiteral("sources.xml.bak"))), original);
}

void TstE2eKodi::pushSplashAndKeymap()
{
    // File names with a blank and single quotes in them, which both actions must carry to the
    // device intact.
    const QString splash = env->appDir() + QStringLiteral("/adbfiles/splash/Kodi splash.jpg");
    const QString keymap = env->appDir() + QStringLiteral("/adbfiles/remotes/remote 'mini'.xml");
    QVERIFY(QDir().mkpath(QFileInfo(splash).path()) && QDir().mkpath(QFileInfo(keymap).path()));
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QVERIFY(image.save(splash, "JPG"));
    QFile keys(keymap);
    QVERIFY(keys.open(QIODevice::WriteOnly));
    keys.write("<keymap><global><keyboard><f1>ActivateWindow(Home)</f1></keyboard></global></keymap>\n");
    keys.close();

    ChooserAnswers choosers;
    // Choosers are answered in order: the splash for the first action, the keymap for the second.
    choosers.answer(splash);
    choosers.answer(keymap);
    ModalAnswerer answers;
    // Each push asks one question, answered Yes, then shows one box, answered OK.
    for (int i = 0; i < 2; ++i) {
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    }
    run("on_actionSplash_Screen_triggered");
    run("on_actionPush_remote_triggered");

    QCOMPARE(seenDialogs(answers), (QStringList{
                                QStringLiteral("question: Push | ") + splash + QStringLiteral(" selected. Continue? [Yes,No]"),
                                QStringLiteral("information:  | Splash screen installed.") + ok,
                                QStringLiteral("question: Push | ") + keymap + QStringLiteral(" selected. Continue? [Yes,No]"),
                                QStringLiteral("information:  | Remote xml installed.") + ok,
                            }));
    QCOMPARE(choosers.requests.value(0).caption, QStringLiteral("Choose splash screen file"));
    QCOMPARE(choosers.requests.value(1).caption, QStringLiteral("Choose remote xml file"));
    // Both follow the redirect file to the data in use.
    QCOMPARE(readAll(host(dataDir(internalBase) + QStringLiteral("/media/splash.png"))), readAll(splash));
    QCOMPARE(readAll(host(dataDir(internalBase) + QStringLiteral("/userdata/keymaps/keyboard.xml"))), readAll(keymap));
}

void TstE2eKodi::deleteThumbnails()
{
    const QString userdata = host(dataDir(internalBase) + QStringLiteral("/userdata"));
    // A thumbnail is added, and the texture database, which must already exist, is checked for, so
    // that both removals below show an effect.
    QVERIFY(writeDeviceFile(userdata + QStringLiteral("/Thumbnails/0/0a1b2c3d.jpg"), binaryBytes(2048, 3)));
    QVERIFY(QFileInfo::exists(userdata + QStringLiteral("/Database/Textures13.db")));
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    run("on_actiondelthumb_triggered");

    QCOMPARE(seenDialogs(answers), (QStringList{QStringLiteral("question:  | Delete Thumbnails? [Yes,No]"),
                                         QStringLiteral("information:  | Thumnails deleted") + ok}));
    QVERIFY(!QFileInfo::exists(userdata + QStringLiteral("/Thumbnails")));
    QVERIFY(!QFileInfo::exists(userdata + QStringLiteral("/Database/Textures13.db")));
    // The video database keeps the 300000 bytes written in createDataArea.
    QCOMPARE(readAll(userdata + QStringLiteral("/Database/MyVideos119.db")), binaryBytes(300000, 7));
}

void TstE2eKodi::openKodiLog()
{
    // The log on the device must hold "Starting Kodi", so the comparison below is with real
    // content.
    const QByteArray log = readAll(host(dataDir(internalBase) + QStringLiteral("/temp/kodi.log")));
    QVERIFY(log.contains("Starting Kodi"));
    QString shown;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&shown](QWidget *dialog) {
        shown = dialog->findChild<QTextBrowser *>()->toPlainText();
        // The reject is queued, so it runs once the dialog's own event loop starts, after its text
        // was read.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }));
    run("on_actionView_Kodi_Log_triggered");
    // Exactly one dialog appears, of class klogDialog.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].className, QStringLiteral("klogDialog"));
    // The dialog shows the whole file as UTF-8 text.
    QCOMPARE(shown, QString::fromUtf8(log));
}

QTEST_MAIN(TstE2eKodi)
#include "tst_e2e_kodi.moc"
