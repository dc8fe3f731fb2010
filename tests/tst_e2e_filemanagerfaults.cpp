// The file manager on the bad days, end to end through the real adb client: a
// folder the device made read-only, a full device, a connection dropped in the
// middle of a push, names that already exist, names that would leave the
// scripts folder. Each case runs on a current device and on one without
// shell_v2 (whose shell always exits 0), asserts every box the user saw, and
// compares the device folder and the PC folders byte for byte with what must
// be left.
#include "core/platform.h"
#include "e2efixture.h"
#include "tests/e2efilemanager.h"
#include "tests/kodidevicefiles.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QUrl>

#include <memory>

using namespace kodidevice;
using namespace e2efm;

namespace {

// One of the two devices, both served by the test's private adb server.
struct Target {
    // The row label: openFor finds the record's row in the device table by it and requires the
    // opened file manager's window title to equal it. The device itself is chosen by the data tag,
    // not by this text.
    QString description;
    // Passed to adb as the -s argument when polling the device. fault() and cleanup() also pass it
    // to setFaults, but only for a device whose first flag is false.
    QString serial;
    QString root;  // the device's file tree on this machine
    QString pulls; // the record's pull folder
    // True only for the device the EmulatedDevice was built with. fault() and cleanup() address
    // that device with an empty serial and every other one by its serial.
    bool first = true;
    // A file with one JSON object per line. deviceRequests reads each line's "service" key and
    // shellProtocols reads the "protocol" of its shell lines.
    QString record; // what the device received
};

// What adb measured differs from run to run.
QStringList withoutTimes(QStringList lines)
{
    // Matches adb's closing rate text, e.g. "1.234 MB/s (5000 bytes in 0.004s)", and replaces it
    // with "RATE" so expected box texts can be written out in full. The expression is static, so
    // it is built once for all calls.
    static const QRegularExpression measured(QStringLiteral("\\d+\\.\\d+ MB/s \\(\\d+ bytes in \\d+\\.\\d+s\\)"));
    for (QString &line : lines)
        line.replace(measured, QStringLiteral("RATE"));
    // The list arrives by value, so the caller's own list keeps the measured times.
    return lines;
}

// Expected form of a critical box as the answerer records it: kind, an empty title, the text, and
// the one OK button in brackets.
QString critical(const QString &text)
{
    return QStringLiteral("critical:  | ") + text + QStringLiteral(" [OK]");
}

// Yes,No is the default. Steps that act on several entries expect "Yes,No,Cancel" and pass it
// explicitly.
QString question(const QString &text, const QString &buttons = QStringLiteral("Yes,No"))
{
    return QStringLiteral("question:  | ") + text + QStringLiteral(" [") + buttons + QLatin1Char(']');
}

// The save prompt is the one box here with a title, "Save". For an edit, `what` is the full device
// path; for New text it is only the typed name.
QString saveQuestion(const QString &what)
{
    return QStringLiteral("question: Save | Save ") + what + QStringLiteral("? [Yes,No]");
}

// The overwrite prompt is built from question(), so it keeps question's kind and empty title. Only
// the buttons vary between the single-name and several-name steps.
QString overwrite(const QString &name, const QString &buttons = QStringLiteral("Yes,No"))
{
    return question(QStringLiteral("File ") + name + QStringLiteral(" already exists. Overwrite?"), buttons);
}

// The answer to the editor window. It replaces the whole text of the editorBrowser child, then
// queues accept. Because the accept is queued, it runs from the editor's event loop after this
// callback has returned, so the save path that follows sees the new text.
ModalAnswerer::Action typeAndSave(const QString &text)
{
    return ModalAnswerer::run([text](QWidget *editor) {
        editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"))->setPlainText(text);
        QMetaObject::invokeMethod(editor, "accept", Qt::QueuedConnection);
    });
}

// Builds the URL list a drop from the desktop carries. Each local path becomes a file URL. The
// object is handed straight to drop() by every caller.
QMimeData *desktopFiles(const QStringList &paths)
{
    // Created with new and returned without a parent.
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Creates the parent folders first, so a nested path such as ".../a/x.txt" needs no separate
// mkpath. mkpath's own result is ignored; a folder that cannot be made shows up as open() failing.
bool writeLocal(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Truncate makes a second write replace earlier content rather than leave a longer tail. A
    // short write also counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Bytes that differ all along, so a part of them is never mistaken for the whole.
QByteArray bytesOfSize(int size, char seed)
{
    // Zero-filled first so that every index can be assigned directly.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xff);
    return bytes;
}

// Every file below `root` with its bytes (the program's log left out).
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    // The device tree listing, the same listing expectDevice and the other comparisons use.
    QMap<QString, QByteArray> files = treeOf(root);
    for (auto it = files.begin(); it != files.end();) {
        // Keys ending in '/' are folders, so the result holds only files. The program's log is
        // also dropped because it grows during every step.
        if (it.key().endsWith(QLatin1String("vantrel.log")) || it.key().endsWith(QLatin1Char('/')))
            it = files.erase(it);
        else
            ++it;
    }
    return files;
}

// The shell commands and file transfers a device received.
int deviceRequests(const QString &recordFile)
{
    // Only these three services count as work done on the device. A line that is not valid JSON
    // yields an empty service and is not counted.
    static const QSet<QString> services = {QStringLiteral("shell"), QStringLiteral("exec"), QStringLiteral("sync")};
    int count = 0;
    QFile file(recordFile);
    // A record file that is missing or cannot be opened gives 0, the same as a device that
    // received nothing.
    if (!file.open(QIODevice::ReadOnly))
        return count;
    while (!file.atEnd()) {
        if (services.contains(QJsonDocument::fromJson(file.readLine()).object().value(QStringLiteral("service")).toString()))
            ++count;
    }
    return count;
}

// The protocols of the shell commands a device received.
QSet<QString> shellProtocols(const QString &recordFile)
{
    // A set, so the result does not depend on how many shell commands ran, only on which protocols
    // they used.
    QSet<QString> protocols;
    QFile file(recordFile);
    // An unreadable record gives an empty set, which fails the comparisons in initTestCase.
    if (!file.open(QIODevice::ReadOnly))
        return protocols;
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record.value(QStringLiteral("service")).toString() == QLatin1String("shell"))
            protocols << record.value(QStringLiteral("protocol")).toString();
    }
    return protocols;
}

} // namespace

// QtTest runs the private slots in declaration order: initTestCase once, then init and cleanup
// around every row of every test function. Every case shares one device server, one main window
// and the two records saved at the start, so each case works in a device folder of its own name.
class TstE2eFileManagerFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // Each *_data function names its rows "current device…" or "old device…". target() picks the
    // device from that prefix, so a new row must follow the same form.
    void pushesRefused_data();
    void pushesRefused();
    void pushDroppedHalfWay_data();
    void pushDroppedHalfWay();
    void refusedInReadOnlyFolder_data();
    void refusedInReadOnlyFolder();
    void existingNamesAsked_data();
    void existingNamesAsked();
    void copyMoveAskBeforeReplacing_data();
    void copyMoveAskBeforeReplacing();
    void newTextNamesRefused_data();
    void newTextNamesRefused();
    void folderPulledTwice_data();
    void folderPulledTwice();
    void editBackupNotWritten_data();
    void editBackupNotWritten();
    void shiftEnterIsALineFeed_data();
    void shiftEnterIsALineFeed();
    void deviceIdIsOneArgument();
    void pullFailuresReported_data();
    void pullFailuresReported();
    void fileAndFolderOfOneNameRefused_data();
    void fileAndFolderOfOneNameRefused();
    // Not data-driven: it opens a file manager for each device and picks neither through target().
    void dropFromAnotherFileManagerIgnored();
    void typedPathsAndFolderNamesRefused_data();
    void typedPathsAndFolderNamesRefused();

private:
    // Two rows whose tags alone pick the device. The int column is declared and filled but never
    // fetched.
    void profiles();
    const Target &target();
    // Maps a device path to the file that holds it in the row's device tree on this machine.
    QString host(const QString &devicePath) { return onHost(target().root, devicePath); }
    // Faults go to the row's device: an empty serial for the first device, its serial otherwise.
    // The result is false when the server refuses them, and device->error() then says why.
    bool fault(const QJsonObject &faults) { return device->setFaults(faults, target().first ? QString() : target().serial); }
    // A new file manager on the row's device with pane 1 in `folder1`.
    usbfileDialog *openAt(const QString &folder1) { return openFor(target(), folder1); }
    usbfileDialog *openFor(const Target &t, const QString &folder1);
    // Always the pane of the most recently opened file manager in window->fileManager.
    CustomListWidget *pane(int number) const { return paneOf(window->fileManager, number); }
    // The device folder as the steps should leave it: relative path -> bytes.
    void expectDevice(const QString &folder, const QMap<QString, QByteArray> &files);
    // The folder where edits keep their local copies in edit-* and kept-* subfolders. init()
    // empties it before every row.
    QString scriptsDir() const { return env->settingsDir() + QStringLiteral("scripts"); }
    // The file of that name that an edit kept in its own folder of the scripts folder.
    QString localCopy(const QString &name) const
    {
        // Only edit-* and kept-* folders are searched. The first folder in listing order that
        // holds the name wins, which is unambiguous because init() removes these folders before
        // each row.
        for (const QFileInfo &folder :
             QDir(scriptsDir()).entryInfoList({QStringLiteral("edit-*"), QStringLiteral("kept-*")}, QDir::Dirs)) {
            if (QFileInfo::exists(folder.filePath() + QLatin1Char('/') + name))
                return folder.filePath() + QLatin1Char('/') + name;
        }
        // A marker that no real path equals, so a comparison that uses it fails and shows which
        // name was missing.
        return QStringLiteral("<no kept ") + name + QLatin1Char('>');
    }
    // The files the edits kept in the scripts folder, by name.
    QMap<QString, QByteArray> keptCopies() const
    {
        QMap<QString, QByteArray> kept;
        // Files only, with the log left out, keyed by their path below the scripts folder.
        const QMap<QString, QByteArray> files = filesBelow(scriptsDir());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            kept.insert(it.key().startsWith(QLatin1String("edit-")) || it.key().startsWith(QLatin1String("kept-"))
                            ? it.key().section(QLatin1Char('/'), 1)
                            : it.key(),
                        it.value());
        return kept;
    }

    // Created in initTestCase in this order and reset by cleanupTestCase in the reverse order.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<EmulatedDevice> device;
    std::unique_ptr<MainWindow> window;
    // Index 0 is the current device and index 1 the old one. target() depends on this order.
    QList<Target> targets;
};

void TstE2eFileManagerFaults::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // The device the private adb server starts with. If it does not run, the whole test stops here
    // with the server's error.
    device = std::make_unique<EmulatedDevice>(*env, QStringLiteral("firetv"));
    QVERIFY2(device->isRunning(), qPrintable(device->error()));
    // A second device on the same server. A port of 0 or less means it was not added.
    const EmulatedDevice::Extra old = device->addDevice(QStringLiteral("old"));
    QVERIFY2(old.port > 0, qPrintable(device->error()));
    // Must succeed before any connection, because each connection below requires is_busybox to
    // report true.
    QVERIFY(bundleTool(*env, QStringLiteral("/bin/busybox"), QStringLiteral("busybox")));
    // Each Target gets its own pull folder below home. The blank in the folder names makes every
    // pull go through a path with a space in it.
    targets = {{QStringLiteral("Current"), device->serial(), device->deviceRoot(), env->home() + QStringLiteral("/pulls current"), true,
                device->recordFile()},
               {QStringLiteral("Old"), old.serial, old.deviceRoot, env->home() + QStringLiteral("/pulls old"), false,
                old.recordFile}};

    window = std::make_unique<MainWindow>();
    // One record per device, saved under the Target's description and with its pull folder. Later
    // steps find the row by that description.
    QVERIFY(saveRecord(*window, device->port(), targets[0].description, targets[0].pulls));
    QVERIFY(saveRecord(*window, old.port, targets[1].description, targets[1].pulls));
    for (const Target &t : qAsConst(targets)) {
        QVERIFY(QDir().mkpath(t.pulls));
        ModalAnswerer answers;
        // The answerer has no expected answers, so the connection must complete without showing
        // any box.
        QVERIFY(connectRow(*window, t.description));
        QCOMPARE(shownBoxes(answers), QStringList());
        // The panes are listed with the busybox the program installs.
        bool installed = false;
        // Invoked by name with a direct connection so that the return value arrives synchronously
        // in `installed`.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "is_busybox", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, installed)));
        QVERIFY(installed);
    }
    // The old device answers every shell command on the legacy protocol.
    QCOMPARE(shellProtocols(device->recordFile()), QSet<QString>{QStringLiteral("v2")});
    QCOMPARE(shellProtocols(old.recordFile), QSet<QString>{QStringLiteral("legacy")});
}

void TstE2eFileManagerFaults::cleanupTestCase()
{
    window.reset();
    device.reset();
    env.reset();
}

// init runs before every data row, so each row starts with no kept copies. localCopy and
// keptCopies would otherwise find a copy made by an earlier row.
void TstE2eFileManagerFaults::init()
{
    // The edit copies of an earlier case are gone, kept ones too.
    QDir scripts(scriptsDir());
    // Hidden files count too. Each removal is verified, so a copy that cannot be removed fails the
    // row before it starts.
    for (const QString &name : scripts.entryList(QDir::Files | QDir::Hidden))
        QVERIFY(scripts.remove(name));
    // Only edit-* and kept-* folders are removed. Any other folder in the scripts folder is left
    // in place.
    for (const QString &name : scripts.entryList({QStringLiteral("edit-*"), QStringLiteral("kept-*")}, QDir::Dirs))
        QVERIFY(QDir(scripts.filePath(name)).removeRecursively());
}

void TstE2eFileManagerFaults::cleanup()
{
    // Faults are cleared on both devices after every row, including rows that set none, so a
    // read-only folder or a full device never carries into the next row.
    for (const Target &t : qAsConst(targets))
        QVERIFY2(device->setFaults({{QStringLiteral("clear"), true}}, t.first ? QString() : t.serial),
                 qPrintable(device->error()));
    // Only the latest file manager is closed here. A test that opens more than one closes the
    // others itself.
    if (window && window->fileManager)
        window->fileManager->close();
}

void TstE2eFileManagerFaults::profiles()
{
    QTest::addColumn<int>("device");
    QTest::newRow("current device") << 0;
    QTest::newRow("old device without shell_v2") << 1;
}

// currentDataTag is null in a test without a data function and then selects device 0. Any tag that
// does not start with "old" also selects the current device.
const Target &TstE2eFileManagerFaults::target()
{
    return targets.at(QTest::currentDataTag() && QByteArray(QTest::currentDataTag()).startsWith("old") ? 1 : 0);
}

usbfileDialog *TstE2eFileManagerFaults::openFor(const Target &t, const QString &folder1)
{
    // Selects the record's row and then presses the file manager button through its slot, the same
    // path a click takes.
    window->deviceTable->setCurrentCell(rowOf(*window, t.description), 0);
    ModalAnswerer answers;
    QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection);
    usbfileDialog *dialog = window->fileManager;
    // Fails if no dialog opened, if any box was shown while opening, or if the title belongs to
    // another record. A file manager left over from an earlier open would fail the title check.
    if (!dialog || !answers.shown().isEmpty() || dialog->windowTitle() != t.description)
        return nullptr;
    dialog->setPath1(folder1);
    return dialog;
}

// QVERIFY and QCOMPARE inside this helper return only from the helper. The calling test records
// the failure but goes on with its remaining steps.
void TstE2eFileManagerFaults::expectDevice(const QString &folder, const QMap<QString, QByteArray> &files)
{
    // The wanted tree is written to disk and listed with the same treeOf as the device side, so
    // both maps follow one listing convention. The temporary folder is removed on return.
    QTemporaryDir expected;
    QVERIFY(QDir().mkpath(expected.path() + QStringLiteral("/tree")));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // A key ending in '/' stands for a folder that must exist even when empty, such as "sub/".
        // A file key creates its parent folders itself through writeLocal.
        if (it.key().endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(expected.path() + QStringLiteral("/tree/") + it.key()));
        else
            QVERIFY(writeLocal(expected.path() + QStringLiteral("/tree/") + it.key(), it.value()));
    }
    const QMap<QString, QByteArray> wanted = treeOf(expected.path() + QStringLiteral("/tree"));
    const QMap<QString, QByteArray> actual = treeOf(host(folder));
    // Comparing the keys first gives a readable message about missing or extra names before the
    // byte comparison.
    QCOMPARE(actual.keys(), wanted.keys());
    // Same names but different bytes fail here, with treeDifference naming the files that differ.
    QVERIFY2(actual == wanted, qPrintable(treeDifference(expected.path() + QStringLiteral("/tree"), host(folder))));
}

void TstE2eFileManagerFaults::pushesRefused_data()
{
    // The kind is fetched in the test; the device comes from the tag prefix as usual.
    QTest::addColumn<QString>("kind");
    QTest::newRow("current device, read-only folder") << "read-only";
    QTest::newRow("current device, full") << "full";
    QTest::newRow("old device, read-only folder") << "read-only";
    QTest::newRow("old device, full") << "full";
}

void TstE2eFileManagerFaults::pushesRefused()
{
    // A desktop drop, the edit's save and New text, each refused by the device.
    QFETCH(QString, kind);
    const bool readOnly = kind == QLatin1String("read-only");
    // Ends in '/'; the read-only and full rows get separate folders. folderOnly below drops the
    // slash because the fault keys name the folder without it.
    const QString folder = QStringLiteral("/sdcard/refused ") + kind + QLatin1Char('/');
    // Holds a two-byte UTF-8 character, so the kept .bak copy is compared on bytes that are not
    // ASCII.
    const QByteArray oldNotes = "old notes \xc3\xa9\n";
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("notes.txt")), oldNotes));
    const QString local = env->home() + QStringLiteral("/desk/dropped.txt");
    QVERIFY(writeLocal(local, "from the pc\n"));
    QString folderOnly = folder;
    folderOnly.chop(1);
    // A read-only fault takes a list of folders; a full fault takes an object that maps a folder
    // to a number.
    QVERIFY2(fault(readOnly ? QJsonObject{{QStringLiteral("read_only"), QJsonArray{folderOnly}}}
                            : QJsonObject{{QStringLiteral("full"), QJsonObject{{folderOnly, 4}}}}),
             qPrintable(device->error()));
    // Every step below needs the file manager open in this folder; if it is not, the row stops
    // here.
    QVERIFY(openAt(folder));
    // The tail of adb's error line. Each of the three steps expects it, in the log or in the box
    // text.
    const QString why = readOnly ? QStringLiteral("remote couldn't create file: Read-only file system")
                                 : QStringLiteral("remote write failed: No space left on device");

    {
        ModalAnswerer answers;
        // Only the final critical box is answered. The drop must show exactly that box.
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(drop(pane(1), desktopFiles({local})));
        QCOMPARE(withoutUnlisted(seenDialogs(answers)), QStringList{critical(QStringLiteral("File(s) not pushed. See log."))});
        // logLines is searched for the whole adb line, with the local path and the device path in
        // quotes.
        QVERIFY(env->logLines().contains(QStringLiteral("adb: error: failed to copy '") + local + QStringLiteral("' to '")
                                         + folder + QStringLiteral("dropped.txt': ") + why));
    }
    {
        // The edit works on the entry selected in pane 1.
        selectIn(window->fileManager, 1, {folder + QStringLiteral("notes.txt")});
        ModalAnswerer answers;
        // The answers are used in order: the editor window, Yes to the save question, then Ok to
        // the critical box.
        answers.expect(typeAndSave(QStringLiteral("new notes \u00e9\n")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_editButton_clicked", Qt::DirectConnection));
        // Looked up after the edit, because the kept folder is made during the edit.
        const QString copy = localCopy(QStringLiteral("notes.txt"));
        // mid(1) drops the first entry, the editor window. The full-device row expects one more
        // line, saying that the device file is missing.
        QCOMPARE(QStringList(withoutTimes(seenDialogs(answers)).mid(1)),
                 (QStringList{saveQuestion(folder + QStringLiteral("notes.txt")),
                              critical(QStringLiteral("Saving ") + folder + QStringLiteral("notes.txt failed. Your edited "
                                                                                          "text is kept in ")
                                       + copy + QStringLiteral(".\nThe text from before the edit is kept in ")
                                       + copy + QStringLiteral(".bak.\n")
                                       // A full device removed the file and has no room to put it back.
                                       + (readOnly ? QString() : folder + QStringLiteral("notes.txt is missing on the device.\n"))
                                       + QStringLiteral("adb: error: failed to copy '") + copy
                                       + QStringLiteral("' to '") + folder + QStringLiteral("notes.txt': ") + why + '\n'
                                       + copy + QStringLiteral(": 0 files pushed, 0 skipped. RATE\n"))}));
    }
    {
        ModalAnswerer answers;
        // The typed name, then the editor, Yes to save, and Ok to the critical box.
        answers.expect(ModalAnswerer::inputText(QStringLiteral("new.txt")));
        answers.expect(typeAndSave(QStringLiteral("a new text\n")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QMetaObject::invokeMethod(window->fileManager, "assignWindow1", Qt::DirectConnection);
        window->fileManager->newTextFile();
        const QString copy = localCopy(QStringLiteral("new.txt"));
        // mid(2) drops the name input and the editor. A new text has no earlier text, so no .bak
        // line is expected.
        QCOMPARE(QStringList(withoutTimes(seenDialogs(answers)).mid(2)),
                 (QStringList{saveQuestion(QStringLiteral("new.txt")),
                              critical(QStringLiteral("Saving ") + folder + QStringLiteral("new.txt failed. Your edited "
                                                                                          "text is kept in ")
                                       + copy + QStringLiteral(".\nadb: error: failed to copy '")
                                       + copy + QStringLiteral("' to '") + folder + QStringLiteral("new.txt': ") + why
                                       + '\n' + copy + QStringLiteral(": 0 files pushed, 0 skipped. RATE\n"))}));
    }

    // A read-only folder keeps its file; a full device has already removed the
    // file it was to replace. The PC keeps every text the user had.
    expectDevice(folder, readOnly ? QMap<QString, QByteArray>{{QStringLiteral("notes.txt"), oldNotes}}
                                  : QMap<QString, QByteArray>{});
    // The edit keeps the file's line ends; a new text has none of its own.
    const QByteArray end = vantrel::lineEnd().toUtf8();
    // Exactly three kept files. The edit keeps "\n" from the old file, while the new text ends in
    // the platform's line end, e.g. "a new text" plus end.
    QCOMPARE(keptCopies(), (QMap<QString, QByteArray>{{QStringLiteral("notes.txt"), "new notes \xc3\xa9\n"},
                                                      {QStringLiteral("notes.txt.bak"), oldNotes},
                                                      {QStringLiteral("new.txt"), "a new text" + end}}));
    // The desktop original of the refused drop is still there with its bytes.
    QCOMPARE(filesBelow(env->home() + QStringLiteral("/desk")),
             (QMap<QString, QByteArray>{{QStringLiteral("dropped.txt"), "from the pc\n"}}));
}

void TstE2eFileManagerFaults::pushDroppedHalfWay_data()
{
    profiles();
}

void TstE2eFileManagerFaults::pushDroppedHalfWay()
{
    const QString folder = QStringLiteral("/sdcard/dropped/");
    // The folder exists but starts empty.
    makeDeviceFolder(host(folder));
    // The two sizes sit on either side of the number given to drop_sync_after (100,000 below
    // 200,000 and 1,000,000 above), as the comment at the fault assumes.
    const QByteArray small = bytesOfSize(100000, 1);
    const QByteArray big = bytesOfSize(1000000, 2);
    const QString desk = env->home() + QStringLiteral("/desk dropped");
    QVERIFY(writeLocal(desk + QStringLiteral("/small.bin"), small));
    QVERIFY(writeLocal(desk + QStringLiteral("/big.bin"), big));
    // The small file's push has fewer bytes and leaves the fault to the big one's.
    QVERIFY2(fault({{QStringLiteral("drop_sync_after"), 200000}}), qPrintable(device->error()));
    QVERIFY(openAt(folder));
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // One drop carries both files, small first, so the small push completes before the big one
        // is cut.
        QVERIFY(drop(pane(1), desktopFiles({desk + QStringLiteral("/small.bin"), desk + QStringLiteral("/big.bin")})));
        QCOMPARE(withoutUnlisted(seenDialogs(answers)), QStringList{critical(QStringLiteral("File(s) not pushed. See log."))});
    }
    // Searched in the whole log text rather than line by line.
    QVERIFY(env->logText().contains(QStringLiteral("adb: error: failed to copy '") + desk + QStringLiteral("/big.bin' to '")
                                    + folder + QStringLiteral("big.bin': couldn't read from device")));

    // The device comes back by itself; the half-written file is gone.
    QVERIFY(QTest::qWaitFor([&] {
        return device->adb({QStringLiteral("-s"), target().serial, QStringLiteral("shell"), QStringLiteral("echo back")})
            .startsWith(QLatin1String("back"));
    }, 30000));
    // Only the small file; the big one's partial bytes must not remain under any name.
    expectDevice(folder, {{QStringLiteral("small.bin"), small}});
    QCOMPARE(filesBelow(desk), (QMap<QString, QByteArray>{{QStringLiteral("big.bin"), big},
                                                          {QStringLiteral("small.bin"), small}}));
    // Setting the path again relists pane 1 from the device, so the listing shows what the device
    // now holds.
    window->fileManager->setPath1(folder);
    // ".." comes first, then full device paths. The big file must not be listed.
    QCOMPARE(entries(pane(1)), (QStringList{QStringLiteral(".."), folder + QStringLiteral("small.bin")}));
}

void TstE2eFileManagerFaults::refusedInReadOnlyFolder_data()
{
    profiles();
}

void TstE2eFileManagerFaults::refusedInReadOnlyFolder()
{
    const QString folder = QStringLiteral("/sdcard/locked/");
    // Two files and an empty subfolder, all made before the folder is marked read-only.
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("keep.txt")), "keep me\n"));
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("other.txt")), "other\n"));
    makeDeviceFolder(host(folder + QStringLiteral("sub")));
    QVERIFY2(fault({{QStringLiteral("read_only"), QJsonArray{QStringLiteral("/sdcard/locked")}}}),
             qPrintable(device->error()));
    QVERIFY(openAt(folder));
    const QString keep = folder + QStringLiteral("keep.txt");
    {
        selectIn(window->fileManager, 1, {keep});
        ModalAnswerer answers;
        // Yes to the delete question, Ok to the per-file box, Ok to the summary box.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_delButton_clicked", Qt::DirectConnection));
        // The box texts must match the program's strings character for character.
        QCOMPARE(seenDialogs(answers), (QStringList{question(QStringLiteral("Delete files(s)?")),
                                             critical(keep + QStringLiteral(":deletion failed")),
                                             critical(QStringLiteral("Delete(s) failed. See log."))}));
        // BusyBox rm's own message, logged unchanged.
        QVERIFY(env->logLines().contains(QStringLiteral("rm: can't remove '") + keep
                                         + QStringLiteral("': Read-only file system")));
    }
    {
        selectIn(window->fileManager, 1, {keep});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::inputText(QStringLiteral("renamed.txt")));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_renameButton_clicked", Qt::DirectConnection));
        // mid(1) drops the name input. The mv message arrives on the second line of the box.
        QCOMPARE(QStringList(seenDialogs(answers).mid(1)), QStringList{critical(keep + QStringLiteral(" Rename failed\nmv: can't rename '")
                                                            + keep + QStringLiteral("': Read-only file system"))});
    }
    {
        // Onto an existing name: a legacy shell's mv would ask on its terminal
        // before replacing a file it may not write, and wait for ever.
        const QString other = folder + QStringLiteral("other.txt");
        selectIn(window->fileManager, 1, {keep});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::inputText(QStringLiteral("other.txt")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_renameButton_clicked", Qt::DirectConnection));
        // The input box, the overwrite question and the critical box; exactly three, so no further
        // prompt appeared.
        const QStringList boxes = seenDialogs(answers);
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(1), question(QStringLiteral("File other.txt already exists. Overwrite?")));
        // Only "mv: " and the error text are required, so any mv wording between them passes on
        // either device.
        QVERIFY2(boxes.at(2).contains(keep + QStringLiteral(" Rename failed\nmv: "))
                     && boxes.at(2).contains(QStringLiteral("Read-only file system")),
                 qPrintable(boxes.at(2)));
    }
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::inputText(QStringLiteral("made")));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_mkdirButton_clicked", Qt::DirectConnection));
        // mid(1) drops the name input. The new folder's path appears both before "Mkdir failed"
        // and inside mkdir's message.
        QCOMPARE(QStringList(seenDialogs(answers).mid(1)),
                 QStringList{critical(folder + QStringLiteral("made Mkdir failed\nmkdir: can't create directory '") + folder
                                      + QStringLiteral("made': Read-only file system"))});
    }
    // Every refused step left the folder as it was, the empty "sub" folder included and no "made"
    // or "renamed.txt".
    expectDevice(folder, {{QStringLiteral("keep.txt"), "keep me\n"},
                          {QStringLiteral("other.txt"), "other\n"},
                          {QStringLiteral("sub/"), QByteArray()}});
}

void TstE2eFileManagerFaults::existingNamesAsked_data()
{
    profiles();
}

void TstE2eFileManagerFaults::existingNamesAsked()
{
    const QString folder = QStringLiteral("/sdcard/names/");
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("a.txt")), "A\n"));
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("b.txt")), "B\n"));
    const QString local = env->home() + QStringLiteral("/desk names/b.txt");
    QVERIFY(writeLocal(local, "b from the pc\n"));
    QVERIFY(openAt(folder));
    // The platform line end that New text writes in place of each typed "\n".
    const QByteArray end = vantrel::lineEnd().toUtf8();
    // Only log lines written after this point count at the end.
    const int logStart = env->logLines().size();

    // No runs before Yes, and the device state carries over: after No both files remain, and after
    // Yes a.txt is gone and b.txt holds "A\n". In the other order, the No pass would have no a.txt
    // to rename.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        selectIn(window->fileManager, 1, {folder + QStringLiteral("a.txt")});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::inputText(QStringLiteral("b.txt")));
        answers.expect(ModalAnswerer::press(answer));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_renameButton_clicked", Qt::DirectConnection));
        // mid(1) drops the name input. A rename asks with Yes and No only.
        QCOMPARE(QStringList(seenDialogs(answers).mid(1)), QStringList{overwrite(QStringLiteral("b.txt"))});
        if (answer == QMessageBox::No)
            expectDevice(folder, {{QStringLiteral("a.txt"), "A\n"}, {QStringLiteral("b.txt"), "B\n"}});
        else
            expectDevice(folder, {{QStringLiteral("b.txt"), "A\n"}});
    }
    // New text with an existing name. On No the editor never opens, so only the answer to the
    // question is queued.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::inputText(QStringLiteral("b.txt")));
        answers.expect(ModalAnswerer::press(answer));
        QStringList boxes = {overwrite(QStringLiteral("b.txt"))};
        if (answer == QMessageBox::Yes) {
            answers.expect(typeAndSave(QStringLiteral("b typed\n")));
            answers.expect(ModalAnswerer::press(QMessageBox::Yes));
            boxes << saveQuestion(QStringLiteral("b.txt"));
        }
        QMetaObject::invokeMethod(window->fileManager, "assignWindow1", Qt::DirectConnection);
        window->fileManager->newTextFile();
        // filter keeps only question boxes, which leaves out the input and the editor. On No only
        // the overwrite question remains.
        QCOMPARE(withoutTimes(seenDialogs(answers)).filter(QStringLiteral("question")), boxes);
        // Every queued answer was used; on Yes this means the editor and the save question both
        // appeared.
        QCOMPARE(answers.pending(), 0);
        // On No the rename's "A\n" is still there.
        expectDevice(folder, {{QStringLiteral("b.txt"), answer == QMessageBox::Yes ? "b typed" + end : "A\n"}});
    }
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(answer));
        QVERIFY(drop(pane(1), desktopFiles({local})));
        // A desktop drop asks with Cancel as well, unlike the rename and New text questions.
        QCOMPARE(seenDialogs(answers), QStringList{overwrite(QStringLiteral("b.txt"), QStringLiteral("Yes,No,Cancel"))});
        // On No the text typed in the previous loop stays.
        expectDevice(folder, {{QStringLiteral("b.txt"), answer == QMessageBox::Yes ? "b from the pc\n" : "b typed" + end}});
    }
    // Each No of the three questions is in the log.
    const QString kept = folder + QStringLiteral("b.txt not overwritten.");
    // One "not overwritten" line per No, three in all and each with the same text.
    QCOMPARE(QStringList(env->logLines().mid(logStart)).filter(QStringLiteral("not overwritten")),
             (QStringList{kept, kept, kept}));
    // The push left the desktop file in place.
    QVERIFY(QFile::exists(local));
}

void TstE2eFileManagerFaults::copyMoveAskBeforeReplacing_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("current device, copy") << false;
    QTest::newRow("current device, move") << true;
    QTest::newRow("old device, copy") << false;
    QTest::newRow("old device, move") << true;
}

void TstE2eFileManagerFaults::copyMoveAskBeforeReplacing()
{
    // From pane 1 into pane 2's folder, which holds some of the names already.
    QFETCH(bool, move);
    const QString verb = move ? QStringLiteral("Move") : QStringLiteral("Copy");
    // The verb is part of the folder name, so the copy and move rows on one device work in
    // separate folders.
    const QString folder = QStringLiteral("/sdcard/replace ") + verb + QLatin1Char('/');
    const QString from = folder + QStringLiteral("from/");
    const QString to = folder + QStringLiteral("to/");
    const QByteArray song = bytesOfSize(5000, 7);
    const QByteArray cover = bytesOfSize(700, 9);
    // report, notes, Music/song.mp3 and last exist on both sides. fresh exists only in the source.
    // clash.txt is a file here and a folder in the destination.
    const QMap<QString, QByteArray> source = {{QStringLiteral("report.txt"), "report from\n"},
                                              {QStringLiteral("notes.txt"), "notes from\n"},
                                              {QStringLiteral("Music/song.mp3"), song},
                                              {QStringLiteral("Music/inner/cover.jpg"), cover},
                                              {QStringLiteral("last.txt"), "last from\n"},
                                              {QStringLiteral("fresh.txt"), "fresh\n"},
                                              {QStringLiteral("clash.txt"), "a file\n"}};
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        QVERIFY(writeDeviceFile(host(from + it.key()), it.value()));
    // Music/mine.txt exists only in the destination, so a merge must keep it. clash.txt is a
    // folder that holds inside.txt.
    const QMap<QString, QByteArray> there = {{QStringLiteral("report.txt"), "report there\n"},
                                             {QStringLiteral("notes.txt"), "notes there\n"},
                                             {QStringLiteral("Music/song.mp3"), bytesOfSize(4000, 8)},
                                             {QStringLiteral("Music/mine.txt"), "mine\n"},
                                             {QStringLiteral("last.txt"), "last there\n"},
                                             {QStringLiteral("clash.txt/inside.txt"), "a folder\n"}};
    for (auto it = there.cbegin(); it != there.cend(); ++it)
        QVERIFY(writeDeviceFile(host(to + it.key()), it.value()));
    QVERIFY(openAt(from));
    window->fileManager->setPath2(to);
    const char *button = move ? "on_moveButton_clicked" : "on_copyButton_clicked";
    const QString asked = question(verb + QStringLiteral(" item(s)?"));
    // Only log lines from this point on are checked at the end.
    const int logStart = env->logLines().size();
    {
        // No keeps both files, Yes replaces.
        selectIn(window->fileManager, 1, {from + QStringLiteral("report.txt"), from + QStringLiteral("notes.txt")});
        ModalAnswerer answers;
        // Yes to the operation question, No for report.txt, Yes for notes.txt, then Ok to the
        // information box.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::No));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, button, Qt::DirectConnection));
        // The order of the overwrite questions follows the selection order, report before notes.
        QCOMPARE(seenDialogs(answers),
                 (QStringList{asked, overwrite(QStringLiteral("report.txt"), QStringLiteral("Yes,No,Cancel")),
                              overwrite(QStringLiteral("notes.txt"), QStringLiteral("Yes,No,Cancel")),
                              QStringLiteral("information:  | ") + verb
                                  + QStringLiteral(" complete. Some files were not overwritten. See log. [OK]")}));
    }
    {
        // A folder dragged onto one of its name: its content over the one there.
        ModalAnswerer answers;
        // The drop first offers a choice, answered by the button whose text is the verb. mid(1)
        // below drops that box.
        answers.expect(ModalAnswerer::pressText(verb));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        // Dragged from pane 1 of the same file manager onto pane 2, so the drop is accepted.
        QVERIFY(drop(pane(2), dragOf(pane(1), {from + QStringLiteral("Music")})));
        QCOMPARE(QStringList(seenDialogs(answers).mid(1)),
                 QStringList{overwrite(QStringLiteral("Music"), QStringLiteral("Yes,No,Cancel"))});
    }
    {
        // Cancel at the first name leaves the second one where it was.
        selectIn(window->fileManager, 1, {from + QStringLiteral("last.txt"), from + QStringLiteral("fresh.txt")});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        // Cancel at last.txt ends the operation: fresh.txt is neither copied nor moved, and no
        // information box follows.
        answers.expect(ModalAnswerer::press(QMessageBox::Cancel));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, button, Qt::DirectConnection));
        QCOMPARE(seenDialogs(answers),
                 (QStringList{asked, overwrite(QStringLiteral("last.txt"), QStringLiteral("Yes,No,Cancel"))}));
    }
    {
        // A file onto a folder of its name replaces neither.
        selectIn(window->fileManager, 1, {from + QStringLiteral("clash.txt")});
        ModalAnswerer answers;
        // Yes to the operation question, then Ok to the per-item box and Ok to the summary. No
        // overwrite question is asked.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, button, Qt::DirectConnection));
        QCOMPARE(seenDialogs(answers),
                 (QStringList{asked,
                              critical(from + QStringLiteral("clash.txt ") + verb + QStringLiteral(" failed\n") + to
                                       + QStringLiteral("clash.txt already exists and is a folder.")),
                              critical(verb + QStringLiteral("(s) failed. See log."))}));
    }

    // Built from the source and destination maps instead of written out, so adding a name above
    // updates what is expected.
    QMap<QString, QByteArray> expected;
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        // Only the entries that were answered Yes leave the source on a move: notes.txt and the
        // Music folder. report (No), last and fresh (Cancel) and clash (refused) stay.
        const bool moved = it.key().startsWith(QLatin1String("notes")) || it.key().startsWith(QLatin1String("Music"));
        // With no "from/Music/" key, a move must also remove the emptied Music folder.
        if (!move || !moved)
            expected.insert(QStringLiteral("from/") + it.key(), it.value());
    }
    for (auto it = there.cbegin(); it != there.cend(); ++it)
        expected.insert(QStringLiteral("to/") + it.key(), it.value());
    // The destination ends as it started except for notes.txt and the merged Music folder, whose
    // song is replaced and whose cover is added beside mine.txt.
    expected[QStringLiteral("to/notes.txt")] = source.value(QStringLiteral("notes.txt"));
    expected[QStringLiteral("to/Music/song.mp3")] = song;
    expected[QStringLiteral("to/Music/inner/cover.jpg")] = cover;
    expectDevice(folder, expected);
    // Exactly one line: the No for report.txt. Cancel and the refused clash add none.
    QCOMPARE(QStringList(env->logLines().mid(logStart)).filter(QStringLiteral("not overwritten")),
             QStringList{to + QStringLiteral("report.txt not overwritten.")});
}

void TstE2eFileManagerFaults::newTextNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    // Each name gets one row per device, with the device prefix the tag needs.
    for (const char *name : {"../x", "a/b", ".."}) {
        QTest::newRow(qPrintable(QStringLiteral("current device, ") + QLatin1String(name))) << QString::fromLatin1(name);
        QTest::newRow(qPrintable(QStringLiteral("old device, ") + QLatin1String(name))) << QString::fromLatin1(name);
    }
}

void TstE2eFileManagerFaults::newTextNamesRefused()
{
    QFETCH(QString, name);
    const QString folder = QStringLiteral("/sdcard/typed/");
    // A file named x already exists, so a refused "../x" can be told apart from one that wrote
    // into this folder.
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("x")), "device x\n"));
    QVERIFY(openAt(folder));
    // The whole home tree before the step. No local copy or any other file may appear below it.
    const QMap<QString, QByteArray> before = filesBelow(env->home());
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(name));
    // The name input, then Ok to the refusal. With no editor answer queued, pending() at 0
    // confirms both were used.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(window->fileManager, "assignWindow1", Qt::DirectConnection);
    window->fileManager->newTextFile();
    // mid(1) drops the name input. The same message is expected for every rejected name.
    QCOMPARE(QStringList(seenDialogs(answers).mid(1)),
             QStringList{critical(QStringLiteral("Cannot use \"") + name
                                  + QStringLiteral("\" as a file name. A name may not be empty or hold \"/\", \"\\\" or "
                                                   "\"..\"."))});
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(filesBelow(env->home()), before);
    // x is unchanged and no other file is there.
    expectDevice(folder, {{QStringLiteral("x"), "device x\n"}});
}

void TstE2eFileManagerFaults::folderPulledTwice_data()
{
    profiles();
}

void TstE2eFileManagerFaults::folderPulledTwice()
{
    // And dropped back onto the device.
    const QString folder = QStringLiteral("/sdcard/to pull/");
    const QByteArray song = bytesOfSize(5000, 3);
    const QByteArray cover = bytesOfSize(700, 4);
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("Music/song.mp3")), song));
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("Music/inner/cover.jpg")), cover));
    QVERIFY(openAt(folder));
    const QString pulls = target().pulls;
    // Both pulls of a row go to the device's pull folder, which rows before may have filled, so it
    // starts empty.
    QVERIFY(QDir(pulls).removeRecursively() && QDir().mkpath(pulls));
    {
        selectIn(window->fileManager, 1, {folder + QStringLiteral("Music")});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_pullButton_clicked", Qt::DirectConnection));
        // The first pull asks only whether to pull, since nothing of that name is in the pull
        // folder yet.
        QCOMPARE(seenDialogs(answers), (QStringList{question(QStringLiteral("Pull file(s)?")),
                                             QStringLiteral("information:  | Pull(s) complete. See log. [OK]")}));
    }
    // The folder arrives as Music below the pull folder with its nested path intact.
    QCOMPARE(filesBelow(pulls), (QMap<QString, QByteArray>{{QStringLiteral("Music/song.mp3"), song},
                                                           {QStringLiteral("Music/inner/cover.jpg"), cover}}));

    // The device's song changes; the PC folder holds a file of the user's own.
    const QByteArray newSong = bytesOfSize(6000, 5);
    // A different size and seed, so an old copy left in place cannot pass as the new one.
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("Music/song.mp3")), newSong));
    QVERIFY(writeLocal(pulls + QStringLiteral("/Music/mine.txt"), "mine\n"));
    {
        selectIn(window->fileManager, 1, {folder + QStringLiteral("Music")});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        // Yes to pull, Yes to overwrite Music, Ok to the information box.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_pullButton_clicked", Qt::DirectConnection));
        QCOMPARE(seenDialogs(answers), (QStringList{question(QStringLiteral("Pull file(s)?")),
                                             overwrite(QStringLiteral("Music"), QStringLiteral("Yes,No,Cancel")),
                                             QStringLiteral("information:  | Pull(s) complete. See log. [OK]")}));
    }
    // One copy, the device's content over the old one, the user's own file kept.
    QCOMPARE(filesBelow(pulls), (QMap<QString, QByteArray>{{QStringLiteral("Music/song.mp3"), newSong},
                                                           {QStringLiteral("Music/inner/cover.jpg"), cover},
                                                           {QStringLiteral("Music/mine.txt"), "mine\n"}}));

    // The same folder dropped back onto the device folder: one copy there too.
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        // The local folder just pulled is dropped onto pane 1, whose folder already holds Music.
        QVERIFY(drop(pane(1), desktopFiles({pulls + QStringLiteral("/Music")})));
        QCOMPARE(seenDialogs(answers), QStringList{overwrite(QStringLiteral("Music"), QStringLiteral("Yes,No,Cancel"))});
    }
    // The device now also has mine.txt from the PC, merged into its existing Music with no nested
    // Music/Music.
    expectDevice(folder, {{QStringLiteral("Music/song.mp3"), newSong},
                          {QStringLiteral("Music/inner/cover.jpg"), cover},
                          {QStringLiteral("Music/mine.txt"), "mine\n"}});
}

void TstE2eFileManagerFaults::editBackupNotWritten_data()
{
    profiles();
}

void TstE2eFileManagerFaults::editBackupNotWritten()
{
    // Room for the edited text, not for its backup after it.
    const QString folder = QStringLiteral("/sdcard/backup full/");
    // With seed 6, the first line-end byte is a CR at index 25, since (25 * 31 + 6) & 0xff is 13.
    // An LF would first appear at index 124, since (124 * 31 + 6) & 0xff is 10. So the old file's
    // first line end is a lone CR.
    const QByteArray old = bytesOfSize(300, 6);
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("notes.txt")), old));
    // This fault is cleared by cleanup() after the row.
    QVERIFY2(fault({{QStringLiteral("full"), QJsonObject{{QStringLiteral("/sdcard/backup full"), 100}}}}),
             qPrintable(device->error()));
    QVERIFY(openAt(folder));
    selectIn(window->fileManager, 1, {folder + QStringLiteral("notes.txt")});
    ModalAnswerer answers;
    // The editor answer, Yes to save, Ok to the critical box.
    answers.expect(typeAndSave(QStringLiteral("short\n")));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_editButton_clicked", Qt::DirectConnection));
    // The backup's kept copy, looked up after the edit.
    const QString backup = localCopy(QStringLiteral("notes.txt.bak"));
    // mid(1) drops the editor window. The box names the kept backup's local path.
    QCOMPARE(QStringList(seenDialogs(answers).mid(1)),
             (QStringList{saveQuestion(folder + QStringLiteral("notes.txt")),
                          critical(QStringLiteral("notes.txt saved; its backup notes.txt.bak was not written. The text "
                                                  "from before the edit is kept in ")
                                   + backup + QStringLiteral(". See log."))}));
    // The failed push was of the backup, to notes.txt.bak beside the saved file.
    QVERIFY(env->logText().contains(QStringLiteral("adb: error: failed to copy '") + backup + QStringLiteral("' to '")
                                    + folder + QStringLiteral("notes.txt.bak': remote write failed: No space left on device")));
    // The typed break takes the form of the old bytes' first line end, a lone CR.
    expectDevice(folder, {{QStringLiteral("notes.txt"), "short\r"}});
    // Only the backup is kept on the PC; the edited text was saved, so no copy of it is kept.
    QCOMPARE(keptCopies(), (QMap<QString, QByteArray>{{QStringLiteral("notes.txt.bak"), old}}));
}

void TstE2eFileManagerFaults::shiftEnterIsALineFeed_data()
{
    profiles();
}

void TstE2eFileManagerFaults::shiftEnterIsALineFeed()
{
    const QString folder = QStringLiteral("/sdcard/lines/");
    // One line with an LF line end.
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("poem.txt")), "first second\n"));
    QVERIFY(openAt(folder));
    selectIn(window->fileManager, 1, {folder + QStringLiteral("poem.txt")});
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([](QWidget *editor) {
        auto *text = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        QTextCursor cursor = text->textCursor();
        // Position 5 lies between "first" and " second".
        cursor.setPosition(5);
        text->setTextCursor(cursor);
        // In a QPlainTextEdit, Shift+Return inserts a line separator rather than a new block. The
        // saved file must hold an LF at that point.
        QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
        QMetaObject::invokeMethod(editor, "accept", Qt::QueuedConnection);
    }));
    // Only the save question is answered; no other box may follow.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_editButton_clicked", Qt::DirectConnection));
    QCOMPARE(QStringList(seenDialogs(answers).mid(1)), QStringList{saveQuestion(folder + QStringLiteral("poem.txt"))});
    // With no fault set, the backup of the old text is written on the device beside the edited
    // file.
    expectDevice(folder, {{QStringLiteral("poem.txt"), "first\n second\n"},
                          {QStringLiteral("poem.txt.bak"), "first second\n"}});
}

void TstE2eFileManagerFaults::deviceIdIsOneArgument()
{
    // Split at its blanks, this address would send adb to the server on port 9.
    const QString address = QStringLiteral("127.0.0.1 -H 127.0.0.1 -P 9");
    // The record points at the test server's port, with this blank-holding text as its address and
    // no pull folder.
    QVERIFY(saveRecord(*window, device->port(), QStringLiteral("Odd address"), QString(), address));
    const int row = rowOf(*window, QStringLiteral("Odd address"));
    // The record as it may still read "Connected" after its address was edited.
    window->deviceTable->item(row, 2)->setText(QStringLiteral("Connected"));
    window->deviceTable->setCurrentCell(row, 0);
    // The shell command count on the device before the attempt. It must not change.
    const int before = device->shellCommands().size();
    // Whatever file manager was there before. The check below proves that no new one replaced it.
    usbfileDialog *opened = window->fileManager;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection));
    // The opening's busybox check looked for a device of that whole name at the
    // test's own server, found none, and opened no file manager.
    const QString id = address + QLatin1Char(':') + QString::number(device->port());
    QCOMPARE(seenDialogs(answers), QStringList{critical(QStringLiteral("busybox install failed. See log."))});
    QVERIFY2(env->logText().contains(QStringLiteral("device '") + id + QStringLiteral("' not found")),
             qPrintable(env->logText()));
    // No new file manager was created.
    QCOMPARE(window->fileManager, opened);
    // The server looked for the whole id as one name, and no shell command reached the device.
    QCOMPARE(device->shellCommands().size(), before);
}

void TstE2eFileManagerFaults::pullFailuresReported_data()
{
    // adb's error lines echo the device path and the local one: a word of a
    // name or of the pull folder is no sign that the pull went through.
    QTest::addColumn<QString>("name");
    // "gone" removes the file after it is listed, "unreadable" gives it mode 0600, and "readable"
    // leaves it as written.
    QTest::addColumn<QString>("state");     // "gone", "unreadable" or "readable"
    QTest::addColumn<bool>("pulledFolder"); // the pull folder is named "pulled"
    // Six rows for each device. Each combination of name, state and pull folder gives its own
    // device folder below.
    for (const char *device : {"current device, ", "old device, "}) {
        const QString on = QLatin1String(device);
        // The file's name holds the word "pulled" even though the pull fails.
        QTest::newRow(qPrintable(on + "gone, named pulled")) << "pulled notes.txt" << "gone" << false;
        QTest::newRow(qPrintable(on + "unreadable, named pulled")) << "pulled notes.txt" << "unreadable" << false;
        QTest::newRow(qPrintable(on + "unreadable, into pulled")) << "notes.txt" << "unreadable" << true;
        QTest::newRow(qPrintable(on + "unreadable, no word")) << "notes.txt" << "unreadable" << false;
        QTest::newRow(qPrintable(on + "gone, no word")) << "notes.txt" << "gone" << false;
        // The one row that pulls successfully, with the word both in the name and in the pull
        // folder.
        QTest::newRow(qPrintable(on + "readable, named pulled, into pulled")) << "pulled notes.txt" << "readable" << true;
    }
}

void TstE2eFileManagerFaults::pullFailuresReported()
{
    QFETCH(QString, name);
    QFETCH(QString, state);
    QFETCH(bool, pulledFolder);
    // A word only where the row puts it.
    const QString folder = QStringLiteral("/sdcard/pull ") + state + (pulledFolder ? QStringLiteral(" into") : QString())
                           + (name.startsWith(QLatin1String("pulled")) ? QStringLiteral(" named/") : QStringLiteral("/"));
    const QString path = folder + name;
    const QByteArray bytes = bytesOfSize(3000, 11);
    QVERIFY(writeDeviceFile(host(path), bytes));
    // The row expects the device to answer "Permission denied" for this file.
    if (state == QLatin1String("unreadable"))
        ownAsStorage(host(path), 0600);
    // Either a folder named "pulled" below home or the device's own pull folder. Both are emptied
    // first.
    const QString pulls = pulledFolder ? env->home() + QStringLiteral("/pulled") : target().pulls;
    QVERIFY(QDir(pulls).removeRecursively() && QDir().mkpath(pulls));
    QVERIFY(openAt(folder));
    // Pulls of this dialog go to `pulls` instead of the record's folder.
    window->fileManager->setPullFolder(pulls);
    // The pane must list the file before the "gone" row removes it.
    QVERIFY(entries(pane(1)).contains(path));
    if (state == QLatin1String("gone"))
        QVERIFY(QFile::remove(host(path)));  // after the pane listed it

    // Only log lines from this pull are checked.
    const int logStart = env->logLines().size();
    selectIn(window->fileManager, 1, {path});
    ModalAnswerer answers;
    // Yes to the pull question, Ok to the final box.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_pullButton_clicked", Qt::DirectConnection));
    const QStringList log = env->logLines().mid(logStart);
    // The readable row passes through the same steps and expects success. The file arrives under
    // its own name, and the row returns here.
    if (state == QLatin1String("readable")) {
        QCOMPARE(seenDialogs(answers), (QStringList{question(QStringLiteral("Pull file(s)?")),
                                                    QStringLiteral("information:  | Pull(s) complete. See log. [OK]")}));
        QCOMPARE(filesBelow(pulls), (QMap<QString, QByteArray>{{name, bytes}}));
        return;
    }
    // The pull went on to its retry through the temporary folder, which the
    // device refused too.
    QCOMPARE(seenDialogs(answers),
             (QStringList{question(QStringLiteral("Pull file(s)?")), critical(QStringLiteral("Error(s). See log"))}));
    // No "Destination: " line may appear in the log for a failed pull.
    QCOMPARE(log.filter(QStringLiteral("Destination: ")), QStringList());
    const QString refusal = state == QLatin1String("gone") ? QStringLiteral("No such file or directory")
                                                           : QStringLiteral("Permission denied");
    // Exactly one cp error line, and it carries the refusal for the row's state.
    const QStringList copyErrors = log.filter(QStringLiteral("Error: cp: "));
    QCOMPARE(copyErrors.size(), 1);
    QVERIFY2(copyErrors.first().contains(refusal), qPrintable(copyErrors.first()));
    // Nothing, not even an empty file, is left in the pull folder.
    QCOMPARE(filesBelow(pulls), (QMap<QString, QByteArray>{}));
    // The "gone" folder is empty; the unreadable file stays on the device.
    expectDevice(folder, state == QLatin1String("gone") ? QMap<QString, QByteArray>{}
                                                        : QMap<QString, QByteArray>{{name, bytes}});
}

void TstE2eFileManagerFaults::fileAndFolderOfOneNameRefused_data()
{
    profiles();
}

void TstE2eFileManagerFaults::fileAndFolderOfOneNameRefused()
{
    // A file a beside a folder Music that holds its own a and Music: neither a
    // rename nor a desktop drop puts one inside the other.
    const QString folder = QStringLiteral("/sdcard/clash/");
    // The outer file a beside the folder Music, which holds files named a and Music.
    const QMap<QString, QByteArray> device = {{QStringLiteral("a"), "outer a\n"},
                                              {QStringLiteral("Music/a"), "inner a\n"},
                                              {QStringLiteral("Music/Music"), "inner Music\n"}};
    for (auto it = device.cbegin(); it != device.cend(); ++it)
        QVERIFY(writeDeviceFile(host(folder + it.key()), it.value()));
    const QString desk = env->home() + QStringLiteral("/desk clash");
    // The reverse on the PC: Music is a file and a is a folder holding x.txt.
    const QMap<QString, QByteArray> local = {{QStringLiteral("Music"), "pc Music\n"},
                                             {QStringLiteral("a/x.txt"), "pc a\n"}};
    for (auto it = local.cbegin(); it != local.cend(); ++it)
        QVERIFY(writeLocal(desk + QLatin1Char('/') + it.key(), it.value()));
    QVERIFY(openAt(folder));
    const QString a = folder + QStringLiteral("a");
    const QString music = folder + QStringLiteral("Music");
    const QString folderThere = QStringLiteral(" already exists and is a folder.");
    const QString fileThere = QStringLiteral(" already exists and is a file.");

    // a is renamed to Music, which exists as a folder, and Music is renamed to a, which exists as
    // a file.
    for (const QString &from : {a, music}) {
        selectIn(window->fileManager, 1, {from});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::inputText(from == a ? QStringLiteral("Music") : QStringLiteral("a")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));  // were the question asked
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_renameButton_clicked", Qt::DirectConnection));
        // Only the refusal is expected; no overwrite question may appear. The box names the
        // existing entry and says what kind it is.
        QCOMPARE(seenBoxes(answers),
                 QStringList{critical(from + QStringLiteral(" Rename failed\n")
                                      + (from == a ? music + folderThere : a + fileThere))});
    }
    for (const QString &name : {QStringLiteral("Music"), QStringLiteral("a")}) {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));  // were the question asked
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // The desktop file Music meets the device folder Music, and the desktop folder a meets the
        // device file a.
        QVERIFY(drop(pane(1), desktopFiles({desk + QLatin1Char('/') + name})));
        // A box for the refused name, then the summary box.
        QCOMPARE(seenBoxes(answers),
                 (QStringList{critical(folder + name + (name == QLatin1String("Music") ? folderThere : fileThere)),
                              critical(QStringLiteral("File(s) not pushed. See log."))}));
    }
    // The device folder and the desktop folder both end exactly as they were set up.
    expectDevice(folder, device);
    QCOMPARE(filesBelow(desk), local);
}

void TstE2eFileManagerFaults::dropFromAnotherFileManagerIgnored()
{
    // One file manager for each device, both showing a folder of the same name:
    // entries dragged from one window onto the other are not this device's.
    const QString folder = QStringLiteral("/sdcard/two windows/");
    const QString from = folder + QStringLiteral("x/");
    const QString to = folder + QStringLiteral("y/");
    QList<usbfileDialog *> dialogs;
    QList<QMap<QString, QByteArray>> trees;
    // Each device gets the same folder, with a report that names the device, an x folder and an
    // empty y folder.
    for (const Target &t : qAsConst(targets)) {
        const QByteArray report = "report of " + t.description.toUtf8() + '\n';
        const QMap<QString, QByteArray> tree = {{QStringLiteral("x/"), QByteArray()},
                                                {QStringLiteral("x/report.txt"), report},
                                                {QStringLiteral("y/"), QByteArray()}};
        // onHost with the Target's root is used instead of host(), because target() would always
        // pick device 0 here.
        QVERIFY(writeDeviceFile(onHost(t.root, from + QStringLiteral("report.txt")), report));
        makeDeviceFolder(onHost(t.root, to));
        // Each open replaces window->fileManager. The first dialog stays open and is held only in
        // `dialogs`.
        usbfileDialog *dialog = openFor(t, from);
        QVERIFY(dialog);
        dialog->setPath2(to);
        dialogs << dialog;
        trees << tree;
    }
    // Request counts per device before the drags. They must not change.
    const QList<int> before = {deviceRequests(targets[0].record), deviceRequests(targets[1].record)};
    const int logStart = env->logLines().size();
    for (int source = 0; source < 2; ++source) {
        // The other device's window receives the drop.
        usbfileDialog *other = dialogs[1 - source];
        selectIn(dialogs[source], 1, {from + QStringLiteral("report.txt")});
        ModalAnswerer answers;
        // The answer is queued but must stay unused: pending() at 1 below proves the Move/Copy
        // choice was never offered.
        answers.expect(ModalAnswerer::pressText(QStringLiteral("Move")));  // were the choice offered
        // The drop is refused; drop() returns false.
        QVERIFY(!drop(paneOf(other, 2), dragOf(paneOf(dialogs[source], 1), {from + QStringLiteral("report.txt")})));
        // No box at all was shown.
        QCOMPARE(seenDialogs(answers), QStringList());
        QCOMPARE(answers.pending(), 1);
    }
    // Neither device received a shell command or a transfer because of the drags.
    QCOMPARE((QList<int>{deviceRequests(targets[0].record), deviceRequests(targets[1].record)}), before);
    const QString ignored =
        QStringLiteral("Drop ignored: the entries were not dragged from the other pane of this file manager.");
    // Exactly two log lines, one per refused drop.
    QCOMPARE(QStringList(env->logLines().mid(logStart)), (QStringList{ignored, ignored}));
    for (int i = 0; i < 2; ++i) {
        const QString difference = treeDifference(trees[i], treeOf(onHost(targets[i].root, folder)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Pane 2 of each window still lists only "..".
        QCOMPARE(entries(paneOf(dialogs[i], 2)), QStringList{QStringLiteral("..")});
    }
    // cleanup() closes only window->fileManager, the second dialog, so the first is closed here.
    dialogs[0]->close();
}

void TstE2eFileManagerFaults::typedPathsAndFolderNamesRefused_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    for (const char *device : {"current device, ", "old device, "}) {
        const QString on = QLatin1String(device);
        // Typed paths for the go field: two that start with a dash, one without a leading slash,
        // and a tilde.
        for (const char *typed : {"-delete", "-name", "sdcard/Download", "~"})
            QTest::newRow(qPrintable(on + "go " + typed)) << "go" << QString::fromLatin1(typed);
        // Folder names with a ".." part; each row expects the refusal.
        for (const char *name : {"../x", "a/../../x", ".."})
            QTest::newRow(qPrintable(on + "mkdir " + name)) << "mkdir" << QString::fromLatin1(name);
    }
}

void TstE2eFileManagerFaults::typedPathsAndFolderNamesRefused()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);
    const QString folder = QStringLiteral("/sdcard/typed paths/");
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("keep.txt")), "keep\n"));
    QVERIFY(openAt(folder));
    // The whole /sdcard tree of the row's device before the step, not just this folder.
    const QMap<QString, QByteArray> before = treeOf(host(QStringLiteral("/sdcard")));
    // The request count before the step. It must not change at all.
    const int requests = deviceRequests(target().record);
    ModalAnswerer answers;
    // Only mkdir asks for a name; go takes its text from the line edit.
    if (operation == QLatin1String("mkdir"))
        answers.expect(ModalAnswerer::inputText(text));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    if (operation == QLatin1String("go")) {
        // The path is typed into the customdir line edit, then go is pressed through its slot.
        window->fileManager->findChild<QLineEdit *>(QStringLiteral("customdir"))->setText(text);
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_goButton_clicked", Qt::DirectConnection));
    } else {
        QMetaObject::invokeMethod(window->fileManager, "assignWindow1", Qt::DirectConnection);
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_mkdirButton_clicked", Qt::DirectConnection));
    }
    // The go refusal puts the text first and a space before the colon; the mkdir refusal quotes
    // the name. Both must match exactly.
    QCOMPARE(seenBoxes(answers),
             QStringList{critical(operation == QLatin1String("go")
                                      ? text + QStringLiteral(" :Directory not found.")
                                      : QStringLiteral("Cannot use \"") + text
                                            + QStringLiteral("\" as a folder name. A name may not hold a \"..\" part."))});
    // Every queued answer was used.
    QCOMPARE(answers.pending(), 0);
    // The refusal came before anything was sent to the device.
    QCOMPARE(deviceRequests(target().record), requests);
    const QString difference = treeDifference(before, treeOf(host(QStringLiteral("/sdcard"))));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Pane 1 stays in its folder and still lists the one file.
    QCOMPARE(pane(1)->property("currentDirectory").toString(), folder);
    QCOMPARE(entries(pane(1)), (QStringList{QStringLiteral(".."), folder + QStringLiteral("keep.txt")}));
}

// QTEST_MAIN builds the application object and runs every private slot. The moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstE2eFileManagerFaults)
#include "tst_e2e_filemanagerfaults.moc"
