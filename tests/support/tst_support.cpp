// The test doubles themselves: if these lie, every other test does.

#include "core/platform.h"
#include "modalanswerer.h"
#include "shellcheck.h"
#include "testenv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Set in the environment of a child run of this executable that only builds a TestEnv.
const char childMarker[] = "TST_SUPPORT_BUILD_TESTENV";

// What runAdb collects from one run, kept as raw bytes so tests can compare exact output, line
// ends included.
struct AdbResult
{
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

// Starts the fake adb with this process's environment, so FAKEADB_DIR names this case's folder, as
// testEnvStartsEmptyEachCase checks. It waits at most 10 s; tests judge the run only by its exit
// code and output.
AdbResult runAdb(const TestEnv &env, const QStringList &args)
{
    QProcess p;
    p.start(env.adbPath(), args);
    p.waitForFinished(10000);
    return {p.readAllStandardOutput(), p.readAllStandardError(), p.exitCode()};
}

// A rule that answers only its first `times` matching runs; after that, a matching run goes on to
// the next rule that fits, as fakeAdbLimitsRuleUses shows.
FakeAdbRule limitedRule(const QString &match, const QString &output, int times)
{
    FakeAdbRule rule;
    rule.match = match;
    rule.output = output;
    rule.times = times;
    return rule;
}

// A dialog of the program's kind: its OK button first warns, then accepts.
class WarningDialog : public QDialog
{
public:
    // Pressing OK opens a modal warning while this dialog's own exec is still running, so an
    // answerer has to handle a second dialog nested in the first. accept() runs only after the
    // warning returns.
    WarningDialog()
    {
        setWindowTitle("Rename");
        auto *ok = new QPushButton("OK", this);
        (new QVBoxLayout(this))->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] {
            QMessageBox::warning(this, "Rename", "Name in use");
            accept();
        });
    }
};

// A dialog that refuses to be cancelled.
class StubbornDialog : public QDialog
{
public:
    // Empty override: neither Escape nor an answerer's reject closes the dialog, which
    // answererHidesDialogThatIgnoresReject relies on.
    void reject() override {}
};

} // namespace

// QTest runs the slots in declaration order; each _data slot supplies rows for the slot of the
// same name without the suffix.
class TstSupport : public QObject
{
    Q_OBJECT

private slots:
    void fakeAdbRecordsArgumentsExactly_data();
    void fakeAdbRecordsArgumentsExactly();
    void fakeAdbNeedsItsFolder();
    void fakeAdbAnswersByFirstMatchingRule_data();
    void fakeAdbAnswersByFirstMatchingRule();
    void fakeAdbLimitsRuleUses();
    void fakeAdbLimitsRuleUsesAcrossParallelRuns();
    void fakeAdbDelaysAndHangs();
    void fakeAdbHoldsARunUntilReleased();
    void fakeAdbWritesFilesAndFileOutput();

    void testEnvStartsEmptyEachCase();
    void testEnvRefusesHomeOutsideTestTrees_data();
    void testEnvRefusesHomeOutsideTestTrees();
    void testEnvReadsLogLines();
    void testEnvMergesConfigKeys();

    void answererPressesChosenButton_data();
    void answererPressesChosenButton();
    void answererFillsInputDialog();
    void answererAnswersNestedDialog();
    void answererAnswersWindowModalDialog();
    void answererClosesUnanswerableDialog_data();
    void answererClosesUnanswerableDialog();
    void answererHidesDialogThatIgnoresReject();
    void answererFillsFileDialog();

    void shellWordsShowsWhatTheShellSees_data();
    void shellWordsShowsWhatTheShellSees();
};

// Arguments that a shell or a careless join would change: inner and edge blanks, both quote kinds,
// a backslash, line feeds, tabs, empty arguments and non-ASCII text.
void TstSupport::fakeAdbRecordsArgumentsExactly_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("none") << QStringList();
    QTest::newRow("blanks") << QStringList{"shell", "ls -l '/sdcard/My Files'", " lead", "trail "};
    QTest::newRow("quotes") << QStringList{"\"dq\"", "'sq'", "mix\"'\"\"\"", "back\\slash"};
    QTest::newRow("line feeds") << QStringList{"a\nb", "\r\n", "tab\there"};
    QTest::newRow("empty argument") << QStringList{"", "x", ""};
    QTest::newRow("non-ASCII") << QStringList{"Grüße", "日本語", "emoji 😀"};
}

// The second run checks that records keep their order. adbCommands joins with single blanks, so
// the "blanks" row loses argument boundaries there, while adbRuns keeps them.
void TstSupport::fakeAdbRecordsArgumentsExactly()
{
    QFETCH(QStringList, args);
    TestEnv env;
    QCOMPARE(runAdb(env, args).exitCode, 0);
    QCOMPARE(runAdb(env, {"devices"}).exitCode, 0);
    QCOMPARE(env.adbRuns(), (QList<QStringList>{args, {"devices"}}));
    QCOMPARE(env.adbCommands(), (QStringList{args.join(' '), "devices"}));

    env.clearAdbRuns();
    QVERIFY(env.adbRuns().isEmpty());
}

// FAKEADB_DIR is removed only from the child's environment. Without it the fake adb must refuse to
// run: exit code 99, one stderr line, and nothing on stdout.
void TstSupport::fakeAdbNeedsItsFolder()
{
    TestEnv env;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove("FAKEADB_DIR");
    p.setProcessEnvironment(e);
    p.start(env.adbPath(), {"devices"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 99);
    QCOMPARE(p.readAllStandardError(), QByteArray("fakeadb: FAKEADB_DIR not set\n"));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

// Rows against the four rules below. Row 1 fits rules 1 and 2 and must get rule 1's answer. Row 2
// fits "ls /sd" inside a longer command. Row 3 fits the anchored connect rule. "version" fits
// nothing, which gives empty output and exit code 0.
void TstSupport::fakeAdbAnswersByFirstMatchingRule_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("first of two matching rules") << QStringList{"-s", "dev1", "shell", "getprop"}
                                                 << QByteArray("first\n") << QByteArray() << 0;
    QTest::newRow("regex searched anywhere") << QStringList{"-s", "x", "shell", "ls", "/sdcard"}
                                             << QByteArray("listing") << QByteArray() << 0;
    QTest::newRow("exit code and stderr") << QStringList{"connect", "10.0.0.1:5555"}
                                          << QByteArray() << QByteArray("unable to connect\n") << 1;
    QTest::newRow("no rule") << QStringList{"version"} << QByteArray() << QByteArray() << 0;
}

void TstSupport::fakeAdbAnswersByFirstMatchingRule()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    TestEnv env;
    // Order matters: rule 2 also fits "-s dev1 shell getprop", so swapping the two rules would
    // make row 1 answer "second\n".
    env.addRule("^-s dev1 shell getprop$", "first\n");
    env.addRule("shell getprop", "second\n");
    env.addRule("ls /sd", "listing");
    FakeAdbRule refused;
    refused.match = "^connect \\d+\\.\\d+\\.\\d+\\.\\d+:\\d+$";
    refused.stderrText = "unable to connect\n";
    refused.exitCode = 1;
    env.addRule(refused);

    const AdbResult r = runAdb(env, args);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, exitCode);
}

// A limited rule sits in front of an unlimited one for the same command: run 1 takes the limited
// answer, and runs 2 and 3 fall through to the next rule.
void TstSupport::fakeAdbLimitsRuleUses()
{
    TestEnv env;
    const FakeAdbRule once = limitedRule("devices", "starting server\n", 1);
    env.addRule(once);
    env.addRule("devices", "List of devices attached\n");

    QCOMPARE(runAdb(env, {"devices"}).out, QByteArray("starting server\n"));
    QCOMPARE(runAdb(env, {"devices"}).out, QByteArray("List of devices attached\n"));
    QCOMPARE(runAdb(env, {"devices"}).out, QByteArray("List of devices attached\n"));

    // clearRules also resets the use counts, so the re-added rule answers once more. With no rule
    // after it, the second run matches nothing and prints nothing.
    env.clearRules();
    env.addRule(once);
    QCOMPARE(runAdb(env, {"devices"}).out, QByteArray("starting server\n"));
    QCOMPARE(runAdb(env, {"devices"}).out, QByteArray());
}

// Twenty runs start at once and race for the five uses of the first rule, so the use count must
// hold under concurrent runs. Each second argument differs and holds a blank and a line feed, so
// the set below also shows that no record was lost or merged.
void TstSupport::fakeAdbLimitsRuleUsesAcrossParallelRuns()
{
    TestEnv env;
    env.addRule(limitedRule("push", "A", 5));
    env.addRule("push", "B");

    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 20; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(env.adbPath(), {"push", QString("file %1\n").arg(i), "/sdcard/"});
    }
    QByteArray answers;
    for (auto &p : runs) {
        QVERIFY(p->waitForFinished(10000));
        answers += p->readAllStandardOutput();
    }
    // Worked numbers: 5 answers of A plus 15 of B make all 20 runs; 6 A would mean two runs took
    // the same use.
    QCOMPARE(answers.count('A'), 5);
    QCOMPARE(answers.count('B'), 15);

    // value(1) is each run's "file i\n" argument; 20 distinct values mean every run's record
    // survived the parallel writes.
    QSet<QString> recorded;
    for (const QStringList &args : env.adbRuns())
        recorded << args.value(1);
    QCOMPARE(recorded.size(), 20);
    QVERIFY(recorded.contains("file 7\n"));
}

// A delayed rule must answer no sooner than delayMs. A hanging rule must flush its output before
// sleeping, or waitForReadyRead below would time out.
void TstSupport::fakeAdbDelaysAndHangs()
{
    TestEnv env;
    FakeAdbRule slow;
    slow.match = "^wait-for-device$";
    slow.delayMs = 300;
    env.addRule(slow);
    FakeAdbRule hang;
    hang.match = "logcat";
    hang.output = "--------- beginning of main\n";
    hang.hang = true;
    env.addRule(hang);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runAdb(env, {"wait-for-device"}).exitCode, 0);
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));

    QProcess p;
    p.start(env.adbPath(), {"logcat"});
    QVERIFY(p.waitForStarted());
    QVERIFY(p.waitForReadyRead(30000));
    QCOMPARE(p.readAllStandardOutput(), QByteArray("--------- beginning of main\n"));
    // Still running 300 ms after its output: only the kill below ends it.
    QVERIFY(!p.waitForFinished(300));
    p.kill();
    QVERIFY(p.waitForFinished(30000));
    // QProcess reports a killed process as CrashExit.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    // The killed run is recorded too, so a run is recorded before it answers or ends.
    QCOMPARE(env.adbCommands(), (QStringList{"wait-for-device", "logcat"}));
}

// Exit code 3 lets the result come only from this rule, not from the empty answer with 0 that a
// run matching nothing gets.
void TstSupport::fakeAdbHoldsARunUntilReleased()
{
    TestEnv env;
    FakeAdbRule held;
    held.match = "^push ";
    held.output = "1 file pushed\n";
    held.exitCode = 3;
    held.hold = "push";
    env.addRule(held);

    QProcess p;
    p.start(env.adbPath(), {"push", "a", "/sdcard/"});
    QVERIFY(p.waitForStarted());
    QVERIFY(env.waitHeld("push"));
    // Held: it cannot have answered, however long the machine took to get here.
    QCOMPARE(p.state(), QProcess::Running);
    // While held, not even the rule's output has been written.
    QCOMPARE(p.bytesAvailable(), 0);

    bool sawHeldInside = false;
    // whenHeld fires even for a run that is already held; the action runs from the event loop that
    // qWaitFor spins.
    env.whenHeld("push", [&] { sawHeldInside = true; });
    QVERIFY(QTest::qWaitFor([&] { return sawHeldInside; }, 60000));
    env.release("push");
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 3);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("1 file pushed\n"));

    // Released for good: a later run of the same rule answers at once.
    QCOMPARE(runAdb(env, {"push", "b", "/sdcard/"}).exitCode, 3);
    // A name that no rule used never reports as held.
    QVERIFY(!env.isHeld("other"));
}

void TstSupport::fakeAdbWritesFilesAndFileOutput()
{
    TestEnv env;
    // These bytes include a NUL, 0xff and CR LF. The length is given explicitly so the NUL is
    // kept, and stdoutFile must pass every byte through unchanged.
    const QByteArray binary("PK\x03\x04\0\xff\r\n", 8);
    env.writeFile("source.bin", binary);
    FakeAdbRule pull;
    pull.match = "^pull ";
    pull.output = "1 file pulled\n";
    // A fixed path: this file is written whatever the pull's arguments are.
    pull.writeFilePath = env.home() + "/kodi.log";
    pull.writeFileContent = "log line\n";
    env.addRule(pull);
    FakeAdbRule cat;
    cat.match = "exec-out cat";
    cat.stdoutFile = env.home() + "/source.bin";
    env.addRule(cat);
    // The file a pull's local path names, wherever that is.
    FakeAdbRule named;
    named.match = "^-s d pull ";
    // Counting from 0 over "-s", "d", "pull", remote, local, index 4 is the local path.
    named.writeFileArg = 4;
    named.writeFileContent = "named\n";
    env.addRule(named);

    // This run starts with "pull", so it fits "^pull " but not "^-s d pull ".
    QCOMPARE(runAdb(env, {"pull", "/sdcard/kodi.log", env.home()}).out,
             QByteArray("1 file pulled\n"));
    QCOMPARE(env.readFile("kodi.log"), QString("log line\n"));
    // The folder is created first, so the check covers only writing the named file.
    QDir().mkpath(env.home() + "/edit");
    QCOMPARE(runAdb(env, {"-s", "d", "pull", "/sdcard/a.txt", env.home() + "/edit/a.txt"}).exitCode, 0);
    QCOMPARE(env.readFile("edit/a.txt"), QString("named\n"));
    // The rule's `output` is empty, so stdout carries nothing but the file's bytes.
    QCOMPARE(runAdb(env, {"exec-out", "cat", "/x"}).out, binary);
}

// The first env lives in a block so that its destructor runs before the checks below. Its
// application folder must be gone, and a later env must not see what it wrote.
void TstSupport::testEnvStartsEmptyEachCase()
{
    QString firstAppDir;
    {
        TestEnv env;
        // home() matches the process's home with symlinks resolved, so TestEnv points HOME at its
        // own folder.
        QCOMPARE(env.home(), QFileInfo(QDir::homePath()).canonicalFilePath());
        QCOMPARE(env.settingsDir(), env.home() + "/AppData/Roaming/.morvik/");
        QCOMPARE(env.adbPath(), env.appDir() + "/adbfiles/adb.exe");
        QVERIFY(QFileInfo(env.adbPath()).isExecutable());
        QCOMPARE(vantrel::applicationDir(), env.appDir());
        QCOMPARE(qEnvironmentVariable("FAKEADB_DIR"), env.fakeAdbDir());
        // A config file and a hidden file that the next env must not inherit.
        env.writeFile(env.settingsDir() + "vantrel.json", "{}");
        env.writeFile(".hidden", "x");
        firstAppDir = env.appDir();
    }
    QVERIFY(!QFileInfo::exists(firstAppDir));

    // Listing with QDir::Hidden proves that neither the config file nor ".hidden" survived.
    TestEnv env(TestEnv::Start::EmptyHome);
    QCOMPARE(QDir(env.home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    TestEnv quiet;
    // The default Start writes exactly this one-key text, with a trailing line feed.
    QCOMPARE(quiet.readFile(quiet.settingsDir() + "vantrel.json"), QStringLiteral("{\"checkversion\": false}\n"));
    QVERIFY(env.appDir() != firstAppDir);
    QVERIFY(env.adbRuns().isEmpty());
}

void TstSupport::testEnvRefusesHomeOutsideTestTrees_data()
{
    // Harmless if the check ever broke: nothing there to empty.
    QTest::addColumn<QString>("home");
    // The "/tmp/.." row starts with /tmp, so the check must judge the cleaned path and not the
    // prefix. Empty and relative values must be refused too.
    QTest::newRow("outside") << "/nonexistent-vantrel-home";
    QTest::newRow("relative") << "relative-home";
    QTest::newRow("climbs out of /tmp") << "/tmp/../nonexistent-vantrel-home";
    QTest::newRow("empty") << "";
}

// The refusal calls qFatal and would end this process, so it runs in a child: this executable
// started with childMarker, which only builds a TestEnv in main. HOME is replaced only in the
// child's environment.
void TstSupport::testEnvRefusesHomeOutsideTestTrees()
{
    QFETCH(QString, home);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(childMarker, "1");
    e.insert("HOME", home);
    QProcess child;
    child.setProcessEnvironment(e);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(10000));
    // Either an abort (crash exit) or a non-zero exit counts as a refusal.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY2(child.readAllStandardError().contains("TestEnv: refusing to empty HOME"),
             "no refusal message");
    // The refused env created nothing at the outside path.
    QVERIFY(!QFileInfo::exists("/nonexistent-vantrel-home"));
}

// Both "\r\n" and "\n" end a line, and an empty line in the middle is kept. Worked:
// "one\r\ntwo\n\r\nthree\r\n" gives four entries, and the final line end adds no empty entry.
void TstSupport::testEnvReadsLogLines()
{
    TestEnv env;
    // A log that does not exist yet reads as no lines.
    QVERIFY(env.logLines().isEmpty());
    env.writeFile(env.settingsDir() + "vantrel.log", "one\r\ntwo\n\r\nthree\r\n");
    QCOMPARE(env.logLines(), (QStringList{"one", "two", "", "three"}));
    QCOMPARE(env.logText(), QString("one\ntwo\n\nthree\n"));
    env.writeFile(env.settingsDir() + "vantrel.log", "no line end");
    QCOMPARE(env.logLines(), QStringList{"no line end"});
}

// A merge keeps the keys it does not name; a file that does not parse reads as empty.
void TstSupport::testEnvMergesConfigKeys()
{
    TestEnv env;
    QCOMPARE(env.configPath(), env.settingsDir() + "vantrel.json");
    // The default start leaves exactly one key.
    QCOMPARE(env.config(), (QJsonObject{{"checkversion", false}}));
    // The merge overwrites checkversion and adds startview.
    env.mergeConfig({{"startview", true}, {"checkversion", true}});
    QCOMPARE(env.config(), (QJsonObject{{"checkversion", true}, {"startview", true}}));
    // The byte overload stores text unchanged, even text that is not JSON.
    env.writeConfig(QByteArray("{ not json"));
    QCOMPARE(env.readFile(env.configPath()), QString("{ not json"));
    QCOMPARE(env.config(), QJsonObject());
    env.writeConfig(QJsonObject{{"backup", "x"}});
    QCOMPARE(env.readJson(env.configPath()), (QJsonObject{{"backup", "x"}}));
}

void TstSupport::answererPressesChosenButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("Retry") << int(QMessageBox::Retry);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

// The answerer is set up before the blocking static call. It answers the box from inside its modal
// loop and records what it saw.
void TstSupport::answererPressesChosenButton()
{
    QFETCH(int, button);
    ModalAnswerer answerer;
    answerer.expect(ModalAnswerer::press(QMessageBox::StandardButton(button)));
    const int pressed = QMessageBox::critical(nullptr, "", "adb binary missing!\n",
                                              QMessageBox::Retry | QMessageBox::Cancel);
    QCOMPARE(pressed, button);

    QCOMPARE(answerer.shown().size(), 1);
    const ShownDialog box = answerer.shown().first();
    QCOMPARE(box.className, QString("QMessageBox"));
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, QString("adb binary missing!\n"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // Buttons are recorded by their text, in the order the box shows them.
    QCOMPARE(box.buttons, (QStringList{"Retry", "Cancel"}));
    QVERIFY(!answerer.sawUnexpected());
    // Every expected answer was used.
    QCOMPARE(answerer.pending(), 0);
}

// The typed text replaces the default "old", and the dialog is accepted, so ok turns true.
void TstSupport::answererFillsInputDialog()
{
    ModalAnswerer answerer;
    answerer.expect(ModalAnswerer::inputText("Living room"));
    bool ok = false;
    const QString name = QInputDialog::getText(nullptr, "Device", "Name of the device:",
                                               QLineEdit::Normal, "old", &ok);
    QVERIFY(ok);
    QCOMPARE(name, QString("Living room"));
    QCOMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown().first().className, QString("QInputDialog"));
    QCOMPARE(answerer.shown().first().title, QString("Device"));
    QCOMPARE(answerer.shown().first().text, QString("Name of the device:"));
    QCOMPARE(answerer.shown().first().buttons, (QStringList{"OK", "Cancel"}));
}

// Expectations are used in order: the first presses the button labelled OK on the outer dialog,
// and the second answers the warning that this press opens.
void TstSupport::answererAnswersNestedDialog()
{
    ModalAnswerer answerer;
    answerer.expect(ModalAnswerer::pressText("OK"));
    answerer.expect(ModalAnswerer::press(QMessageBox::Ok));
    WarningDialog dialog;
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QCOMPARE(answerer.shown().size(), 2);
    QCOMPARE(answerer.shown().at(0).title, QString("Rename"));
    QCOMPARE(answerer.shown().at(1).className, QString("QMessageBox"));
    QCOMPARE(answerer.shown().at(1).text, QString("Name in use"));
    QCOMPARE(answerer.shown().at(1).icon, QMessageBox::Warning);
    QVERIFY(!answerer.sawUnexpected());
    QVERIFY(!answerer.sawStuck());
}

// open() does not block, so QTRY_VERIFY spins the event loop until the answerer has pressed Yes on
// the box, which is modal to the shown window.
void TstSupport::answererAnswersWindowModalDialog()
{
    QWidget window;
    window.show();
    ModalAnswerer answerer;
    answerer.expect(ModalAnswerer::press(QMessageBox::Yes));
    QMessageBox box(QMessageBox::Question, "Delete", "Delete 3 files?",
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.setInformativeText("They cannot be restored.");
    box.open();
    QTRY_VERIFY(!box.isVisible());
    QCOMPARE(box.standardButton(box.clickedButton()), QMessageBox::Yes);
    QCOMPARE(answerer.shown().size(), 1);
    // The informative text is recorded apart from the main text.
    QCOMPARE(answerer.shown().first().informativeText, QString("They cannot be restored."));
    QCOMPARE(answerer.shown().first().buttons, (QStringList{"Yes", "No"}));
}

// Each row must end with the box closed and not answered Yes. "none": nothing scripted, so the box
// counts as unexpected. "wrong button": the question box has no Save, giving one error. "idle":
// the action leaves the box open, so it is reported stuck.
void TstSupport::answererClosesUnanswerableDialog_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("unexpected");
    QTest::addColumn<bool>("stuck");
    QTest::addColumn<int>("errors");
    QTest::newRow("nothing scripted") << "none" << true << false << 0;
    QTest::newRow("button not there") << "wrong button" << false << false << 1;
    QTest::newRow("action leaves it open") << "idle" << false << true << 0;
}

void TstSupport::answererClosesUnanswerableDialog()
{
    QFETCH(QString, script);
    QFETCH(bool, unexpected);
    QFETCH(bool, stuck);
    QFETCH(int, errors);

    ModalAnswerer answerer;
    // 300 ms keeps the "idle" row short.
    answerer.setStuckTimeout(300);
    if (script == "wrong button")
        answerer.expect(ModalAnswerer::press(QMessageBox::Save));
    else if (script == "idle")
        answerer.expect(ModalAnswerer::run([](QWidget *) {}));
    const auto pressed = QMessageBox::question(nullptr, "Reboot", "Reboot the device?");
    // The static question offers Yes and No, and the answerer must not have chosen Yes.
    QVERIFY(pressed != QMessageBox::Yes);

    QCOMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown().first().text, QString("Reboot the device?"));
    QCOMPARE(answerer.shown().first().unexpected, unexpected);
    QCOMPARE(answerer.sawUnexpected(), unexpected);
    QCOMPARE(answerer.sawStuck(), stuck);
    QCOMPARE(answerer.errors().size(), errors);
}

// reject() does nothing, so ending exec needs the hide step after the stuck timeout. Both limits
// of 100 ms keep the test short.
void TstSupport::answererHidesDialogThatIgnoresReject()
{
    ModalAnswerer answerer;
    answerer.setStuckTimeout(100);
    answerer.setForceHideTimeout(100);
    StubbornDialog dialog;
    // exec returns only after the answerer has hidden the dialog.
    dialog.exec();
    QCOMPARE(answerer.shown().size(), 1);
    QVERIFY(answerer.sawUnexpected());
    QVERIFY(answerer.sawStuck());
}

// A file name and a folder name with blanks check that names are taken as given. The empty list
// selects the folder itself for getExistingDirectory.
void TstSupport::answererFillsFileDialog()
{
    TestEnv env;
    const QString dir = env.home() + "/apks";
    env.writeFile(dir + "/a.apk", "1");
    env.writeFile(dir + "/b c.apk", "2");
    QDir().mkpath(dir + "/sub folder");

    ModalAnswerer answerer;
    answerer.expect(ModalAnswerer::fillFileDialog(dir, {"a.apk", "b c.apk"}));
    answerer.expect(ModalAnswerer::fillFileDialog(dir + "/sub folder", {}));
    // Native dialogs are off (see main), so these are Qt widget dialogs that the answerer can
    // fill.
    const QStringList files = QFileDialog::getOpenFileNames(nullptr, "Select APK", env.home());
    const QString folder = QFileDialog::getExistingDirectory(nullptr, "Select folder", env.home());

    QCOMPARE(files, (QStringList{dir + "/a.apk", dir + "/b c.apk"}));
    QCOMPARE(folder, dir + "/sub folder");
    QCOMPARE(answerer.shown().size(), 2);
    QCOMPARE(answerer.shown().at(0).className, QString("QFileDialog"));
    QCOMPARE(answerer.shown().at(0).title, QString("Select APK"));
    QCOMPARE(answerer.shown().at(1).title, QString("Select folder"));
    QVERIFY(answerer.errors().isEmpty());
}

// Words as /bin/sh splits them. An unset variable expands to nothing and its word vanishes, a glob
// matching nothing stays literal, and '\'' closes the quote, adds an escaped quote and reopens.
void TstSupport::shellWordsShowsWhatTheShellSees_data()
{
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks split") << "ls  -l\t/sdcard" << QStringList{"ls", "-l", "/sdcard"};
    QTest::newRow("quoted blanks") << "'My Files/a b'" << QStringList{"My Files/a b"};
    QTest::newRow("empty word") << "'' x" << QStringList{"", "x"};
    QTest::newRow("quote inside quotes") << "'it'\\''s'" << QStringList{"it's"};
    QTest::newRow("double quotes") << "'say \"hi\"'" << QStringList{"say \"hi\""};
    QTest::newRow("dollar and backtick quoted") << "'$HOME `id` $(id)'"
                                                << QStringList{"$HOME `id` $(id)"};
    QTest::newRow("dollar unquoted expands") << "$VANTREL_UNSET_VAR x" << QStringList{"x"};
    QTest::newRow("semicolon quoted") << "'a;b' c" << QStringList{"a;b", "c"};
    QTest::newRow("glob quoted") << "'*.apk'" << QStringList{"*.apk"};
    QTest::newRow("glob matching nothing") << "*" << QStringList{"*"};
    QTest::newRow("line feed quoted") << "'line\nfeed'" << QStringList{"line\nfeed"};
    QTest::newRow("non-ASCII") << "'Grüße 日本'" << QStringList{"Grüße 日本"};
}

// The round trip must give the table's words joined by single blanks.
void TstSupport::shellWordsShowsWhatTheShellSees()
{
    QFETCH(QString, commandText);
    QFETCH(QStringList, words);
    QCOMPARE(shellWords(commandText), words);
    QCOMPARE(shellRoundTrip(commandText), words.join(' '));
}

// With childMarker set, the executable only builds a TestEnv and exits 0;
// testEnvRefusesHomeOutsideTestTrees expects the abort to come before that return. Native dialogs
// are turned off before QApplication exists.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childMarker)) {
        TestEnv env;
        return 0;
    }
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TstSupport tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_support.moc"
