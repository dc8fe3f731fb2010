// The file manager's operations: delete, copy, move, pull, new folder, rename,
// editing and new text files, judged by their commands, boxes and log lines.
#include "tests/tst_filemanagerfixture.h"

#include "kodi/editordialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

using namespace fmfixture;

namespace {
// Pane folders are given with their trailing slash. setFolder anchors its rule on the exact
// listing command, so a pane only gets its entries when its path is spelled exactly like this. The
// commands the tests expect also carry that slash, such as "[ -d '/sdcard/Music/' ]" and the push
// target dl.
const QString dl = QStringLiteral("/sdcard/Download/");
const QString music = QStringLiteral("/sdcard/Music/");
// The success line of a pull. Rules also give it for pulls of other paths, such as b.txt or the
// temporary copy, and those still count as pulled, so its path need not match the pulled item.
const QString pulledOutput = QStringLiteral("/sdcard/Download/a.txt: 1 file pulled, 0 skipped. (12 bytes in 0.001s)\n");

// Pane 1 shows /sdcard/Download/ (a folder, two files), pane 2 /sdcard/Music/.
void setDevice(TestEnv &env)
{
    // Sub is a folder entry, a.txt and b.txt are file entries, and there are no links. Both rules
    // end in '$', so the find must be the whole command.
    setFolder(env, dl, {"/sdcard/Download/Sub"}, {}, {"/sdcard/Download/a.txt", "/sdcard/Download/b.txt"});
    setFolder(env, music, {}, {}, {"/sdcard/Music/song.mp3"});
}


// Pulls the entries of pane 1 answering Yes and then Ok; gives the boxes' texts.
QStringList pullAnswered(TestEnv &env, Manager &m, const QStringList &entries)
{
    // selectIn makes pane 1 active before it selects, so the pull works on pane 1. Clearing the
    // runs afterwards keeps the Manager's own start-up listings out of the commands the caller
    // checks.
    m.selectIn(1, entries);
    env.clearAdbRuns();
    // Answers are used in the order the boxes appear: Yes for "Pull file(s)?", then Ok for the
    // summary box.
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, "on_pullButton_clicked");
    return shownTexts(answers);
}

// Pane 1's a.txt, pulled as "old\n", edited into "my edit\n" and saved; the box
// after the save is answered with Ok. The test's own rules answer the pushes.
void editAndSave(TestEnv &env, ModalAnswerer &answers)
{
    // Rules added earlier win over later ones. The pull rule comes before setDevice, and the
    // caller's push rules come before this call, so they answer before any general rule.
    pullWrites(env, QStringLiteral("/sdcard/Download/a.txt"), QStringLiteral("old\n"));
    setDevice(env);
    Manager m(env, dl, music);
    m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt")});
    env.clearAdbRuns();
    // Runs on the editor dialog once it shows. accept is queued so that it runs from the dialog's
    // own event loop after this lambda returns, not while the dialog is still being set up.
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"))->setPlainText(QStringLiteral("my edit\n"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }));
    // Yes answers the "Save /sdcard/Download/a.txt?" question that follows the editor.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, "on_editButton_clicked");
}
} // namespace

// Each private slot is one test. A slot whose name ends in _data fills the table of rows that the
// slot of the same name without that ending reads with QFETCH.
class TstFileManagerOps : public QObject
{
    Q_OBJECT

private slots:
    void upEntryStopsEveryOperation_data();
    void upEntryStopsEveryOperation();
    void perItemFailures_data();
    void perItemFailures();
    void deleteWithNothingSelectedStillAsks();
    void copyWithNothingSelectedDoesNothing();
    void pullOfFileAndFolder();
    void pullOverwriteQuestion_data();
    void pullOverwriteQuestion();
    void pullRetriesThroughTemporaryFolder();
    void pullJudgedByAdb_data();
    void pullJudgedByAdb();
    void pullRetryNeverTouchesWhatLiesInTheTemporaryFolder();
    void refusedWithOneBox_data();
    void refusedWithOneBox();
    void mkdirAndRename();
    void editSavedKeepsBackupAndText();
    void editInPane2ReloadsOnlyPane2();
    void editPushFailureKeepsTheEdit();
    void editBackupPushFailureKeepsTheOldText();
    void editPullFailure();
    void newTextFile();
};

void TstFileManagerOps::upEntryStopsEveryOperation_data()
{
    // slot is the dialog slot to run; asked holds the texts of the boxes expected before the
    // operation stops.
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("delete") << QByteArray("on_delButton_clicked") << QStringList();
    QTest::newRow("copy") << QByteArray("on_copyButton_clicked") << QStringList();
    QTest::newRow("move") << QByteArray("on_moveButton_clicked") << QStringList();
    QTest::newRow("rename") << QByteArray("on_renameButton_clicked") << QStringList();
    QTest::newRow("edit") << QByteArray("on_editButton_clicked") << QStringList();
    // Pull asks its question before it looks at the selection. Every other operation stops without
    // any box.
    QTest::newRow("pull asks first") << QByteArray("on_pullButton_clicked") << QStringList{"Pull file(s)?"};
}

void TstFileManagerOps::upEntryStopsEveryOperation()
{
    QFETCH(QByteArray, slot);
    QFETCH(QStringList, asked);
    TestEnv env;
    setDevice(env);
    Manager m(env, dl, music);
    // The selection holds the up entry ".." together with a real file, so the up entry must stop
    // the operation even when it is not alone.
    m.selectIn(1, {QStringLiteral(".."), QStringLiteral("/sdcard/Download/a.txt")});
    // For edit the selection is replaced by the up entry by itself, so edit is tested on ".."
    // alone rather than on a pair.
    if (slot == "on_editButton_clicked")
        m.selectIn(1, {QStringLiteral("..")});
    env.clearAdbRuns();
    ModalAnswerer answers;
    // One Yes for each expected question. For pull, the Yes still leads to no device command.
    for (int i = 0; i < asked.size(); ++i)
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    invoke(m.dialog, slot.constData());
    QCOMPARE(shownTexts(answers), asked);
    QVERIFY(!answers.sawUnexpected());
    // No device command at all, and no "----------" header: the operation stops before it writes
    // its log block.
    QCOMPARE(env.adbCommands(), QStringList());
    QCOMPARE(env.logLines().filter(QStringLiteral("----------")), QStringList());
}

// Each item runs on its own: the first one's output decides its fate, the second
// goes on. ADB in a log line stands for the device's adb prefix.
void TstFileManagerOps::perItemFailures_data()
{
    // slot and selection pick the operation. firstCommand and firstOutput fake the answer for the
    // first item's step only. boxes lists every box text in order. commands lists the leading
    // device commands exactly. log is a run of consecutive log lines.
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("firstCommand");
    QTest::addColumn<QString>("firstOutput");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("log");

    const QString a = QStringLiteral("/sdcard/Download/a.txt");
    const QStringList files{a, QStringLiteral("/sdcard/Download/b.txt")};
    // One rm step per file, each a separate shell command. The second rm is sent whatever the
    // first one answered.
    const QStringList removals{"-s 192.168.1.50:5555 shell " + step("rm -rf '/sdcard/Download/a.txt'"),
                               "-s 192.168.1.50:5555 shell " + step("rm -rf '/sdcard/Download/b.txt'")};
    // Silent row: rm prints only the finish word. Each item gets its own "deletion succeeded"
    // line, and each item's block starts with an empty line.
    QTest::newRow("delete, silent") << QByteArray("on_delButton_clicked") << files << "rm -rf '" + a + "'"
                                    << finishWord + "\n"
                                    << QStringList{"Delete files(s)?"} << removals
                                    << QStringList{"Delete Files", "----------", "", a + ":deletion succeeded", "",
                                                   "/sdcard/Download/b.txt:deletion succeeded"};
    // The first rm complains but still ends its step. The first file fails with its own critical
    // box, b.txt still succeeds, and a summary box follows.
    QTest::newRow("delete, does not exist")
        << QByteArray("on_delButton_clicked") << files << "rm -rf '" + a + "'" << "rm: " + a + ": does not exist\n"
        << QStringList{"Delete files(s)?", a + ":deletion failed", "Delete(s) failed. See log."} << removals
        << QStringList{"Delete Files", "----------", "rm: " + a + ": does not exist", "", "Deletion failed", "",
                       "/sdcard/Download/b.txt:deletion succeeded"};
    // rm prints nothing when it succeeds: any complaint is a failure.
    for (const char *reason : {"Permission denied", "Read-only file system"}) {
        // The complaint line as rm prints it, used both as the fake output and as the log line
        // expected right after the header.
        const QString complaint = "rm: can't remove '" + a + "': " + QLatin1String(reason);
        QTest::addRow("delete, %s", reason)
            << QByteArray("on_delButton_clicked") << files << "rm -rf '" + a + "'" << complaint + "\n"
            << QStringList{"Delete files(s)?", a + ":deletion failed", "Delete(s) failed. See log."} << removals
            << QStringList{"Delete Files", "----------", complaint, "", "Deletion failed", "",
                           "/sdcard/Download/b.txt:deletion succeeded"};
    }

    // Even a warning is a failure: cp and mv print nothing when they succeed.
    const QStringList mixed{a, QStringLiteral("/sdcard/Download/Sub")};
    // Copy and move rows share one shape and differ only in the verb and the device command.
    for (const auto &op : {std::make_pair("Copy", "cp -R"), std::make_pair("Move", "mv -f")}) {
        const QString verb = QLatin1String(op.first);
        const QString command = QLatin1String(op.second);
        // check is the shell prefix without the operation, used for the folder, kind and place
        // checks that come before each step.
        const QString check = QStringLiteral("-s 192.168.1.50:5555 shell ");
        const QString shell = check + command;
        // The log form of a step: "ADB shell" followed by two blanks, and each single-quoted path
        // wrapped again in double quotes.
        const QString line = QStringLiteral("ADB shell  ") + command;
        // Sub's commands come before a.txt's although the selection names a.txt first. The rule
        // matches only the a.txt step, so Sub finishes and a.txt fails. Its output ends with the
        // finish word, yet the warning before it still makes it a failure.
        QTest::addRow("%s, a warning fails", op.first)
            << (verb == QLatin1String("Copy") ? QByteArray("on_copyButton_clicked") : QByteArray("on_moveButton_clicked"))
            << mixed << command + " '" + a + "'" << "warning: odd\n" + finishWord + "\n"
            << QStringList{verb + " item(s)?", a + " " + verb + " failed", verb + "(s) failed. See log."}
            << QStringList{check + "[ -d '/sdcard/Music/' ] && echo folder || echo gone",
                           check + kindsCheck({"/sdcard/Download/Sub", "/sdcard/Music/Sub"}),
                           check + placesCheck({dl, music, "/sdcard/Download/Sub", "/sdcard/Music/Sub"}),
                           shell + step(" '/sdcard/Download/Sub' '/sdcard/Music/'"),
                           check + kindsCheck({a, "/sdcard/Music/a.txt"}),
                           check + placesCheck({dl, music, a, "/sdcard/Music/a.txt"}),
                           shell + step(" '" + a + "' '/sdcard/Music/'")}
            << QStringList{verb + " files", "----------",
                           line + " \"'/sdcard/Download/Sub'\" " + step("\"'/sdcard/Music/'\""), "",
                           "/sdcard/Download/Sub " + verb + " succeeded",
                           line + " \"'" + a + "'\" " + step("\"'/sdcard/Music/'\""), "warning: odd", "",
                           verb + " failed"};
    }
}

void TstFileManagerOps::perItemFailures()
{
    QFETCH(QByteArray, slot);
    QFETCH(QStringList, selection);
    QFETCH(QString, firstCommand);
    QFETCH(QString, firstOutput);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, log);
    TestEnv env;
    // Added before targetsFree, so this rule answers the first item's step before stepsFinish's
    // catch-all can.
    env.addRule(lit(QStringLiteral("shell ") + firstCommand), firstOutput);
    // The kinds check answers "file" then "none", the place check reports the items and their
    // targets in different places, and every other step finishes.
    targetsFree(env);
    setDevice(env);
    Manager m(env, dl, music);
    m.selectIn(1, selection);
    env.clearAdbRuns();
    ModalAnswerer answers;
    // Yes for the question, then one Ok for each later box: the per-item failure and the summary.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    for (int i = 1; i < boxes.size(); ++i)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, slot.constData());

    QCOMPARE(shownTexts(answers), boxes);
    // The opening question offers exactly Yes and No.
    QCOMPARE(answers.shown().at(0).buttons, (QStringList{"Yes", "No"}));
    // Every box after the question is a critical one.
    for (int i = 1; i < boxes.size(); ++i)
        QCOMPARE(answers.shown().at(i).icon, QMessageBox::Critical);
    QCOMPARE(env.adbCommands().mid(0, commands.size()), commands);
    // After the expected commands come exactly two more, the reloads of both panes. No extra
    // command may run between items.
    QCOMPARE(env.adbCommands().size(), commands.size() + 2);  // then both panes reloaded
    // ADB in the table stands for the device prefix, which depends on the test environment and so
    // is filled in here.
    log.replaceInStrings(QStringLiteral("ADB"), devicePrefix(env));
    const QStringList written = env.logLines();
    // The expected lines must appear as one unbroken run, starting where the first of them, the
    // operation's header, appears in the log.
    QCOMPARE(written.mid(written.indexOf(log.first()), log.size()), log);
}

void TstFileManagerOps::deleteWithNothingSelectedStillAsks()
{
    TestEnv env;
    setDevice(env);
    Manager m(env, dl, music);
    // Pane 2 is active with nothing selected in it.
    m.activate(2);
    env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    invoke(m.dialog, "on_delButton_clicked");
    // Delete still asks and writes its header even when it has nothing to delete.
    QCOMPARE(shownTexts(answers), QStringList{"Delete files(s)?"});
    QCOMPARE(env.logLines().mid(env.logLines().indexOf("Delete Files"), 2), (QStringList{"Delete Files", "----------"}));
    // Two commands run, and neither is an rm.
    QCOMPARE(env.adbCommands().size(), 2);
    QVERIFY(env.adbCommands().filter(QStringLiteral(" rm ")).isEmpty());
}

void TstFileManagerOps::copyWithNothingSelectedDoesNothing()
{
    TestEnv env;
    setDevice(env);
    Manager m(env, dl, music);
    // Pane 1 is active with nothing selected. Unlike delete, copy shows no box at all.
    m.activate(1);
    env.clearAdbRuns();
    ModalAnswerer answers;
    invoke(m.dialog, "on_copyButton_clicked");
    QVERIFY(answers.shown().isEmpty());
    QVERIFY(env.adbCommands().isEmpty());
}

void TstFileManagerOps::pullOfFileAndFolder()
{
    TestEnv env;
    // The pull folder must exist: refusedWithOneBox shows that a missing one is refused before
    // anything runs.
    const QString pulls = env.home() + QStringLiteral("/Downloads");
    QDir().mkpath(pulls);
    // The Sub-specific rule comes first, so only Sub is a folder and every other "test -d" answers
    // false.
    env.addRule(lit(QStringLiteral("test -d '/sdcard/Download/Sub'")), QStringLiteral("true\n"));
    env.addRule(lit(QStringLiteral("test -d")), QStringLiteral("false\n"));
    // Every pull prints the success line, whatever path it names.
    env.addRule(lit(QStringLiteral(" pull ")), pulledOutput);
    // Every folder read, and no link inside.
    env.addRule(lit(QStringLiteral("find -H '/sdcard/Download/Sub' 2>&1 >/dev/null ; echo : ;")),
                QStringLiteral(":\n") + finishWord + QLatin1Char('\n'));
    stepsFinish(env);
    setDevice(env);
    // pulls is passed as the pull folder, in place of the home folder Manager would use otherwise.
    Manager m(env, dl, music, pulls);
    QCOMPARE(pullAnswered(env, m, {QStringLiteral("/sdcard/Download/Sub"), QStringLiteral("/sdcard/Download/a.txt")}),
             (QStringList{"Pull file(s)?", "Pull(s) complete. See log."}));
    const QList<QStringList> pullsRun = runsWith(env, QStringLiteral(" pull "));
    QCOMPARE(pullsRun.size(), 2);
    // A folder is pulled into a same-named subfolder given with a trailing slash, while a file
    // goes straight into the pull folder.
    QCOMPARE(pullsRun.at(0), (QStringList{"-s", "192.168.1.50:5555", "pull", "/sdcard/Download/Sub", pulls + "/Sub/"}));
    QCOMPARE(pullsRun.at(1), (QStringList{"-s", "192.168.1.50:5555", "pull", "/sdcard/Download/a.txt", pulls}));
    // Sub is handled first: its folder test is the very first command.
    QCOMPARE(env.adbCommands().at(0),
             QStringLiteral("-s 192.168.1.50:5555 shell test -d '/sdcard/Download/Sub' && echo true || echo false"));
    // The pulled folder walked on the device for folders the shell could not read.
    QCOMPARE(env.adbCommands().at(2), QStringLiteral("-s 192.168.1.50:5555 shell ")
                                          + step("/data/local/tmp/vantrel/busybox find -H '/sdcard/Download/Sub' 2>&1 >/dev/null ; echo : ; "
                                               "/data/local/tmp/vantrel/busybox find -H '/sdcard/Download/Sub' -mindepth 1 "
                                               "-type l -print0 2>/dev/null | /data/local/tmp/vantrel/busybox od -An -v -tx1"));
    QVERIFY(env.logText().contains("Pull Files\n----------\nDestination: " + pulls + "\n/sdcard/Download/Sub\n"));
    // A finished pull clears the pane's selection.
    QVERIFY(m.list(1)->selectedItems().isEmpty());
    // Five pull commands: Sub's folder test, Sub's pull, the find at index 2, then a.txt's folder
    // test and a.txt's pull. The two pane reloads follow.
    QCOMPARE(env.adbCommands().size(), 5 + 2);
}

void TstFileManagerOps::pullOverwriteQuestion_data()
{
    // answer is the button pressed on the overwrite box. pulled lists the device paths actually
    // pulled. reloaded says whether the panes are listed again and a summary box shows.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("pulled");
    QTest::addColumn<bool>("reloaded");
    const QString exists = QStringLiteral("File a.txt already exists. Overwrite?");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"Pull file(s)?", exists, "Pull(s) complete. See log."}
                         << QStringList{"/sdcard/Download/a.txt", "/sdcard/Download/b.txt"} << true;
    QTest::newRow("no") << int(QMessageBox::No)
                        << QStringList{"Pull file(s)?", exists,
                                       "Pull(s) complete. Some files were not overwritten. See log."}
                        << QStringList{"/sdcard/Download/b.txt"} << true;
    // Cancel ends everything at once: b.txt is not pulled either, and no summary and no reload
    // follow.
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringList{"Pull file(s)?", exists} << QStringList()
                            << false;
}

void TstFileManagerOps::pullOverwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, pulled);
    QFETCH(bool, reloaded);
    TestEnv env;
    const QString pulls = env.home() + QStringLiteral("/Downloads");
    // A local a.txt already exists, so pulling a.txt raises the overwrite question.
    env.writeFile(pulls + QStringLiteral("/a.txt"), "mine");
    env.addRule(lit(QStringLiteral("test -d")), QStringLiteral("false\n"));
    // Only this pull writes "theirs" into the local path, its fifth argument. It comes before the
    // general pull rule so that it wins for a.txt.
    FakeAdbRule pull;
    pull.match = lit(QStringLiteral(" pull /sdcard/Download/a.txt "));
    pull.output = pulledOutput;
    pull.writeFileArg = 4;
    pull.writeFileContent = QStringLiteral("theirs");
    env.addRule(pull);
    env.addRule(lit(QStringLiteral(" pull ")), pulledOutput);
    setDevice(env);
    Manager m(env, dl, music, pulls);
    m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt"), QStringLiteral("/sdcard/Download/b.txt")});
    env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::StandardButton(answer)));
    // The Ok is queued only for rows that end with a summary box.
    if (reloaded)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, "on_pullButton_clicked");

    QCOMPARE(shownTexts(answers), boxes);
    // The overwrite box has three choices where the first question has two.
    QCOMPARE(answers.shown().at(1).buttons, (QStringList{"Yes", "No", "Cancel"}));
    QStringList pulledPaths;
    for (const QStringList &run : runsWith(env, QStringLiteral(" pull ")))
        pulledPaths << run.at(3);
    QCOMPARE(pulledPaths, pulled);
    // A "not overwritten" log line appears for No only, not for Yes or Cancel.
    QCOMPARE(env.logLines().contains(pulls + "/a.txt not overwritten."), answer == QMessageBox::No);
    // Listing commands contain "-mindepth 1 -maxdepth 1", so their presence shows that the panes
    // were reloaded.
    QCOMPARE(!runsWith(env, QStringLiteral("-mindepth 1 -maxdepth 1")).isEmpty(), reloaded);
    // Yes: pulled beside it, then put in its place.
    QCOMPARE(env.readFile(pulls + QStringLiteral("/a.txt")),
             answer == QMessageBox::Yes ? QStringLiteral("theirs") : QStringLiteral("mine"));
}

void TstFileManagerOps::pullRetriesThroughTemporaryFolder()
{
    TestEnv env;
    const QString pulls = env.home() + QStringLiteral("/Downloads");
    QDir().mkpath(pulls);
    // The direct pull fails with exit code 1, which sends the pull on to its retry.
    env.addRule(lit(QStringLiteral("pull /sdcard/Download/a.txt")), QStringLiteral("adb: error: remote object does not exist\n"), 1);
    // Pulling the temporary copy succeeds.
    env.addRule(lit(QStringLiteral("pull ") + pullTmp + QStringLiteral("/a.txt")), pulledOutput);
    pullTmpMade(env);
    setDevice(env);
    Manager m(env, dl, music, pulls);
    // The steps that matter finish unless a rule below says otherwise.
    const auto finishing = [&] { stepsFinish(env); };
    finishing();
    QCOMPARE(pullAnswered(env, m, {QStringLiteral("/sdcard/Download/a.txt")}),
             (QStringList{"Pull file(s)?", "Pull(s) complete. See log."}));
    const QString p = QStringLiteral("-s 192.168.1.50:5555 ");
    // The copy keeps its name in a folder of its own, lands in the pull folder
    // as the first attempt would have, and the folder goes whole.
    QCOMPARE(env.adbCommands().mid(0, 7),
             (QStringList{p + "shell test -d '/sdcard/Download/a.txt' && echo true || echo false",
                          p + "pull /sdcard/Download/a.txt " + pulls,
                          p + "shell /data/local/tmp/vantrel/busybox mktemp -d '/data/local/tmp/vantrel.pull.XXXXXX'",
                          p + "shell " + step("cp -R '/sdcard/Download/a.txt' '" + pullTmp + "'"),
                          p + "shell chmod -R 755 '" + pullTmp + "'",
                          p + "pull " + pullTmp + "/a.txt " + pulls,
                          p + "shell " + step("rm -rf '" + pullTmp + "'")}));

    // A copy of the user's file left in the temporary folder is told, not hidden.
    env.clearRules();
    // The same Manager is reused, so the rules are built up again here, and setDevice below is
    // needed for its pane listings.
    env.addRule(lit(QStringLiteral("pull /sdcard/Download/a.txt")), QStringLiteral("adb: error: remote object does not exist\n"), 1);
    env.addRule(lit(QStringLiteral("pull ") + pullTmp + QStringLiteral("/a.txt")), pulledOutput);
    pullTmpMade(env);
    // The rm of the temporary folder fails with a complaint and exit code 1. It is added before
    // the catch-all so that it answers first.
    env.addRule(lit(QStringLiteral("shell rm -rf '") + pullTmp + QLatin1Char('\'')),
                QStringLiteral("rm: can't remove '") + pullTmp + QStringLiteral("/a.txt': Permission denied\n"), 1);
    finishing();
    setDevice(env);
    // The pull itself succeeded, but the copy left behind turns the summary into an error.
    QCOMPARE(pullAnswered(env, m, {QStringLiteral("/sdcard/Download/a.txt")}),
             (QStringList{"Pull file(s)?", "Error(s). See log"}));
    // The log line names the folder left behind and includes rm's own complaint.
    QVERIFY(env.logLines().contains(QStringLiteral("Temporary copy not removed: ") + pullTmp + QStringLiteral(" rm: can't remove '")
                                    + pullTmp + QStringLiteral("/a.txt': Permission denied")));

    // A failed copy into the temporary folder ends the pull at once, and what
    // it copied goes.
    env.clearRules();
    env.addRule(lit(QStringLiteral("pull /sdcard/Download/a.txt")), QStringLiteral("adb: error: remote object does not exist\n"), 1);
    pullTmpMade(env);
    // cp answers with a complaint and no finish word, so the copy into the temporary folder fails.
    env.addRule(lit(QStringLiteral("cp -R")), QStringLiteral("cp: No space left on device\n"));
    finishing();
    setDevice(env);
    QCOMPARE(pullAnswered(env, m, {QStringLiteral("/sdcard/Download/a.txt")}),
             (QStringList{"Pull file(s)?", "Error(s). See log"}));
    QVERIFY(env.logLines().contains(QStringLiteral("Error: cp: No space left on device")));
    // Five commands: folder test, failed pull, mktemp, the failed cp, and rm. There is no chmod,
    // no second pull and no pane reload.
    QCOMPARE(env.adbCommands().size(), 5);
    QCOMPARE(env.adbCommands().last(), p + "shell " + step("rm -rf '" + pullTmp + "'"));
}

// adb's error lines echo both paths, here a pull folder named "pulled".
void TstFileManagerOps::pullJudgedByAdb_data()
{
    // first and retry are the outputs of the direct pull and of the pull from the temporary copy,
    // each with its exit code. summary is the final box's text.
    QTest::addColumn<QString>("first");   // the pull's output
    QTest::addColumn<int>("firstExit");
    QTest::addColumn<QString>("retry");   // the retry's output, when there is one
    QTest::addColumn<int>("retryExit");
    QTest::addColumn<QString>("summary");
    // %1 is the source path. PULLS is replaced by the real pull folder in the test, since adb's
    // message names both paths.
    const QString refused = QStringLiteral("adb: error: failed to copy '%1' to 'PULLS/a.txt': remote Permission denied\n");
    const QString complete = QStringLiteral("Pull(s) complete. See log.");
    const QString errors = QStringLiteral("Error(s). See log");
    // A clean pull: no retry is expected, so its output stays empty.
    QTest::newRow("pulled") << pulledOutput << 0 << QString() << 0 << complete;
    QTest::newRow("refused, then pulled from the copy")
        << refused.arg(QStringLiteral("/sdcard/Download/a.txt")) << 1 << pulledOutput << 0 << complete;
    QTest::newRow("refused, and the copy refused")
        << refused.arg(QStringLiteral("/sdcard/Download/a.txt")) << 1 << refused.arg(QStringLiteral("/data/local/tmp/a.txt"))
        << 1 << errors;
    // Exit code 0 does not save a pull whose output carries an adb error line. The retry is made,
    // and it fails the same way.
    QTest::newRow("error line, exit 0, both times")
        << QStringLiteral("adb: error: remote object '/sdcard/Download/a.txt' does not exist\n") << 0
        << refused.arg(QStringLiteral("/data/local/tmp/a.txt")) << 0 << errors;
    // Output that stops at a progress line with exit code 1 counts as a failed pull, both times.
    QTest::newRow("cut short: progress only, exit 1, both times")
        << QStringLiteral("[ 20%] /sdcard/Download/a.txt: 1 file pulled\n") << 1
        << QStringLiteral("[ 20%] /data/local/tmp/a.txt: 1 file pulled\n") << 1 << errors;
}

void TstFileManagerOps::pullJudgedByAdb()
{
    QFETCH(QString, first);
    QFETCH(int, firstExit);
    QFETCH(QString, retry);
    QFETCH(int, retryExit);
    QFETCH(QString, summary);
    TestEnv env;
    const QString pulls = env.home() + QStringLiteral("/pulled");
    QDir().mkpath(pulls);
    env.addRule(lit(QStringLiteral("pull /sdcard/Download/a.txt")), first.replace(QStringLiteral("PULLS"), pulls), firstExit);
    // With an empty retry this rule is never matched, since no retry is expected to run.
    env.addRule(lit(QStringLiteral("pull ") + pullTmp + QStringLiteral("/a.txt")), retry.replace(QStringLiteral("PULLS"), pulls), retryExit);
    pullTmpMade(env);
    stepsFinish(env);
    setDevice(env);
    Manager m(env, dl, music, pulls);
    QCOMPARE(pullAnswered(env, m, {QStringLiteral("/sdcard/Download/a.txt")}), (QStringList{"Pull file(s)?", summary}));
    // A failed pull goes on to its retry through the temporary folder.
    QCOMPARE(runsWith(env, QStringLiteral("pull ") + pullTmp + QStringLiteral("/a.txt")).size(), retry.isEmpty() ? 0 : 1);
    const QStringList log = env.logLines();
    // The Destination line naming the pull folder is expected only in the row that needs no retry.
    QCOMPARE(log.contains(QStringLiteral("Destination: ") + pulls), retry.isEmpty());
    // A "pull failed:" line for the item appears exactly when the summary reports errors.
    QCOMPARE(log.contains(QStringLiteral("pull failed:/sdcard/Download/a.txt")), summary == QLatin1String("Error(s). See log"));
}

void TstFileManagerOps::pullRetryNeverTouchesWhatLiesInTheTemporaryFolder()
{
    // A file named like the program's tool folder: its copy goes into a folder
    // of the retry's own, and only that folder is removed.
    TestEnv env;
    const QString pulls = env.home() + QStringLiteral("/Downloads");
    QDir().mkpath(pulls);
    // The folder holds a single file named like the tool folder's last part.
    setFolder(env, QStringLiteral("/sdcard/tools/"), {}, {}, {"/sdcard/tools/vantrel"});
    // The direct pull of that file is refused, forcing the retry.
    env.addRule(lit(QStringLiteral("pull /sdcard/tools/vantrel")), QStringLiteral("adb: error: permission denied\n"), 1);
    env.addRule(lit(QStringLiteral("pull ") + pullTmp + QStringLiteral("/vantrel")), pulledOutput);
    pullTmpMade(env);
    stepsFinish(env);
    // Both panes show the same folder; the pull takes pane 1's selection.
    Manager m(env, QStringLiteral("/sdcard/tools/"), QStringLiteral("/sdcard/tools/"), pulls);
    QCOMPARE(pullAnswered(env, m, {QStringLiteral("/sdcard/tools/vantrel")}),
             (QStringList{"Pull file(s)?", "Pull(s) complete. See log."}));
    // No run may name the tool folder path itself in quotes, so the copy never lands there.
    QVERIFY(runsWith(env, QStringLiteral("'/data/local/tmp/vantrel'")).isEmpty());
    // The only rm removes the retry's own mktemp folder.
    QCOMPARE(env.adbCommands().filter(QStringLiteral(" rm ")),
             QStringList{QStringLiteral("-s 192.168.1.50:5555 shell ") + step("rm -rf '" + pullTmp + "'")});
    // The only cp copies the file into that mktemp folder, not into /data/local/tmp directly.
    QCOMPARE(env.adbCommands().filter(QStringLiteral(" cp ")),
             QStringList{QStringLiteral("-s 192.168.1.50:5555 shell ")
                         + step("cp -R '/sdcard/tools/vantrel' '" + pullTmp + "'")});
}

void TstFileManagerOps::refusedWithOneBox_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("pullFolder");
    QTest::addColumn<QString>("box");
    // commands is the number of device commands expected after the refusal.
    QTest::addColumn<int>("commands");
    // The pull folder named "gone" is never created under the home folder.
    QTest::newRow("pull folder gone") << QByteArray("on_pullButton_clicked") << QStringList{"/sdcard/Download/a.txt"}
                                      << "gone" << "Pull destination does not exist" << 0;
    QTest::newRow("rename of two") << QByteArray("on_renameButton_clicked")
                                   << QStringList{"/sdcard/Download/a.txt", "/sdcard/Download/b.txt"} << ""
                                   << "Must select 1 item only" << 0;
    // Edit runs its folder test, learns that Sub is a folder, and lists its pane again, which
    // makes two commands.
    QTest::newRow("edit of a folder") << QByteArray("on_editButton_clicked") << QStringList{"/sdcard/Download/Sub"}
                                      << "" << "Can't edit directory /sdcard/Download/Sub" << 2;
}

void TstFileManagerOps::refusedWithOneBox()
{
    QFETCH(QByteArray, slot);
    QFETCH(QStringList, selected);
    QFETCH(QString, pullFolder);
    QFETCH(QString, box);
    QFETCH(int, commands);
    TestEnv env;
    // The folder test the edit uses has its own form; only Sub answers true here.
    env.addRule(lit(QStringLiteral("if test -d '/sdcard/Download/Sub' ; then echo 'true' ; fi")), QStringLiteral("true\n"));
    setDevice(env);
    // An empty column falls back to Manager's default, the home folder.
    Manager m(env, dl, music, pullFolder.isEmpty() ? QString() : env.home() + '/' + pullFolder);
    m.selectIn(1, selected);
    env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, slot.constData());
    QCOMPARE(shownTexts(answers), QStringList{box});
    // Each refusal shows a critical box with an empty title.
    QCOMPARE(answers.shown().at(0).icon, QMessageBox::Critical);
    QCOMPARE(answers.shown().at(0).title, QString());
    // Nothing else runs; the edit still lists its pane again after its folder test.
    QCOMPARE(env.adbCommands().size(), commands);
}

void TstFileManagerOps::mkdirAndRename()
{
    TestEnv env;
    targetsFree(env);
    setDevice(env);
    Manager m(env, dl, music);
    // Pane 2 is active, so the new folder is made in /sdcard/Music/.
    m.activate(2);
    env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(QStringLiteral("New One")));
    invoke(m.dialog, "on_mkdirButton_clicked");
    QCOMPARE(answers.shown().at(0).className, QStringLiteral("QInputDialog"));
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("New Directory"));
    QCOMPARE(answers.shown().at(0).title, QString());
    // The name with a blank is single-quoted, and mkdir gets -p.
    QCOMPARE(env.adbCommands().at(0), QStringLiteral("-s 192.168.1.50:5555 shell mkdir -p '/sdcard/Music/New One'"));
    QCOMPARE(env.adbCommands().size(), 3);

    env.clearAdbRuns();
    m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt")});
    answers.expect(ModalAnswerer::inputText(QStringLiteral("c.txt")));
    invoke(m.dialog, "on_renameButton_clicked");
    // The answerer keeps every box of the test, so the rename's input box is at index 1, after the
    // mkdir's.
    QCOMPARE(answers.shown().at(1).text, QStringLiteral("New name"));
    // The rename happens in the same folder with mv -f, run as a finishing step.
    QCOMPARE(env.adbCommands().at(1),  // after the test for an existing c.txt
             QStringLiteral("-s 192.168.1.50:5555 shell ") + step("mv -f '/sdcard/Download/a.txt' '/sdcard/Download/c.txt'"));
    // The log repeats the step with each quoted path wrapped again in double quotes.
    QVERIFY(env.logLines().contains(devicePrefix(env)
                                    + " shell  mv -f \"'/sdcard/Download/a.txt'\" " + step("\"'/sdcard/Download/c.txt'\"")));

    // An empty name does nothing.
    env.clearAdbRuns();
    // An empty text for the new name leads to no device command.
    answers.expect(ModalAnswerer::inputText(QString()));
    invoke(m.dialog, "on_renameButton_clicked");
    QVERIFY(env.adbCommands().isEmpty());
}

void TstFileManagerOps::editSavedKeepsBackupAndText()
{
    TestEnv env;
    // Copies of every pushed file are kept, because the program removes its local edit folder
    // after the save.
    const QString pushed = capturePushes(env);
    // The device file has CRLF line ends and a non-ASCII letter, to test both line ends and UTF-8.
    pullWrites(env, QStringLiteral("/sdcard/Download/a.txt"), QStringLiteral("café old\r\nline\r\n"));
    // Every push succeeds.
    env.addRule(lit(QStringLiteral(" push ")), QStringLiteral("/tmp/x: 1 file pushed. (20 bytes in 0.001s)\n"));
    setDevice(env);
    Manager m(env, dl, music);
    m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt")});
    env.clearAdbRuns();

    QString shownText;
    QString shownName;
    ModalAnswerer answers;
    // Records what the editor shows and the file name label, then puts new text with plain LF line
    // ends.
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        shownText = text->toPlainText();
        shownName = dialog->findChild<QLabel *>(QStringLiteral("editorfilename"))->text();
        text->setPlainText(QStringLiteral("café new\nline 2\n"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }));
    // Yes answers the Save question; a successful save shows no further box here.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    invoke(m.dialog, "on_editButton_clicked");

    // The edit's own folder in the scripts folder, the file under its own name.
    const QString localCopy = editCopy(env);
    QCOMPARE(QFileInfo(localCopy).fileName(), QStringLiteral("a.txt"));
    QCOMPARE(QFileInfo(QFileInfo(localCopy).path()).path(), env.settingsDir() + QStringLiteral("scripts"));
    // The editor shows the text with LF line ends; the CRs are gone.
    QCOMPARE(shownText, QStringLiteral("café old\nline\n"));
    QCOMPARE(shownName, QStringLiteral("a.txt"));
    QCOMPARE(answers.shown().at(1).title, QStringLiteral("Save"));
    QCOMPARE(answers.shown().at(1).text, QStringLiteral("Save /sdcard/Download/a.txt?"));
    const QList<QStringList> pushes = runsWith(env, QStringLiteral(" push "));
    QCOMPARE(pushes.size(), 2);
    // The edited copy is pushed first and its .bak second, both into the file's folder.
    QCOMPARE(pushes.at(0).mid(2), (QStringList{"push", localCopy, dl}));
    QCOMPARE(pushes.at(1).mid(2), (QStringList{"push", localCopy + ".bak", dl}));
    // The pushed file gets the file's own CRLF line ends back, and the letter survives as UTF-8.
    QCOMPARE(env.readFile(pushed + QStringLiteral("/a.txt")), QStringLiteral("café new\r\nline 2\r\n"));
    // The backup holds exactly the bytes that were pulled before the edit.
    QCOMPARE(env.readFile(pushed + QStringLiteral("/a.txt.bak")), QStringLiteral("café old\r\nline\r\n"));
    // After a good save the edit's local folder is gone.
    QVERIFY(!QFileInfo::exists(QFileInfo(localCopy).path()));
    // Both panes after the save, then the pane of the edit once more.
    QCOMPARE(runsWith(env, QStringLiteral("-mindepth 1 -maxdepth 1")).size(), 3);
}

void TstFileManagerOps::editInPane2ReloadsOnlyPane2()
{
    TestEnv env;
    // The file's content is "abc".
    pullWrites(env, QStringLiteral("/sdcard/Music/song.mp3"), QStringLiteral("abc"));
    setDevice(env);
    Manager m(env, dl, music);
    // The edit happens in pane 2.
    m.selectIn(2, {QStringLiteral("/sdcard/Music/song.mp3")});
    env.clearAdbRuns();
    ModalAnswerer answers;
    // The editor is accepted unchanged.
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    invoke(m.dialog, "on_editButton_clicked");
    // No to "Save": nothing pushed; only the pane of the edit is listed again.
    QVERIFY(runsWith(env, QStringLiteral(" push ")).isEmpty());
    QCOMPARE(runsWith(env, QStringLiteral("-mindepth 1 -maxdepth 1")).size(), 1);
    QVERIFY(!runsWith(env, listingOf(music)).isEmpty());
    // Pane 1 is still in its own folder.
    QCOMPARE(folderOf(m.dialog, 1), dl);
}

void TstFileManagerOps::editPushFailureKeepsTheEdit()
{
    TestEnv env;
    // Every push fails with exit code 1.
    env.addRule(lit(QStringLiteral(" push ")), QStringLiteral("adb: error: failed to copy: Read-only file system\n"), 1);
    // The refused push left the device's file in place, and ls names it.
    env.addRule(lit(QStringLiteral("shell ls '/sdcard/Download/a.txt'")), QStringLiteral("/sdcard/Download/a.txt\n"));
    ModalAnswerer answers;
    editAndSave(env, answers);
    const QString localCopy = editCopy(env);

    // Three boxes: the editor, the Save question, and the critical failure box.
    QCOMPARE(answers.shown().size(), 3);
    QCOMPARE(answers.shown().at(2).icon, QMessageBox::Critical);
    // The box names both local files, the edit and its .bak, and ends with adb's output unchanged.
    QCOMPARE(answers.shown().at(2).text, QStringLiteral("Saving /sdcard/Download/a.txt failed. Your edited text is kept in ")
                                             + localCopy
                                             + QStringLiteral(".\nThe text from before the edit is kept in ")
                                             + localCopy
                                             + QStringLiteral(".bak.\nadb: error: failed to copy: "
                                                              "Read-only file system\n"));
    QCOMPARE(runsWith(env, QStringLiteral(" push ")).size(), 1); // the old content is not pushed over anything
    QCOMPARE(env.readFile(localCopy), QStringLiteral("my edit\n")); // with the file's own line ends
}

void TstFileManagerOps::editBackupPushFailureKeepsTheOldText()
{
    TestEnv env;
    const QString refused = QStringLiteral("adb: error: failed to copy 'a.txt.bak' to '/sdcard/Download/a.txt.bak': "
                                           "remote couldn't create file: Read-only file system\n"
                                           "a.txt.bak: 0 files pushed, 0 skipped. 0.0 MB/s (4 bytes in 0.002s)\n");
    // A regular expression: only a push of a local path ending in /a.txt.bak is refused. It comes
    // before the general push rule so that it wins for the backup.
    env.addRule(QStringLiteral(" push \\S*/a\\.txt\\.bak "), refused, 1);
    // Every other push, including the edit itself, succeeds.
    env.addRule(lit(QStringLiteral(" push ")), QStringLiteral("/tmp/x: 1 file pushed. (9 bytes in 0.001s)\n"));
    ModalAnswerer answers;
    editAndSave(env, answers);
    const QString localCopy = editCopy(env);

    // After the editor, a single critical box with only an OK button reports the saved file and
    // the missing backup.
    QCOMPARE(seenBoxes(answers).mid(1),
             QStringList{QStringLiteral("critical:  | a.txt saved; its backup a.txt.bak was not written. The text from "
                                        "before the edit is kept in ")
                         + localCopy + QStringLiteral(".bak. See log. [OK]")});
    // Both pushes were tried: the edit and then its backup.
    QCOMPARE(runsWith(env, QStringLiteral(" push ")).size(), 2);
    // The edit reached the device; the old text is only here now.
    QVERIFY(!QFile::exists(localCopy));
    QCOMPARE(env.readFile(localCopy + QStringLiteral(".bak")), QStringLiteral("old\n"));
    const QStringList log = env.logLines();
    // The failure has its own log line naming the device path of the backup.
    const int at = log.indexOf(QStringLiteral("edit backup push failed: /sdcard/Download/a.txt.bak"));
    QVERIFY(at >= 0);
    // Next come the push command, with double-quoted paths, and adb's two output lines, one log
    // line each.
    QCOMPARE(log.mid(at + 1, 3), (QStringList{devicePrefix(env) + " push \"" + localCopy + ".bak\" \"" + dl + "\"",
                                              refused.section('\n', 0, 0), refused.section('\n', 1, 1)}));
}

void TstFileManagerOps::editPullFailure()
{
    TestEnv env;
    // Every pull fails with exit code 1, so the editor never opens.
    env.addRule(lit(QStringLiteral(" pull ")), QStringLiteral("adb: error: failed to stat remote object\n"), 1);
    setDevice(env);
    Manager m(env, dl, music);
    m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt")});
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, "on_editButton_clicked");
    // The box text carries adb's output with its line end.
    QCOMPARE(shownTexts(answers), QStringList{"Exit failed adb: error: failed to stat remote object\n"});
    const QStringList log = env.logLines();
    // In the log, "edit failed" is followed by adb's line without its line end.
    QCOMPARE(log.mid(log.indexOf("edit failed"), 2),
             (QStringList{"edit failed", "adb: error: failed to stat remote object"}));
}

void TstFileManagerOps::newTextFile()
{
    TestEnv env;
    const QString pushed = capturePushes(env);
    setDevice(env);
    // notes.txt does not yet exist in the folder.
    kindsAt(env, {dl + QStringLiteral("notes.txt")}, {QStringLiteral("none")});
    Manager m(env, dl, music);
    // Pane 1 is active, so the file is made in /sdcard/Download/.
    m.activate(1);
    env.clearAdbRuns();
    ModalAnswerer answers;
    // In order: the file name, then the editor with the text, then Yes to Save.
    answers.expect(ModalAnswerer::inputText(QStringLiteral("notes.txt")));
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"))->setPlainText(QStringLiteral("één\n"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    // A public method, called directly rather than through a slot name.
    m.dialog.newTextFile();
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Filename"));
    // The Save question names the bare file name, not a device path.
    QCOMPARE(answers.shown().at(2).text, QStringLiteral("Save notes.txt?"));
    const QString local = editCopy(env);
    QCOMPARE(QFileInfo(local).fileName(), QStringLiteral("notes.txt"));
    QCOMPARE(QFileInfo(QFileInfo(local).path()).path(), env.settingsDir() + QStringLiteral("scripts"));
    // The new file is pushed from its own edit folder into pane 1's folder.
    QCOMPARE(runsWith(env, QStringLiteral(" push ")).value(0).mid(2), (QStringList{"push", local, dl}));
    // A new text has no line end of its own: the platform's.
    QCOMPARE(env.readFile(pushed + QStringLiteral("/notes.txt")), QStringLiteral("één\r\n"));
    // The local edit folder is removed after the push.
    QVERIFY(!QFileInfo::exists(QFileInfo(local).path()));

    // Cancelling the name does nothing.
    env.clearAdbRuns();
    // Rejecting the name box ends it before any device command runs.
    answers.expect(ModalAnswerer::reject());
    m.dialog.newTextFile();
    QVERIFY(env.adbCommands().isEmpty());
}

// Provides main, which runs every test slot of the class.
QTEST_MAIN(TstFileManagerOps)
#include "tst_filemanagerops.moc"
