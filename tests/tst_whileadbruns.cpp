// What the user does while adb runs: refilling or rebuilding the device table
// in the middle of a fill, quitting during a job, hung housekeeping commands, and
// selecting or rebuilding rows while an action runs.
#include "core/process.h"
#include "core/quitguard.h"
#include "mainwindow/records.h"
#include "tests/kodifilesfixture.h"

#include "devicerows.h"
#include "windowsteps.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

const QString kListing = QStringLiteral("List of devices attached\nSERIAL123\tdevice\n\n");

// Every row as "description=status", in table order.
QStringList tableRows(const MainWindow &window)
{
    QStringList rows;
    for (int row = 0; row < window.deviceTable->rowCount(); ++row) {
        const QTableWidgetItem *description = window.deviceTable->item(row, 0);
        const QTableWidgetItem *status = window.deviceTable->item(row, 2);
        rows << (description ? description->text() : QStringLiteral("(none)")) + QLatin1Char('=')
                    + (status ? status->text() : QStringLiteral("(none)"));
    }
    return rows;
}

ModalAnswerer::Action answerFor(const QString &answer)
{
    if (answer == QLatin1String("reject"))
        return ModalAnswerer::reject();
    return ModalAnswerer::press(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::Ok);
}

// A hung command never ends, so any limit ends it; a short one keeps the test quick.
struct ShortHousekeepingLimit {
    ShortHousekeepingLimit() : saved(housekeepingLimitMs()) { setHousekeepingLimitForTesting(200); }
    ~ShortHousekeepingLimit() { setHousekeepingLimitForTesting(saved); }
    const int saved;
};

FakeAdbRule hungRule(const QString &match)
{
    FakeAdbRule rule;
    rule.match = match;
    rule.hang = true;
    return rule;
}

QString timeoutLine(const TestEnv &env, const QString &arguments)
{
    return QStringLiteral("No answer within 200 ms, ended: ") + env.adbPath() + QLatin1Char(' ') + arguments;
}

const QString kSplashPushed = QStringLiteral("/tmp/x: 1 file pushed, 0 skipped. (5120 bytes in 0.004s)\n");
const QString kClosesAfterJob = QStringLiteral("The program closes when the running job ends.");

void busyboxAndKodi(TestEnv &env)
{
    env.addRule(QStringLiteral("shell ls /data/local/tmp/vantrel$"), QStringLiteral("busybox\n"));
    env.addRule(kodifixture::lit("shell ls /data/local/tmp/vantrel/busybox"), QStringLiteral("/data/local/tmp/vantrel/busybox\n"));
    // A busybox that runs answers the check with its word.
    env.addRule(kodifixture::lit("busybox echo vantrel.busybox.runs"), QStringLiteral("vantrel.busybox.runs\n"));
    kodifixture::setKodiInstalled(env);
}

// The splash screen's push answers only once the test releases "push".
void holdSplashPush(kodifixture::WindowFixture &f)
{
    FakeAdbRule push;
    push.match = QStringLiteral(" push ");
    push.output = kSplashPushed;
    push.hold = QStringLiteral("push");
    f.env.addRule(push);
    const QString image = f.env.home() + QStringLiteral("/splash.png");
    setChooserHookForTesting([image](const ChooserRequest &) { return QStringList{image}; });
}

void requestQuit(MainWindow &window, bool byMenu)
{
    if (byMenu)
        QMetaObject::invokeMethod(&window, "on_actionQuit_triggered", Qt::DirectConnection);
    else
        window.close();
}

} // namespace

class TstWhileAdbRuns : public QObject
{
    Q_OBJECT

private slots:
    void actionDuringAFill_data();
    void actionDuringAFill();
    void quitWaitsForTheRunningJob_data();
    void quitWaitsForTheRunningJob();
    void secondQuitAsks_data();
    void secondQuitAsks();
    void hungKillServerAtQuitIsEnded();
    void hungListingAtStartIsEnded();
    void hungListingForTheEditorIsEnded();
    void actionKeepsItsDevice_data();
    void actionKeepsItsDevice();
};

void TstWhileAdbRuns::actionDuringAFill_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("adhoc");  // typed into the ad hoc field first
    QTest::addColumn<QString>("answer"); // to the action's one box or dialog
    QTest::addColumn<QStringList>("rows");

    // A relayout shows network rows as disconnected; a refill keeps them.
    QTest::newRow("size switch") << "switchSize" << "" << ""
                                 << QStringList{"Cable=Connected", "Stick=Disconnected"};
    QTest::newRow("reload") << "on_actionReload_devices_triggered" << "" << ""
                            << QStringList{"Cable=Connected", "Stick=Connected"};
    QTest::newRow("erase") << "on_Erase_vanTrel_database_triggered" << "" << "Yes" << QStringList{};
    QTest::newRow("cancel in New") << "openNewDeviceEditor" << "" << "reject"
                                   << QStringList{"Cable=Connected", "Stick=Connected"};
    // adb answers the connect with nothing: "Unable to connect".
    QTest::newRow("ad hoc connect") << "connButton_clicked" << "10.0.0.9" << "Ok"
                                    << QStringList{"Ad hoc=NA", "Cable=Connected", "Stick=Connected"};
}

// The fill waits for "adb devices" of its USB row; the action runs inside that wait.
void TstWhileAdbRuns::actionDuringAFill()
{
    QFETCH(QString, action);
    QFETCH(QString, adhoc);
    QFETCH(QString, answer);
    QFETCH(QStringList, rows);

    TestEnv env;
    setRecordEditorPauseForTesting(0);
    MainWindow window;
    // The USB record comes first: the fill waits before it reaches the network one.
    QVERIFY(!addDeviceRow(QStringLiteral("Cable"), QStringLiteral("SERIAL123"), QString(), true).isEmpty());
    QVERIFY(!addDeviceRow(QStringLiteral("Stick"), QStringLiteral("192.168.1.5")).isEmpty());
    env.addRule(QStringLiteral("^devices$"), kListing);
    window.loadDeviceTableX(window.deviceTable);
    setStatus(window, QStringLiteral("Stick"), QStringLiteral("Connected"));

    env.clearRules();
    FakeAdbRule held;
    held.match = QStringLiteral("^devices$");
    held.output = kListing;
    held.hold = QStringLiteral("fill");
    held.times = 1;
    env.addRule(held);
    env.addRule(QStringLiteral("^devices$"), kListing);

    ModalAnswerer answers;
    if (!answer.isEmpty())
        answers.expect(answerFor(answer));
    bool acted = false;
    env.whenHeld(QStringLiteral("fill"), [&] {
        window.adhocEdit->setText(adhoc);
        QMetaObject::invokeMethod(&window, action.toLatin1().constData(), Qt::DirectConnection);
        acted = true;
        // The first fill's listing ends only now, after the action has returned.
        env.release(QStringLiteral("fill"));
    });
    invoke(window, "on_actionReload_devices_triggered");

    QVERIFY(acted);
    QCOMPARE(tableRows(window), rows);
    QCOMPARE(answers.pending(), 0);
    QVERIFY(!answers.sawUnexpected());
}

void TstWhileAdbRuns::quitWaitsForTheRunningJob_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("File, Quit") << true;
    QTest::newRow("closing the window") << false;
}

// The splash screen's push is held while the user quits.
void TstWhileAdbRuns::quitWaitsForTheRunningJob()
{
    QFETCH(bool, byMenu);
    using namespace kodifixture;

    WindowFixture f(busyboxAndKodi);
    holdSplashPush(f);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes)); // push this file?
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));  // the outcome
    MainWindow &window = *f.window;
    window.show();

    QString noticeWhileHeld;
    bool visibleWhileHeld = false;
    f.env.whenHeld(QStringLiteral("push"), [&] {
        requestQuit(window, byMenu);
        noticeWhileHeld = window.statusBar()->currentMessage();
        visibleWhileHeld = window.isVisible();
        f.env.release(QStringLiteral("push"));
    });
    QTimer::singleShot(0, &window, [&] { f.run("on_actionSplash_Screen_triggered"); });
    QApplication::exec();
    setChooserHookForTesting({});

    // The push answered in full, the job's own listing ran, and only then the quit.
    const QList<ShownDialog> shown = answers.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].text, QStringLiteral("Splash screen installed."));
    const QStringList commands = f.env.adbCommands();
    QVERIFY(commands.size() >= 3);
    QVERIFY(commands[commands.size() - 3].contains(QLatin1String(" push ")));
    QCOMPARE(commands.mid(commands.size() - 2), (QStringList{"devices", "kill-server"}));
    const QStringList log = f.env.logLines();
    QVERIFY(log.contains(QStringLiteral("server stopped")));
    QVERIFY(log.indexOf(QStringLiteral("server stopped")) > log.indexOf(kSplashPushed.trimmed()));
    QCOMPARE(noticeWhileHeld, kClosesAfterJob);
    QVERIFY(visibleWhileHeld);
}

void TstWhileAdbRuns::secondQuitAsks_data()
{
    QTest::addColumn<bool>("byMenu");         // the second request is File, Quit, else a close
    QTest::addColumn<bool>("endIt");          // the answer to the question
    QTest::addColumn<bool>("endsWhileAsked"); // the push answers while the question is open
    QTest::addColumn<bool>("closedAgain");    // the window is closed while the question is open

    QTest::newRow("closed twice, Yes") << false << true << false << false;
    QTest::newRow("closed, then File, Quit, Yes") << true << true << false << false;
    // A close of a window that is closing already never reaches the program:
    // the second request comes from the menu here.
    QTest::newRow("File, Quit, then closed while asked, Yes") << true << true << false << true;
    QTest::newRow("the job ended while asked, Yes") << false << true << true << false;
    QTest::newRow("closed twice, No") << false << false << false << false;
}

// The push is held and never released unless the case says so: only the
// answer Yes can end the program then.
void TstWhileAdbRuns::secondQuitAsks()
{
    QFETCH(bool, byMenu);
    QFETCH(bool, endIt);
    QFETCH(bool, endsWhileAsked);
    QFETCH(bool, closedAgain);
    using namespace kodifixture;

    WindowFixture f(busyboxAndKodi);
    holdSplashPush(f);
    MainWindow &window = *f.window;
    window.show();
    const QString endQuestion = QStringLiteral("question:  | A job is still running. End it and quit? [Yes,No]");

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes)); // push this file?
    answers.expect(ModalAnswerer::run([&](QWidget *box) {
        if (closedAgain)
            window.close();
        if (!endsWhileAsked) {
            ModalAnswerer::press(endIt ? QMessageBox::Yes : QMessageBox::No)(box);
            return;
        }
        f.env.release(QStringLiteral("push"));
        auto *poll = new QTimer(box);
        QObject::connect(poll, &QTimer::timeout, box, [box, poll] {
            if (!vantrel::runningCommands().isEmpty())
                return;
            poll->stop();
            ModalAnswerer::press(QMessageBox::Yes)(box);
        });
        poll->start(10);
    }));
    if (!endIt)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok)); // the outcome, once the push answered
    else if (!endsWhileAsked)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok)); // where the device's splash image is kept

    QString noticeAfterFirst;
    QString noticeAfterNo;
    QStringList runningAfterNo;
    f.env.whenHeld(QStringLiteral("push"), [&] {
        window.close();
        noticeAfterFirst = window.statusBar()->currentMessage();
        requestQuit(window, byMenu); // returns once the question is answered
        if (!endIt) {
            noticeAfterNo = window.statusBar()->currentMessage();
            runningAfterNo = vantrel::runningCommands();
            f.env.release(QStringLiteral("push"));
        }
    });
    QTimer::singleShot(0, &window, [&] { f.run("on_actionSplash_Screen_triggered"); });
    const bool ended = runUntilQuit();
    setChooserHookForTesting({});
    QVERIFY2(ended, "the program did not end");

    QCOMPARE(noticeAfterFirst, kClosesAfterJob);
    const QStringList boxes = seenBoxes(answers);
    QCOMPARE(boxes.count(endQuestion), 1);
    QCOMPARE(boxes.indexOf(endQuestion), 1);
    QVERIFY(!answers.sawUnexpected());
    QCOMPARE(answers.pending(), 0);

    const QStringList commands = f.env.adbCommands();
    const int push = commands.indexOf(QRegularExpression(QStringLiteral(".* push .*")));
    QVERIFY(push >= 0);
    const QStringList log = f.env.logLines();
    const QStringList endedAtQuit = log.filter(QRegularExpression(QStringLiteral("^Ended at quit: ")));
    QVERIFY(log.contains(QStringLiteral("server stopped")));
    if (!endIt) {
        // Nothing was ended: the job ran to its end, then the quit went on as before.
        QCOMPARE(noticeAfterNo, kClosesAfterJob);
        QCOMPARE(runningAfterNo.size(), 1);
        QVERIFY(runningAfterNo[0].contains(QLatin1String(" push ")));
        QCOMPARE(endedAtQuit, QStringList());
        QVERIFY(log.filter(QStringLiteral("Not started at quit")).isEmpty());
        QCOMPARE(commands.mid(push + 1), (QStringList{"devices", "kill-server"}));
        QCOMPARE(boxes.last(), QStringLiteral("information:  | Splash screen installed. [OK]"));
        return;
    }

    // Ended (unless it had answered), and no device command after the answer
    // but the quit's own kill-server; the action's outcome box did not keep
    // the program open.
    if (endsWhileAsked) {
        QCOMPARE(endedAtQuit, QStringList());
        QVERIFY(log.contains(kSplashPushed.trimmed()));
    } else {
        QCOMPARE(endedAtQuit.size(), 1);
        QVERIFY2(endedAtQuit[0].startsWith(QStringLiteral("Ended at quit: ") + f.env.adbPath() + QStringLiteral(" -s ")),
                 qPrintable(endedAtQuit[0]));
        QVERIFY(endedAtQuit[0].contains(QStringLiteral(" push ")));
        QVERIFY(log.indexOf(QStringLiteral("server stopped")) > log.indexOf(endedAtQuit[0]));
    }
    QCOMPARE(commands.mid(push + 1), QStringList{"kill-server"});
    QVERIFY(log.contains(QStringLiteral("Not started at quit: ") + f.env.adbPath() + QStringLiteral(" devices")));
    if (endsWhileAsked) {
        QCOMPARE(boxes.size(), 2);
        return;
    }
    // The device's splash image was copied to this PC before the ended push:
    // the copy stays, and the quit says where before the program ends.
    const QString scripts = f.env.settingsDir() + QStringLiteral("scripts");
    const QStringList kept = QDir(scripts).entryList({QStringLiteral("kept-*")}, QDir::Dirs);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.last(), QStringLiteral("warning:  | The running job was ended. The files of an edit or a push that "
                                          "did not surely reach the device are kept in these folders of ")
                               + QDir::toNativeSeparators(scripts) + QStringLiteral(":\n") + kept.first()
                               + QStringLiteral("\nThey stay there until you remove them. [OK]"));
}

void TstWhileAdbRuns::hungKillServerAtQuitIsEnded()
{
    TestEnv env;
    env.addRule(hungRule(QStringLiteral("^kill-server$")));
    const QString scripts = env.settingsDir() + QStringLiteral("scripts/");
    env.writeFile(scripts + QStringLiteral("shell.bat"), "@echo off\r\n");
    const ShortHousekeepingLimit limit;
    MainWindow window;
    window.show();
    QTimer::singleShot(0, &window, [&] { invoke(window, "on_actionQuit_triggered"); });
    QApplication::exec(); // returns only when the hung kill-server was ended

    // What the fake adb recorded is not asserted: the limit may end it before it records.
    const QStringList log = env.logLines();
    QVERIFY(log.contains(timeoutLine(env, QStringLiteral("kill-server"))));
    QVERIFY(!log.contains(QStringLiteral("server stopped")));
    // The quit went on: the scripts folder is emptied.
    QCOMPARE(QDir(scripts).entryList(QDir::Files), QStringList());
}

void TstWhileAdbRuns::hungListingAtStartIsEnded()
{
    TestEnv env;
    {
        MainWindow first; // creates the database
        QVERIFY(!addDeviceRow(QStringLiteral("Cable"), QStringLiteral("SERIAL123"), QString(), true).isEmpty());
        QVERIFY(!addDeviceRow(QStringLiteral("Plug"), QStringLiteral("SERIAL456"), QString(), true).isEmpty());
    }
    env.addRule(hungRule(QStringLiteral("^devices$")));
    const ShortHousekeepingLimit limit;
    MainWindow window; // the start returns although adb never answers

    QCOMPARE(tableRows(window), (QStringList{"Cable=Disconnected", "Plug=Disconnected"}));
    // One hung listing, not one per USB row.
    QCOMPARE(env.logLines().count(timeoutLine(env, QStringLiteral("devices"))), 1);
}

void TstWhileAdbRuns::hungListingForTheEditorIsEnded()
{
    TestEnv env;
    setRecordEditorPauseForTesting(0);
    MainWindow window;
    env.addRule(hungRule(QStringLiteral("^devices$")));
    const ShortHousekeepingLimit limit;
    QStringList listed{QStringLiteral("(not opened)")};
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        listed.clear();
        if (const QListWidget *list = dialog->findChild<QListWidget *>(QStringLiteral("listDevicesp")))
            for (int row = 0; row < list->count(); ++row)
                listed << list->item(row)->text();
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }));
    invoke(window, "openNewDeviceEditor");

    // The editor opens as after a failed listing: no devices to pick.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].className, QStringLiteral("preferencesDialog"));
    QCOMPARE(listed, QStringList());
    QVERIFY(env.logLines().contains(timeoutLine(env, QStringLiteral("devices"))));
}

QTEST_MAIN(TstWhileAdbRuns)
#include "tst_whileadbruns.moc"

void TstWhileAdbRuns::actionKeepsItsDevice_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("another row selected") << "select";
    QTest::newRow("table reloaded") << "on_actionReload_devices_triggered";
    QTest::newRow("size switch") << "switchSize";
}

// A screenshot waits for its capture; whatever the user does with the table
// meanwhile, the pull goes to the device the capture was taken on.
void TstWhileAdbRuns::actionKeepsItsDevice()
{
    QFETCH(QString, meanwhile);

    TestEnv env;
    MainWindow window;
    QVERIFY(!addDeviceRow(QStringLiteral("First"), QStringLiteral("192.168.1.5")).isEmpty());
    QVERIFY(!addDeviceRow(QStringLiteral("Second"), QStringLiteral("192.168.1.6")).isEmpty());
    window.loadDeviceTableX(window.deviceTable);
    setStatus(window, QStringLiteral("First"), QStringLiteral("Connected"));
    setStatus(window, QStringLiteral("Second"), QStringLiteral("Connected"));
    window.deviceTable->setCurrentCell(0, 0);
    QCOMPARE(window.deviceTable->item(0, 0)->text(), QStringLiteral("First"));

    FakeAdbRule held;
    held.match = QStringLiteral("screencap");
    held.hold = QStringLiteral("capture");
    env.addRule(held);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok)); // no file arrives: the pull fails
    env.whenHeld(QStringLiteral("capture"), [&] {
        if (meanwhile == QLatin1String("select"))
            window.deviceTable->setCurrentCell(1, 0);
        else
            QMetaObject::invokeMethod(&window, meanwhile.toLatin1().constData(), Qt::DirectConnection);
        env.release(QStringLiteral("capture"));
    });
    invoke(window, "screenCap");

    const QStringList runs = env.adbCommands();
    QCOMPARE(runs.filter(QStringLiteral(" pull ")).size(), 1);
    QVERIFY2(runs.filter(QStringLiteral(" pull ")).first().startsWith(QStringLiteral("-s 192.168.1.5:5555 pull ")),
             qPrintable(runs.join('\n')));
    QCOMPARE(answers.shown().size(), 1);
    QVERIFY2(answers.shown().first().text.startsWith(QStringLiteral("Failed to pull screenshot")),
             qPrintable(answers.shown().first().text));
}
