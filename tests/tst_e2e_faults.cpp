// Faults of the emulated device reach the program through the real adb client:
// a copy into a folder the device made read-only is reported as failed, with
// the device's own words in the log. Also the fixture's fault calls themselves.
#include "e2efixture.h"
#include "core/process.h"
#include "filemanager/customlistwidget.h"
#include "filemanager/usbfiledialog.h"
#include "tests/kodidevicefiles.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace kodidevice;

class TstE2eFaults : public QObject, private E2eRig
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copyIntoReadOnlyFolderFails();
    void everyFaultCallReachesTheDevice();
    void cutAndHeldCommandsThroughTheRunner();

};

void TstE2eFaults::initTestCase()
{
    // Starts the emulated firetv profile with busybox; if this fails, QTest skips every later
    // slot, and the rig's failure text is printed.
    QVERIFY2(start(QStringLiteral("firetv"), {}, WithBusybox), qPrintable(failure));
    // Connects through the saved record named "Living room"; copyIntoReadOnlyFolderFails opens the
    // file manager on this connection.
    QVERIFY2(connectRecord(QStringLiteral("Living room")), qPrintable(failure));
    // The file manager lists folders with the busybox it installs.
    QVERIFY2(busyboxInstalled(), qPrintable(failure));
}

void TstE2eFaults::cleanupTestCase()
{
    // Ends what start() began, once every slot has run.
    stop();
}

void TstE2eFaults::copyIntoReadOnlyFolderFails()
{
    // The source file is written straight into the device's tree on this machine, so the copy
    // under test is the only write that goes through adb.
    QVERIFY(writeDeviceFile(host(QStringLiteral("/sdcard/src/film.txt")), "a film\n"));
    makeDeviceFolder(host(QStringLiteral("/sdcard/locked")));
    // The read-only fault is set inside the emulated device, so the copy fails in the device's own
    // cp and not in the test.
    QVERIFY2(device->setReadOnly(QStringLiteral("/sdcard/locked")), qPrintable(device->error()));

    // Invoked by name, the slot runs as a click would; DirectConnection makes it run now, so
    // fileManager is set when the call returns.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection));
    usbfileDialog *dialog = window->fileManager;
    QVERIFY(dialog && dialog->isVisible());
    dialog->setPath1(QStringLiteral("/sdcard/src/"));
    dialog->setPath2(QStringLiteral("/sdcard/locked/"));
    // Makes pane 1 the active window and selects the source by its full device path; the lambda is
    // run again before the second copy, so each copy starts from its own selection.
    auto select = [&] {
        QMetaObject::invokeMethod(dialog, "assignWindow1", Qt::DirectConnection);
        auto *pane = dialog->findChild<CustomListWidget *>(QStringLiteral("usblistWidget1"));
        const QList<QListWidgetItem *> found = pane->findItems(QStringLiteral("/sdcard/src/film.txt"), Qt::MatchExactly);
        // An empty result leaves nothing selected, and the false return then fails QVERIFY instead
        // of copying nothing.
        if (!found.isEmpty())
            found.first()->setSelected(true);
        return !found.isEmpty();
    };
    QVERIFY(select());
    // Counted before the copy, so shellCommandsSince sees only the commands this copy sends.
    const int before = device->shellCommands().size();
    {
        // Scoped to this block so its three answers (Yes, then OK, then OK) are spent before the
        // second copy queues its own.
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(dialog, "on_copyButton_clicked", Qt::DirectConnection));
        // Three boxes in order: the confirmation, the failure of the one entry, and a summary that
        // points to the log.
        QCOMPARE(seenDialogs(answers), (QStringList{QStringLiteral("question:  | Copy item(s)? [Yes,No]"),
                                             QStringLiteral("critical:  | /sdcard/src/film.txt Copy failed [OK]"),
                                             QStringLiteral("critical:  | Copy(s) failed. See log. [OK]")}));
    }
    // Exactly one cp -R reached the device for this copy.
    QVERIFY(shellCommandsSince(*device, before).filter(QStringLiteral("cp -R")).size() == 1);
    // The device's own error text appears word for word in the program's log.
    QVERIFY(env->logLines().contains(
        QStringLiteral("cp: can't create '/sdcard/locked/film.txt': Read-only file system")));
    // Nothing reached the locked folder in the device's tree.
    QVERIFY(!QFile::exists(host(QStringLiteral("/sdcard/locked/film.txt"))));

    // The same copy once the folder is writable again: the fault was the cause.
    QVERIFY2(device->clearFaults(), qPrintable(device->error()));
    // With the fault cleared, the same file is selected and copied again; only Yes is queued,
    // since a copy that succeeds shows no further box.
    QVERIFY(select());
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_copyButton_clicked", Qt::DirectConnection));
    QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("question:  | Copy item(s)? [Yes,No]")});
    // The file now exists, so the earlier failure came from the fault alone.
    QVERIFY(QFile::exists(host(QStringLiteral("/sdcard/locked/film.txt"))));
}

void TstE2eFaults::everyFaultCallReachesTheDevice()
{
    QVERIFY(device->clearFaults());
    makeDeviceFolder(host(QStringLiteral("/sdcard/full")));
    QVERIFY(device->setReadOnly(QStringLiteral("/sdcard/Movies")));
    // 3000000000 does not fit in a 32-bit int; the LL literal keeps it 64-bit here and in the
    // expected JSON below.
    QVERIFY(device->setFull(QStringLiteral("/sdcard/full"), 3000000000LL));
    QVERIFY(device->dropSyncAfter(1000000));
    QVERIFY(device->dropShellAfter(4));
    QVERIFY(device->setShellDelay(5));
    QVERIFY(device->setSyncRate(2000000));
    QVERIFY(device->setHandshakeDelay(7));
    // cut_shell and hold read null and held reads 0, since none of those was set here.
    const QJsonObject expected{{QStringLiteral("read_only"), QJsonArray{QStringLiteral("/sdcard/Movies")}},
                               {QStringLiteral("full"), QJsonObject{{QStringLiteral("/sdcard/full"), 3000000000LL}}},
                               {QStringLiteral("drop_sync_after"), 1000000},
                               {QStringLiteral("drop_shell_after"), 4},
                               {QStringLiteral("shell_delay_ms"), 5},
                               {QStringLiteral("sync_rate"), 2000000},
                               {QStringLiteral("handshake_delay_ms"), 7},
                               {QStringLiteral("cut_shell"), QJsonValue(QJsonValue::Null)},
                               {QStringLiteral("hold"), QJsonValue(QJsonValue::Null)},
                               {QStringLiteral("held"), 0}};
    // QJsonObject comparison is exact, so a missing or extra key fails as well.
    QCOMPARE(device->faults(), expected);
    // Undone one by one.
    QVERIFY(device->setReadOnly(QStringLiteral("/sdcard/Movies"), false));
    QVERIFY(device->setFull(QStringLiteral("/sdcard/full"), -1));
    QVERIFY(device->dropSyncAfter(-1));
    QVERIFY(device->dropShellAfter(-1));
    const QJsonObject now = device->faults();
    // Undone list faults read back empty, and undone counters read back null.
    QCOMPARE(now.value(QStringLiteral("read_only")).toArray(), QJsonArray());
    QCOMPARE(now.value(QStringLiteral("full")).toObject(), QJsonObject());
    QVERIFY(now.value(QStringLiteral("drop_sync_after")).isNull());
    QVERIFY(now.value(QStringLiteral("drop_shell_after")).isNull());
    QVERIFY(device->clearFaults());
    // clearFaults resets the faults left, so sync_rate, set to 2000000 above, now reads 0.
    QCOMPARE(device->faults().value(QStringLiteral("sync_rate")).toInt(), 0);

    // What the device cannot take is refused, with its reason.
    QVERIFY(!device->setReadOnly(QStringLiteral("/sdcard/no such folder")));
    QVERIFY2(device->error().contains(QStringLiteral("no such file or folder on the device: /sdcard/no such folder")),
             qPrintable(device->error()));

    // A second device on the same address and server, with faults from its start.
    const EmulatedDevice::Extra extra =
        device->addDevice(QStringLiteral("quest"), {QStringLiteral("--shell-delay"), QStringLiteral("30")});
    // The second device was started with --shell-delay 30; a port of 0 or less means it did not
    // start, with the reason in error().
    QVERIFY2(extra.port > 0, qPrintable(device->error()));
    // Its serial is the loopback address with its own port, which differs from the first device's.
    QCOMPARE(extra.serial, QStringLiteral("127.0.0.1:") + QString::number(extra.port));
    QVERIFY(extra.port != device->port());
    // It has its own file tree and record file on this machine.
    QVERIFY(QFileInfo(extra.deviceRoot + QStringLiteral("/system/build.prop")).isFile());
    QVERIFY(QFileInfo::exists(extra.recordFile));
    // faults() with a serial asks that device, and its start option shows as shell_delay_ms 30.
    QCOMPARE(device->faults(extra.serial).value(QStringLiteral("shell_delay_ms")).toInt(), 30);
    // setFaults with clear set to true resets this device alone.
    QVERIFY(device->setFaults({{QStringLiteral("clear"), true}}, extra.serial));
    QCOMPARE(device->faults(extra.serial).value(QStringLiteral("shell_delay_ms")).toInt(), 0);
    QCOMPARE(device->adb({QStringLiteral("connect"), extra.serial}),
             QStringLiteral("connected to ") + extra.serial + QLatin1Char('\n'));
    // The system adb client, run directly and outside the program, reaches the second device and
    // reads its model.
    QProcess shell;
    shell.start(QStringLiteral("/usr/bin/adb"), {QStringLiteral("-s"), extra.serial, QStringLiteral("shell"),
                                                 QStringLiteral("getprop ro.product.model")});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("Quest 2\n"));
}

// What the program's runner sees of a cut command and of a held one.
void TstE2eFaults::cutAndHeldCommandsThroughTheRunner()
{
    // Clears anything left set, so only the cut set below acts.
    QVERIFY(device->clearFaults());
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(writeDeviceFile(host(QStringLiteral("/sdcard/cutsrc/") + QLatin1String(name)), "some text\n"));
    // The command line the program's runner gets: the adb path with -s and the first device's
    // serial.
    const QString adb = adbPath() + QStringLiteral(" -s ") + device->serial();
    // withFinishProof makes the copy end with a word it prints on finishing, which finishProven
    // looks for below.
    const QString copy = withFinishProof(adb + QStringLiteral(" shell cp -r /sdcard/cutsrc /sdcard/cutdst"));

    // Arms a cut for the cp -r command at /sdcard/cutsrc/b.txt; it acts once and is then spent.
    QVERIFY2(device->cutShell(QStringLiteral("cp -r"), QStringLiteral("/sdcard/cutsrc/b.txt")),
             qPrintable(device->error()));
    bool ok = false;
    // The cut copy prints nothing at all, not even the finish word.
    QCOMPARE(runProcess(copy, &ok), QString());
    QVERIFY(ok);  // exit code 0: only the missing word tells
    // The destination folder exists, but b.txt does not, so the copy stopped partway.
    QVERIFY(QFileInfo(host(QStringLiteral("/sdcard/cutdst"))).isDir());
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("/sdcard/cutdst/b.txt"))));

    // Spent: the same copy again finishes and says so.
    const QString output = runProcess(copy, &ok);
    // The first run used up the cut, so this run completes and its output carries the finish word.
    QVERIFY2(ok && finishProven(output), qPrintable(output));

    // hold keeps the matching shell command waiting on the device until release() is called.
    QVERIFY(device->hold(QStringLiteral("echo held")));
    QString heldOutput;
    bool sawItHeld = false;
    // Runs while the command is held; releasing there lets the command go on, so runProcess below
    // can return.
    device->whenHeld([&] {
        sawItHeld = true;
        QVERIFY(device->release());
    });
    heldOutput = runProcess(adb + QStringLiteral(" shell echo held"));
    QVERIFY(sawItHeld);
    // Once released, the command's output arrives whole.
    QCOMPARE(heldOutput, QStringLiteral("held\n"));
}

QTEST_MAIN(TstE2eFaults)
#include "tst_e2e_faults.moc"
