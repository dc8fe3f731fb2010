// Edits end to end on the Fire TV profile, through the real adb client and the
// real dialogs driven by key presses: Edit XML and the file manager's Edit text
// save only what the user changed (zero bytes, bytes that are not UTF-8, a
// byte-order mark, the file's own line ends and its mode stay), empty files
// are files, two edits at the same time each work on a local copy of their
// own, on two devices, while a second edit of a file being saved is refused,
// and the Kodi log viewer shows the whole log.
#include "e2efixture.h"
#include "filemanager/usbfiledialog.h"
#include "tests/e2efilemanager.h"
#include "tests/kodidevicefiles.h"
#include "fullfolder.h"

#include "core/platform.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTest>
#include <QTextBrowser>

using namespace kodidevice;
using namespace e2efm;

namespace {

// The app's data folder on the emulated device; Edit XML lists files under userdata, which is why
// a path starting with it is edited through Edit XML below.
const QString dataDir = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
const QString userdata = dataDir + QStringLiteral("/userdata/");
const QString download = QStringLiteral("/sdcard/Download/");

// The array's size counts the closing zero, so dropping one byte keeps zeros inside the literal
// that a plain char pointer would stop at: "a\0b" has size 4 and gives three bytes.
template <int size>
QByteArray withZeros(const char (&literal)[size])
{
    return QByteArray(literal, size - 1);
}

// A file that cannot be opened reads as "<missing>", so it is told apart from an empty file, which
// reads as an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Keys that type `text`; a character past ASCII as a keyboard layout gives it.
void typeInto(QWidget *area, const QString &text)
{
    for (const QChar c : text) {
        // ASCII goes through keyClick as a key; anything else is sent as a lone key press with key
        // 0 and the character as its text, with no release.
        if (c.unicode() < 0x80) {
            QTest::keyClick(area, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(area, &press);
    }
}

// What the editor shows, noted; then `typed` and Enter at the end of the text, and Save.
ModalAnswerer::Action typeAtEnd(const QString &typed, QString *shown)
{
    // The text is noted before typing, so shown holds what the editor opened with.
    return ModalAnswerer::run([typed, shown](QWidget *editor) {
        auto *area = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        if (!area) {  // a box where the editor should be
            // Closing through the event loop ends the box without saving; shown keeps what the
            // caller put in it, which callers preset to notice that no editor came.
            QMetaObject::invokeMethod(editor, "reject", Qt::QueuedConnection);
            return;
        }
        *shown = area->toPlainText();
        area->moveCursor(QTextCursor::End);
        typeInto(area, typed);
        QTest::keyClick(area, Qt::Key_Return);
        clickLater(editor, QStringLiteral("saveButton"));
    });
}

// Everything in the editor removed, and Save.
ModalAnswerer::Action clearAndSave()
{
    // Select all and Delete leave the editor empty, so Save is asked to write a file of zero
    // bytes.
    return ModalAnswerer::run([](QWidget *editor) {
        auto *area = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        if (!area) {
            QMetaObject::invokeMethod(editor, "reject", Qt::QueuedConnection);
            return;
        }
        area->selectAll();
        QTest::keyClick(area, Qt::Key_Delete);
        clickLater(editor, QStringLiteral("saveButton"));
    });
}

// The device's shell, for checks.
QString onDevice(const EmulatedDevice &device, const QString &command)
{
    // Runs one shell command on this device, named by its serial, and returns its output, as used
    // with stat and to run scripts.
    return device.adb({QStringLiteral("-s"), device.serial(), QStringLiteral("shell"), command});
}

// Notes the text and leaves through editquitButton, so nothing is saved.
ModalAnswerer::Action noteAndCancel(QString *shown)
{
    return ModalAnswerer::run([shown](QWidget *editor) {
        *shown = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"))->toPlainText();
        clickLater(editor, QStringLiteral("editquitButton"));
    });
}

// The form expected for a byte that is not UTF-8: U+DC00 plus the byte, so 0xfa is expected as
// U+DCFA.
QString escaped(uchar byte)
{
    return QString(QChar(ushort(0xdc00 + byte)));
}

} // namespace

// One rig serves all test functions: started in initTestCase and stopped in cleanupTestCase, so
// device files, rows and added devices carry over from one test to the next, and kept folders are
// counted as differences.
class TstE2eEdits : public QObject, private E2eRig
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editKeepsWhatWasNotChanged_data();
    void editKeepsWhatWasNotChanged();
    void emptyFiles_data();
    void emptyFiles();
    void scriptKeepsItsMode_data();
    void scriptKeepsItsMode();
    void replaceAcrossLineEnds();
    void editSavedWhereItWasPulledFrom();
    void secondEditOfAFileBeingSavedRefused_data();
    void secondEditOfAFileBeingSavedRefused();
    void newTextOverAFileOnAFullCard();
    void kodiLogShownWhole();
    void editsOnTwoDevices();
    void newTextNeverTakesAnotherEntrysPlace_data();
    void newTextNeverTakesAnotherEntrysPlace();
    void editSavedOnlyWithItsBackup();
    void editXmlOnANewDevice();

private:
    // A new file manager on the row's device with pane 1 in `folder`.
    usbfileDialog *openFileManager(const QString &description, const QString &folder)
    {
        selectRow(*window, description);
        QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection);
        // The main window's fileManager is the dialog just opened; if none opened, no path is set
        // and null is returned.
        usbfileDialog *dialog = window->fileManager;
        if (dialog)
            dialog->setPath1(folder);
        return dialog;
    }
    // The edit folders left in the scripts folder: those of edits not saved,
    // and those kept once a save started.
    QStringList editFolders() const
    {
        // Edit folders are named edit-*; an empty list after an edit means its local copy was
        // removed.
        return QDir(env->settingsDir() + QStringLiteral("scripts")).entryList({QStringLiteral("edit-*")}, QDir::Dirs);
    }
    QStringList keptFolders() const
    {
        // Kept folders are named kept-*; a new one appears when a save fails and the texts are
        // kept for the user.
        return QDir(env->settingsDir() + QStringLiteral("scripts")).entryList({QStringLiteral("kept-*")}, QDir::Dirs);
    }
};

void TstE2eEdits::initTestCase()
{
    // A card with 64 KiB, for the saves that do not fit.
    QVERIFY2(start(QStringLiteral("firetv"), {QStringLiteral("--small-volume"), QStringLiteral("card=65536")}, WithBusybox),
             qPrintable(failure));
    // Each test works on the Living room record connected here, with busybox checked.
    QVERIFY2(connectRecord(QStringLiteral("Living room")), qPrintable(failure));
    QVERIFY2(busyboxInstalled(), qPrintable(failure));
}

void TstE2eEdits::cleanupTestCase()
{
    stop();
}

void TstE2eEdits::editKeepsWhatWasNotChanged_data()
{
    QTest::addColumn<QString>("deviceFile");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // what the editor showed
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("runs");   // what the saved script prints when run

    // The literal holds a zero byte after "bread\n"; withZeros keeps it and everything after.
    const QByteArray notes = withZeros("shopping list\nbread\n\0milk\neggs\n");
    // The zero byte is expected in the editor as U+2400.
    const QString notesShown = QStringLiteral("shopping list\nbread\n\u2400milk\neggs\n");
    // Saved bytes are the old ones, the typed text and the Enter the helper adds, ended with the
    // file's own LF.
    QTest::newRow("Edit text, a zero byte") << download + QStringLiteral("notes.txt") << notes << "butter" << notesShown
                                            << notes + "butter\n" << QString();
    QTest::newRow("Edit XML, a zero byte") << userdata + QStringLiteral("notes.xml") << notes << "butter" << notesShown
                                           << notes + "butter\n" << QString();
    // The symbol the editor shows for a zero byte, typed: the symbol is written.
    QTest::newRow("Edit text, a zero byte and its symbol typed")
        << download + QStringLiteral("nulls.txt") << notes << "\u2400 = nul" << notesShown
        << notes + "\xe2\x90\x80 = nul\n" << QString();
    // Each byte that is not UTF-8 is shown as the replacement character and stays as it was.
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<sources>\n  <music>\n"
                              "    <source>\n      <name>M\xfasica</name>\n      <path>/sdcard/M\xfasica/</path>\n"
                              "    </source>\n  </music>\n</sources>\n";
    // Read as Latin-1, each 0xfa byte becomes the QChar 0xfa; swapping it for escaped(0xfa) gives
    // the expected editor text, the other bytes being ASCII.
    QString latin1Shown = QString::fromLatin1(latin1);
    latin1Shown.replace(QChar(0xfa), escaped(0xfa));
    QTest::newRow("Edit XML, ISO-8859-1") << userdata + QStringLiteral("sources.xml") << latin1 << "<!-- added -->"
                                          << latin1Shown << latin1 + "<!-- added -->\n" << QString();
    // A byte-order mark and CR LF: the editor shows "one\ntwo\n", and the save puts the mark back
    // and ends the typed line with CR LF.
    const QByteArray marked = "\xef\xbb\xbfone\r\ntwo\r\n";
    QTest::newRow("Edit text, a byte-order mark and CR LF") << download + QStringLiteral("list.txt") << marked << "three"
                                                            << "one\ntwo\n" << marked + "three\r\n" << QString();
    // Running the saved script prints "in /sdcard/Download" from the cd and $PWD, then "added", so
    // the edited file must still work as a script.
    const QByteArray script = "cd /sdcard/Download\necho in $PWD\n";
    QTest::newRow("Edit text, a shell script") << download + QStringLiteral("run.sh") << script << "echo added"
                                               << QString::fromUtf8(script) << script + "echo added\n"
                                               << "in /sdcard/Download\nadded\n";
}

void TstE2eEdits::editKeepsWhatWasNotChanged()
{
    QFETCH(QString, deviceFile);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, saved);
    QFETCH(QString, runs);

    // writeDeviceFile writes through host(), the PC-side path of the emulated device's file.
    QVERIFY(writeDeviceFile(host(deviceFile), bytes));
    const bool xmlEdit = deviceFile.startsWith(userdata);
    QString editorShowed;
    ModalAnswerer answers;
    // Edit XML lists files first; the device file is picked in flistWidget and selectButton
    // pressed.
    if (xmlEdit)
        answers.expect(pickEntry(QStringLiteral("flistWidget"), deviceFile, {QStringLiteral("selectButton")}));
    answers.expect(typeAtEnd(typed, &editorShowed));
    // Yes answers the Save question that follows the editor's Save button.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    if (xmlEdit) {
        selectRow(*window, QStringLiteral("Living room"));
        run("on_actionEdit_XML_triggered");
    } else {
        usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), download);
        QVERIFY(manager);
        selectIn(manager, 1, {deviceFile});
        QVERIFY(QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection));
        // The direct call returns once the editor and its boxes are done, so closing here does not
        // cut the edit.
        manager->close();
    }

    // No expected answer is left over.
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("question: Save | Save ") + deviceFile + QStringLiteral("? [Yes,No]")});
    QCOMPARE(editorShowed, shown);
    QCOMPARE(readAll(host(deviceFile)), saved);
    // The .bak holds the bytes from before the edit, unchanged.
    QCOMPARE(readAll(host(deviceFile + QStringLiteral(".bak"))), bytes);
    if (!runs.isEmpty())
        QCOMPARE(device->adb({QStringLiteral("-s"), device->serial(), QStringLiteral("shell"), QStringLiteral("sh"), deviceFile}),
                 runs);
    // No edit folder is left behind.
    QCOMPARE(editFolders(), QStringList());
}

void TstE2eEdits::emptyFiles_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Edit text on an empty file") << "edit text";
    QTest::newRow("Edit XML, all text removed") << "edit xml";
    QTest::newRow("Push remote of an empty keymap") << "push remote";
}

// adb's count line for an empty file has no "bytes": each is judged by its
// exit code and its count line.
void TstE2eEdits::emptyFiles()
{
    QFETCH(QString, action);

    const QString notes = download + QStringLiteral("empty-notes.txt");
    const QString players = userdata + QStringLiteral("playercorefactory.xml");
    const QString keyboard = userdata + QStringLiteral("keymaps/keyboard.xml");
    const QByteArray playersBefore = "<playercorefactory>\n</playercorefactory>\n";
    const QByteArray keysBefore = "<keymap><global/></keymap>\n";
    // An empty file on the device, for Edit text.
    QVERIFY(writeDeviceFile(host(notes), QByteArray()));
    QVERIFY(writeDeviceFile(host(players), playersBefore));
    QVERIFY(writeDeviceFile(host(keyboard), keysBefore));
    const QString emptyKeymap = env->home() + QStringLiteral("/remotes/keyboard.xml");
    QVERIFY(QDir().mkpath(QFileInfo(emptyKeymap).path()));
    // Opening for writing creates the empty keymap; the temporary closes it at once.
    QFile(emptyKeymap).open(QIODevice::WriteOnly);
    const QStringList keptBefore = keptFolders();

    // Preset so that an empty shown proves the editor opened and showed nothing.
    QString shown = QStringLiteral("<not shown>");
    ModalAnswerer answers;
    ChooserAnswers choosers;
    if (action == QLatin1String("edit text")) {
        answers.expect(typeAtEnd(QStringLiteral("first line"), &shown));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), download);
        QVERIFY(manager);
        selectIn(manager, 1, {notes});
        QVERIFY(QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection));
        manager->close();
        QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("question: Save | Save ") + notes + QStringLiteral("? [Yes,No]")});
        QCOMPARE(shown, QString());
        // An empty file has no line end of its own; the typed line is expected to end with
        // vantrel::lineEnd().
        QCOMPARE(readAll(host(notes)), "first line" + vantrel::lineEnd().toUtf8());
        // The backup exists and is empty, not "<missing>".
        QCOMPARE(readAll(host(notes + QStringLiteral(".bak"))), QByteArray());
    } else if (action == QLatin1String("edit xml")) {
        answers.expect(pickEntry(QStringLiteral("flistWidget"), players, {QStringLiteral("selectButton")}));
        answers.expect(clearAndSave());
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        selectRow(*window, QStringLiteral("Living room"));
        run("on_actionEdit_XML_triggered");
        QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("question: Save | Save ") + players + QStringLiteral("? [Yes,No]")});
        // Removing all text saves an empty file rather than refusing the save.
        QCOMPARE(readAll(host(players)), QByteArray());
        QCOMPARE(readAll(host(players + QStringLiteral(".bak"))), playersBefore);
    } else {
        // The file chooser is answered with the empty keymap.
        choosers.answer(emptyKeymap);
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        selectRow(*window, QStringLiteral("Living room"));
        run("on_actionPush_remote_triggered");
        QCOMPARE(seenBoxes(answers), (QStringList{QStringLiteral("question: Push | ") + emptyKeymap
                                                      + QStringLiteral(" selected. Continue? [Yes,No]"),
                                                  QStringLiteral("information:  | Remote xml installed. [OK]")}));
        // The device's keymap now holds zero bytes.
        QCOMPARE(readAll(host(keyboard)), QByteArray());
    }
    QCOMPARE(answers.pending(), 0);
    // Every copy went once the device held what the user chose.
    QCOMPARE(editFolders(), QStringList());
    // Kept folders are unchanged, so no save was treated as failed.
    QCOMPARE(keptFolders(), keptBefore);
}

void TstE2eEdits::scriptKeepsItsMode_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("mode set back") << QString();
    // The connection goes while the mode is set: the box says so.
    QTest::newRow("setting the mode is cut") << "chmod cut";
    // The save's push drops: the script from before the edit is put back, and runs.
    QTest::newRow("the push drops") << "push drops";
}

void TstE2eEdits::scriptKeepsItsMode()
{
    QFETCH(QString, fault);
    const bool chmodCut = fault == QLatin1String("chmod cut");
    const bool pushDrops = fault == QLatin1String("push drops");

    const QString folder = QStringLiteral("/data/local/tmp/");
    const QString script = folder + QStringLiteral("hello.sh");
    // Writes a two-line script on the device and gives it mode 755.
    onDevice(*device, QStringLiteral("printf '#!/system/bin/sh\\necho hello\\n' > ") + script + QStringLiteral(" && chmod 755 ") + script);
    QCOMPARE(onDevice(*device, QStringLiteral("stat -c %a ") + script), QStringLiteral("755\n"));
    usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), folder);
    QVERIFY(manager);
    // The connection is cut when chmod 755 is sent, after the push.
    if (chmodCut)
        QVERIFY2(device->cutShell(QStringLiteral("chmod 755")), qPrintable(device->error()));
    if (pushDrops) {
        // The sync transfer of hello.sh is held; while held, dropSyncAfter(1) is set, then the
        // transfer goes on.
        QVERIFY2(device->hold(QStringLiteral("hello.sh,"), QStringLiteral("sync")), qPrintable(device->error()));
        device->whenHeld([this] {
            device->dropSyncAfter(1);
            device->release();
        });
    }
    // Kept folders from earlier tests, taken out of the count below.
    const QStringList keptBefore = keptFolders();
    QString shown;
    ModalAnswerer answers;
    answers.expect(typeAtEnd(QStringLiteral("echo world"), &shown));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    // OK closes the warning or failure box that these cases raise.
    if (chmodCut || pushDrops)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    selectIn(manager, 1, {script});
    QVERIFY(QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection));
    manager->close();

    QCOMPARE(answers.pending(), 0);
    if (pushDrops) {
        QStringList kept = keptFolders();
        for (const QString &earlier : keptBefore)
            kept.removeOne(earlier);
        // Exactly one kept folder came from this failed save.
        QCOMPARE(kept.size(), 1);
        // The kept folder holds the edited text as hello.sh and the earlier text as hello.sh.bak,
        // as the box reads.
        const QString copy = env->settingsDir() + QStringLiteral("scripts/") + kept.first() + QStringLiteral("/hello.sh");
        const QStringList boxes = seenBoxes(answers);
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.at(1).startsWith(QStringLiteral("critical:  | Saving ") + script
                                        + QStringLiteral(" failed. Your edited text is kept in ") + copy
                                        + QStringLiteral(".\nThe text from before the edit is kept in ") + copy
                                        + QStringLiteral(".bak.\n")),
                 qPrintable(boxes.at(1)));
        // The kept folder is removed once checked.
        QVERIFY(QDir(QFileInfo(copy).path()).removeRecursively());
        // The device has the script from before the edit, still mode 755, and it runs.
        QCOMPARE(readAll(host(script)), QByteArray("#!/system/bin/sh\necho hello\n"));
        QCOMPARE(onDevice(*device, QStringLiteral("stat -c %a ") + script), QStringLiteral("755\n"));
        QCOMPARE(onDevice(*device, script), QStringLiteral("hello\n"));
        return;
    }
    QStringList boxes{QStringLiteral("question: Save | Save ") + script + QStringLiteral("? [Yes,No]")};
    if (chmodCut)
        boxes << QStringLiteral("warning:  | ") + script
                     + QStringLiteral(" was saved, but its permissions could not be set back to 755. [OK]");
    QCOMPARE(seenBoxes(answers), boxes);
    QCOMPARE(readAll(host(script)), QByteArray("#!/system/bin/sh\necho hello\necho world\n"));
    // With chmod cut the mode is not checked further.
    if (chmodCut)
        return;
    // The mode was set back and the edited script runs both lines.
    QCOMPARE(onDevice(*device, QStringLiteral("stat -c %a ") + script), QStringLiteral("755\n"));
    QCOMPARE(onDevice(*device, script), QStringLiteral("hello\nworld\n"));
}

void TstE2eEdits::replaceAcrossLineEnds()
{
    // A CR LF file; Find holds the lines as the editor's own copy gives them.
    const QString list = download + QStringLiteral("list.txt");
    // CR LF line ends on the device.
    QVERIFY(writeDeviceFile(host(list), "one\r\ntwo\r\nthree\r\n"));
    usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), download);
    QVERIFY(manager);
    QString copied;
    QPointer<QWidget> editorShown;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *editor) {
        editorShown = editor;
        auto *area = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        // Block 1 is "two" and block 2 "three"; from the start of block 1 to five characters into
        // block 2 selects "two" through "three", with the break between.
        QTextCursor lines(area->document());
        lines.setPosition(area->document()->findBlockByNumber(1).position());
        lines.setPosition(area->document()->findBlockByNumber(2).position() + 5, QTextCursor::KeepAnchor);
        area->setTextCursor(lines);
        area->copy();
        // The copy shows the editor's line break as "\n", not CR LF.
        copied = QApplication::clipboard()->text();
        clickLater(editor, QStringLiteral("searchButton"));
    }));
    answers.expect(ModalAnswerer::run([&](QWidget *search) {
        // Finds the copied two lines and replaces them with "2\n3"; pushButton_2 is clicked, then
        // Save on the editor.
        search->findChild<QLineEdit *>(QStringLiteral("fstring"))->setText(copied);
        search->findChild<QLineEdit *>(QStringLiteral("rstring"))->setText(QStringLiteral("2\n3"));
        clickLater(search, QStringLiteral("pushButton_2"));
        // QPointer turns null if the editor was destroyed, so Save is clicked only on a live
        // editor.
        if (editorShown)
            clickLater(editorShown, QStringLiteral("saveButton"));
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    selectIn(manager, 1, {list});
    QVERIFY(QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection));
    manager->close();

    QCOMPARE(copied, QStringLiteral("two\nthree"));
    QCOMPARE(answers.pending(), 0);
    // The LF in the replacement was written as CR LF, like the rest of the file.
    QCOMPARE(readAll(host(list)), QByteArray("one\r\n2\r\n3\r\n"));
}

void TstE2eEdits::editSavedWhereItWasPulledFrom()
{
    // Pane 2 in edit/; while the pull waits, the user opens its subfolder Sub,
    // which has a notes.txt of its own.
    const QString folder = download + QStringLiteral("edit/");
    const QString notes = folder + QStringLiteral("notes.txt");
    const QString other = folder + QStringLiteral("Sub/notes.txt");
    const QByteArray notesBefore = "notes in edit\n";
    const QByteArray otherBefore = "notes in Sub\n";
    QVERIFY(writeDeviceFile(host(notes), notesBefore));
    QVERIFY(writeDeviceFile(host(other), otherBefore));
    usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), download);
    QVERIFY(manager);
    // Pane 2 shows edit/ as the pull starts.
    manager->setPath2(folder);
    // The sync transfer of edit/notes.txt is held.
    QVERIFY2(device->hold(QStringLiteral("edit/notes.txt"), QStringLiteral("sync")), qPrintable(device->error()));
    QString shown;
    ModalAnswerer answers;
    answers.expect(typeAtEnd(QStringLiteral("added"), &shown));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    device->whenHeld([&] {
        // Pane 2 moves into Sub while the pull is held; the save must still go to the folder the
        // file came from.
        manager->setPath2(folder + QStringLiteral("Sub/"));
        device->release();
    });
    selectIn(manager, 2, {notes});
    QVERIFY(QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection));
    manager->close();

    QCOMPARE(answers.pending(), 0);
    QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("question: Save | Save ") + notes + QStringLiteral("? [Yes,No]")});
    QCOMPARE(shown, QString::fromUtf8(notesBefore));
    QCOMPARE(readAll(host(notes)), notesBefore + "added\n");
    QCOMPARE(readAll(host(notes + QStringLiteral(".bak"))), notesBefore);
    // Sub's notes.txt keeps its text and gets no backup.
    QCOMPARE(readAll(host(other)), otherBefore);
    QVERIFY(!QFileInfo::exists(host(other + QStringLiteral(".bak"))));
}

void TstE2eEdits::secondEditOfAFileBeingSavedRefused_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("Edit XML on the same row") << "edit xml";
    // The same device by cable as well, in a row of its own.
    QTest::newRow("Edit text on the device's other row") << "other row";
}

void TstE2eEdits::secondEditOfAFileBeingSavedRefused()
{
    QFETCH(QString, second);
    const bool otherRow = second == QLatin1String("other row");

    // Edit text saves sources.xml over a slow link; meanwhile a second edit is
    // opened on the same file.
    const QString sources = userdata + QStringLiteral("sources.xml");
    const QByteArray original = "<sources>\n  <video/>\n</sources>\n";
    QVERIFY(writeDeviceFile(host(sources), original));
    const QString cableRow = QStringLiteral("Living room by cable");
    // The cable row stays once added by the earlier data row, so it is added only when missing.
    if (otherRow && rowOf(*window, cableRow) < 0)
        QVERIFY(addCableRow(*this, cableRow));
    // The cable row's file manager is opened only for the other-row case.
    usbfileDialog *byCable = otherRow ? openFileManager(cableRow, userdata) : nullptr;
    QVERIFY(byCable || !otherRow);
    usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), userdata);
    QVERIFY(manager);
    // The sources.xml transfer is held; by the order of answers, the hold is met during the save,
    // after Yes.
    QVERIFY2(device->hold(QStringLiteral("sources.xml,"), QStringLiteral("sync")), qPrintable(device->error()));
    selectRow(*window, QStringLiteral("Living room"));

    QString shown;
    QByteArray whileSaving;
    ModalAnswerer answers;
    answers.expect(typeAtEnd(QStringLiteral("<!-- first -->"), &shown));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    // Edit XML lists files first, so the pick comes before its refusal; on the other row Edit text
    // refuses at once.
    if (!otherRow)
        answers.expect(pickEntry(QStringLiteral("flistWidget"), sources, {QStringLiteral("selectButton")}));
    // OK closes the refusal box.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    device->whenHeld([&] {
        if (otherRow) {
            selectIn(byCable, 1, {sources});
            QMetaObject::invokeMethod(byCable, "on_editButton_clicked", Qt::DirectConnection);
        } else {
            run("on_actionEdit_XML_triggered");
        }
        // While the save is held the device still has the original.
        whileSaving = readAll(host(sources));
        device->release();
    });
    selectIn(manager, 1, {sources});
    QVERIFY(QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection));
    manager->close();
    if (byCable)
        byCable->close();

    // The second edit is refused before its pull: no editor on a part of the file.
    QCOMPARE(answers.pending(), 0);
    // One editor was opened in all.
    QCOMPARE(seenDialogs(answers).filter(QStringLiteral("editorDialog")).size(), 1);
    QCOMPARE(seenBoxes(answers), (QStringList{QStringLiteral("question: Save | Save ") + sources + QStringLiteral("? [Yes,No]"),
                                              QStringLiteral("critical:  | ") + sources
                                                  + QStringLiteral(" is being edited or written by another action. "
                                                                   "Try again when that has finished. [OK]")}));
    QCOMPARE(whileSaving, original);
    QCOMPARE(readAll(host(sources)), original + "<!-- first -->\n");
    QCOMPARE(readAll(host(sources + QStringLiteral(".bak"))), original);
    QCOMPARE(editFolders(), QStringList());

    // Once the save is over the file may be edited again.
    answers.expect(pickEntry(QStringLiteral("flistWidget"), sources, {QStringLiteral("selectButton")}));
    answers.expect(noteAndCancel(&shown));
    run("on_actionEdit_XML_triggered");
    QCOMPARE(answers.pending(), 0);
    // The new editor shows the saved text.
    QCOMPARE(shown, QString::fromUtf8(original + "<!-- first -->\n"));
}

void TstE2eEdits::newTextOverAFileOnAFullCard()
{
    // todo.txt, which only its owner may read, on a card that is full: the new text does not fit.
    const QString card = QStringLiteral("/storage/card/");
    const QString todo = card + QStringLiteral("todo.txt");
    onDevice(*device, QStringLiteral("printf 'buy milk\\n' > ") + todo + QStringLiteral(" && chmod 600 ") + todo
                          + QStringLiteral(" && cat /dev/zero > ") + card + QStringLiteral("filler 2>/dev/null; true"));
    // inDeviceView reads the device's copy as it stands.
    QCOMPARE(readAll(inDeviceView(*device, todo)), QByteArray("buy milk\n"));
    usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), card);
    QVERIFY(manager);
    // 20000 bytes of text, for a card with no room left.
    const QString text = QString(20000, QLatin1Char('t'));
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(QStringLiteral("todo.txt")));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::run([text](QWidget *editor) {
        editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"))->setPlainText(text);
        clickLater(editor, QStringLiteral("saveButton"));
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(manager, "assignWindow1", Qt::DirectConnection));
    manager->newTextFile();
    manager->close();

    // The old file is back byte for byte, with its mode; the box names where each text is.
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(readAll(inDeviceView(*device, todo)), QByteArray("buy milk\n"));
    QCOMPARE(onDevice(*device, QStringLiteral("stat -c %a ") + todo), QStringLiteral("600\n"));
    const QStringList kept =
        QDir(env->settingsDir() + QStringLiteral("scripts")).entryList({QStringLiteral("kept-*")}, QDir::Dirs, QDir::Time);
    QVERIFY(!kept.isEmpty());
    const QString copy = env->settingsDir() + QStringLiteral("scripts/") + kept.first() + QStringLiteral("/todo.txt");
    // The kept copy holds all 20000 bytes, and .bak the old text.
    QCOMPARE(readAll(copy), text.toUtf8());
    QCOMPARE(readAll(copy + QStringLiteral(".bak")), QByteArray("buy milk\n"));
    const QStringList boxes = seenBoxes(answers);
    // Three boxes: the two questions answered Yes and the failure.
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes.last().startsWith(QStringLiteral("critical:  | Saving ") + todo
                                     + QStringLiteral(" failed. Your edited text is kept in ") + copy
                                     + QStringLiteral(".\nThe text from before the edit is kept in ") + copy
                                     + QStringLiteral(".bak.\n")),
             qPrintable(boxes.last()));
    // The kept folder and the filler are removed, so later tests get the card's room back.
    QVERIFY(QDir(QFileInfo(copy).path()).removeRecursively());
    onDevice(*device, QStringLiteral("rm ") + card + QStringLiteral("filler"));
}

void TstE2eEdits::kodiLogShownWhole()
{
    // Zero bytes after the first line, as a crash leaves them, and the crash lines after them.
    const QByteArray before = "2024-05-01 20:14:03.120 T:4711 info <general>: Starting Kodi (21.0)\n";
    const QByteArray after = "2024-05-01 20:16:41.002 T:4802 error <general>: Thread crashed\n"
                             "2024-05-01 20:16:41.003 T:4802 error <general>: stack follows\n";
    // 16 zero bytes lie between the start line and the crash lines.
    QVERIFY(writeDeviceFile(host(dataDir + QStringLiteral("/temp/kodi.log")), before + QByteArray(16, '\0') + after));
    selectRow(*window, QStringLiteral("Living room"));
    // The clipboard is preset so the copy must replace it.
    QApplication::clipboard()->setText(QStringLiteral("earlier"));
    QString shown;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&shown](QWidget *viewer) {
        shown = viewer->findChild<QTextBrowser *>(QStringLiteral("klogBrowser"))->toPlainText();
        // kcopyButton copies the shown log.
        clickLater(viewer, QStringLiteral("kcopyButton"));
    }));
    run("on_actionView_Kodi_Log_triggered");

    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().className, QStringLiteral("klogDialog"));
    // The zeros are left out and the lines after them are shown.
    QCOMPARE(shown, QString::fromUtf8(before + after));
    QCOMPARE(QApplication::clipboard()->text(), shown);
}

void TstE2eEdits::editsOnTwoDevices()
{
    // Each device has notes.txt of its own; the first one's pull is slow.
    const EmulatedDevice::Extra other = device->addDevice(QStringLiteral("firetv"));
    QVERIFY2(other.port > 0, qPrintable(device->error()));
    // Another box of the same model has a serial of its own.
    env->writeFile(other.deviceRoot + QStringLiteral("/data/.emulator/prop/ro.serialno"), "EMUFIRETV0002");
    QVERIFY2(connectRecord(QStringLiteral("Bedroom"), QString(), other.port), qPrintable(failure));
    QVERIFY2(busyboxInstalled(), qPrintable(failure));
    const QString notes = download + QStringLiteral("notes.txt");
    const QByteArray livingRoom = "living room: batteries\n";
    const QByteArray bedroom = "bedroom: lamp\n";
    QVERIFY(writeDeviceFile(host(notes), livingRoom));
    // onHost maps the path into the second device's root.
    QVERIFY(writeDeviceFile(onHost(other.deviceRoot, notes), bedroom));
    usbfileDialog *first = openFileManager(QStringLiteral("Living room"), download);
    usbfileDialog *second = openFileManager(QStringLiteral("Bedroom"), download);
    QVERIFY(first && second && first != second);
    // The first device's transfer of notes.txt is held.
    QVERIFY2(device->hold(QStringLiteral("notes.txt"), QStringLiteral("sync")), qPrintable(device->error()));

    QString secondShown;
    QString firstShown;
    ModalAnswerer answers;
    // The second device's editor opens first, inside the held pull, so its answer comes first.
    answers.expect(noteAndCancel(&secondShown));
    answers.expect(typeAtEnd(QStringLiteral("living room: bulbs"), &firstShown));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    // While the first pull waits, the other device's notes.txt is opened and cancelled.
    device->whenHeld([&] {
        selectIn(second, 1, {notes});
        QMetaObject::invokeMethod(second, "on_editButton_clicked", Qt::DirectConnection);
        device->release();
    });
    selectIn(first, 1, {notes});
    QVERIFY(QMetaObject::invokeMethod(first, "on_editButton_clicked", Qt::DirectConnection));

    QCOMPARE(answers.pending(), 0);
    QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("question: Save | Save ") + notes + QStringLiteral("? [Yes,No]")});
    QCOMPARE(secondShown, QString::fromUtf8(bedroom));
    QCOMPARE(firstShown, QString::fromUtf8(livingRoom));
    // Each device keeps its own text; the edit went to the device it was made on.
    QCOMPARE(readAll(host(notes)), livingRoom + "living room: bulbs\n");
    QCOMPARE(readAll(host(notes + QStringLiteral(".bak"))), livingRoom);
    QCOMPARE(readAll(onHost(other.deviceRoot, notes)), bedroom);
    // The cancelled edit wrote nothing and left no backup.
    QVERIFY(!QFileInfo::exists(onHost(other.deviceRoot, notes + QStringLiteral(".bak"))));
    first->close();
    second->close();
}

void TstE2eEdits::newTextNeverTakesAnotherEntrysPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cutCheck");
    QTest::addColumn<QString>("refusal");
    // The connection goes while the device is asked what lies at the name, and is back.
    QTest::newRow("the check is cut") << QStringLiteral("todo.txt") << true
                                      << QStringLiteral("The device did not tell what lies at ") + download
                                             + QStringLiteral("todo.txt. Nothing was written.");
    // Plans is a folder on the device, holding june.txt.
    QTest::newRow("a folder of that name") << QStringLiteral("Plans") << false
                                           << download + QStringLiteral("Plans already exists and is a folder.");
}

void TstE2eEdits::newTextNeverTakesAnotherEntrysPlace()
{
    QFETCH(QString, name);
    QFETCH(bool, cutCheck);
    QFETCH(QString, refusal);

    const QByteArray todo = "keep me\n";
    const QByteArray plan = "a plan\n";
    QVERIFY(writeDeviceFile(host(download + QStringLiteral("todo.txt")), todo));
    QVERIFY(writeDeviceFile(host(download + QStringLiteral("Plans/june.txt")), plan));
    usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), download);
    QVERIFY(manager);
    const QStringList editsBefore = editFolders();
    // The connection is cut on test -e, the check of what lies at the name.
    if (cutCheck)
        QVERIFY2(device->cutShell(QStringLiteral("test -e")), qPrintable(device->error()));
    ModalAnswerer answers;
    // The name is entered, then OK closes the refusal.
    answers.expect(ModalAnswerer::inputText(name));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(manager, "assignWindow1", Qt::DirectConnection));
    manager->newTextFile();
    manager->close();

    // Refused before the editor opens: nothing typed is lost, nothing written.
    QCOMPARE(answers.pending(), 0);
    const QString box = QStringLiteral("critical:  | ") + refusal + QStringLiteral(" [OK]");
    QCOMPARE(seenBoxes(answers), QStringList{box});
    QCOMPARE(readAll(host(download + QStringLiteral("todo.txt"))), todo);
    QCOMPARE(readAll(host(download + QStringLiteral("Plans/june.txt"))), plan);
    // Plans still holds june.txt alone.
    QCOMPARE(QDir(host(download + QStringLiteral("Plans"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("june.txt")});
    // No edit folder was made.
    QCOMPARE(editFolders(), editsBefore);
}

void TstE2eEdits::editSavedOnlyWithItsBackup()
{
    // While the editor is open the PC's disk fills up: the text from before the
    // edit has no room, the shorter edit would still fit.
    const QString plan = download + QStringLiteral("plan.txt");
    const QByteArray before = "monday: shop\ntuesday: cook\n";
    QVERIFY(writeDeviceFile(host(plan), before));
    usbfileDialog *manager = openFileManager(QStringLiteral("Living room"), download);
    QVERIFY(manager);
    // Kept folders before this test, taken out below.
    const QStringList editsBefore = keptFolders();
    std::unique_ptr<FullFolder> full;
    bool filled = false;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *editor) {
        // Filling happens inside the editor, after the pull, so the local copy exists and only the
        // backup lacks room.
        full.reset(new FullFolder(env->settingsDir() + QStringLiteral("scripts")));
        // Checked after the edit ends; false if the folder could not be made or filled.
        filled = full->error().isEmpty() && full->fill();
        auto *area = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        // Ctrl+A selects all, so "rest" replaces the 27 bytes with 4 and the edit is shorter than
        // the backup.
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(area, QStringLiteral("rest"));
        clickLater(editor, QStringLiteral("saveButton"));
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    selectIn(manager, 1, {plan});
    QVERIFY(QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection));
    manager->close();
    QStringList editsNow = keptFolders();
    for (const QString &earlier : editsBefore)
        editsNow.removeOne(earlier);
    // Frees the filled space before the checks.
    full.reset();
    QCOMPARE(editsNow.size(), 1);
    const QString folderOfEdit = env->settingsDir() + QStringLiteral("scripts/") + editsNow.first();

    QVERIFY(filled);
    QCOMPARE(answers.pending(), 0);
    const QString box = QStringLiteral("critical:  | Problem replacing plan.txt. Edit abandoned.\nThe text from before "
                                       "the edit could not be kept in ")
                        + folderOfEdit + QStringLiteral("/plan.txt.bak. [OK]");
    QCOMPARE(seenBoxes(answers),
             (QStringList{QStringLiteral("question: Save | Save ") + plan + QStringLiteral("? [Yes,No]"), box}));
    // Nothing was written over the text that exists nowhere else.
    QCOMPARE(readAll(host(plan)), before);
    QVERIFY(!QFileInfo::exists(host(plan + QStringLiteral(".bak"))));
}

void TstE2eEdits::editXmlOnANewDevice()
{
    // A device that never had the program's busybox, which lists the files.
    onDevice(*device, QStringLiteral("rm -rf /data/local/tmp/vantrel"));
    const QString settings = userdata + QStringLiteral("guisettings.xml");
    QVERIFY(writeDeviceFile(host(settings), "<settings/>\n"));
    QStringList listed;
    QString shown = QStringLiteral("<no editor>");
    ModalAnswerer answers;
    // listed receives the entries the file list showed.
    answers.expect(pickEntry(QStringLiteral("flistWidget"), settings, {QStringLiteral("selectButton")}, &listed));
    answers.expect(ModalAnswerer::run([&shown](QWidget *editor) {
        if (auto *area = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser")))
            shown = area->toPlainText();
        QMetaObject::invokeMethod(editor, "reject", Qt::QueuedConnection);
    }));
    selectRow(*window, QStringLiteral("Living room"));
    run("on_actionEdit_XML_triggered");

    QCOMPARE(answers.pending(), 0);
    QVERIFY2(listed.contains(settings), qPrintable(listed.join(QLatin1Char('\n'))));
    // No busybox file appears among the listed entries.
    QCOMPARE(listed.filter(QStringLiteral("busybox")), QStringList());
    QCOMPARE(shown, QStringLiteral("<settings/>\n"));
    // No box appeared during the whole edit.
    QCOMPARE(seenBoxes(answers), QStringList());
}

QTEST_MAIN(TstE2eEdits)
#include "tst_e2e_edits.moc"
