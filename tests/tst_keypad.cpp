// Remote keypad, sending text, screenshots, reboot and the display toggle.
#include "core/config.h"
#include "deviceops/keypad.h"
#include "deviceopschecks.h"
#include "modalanswerer.h"
#include "shellcheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <ctime>

namespace {

// A network device with no port, no USB and no pull folder of its own; the tests below show its
// empty port becoming :5555 in each command, and with no pull folder its screenshots depend on the
// download folder.
const TestDevice networkDevice{QStringLiteral("Living room"), QStringLiteral("192.168.1.20"), QString(), false, QString()};

// Clicks the named buttons of the dialog one after another, then its Exit button.
ModalAnswerer::Action pressKeys(const QStringList &buttons)
{
    // The callback only queues the clicks, so they run once control is back in the dialog's own
    // event loop, after the callback has returned.
    return ModalAnswerer::run([buttons](QWidget *dialog) {
        QMetaObject::invokeMethod(
            dialog,
            [dialog, buttons] {
                // closeButton comes last, so the dialog ends only after every named key has been
                // pressed.
                for (const QString &name : buttons + QStringList{QStringLiteral("closeButton")}) {
                    // Not the keypad: leave it to the answerer, which records and rejects it.
                    if (auto *button = dialog->findChild<QPushButton *>(name))
                        button->click();
                }
            },
            Qt::QueuedConnection);
    });
}

// The fake adb answers every pull as adb does and writes the picture where
// the pull is told to: "-s ID pull DEVICE-FILE PC-FILE".
void answerPulls(TestEnv &env)
{
    // With -s ID ahead of it, the subcommand is $3 and the PC file $5; the bytes written, "png",
    // let screenshotNameTaken tell the pulled picture from files already there.
    env.wrapFakeAdb(R"(if [ "$3" = pull ]; then printf png > "$5"; fi)");
    // Every command holding " pull " gets this line as output; screenshotCopiedToRecordFolder
    // expects it as the third new log line.
    env.addRule(QStringLiteral(" pull "), QStringLiteral("/data/local/tmp/x.png: 1 file pulled, 0 skipped."));
}

QString capturedName(const TestEnv &env)
{
    const QStringList captures = adbCommandsWith(env, QStringLiteral("screencap"));
    // No screencap, or more than one, yields an empty name.
    if (captures.size() != 1)
        return {};
    // The name must be eight digits, an underscore, six digits and .png, inside single quotes at
    // the very end of the command; captured(1) is empty when nothing matches.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("'/data/local/tmp/(\\d{8}_\\d{6}\\.png)'$")).match(captures.first());
    return match.captured(1);
}

void setDownloadFolder(const MainWindow &window, const QString &folder)
{
    const QString path = configFilePath(window.settingsDir);
    QJsonObject config = readConfigObject(path);
    config.insert(QStringLiteral("download"), folder);
    // A failed QVERIFY returns from this helper only; the calling test still records the failure
    // but runs on.
    QVERIFY(saveConfigObject(path, config));
}

} // namespace

class TstKeypad : public QObject
{
    Q_OBJECT

private slots:
    void keypadSendsKeyEvents_data();
    void keypadSendsKeyEvents();
    void keypadWindow();
    void sendTextArrivesUnchanged_data();
    void sendTextArrivesUnchanged();
    void sendTextCancelledOrEmpty_data();
    void sendTextCancelledOrEmpty();
    void screenshotCopiedToRecordFolder();
    void screenshotFailures_data();
    void screenshotFailures();
    void screenshotNameTaken();
    void rebootAnsweredNo();
    void rebootWaitEndsHangingCommand();
    void displayToggle();
};

void TstKeypad::keypadSendsKeyEvents_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("expected");

    // An empty port falls back to 5555 for a network address; a USB device is addressed by its
    // serial alone, so the port 5555 given in the next row never shows.
    QTest::newRow("Right, empty port") << "192.168.1.20" << "" << false << QStringList{"rightButton"}
                                      << QStringList{"-s 192.168.1.20:5555 shell input keyevent 22"};
    QTest::newRow("Sleep, USB") << "R58M123ABC" << "5555" << true << QStringList{"powerButton"}
                                << QStringList{"-s R58M123ABC shell input keyevent 26"};
    // Several presses must arrive in the order the buttons were clicked, one command each.
    QTest::newRow("several keys, own port")
        << "10.0.0.7" << "5556" << false << QStringList{"upButton", "homeButton", "playpauseButton", "backButton"}
        << QStringList{"-s 10.0.0.7:5556 shell input keyevent 19", "-s 10.0.0.7:5556 shell input keyevent 3",
                       "-s 10.0.0.7:5556 shell input keyevent 85", "-s 10.0.0.7:5556 shell input keyevent 4"};
}

void TstKeypad::keypadSendsKeyEvents()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, usb);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, expected);

    TestEnv env;
    MainWindow window;
    connectDevice(window, {QStringLiteral("Box"), address, port, usb, QString()});
    // Cleared after connecting, so only the commands the keypad sends are compared.
    env.clearAdbRuns();

    ModalAnswerer answers;
    answers.expect(pressKeys(buttons));
    // A direct call runs the slot to its end here; the keypad dialog is shown and answered inside
    // it, before the checks below.
    QMetaObject::invokeMethod(&window, "keypadButton_clicked", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Wifi/USB Remote"));
    QVERIFY(answers.errors().isEmpty());
    // The presses go out one after another, after the keypad may have closed.
    QTRY_COMPARE_WITH_TIMEOUT(env.adbCommands(), expected, 30000);
}

void TstKeypad::keypadWindow()
{
    TestEnv env;
    MainWindow window;
    connectDevice(window, networkDevice);

    // Each default is the opposite of the expected value, so if the callback never ran, every
    // check below fails.
    struct Seen {
        QSize minimum, maximum;
        bool modal = false;
        bool helpButton = true;
        QStringList captions;
        QRect exit;
    } seen;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&seen](QWidget *dialog) {
        seen.minimum = dialog->minimumSize();
        seen.maximum = dialog->maximumSize();
        seen.modal = dialog->isModal();
        seen.helpButton = dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        for (const char *name : {"upButton", "downButton", "homeButton", "leftButton", "rightButton", "backButton",
                                 "selectButton", "menuButton", "powerButton", "fastforwardButton", "rewindButton",
                                 "playpauseButton"})
            seen.captions << dialog->findChild<QPushButton *>(QLatin1String(name))->text();
        seen.exit = dialog->findChild<QPushButton *>(QStringLiteral("closeButton"))->geometry();
        // Queued, so the dialog is rejected from its own event loop once this callback has
        // returned.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }));
    QMetaObject::invokeMethod(&window, "keypadButton_clicked", Qt::DirectConnection);

    // Equal minimum and maximum of 410 by 410 mean the keypad cannot be resized.
    QCOMPARE(seen.minimum, QSize(410, 410));
    QCOMPARE(seen.maximum, QSize(410, 410));
    QVERIFY(seen.modal);
    QVERIFY(!seen.helpButton);
    // Captions follow the order of the names read above; the power button is labelled Sleep.
    QCOMPARE(seen.captions, QStringList({"Up", "Down", "Home", "Left", "Right", "Back", "Select", "Menu", "Sleep", "FFwd",
                                         "Rewind", "Play/Pause"}));
    // Exit sits at x 150, y 340, 114 wide and 60 high, so its bottom edge is at 400, inside the
    // 410-high window.
    QCOMPARE(seen.exit, QRect(150, 340, 114, 60));
}

void TstKeypad::sendTextArrivesUnchanged_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("received");

    // Each blank arrives as %s, so "hello world" becomes "hello%sworld"; every other character
    // reaches the device as typed.
    QTest::newRow("two words") << "hello world" << "hello%sworld";
    QTest::newRow("quotes") << "it's \"quoted\"" << "it's%s\"quoted\"";
    // No blanks, so the text is received exactly as typed even with shell separators in it.
    QTest::newRow("separators") << "a;b&c|d" << "a;b&c|d";
    QTest::newRow("expansions") << "$HOME ${PATH} $(echo x)" << "$HOME%s${PATH}%s$(echo%sx)";
    QTest::newRow("backquotes and backslash") << "`echo x` \\n \\\\" << "`echo%sx`%s\\n%s\\\\";
    QTest::newRow("redirection and glob") << "> out * ?" << ">%sout%s*%s?";
    QTest::newRow("triple double quotes") << "\"\"\"" << "\"\"\"";
}

void TstKeypad::sendTextArrivesUnchanged()
{
    QFETCH(QString, typed);
    QFETCH(QString, received);

    TestEnv env;
    MainWindow window;
    connectDevice(window, networkDevice);
    // The fake adb answers input text with "typed", which becomes the second new log line.
    env.addRule(QStringLiteral("input text"), QStringLiteral("typed"));
    env.clearAdbRuns();
    // Only lines logged after this count are compared.
    const int logBefore = env.logLines().size();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(typed));
    QMetaObject::invokeMethod(&window, "on_actionSend_text_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Text to Device"));
    QCOMPARE(answers.shown().first().text, QStringLiteral("Send text:"));

    // Sent without holding the window; logged once the device answered.
    QTRY_COMPARE_WITH_TIMEOUT(env.logLines().size(), logBefore + 2, 30000);
    // One run only: the whole text goes out as a single command.
    const QList<QStringList> runs = env.adbRuns();
    QCOMPARE(runs.size(), 1);
    const QStringList args = runs.first();
    QCOMPARE(args.mid(0, 3), QStringList({"-s", "192.168.1.20:5555", "shell"}));
    // adb hands the words after "shell" to the device shell joined by blanks.
    QCOMPARE(shellWords(args.mid(3).join(QLatin1Char(' '))), QStringList({"input", "text", received}));

    const QStringList log = env.logLines().mid(logBefore);
    QCOMPARE(log.size(), 2);
    // The log shows the adb path and the arguments, with the text as inputTextWord forms it.
    QCOMPARE(log.at(0), env.adbPath() + QStringLiteral(" -s 192.168.1.20:5555 shell input text ") + inputTextWord(typed));
    QCOMPARE(log.at(1), QStringLiteral("typed"));
}

void TstKeypad::sendTextCancelledOrEmpty_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("empty") << false;
}

void TstKeypad::sendTextCancelledOrEmpty()
{
    QFETCH(bool, cancel);

    TestEnv env;
    MainWindow window;
    connectDevice(window, networkDevice);
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    ModalAnswerer answers;
    // Cancelling and sending an empty text must both end with nothing run and nothing logged.
    answers.expect(cancel ? ModalAnswerer::reject() : ModalAnswerer::inputText(QString()));
    QMetaObject::invokeMethod(&window, "on_actionSend_text_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QVERIFY(env.adbCommands().isEmpty());
    QCOMPARE(env.logLines(), logBefore);
}

void TstKeypad::screenshotCopiedToRecordFolder()
{
    TestEnv env;
    MainWindow window;
    const QString pulldir = env.home() + QStringLiteral("/shots");
    const QString download = env.home() + QStringLiteral("/downloads");
    QVERIFY(QDir().mkpath(pulldir));
    QVERIFY(QDir().mkpath(download));
    // A download folder is set and the record below has a pull folder too, so the checks show
    // which one is used.
    setDownloadFolder(window, download);
    // The fifth field is the device record's pull folder.
    connectDevice(window, {QStringLiteral("Den"), QStringLiteral("192.168.1.30"), QString(), false, pulldir});
    answerPulls(env);
    env.clearAdbRuns();
    const int logBefore = env.logLines().size();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "screenCap", Qt::DirectConnection);

    const QString name = capturedName(env);
    // On failure the message lists the commands that did run.
    QVERIFY2(!name.isEmpty(), qPrintable(env.adbCommands().join('\n')));
    const QString onDevice = QStringLiteral("/data/local/tmp/") + name;
    // Capture into /data/local/tmp, pull into the pull folder under the same name, then remove the
    // device copy, in this order.
    QCOMPARE(env.adbCommands(), QStringList({"-s 192.168.1.30:5555 shell screencap -p '" + onDevice + "'",
                                             "-s 192.168.1.30:5555 pull " + onDevice + ' ' + pulldir + '/' + name,
                                             "-s 192.168.1.30:5555 shell rm '" + onDevice + "'"}));
    QVERIFY(QFile::exists(pulldir + '/' + name));
    // The record's pull folder is used: nothing lands in the download folder.
    QVERIFY(QDir(download).isEmpty());

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, "Screenshot " + name + " copied to " + pulldir);
    QCOMPARE(box.buttons, QStringList{"OK"});

    const QString adb = env.adbPath() + QStringLiteral(" -s 192.168.1.30:5555");
    const QStringList log = env.logLines().mid(logBefore);
    // Five new lines: the three commands, the pull output from answerPulls at index 2, and one
    // more line left unchecked.
    QCOMPARE(log.size(), 5);
    // In the log, the single-quoted device path is wrapped again in double quotes, while the pull
    // arguments carry double quotes only.
    QCOMPARE(log.at(0), adb + " shell screencap -p \"'" + onDevice + "'\"");
    QCOMPARE(log.at(1), adb + " pull \"" + onDevice + "\" \"" + pulldir + '/' + name + '"');
    QCOMPARE(log.at(2), QStringLiteral("/data/local/tmp/x.png: 1 file pulled, 0 skipped."));
    QCOMPARE(log.at(3), adb + " shell rm \"'" + onDevice + "'\"");
}

void TstKeypad::screenshotFailures_data()
{
    // In the expected texts NAME stands for the file name formed, FOLDER for the download folder.
    QTest::addColumn<QString>("download"); // below HOME; empty: no folder at all
    QTest::addColumn<QString>("standing"); // what stands at it: "folder", "file" or "nothing"
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("lastLog");

    const QStringList capture{"-s", "192.168.1.20:5555", "shell", "screencap", "-p", "'/data/local/tmp/NAME'"};
    // A warning printed by screencap counts as failure: only the capture runs, and its output is
    // both shown and logged.
    QTest::newRow("capture warns") << "/My Pictures" << "folder" << "screencap" << "WARNING: linker: unused DT entry"
                                   << QList<QStringList>{capture} << "Screenshot failed: WARNING: linker: unused DT entry"
                                   << "WARNING: linker: unused DT entry";
    // No removal: the copy stays on the device.
    const QList<QStringList> pulled{capture,
                                    {"-s", "192.168.1.20:5555", "pull", "/data/local/tmp/NAME", "FOLDER/NAME"}};
    // Without answerPulls the fake pull writes no file, so the pulled file is missing and that is
    // what the box reports.
    QTest::newRow("pull leaves no file")
        << "/My Pictures" << "folder" << " pull " << "adb: error: failed to copy" << pulled
        << "Failed to pull screenshot: File not found at FOLDER/NAME"
        << "Error: Pulled file does not exist at FOLDER/NAME";
    // Nothing is captured, pulled or written where no folder stands.
    const QString noFolder = QStringLiteral("Screenshot failed: no folder is set to copy it to. Set a pull folder in "
                                            "the device record or a download folder in the preferences.");
    // An empty download setting and no pull folder give no run at all, so capturedName stays empty
    // here.
    QTest::newRow("no pull folder") << "" << "nothing" << " pull " << "" << QList<QStringList>() << noFolder << noFolder;
    QTest::newRow("a file in the folder's place")
        << "/thesis.txt" << "file" << " pull " << "" << QList<QStringList>()
        << "Screenshot failed: FOLDER is a file, not a folder." << "Screenshot failed: FOLDER is a file, not a folder.";
    QTest::newRow("no folder of that name")
        << "/Pictures/Screens" << "nothing" << " pull " << "" << QList<QStringList>()
        << "Screenshot failed: the folder FOLDER does not exist." << "Screenshot failed: the folder FOLDER does not exist.";
}

void TstKeypad::screenshotFailures()
{
    QFETCH(QString, download);
    QFETCH(QString, standing);
    QFETCH(QString, rule);
    QFETCH(QString, output);
    QFETCH(QList<QStringList>, runs);
    QFETCH(QString, boxText);
    QFETCH(QString, lastLog);

    TestEnv env;
    MainWindow window;
    // An empty setting stays empty rather than becoming the home folder.
    if (!download.isEmpty())
        download.prepend(env.home());
    if (standing == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(download));
    // A file in place of the folder; its contents are checked unchanged at the end.
    if (standing == QLatin1String("file"))
        env.writeFile(download, "chapter one");
    setDownloadFolder(window, download);
    connectDevice(window, networkDevice);
    env.addRule(rule, output);
    env.clearAdbRuns();
    // A snapshot of HOME, so the end can show the failed capture created nothing there.
    const QStringList homeBefore = QDir(env.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "screenCap", Qt::DirectConnection);

    const QString name = capturedName(env);
    // Rows with runs need the formed name to fill NAME; rows without runs have none.
    QVERIFY(runs.isEmpty() || !name.isEmpty());
    // Fills the placeholders, so "FOLDER/NAME" becomes the download path, a slash and the formed
    // file name.
    auto filled = [&](QString text) {
        return text.replace(QLatin1String("NAME"), name).replace(QLatin1String("FOLDER"), download);
    };
    for (QStringList &run : runs)
        for (QString &arg : run)
            arg = filled(arg);
    QCOMPARE(env.adbRuns(), runs);
    QCOMPARE(answers.shown().size(), 1);
    // Every failure row shows one critical box with no title.
    QCOMPARE(answers.shown().first().icon, QMessageBox::Critical);
    QCOMPARE(answers.shown().first().title, QString());
    QCOMPARE(answers.shown().first().text, filled(boxText));
    QCOMPARE(env.logLines().last(), filled(lastLog));
    QCOMPARE(QDir(env.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homeBefore);
    if (standing == QLatin1String("file"))
        QCOMPARE(env.readFile(download), QStringLiteral("chapter one"));
}

// Every name a screenshot of the next seconds may take is the user's already:
// the picture goes beside them, and the box names it.
void TstKeypad::screenshotNameTaken()
{
    TestEnv env;
    MainWindow window;
    const QString pulldir = env.home() + QStringLiteral("/shots");
    const QDateTime now = QDateTime::currentDateTime();
    QStringList mine;
    // 31 names, for this second and each of the next 30, so the capture finds its name taken in
    // whichever second of that span it runs.
    for (int s = 0; s <= 30; ++s) {
        mine << screenshotName(now.addSecs(s));
        env.writeFile(pulldir + QLatin1Char('/') + mine.last(), "mine");
    }
    connectDevice(window, {QStringLiteral("Den"), QStringLiteral("192.168.1.30"), QString(), false, pulldir});
    answerPulls(env);
    env.clearAdbRuns();

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "screenCap", Qt::DirectConnection);

    const QString name = capturedName(env);
    // The capture on the device keeps the time-based name; only the copy on the PC changes.
    QVERIFY2(mine.contains(name), qPrintable(name));
    // Drops the 4 characters of ".png" and adds "_2.png", so NAME.png is written as NAME_2.png.
    const QString written = name.left(name.size() - 4) + QStringLiteral("_2.png");
    QCOMPARE(adbCommandsWith(env, QStringLiteral(" pull ")),
             QStringList{"-s 192.168.1.30:5555 pull /data/local/tmp/" + name + ' ' + pulldir + '/' + written});
    QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Information, QString(),
                                                      "Screenshot " + written + " copied to " + pulldir)});
    // The "png" written by the fake pull shows the new file is the device picture.
    QCOMPARE(env.readFile(pulldir + '/' + written), QStringLiteral("png"));
    // Every one of the 31 files the user had still holds "mine".
    for (const QString &file : mine)
        QCOMPARE(env.readFile(pulldir + '/' + file), QStringLiteral("mine"));
}

void TstKeypad::rebootAnsweredNo()
{
    TestEnv env;
    MainWindow window;
    connectDevice(window, networkDevice);
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    ModalAnswerer answers;
    // Answering No stops the reboot before any command is run or logged.
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    QMetaObject::invokeMethod(&window, "on_actionReboot_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.title, QStringLiteral("Reboot Device"));
    QCOMPARE(box.text, QStringLiteral("Reboot Device?"));
    QCOMPARE(box.buttons, QStringList({"Yes", "No"}));
    QVERIFY(env.adbCommands().isEmpty());
    QCOMPARE(env.logLines(), logBefore);
}

void TstKeypad::rebootWaitEndsHangingCommand()
{
    TestEnv env;
    MainWindow window;
    connectDevice(window, networkDevice);
    FakeAdbRule hang;
    // Matches only commands ending in reboot; hang is set, so this command is the one left
    // hanging.
    hang.match = QStringLiteral(" reboot$");
    hang.hang = true;
    env.addRule(hang);
    env.clearAdbRuns();

    // Events keep flowing during the wait, and the wait sleeps between them.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // Ticks every 100 ms; at least 20 must fire during the call, which covers 2 s of the wait.
    ticker.start(100);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    QElapsedTimer elapsed;
    elapsed.start();
    const std::clock_t cpuBefore = std::clock();
    QMetaObject::invokeMethod(&window, "on_actionReboot_triggered", Qt::DirectConnection);
    // Processor time this process spent during the call, to tell sleeping from busy waiting.
    const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;

    QCOMPARE(env.adbCommands(), QStringList{"-s 192.168.1.20:5555 reboot"});
    QCOMPARE(env.logLines().last(), QStringLiteral("rebooting device"));
    QCOMPARE(answers.shown().size(), 1);
    // The call returns no sooner than 4900 ms, even though the reboot command hangs.
    QVERIFY2(elapsed.elapsed() >= 4900, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(ticks >= 20);
    // Under 2.5 s of processor time across at least 4.9 s of waiting.
    QVERIFY2(cpuSeconds < 2.5, qPrintable(QString::number(cpuSeconds)));
}

void TstKeypad::displayToggle()
{
    TestEnv env;
    MainWindow window;
    // A USB device, addressed by serial alone with no port added.
    connectDevice(window, {QStringLiteral("Stick"), QStringLiteral("R58M123ABC"), QString(), true, QString()});
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    // displayOff sends the same keyevent 26 as the keypad's Sleep button.
    QMetaObject::invokeMethod(&window, "displayOff", Qt::DirectConnection);

    QTRY_COMPARE_WITH_TIMEOUT(env.adbRuns(),
                              QList<QStringList>{QStringList({"-s", "R58M123ABC", "shell", "input", "keyevent", "26"})},
                              30000);
    // The toggle writes nothing to the log.
    QCOMPARE(env.logLines(), logBefore);
}

// QTEST_MAIN builds the application and runs every private slot as a test; the .moc include
// compiles the meta-object for the class declared in this file.
QTEST_MAIN(TstKeypad)
#include "tst_keypad.moc"
