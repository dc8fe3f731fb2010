// The file manager end to end through the real adb client, on a current device
// and on one without shell_v2, in ordinary states: a new device without the
// program's busybox, two devices and text in the ad hoc field, names that hold
// ":" or words of error lines, a target folder removed meanwhile, a link moved
// onto the file it leads to, an overwrite that fails on a full volume, links
// inside transfers, and an operation that fails for many entries.
#include "e2efixture.h"
#include "fullfolder.h"
#include "tests/e2efilemanager.h"
#include "tests/kodidevicefiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace kodidevice;
using namespace e2efm;

namespace {

// Builds the text that a critical box takes in seenBoxes, for comparing: the kind, the separator,
// the message, then its one button in brackets. For example, critical("Move(s) failed. See log.")
// gives "critical:  | Move(s) failed. See log. [OK]".
QString critical(const QString &text)
{
    return QStringLiteral("critical:  | ") + text + QStringLiteral(" [OK]");
}

// The same form for a question box, with the buttons comma-joined inside the brackets. For
// example, question("Copy item(s)?") gives "question:  | Copy item(s)? [Yes,No]"; other buttons
// can be passed as the second argument.
QString question(const QString &text, const QString &buttons = QStringLiteral("Yes,No"))
{
    return QStringLiteral("question:  | ") + text + QStringLiteral(" [") + buttons + QLatin1Char(']');
}

// The box text that a drag of one entry opens, with Move, Copy and Cancel. Drag rows compare their
// first box with this instead of with question().
const QString choice = QStringLiteral("QMessageBox:  | Choose operation for 1 item(s): [Move,Copy,Cancel]");

// On an open failure this returns the marker "(missing)" instead of an empty array. A QCOMPARE
// against expected bytes then shows why it failed, and a missing file never looks like an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Creates a symbolic link at hostPath whose target text is deviceTarget, not resolved. The remove
// comes first because QFile::link fails when hostPath already exists. Targets are device paths,
// absolute like "/sdcard/kodidata" or relative like "notes.txt".
bool deviceLink(const QString &hostPath, const QString &deviceTarget)
{
    QFile::remove(hostPath);
    return QFile::link(deviceTarget, hostPath);
}

// Copy (its button) or a drag with Move of pane 1's `item` onto pane 2: Yes to
// each question and OK to the boxes after them.
bool copyOrDragMove(usbfileDialog *dialog, ModalAnswerer &answers, const QString &how, const QString &item)
{
    // The answers are queued in the order the boxes come. The confirmation comes first: Yes to
    // Copy's question, or the Move button of the drag's choice box. Then Yes to the overwrite
    // question and OK to two boxes after it.
    answers.expect(how == QLatin1String("Copy") ? ModalAnswerer::press(QMessageBox::Yes)
                                                : ModalAnswerer::pressText(QStringLiteral("Move")));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // Any `how` other than "Copy" (the rows pass "drag Move") drags the item from pane 1 onto pane
    // 2, and the result is what drop returns.
    if (how != QLatin1String("Copy"))
        return drop(paneOf(dialog, 2), dragOf(paneOf(dialog, 1), {item}));
    // Copy selects the item in pane 1 and calls the slot directly and synchronously. The result is
    // false only when invokeMethod cannot make the call.
    selectIn(dialog, 1, {item});
    return QMetaObject::invokeMethod(dialog, "on_copyButton_clicked", Qt::DirectConnection);
}

// Tags starting with "old" choose the "old" profile. Every other tag, "current device" included,
// chooses "firetv".
QString profileOf(const char *tag)
{
    return QByteArray(tag).startsWith("old") ? QStringLiteral("old") : QStringLiteral("firetv");
}

} // namespace

// QTest runs each slot once for every row that its _data slot adds. Each test builds its own
// E2eRig, so no device state carries over between rows.
class TstE2eFileManagerLanding : public QObject
{
    Q_OBJECT

private slots:
    void newDeviceGetsBusybox_data() { bothShells(); }
    void newDeviceGetsBusybox();
    void titleNamesTheDevice();
    void namesWithAnyWords_data() { bothShells(); }
    void namesWithAnyWords();
    void folderThatIsALinkListed_data();
    void folderThatIsALinkListed();
    void goneTargetRefused_data();
    void goneTargetRefused();
    void linkOntoItsFileRefused_data();
    void linkOntoItsFileRefused();
    void failedOverwriteKeepsTheOld_data();
    void failedOverwriteKeepsTheOld();
    void moveOverWithoutItsAnswer_data();
    void moveOverWithoutItsAnswer();
    void linksInsideTransfers();
    void manyFailuresOneBox();

private:
    // Adds the two rows "current device" and "old device", used by any test whose rows differ only
    // in profile.
    static void bothShells();
    // A rig on the profile of the row, busybox bundled (and installed unless
    // `install` is false), with one connected record "Box".
    bool begin(E2eRig &rig, const QStringList &deviceArgs = {}, bool install = true);
    // The file manager the row opens, none when the opening showed a box.
    usbfileDialog *openOn(E2eRig &rig, const QString &row);
    // A file manager on "Box" with its panes in the folders given.
    usbfileDialog *openAt(E2eRig &rig, const QString &folder1, const QString &folder2);
};

// currentDataTag() is null in tests without rows, such as linksInsideTransfers and
// manyFailuresOneBox, so they run on "firetv". The && chain stops at the first failure: connecting
// is tried only after start succeeds. busyboxInstalled() is asked only when install is true, so
// newDeviceGetsBusybox can still see busybox missing.
bool TstE2eFileManagerLanding::begin(E2eRig &rig, const QStringList &deviceArgs, bool install)
{
    const QString profile = QTest::currentDataTag() ? profileOf(QTest::currentDataTag()) : QStringLiteral("firetv");
    return rig.start(profile, deviceArgs, E2eRig::WithBusybox) && rig.connectRecord(QStringLiteral("Box"))
           && (!install || rig.busyboxInstalled());
}

// Selects column 0 of the named row and clicks the file manager button through rig.run. The
// ModalAnswerer exists before the click so it records any box the opening shows. Any recorded box
// makes the result nullptr, and the callers' QVERIFY(dialog) then fails.
usbfileDialog *TstE2eFileManagerLanding::openOn(E2eRig &rig, const QString &row)
{
    rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, row), 0);
    ModalAnswerer answers;
    rig.run("fmButton_clicked");
    return answers.shown().isEmpty() ? rig.window->fileManager : nullptr;
}

// A failed opening passes through as nullptr. Otherwise pane 1 goes to folder1 and pane 2 to
// folder2.
usbfileDialog *TstE2eFileManagerLanding::openAt(E2eRig &rig, const QString &folder1, const QString &folder2)
{
    usbfileDialog *dialog = openOn(rig, QStringLiteral("Box"));
    if (!dialog)
        return nullptr;
    dialog->setPath1(folder1);
    dialog->setPath2(folder2);
    return dialog;
}

// Each row needs a column to stream into, hence "unused". No test fetches it.
void TstE2eFileManagerLanding::bothShells()
{
    // begin() takes the device's profile from the row's name.
    QTest::addColumn<int>("unused");
    QTest::newRow("current device") << 0;
    QTest::newRow("old device") << 0;
}

// Starts with install false, so busybox is bundled but not yet on the device. Opening the file
// manager must still succeed, and both panes must list the usual /sdcard folders.
void TstE2eFileManagerLanding::newDeviceGetsBusybox()
{
    E2eRig rig;
    QVERIFY2(begin(rig, {}, false), qPrintable(rig.failure));
    // The check is made through the host path that rig.host gives, before any opening, so whatever
    // puts busybox there happens after this point.
    QVERIFY(!QFileInfo::exists(rig.host(QStringLiteral("/data/local/tmp/vantrel/busybox"))));
    usbfileDialog *dialog = openOn(rig, QStringLiteral("Box"));
    QVERIFY(dialog);
    // Checks pane 1 and pane 2 in turn. On a failure the message shows the whole listing of the
    // failing pane.
    for (const int number : {1, 2}) {
        const QStringList shown = entries(paneOf(dialog, number));
        for (const char *folder : {"Android", "DCIM", "Download", "Movies", "Music", "Pictures"})
            QVERIFY2(shown.contains(QStringLiteral("/sdcard/") + QLatin1String(folder)), qPrintable(shown.join(' ')));
    }
}

// "New" is the rig's first device on the firetv profile. "Old" is a second device on the old
// profile, connected by the port that addDevice reports.
void TstE2eFileManagerLanding::titleNamesTheDevice()
{
    // Two devices connected, an address typed but never connected, the row "Old" selected.
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    // A port of zero or less marks a failed addDevice, and the device's error() then explains it.
    const EmulatedDevice::Extra old = rig.device->addDevice(QStringLiteral("old"));
    QVERIFY2(old.port > 0, qPrintable(rig.device->error()));
    QVERIFY2(rig.connectRecord(QStringLiteral("New")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Old"), QString(), old.port), qPrintable(rig.failure));
    // onHost with old.deviceRoot writes into the second device's storage. A file found only there
    // proves that pane 1 lists Old's files and not New's.
    QVERIFY(writeDeviceFile(onHost(old.deviceRoot, QStringLiteral("/sdcard/only on old.txt")), "old\n"));
    // The ad hoc field holds an address that was never connected. The title must still follow the
    // selected row, "Old".
    rig.window->adhocEdit->setText(QStringLiteral("127.0.0.1:1"));

    usbfileDialog *dialog = openOn(rig, QStringLiteral("Old"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Old"));
    QVERIFY2(entries(paneOf(dialog, 1)).contains(QStringLiteral("/sdcard/only on old.txt")),
             qPrintable(entries(paneOf(dialog, 1)).join(' ')));
}

// The names hold words like "denied" and "emulated", and a ":" in a time. Each must be listed and
// acted on as one whole entry.
void TstE2eFileManagerLanding::namesWithAnyWords()
{
    E2eRig rig;
    QVERIFY2(begin(rig), qPrintable(rig.failure));
    const QString backups = QStringLiteral("/sdcard/Backups/");
    const QStringList names = {QStringLiteral("access denied log.txt"), QStringLiteral("emulated-roms.zip"),
                               QStringLiteral("kodi 2024-05-01 10:00.zip")};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(writeDeviceFile(rig.host(backups + names.at(i)), binaryBytes(3000 + i, quint32(i))));
    makeDeviceFolder(rig.host(QStringLiteral("/sdcard/Saved")));
    usbfileDialog *dialog = openAt(rig, backups, QStringLiteral("/sdcard/Saved/"));
    QVERIFY(dialog);
    // Pane 1 lists ".." first, then the full paths in the order of `names`.
    QCOMPARE(entries(paneOf(dialog, 1)),
             (QStringList{QStringLiteral(".."), backups + names.at(0), backups + names.at(1), backups + names.at(2)}));

    // Each operated on exactly: the one with ":" copied, the "emulated" one deleted.
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    selectIn(dialog, 1, {backups + names.at(2)});
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_copyButton_clicked", Qt::DirectConnection));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    selectIn(dialog, 1, {backups + names.at(1)});
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_delButton_clicked", Qt::DirectConnection));
    QCOMPARE(seenBoxes(answers), (QStringList{question(QStringLiteral("Copy item(s)?")),
                                              question(QStringLiteral("Delete files(s)?"))}));
    // The copy of the name with ":" must reach Saved byte for byte.
    QCOMPARE(readAll(rig.host(QStringLiteral("/sdcard/Saved/") + names.at(2))), binaryBytes(3002, 2));
    // Only the "emulated" file is gone. Its neighbours, the copy's source among them, must keep
    // their bytes.
    QVERIFY(!QFileInfo::exists(rig.host(backups + names.at(1))));
    QCOMPARE(readAll(rig.host(backups + names.at(0))), binaryBytes(3000, 0));
    QCOMPARE(readAll(rig.host(backups + names.at(2))), binaryBytes(3002, 2));
    // After the delete, the pane lists without the removed entry and keeps the order of the rest.
    QCOMPARE(entries(paneOf(dialog, 1)), (QStringList{QStringLiteral(".."), backups + names.at(0), backups + names.at(2)}));
}

// Two ways to give Go a place: a path typed into customdir, or an entry chosen in kodiDirs.
void TstE2eFileManagerLanding::folderThatIsALinkListed_data()
{
    QTest::addColumn<QString>("how");  // the place as Go is given it
    QTest::newRow("typed /sdcard") << "typed";
    QTest::newRow("Kodi entry, its data folder a link") << "kodi";
}

// Kodi's .kodi folder is swapped for a link to /sdcard/kodidata. Go must then list folders reached
// through that link without showing any box.
void TstE2eFileManagerLanding::folderThatIsALinkListed()
{
    QFETCH(QString, how);
    E2eRig rig;
    QVERIFY2(begin(rig), qPrintable(rig.failure));
    // Kodi's data kept elsewhere, its folder a link to it.
    const QString files = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files");
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/kodidata/userdata/sources.xml")), "<sources/>\n"));
    // Removes the .kodi folder first, because deviceLink cannot replace a folder with a link.
    QVERIFY(QDir(rig.host(files + QStringLiteral("/.kodi"))).removeRecursively());
    QVERIFY(deviceLink(rig.host(files + QStringLiteral("/.kodi")), QStringLiteral("/sdcard/kodidata")));
    usbfileDialog *dialog = openOn(rig, QStringLiteral("Box"));
    QVERIFY(dialog);
    if (how == QLatin1String("typed"))
        dialog->findChild<QLineEdit *>(QStringLiteral("customdir"))->setText(QStringLiteral("/sdcard"));
    else
        dialog->findChild<QComboBox *>(QStringLiteral("kodiDirs"))->setCurrentIndex(3);
    ModalAnswerer answers;
    // The answerer is built just before the Go call. The empty comparison then proves that this
    // step showed no box at all.
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_goButton_clicked", Qt::DirectConnection));
    QCOMPARE(seenBoxes(answers), QStringList());
    // The pane keeps its directory with a trailing slash, so the typed "/sdcard" is expected as
    // "/sdcard/".
    const QString folder = how == QLatin1String("typed") ? QStringLiteral("/sdcard/") : files + QStringLiteral("/.kodi/");
    QCOMPARE(paneOf(dialog, 1)->property("currentDirectory").toString(), folder);
    const QStringList shown = entries(paneOf(dialog, 1));
    // Either entry proves the link was followed. "kodidata" is the link's target folder listed in
    // /sdcard, and "userdata" exists only inside that target.
    QVERIFY2(shown.contains(folder + (how == QLatin1String("typed") ? QStringLiteral("kodidata") : QStringLiteral("userdata"))),
             qPrintable(shown.join(' ')));
}

// Six rows, two profiles times three ways. Each tag begins with the device part so that profileOf
// can read it.
void TstE2eFileManagerLanding::goneTargetRefused_data()
{
    QTest::addColumn<QString>("how");  // "Move", "Copy" or "drag"
    for (const char *device : {"current device, ", "old device, "}) {
        for (const char *how : {"Move", "Copy", "drag"})
            QTest::newRow(qPrintable(QLatin1String(device) + QLatin1String(how))) << QString::fromLatin1(how);
    }
}

// Pane 2 shows W/Old/, which is then removed while the dialog stays open. Moving, copying or
// dragging W/Music onto it must be refused, and the device tree must not change.
void TstE2eFileManagerLanding::goneTargetRefused()
{
    QFETCH(QString, how);
    E2eRig rig;
    QVERIFY2(begin(rig), qPrintable(rig.failure));
    const QString w = QStringLiteral("/sdcard/W/");
    QVERIFY(writeDeviceFile(rig.host(w + QStringLiteral("Music/song.mp3")), binaryBytes(5000, 1)));
    QVERIFY(writeDeviceFile(rig.host(w + QStringLiteral("Old/kept.txt")), "kept\n"));
    usbfileDialog *dialog = openAt(rig, w, w + QStringLiteral("Old/"));
    QVERIFY(dialog);
    // Removed meanwhile (from pane 1, or another program).
    QVERIFY(QDir(rig.host(w + QStringLiteral("Old"))).removeRecursively());
    // A snapshot of W after the removal, taken so that treeDifference can later show anything
    // created, moved or left behind.
    const QMap<QString, QByteArray> before = treeOf(rig.host(w));

    ModalAnswerer answers;
    // Two answers: the confirmation (Move in the drag's choice box, or Yes to the question), then
    // OK to the refusal.
    answers.expect(how == QLatin1String("drag") ? ModalAnswerer::pressText(QStringLiteral("Move"))
                                                : ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    const QString music = w + QStringLiteral("Music");
    if (how == QLatin1String("drag")) {
        QVERIFY(drop(paneOf(dialog, 2), dragOf(paneOf(dialog, 1), {music})));
    } else {
        selectIn(dialog, 1, {music});
        QVERIFY(QMetaObject::invokeMethod(dialog, how == QLatin1String("Copy") ? "on_copyButton_clicked"
                                                                               : "on_moveButton_clicked",
                                          Qt::DirectConnection));
    }
    // The refusal wording uses "move" for both Move and drag, and "copy" only for Copy.
    const QString verb = how == QLatin1String("Copy") ? QStringLiteral("copy") : QStringLiteral("move");
    const QString gone = w + QStringLiteral("Old/");
    const QStringList boxes = seenBoxes(answers);
    // Exactly two boxes, so the refusal and the failed listing must arrive together in one box and
    // not as two.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0), how == QLatin1String("drag") ? choice : question(how + QStringLiteral(" item(s)?")));
    // One box: the refusal, then, reloaded, the pane whose folder went says so.
    QVERIFY2(boxes.at(1).startsWith(QStringLiteral("critical:  | Cannot ") + verb + QStringLiteral(" into ") + gone
                                    + QStringLiteral(": that folder no longer exists.\n\nCannot list ") + gone
                                    + QStringLiteral(":\n")),
             qPrintable(boxes.join('\n')));
    QCOMPARE(treeDifference(before, treeOf(rig.host(w))), QString());
}

// Six rows. The old profile is run with Move and rename only.
void TstE2eFileManagerLanding::linkOntoItsFileRefused_data()
{
    QTest::addColumn<QString>("how");  // "Move", "drag" or "rename"
    QTest::newRow("current device, Move") << "Move";
    QTest::newRow("current device, drag") << "drag";
    QTest::newRow("current device, rename") << "rename";
    // The user clicks into the other pane while the device is asked what lies there.
    QTest::newRow("current device, rename, other pane clicked meanwhile") << "rename, other pane";
    QTest::newRow("old device, Move") << "Move";
    QTest::newRow("old device, rename") << "rename";
}

// C/notes.txt is the only real file. A/notes.txt links to it by absolute path, and C/shortcut by
// the relative name "notes.txt". Moving A/notes.txt into C, or renaming shortcut to notes.txt,
// would put a link to the file in the file's own place, so both must be refused.
void TstE2eFileManagerLanding::linkOntoItsFileRefused()
{
    QFETCH(QString, how);
    E2eRig rig;
    QVERIFY2(begin(rig), qPrintable(rig.failure));
    // The only copy of the notes in C; A holds a link to it, and so does C itself.
    const QByteArray notes = "the only copy\n";
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/C/notes.txt")), notes));
    makeDeviceFolder(rig.host(QStringLiteral("/sdcard/A")));
    QVERIFY(deviceLink(rig.host(QStringLiteral("/sdcard/A/notes.txt")), QStringLiteral("/sdcard/C/notes.txt")));
    QVERIFY(deviceLink(rig.host(QStringLiteral("/sdcard/C/shortcut")), QStringLiteral("notes.txt")));
    const bool rename = how.startsWith(QLatin1String("rename"));
    // Rename works on pane 1 in C. Move and drag go from A in pane 1 to C in pane 2.
    usbfileDialog *dialog = rename ? openAt(rig, QStringLiteral("/sdcard/C/"), QStringLiteral("/sdcard/"))
                                   : openAt(rig, QStringLiteral("/sdcard/A/"), QStringLiteral("/sdcard/C/"));
    QVERIFY(dialog);

    ModalAnswerer answers;
    QStringList expected;
    if (rename) {
        const QString item = QStringLiteral("/sdcard/C/shortcut");
        // The rename answers go, in order, to the name input, an overwrite question and a final
        // box. Among message boxes, only the refusal is expected.
        answers.expect(ModalAnswerer::inputText(QStringLiteral("notes.txt")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        selectIn(dialog, 1, {item});
        if (how.endsWith(QLatin1String("other pane"))) {
            // The device holds the shell command that tests whether the item is a folder. While it
            // is held, the callback calls assignWindow2 and then releases the command. The rename
            // must still be refused for the pane 1 item it started on.
            QVERIFY(rig.device->hold(QStringLiteral("if test -d '") + item + QLatin1Char('\'')));
            rig.device->whenHeld([&] {
                QVERIFY(QMetaObject::invokeMethod(dialog, "assignWindow2", Qt::DirectConnection));
                QVERIFY(rig.device->release());
            });
        }
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_renameButton_clicked", Qt::DirectConnection));
        // The item path appears three times: before "Rename failed", after "Cannot rename" and
        // before "itself".
        expected << critical(item + QStringLiteral(" Rename failed\nCannot rename ") + item
                             + QStringLiteral(" onto /sdcard/C/notes.txt: that is ") + item + QStringLiteral(" itself."));
    } else {
        const QString item = QStringLiteral("/sdcard/A/notes.txt");
        answers.expect(how == QLatin1String("drag") ? ModalAnswerer::pressText(QStringLiteral("Move"))
                                                    : ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        if (how == QLatin1String("drag")) {
            QVERIFY(drop(paneOf(dialog, 2), dragOf(paneOf(dialog, 1), {item})));
        } else {
            selectIn(dialog, 1, {item});
            QVERIFY(QMetaObject::invokeMethod(dialog, "on_moveButton_clicked", Qt::DirectConnection));
        }
        // Move and drag give three boxes: the confirmation, the refusal for the one item, and the
        // summary.
        expected << (how == QLatin1String("drag") ? choice : question(QStringLiteral("Move item(s)?")))
                 << critical(item + QStringLiteral(" Move failed\nCannot move ") + item
                             + QStringLiteral(" onto /sdcard/C/notes.txt: that is ") + item + QStringLiteral(" itself."))
                 << critical(QStringLiteral("Move(s) failed. See log."));
    }
    QCOMPARE(seenBoxes(answers), expected);
    // The real file must survive as a regular file, not a link, with its bytes unchanged.
    const QFileInfo kept(rig.host(QStringLiteral("/sdcard/C/notes.txt")));
    QVERIFY(!kept.isSymLink());
    QCOMPARE(readAll(kept.filePath()), notes);
}

// Ten rows, two profiles times five ways. Each ends in an overwrite that cannot complete.
void TstE2eFileManagerLanding::failedOverwriteKeepsTheOld_data()
{
    QTest::addColumn<QString>("how");  // "push", "Copy", "drag Move", "pull onto a full PC folder" or "pull of an unreadable file"
    for (const char *device : {"current device, ", "old device, "}) {
        for (const char *how : {"push", "Copy", "drag Move", "pull onto a full PC folder", "pull of an unreadable file"})
            QTest::newRow(qPrintable(QLatin1String(device) + QLatin1String(how))) << QString::fromLatin1(how);
    }
}

// The CARD volume is given 300000 bytes. The old file takes 20000 and the replacement 150000, and
// the filler then takes the rest. Push, Copy and drag Move write onto the card. The pull rows
// write into pcDir, which is either filled up or fed a source that can't be read.
void TstE2eFileManagerLanding::failedOverwriteKeepsTheOld()
{
    QFETCH(QString, how);
    E2eRig rig;
    QVERIFY2(begin(rig, {QStringLiteral("--small-volume"), QStringLiteral("CARD=300000")}), qPrintable(rig.failure));
    const QString card = QStringLiteral("/storage/CARD/");
    const QString src = QStringLiteral("/sdcard/src/");
    const QByteArray old = binaryBytes(20000, 7);
    const QByteArray replacement = binaryBytes(150000, 9);
    // Card paths are reached through inDeviceView, the /sdcard ones through rig.host.
    const QString oldOnCard = inDeviceView(*rig.device, card + QStringLiteral("x.bin"));
    QVERIFY(writeDeviceFile(oldOnCard, old));
    QVERIFY(writeDeviceFile(rig.host(src + QStringLiteral("x.bin")), replacement));
    {
        // The card as full as it gets.
        QFile filler(inDeviceView(*rig.device, card + QStringLiteral("filler.bin")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4096-byte blocks until a write comes up short or a flush fails. Leaving the block
        // closes the filler.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QTemporaryDir pcDir(rig.env->home() + QStringLiteral("/pulls-XXXXXX"));
    const QString pcFile = pcDir.path() + QStringLiteral("/x.bin");
    QVERIFY(writeDeviceFile(pcFile, old));
    // Points pulldir of every device record at pcDir, so a pull lands on pcFile, which already
    // holds the old bytes.
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE device SET pulldir = ?"));
    query.addBindValue(pcDir.path());
    QVERIFY(query.exec());
    const bool pull = how.startsWith(QLatin1String("pull"));
    usbfileDialog *dialog = openAt(rig, src, card);
    QVERIFY(dialog);

    // Declared outside the branches so that the filled folder lasts through the pull. It is reset
    // before the checks that follow.
    std::unique_ptr<FullFolder> full;
    ModalAnswerer answers;
    if (how == QLatin1String("push")) {
        // Push drops a PC file with the replacement bytes onto pane 2, the card. The answers are
        // Yes to the overwrite question and OK to the box after it.
        QTemporaryDir desk(rig.env->home() + QStringLiteral("/desk-XXXXXX"));
        QVERIFY(writeDeviceFile(desk.path() + QStringLiteral("/x.bin"), replacement));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(desk.path() + QStringLiteral("/x.bin"))});
        QVERIFY(drop(paneOf(dialog, 2), data));
    } else if (pull) {
        if (how == QLatin1String("pull onto a full PC folder")) {
            full = std::make_unique<FullFolder>(pcDir.path());
            QVERIFY2(full->fill(), qPrintable(full->error()));
        } else {
            // Neither adb nor the retry through the program's own folder can read it.
            ownAsStorage(rig.host(src + QStringLiteral("x.bin")), 0600);
        }
        // The pull answers are Yes to the pull question, Yes to the overwrite and OK to the
        // result.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        selectIn(dialog, 1, {src + QStringLiteral("x.bin")});
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_pullButton_clicked", Qt::DirectConnection));
    } else {
        QVERIFY(copyOrDragMove(dialog, answers, how, src + QStringLiteral("x.bin")));
    }
    full.reset();
    // Whichever side was overwritten, the old bytes must still be there.
    QCOMPARE(readAll(pull ? pcFile : oldOnCard), old);
    const QStringList boxes = seenBoxes(answers);
    // The overwrite question must have come exactly once.
    QVERIFY2(boxes.filter(QStringLiteral("File x.bin already exists. Overwrite?")).size() == 1, qPrintable(boxes.join('\n')));
    const QString kept = pull ? pcFile : card + QStringLiteral("x.bin");
    // For Copy and drag Move, one box must say "<card>x.bin was kept as it was.". For pull and
    // push, only the kept path itself must appear, in exactly one box.
    QVERIFY2(boxes.filter(kept + (pull || how == QLatin1String("push") ? QString() : QStringLiteral(" was kept as it was.")))
                     .size() == 1,
             qPrintable(boxes.join('\n')));
    // Nothing of the program's own is left beside it, and the source is whole.
    const QStringList beside = QDir(pull ? pcDir.path() : inDeviceView(*rig.device, card))
                                   .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // QDir::Hidden is needed in the listing because the names searched for start with a dot.
    QVERIFY2(beside.filter(QStringLiteral(".vantrel-")).isEmpty(), qPrintable(beside.join(' ')));
    // The source keeps the replacement bytes, even after the failed drag Move.
    QCOMPARE(readAll(rig.host(src + QStringLiteral("x.bin"))), replacement);
}

// Twelve rows: two profiles, three ways, and whether the connection goes too or only the answer is
// lost.
void TstE2eFileManagerLanding::moveOverWithoutItsAnswer_data()
{
    QTest::addColumn<QString>("how");  // "Copy", "drag Move" or "push"
    QTest::addColumn<bool>("dropped"); // the connection goes with the answer
    for (const char *device : {"current device, ", "old device, "}) {
        for (const char *how : {"Copy", "drag Move", "push"}) {
            for (const bool dropped : {false, true}) {
                QTest::newRow(qPrintable(QLatin1String(device) + QLatin1String(how)
                                         + (dropped ? QLatin1String(", connection dropped") : QLatin1String(", answer lost"))))
                    << QString::fromLatin1(how) << dropped;
            }
        }
    }
}

void TstE2eFileManagerLanding::moveOverWithoutItsAnswer()
{
    // The file written beside took the old one's place, but the device's answer
    // to that move never came: no box may say the old file was kept.
    QFETCH(QString, how);
    // dropped is passed to cutShell, where it decides whether the connection goes with the lost
    // answer.
    QFETCH(bool, dropped);
    E2eRig rig;
    QVERIFY2(begin(rig), qPrintable(rig.failure));
    const QString src = QStringLiteral("/sdcard/src/");
    const QString dst = QStringLiteral("/sdcard/dst/");
    const QByteArray replacement = binaryBytes(4000, 3);
    QVERIFY(writeDeviceFile(rig.host(dst + QStringLiteral("x.bin")), binaryBytes(2000, 1)));
    QVERIFY(writeDeviceFile(rig.host(src + QStringLiteral("x.bin")), replacement));
    QTemporaryDir desk(rig.env->home() + QStringLiteral("/desk-XXXXXX"));
    QVERIFY(writeDeviceFile(desk.path() + QStringLiteral("/x.bin"), replacement));
    usbfileDialog *dialog = openAt(rig, src, dst);
    QVERIFY(dialog);
    const QString target = dst + QStringLiteral("x.bin");
    // Only the move over names the file beside and then the target.
    QVERIFY2(rig.device->cutShell(QStringLiteral(".part' '") + target + QLatin1Char('\''), QString(), dropped),
             qPrintable(rig.device->error()));

    ModalAnswerer answers;
    if (how == QLatin1String("push")) {
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(desk.path() + QStringLiteral("/x.bin"))});
        QVERIFY(drop(paneOf(dialog, 2), data));
    } else {
        QVERIFY(copyOrDragMove(dialog, answers, how, src + QStringLiteral("x.bin")));
    }
    // The replacement did land: the target holds the new bytes even though its answer never came.
    QCOMPARE(readAll(rig.host(target)), replacement);
    const QStringList boxes = withoutUnlisted(seenBoxes(answers));
    // Neither the single-file wording nor the list wording may claim that the target was kept.
    QVERIFY2(boxes.filter(target + QStringLiteral(" was kept as it was.")).isEmpty()
                 && boxes.filter(QStringLiteral("kept as they were: ") + target).isEmpty(),
             qPrintable(boxes.join('\n')));
    if (!dropped) {
        // Asked once more, the device tells that the file beside is gone: done.
        QCOMPARE(boxes.size(), how == QLatin1String("push") ? 1 : 2);
        if (how != QLatin1String("push"))
            QVERIFY2(rig.env->logLines().contains(src + QStringLiteral("x.bin ") + how.section(' ', -1)
                                                  + QStringLiteral(" succeeded")),
                     qPrintable(rig.env->logText()));
    } else if (how == QLatin1String("push")) {
        // Push with the connection dropped names the target in the box about replacements it could
        // not confirm.
        QVERIFY2(boxes.filter(QStringLiteral("The device did not tell whether these were replaced: ") + target).size() == 1,
                 qPrintable(boxes.join('\n')));
    } else {
        // Copy and drag Move with the connection dropped give an either-or box. Only its text up
        // to the ".vantrel-" prefix of the leftover in dst is compared.
        QVERIFY2(boxes.filter(QStringLiteral("\nEither ") + target + QStringLiteral(" now holds ") + src
                              + QStringLiteral("x.bin, or it was kept as it was and ") + dst + QStringLiteral(".vantrel-"))
                         .size() == 1,
                 qPrintable(boxes.join('\n')));
    }
    // Copy keeps its source, and push leaves src alone because its source is the desk file. A drag
    // Move completed here, so its source must be gone.
    if (how == QLatin1String("Copy") || how == QLatin1String("push"))
        QCOMPARE(readAll(rig.host(src + QStringLiteral("x.bin"))), replacement);
    else
        QVERIFY(!QFileInfo::exists(rig.host(src + QStringLiteral("x.bin"))));
}

// Three parts share one rig and one dialog, with both panes in /sdcard/.
void TstE2eFileManagerLanding::linksInsideTransfers()
{
    E2eRig rig;
    QVERIFY2(begin(rig), qPrintable(rig.failure));
    // (a) A folder holding a link to a folder the shell may not read.
    const QString album = QStringLiteral("/sdcard/album/");
    QVERIFY(writeDeviceFile(rig.host(album + QStringLiteral("a.jpg")), binaryBytes(900, 1)));
    QVERIFY(deviceLink(rig.host(album + QStringLiteral("closed")), QStringLiteral("/storage/emulated")));
    // Pulls go into this temporary folder because the pulldir update below points every device
    // record at it.
    QTemporaryDir pcDir(rig.env->home() + QStringLiteral("/pulls-XXXXXX"));
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE device SET pulldir = ?"));
    query.addBindValue(pcDir.path());
    QVERIFY(query.exec());
    usbfileDialog *dialog = openAt(rig, QStringLiteral("/sdcard/"), QStringLiteral("/sdcard/"));
    QVERIFY(dialog);
    {
        // Part (a) gets its own answerer in a block, so part (b) starts with no boxes recorded.
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        selectIn(dialog, 1, {QStringLiteral("/sdcard/album")});
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_pullButton_clicked", Qt::DirectConnection));
        // A link the shell cannot follow makes the pull end as "incomplete" rather than failed,
        // and the log names the link.
        QCOMPARE(seenBoxes(answers),
                 (QStringList{question(QStringLiteral("Pull file(s)?")),
                              critical(QStringLiteral("Pull(s) incomplete: some folders could not be read. See log."))}));
        QVERIFY2(rig.env->logText().contains(QStringLiteral("/sdcard/album/closed could not be read on the device")),
                 qPrintable(rig.env->logText()));
    }

    // (b) A PC folder holding a link to a PC file: what it leads to goes, never the link.
    QTemporaryDir desk(rig.env->home() + QStringLiteral("/desk-XXXXXX"));
    QVERIFY(writeDeviceFile(desk.path() + QStringLiteral("/elsewhere.txt"), "the file itself\n"));
    QVERIFY(writeDeviceFile(desk.path() + QStringLiteral("/trip/day.txt"), "day\n"));
    // QFile::link takes the target first, so trip/notes.txt becomes a link to elsewhere.txt.
    QVERIFY(QFile::link(desk.path() + QStringLiteral("/elsewhere.txt"), desk.path() + QStringLiteral("/trip/notes.txt")));
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(desk.path() + QStringLiteral("/trip"))});
    QVERIFY(drop(paneOf(dialog, 2), data));
    // One question lists the links inside the dropped folder. Yes pushes what they lead to.
    QCOMPARE(seenBoxes(answers), (QStringList{question(desk.path() + QStringLiteral("/trip holds links:\n") + desk.path()
                                                       + QStringLiteral("/trip/notes.txt\nPush what they lead to in their place?"))}));
    const QFileInfo pushed(rig.host(QStringLiteral("/sdcard/trip/notes.txt")));
    // On the device, notes.txt must be a regular file holding the target's text.
    QVERIFY(pushed.exists() && !pushed.isSymLink());
    QCOMPARE(readAll(pushed.filePath()), QByteArray("the file itself\n"));
    QCOMPARE(readAll(rig.host(QStringLiteral("/sdcard/trip/day.txt"))), QByteArray("day\n"));

    // (c) A link to that folder, dropped: the same question, the same content.
    const QString journey = desk.path() + QStringLiteral("/journey");
    // journey is a link to the trip folder itself, and it is dropped in place of the folder.
    QVERIFY(QFile::link(desk.path() + QStringLiteral("/trip"), journey));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(journey)});
    QVERIFY(drop(paneOf(dialog, 2), data));
    // The same answerer is used again. mid(1) drops the box from part (b), so only the new
    // question is compared, and its paths are spelled through journey rather than trip.
    QCOMPARE(seenBoxes(answers).mid(1), (QStringList{question(journey + QStringLiteral(" holds links:\n") + journey
                                                              + QStringLiteral("/notes.txt\nPush what they lead to in their place?"))}));
    const QFileInfo throughLink(rig.host(QStringLiteral("/sdcard/journey/notes.txt")));
    QVERIFY(throughLink.exists() && !throughLink.isSymLink());
    QCOMPARE(readAll(throughLink.filePath()), QByteArray("the file itself\n"));
}

// Twelve files in a folder made read-only on the device. Deleting them all must give one summary
// box, not one box per file.
void TstE2eFileManagerLanding::manyFailuresOneBox()
{
    E2eRig rig;
    QVERIFY2(begin(rig), qPrintable(rig.failure));
    const QString ro = QStringLiteral("/sdcard/ro/");
    QStringList chosen;
    for (int i = 0; i < 12; ++i) {
        // arg(i, 2, 10, '0') pads to two digits: i = 3 gives "f03.txt", so the names run f00 to
        // f11.
        QVERIFY(writeDeviceFile(rig.host(ro + QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), "x\n"));
        chosen << ro + QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    }
    QVERIFY2(rig.device->setReadOnly(QStringLiteral("/sdcard/ro")), qPrintable(rig.device->error()));
    usbfileDialog *dialog = openAt(rig, ro, ro);
    QVERIFY(dialog);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    selectIn(dialog, 1, chosen);
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_delButton_clicked", Qt::DirectConnection));
    // The box lists only the first five failures, each written as "<path>:deletion failed", joined
    // by newlines.
    QStringList first;
    for (int i = 0; i < 5; ++i)
        first << chosen.at(i) + QStringLiteral(":deletion failed");
    QCOMPARE(seenBoxes(answers), (QStringList{question(QStringLiteral("Delete files(s)?")),
                                              critical(QStringLiteral("Delete(s) failed. See log.\n12 item(s) failed, "
                                                                      "the first 5:\n")
                                                       + first.join('\n'))}));
    // The log has one "Deletion failed" line for each of the 12 files, written with a capital D,
    // unlike the box text.
    QCOMPARE(rig.env->logLines().filter(QStringLiteral("Deletion failed")).size(), 12);
}

// QTEST_MAIN builds the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstE2eFileManagerLanding)
#include "tst_e2e_filemanagerlanding.moc"
