// Kodi's settings files, splash image and keymap, and busybox, pushed into
// folders the device refuses (read-only, or full), end to end through the real
// adb client on a current shell and on one without shell_v2. adb prints its
// summary, "bytes" and all, after a refused push too: each action must show its
// failure box, never its success text, and leave the device's files as they were.
#include "e2efixture.h"
#include "tests/e2efilemanager.h"
#include "core/platform.h"
#include "tests/kodidevicefiles.h"

#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace kodidevice;

namespace {

// Drives the main window's slots by name through a rig built on E2eRig. Each modal dialog is
// answered in the order it was queued on a ModalAnswerer, and each file chooser from a
// ChooserAnswers. The tests then check the box texts seen, the log, and the device's files read
// through their host paths. Rig's refuse and allow turn one device folder read-only or full,
// depending on its readOnly flag, so one data-driven test covers both refusals on two shell
// profiles. The other tests make the targets folders, fill a card, or drop the sync connection
// mid-push through the device's hold and whenHeld hooks. Answers are queued, and faults armed,
// before the slot that meets them runs.
const QString dataDir = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
// Kodi's userdata folder: advancedsettings.xml, sources.xml and the keymaps folder are all built
// below it.
const QString userdata = dataDir + QStringLiteral("/userdata");
// Device folder that busybox is installed in; the busybox step refuses it, then checks
// toolFolder/busybox.
const QString toolFolder = QStringLiteral("/data/local/tmp/vantrel");
// Appended to each expected critical box: seenBoxes puts a box's buttons in brackets after its
// text, and these boxes have OK alone.
const QString ok = QStringLiteral(" [OK]");

// Presses a preset and Write XML in the cache dialog.
ModalAnswerer::Action writeCache()
{
    // The action runs only when the dialog it was queued for opens. The preset is clicked before
    // Write XML, and the boxes that follow are answered by later expectations on the same
    // ModalAnswerer.
    return ModalAnswerer::run([](QWidget *dialog) {
        kodidevice::clickLater(dialog, QStringLiteral("cpreset2"));
        kodidevice::clickLater(dialog, QStringLiteral("writecxml"));
    });
}

// Picks sources.xml in Edit XML's list.
ModalAnswerer::Action pickSources()
{
    return ModalAnswerer::run([](QWidget *dialog) {
        // Every row ending in /sources.xml is made current in turn, so with several matches the
        // last stays selected. With none, the current row is left as the dialog set it.
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("flistWidget"));
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().endsWith(QLatin1String("/sources.xml")))
                list->setCurrentRow(i);
        }
        // Select is clicked whether or not a row matched.
        kodidevice::clickLater(dialog, QStringLiteral("selectButton"));
    });
}

// Adds a line to the editor's text and saves.
ModalAnswerer::Action addAndSave(const QString &added)
{
    // added is captured by value, since the action runs after addAndSave has returned.
    return ModalAnswerer::run([added](QWidget *dialog) {
        auto *browser = dialog->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        // Moving to the end first turns the insertion into an append, which is why the tests
        // expect the saved file to read as the original followed by added.
        browser->moveCursor(QTextCursor::End);
        browser->insertPlainText(added);
        kodidevice::clickLater(dialog, QStringLiteral("saveButton"));
    });
}

// Gives the marker <missing> instead of an empty array when the file cannot be opened. A compare
// against expected content therefore fails on a missing file even if that content is empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first. Returns true only when the file opened and write reported
// every byte, so a short write also fails the QVERIFY around it.
bool writePcFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The one kept folder of the scripts folder that holds `name`: that file in it.
QString keptCopy(const E2eRig &rig, const QString &name)
{
    // settingsDir is joined with no separator added, so it must end in one for these paths to
    // point inside it.
    const QString scripts = rig.env->settingsDir() + QStringLiteral("scripts/");
    QStringList found;
    // Only folders matching kept-* directly under scripts are searched, one level deep.
    for (const QString &folder : QDir(scripts).entryList({QStringLiteral("kept-*")}, QDir::Dirs)) {
        if (QFileInfo::exists(scripts + folder + QLatin1Char('/') + name))
            found << scripts + folder + QLatin1Char('/') + name;
    }
    // Exactly one match gives its path. Zero or several give text such as "<2 kept copies of
    // splash.png>", which names no file, so readAll returns <missing> and any compare using it
    // fails while showing the count.
    return found.size() == 1 ? found.first() : QStringLiteral("<%1 kept copies of %2>").arg(found.size()).arg(name);
}

// Adds to E2eRig a choice of how the device refuses writes: with readOnly true, refuse and allow
// toggle read-only; with it false, they set and clear a full state.
struct Rig : E2eRig {
    // Stays true unless a test sets it before calling refuse; refusedPushes sets it from the data
    // row.
    bool readOnly = true;

    // The device refuses writes below `path`: read-only, or full once
    // `bytesFree` more bytes are pushed.
    bool refuse(const QString &path, qint64 bytesFree = 0)
    {
        // With readOnly false and the default bytesFree of 0, the folder refuses from the first
        // byte. refusedPushes passes the size of sources.xml, so the backup fits and the later
        // push does not.
        return readOnly ? device->setReadOnly(path) : device->setFull(path, bytesFree);
    }
    // allow undoes refuse only in the same mode, so readOnly must not change between the two calls
    // on a path.
    bool allow(const QString &path) { return readOnly ? device->setReadOnly(path, false) : device->setFull(path, -1); }
    // Looks for the device file at its host path with QFileInfo, not through adb.
    bool present(const QString &devicePath) const { return QFileInfo::exists(host(devicePath)); }
};

} // namespace

// Each slot starts its own Rig and answerers; refusedPushes runs once for each row that
// refusedPushes_data adds.
class TstE2eKodiPushes : public QObject
{
    Q_OBJECT

private slots:
    void refusedPushes_data();
    void refusedPushes();
    void cacheBackupOnAFullCard();
    void targetsThatAreFolders();
    void droppedPushesPutBack();
    void droppedKeymapAndSplashPushes();
};

// Four rows: the firetv and old profiles, each paired with a read-only and a full refusal.
// refusedPushes fetches both columns by name.
void TstE2eKodiPushes::refusedPushes_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("current shell, read-only") << "firetv" << true;
    QTest::newRow("current shell, full") << "firetv" << false;
    QTest::newRow("legacy shell, read-only") << "old" << true;
    QTest::newRow("legacy shell, full") << "old" << false;
}

// Runs four actions in turn against refused folders: Write XML over an existing
// advancedsettings.xml, Edit XML on sources.xml, the splash and keymap pushes, and the busybox
// reinstall. Each check expects its failure box and unchanged device files, and each refused
// folder is allowed again before the next step.
void TstE2eKodiPushes::refusedPushes()
{
    QFETCH(QString, profile);
    QFETCH(bool, readOnly);

    Rig rig;
    // Set before start and never changed afterwards, because allow must undo refuse in the same
    // mode.
    rig.readOnly = readOnly;
    QVERIFY2(rig.start(profile, {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));

    // Cache settings over an existing file. A read-only folder refuses the
    // backup, which stops the write. A full card loses the file to adb, which
    // removes it before it receives: the backup goes back in its place.
    const QString settings = userdata + QStringLiteral("/advancedsettings.xml");
    const QByteArray oldSettings = "<advancedsettings><cache/></advancedsettings>\n";
    // The existing file makes the action ask to overwrite, which is the first box expected below.
    QVERIFY(writeDeviceFile(rig.host(settings), oldSettings));
    QVERIFY2(rig.refuse(userdata), qPrintable(rig.device->error()));
    {
        ModalAnswerer answers;
        // The same clicks as writeCache, written out in place.
        answers.expect(ModalAnswerer::run([](QWidget *dialog) {
            clickLater(dialog, QStringLiteral("cpreset2"));
            clickLater(dialog, QStringLiteral("writecxml"));
        }));
        // Yes answers the overwrite question and Ok the failure box. The seen list must hold
        // exactly these two boxes, so a success box or any extra box fails the compare.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("cacheButton_clicked");
        // readOnly picks the failure: the refused backup in read-only mode, or the refused push
        // after a backup that succeeded in full mode.
        QCOMPARE(seenBoxes(answers), (QStringList{
                                         QStringLiteral("question: XML | advancedsettings.xml exists. Overwrite?\n"
                                                        "(will backup original) [Yes,No]"),
                                         readOnly ? QStringLiteral("critical:  | advancedsettings.xml could not be "
                                                                   "backed up, so it was not overwritten: the original "
                                                                   "is kept. See log.")
                                                        + ok
                                                  : QStringLiteral("critical:  | Error pushing xml from PC to device!") + ok,
                                     }));
    }
    QVERIFY2(rig.allow(userdata), qPrintable(rig.device->error()));
    // In both modes the old content must survive byte for byte.
    QCOMPARE(readAll(rig.host(settings)), oldSettings);

    // The XML edit: read-only refuses its first push (the backup), a card with
    // room for the backup alone its second (the edited file).
    const QString sources = userdata + QStringLiteral("/sources.xml");
    // Read before refuse; its size becomes bytesFree. In full mode a same-sized backup fits, but
    // the edited file, longer by added, does not.
    const QByteArray original = readAll(rig.host(sources));
    QVERIFY2(rig.refuse(userdata, original.size()), qPrintable(rig.device->error()));
    // The é makes the edit non-ASCII, so the kept copy is compared with added's UTF-8 bytes.
    const QString added = QStringLiteral("<!-- caf\u00e9 -->\n");
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([](QWidget *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("flistWidget"));
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->text().endsWith(QLatin1String("/sources.xml")))
                    list->setCurrentRow(i);
            }
            clickLater(dialog, QStringLiteral("selectButton"));
        }));
        answers.expect(ModalAnswerer::run([added](QWidget *dialog) {
            auto *browser = dialog->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
            browser->moveCursor(QTextCursor::End);
            browser->insertPlainText(added);
            clickLater(dialog, QStringLiteral("saveButton"));
        }));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("on_actionEdit_XML_triggered");
        // The edit's own folder in the scripts folder, kept.
        const QStringList folders = QDir(rig.env->settingsDir() + QStringLiteral("scripts"))
                                        .entryList({QStringLiteral("kept-*")}, QDir::Dirs, QDir::Time);
        const QString localCopy = rig.env->settingsDir() + QStringLiteral("scripts/") + folders.value(0)
                                  + QStringLiteral("/sources.xml");
        // Read-only mode fails on the push of the .bak; full mode fails on the push that replaces
        // the file.
        const QString failure = readOnly ? QStringLiteral("Backup of sources.xmlfailed. Edit abandoned.")
                                         : QStringLiteral("Problem replacing sources.xml. Edit abandoned.");
        // Only the second box is compared. value(1) yields an empty string when fewer boxes were
        // seen, so the compare fails instead of indexing past the end.
        QCOMPARE(seenBoxes(answers).value(1), QStringLiteral("critical:  | ") + failure
                                                  + QStringLiteral("\nYour edit is kept in ")
                                                  + QDir::toNativeSeparators(localCopy)
                                                  + QStringLiteral(".") + ok);
        // The edit waits on the PC, with the file's own line ends; the device keeps its file.
        QCOMPARE(readAll(localCopy), original + added.toUtf8());
        QCOMPARE(readAll(rig.host(sources)), original);
        // The .bak exists only in full mode, where its push fit within the free bytes.
        QCOMPARE(rig.present(sources + QStringLiteral(".bak")), !readOnly);
    }
    QVERIFY2(rig.allow(userdata), qPrintable(rig.device->error()));

    // The splash image and the keymap.
    const QString splash = rig.env->home() + QStringLiteral("/Pictures/splash.png");
    // refuse is called below with no size, so in full mode these folders take no bytes and any
    // image fails.
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QVERIFY(QDir().mkpath(QFileInfo(splash).path()) && image.save(splash, "PNG"));
    const QString keymap = rig.env->home() + QStringLiteral("/remotes/keyboard.xml");
    QVERIFY(writePcFile(keymap, "<keymap><global/></keymap>\n"));
    const QString media = dataDir + QStringLiteral("/media");
    const QString keymaps = userdata + QStringLiteral("/keymaps");
    // Both folders are refused before either action runs. && stops at the first failing call, so
    // error() reports that call.
    QVERIFY2(rig.refuse(media) && rig.refuse(keymaps), qPrintable(rig.device->error()));
    {
        ChooserAnswers choosers;
        // Chooser answers are used in order: the splash path for the first action, then the
        // keymap.
        choosers.answer(splash);
        choosers.answer(keymap);
        ModalAnswerer answers;
        // Each action asks Continue and then shows one failure box, giving two Yes/Ok pairs in the
        // order the actions run.
        for (int i = 0; i < 2; ++i) {
            answers.expect(ModalAnswerer::press(QMessageBox::Yes));
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        }
        rig.run("on_actionSplash_Screen_triggered");
        rig.run("on_actionPush_remote_triggered");
        QCOMPARE(seenBoxes(answers), (QStringList{
                                         QStringLiteral("question: Push | ") + splash
                                             + QStringLiteral(" selected. Continue? [Yes,No]"),
                                         QStringLiteral("critical:  | Splash screen installation failed.") + ok,
                                         QStringLiteral("question: Push | ") + keymap
                                             + QStringLiteral(" selected. Continue? [Yes,No]"),
                                         QStringLiteral("critical:  | Remote xml installation failed.") + ok,
                                     }));
    }
    QVERIFY2(rig.allow(media) && rig.allow(keymaps), qPrintable(rig.device->error()));
    // Neither file may be left in its folder after the refused push.
    QVERIFY(!rig.present(media + QStringLiteral("/splash.png")));
    QVERIFY(!rig.present(keymaps + QStringLiteral("/keyboard.xml")));

    // Busybox: a read-only tool folder keeps the busybox it has; a full one
    // loses it to the reinstall, and then the check says it is not there.
    QVERIFY2(rig.refuse(toolFolder), qPrintable(rig.device->error()));
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // In full mode a second Ok is queued, because the failure box appears twice, matching the
        // repeated last entry expected below.
        if (!readOnly)
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("on_actionReiinstall_Busybox_triggered");
        // installed starts as the opposite of the expected result, so the compare can pass only if
        // is_busybox returned the right value.
        bool installed = !readOnly;
        // Called directly and synchronously; its bool comes back through Q_RETURN_ARG.
        QVERIFY(QMetaObject::invokeMethod(rig.window.get(), "is_busybox", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, installed)));
        QCOMPARE(installed, readOnly);
        QStringList expected{QStringLiteral("question:  | Re-install Busybox? [Yes,No]"),
                             QStringLiteral("critical:  | busybox install failed. See log.") + ok};
        if (!readOnly)
            expected << expected.last();
        QCOMPARE(seenBoxes(answers), expected);
    }
    QVERIFY2(rig.allow(toolFolder), qPrintable(rig.device->error()));
    // Read-only mode keeps the busybox already installed; full mode leaves none.
    QCOMPARE(rig.present(toolFolder + QStringLiteral("/busybox")), readOnly);
    QVERIFY(rig.env->logText().contains(QStringLiteral("busybox install failed ")));
}

// Points Kodi's data at a card through xbmc_env.properties, then fills that card with a filler
// file. It checks that Write XML stops when cp cannot make the backup: exactly one failure box,
// cp's no-space message in the log, no "written" line, and the user's file unchanged.
void TstE2eKodiPushes::cacheBackupOnAFullCard()
{
    // Kodi's data on a card that thumbnails have filled.
    const QString card = QStringLiteral("/storage/CARD");
    const QString cardData = card + QStringLiteral("/Android/data/org.xbmc.kodi/files/.kodi");
    Rig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {QStringLiteral("--small-volume"), QStringLiteral("CARD=400000")},
                       E2eRig::WithBusybox),
             qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    // The properties file names the card's path as Kodi's data root, which is why the settings
    // below sit under cardData rather than dataDir.
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/xbmc_env.properties")),
                            "xbmc.data=" + card.toUtf8() + "/Android/data/org.xbmc.kodi/files\n"));
    const QString settings = inDeviceView(*rig.device, cardData + QStringLiteral("/userdata/advancedsettings.xml"));
    const QByteArray mine = "<advancedsettings>\n  <cache><memorysize>1</memorysize></cache>\n  <!-- mine -->\n"
                            "</advancedsettings>\n";
    QVERIFY(writeDeviceFile(settings, mine));
    {
        const QString fill = inDeviceView(*rig.device, cardData + QStringLiteral("/userdata/Thumbnails/filler.bin"));
        QVERIFY(writeDeviceFile(fill, QByteArray()));
        QFile filler(fill);
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes and flushes 4096-byte blocks until a write falls short or a flush fails; the loop
        // body is empty because the condition does all the work.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    ModalAnswerer answers;
    // writeCache, then Yes to the overwrite question and Ok to the failure box.
    answers.expect(writeCache());
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("cacheButton_clicked");

    // Exactly two boxes are allowed: the generic push-failure box or a success box in place of the
    // backup box fails the compare.
    QCOMPARE(seenBoxes(answers), (QStringList{
                                     QStringLiteral("question: XML | advancedsettings.xml exists. Overwrite?\n"
                                                    "(will backup original) [Yes,No]"),
                                     QStringLiteral("critical:  | advancedsettings.xml could not be backed up, so it was "
                                                    "not overwritten: the original is kept. See log.")
                                         + ok,
                                 }));
    // The log must carry cp's own error text, not only the app's summary.
    QVERIFY(rig.env->logText().contains(QStringLiteral("backup of advancedsettings.xml failed: cp: ")));
    QVERIFY(rig.env->logText().contains(QStringLiteral("No space left on device")));
    QCOMPARE(readAll(settings), mine);
    QVERIFY(!rig.env->logText().contains(QStringLiteral("advancedsettings.xml written")));
}

// Makes each of the three targets a folder with a user's file inside, then runs Write XML, the
// splash push and the keymap push. Each must be refused with a box naming its target before any
// file chooser opens, and the data tree must be unchanged afterwards.
void TstE2eKodiPushes::targetsThatAreFolders()
{
    Rig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    // Each file Kodi reads is a folder on this device, with a file of its own.
    const QStringList targets{userdata + QStringLiteral("/advancedsettings.xml"), dataDir + QStringLiteral("/media/splash.png"),
                              userdata + QStringLiteral("/keymaps/keyboard.xml")};
    // inside.txt makes each target a non-empty folder on the device.
    for (const QString &target : targets)
        QVERIFY(writeDeviceFile(rig.host(target + QStringLiteral("/inside.txt")), "the user's\n"));
    // Snapshot taken after the folders are made, so the compare at the end fails on any change the
    // actions make to files under dataDir.
    const QMap<QString, QByteArray> before = treeOf(rig.host(dataDir));
    const QString splash = rig.env->home() + QStringLiteral("/Pictures/splash.png");
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QVERIFY(QDir().mkpath(QFileInfo(splash).path()) && image.save(splash, "PNG"));
    const QString keymap = rig.env->home() + QStringLiteral("/remotes/keyboard.xml");
    QVERIFY(writePcFile(keymap, "<keymap><global/></keymap>\n"));

    // Answers are queued although no chooser should be asked for; the empty requests list checked
    // below proves none was.
    ChooserAnswers choosers;
    choosers.answer(splash);
    choosers.answer(keymap);
    ModalAnswerer answers;
    // writeCache and then three Oks, one failure box per action, with no Yes: no overwrite or
    // Continue question may come before the refusal.
    answers.expect(writeCache());
    for (int i = 0; i < 3; ++i)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("cacheButton_clicked");
    rig.run("on_actionSplash_Screen_triggered");
    rig.run("on_actionPush_remote_triggered");

    QStringList expected;
    // Expected in target order, which is also the order the three actions run.
    for (const QString &target : targets)
        expected << QStringLiteral("critical:  | ") + target
                        + QStringLiteral(" on the device is a folder, not a file. Nothing was written.") + ok;
    QCOMPARE(seenBoxes(answers), expected);
    // Refused before the file is chosen: nothing was pushed into the folders.
    QVERIFY(choosers.requests.isEmpty());
    QCOMPARE(treeOf(rig.host(dataDir)), before);
}

// Arms a hold on the sync push of a named file and drops the connection during it. Each saving
// action must then put the device's earlier file back: Write XML from its .old, Edit XML from its
// .bak, and the file manager's Edit from the text read before the edit. When the put-back cp is
// cut too, the box must say where each copy is.
void TstE2eKodiPushes::droppedPushesPutBack()
{
    Rig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    // The connection drops in the middle of the push of `name`: adb has
    // removed the device's file by then, and the device is offline for a moment.
    const auto dropThePushOf = [&rig](const QString &name, const std::function<void()> &also = {}) {
        QVERIFY2(rig.device->hold(name + QLatin1Char(','), QStringLiteral("sync")), qPrintable(rig.device->error()));
        // also is captured by value because the callback runs after this lambda has returned and
        // its reference parameter is gone.
        rig.device->whenHeld([&rig, also] {
            rig.device->dropSyncAfter(1);
            // An empty std::function adds no extra fault.
            if (also)
                also();
            rig.device->release();
        });
    };
    const QString settings = userdata + QStringLiteral("/advancedsettings.xml");
    const QByteArray oldSettings = "<advancedsettings><cache/></advancedsettings>\n";
    QVERIFY(writeDeviceFile(rig.host(settings), oldSettings));

    // Write XML: the backup beside it goes back in its place.
    {
        dropThePushOf(QStringLiteral("advancedsettings.xml"));
        ModalAnswerer answers;
        answers.expect(writeCache());
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("cacheButton_clicked");
        QCOMPARE(seenBoxes(answers).value(1), QStringLiteral("critical:  | Error pushing xml from PC to device!") + ok);
        QCOMPARE(readAll(rig.host(settings)), oldSettings);
        // logLines must hold this exact line, naming the .old file as the source.
        QVERIFY(rig.env->logLines().contains(settings + QStringLiteral(" put back from ") + settings + QStringLiteral(".old")));
    }
    // Edit XML's save: the .bak it pushed first goes back in its place.
    const QString sources = userdata + QStringLiteral("/sources.xml");
    const QByteArray original = readAll(rig.host(sources));
    {
        dropThePushOf(QStringLiteral("sources.xml"));
        ModalAnswerer answers;
        answers.expect(pickSources());
        answers.expect(addAndSave(QStringLiteral("<!-- caf\u00e9 -->\n")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("on_actionEdit_XML_triggered");
        // The edit's own folder, kept with the edit in it.
        const QStringList folders =
            QDir(rig.env->settingsDir() + QStringLiteral("scripts")).entryList({QStringLiteral("kept-*")}, QDir::Dirs);
        // Exactly one kept-* folder must exist at this point, so first() is this edit's folder.
        QCOMPARE(folders.size(), 1);
        const QString localCopy =
            rig.env->settingsDir() + QStringLiteral("scripts/") + folders.first() + QStringLiteral("/sources.xml");
        QVERIFY(QFile::exists(localCopy));
        QCOMPARE(seenBoxes(answers).value(1), QStringLiteral("critical:  | Problem replacing sources.xml. Edit abandoned.\n"
                                                             "Your edit is kept in ")
                                                  + QDir::toNativeSeparators(localCopy)
                                                  + QStringLiteral(".") + ok);
        QCOMPARE(readAll(rig.host(sources)), original);
    }
    // The file manager's Edit text: the text from before the edit is pushed back.
    const QString notes = QStringLiteral("/sdcard/Download/notes.txt");
    // Non-ASCII bytes, which the put-back must restore exactly as they were.
    const QByteArray oldNotes = "old notes \xc3\xa9\n";
    QVERIFY(writeDeviceFile(rig.host(notes), oldNotes));
    {
        {
            // Nothing is queued, so opening the file manager must show no modal box at all.
            ModalAnswerer opened;
            rig.run("fmButton_clicked");
            QVERIFY(rig.window->fileManager && opened.shown().isEmpty());
        }
        // Pane 1 is pointed at the folder and the file is selected there before Edit runs.
        rig.window->fileManager->setPath1(QStringLiteral("/sdcard/Download/"));
        e2efm::selectIn(rig.window->fileManager, 1, {notes});
        dropThePushOf(QStringLiteral("notes.txt"));
        ModalAnswerer answers;
        answers.expect(addAndSave(QStringLiteral("new notes\n")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // The file manager's slot is invoked directly on that widget, not through rig.run.
        QVERIFY(QMetaObject::invokeMethod(rig.window->fileManager, "on_editButton_clicked", Qt::DirectConnection));
        // Only the box's start is fixed, because the kept text's path is not known here; the whole
        // list is printed when it differs.
        QVERIFY2(seenBoxes(answers).value(1).startsWith(QStringLiteral("critical:  | Saving ") + notes
                                                        + QStringLiteral(" failed. Your edited text is kept in ")),
                 qPrintable(seenBoxes(answers).join('\n')));
        // The box must not call the device file missing, since the old text was put back.
        QVERIFY(!seenBoxes(answers).value(1).contains(QStringLiteral("missing")));
        QCOMPARE(readAll(rig.host(notes)), oldNotes);
        rig.window->fileManager->close();
    }
    // A device that still cannot put the file back: the box says where its content is.
    {
        // also arms cutShell for the cp that copies the .old file, so the put-back fails while the
        // push is held.
        dropThePushOf(QStringLiteral("advancedsettings.xml"), [&rig, settings] {
            rig.device->cutShell(QStringLiteral("cp '"), settings + QStringLiteral(".old"));
        });
        ModalAnswerer answers;
        answers.expect(writeCache());
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("cacheButton_clicked");
        QCOMPARE(seenBoxes(answers).value(1),
                 QStringLiteral("critical:  | Error pushing xml from PC to device!\n") + settings
                     + QStringLiteral(" is missing on the device. Its earlier content is in ") + settings
                     + QStringLiteral(".old on the device. The new settings are in ")
                     + QDir::toNativeSeparators(rig.env->appDir() + QStringLiteral("/advancedsettings.xml")) + QLatin1Char('.')
                     + ok);
        // As the box says, the device file stays missing and the .old file keeps the old content.
        QVERIFY(!rig.present(settings));
        QCOMPARE(readAll(rig.host(settings + QStringLiteral(".old"))), oldSettings);
    }
}

// Gives the device its own keymap and splash image, drops the push that replaces each, and checks
// that both are put back with a copy kept in one kept-* folder. It then drops the put-back push as
// well and checks that the box names the kept copy while the device file stays missing.
void TstE2eKodiPushes::droppedKeymapAndSplashPushes()
{
    Rig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    // The device has its own keymap and splash image; the connection drops in
    // the middle of the push that replaces each.
    const QString keyboard = userdata + QStringLiteral("/keymaps/keyboard.xml");
    const QString splashFile = dataDir + QStringLiteral("/media/splash.png");
    const QByteArray oldKeys = "<keymap><global><keyboard><f1>Home</f1></keyboard></global></keymap>\n";
    const QByteArray oldSplash = "\x89PNG old splash\n";
    QVERIFY(writeDeviceFile(rig.host(keyboard), oldKeys));
    QVERIFY(writeDeviceFile(rig.host(splashFile), oldSplash));
    const QString splash = rig.env->home() + QStringLiteral("/Pictures/splash.png");
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QVERIFY(QDir().mkpath(QFileInfo(splash).path()) && image.save(splash, "PNG", 100));
    const QString keymap = rig.env->home() + QStringLiteral("/remotes/keyboard.xml");
    // The trailing 20000 spaces make the keymap larger than the one used in refusedPushes.
    QVERIFY(writePcFile(keymap, "<keymap><global/></keymap>\n" + QByteArray(20000, ' ')));
    // Same as droppedPushesPutBack's helper, without the extra step.
    const auto dropThePushOf = [&rig](const QString &name) {
        QVERIFY2(rig.device->hold(name + QLatin1Char(','), QStringLiteral("sync")), qPrintable(rig.device->error()));
        rig.device->whenHeld([&rig] {
            rig.device->dropSyncAfter(1);
            rig.device->release();
        });
    };

    {
        ChooserAnswers choosers;
        choosers.answer(splash);
        choosers.answer(keymap);
        ModalAnswerer answers;
        for (int i = 0; i < 2; ++i) {
            answers.expect(ModalAnswerer::press(QMessageBox::Yes));
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        }
        // Each hold is armed just before its own action, so the splash hold cannot catch the
        // keymap push.
        dropThePushOf(QStringLiteral("splash.png"));
        rig.run("on_actionSplash_Screen_triggered");
        dropThePushOf(QStringLiteral("keyboard.xml"));
        rig.run("on_actionPush_remote_triggered");

        // Each file put back as it was; the copy of each stays on this PC, as
        // a file that stands after a failed push need not be whole.
        const QString keptSplash = keptCopy(rig, QStringLiteral("splash.png"));
        const QString keptKeys = keptCopy(rig, QStringLiteral("keyboard.xml"));
        QCOMPARE(seenBoxes(answers), (QStringList{
                                         QStringLiteral("question: Push | ") + splash
                                             + QStringLiteral(" selected. Continue? [Yes,No]"),
                                         QStringLiteral("critical:  | Splash screen installation failed.\nIts earlier "
                                                        "content is kept in ")
                                             + QDir::toNativeSeparators(keptSplash) + QLatin1Char('.') + ok,
                                         QStringLiteral("question: Push | ") + keymap
                                             + QStringLiteral(" selected. Continue? [Yes,No]"),
                                         QStringLiteral("critical:  | Remote xml installation failed.\nIts earlier "
                                                        "content is kept in ")
                                             + QDir::toNativeSeparators(keptKeys) + QLatin1Char('.') + ok,
                                     }));
        QCOMPARE(readAll(keptSplash), oldSplash);
        QCOMPARE(readAll(keptKeys), oldKeys);
        QCOMPARE(readAll(rig.host(splashFile)), oldSplash);
        QCOMPARE(readAll(rig.host(keyboard)), oldKeys);
        // Removing the kept folders lets the later keptCopy for keyboard.xml find only the copy
        // from the next run.
        QVERIFY(QDir(QFileInfo(keptSplash).path()).removeRecursively());
        QVERIFY(QDir(QFileInfo(keptKeys).path()).removeRecursively());
    }

    // The push that would put it back drops too: the box says where the
    // earlier keymap is.
    QVERIFY2(rig.device->hold(QStringLiteral("keyboard.xml,"), QStringLiteral("sync")), qPrintable(rig.device->error()));
    // A second hold is armed from inside the first callback: the replacing push drops, and then
    // the push that would put the old keymap back drops too.
    rig.device->whenHeld([&rig] {
        rig.device->dropSyncAfter(1);
        rig.device->release();
        rig.device->hold(QStringLiteral("keyboard.xml,"), QStringLiteral("sync"));
        rig.device->whenHeld([&rig] {
            rig.device->dropSyncAfter(1);
            rig.device->release();
        });
    });
    ChooserAnswers choosers;
    choosers.answer(keymap);
    ModalAnswerer again;
    again.expect(ModalAnswerer::press(QMessageBox::Yes));
    again.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("on_actionPush_remote_triggered");
    // Only one kept-* folder holds keyboard.xml now, since the earlier ones were removed above.
    const QString kept = keptCopy(rig, QStringLiteral("keyboard.xml"));
    QCOMPARE(seenBoxes(again).value(1), QStringLiteral("critical:  | Remote xml installation failed.\n") + keyboard
                                            + QStringLiteral(" is missing on the device. Its earlier content is kept in ")
                                            + QDir::toNativeSeparators(kept) + QStringLiteral(".") + ok);
    QCOMPARE(readAll(kept), oldKeys);
    // The earlier keymap survives only in the kept copy on the PC.
    QVERIFY(!rig.present(keyboard));
}

// QTEST_MAIN supplies main, creating the application object the widgets need and running each
// private slot.
QTEST_MAIN(TstE2eKodiPushes)
#include "tst_e2e_kodipushes.moc"
