// The file manager acts on exactly the entry the user chose, end to end through
// the real adb client on a current device and on one without shell_v2: a copy
// or move never lands on the entry itself or on a folder that holds it, a
// rename stays in its folder and never slips inside another folder, names that
// differ only by a carriage return or are not UTF-8 are told apart, the
// opening keeps to the device chosen when it began, and a copy, move or
// deletion cut in the middle reads as failed. Every box the user saw is
// asserted, and the device folders are compared byte for byte.
#include "e2efixture.h"
#include "tests/e2efilemanager.h"
#include "tests/kodidevicefiles.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace kodidevice;
using namespace e2efm;

namespace {

struct Target {
    QString description;
    QString serial;
    QString root;    // the device's file tree on this machine
    QString record;  // what the device received
};

QString critical(const QString &text)
{
    return QStringLiteral("critical:  | ") + text + QStringLiteral(" [OK]");
}

QString question(const QString &text, const QString &buttons = QStringLiteral("Yes,No"))
{
    return QStringLiteral("question:  | ") + text + QStringLiteral(" [") + buttons + QLatin1Char(']');
}

QByteArray bytesOfSize(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 29 + seed) & 0xff);
    return bytes;
}

// A file whose name is given as the bytes the device keeps (not always UTF-8).
bool writeRawFile(const QByteArray &hostPath, const QByteArray &bytes)
{
    const int fd = ::open(hostPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0660);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written && ::chown(hostPath.constData(), 0, sdcardGroup) == 0;
}

bool rawExists(const QByteArray &hostPath)
{
    struct stat info;
    return ::lstat(hostPath.constData(), &info) == 0;
}

} // namespace

class TstE2eFileManagerEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void neverOntoItselfOrWhatHoldsIt_data();
    void neverOntoItselfOrWhatHoldsIt();
    void renameStaysInItsFolder_data();
    void renameStaysInItsFolder();
    void namesAsTheDeviceKeepsThem();
    void openingKeepsItsDevice_data();
    void openingKeepsItsDevice();
    void cutStepsReadAsFailed_data();
    void cutStepsReadAsFailed();

private:
    const Target &target() const
    {
        return targets.at(QByteArray(QTest::currentDataTag()).startsWith("old") ? 1 : 0);
    }
    QString host(const QString &devicePath) const { return onHost(target().root, devicePath); }
    // A new file manager on the target's row with pane 1 in folder1 and pane 2 in folder2.
    usbfileDialog *openAt(const QString &folder1, const QString &folder2);
    CustomListWidget *pane(int number) const { return paneOf(window->fileManager, number); }
    bool deviceBack(const Target &t) const
    {
        return QTest::qWaitFor([&] {
            return device->adb({QStringLiteral("-s"), t.serial, QStringLiteral("shell"), QStringLiteral("echo back")})
                .startsWith(QLatin1String("back"));
        }, 30000);
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<EmulatedDevice> device;
    std::unique_ptr<MainWindow> window;
    QList<Target> targets;
};

void TstE2eFileManagerEntries::initTestCase()
{
    env = std::make_unique<TestEnv>();
    device = std::make_unique<EmulatedDevice>(*env, QStringLiteral("firetv"));
    QVERIFY2(device->isRunning(), qPrintable(device->error()));
    const EmulatedDevice::Extra old = device->addDevice(QStringLiteral("old"));
    QVERIFY2(old.port > 0, qPrintable(device->error()));
    QVERIFY(bundleTool(*env, QStringLiteral("/bin/busybox"), QStringLiteral("busybox")));
    targets = {{QStringLiteral("Current"), device->serial(), device->deviceRoot(), device->recordFile()},
               {QStringLiteral("Old"), old.serial, old.deviceRoot, old.recordFile}};
    window = std::make_unique<MainWindow>();
    QVERIFY(saveRecord(*window, device->port(), targets[0].description));
    QVERIFY(saveRecord(*window, old.port, targets[1].description));
    for (const Target &t : qAsConst(targets)) {
        ModalAnswerer answers;
        QVERIFY(connectRow(*window, t.description));
        QCOMPARE(shownBoxes(answers), QStringList());
        bool installed = false;
        QVERIFY(QMetaObject::invokeMethod(window.get(), "is_busybox", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, installed)));
        QVERIFY(installed);
    }
}

void TstE2eFileManagerEntries::cleanupTestCase()
{
    window.reset();
    device.reset();
    env.reset();
}

void TstE2eFileManagerEntries::cleanup()
{
    for (const Target &t : qAsConst(targets)) {
        QVERIFY2(device->setFaults({{QStringLiteral("clear"), true}}, t.serial), qPrintable(device->error()));
        QVERIFY(deviceBack(t));
    }
    if (window && window->fileManager)
        window->fileManager->close();
}

usbfileDialog *TstE2eFileManagerEntries::openAt(const QString &folder1, const QString &folder2)
{
    window->deviceTable->setCurrentCell(rowOf(*window, target().description), 0);
    ModalAnswerer answers;
    QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection);
    usbfileDialog *dialog = window->fileManager;
    if (!dialog || !answers.shown().isEmpty() || dialog->windowTitle() != target().description)
        return nullptr;
    dialog->setPath1(folder1);
    dialog->setPath2(folder2);
    return dialog;
}

void TstE2eFileManagerEntries::neverOntoItselfOrWhatHoldsIt_data()
{
    // The folder Music holds a leftover Music of its own; pane 1 and pane 2 show
    // the folders named, the entry goes from pane 1 to pane 2.
    QTest::addColumn<QString>("how");  // "Move", "Copy" or "drag"
    QTest::addColumn<QString>("folder1");
    QTest::addColumn<QString>("folder2");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("why");
    const QString nest = QStringLiteral("/sdcard/nest/");
    const QString inner = nest + QStringLiteral("Music/Music");
    const QString holds = QStringLiteral(": that folder holds it.");
    QTest::newRow("current device, move onto its own folder")
        << "Move" << nest + "Music/" << nest << inner << "Cannot move " + inner + " onto " + nest + "Music" + holds;
    QTest::newRow("current device, drag onto its own folder")
        << "drag" << nest + "Music/" << nest << inner << "Cannot move " + inner + " onto " + nest + "Music" + holds;
    QTest::newRow("current device, copy onto its own folder")
        << "Copy" << nest + "Music/" << nest << inner << "Cannot copy " + inner + " onto " + nest + "Music" + holds;
    // The same folder under the path the links of /sdcard lead to.
    const QString linked = QStringLiteral("/storage/self/primary/nest/");
    QTest::newRow("current device, move onto its own folder named through links")
        << "Move" << nest + "Music/" << linked << inner << "Cannot move " + inner + " onto " + linked + "Music" + holds;
    QTest::newRow("current device, copy into its own inside")
        << "Copy" << nest << inner + '/' << nest + "Music"
        << "Cannot copy " + nest + "Music into " + inner + "/: that folder is inside it.";
    QTest::newRow("old device, move onto its own folder")
        << "Move" << nest + "Music/" << nest << inner << "Cannot move " + inner + " onto " + nest + "Music" + holds;
    QTest::newRow("old device, drag into its own inside")
        << "drag" << nest << inner + '/' << nest + "Music"
        << "Cannot move " + nest + "Music into " + inner + "/: that folder is inside it.";
}

void TstE2eFileManagerEntries::neverOntoItselfOrWhatHoldsIt()
{
    QFETCH(QString, how);
    QFETCH(QString, folder1);
    QFETCH(QString, folder2);
    QFETCH(QString, entry);
    QFETCH(QString, why);
    const QString nest = QStringLiteral("/sdcard/nest");
    QVERIFY(QDir(host(nest)).removeRecursively());
    const QMap<QString, QByteArray> tree = {{QStringLiteral("Music/Music/song.mp3"), bytesOfSize(4000, 3)},
                                            {QStringLiteral("Music/cover.jpg"), bytesOfSize(900, 4)},
                                            {QStringLiteral("keep.txt"), "keep\n"}};
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        QVERIFY(writeDeviceFile(host(nest + '/' + it.key()), it.value()));
    const QMap<QString, QByteArray> before = treeOf(host(nest));
    QVERIFY(openAt(folder1, folder2));
    QVERIFY2(entries(pane(1)).contains(entry), qPrintable(entries(pane(1)).join(' ')));

    const QString verb = how == QLatin1String("Copy") ? QStringLiteral("Copy") : QStringLiteral("Move");
    ModalAnswerer answers;
    answers.expect(how == QLatin1String("drag") ? ModalAnswerer::pressText(QStringLiteral("Move"))
                                                : ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));  // were the overwrite question asked
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    if (how == QLatin1String("drag")) {
        QVERIFY(drop(pane(2), dragOf(pane(1), {entry})));
    } else {
        selectIn(window->fileManager, 1, {entry});
        QVERIFY(QMetaObject::invokeMethod(window->fileManager,
                                          how == QLatin1String("Copy") ? "on_copyButton_clicked" : "on_moveButton_clicked",
                                          Qt::DirectConnection));
    }
    const QString asked = how == QLatin1String("drag")
                              ? QStringLiteral("QMessageBox:  | Choose operation for 1 item(s): [Move,Copy,Cancel]")
                              : question(verb + QStringLiteral(" item(s)?"));
    QCOMPARE(seenDialogs(answers), (QStringList{asked, critical(entry + ' ' + verb + " failed\n" + why),
                                                critical(verb + QStringLiteral("(s) failed. See log."))}));
    QCOMPARE(answers.pending(), 1);
    const QString difference = treeDifference(before, treeOf(host(nest)));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TstE2eFileManagerEntries::renameStaysInItsFolder_data()
{
    QTest::addColumn<QString>("entry");  // in /sdcard/rn/
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    const QString rn = QStringLiteral("/sdcard/rn/");
    const QString badName = QStringLiteral("\" as a new name. A name may not hold \"/\" or be \".\" or \"..\".");
    for (const char *device : {"current device, ", "old device, "}) {
        const QString on = QLatin1String(device);
        QTest::newRow(qPrintable(on + "folder onto a folder"))
            << "Old" << "New" << rn + "Old Rename failed\n" + rn + "New already exists and is a folder.";
        QTest::newRow(qPrintable(on + "folder onto a link to a folder"))
            << "Old" << "Lnk" << rn + "Old Rename failed\n" + rn + "Lnk already exists and is a folder.";
        QTest::newRow(qPrintable(on + "file up and out")) << "f.txt" << "../f.txt" << "Cannot use \"../f.txt" + badName;
        QTest::newRow(qPrintable(on + "file into a subfolder")) << "f.txt" << "sub/f.txt"
                                                                << "Cannot use \"sub/f.txt" + badName;
        QTest::newRow(qPrintable(on + "file onto the parent")) << "f.txt" << ".." << "Cannot use \"..\"" + badName.mid(1);
    }
}

void TstE2eFileManagerEntries::renameStaysInItsFolder()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, box);
    const QString rn = QStringLiteral("/sdcard/rn/");
    QVERIFY(QDir(host(QStringLiteral("/sdcard/rn"))).removeRecursively());
    QVERIFY(QDir(host(QStringLiteral("/sdcard/rnt"))).removeRecursively());
    QVERIFY(writeDeviceFile(host(rn + QStringLiteral("Old/in.txt")), "old inside\n"));
    QVERIFY(writeDeviceFile(host(rn + QStringLiteral("New/there.txt")), "new inside\n"));
    QVERIFY(writeDeviceFile(host(rn + QStringLiteral("f.txt")), "f\n"));
    makeDeviceFolder(host(rn + QStringLiteral("sub")));
    QVERIFY(writeDeviceFile(host(QStringLiteral("/sdcard/rnt/kept.txt")), "kept\n"));
    // A link whose target the device reads as a path of its own.
    QVERIFY(QFile::link(QStringLiteral("/sdcard/rnt"), host(rn + QStringLiteral("Lnk"))));
    const QMap<QString, QByteArray> before = treeOf(host(QStringLiteral("/sdcard")));
    QVERIFY(openAt(rn, rn));
    QVERIFY(entries(pane(1)).contains(rn + QStringLiteral("Lnk")));

    const int commands = EmulatedDevice::shellCommandsIn(target().record).size();
    selectIn(window->fileManager, 1, {rn + entry});
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(name));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));  // were the overwrite question asked
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_renameButton_clicked", Qt::DirectConnection));
    QCOMPARE(seenBoxes(answers), QStringList{critical(box)});
    const QString difference = treeDifference(before, treeOf(host(QStringLiteral("/sdcard"))));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(EmulatedDevice::shellCommandsIn(target().record).mid(commands).filter(QStringLiteral("mv -f")).isEmpty());
}

void TstE2eFileManagerEntries::namesAsTheDeviceKeepsThem()
{
    // A stray "note\r" beside "note" (a script with CR LF line ends makes one),
    // a name in Latin-1 bytes, and a folder whose own name holds a line feed.
    const QString folder = QStringLiteral("/sdcard/names/");
    const QString note = folder + QStringLiteral("note");
    const QString stray = note + QLatin1Char('\r');
    const QString lineFeed = folder + QStringLiteral("line\nfeed");
    QVERIFY(writeDeviceFile(onHost(targets[0].root, note), "the real note\n"));
    QVERIFY(writeDeviceFile(onHost(targets[0].root, stray), "a stray copy\n"));
    const QByteArray latin1 = QFile::encodeName(onHost(targets[0].root, folder)) + "caf\xe9.txt";
    QVERIFY(writeRawFile(latin1, "latin-1 named\n"));
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(writeDeviceFile(onHost(targets[0].root, lineFeed + '/' + QLatin1String(name)), name));
    window->deviceTable->setCurrentCell(rowOf(*window, targets[0].description), 0);
    QVERIFY(QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection));
    window->fileManager->setPath1(folder);
    const QString shownLatin1 = folder + QStringLiteral("caf\ufffd.txt");
    QCOMPARE(entries(pane(1)), (QStringList{QStringLiteral(".."), lineFeed, shownLatin1, note, stray}));

    // The second "note" is deleted, and only it.
    {
        selectIn(window->fileManager, 1, {stray});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_delButton_clicked", Qt::DirectConnection));
        QCOMPARE(seenDialogs(answers), QStringList{question(QStringLiteral("Delete files(s)?"))});
        QVERIFY(env->logLines().contains(stray + QStringLiteral(":deletion succeeded")));
    }
    QVERIFY(!QFileInfo::exists(onHost(targets[0].root, stray)));
    QFile real(onHost(targets[0].root, note));
    QVERIFY(real.open(QIODevice::ReadOnly));
    QCOMPARE(real.readAll(), QByteArray("the real note\n"));
    QCOMPARE(entries(pane(1)), (QStringList{QStringLiteral(".."), lineFeed, shownLatin1, note}));

    // No command can name the Latin-1 one exactly: each operation says so and
    // sends nothing.
    const int commands = EmulatedDevice::shellCommandsIn(targets[0].record).size();
    const QString refusal = critical(shownLatin1 + QStringLiteral(": this name holds bytes that are not UTF-8 text. "
                                                                  "vantrel cannot give it to the device exactly, so it "
                                                                  "leaves this entry alone."));
    for (const char *slot : {"on_delButton_clicked", "on_copyButton_clicked", "on_moveButton_clicked",
                             "on_renameButton_clicked"}) {
        selectIn(window->fileManager, 1, {shownLatin1});
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, slot, Qt::DirectConnection));
        QCOMPARE(seenDialogs(answers), QStringList{refusal});
    }
    QCOMPARE(EmulatedDevice::shellCommandsIn(targets[0].record).size(), commands);
    QVERIFY(rawExists(latin1));

    // A folder whose name holds a line feed lists its three entries.
    QVERIFY(doubleClick(pane(1), lineFeed));
    QCOMPARE(pane(1)->property("currentDirectory").toString(), lineFeed + '/');
    QCOMPARE(entries(pane(1)), (QStringList{QStringLiteral(".."), lineFeed + QStringLiteral("/a.txt"),
                                            lineFeed + QStringLiteral("/b.txt"), lineFeed + QStringLiteral("/c.txt")}));
}

void TstE2eFileManagerEntries::openingKeepsItsDevice_data()
{
    QTest::addColumn<bool>("whileActionWaits");
    // The user opens the file manager for the current device, which answers
    // slowly, and selects the old one meanwhile.
    QTest::newRow("another row selected while it opens") << false;
    // The file manager is opened for the current device while an action of
    // the old one (its system information) waits.
    QTest::newRow("opened while another device's action waits") << true;
}

void TstE2eFileManagerEntries::openingKeepsItsDevice()
{
    QFETCH(bool, whileActionWaits);
    const Target &chosen = targets[0];
    const Target &other = targets[1];
    // Only the chosen device says where its Kodi data lies: on a volume whose
    // name holds a blank.
    const QString elsewhere = QStringLiteral("/storage/My Disk/Android/data/org.xbmc.kodi/files/.kodi/");
    QVERIFY(writeDeviceFile(onHost(chosen.root, QStringLiteral("/sdcard/xbmc_env.properties")),
                            "xbmc.data=/storage/My Disk/Android/data/org.xbmc.kodi/files\n"));
    makeDeviceFolder(onHost(chosen.root, elsewhere + QStringLiteral("userdata")));
    const int chosenBefore = EmulatedDevice::shellCommandsIn(chosen.record).size();
    const int otherBefore = EmulatedDevice::shellCommandsIn(other.record).size();
    usbfileDialog *previous = window->fileManager;

    ModalAnswerer answers;
    if (!whileActionWaits) {
        QVERIFY(device->hold(QStringLiteral("chmod 755 /data/local/tmp/vantrel/busybox"), QStringLiteral("shell"),
                             chosen.serial));
        device->whenHeld([&] {
            window->deviceTable->setCurrentCell(rowOf(*window, other.description), 0);
            QVERIFY(device->release(chosen.serial));
        }, chosen.serial);
        window->deviceTable->setCurrentCell(rowOf(*window, chosen.description), 0);
        QVERIFY(QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection));
    } else {
        QVERIFY(device->hold(QStringLiteral("getprop ro.product.cpu.abi"), QStringLiteral("shell"), other.serial));
        device->whenHeld([&] {
            window->deviceTable->setCurrentCell(rowOf(*window, chosen.description), 0);
            QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection);
            QVERIFY(device->release(other.serial));
        }, other.serial);
        // The system information of the other device, shown once its wait is over.
        answers.expect(ModalAnswerer::reject());
        window->deviceTable->setCurrentCell(rowOf(*window, other.description), 0);
        QVERIFY(QMetaObject::invokeMethod(window.get(), "infoArchitecture", Qt::DirectConnection));
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().title, other.description);
    }
    usbfileDialog *dialog = window->fileManager;
    QVERIFY(dialog && dialog != previous);
    QCOMPARE(dialog->windowTitle(), chosen.description);
    if (!whileActionWaits)
        QCOMPARE(seenBoxes(answers), QStringList());

    // The Kodi entry leads to the chosen device's own Kodi folder.
    auto *places = dialog->findChild<QComboBox *>(QStringLiteral("kodiDirs"));
    QCOMPARE(places->count(), 6);
    places->setCurrentIndex(3);
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_goButton_clicked", Qt::DirectConnection));
    QCOMPARE(paneOf(dialog, 1)->property("currentDirectory").toString(), elsewhere);
    QCOMPARE(entries(paneOf(dialog, 1)), (QStringList{QStringLiteral(".."), elsewhere + QStringLiteral("userdata")}));

    // Every lookup went to the chosen device; the other one got only its own action's text.
    const QStringList toChosen = EmulatedDevice::shellCommandsIn(chosen.record).mid(chosenBefore);
    QVERIFY(!toChosen.filter(QRegularExpression(QStringLiteral("^cat /sdcard/xbmc_env.properties"))).isEmpty());
    const QStringList toOther = EmulatedDevice::shellCommandsIn(other.record).mid(otherBefore);
    if (whileActionWaits)
        // Its own system information, and none of the opening's busybox or Kodi lookups.
        QVERIFY2(toOther.filter(QStringLiteral("/data/local/tmp/vantrel")).isEmpty()
                     && toOther.filter(QStringLiteral("xbmc_env")).isEmpty()
                     && toOther.contains(QStringLiteral("getprop ro.product.cpu.abi")),
                 qPrintable(toOther.join('\n')));
    else
        QCOMPARE(toOther, QStringList());
    dialog->close();
}

void TstE2eFileManagerEntries::cutStepsReadAsFailed_data()
{
    // The connection goes in the middle of the device's command: adb ends with
    // no output and exit code 0, on either shell kind.
    QTest::addColumn<QString>("operation");  // "Copy", "Move" (onto a folder of its name) or "delete"
    for (const char *device : {"current device, ", "old device, "}) {
        const QString on = QLatin1String(device);
        QTest::newRow(qPrintable(on + "copy of a folder")) << "Copy";
        QTest::newRow(qPrintable(on + "move onto a folder of its name")) << "Move";
        QTest::newRow(qPrintable(on + "delete")) << "delete";
    }
}

void TstE2eFileManagerEntries::cutStepsReadAsFailed()
{
    QFETCH(QString, operation);
    const QString cut = QStringLiteral("/sdcard/cut");
    QVERIFY(QDir(host(cut)).removeRecursively());
    const QString album = cut + QStringLiteral("/from/album");
    QMap<QString, QByteArray> source;
    for (int i = 1; i <= 5; ++i)
        source.insert(QStringLiteral("from/album/%1.mp3").arg(i), bytesOfSize(20000 + i, char(i)));
    if (operation == QLatin1String("Move"))
        source.insert(QStringLiteral("to/album/mine.txt"), "mine\n");
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        QVERIFY(writeDeviceFile(host(cut + '/' + it.key()), it.value()));
    makeDeviceFolder(host(cut + QStringLiteral("/to")));
    const QMap<QString, QByteArray> before = treeOf(host(cut));
    QVERIFY(openAt(cut + QStringLiteral("/from/"), cut + QStringLiteral("/to/")));

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    if (operation == QLatin1String("Move"))
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));  // onto the album there
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    selectIn(window->fileManager, 1, {album});
    QStringList boxes;
    if (operation == QLatin1String("delete")) {
        // The device removed it all, but never said so: not reported as done.
        QVERIFY2(device->cutShell(QStringLiteral("rm -rf"), QString(), false, target().serial),
                 qPrintable(device->error()));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_delButton_clicked", Qt::DirectConnection));
        boxes << question(QStringLiteral("Delete files(s)?")) << critical(album + QStringLiteral(":deletion failed"))
              << critical(QStringLiteral("Delete(s) failed. See log."));
    } else {
        // Stopped as it opens the third file, the connection gone with it.
        QVERIFY2(device->cutShell(QStringLiteral("cp -R"), album + QStringLiteral("/3.mp3"), true, target().serial),
                 qPrintable(device->error()));
        QVERIFY(QMetaObject::invokeMethod(window->fileManager,
                                          operation == QLatin1String("Copy") ? "on_copyButton_clicked"
                                                                             : "on_moveButton_clicked",
                                          Qt::DirectConnection));
        boxes << question(operation + QStringLiteral(" item(s)?"));
        if (operation == QLatin1String("Move"))
            boxes << question(QStringLiteral("File album already exists. Overwrite?"), QStringLiteral("Yes,No,Cancel"));
        boxes << critical(album + ' ' + operation
                          + QStringLiteral(" failed\nThe device did not confirm that the command finished."))
              << critical(operation + QStringLiteral("(s) failed. See log."));
    }
    QCOMPARE(withoutUnlisted(seenDialogs(answers)), boxes);
    QCOMPARE(env->logLines().filter(QStringLiteral("succeeded")).filter(album), QStringList());
    QVERIFY(deviceBack(target()));

    const QMap<QString, QByteArray> after = treeOf(host(cut));
    if (operation == QLatin1String("delete")) {
        QVERIFY(!after.contains(QStringLiteral("from/album/")));
        return;
    }
    // The source is whole, and the copy stopped where it was cut.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.contains(it.key()) && after.value(it.key()) == it.value(), qPrintable(it.key()));
    QVERIFY(after.contains(QStringLiteral("to/album/")));
    QVERIFY(!after.contains(QStringLiteral("to/album/3.mp3")));
}

QTEST_MAIN(TstE2eFileManagerEntries)
#include "tst_e2e_filemanagerentries.moc"
