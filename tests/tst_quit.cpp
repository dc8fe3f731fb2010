// Quitting stops the adb server and empties the scripts folder, once. A
// command the user chose to end at quit counts as failed, and no runner
// starts anything after it but the quit's own kill-server.
#include "core/process.h"
#include "deviceops/uninstallDialog.h"
#include "mainwindow/connection.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <utime.h>

// Each slot runs a whole MainWindow against the TestEnv fake adb and settings folder, answering
// its message boxes through a ModalAnswerer and reading back the fake's adb commands and the
// program's log.
class TstQuit : public QObject
{
    Q_OBJECT

private slots:
    void quitStopsAdbAndEmptiesScripts_data();
    void quitStopsAdbAndEmptiesScripts();
    void manyKeptFoldersNamedInABoxThatFits();
    void nothingStartsOnceEndedAtQuit_data();
    void nothingStartsOnceEndedAtQuit();
};

// Two rows, so the menu's Quit action and a plain window close must each lead to the same single
// stop and cleanup.
void TstQuit::quitStopsAdbAndEmptiesScripts_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("File, Quit") << true;
    QTest::newRow("closing the window") << false;
}

void TstQuit::quitStopsAdbAndEmptiesScripts()
{
    QFETCH(bool, byMenu);
    // The scripts folder gets a top-level script, a hidden file, a plain subfolder, an edit's
    // folder with a backup, a kept folder and a read-only file, so each case the quit treats
    // differently is present at once.
    TestEnv env;
    const QString scripts = env.settingsDir() + QStringLiteral("scripts/");
    env.writeFile(scripts + QStringLiteral("shell.bat"), "@echo off\r\n");
    env.writeFile(scripts + QStringLiteral(".hidden"), "x");
    env.writeFile(scripts + QStringLiteral("kept/inside.txt"), "stays");
    // An edit's own folder, as one the editor's Cancel or No to Save leaves;
    // and one whose save was not proven.
    env.writeFile(scripts + QStringLiteral("edit-Ab12Cd/sources.xml"), "<sources/>");
    env.writeFile(scripts + QStringLiteral("edit-Ab12Cd/sources.xml.bak"), "<sources/>");
    env.writeFile(scripts + QStringLiteral("kept-Ef34Gh/notes.txt"), "edited\n");
    const QString readOnly = scripts + QStringLiteral("scrcpy.txt");
    env.writeFile(readOnly, "--max-size 1024");
    // The empty file list checked after the quit covers this owner-read-only file too, so the
    // cleanup must remove it despite its permissions.
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));

    ModalAnswerer answers;
    // The only box expected is the kept-folder warning that MainWindow shows at start, answered
    // OK; a quit that showed any other box would make seenBoxes differ.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    MainWindow window;
    window.show();
    // Queued with a zero delay so the quit happens inside the event loop that exec starts; exec
    // returns only when that quit ends the application.
    QTimer::singleShot(0, &window, [&] {
        if (byMenu)
            QMetaObject::invokeMethod(&window, "on_actionQuit_triggered", Qt::DirectConnection);
        else
            window.close();
    });
    QApplication::exec();

    // Exactly one, so the menu path and the close path must not each stop the server, and a close
    // that follows the quit must not stop it again.
    QCOMPARE(env.adbCommands().count(QStringLiteral("kill-server")), 1);
    QCOMPARE(env.logLines().count(QStringLiteral("server stopped")), 1);
    QCOMPARE(QDir(scripts).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(env.readFile(scripts + QStringLiteral("kept/inside.txt")), QStringLiteral("stays"));
    // The edit's own folder goes with its backup file, unlike the kept-Ef34Gh folder and the plain
    // kept folder.
    QVERIFY(!QFileInfo::exists(scripts + QStringLiteral("edit-Ab12Cd")));
    // Named at the start, and left by the quit.
    QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("warning:  | The files of an edit or a push that did not "
                                                            "surely reach the device are kept in these folders of ")
                                             + QDir::toNativeSeparators(scripts.chopped(1))
                                             + QStringLiteral(":\nkept-Ef34Gh")
                                             + QStringLiteral("\nThey stay there until you remove them. [OK]")});
    QCOMPARE(env.readFile(scripts + QStringLiteral("kept-Ef34Gh/notes.txt")), QStringLiteral("edited\n"));
}

// Kept folders pile up when the user never removes them: the start's box
// still fits the screen (its OK within reach), and names the newest.
void TstQuit::manyKeptFoldersNamedInABoxThatFits()
{
    TestEnv env;
    const QString scripts = env.settingsDir() + QStringLiteral("scripts/");
    QStringList folders;
    // Each old folder i gets the time a day ago plus i seconds, so kept-Old000 is the oldest and
    // kept-Old039 the newest of them, while kept-Newest, written afterwards, keeps the current
    // time.
    const qint64 dayAgo = QDateTime::currentSecsSinceEpoch() - 86400;
    for (int i = 0; i < 40; ++i) {
        // Three-digit zero padding gives kept-Old000 to kept-Old039, so the first folder's name is
        // not a part of any other's.
        folders << scripts + QStringLiteral("kept-Old%1").arg(i, 3, 10, QLatin1Char('0'));
        env.writeFile(folders.last() + QStringLiteral("/notes.txt"), "edited\n");
        const utimbuf earlier{time_t(dayAgo + i), time_t(dayAgo + i)};
        // Set after writing notes.txt, because creating that file updates the folder's own time.
        QVERIFY(utime(QFile::encodeName(folders.last()).constData(), &earlier) == 0);
    }
    const QString newest = scripts + QStringLiteral("kept-Newest");
    env.writeFile(newest + QStringLiteral("/notes.txt"), "edited\n");

    QString text;
    QRect box;
    QRect screen;
    ModalAnswerer answers;
    // The label text and both geometries are read while the box is still shown, before OK closes
    // it.
    answers.expect(ModalAnswerer::run([&](QWidget *shown) {
        text = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
        ModalAnswerer::press(QMessageBox::Ok)(shown);
    }));
    {
        MainWindow window;
        QCOMPARE(answers.pending(), 0);
    }
    // Compares frame height, title bar included, with the screen's available height, so OK stays
    // reachable.
    QVERIFY2(box.height() <= screen.height(), qPrintable(QStringLiteral("%1 of %2").arg(box.height()).arg(screen.height())));
    QVERIFY2(text.contains(QStringLiteral(" of ") + QDir::toNativeSeparators(scripts.chopped(1)) + QStringLiteral(":\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nkept-Newest\n")), qPrintable(text));
    QVERIFY2(!text.contains(QFileInfo(folders.first()).fileName()), qPrintable(text));
    // 41 kept folders exist; the box names the newest few and counts the remaining 36 as older
    // ones sent to the log, so kept-Old000 is not in the text.
    QVERIFY2(text.contains(QStringLiteral("36 older ones are named in the log")), qPrintable(text));
    // Every one is in the log.
    const QStringList log = env.logLines();
    // The log names all 41 folders, the ones in the box as well as the 36 older ones.
    for (const QString &folder : folders + QStringList{newest})
        QVERIFY2(log.contains(QStringLiteral("Kept, an edit's or a push's files: ") + QDir::toNativeSeparators(folder)),
                 qPrintable(folder));
}

// Each row pairs a way of running a command with the exact adb arguments that must be refused
// after the held command is ended.
void TstQuit::nothingStartsOnceEndedAtQuit_data()
{
    QTest::addColumn<QString>("runner");  // what the action runs after its ended command
    QTest::addColumn<QString>("refused"); // that command's arguments after the adb path

    QTest::newRow("runProcess") << "runProcess" << "devices";
    QTest::newRow("runProcessOk") << "runProcessOk" << "devices";
    QTest::newRow("runSilentOk") << "runSilentOk" << "devices";
    QTest::newRow("runFoundOk") << "runFoundOk" << "devices";
    QTest::newRow("housekeeping") << "housekeeping" << "devices";
    QTest::newRow("connect") << "connect" << "connect 10.0.0.5:5555";
    // rebootDevice gets " reboot" with its leading blank, so the refused arguments hold two
    // spaces.
    QTest::newRow("reboot") << "reboot" << "-s 10.0.0.5:5555  reboot"; // the program joins " reboot" with a blank
    QTest::newRow("scoped-storage probe") << "scoped" << "-s 10.0.0.5:5555 shell getprop ro.build.version.sdk";
    QTest::newRow("uninstall listing") << "uninstall" << "-s 10.0.0.5:5555 shell pm list packages";
}

// The held command is ended by the answer Yes to a second close; the action
// around it resumes and tries one more command.
void TstQuit::nothingStartsOnceEndedAtQuit()
{
    QFETCH(QString, runner);
    QFETCH(QString, refused);

    TestEnv env;
    // An edit's kept folder, made after the window started: the action cut by
    // the quit may be the edit's push.
    const QString edit = env.settingsDir() + QStringLiteral("scripts/kept-Ab12Cd/");
    // The fake adb answers a command ending in shell echo held with held and holds it under the
    // name held, which whenHeld below waits for.
    FakeAdbRule held;
    held.match = QStringLiteral("shell echo held$");
    held.output = QStringLiteral("held\n");
    held.hold = QStringLiteral("held");
    env.addRule(held);
    MainWindow window;
    QVERIFY(!addDeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5")).isEmpty());
    window.loadDeviceTableX(window.deviceTable);
    setStatus(window, QStringLiteral("Box"), QStringLiteral("Connected"));
    selectRow(window, QStringLiteral("Box"));
    window.show();
    // Clears the commands of the window's start, so the final list holds only what the action and
    // the quit ran.
    env.clearAdbRuns();
    // Written after the window started, so only the quit's box can name this folder.
    env.writeFile(edit + QStringLiteral("notes.txt"), "edited\n");
    env.writeFile(edit + QStringLiteral("notes.txt.bak"), "before\n");

    ModalAnswerer answers;
    // Over both closes only two boxes appear: the question, answered Yes, and the kept-folder
    // warning, answered OK.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    env.whenHeld(QStringLiteral("held"), [&] {
        window.close();
        window.close();
    });
    const QString adb = env.adbPath();
    const QString heldCommand = adb + QStringLiteral(" shell echo held");
    // Starts true, so the check that it is false proves the ended command was reported as failed.
    bool heldOk = true;
    QString heldOutput;
    // Queued so the held command runs inside the event loop that runUntilQuit drives, letting the
    // closes reach the window while it is held.
    QTimer::singleShot(0, &window, [&] {
        heldOutput = runProcess(heldCommand, &heldOk);
        const QString next = adb + QLatin1Char(' ') + refused;
        if (runner == QLatin1String("runProcess"))
            runProcess(next);
        else if (runner == QLatin1String("runProcessOk"))
            runProcessOk(next);
        else if (runner == QLatin1String("runSilentOk"))
            runSilentOk(next);
        else if (runner == QLatin1String("runFoundOk"))
            runFoundOk(next);
        else if (runner == QLatin1String("housekeeping"))
            runHousekeepingProcess(next);
        else if (runner == QLatin1String("connect"))
            runConnectProcess(next);
        else if (runner == QLatin1String("reboot"))
            QMetaObject::invokeMethod(&window, "rebootDevice", Qt::DirectConnection, Q_ARG(QString, QStringLiteral(" reboot")));
        else if (runner == QLatin1String("scoped"))
            window.isScoped();
        else
            uninstallDialog list(QStringLiteral("10.0.0.5"), QStringLiteral("5555"), &window);
    });
    // Fails when the event loop does not end, as it would if the quit waited on the action.
    QVERIFY2(runUntilQuit(), "the program did not end");

    const QString named = QStringLiteral("warning:  | The running job was ended. The files of an edit or a push that "
                                         "did not surely reach the device are kept in these folders of ")
                          + QDir::toNativeSeparators(env.settingsDir() + QStringLiteral("scripts"))
                          + QStringLiteral(":\nkept-Ab12Cd")
                          + QStringLiteral("\nThey stay there until you remove them. [OK]");
    QCOMPARE(seenBoxes(answers),
             (QStringList{QStringLiteral("question:  | A job is still running. End it and quit? [Yes,No]"), named}));
    QVERIFY(!heldOk);
    // An ended command gives empty output, even though the fake adb would answer held.
    QCOMPARE(heldOutput, QString());
    const QStringList log = env.logLines();
    QVERIFY(log.contains(QStringLiteral("Ended at quit: ") + heldCommand));
    QVERIFY2(log.contains(QStringLiteral("Not started at quit: ") + adb + QLatin1Char(' ') + refused),
             qPrintable(log.join(QLatin1Char('\n'))));
    // Only the held command and the quit's kill-server reached adb; the refused command never
    // started.
    QCOMPARE(env.adbCommands(), (QStringList{QStringLiteral("shell echo held"), QStringLiteral("kill-server")}));
    QVERIFY(log.contains(QStringLiteral("server stopped")));
    // Kept, and named: the action's own box could not say where the texts are.
    QCOMPARE(env.readFile(edit + QStringLiteral("notes.txt")), QStringLiteral("edited\n"));
    QCOMPARE(env.readFile(edit + QStringLiteral("notes.txt.bak")), QStringLiteral("before\n"));
    QVERIFY(log.contains(QStringLiteral("Kept, an edit's or a push's files: ")
                         + QDir::toNativeSeparators(env.settingsDir() + QStringLiteral("scripts/kept-Ab12Cd"))));
}

QTEST_MAIN(TstQuit)
#include "tst_quit.moc"
