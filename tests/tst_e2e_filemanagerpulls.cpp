// The file manager's pull end to end through the real adb client, on a current
// device and on one without shell_v2: a pull that fails midway is retried from
// a copy on the device that lands where the first attempt would have, the
// program's own copy goes whatever its name and however the copy ended, a
// copied link never changes the file it names, and a folder whose subfolder
// the device would not read is reported as incomplete, and a double click
// pulls what it chose whatever the user clicks meanwhile. The PC folders and the
// device's temporary folder are compared with what must be left.
#include "e2efixture.h"
#include "tests/e2efilemanager.h"
#include "tests/kodidevicefiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace kodidevice;
using namespace e2efm;

namespace {

struct Target {
    QString description;
    QString serial;
    QString root;   // the device's file tree on this machine
    QString pulls;  // the record's pull folder
};

QString critical(const QString &text)
{
    return QStringLiteral("critical:  | ") + text + QStringLiteral(" [OK]");
}

const QString asked = QStringLiteral("question:  | Pull file(s)? [Yes,No]");
const QString complete = QStringLiteral("information:  | Pull(s) complete. See log. [OK]");

QByteArray bytesOfSize(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + seed) & 0xff);
    return bytes;
}

// Every file and folder below `root` (the program's log left out).
QMap<QString, QByteArray> below(const QString &root)
{
    QMap<QString, QByteArray> tree = treeOf(root);
    tree.remove(QStringLiteral("vantrel.log"));
    return tree;
}

void ownAsShell(const QString &hostPath, mode_t mode)
{
    const QByteArray native = QFile::encodeName(hostPath);
    if (::chown(native.constData(), 2000, 2000) != 0 || ::chmod(native.constData(), mode) != 0)
        qWarning("cannot give %s to the device's shell user", native.constData());
}

mode_t modeOf(const QString &hostPath)
{
    struct stat info;
    return ::lstat(QFile::encodeName(hostPath).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

} // namespace

class TstE2eFileManagerPulls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void retryLandsWhereTheFirstWouldHave_data();
    void retryLandsWhereTheFirstWouldHave();
    void failedCopyLeavesNothingBehind_data();
    void failedCopyLeavesNothingBehind();
    void copiedLinkLeavesItsFileAlone_data();
    void copiedLinkLeavesItsFileAlone();
    void unreadableFolderMakesItIncomplete_data();
    void unreadableFolderMakesItIncomplete();
    void doubleClickPullsWhatItChose_data();
    void doubleClickPullsWhatItChose();

private:
    void profiles();
    const Target &target() const
    {
        return targets.at(QByteArray(QTest::currentDataTag()).startsWith("old") ? 1 : 0);
    }
    QString host(const QString &devicePath) const { return onHost(target().root, devicePath); }
    // A new file manager on the target's row with pane 1 in `folder`.
    bool openAt(const QString &folder);
    // Pulls pane 1's entry, answering the question with Yes and the box after it.
    QStringList pull(const QString &entry);
    // What lies in the device's temporary folder besides the program's tools.
    QStringList temporaryLeft() const
    {
        QStringList names = QDir(host(QStringLiteral("/data/local/tmp")))
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeOne(QStringLiteral("vantrel"));
        return names;
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<EmulatedDevice> device;
    std::unique_ptr<MainWindow> window;
    QList<Target> targets;
};

void TstE2eFileManagerPulls::initTestCase()
{
    env = std::make_unique<TestEnv>();
    device = std::make_unique<EmulatedDevice>(*env, QStringLiteral("firetv"));
    QVERIFY2(device->isRunning(), qPrintable(device->error()));
    const EmulatedDevice::Extra old = device->addDevice(QStringLiteral("old"));
    QVERIFY2(old.port > 0, qPrintable(device->error()));
    QVERIFY(bundleTool(*env, QStringLiteral("/bin/busybox"), QStringLiteral("busybox")));
    targets = {{QStringLiteral("Current"), device->serial(), device->deviceRoot(), env->home() + QStringLiteral("/pulls current")},
               {QStringLiteral("Old"), old.serial, old.deviceRoot, env->home() + QStringLiteral("/pulls old")}};
    window = std::make_unique<MainWindow>();
    QVERIFY(saveRecord(*window, device->port(), targets[0].description, targets[0].pulls));
    QVERIFY(saveRecord(*window, old.port, targets[1].description, targets[1].pulls));
    for (const Target &t : qAsConst(targets)) {
        QVERIFY(QDir().mkpath(t.pulls));
        ModalAnswerer answers;
        QVERIFY(connectRow(*window, t.description));
        QCOMPARE(shownBoxes(answers), QStringList());
        bool installed = false;
        QVERIFY(QMetaObject::invokeMethod(window.get(), "is_busybox", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, installed)));
        QVERIFY(installed);
    }
}

void TstE2eFileManagerPulls::cleanupTestCase()
{
    window.reset();
    device.reset();
    env.reset();
}

void TstE2eFileManagerPulls::init()
{
    for (const Target &t : qAsConst(targets))
        QVERIFY(QDir(t.pulls).removeRecursively() && QDir().mkpath(t.pulls));
}

void TstE2eFileManagerPulls::cleanup()
{
    for (const Target &t : qAsConst(targets))
        QVERIFY2(device->setFaults({{QStringLiteral("clear"), true}}, t.serial), qPrintable(device->error()));
    if (window && window->fileManager)
        window->fileManager->close();
}

void TstE2eFileManagerPulls::profiles()
{
    QTest::addColumn<int>("device");
    QTest::newRow("current device") << 0;
    QTest::newRow("old device without shell_v2") << 1;
}

bool TstE2eFileManagerPulls::openAt(const QString &folder)
{
    window->deviceTable->setCurrentCell(rowOf(*window, target().description), 0);
    ModalAnswerer answers;
    QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection);
    usbfileDialog *dialog = window->fileManager;
    if (!dialog || !answers.shown().isEmpty() || dialog->windowTitle() != target().description)
        return false;
    dialog->setPath1(folder);
    return true;
}

QStringList TstE2eFileManagerPulls::pull(const QString &entry)
{
    selectIn(window->fileManager, 1, {entry});
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(window->fileManager, "on_pullButton_clicked", Qt::DirectConnection);
    return seenDialogs(answers);
}

void TstE2eFileManagerPulls::retryLandsWhereTheFirstWouldHave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copyCut");  // the retry's copy on the device is cut at the last song
    QTest::newRow("current device, album") << "album" << false;
    QTest::newRow("old device, album") << "album" << false;
    // A name the removal of a computed path never takes by itself.
    QTest::newRow("current device, a folder named Android") << "Android" << false;
    QTest::newRow("current device, the copy cut") << "album" << true;
    QTest::newRow("old device, the copy cut") << "album" << true;
}

void TstE2eFileManagerPulls::retryLandsWhereTheFirstWouldHave()
{
    // The third song goes from the device while the second one is being
    // pulled: adb stops there with an error, after two songs reached the PC.
    QFETCH(QString, name);
    QFETCH(bool, copyCut);
    const QString folder = QStringLiteral("/sdcard/pull again/") + name;
    QVERIFY(QDir(host(folder)).removeRecursively());
    QMap<QString, QByteArray> songs;
    for (int i = 1; i <= 4; ++i)
        songs.insert(QStringLiteral("0%1.mp3").arg(i), bytesOfSize(30000 + i, char(i)));
    for (auto it = songs.cbegin(); it != songs.cend(); ++it)
        QVERIFY(writeDeviceFile(host(folder + '/' + it.key()), it.value()));
    QVERIFY(openAt(QStringLiteral("/sdcard/pull again/")));
    QVERIFY(device->hold(folder + QStringLiteral("/02.mp3"), QStringLiteral("sync"), target().serial));
    device->whenHeld([&] {
        QVERIFY(QFile::remove(host(folder + QStringLiteral("/03.mp3"))));
        QVERIFY(device->release(target().serial));
    }, target().serial);

    if (copyCut)
        QVERIFY2(device->cutShell(QStringLiteral("cp -R"), folder + QStringLiteral("/04.mp3"), false, target().serial),
                 qPrintable(device->error()));

    const int logStart = env->logLines().size();
    if (copyCut) {
        // Only what the first attempt brought stays, and the part copy goes.
        QCOMPARE(pull(folder), (QStringList{asked, critical(QStringLiteral("Error(s). See log"))}));
        QCOMPARE(env->logLines().mid(logStart).filter(QStringLiteral("Error: ")),
                 QStringList{QStringLiteral("Error: The device did not confirm that the command finished.")});
        songs.remove(QStringLiteral("03.mp3"));
        songs.remove(QStringLiteral("04.mp3"));
    } else {
        QCOMPARE(pull(folder), (QStringList{asked, complete}));
        QVERIFY(!env->logLines().mid(logStart).contains(QStringLiteral("pull failed:") + folder));
    }
    songs.remove(QStringLiteral("03.mp3"));
    QMap<QString, QByteArray> expected{{name + '/', QByteArray()}};
    for (auto it = songs.cbegin(); it != songs.cend(); ++it)
        expected.insert(name + '/' + it.key(), it.value());
    const QString difference = treeDifference(expected, below(target().pulls));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(temporaryLeft(), QStringList());
}

void TstE2eFileManagerPulls::failedCopyLeavesNothingBehind_data()
{
    profiles();
}

void TstE2eFileManagerPulls::failedCopyLeavesNothingBehind()
{
    // A file the shell may not read stops the pull and the retry's copy alike;
    // the part of the copy made on the device goes, so the next try meets the
    // same refusal and nothing of the last one.
    const QString folder = QStringLiteral("/sdcard/pull locked/papers");
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("/a.txt")), "readable\n"));
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("/secret.txt")), "not for the shell\n"));
    ownAsStorage(host(folder + QStringLiteral("/secret.txt")), 0600);
    QVERIFY(openAt(QStringLiteral("/sdcard/pull locked/")));
    const QString refusal = QStringLiteral("Error: cp: can't open '") + folder
                            + QStringLiteral("/secret.txt': Permission denied");
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1)
            QVERIFY(QDir(target().pulls + QStringLiteral("/papers")).removeRecursively());
        const int logStart = env->logLines().size();
        QCOMPARE(pull(folder), (QStringList{asked, critical(QStringLiteral("Error(s). See log"))}));
        const QStringList log = env->logLines().mid(logStart);
        // A legacy shell ends the line with CR LF.
        QCOMPARE(log.filter(refusal).size(), 1);
        QCOMPARE(log.filter(QStringLiteral("Temporary copy not removed")), QStringList());
        QCOMPARE(temporaryLeft(), QStringList());
    }
}

void TstE2eFileManagerPulls::copiedLinkLeavesItsFileAlone_data()
{
    profiles();
}

void TstE2eFileManagerPulls::copiedLinkLeavesItsFileAlone()
{
    // A link to a file of the shell's own that it may not read: the retry
    // copies the link and pulls through it, and the file keeps its mode.
    const QString folder = QStringLiteral("/sdcard/pull link/");
    const QString file = folder + QStringLiteral("song.mp3");
    QVERIFY(writeDeviceFile(host(file), bytesOfSize(2000, 9)));
    ownAsShell(host(file), 0);
    QVERIFY(QFile::link(file, host(folder + QStringLiteral("song link"))));
    QVERIFY(openAt(folder));
    QVERIFY(entries(paneOf(window->fileManager, 1)).contains(folder + QStringLiteral("song link")));
    QCOMPARE(pull(folder + QStringLiteral("song link")), (QStringList{asked, critical(QStringLiteral("Error(s). See log"))}));
    QCOMPARE(modeOf(host(file)), mode_t(0));
    QCOMPARE(below(target().pulls), (QMap<QString, QByteArray>{}));
    QCOMPARE(temporaryLeft(), QStringList());
}

void TstE2eFileManagerPulls::unreadableFolderMakesItIncomplete_data()
{
    QTest::addColumn<QString>("name");  // the entry pulled: the folder, or a link to it
    QTest::addColumn<bool>("kindLost"); // the answer to whether the entry is a folder lost on the way
    QTest::newRow("current device") << "music" << false;
    QTest::newRow("old device without shell_v2") << "music" << false;
    QTest::newRow("current device, a link to the folder") << "music link" << false;
    QTest::newRow("old device, a link to the folder") << "music link" << false;
    QTest::newRow("current device, whether it is a folder not told") << "music" << true;
    QTest::newRow("old device, whether it is a folder not told") << "music" << true;
}

void TstE2eFileManagerPulls::unreadableFolderMakesItIncomplete()
{
    // adb takes a folder it may not read for an empty one and exits 0.
    QFETCH(QString, name);
    QFETCH(bool, kindLost);
    const QString parent = QStringLiteral("/sdcard/pull part/");
    const QString folder = parent + QStringLiteral("music");
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("/open/a.mp3")), "a song\n"));
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("/shut/b.mp3")), "another song\n"));
    ownAsStorage(host(folder + QStringLiteral("/shut")), 0700);
    const QString entry = parent + name;
    if (entry != folder && !QFileInfo(host(entry)).isSymLink())
        QVERIFY(QFile::link(folder, host(entry)));
    QVERIFY(openAt(parent));
    if (kindLost)
        QVERIFY2(device->cutShell(QStringLiteral("test -d"), QString(), false, target().serial),
                 qPrintable(device->error()));
    const int logStart = env->logLines().size();
    QCOMPARE(pull(entry), (QStringList{asked, critical(QStringLiteral("Pull(s) incomplete: some folders could not be "
                                                                      "read. See log."))}));
    QVERIFY2(env->logLines().mid(logStart).contains(QStringLiteral("Pull incomplete: ") + entry
                                                    + QStringLiteral("/shut could not be read on the device: not pulled.")),
             qPrintable(env->logLines().mid(logStart).join('\n')));
    QCOMPARE(below(target().pulls), (QMap<QString, QByteArray>{{name + QStringLiteral("/"), QByteArray()},
                                                               {name + QStringLiteral("/open/"), QByteArray()},
                                                               {name + QStringLiteral("/open/a.mp3"), "a song\n"},
                                                               {name + QStringLiteral("/shut/"), QByteArray()}}));
}

void TstE2eFileManagerPulls::doubleClickPullsWhatItChose_data()
{
    // What the user does while the device tells whether the double-clicked
    // entry is a folder.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("pulled");
    QTest::newRow("current device, an entry of the other pane clicked") << "other pane" << true;
    QTest::newRow("current device, another entry of its pane clicked") << "same pane" << true;
    QTest::newRow("current device, its pane sent to another folder") << "elsewhere" << false;
}

void TstE2eFileManagerPulls::doubleClickPullsWhatItChose()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, pulled);
    const QString folder = QStringLiteral("/sdcard/dclick/");
    const QString other = QStringLiteral("/sdcard/dclick other/");
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("one.txt")), "one\n"));
    QVERIFY(writeDeviceFile(host(folder + QStringLiteral("three.txt")), "three\n"));
    QVERIFY(writeDeviceFile(host(other + QStringLiteral("two.txt")), "two\n"));
    QVERIFY(openAt(folder));
    usbfileDialog *dialog = window->fileManager;
    dialog->setPath2(other);
    QVERIFY(device->hold(QStringLiteral("[ -d '") + folder + QStringLiteral("one.txt'"), QStringLiteral("shell"),
                         target().serial));
    device->whenHeld([&] {
        if (meanwhile == QLatin1String("other pane"))
            selectIn(dialog, 2, {other + QStringLiteral("two.txt")});
        else if (meanwhile == QLatin1String("same pane"))
            selectIn(dialog, 1, {folder + QStringLiteral("three.txt")});
        else
            dialog->setPath1(other);
        QVERIFY(device->release(target().serial));
    }, target().serial);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(doubleClick(paneOf(dialog, 1), folder + QStringLiteral("one.txt")));
    QVERIFY(QTest::qWaitFor([&] { return !device->isHeld(target().serial); }, 30000));
    QCOMPARE(seenDialogs(answers), pulled ? (QStringList{asked, complete}) : QStringList());
    QCOMPARE(below(target().pulls), pulled ? (QMap<QString, QByteArray>{{QStringLiteral("one.txt"), "one\n"}})
                                           : (QMap<QString, QByteArray>{}));
}

QTEST_MAIN(TstE2eFileManagerPulls)
#include "tst_e2e_filemanagerpulls.moc"
