// Quitting while a device has stopped answering, through the real adb client:
// the second close asks, and Yes ends the stalled push and the program. An
// edit's save that the device did not prove stays on this PC through every
// quit, and the next start names it.
#include "core/quitguard.h"
#include "e2efixture.h"
#include "fullfolder.h"
#include "tests/e2efilemanager.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace e2efm;

namespace {

// The device paths of the pushes the device was asked for (its SEND requests).
QStringList sentPaths(const EmulatedDevice &device)
{
    QStringList paths;
    for (const QJsonObject &record : serviceRecords(device, QStringLiteral("sync"))) {
        if (record.value(QStringLiteral("request")).toString() == QLatin1String("SEND"))
            paths << record.value(QStringLiteral("path")).toString().section(QLatin1Char(','), 0, 0);
    }
    return paths;
}

bool writeLocal(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TstE2eQuit : public QObject
{
    Q_OBJECT

private slots:
    void stalledPushEndedAtSecondClose();
    void unprovenSaveKept_data();
    void unprovenSaveKept();
};

void TstE2eQuit::stalledPushEndedAtSecondClose()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    MainWindow &window = *rig.window;
    window.show();

    const QString folder = QStringLiteral("/sdcard/Download/");
    const QString desk = rig.env->home() + QStringLiteral("/desk");
    // A million bytes keeps the push running long after both closes, so the quit always finds this
    // file mid-push.
    QVERIFY(writeLocal(desk + QStringLiteral("/big.bin"), QByteArray(1000000, 'x')));
    QVERIFY(writeLocal(desk + QStringLiteral("/small.txt"), "small\n"));
    // With a direct connection the slot runs by its name before invokeMethod returns, so
    // fileManager can be checked on the next line; a missing slot makes invokeMethod return false.
    QVERIFY(QMetaObject::invokeMethod(&window, "fmButton_clicked", Qt::DirectConnection));
    QVERIFY(window.fileManager);
    window.fileManager->setPath1(folder);
    // At 100 bytes a second the first file alone takes close to three hours.
    QVERIFY2(rig.device->setSyncRate(100), qPrintable(rig.device->error()));

    // The only box expected is the quit question. Before pressing Yes, the action records how many
    // shell commands the device has received and starts the clock. The check at the end compares
    // against that count to show nothing was asked after the answer.
    ModalAnswerer answers;
    // Stays -1 if Yes is never pressed. A shell command count is never negative, so the final
    // compare then fails.
    int shellCommandsAtYes = -1;
    QElapsedTimer sinceYes;
    answers.expect(ModalAnswerer::run([&](QWidget *box) {
        shellCommandsAtYes = rig.device->shellCommands().size();
        sinceYes.start();
        ModalAnswerer::press(QMessageBox::Yes)(box);
    }));

    QString noticeAfterFirst;
    QTimer stalled;
    // The window is the context object, so the connection ends when the window is destroyed and
    // the lambda cannot run on a dead window. Until the device has logged the SEND for big.bin,
    // each tick returns without acting.
    QObject::connect(&stalled, &QTimer::timeout, &window, [&] {
        if (!sentPaths(*rig.device).contains(folder + QStringLiteral("big.bin")))
            return;
        // Stopped before the closes because the second close blocks in the question's own event
        // loop. A timer still running there would fire again and repeat both closes.
        stalled.stop();
        window.close();
        // Read between the two closes: this shows the first close left a notice and did not ask.
        noticeAfterFirst = window.statusBar()->currentMessage();
        window.close(); // asks; returns once answered
    });
    stalled.start(10);
    // A zero delay runs the drop only once runUntilQuit has the event loop going, so the polling
    // timer sees the push start.
    QTimer::singleShot(0, &window, [&] {
        QMimeData *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(desk + QStringLiteral("/big.bin")),
                       QUrl::fromLocalFile(desk + QStringLiteral("/small.txt"))});
        drop(paneOf(window.fileManager, 1), data);
    });
    QVERIFY2(runUntilQuit(), "the program did not end");
    // Only reported, never checked; it shows how long ending the stalled push took.
    qInfo("From Yes to the end of the event loop: %lld ms", sinceYes.elapsed());

    QCOMPARE(noticeAfterFirst, QStringLiteral("The program closes when the running job ends."));
    // The action's own outcome box did not keep the program open.
    QCOMPARE(seenBoxes(answers),
             QStringList{QStringLiteral("question:  | A job is still running. End it and quit? [Yes,No]")});

    // The stalled push was ended; the second file's push never started, and
    // the device was asked for nothing after the answer.
    const QStringList log = rig.env->logLines();
    // Exactly one job is named as ended, and it is the push of the local big.bin.
    const QStringList ended = log.filter(QRegularExpression(QStringLiteral("^Ended at quit: ")));
    QCOMPARE(ended.size(), 1);
    QVERIFY2(ended[0].contains(QStringLiteral(" push ")) && ended[0].contains(desk + QStringLiteral("/big.bin")),
             qPrintable(ended[0]));
    // The second file's name is looked up on the device before its push: that look-up did not start.
    const QStringList refused = log.filter(QRegularExpression(QStringLiteral("^Not started at quit: .*small\\.txt")));
    // small.txt appears once as refused, and no SEND for it reached the device.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(sentPaths(*rig.device).filter(QStringLiteral("small.txt")), QStringList());
    // The shell command count equal to the count at Yes means no command went to the device after
    // the answer.
    QCOMPARE(rig.device->shellCommands().size(), shellCommandsAtYes);

    // The quit's kill-server ran last; the files the user keeps are whole.
    QCOMPARE(log.last(), QStringLiteral("server stopped"));
    // A trailing line feed shows the log's last line was written whole.
    QVERIFY(rig.env->readFile(rig.env->settingsDir() + QStringLiteral("vantrel.log")).endsWith(QLatin1Char('\n')));
    QJsonParseError parsed;
    // The config file must still parse as JSON and hold a non-empty object after the quit.
    const QJsonDocument config = QJsonDocument::fromJson(rig.env->readFile(rig.env->configPath()).toUtf8(), &parsed);
    QCOMPARE(parsed.error, QJsonParseError::NoError);
    QVERIFY(config.isObject() && !config.object().isEmpty());
    {
        // A named connection keeps this check apart from any default one. The block ends db and
        // rows before removeDatabase, which Qt expects once no query or handle still uses the
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after quit"));
        db.setDatabaseName(rig.env->settingsDir() + QStringLiteral("vantrel.db"));
        QVERIFY(db.open());
        QSqlQuery rows(db);
        // Exactly one device row, holding the record's name, the loopback address and the emulated
        // device's port.
        QVERIFY(rows.exec(QStringLiteral("SELECT description, daddr, port FROM device")));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("Living room"));
        QCOMPARE(rows.value(1).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(rows.value(2).toString(), QString::number(rig.device->port()));
        QVERIFY(!rows.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("after quit"));
}

// The "end" column picks how the run ends: "waiting quit", "end it", "killed" or "pinned".
void TstE2eQuit::unprovenSaveKept_data()
{
    QTest::addColumn<QString>("end");
    // The push drops; the user closed the window while it ran.
    QTest::newRow("the waiting quit") << "waiting quit";
    QTest::newRow("End it and quit") << "end it";
    // The program is gone in the middle of the push, as when the PC dies.
    QTest::newRow("the next start after a killed run") << "killed";
    // As the waiting quit; the edit's folder cannot be renamed (another program
    // holds a file in it open), and the next start names it.
    QTest::newRow("a folder that cannot be renamed") << "pinned";
}

// Puts "before\n" in notes.txt on the device and opens it with Edit. The editor appends "after"
// and a line end, then saves. The device holds the sync request for notes.txt, and the hold's
// callback ends the run in the row's way. Afterwards the folder kept under scripts must hold both
// the edited text and the text from before the edit.
void TstE2eQuit::unprovenSaveKept()
{
    QFETCH(QString, end);

    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    MainWindow &window = *rig.window;
    window.show();
    const QString notes = QStringLiteral("/sdcard/Download/notes.txt");
    QVERIFY(kodidevice::writeDeviceFile(rig.host(notes), "before\n"));
    QVERIFY(QMetaObject::invokeMethod(&window, "fmButton_clicked", Qt::DirectConnection));
    usbfileDialog *manager = window.fileManager;
    QVERIFY(manager);
    manager->setPath1(QStringLiteral("/sdcard/Download/"));
    const QString scripts = rig.env->settingsDir() + QStringLiteral("scripts");
    // Lists the kept-* folders in scripts; checked by name, never by content.
    const auto kept = [&scripts] { return QDir(scripts).entryList({QStringLiteral("kept-*")}, QDir::Dirs); };
    const QString snapshot = rig.env->home() + QStringLiteral("/left by the killed run");

    // In the pinned row, a PinnedFolder is made while the editor is open. It only exists if
    // exactly one edit-* folder is there at that moment.
    const bool pinned = end == QLatin1String("pinned");
    std::unique_ptr<PinnedFolder> pin;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *editor) {
        const QStringList edits = QDir(scripts).entryList({QStringLiteral("edit-*")}, QDir::Dirs);
        if (pinned && edits.size() == 1)
            pin = std::make_unique<PinnedFolder>(scripts + QLatin1Char('/') + edits.first());
        auto *area = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        area->moveCursor(QTextCursor::End);
        QTest::keyClicks(area, QStringLiteral("after"));
        QTest::keyClick(area, Qt::Key_Return);
        kodidevice::clickLater(editor, QStringLiteral("saveButton"));
    }));
    // Expected boxes in order: the editor, Yes to the save question, a second Yes to the quit
    // question in "end it", and a final OK in every row but "killed".
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    if (end == QLatin1String("end it"))
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    if (end != QLatin1String("killed"))
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // Holds the sync request for notes.txt, so the callback below runs while that push is under
    // way.
    QVERIFY2(rig.device->hold(QStringLiteral("notes.txt,"), QStringLiteral("sync")), qPrintable(rig.device->error()));
    rig.device->whenHeld([&] {
        if (end == QLatin1String("killed")) {
            // What the scripts folder holds at this moment is what a killed run leaves.
            const QStringList folders = kept();
            // If no single kept-* folder exists at the hold, nothing is copied and the exists
            // check on the snapshot fails later. "cp -a" copies the folder recursively with its
            // attributes.
            if (folders.size() == 1)
                QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), scripts + QLatin1Char('/') + folders.first(), snapshot});
            rig.device->release();
            return;
        }
        // The first close happens during the held push. In "end it" the second close asks and the
        // expected Yes ends the program. In the other rows, the device is set to drop the sync
        // after 1 and then released.
        window.close();
        if (end == QLatin1String("end it")) {
            window.close(); // asks; Yes ends the push and the program
            return;
        }
        rig.device->dropSyncAfter(1);
        rig.device->release();
    });
    QTimer::singleShot(0, &window, [&] {
        selectIn(manager, 1, {notes});
        QMetaObject::invokeMethod(manager, "on_editButton_clicked", Qt::DirectConnection);
        // Runs after the edit slot has returned. The loop is ended without closing the window, so
        // no quit question or closing box appears.
        if (end == QLatin1String("killed"))
            QCoreApplication::quit();
    });
    QVERIFY2(runUntilQuit(), "the program did not end");

    QStringList boxes = seenBoxes(answers);
    // Every row's first box is the save question for the device path.
    QCOMPARE(boxes.value(0), QStringLiteral("question: Save | Save ") + notes + QStringLiteral("? [Yes,No]"));
    QString folder;
    if (end == QLatin1String("killed")) {
        // The save went through, so its folder went; the one the killed run left comes back.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(kept(), QStringList());
        QVERIFY(QFileInfo::exists(snapshot + QStringLiteral("/notes.txt")));
        // Any kept-* name fits the lookup; the warning at the next start must name exactly this
        // one.
        folder = scripts + QStringLiteral("/kept-Xy12Zw");
        QVERIFY(QDir().rename(snapshot, folder));
        // The first window is destroyed before a second MainWindow starts. The second window shows
        // the warning, answered by the expected OK, and is closed as soon as its loop runs.
        rig.window.reset();
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        MainWindow next;
        next.show();
        QTimer::singleShot(0, &next, [&next] { next.close(); });
        QVERIFY2(runUntilQuit(), "the next run did not end");
        // seenBoxes keeps the first run's save question too, so mid(1) leaves only the next
        // start's box.
        QCOMPARE(seenBoxes(answers).mid(1), QStringList{QStringLiteral("warning:  | The files of an edit or a push that did not surely "
                                                   "reach the device are kept in these folders of ")
                                    + QDir::toNativeSeparators(scripts) + QStringLiteral(":\n")
                                    + QFileInfo(folder).fileName()
                                    + QStringLiteral("\nThey stay there until you remove them. [OK]")});
    } else {
        // A folder that could not be renamed stays under its edit-* name, and no kept-* folder
        // appears.
        if (pinned) {
            QVERIFY(pin && pin->isPinned());
            QCOMPARE(kept(), QStringList());
            const QStringList edits = QDir(scripts).entryList({QStringLiteral("edit-*")}, QDir::Dirs);
            QCOMPARE(edits.size(), 1);
            folder = scripts + QLatin1Char('/') + edits.first();
        } else {
            QCOMPARE(kept().size(), 1);
            folder = scripts + QLatin1Char('/') + kept().first();
        }
        const QString copy = folder + QStringLiteral("/notes.txt");
        if (end == QLatin1String("end it")) {
            QCOMPARE(boxes.mid(1), (QStringList{QStringLiteral("question:  | A job is still running. End it and quit? [Yes,No]"),
                                                QStringLiteral("warning:  | The running job was ended. The files of an "
                                                               "edit or a push that did not surely reach the device "
                                                               "are kept in these folders of ")
                                                    + QDir::toNativeSeparators(scripts) + QStringLiteral(":\n")
                                                    + QFileInfo(folder).fileName()
                                                    + QStringLiteral("\nThey stay there until you remove them. [OK]")}));
        } else {
            // Two boxes: the save question and the critical one. startsWith allows more text after
            // the two paths, copy and copy + ".bak".
            QCOMPARE(boxes.size(), 2);
            QVERIFY2(boxes.at(1).startsWith(QStringLiteral("critical:  | Saving ") + notes
                                            + QStringLiteral(" failed. Your edited text is kept in ") + copy
                                            + QStringLiteral(".\nThe text from before the edit is kept in ") + copy
                                            + QStringLiteral(".bak.\n")),
                     qPrintable(boxes.at(1)));
        }
    }
    // Every expected answer was used; an unshown box leaves a pending count above zero.
    QCOMPARE(answers.pending(), 0);
    // Both texts are still on this PC after the quit.
    QCOMPARE(rig.env->readFile(folder + QStringLiteral("/notes.txt")), QStringLiteral("before\nafter\n"));
    // The .bak holds the text from before the edit, byte for byte.
    QCOMPARE(rig.env->readFile(folder + QStringLiteral("/notes.txt.bak")), QStringLiteral("before\n"));
    if (!pinned)
        return;
    // The next start names the folder, and its quit leaves it.
    rig.window.reset();
    // Only the pinned row starts again, to show the edit-* folder is named and survives that
    // start's quit too.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    {
        MainWindow next;
        next.show();
        QTimer::singleShot(0, &next, [&next] { next.close(); });
        QVERIFY2(runUntilQuit(), "the next run did not end");
    }
    // mid(2) skips the first run's save question and critical box.
    QCOMPARE(seenBoxes(answers).mid(2), QStringList{QStringLiteral("warning:  | The files of an edit or a push that "
                                                                   "did not surely reach the device are kept in these folders of ")
                                                    + QDir::toNativeSeparators(scripts) + QStringLiteral(":\n")
                                                    + QFileInfo(folder).fileName()
                                                    + QStringLiteral("\nThey stay there until you remove them. [OK]")});
    // Read after the second run's quit: the edited text is still there.
    QCOMPARE(rig.env->readFile(folder + QStringLiteral("/notes.txt")), QStringLiteral("before\nafter\n"));
}

QTEST_MAIN(TstE2eQuit)
#include "tst_e2e_quit.moc"
