// A device that says no: every refused or failed operation of the file manager
// reaches the user, nothing on the device is replaced without a question, and
// no name typed or listed leads a local copy out of the scripts folder.
#include "tests/tst_filemanagerfixture.h"
#include "tests/kodidevicefiles.h"

#include "core/platform.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QPlainTextEdit>

#include <csignal>
#include <sys/resource.h>

using namespace fmfixture;

namespace {
// The trailing slash lets file names be appended directly, as in dl + "a.txt".
const QString dl = QStringLiteral("/sdcard/Download/");
const QString music = QStringLiteral("/sdcard/Music/");
// What a successful push prints; used wherever a push must succeed.
const QString pushedOk = QStringLiteral("/x: 1 file pushed, 0 skipped. (7 bytes in 0.001s)\n");
// What adb 29 prints when the device refuses a push; it exits 1.
const QString pushRefused =
    QStringLiteral("adb: error: failed to copy '/x' to '/sdcard/Download/a.txt': remote couldn't create file: "
                   "Read-only file system\n/x: 0 files pushed, 0 skipped. (7 bytes in 0.001s)\n");

// Pane 1 shows /sdcard/Download/ (a folder, two files), pane 2 /sdcard/Music/.
void setDevice(TestEnv &env)
{
    // Sub is a folder and a.txt and b.txt are files; pane 2 holds song.mp3.
    setFolder(env, dl, {"/sdcard/Download/Sub"}, {}, {"/sdcard/Download/a.txt", "/sdcard/Download/b.txt"});
    setFolder(env, music, {}, {}, {"/sdcard/Music/song.mp3"});
}

// The device's answers for existing names: these paths are files, every
// other name is free (a rename's item is a file).
void existingOnDevice(TestEnv &env, const QStringList &paths)
{
    // Each path is answered in the three forms the operations use to ask about it.
    for (const QString &path : paths) {
        // As the target of a rename, and of a push.
        env.addRule(lit(QStringLiteral(" ; fi ; ") + kindsCheck({path})) + QLatin1Char('$'), QStringLiteral("file\nfile\n"));
        kindsAt(env, {path}, {QStringLiteral("file")});
        // The path is single-quoted exactly as the commands quote it, so only a test -e of this
        // path matches.
        env.addRule(lit(QStringLiteral(" test -e ") + vantrel::singleQuoted(path)), QStringLiteral("true\n"));
    }
    targetsFree(env);
    // Any other test -e answers false; with an empty list every name is free, which is how most
    // tests call this.
    env.addRule(lit(QStringLiteral(" test -e ")), QStringLiteral("false\n"));
}

// The editor's text is set and then accept is queued rather than called, so it runs from the
// editor's own event loop after this action returns.
ModalAnswerer::Action typeAndSave(const QString &text)
{
    return ModalAnswerer::run([text](QWidget *editor) {
        editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"))->setPlainText(text);
        QMetaObject::invokeMethod(editor, "accept", Qt::QueuedConnection);
    });
}

// Mirrors how seenBoxes records a box: kind, title, " | ", text, then the buttons in brackets; the
// critical boxes have an empty title, hence the double blank.
QString critical(const QString &text)
{
    return QStringLiteral("critical:  | ") + text + QStringLiteral(" [OK]");
}

// Single-item operations offer Yes,No; those that can go on to further items also offer Cancel.
QString overwriteQuestion(const QString &name, const QString &buttons)
{
    return QStringLiteral("question:  | File ") + name + QStringLiteral(" already exists. Overwrite? [") + buttons
           + QLatin1Char(']');
}

QString saveQuestion(const QString &what)
{
    // The save question is titled "Save", unlike the boxes with empty titles.
    return QStringLiteral("question: Save | Save ") + what + QStringLiteral("? [Yes,No]");
}

// Every file below `root` with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    // Relative path to contents, hidden and system files included, so any file written, changed or
    // removed anywhere below root shows up in a comparison.
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened reads as empty bytes rather than being left out of the map.
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

} // namespace

class TstFileManagerRefusals : public QObject
{
    Q_OBJECT

private slots:
    void pushJudgedByAdb_data();
    void pushJudgedByAdb();
    void deleteCopyMoveJudgedByExit_data();
    void deleteCopyMoveJudgedByExit();
    void renameAndMkdirRefusalsShown_data();
    void renameAndMkdirRefusalsShown();
    void existingNameAskedFirst_data();
    void existingNameAskedFirst();
    void copyMoveAskBeforeReplacing_data();
    void copyMoveAskBeforeReplacing();
    void newTextNameStaysInScripts_data();
    void newTextNameStaysInScripts();
    void editedNameThatIsNoLocalFileRefused();
    void editStopsWhenLocalCopyIsNotWrittenWhole_data();
    void editStopsWhenLocalCopyIsNotWrittenWhole();
    void pullOfExistingFolderNoNesting();
    void dropOfExistingFolderNoNesting();
    void fileAndFolderOfOneNameRefused_data();
    void fileAndFolderOfOneNameRefused();
    void typedPathsAndFolderNames_data();
    void typedPathsAndFolderNames();
};

// Three operations that push, each against four outcomes; "failed" is what the program must
// conclude from adb's output and exit code.
void TstFileManagerRefusals::pushJudgedByAdb_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<bool>("failed");
    for (const char *operation : {"drop", "edit", "new text"}) {
        const QString op = QLatin1String(operation);
        QTest::newRow(qPrintable(op + ": refused, bytes printed")) << op << pushRefused << 1 << false << true;
        // An "adb: error:" line counts as a failure even though adb exits 0.
        QTest::newRow(qPrintable(op + ": error line, exit 0"))
            << op << QStringLiteral("adb: error: failed to read copy response\n") << 0 << false << true;
        // Empty output and exit 0, with adb killed by a signal after the push runs (see
        // wrapFakeAdb below).
        QTest::newRow(qPrintable(op + ": adb crashed")) << op << QString() << 0 << true << true;
        QTest::newRow(qPrintable(op + ": pushed")) << op << pushedOk << 0 << false << false;
    }
}

void TstFileManagerRefusals::pushJudgedByAdb()
{
    QFETCH(QString, operation);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(bool, crash);
    QFETCH(bool, failed);
    TestEnv env;
    setDevice(env);
    existingOnDevice(env, {});
    // $3 is the adb subcommand after "-s" and the serial; on a push the wrapper runs the real fake
    // adb and then kills its own shell with SIGKILL, so adb ends by a signal instead of an exit
    // code.
    if (crash)
        env.wrapFakeAdb("if [ \"$3\" = push ]; then \"$0.real\" \"$@\"; kill -9 $$; fi");
    FakeAdbRule push;
    push.match = lit(QStringLiteral(" push "));
    push.output = output;
    push.exitCode = exitCode;
    env.addRule(push);
    // Only an edit pulls the old text first, so only an edit has a backup to keep.
    const bool edit = operation == QLatin1String("edit");
    if (edit) {
        pullWrites(env, dl + QStringLiteral("a.txt"), QStringLiteral("old\n"));
        // The file stands after the failed push, and ls names it.
        env.addRule(lit(QStringLiteral("shell ls '") + dl + QStringLiteral("a.txt'")), dl + QStringLiteral("a.txt\n"));
    }
    Manager m(env, dl, music);
    env.clearAdbRuns();

    ModalAnswerer answers;
    QStringList expected;
    QString localCopy;
    if (operation == QLatin1String("drop")) {
        const QString local = env.home() + QStringLiteral("/pc/a.txt");
        env.writeFile(local, "dropped");
        if (failed)
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // Pane 2 is made active, while the drop itself names pane 1's folder as its target.
        m.activate(2);
        emit m.list(1)->externalFilesDropped({local}, dl);
        if (failed)
            expected << critical(QStringLiteral("File(s) not pushed. See log."));
    } else {
        // New text asks for a name first; edit already has the selected file.
        if (!edit)
            answers.expect(ModalAnswerer::inputText(QStringLiteral("a.txt")));
        answers.expect(typeAndSave(QStringLiteral("my text\n")));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        if (failed)
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        m.selectIn(1, {dl + QStringLiteral("a.txt")});
        if (edit)
            invoke(m.dialog, "on_editButton_clicked");
        else
            m.dialog.newTextFile();
        // Read after the dialog has run, since the local copy exists only once the operation has
        // made it.
        localCopy = editCopy(env);
        // An edit's save question names the full device path; new text names only the typed name.
        expected << saveQuestion(edit ? dl + QStringLiteral("a.txt") : QStringLiteral("a.txt"));
        if (failed) {
            // A device that fails a push may have removed the file already: the old text stays too.
            const QString backup = edit ? QStringLiteral("The text from before the edit is kept in ") + localCopy
                                              + QStringLiteral(".bak.\n")
                                        : QString();
            // The failure box ends with adb's output verbatim, so it is the bare message in the
            // crashed rows, whose output is empty.
            expected << critical(QStringLiteral("Saving /sdcard/Download/a.txt failed. Your edited text is kept in ")
                                 + localCopy + QStringLiteral(".\n") + backup + output);
        }
    }

    QCOMPARE(seenBoxes(answers), expected);
    QCOMPARE(answers.pending(), 0);
    // The edit pushes its backup only after the edited file arrived.
    QCOMPARE(runsWith(env, QStringLiteral(" push ")).size(), edit && !failed ? 2 : 1);
    if (operation != QLatin1String("drop")) {
        // A failed push keeps the user's text; a good one leaves nothing behind.
        QCOMPARE(QFile::exists(localCopy), failed);
        if (failed)
            QCOMPARE(env.readFile(localCopy), edit ? QStringLiteral("my text\n") : QStringLiteral("my text") + vantrel::lineEnd());
        if (edit)
            QCOMPARE(env.readFile(localCopy + QStringLiteral(".bak")), failed ? QStringLiteral("old\n") : QString());
    }
}

// Each operation fails once with a silent exit 1 from the device, and once because adb cannot be
// started at all.
void TstFileManagerRefusals::deleteCopyMoveJudgedByExit_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("boxes");
    const QString a = QStringLiteral("/sdcard/Download/a.txt");
    // A delete shows the confirmation, one box for the failed item, then the summary.
    const QStringList deleteBoxes = {QStringLiteral("question:  | Delete files(s)? [Yes,No]"),
                                     critical(a + QStringLiteral(":deletion failed")),
                                     critical(QStringLiteral("Delete(s) failed. See log."))};
    const QStringList copyBoxes = {QStringLiteral("question:  | Copy item(s)? [Yes,No]"),
                                   critical(a + QStringLiteral(" Copy failed")),
                                   critical(QStringLiteral("Copy(s) failed. See log."))};
    const QStringList moveBoxes = {QStringLiteral("question:  | Move item(s)? [Yes,No]"),
                                   critical(a + QStringLiteral(" Move failed")),
                                   critical(QStringLiteral("Move(s) failed. See log."))};
    // Without adb neither pane can be listed again: said once, in the box that ends the operation.
    const QString unlisted = QStringLiteral("\n\nCannot list /sdcard/Download/ and /sdcard/Music/:\nThe device did not answer.");
    // Only the final box of a delete gets the note that neither pane could be listed again.
    QStringList deleteUnstarted = deleteBoxes;
    deleteUnstarted.last().replace(QStringLiteral(" [OK]"), unlisted + QStringLiteral(" [OK]"));
    // A copy or move first asks whether the target folder is there.
    const auto unstarted = [&](const QString &asked, const char *verb) {
        return QStringList{asked, critical(QStringLiteral("Cannot %1 into /sdcard/Music/: the device did not tell whether "
                                                          "that folder is there.").arg(QLatin1String(verb))
                                           + unlisted)};
    };
    // "started" true means the device ran the command and refused it; false means adb was never
    // run.
    QTest::newRow("delete, silent exit 1") << QByteArray("on_delButton_clicked") << "rm -rf" << true << deleteBoxes;
    QTest::newRow("delete, adb not started") << QByteArray("on_delButton_clicked") << "rm -rf" << false << deleteUnstarted;
    QTest::newRow("copy, silent exit 1") << QByteArray("on_copyButton_clicked") << "cp -R" << true << copyBoxes;
    QTest::newRow("copy, adb not started") << QByteArray("on_copyButton_clicked") << "cp -R" << false
                                           << unstarted(copyBoxes.first(), "copy");
    QTest::newRow("move, silent exit 1") << QByteArray("on_moveButton_clicked") << "mv -f" << true << moveBoxes;
    QTest::newRow("move, adb not started") << QByteArray("on_moveButton_clicked") << "mv -f" << false
                                           << unstarted(moveBoxes.first(), "move");
}

void TstFileManagerRefusals::deleteCopyMoveJudgedByExit()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, command);
    QFETCH(bool, started);
    QFETCH(QStringList, boxes);
    TestEnv env;
    // The command on a.txt prints nothing and exits 1, so the exit code alone must reveal the
    // failure.
    env.addRule(lit(QStringLiteral("shell ") + command + QStringLiteral(" '/sdcard/Download/a.txt'")), QString(), 1);
    targetsFree(env);
    setDevice(env);
    Manager m(env, dl, music);
    // Pointing the adb command at a file that does not exist keeps any adb process from starting.
    if (!started)
        m.dialog.setAdbCommand(env.home() + QStringLiteral("/missing/adb.exe -s 192.168.1.50:5555"));
    m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt")});
    env.clearAdbRuns();
    ModalAnswerer answers;
    // Three answers are queued for every row; pending() is not checked here, so the third one is
    // left over in the copy and move rows without adb.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, slot.constData());
    QCOMPARE(seenBoxes(answers), boxes);
    // No log line may claim success.
    QCOMPARE(env.logLines().filter(QStringLiteral("succeeded")), QStringList());
    // The blanks on both sides keep the filter to the command itself; without adb it never ran.
    QCOMPARE(env.adbCommands().filter(QStringLiteral(" ") + command + QStringLiteral(" ")).size(), started ? 1 : 0);
}

void TstFileManagerRefusals::renameAndMkdirRefusalsShown_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<int>("exitCode");
    // A device with shell_v2 exits 1; one without it always exits 0 and only prints.
    QTest::newRow("rename, exit 1") << true << 1;
    QTest::newRow("rename, old device") << true << 0;
    QTest::newRow("mkdir, exit 1") << false << 1;
    QTest::newRow("mkdir, old device") << false << 0;
}

// The device prints a refusal; with exit 0 that printed line is the only sign of failure.
void TstFileManagerRefusals::renameAndMkdirRefusalsShown()
{
    QFETCH(bool, rename);
    QFETCH(int, exitCode);
    TestEnv env;
    const QString said = rename ? QStringLiteral("mv: can't rename '/sdcard/Download/a.txt': Read-only file system")
                                : QStringLiteral("mkdir: can't create directory '/sdcard/Music/New': Read-only file "
                                                 "system");
    // The rule matches the rename's mv or mkdir's "mkdir -p" and prints the device's words with
    // the row's exit code.
    env.addRule(lit(rename ? QStringLiteral("shell mv -f ") : QStringLiteral("shell mkdir -p ")), said + '\n', exitCode);
    existingOnDevice(env, {});
    setDevice(env);
    Manager m(env, dl, music);
    // A rename needs a selected item; mkdir makes pane 2 active so the new folder goes into
    // /sdcard/Music/.
    if (rename)
        m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt")});
    else
        m.activate(2);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(rename ? QStringLiteral("c.txt") : QStringLiteral("New")));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, rename ? "on_renameButton_clicked" : "on_mkdirButton_clicked");

    const QString failed = rename ? QStringLiteral("/sdcard/Download/a.txt Rename failed")
                                  : QStringLiteral("/sdcard/Music/New Mkdir failed");
    // The box shows the failure line, then the device's own words.
    QCOMPARE(seenBoxes(answers), QStringList{critical(failed + '\n' + said)});
    // The log shows each path single-quoted inside double quotes; the rename's target is wrapped
    // by step.
    const QString command = devicePrefix(env)
                            + (rename ? QStringLiteral(" shell  mv -f \"'/sdcard/Download/a.txt'\" ")
                                            + step(QStringLiteral("\"'/sdcard/Download/c.txt'\""))
                                      : QStringLiteral(" shell  mkdir -p \"'/sdcard/Music/New'\""));
    const QStringList log = env.logLines();
    // The four log lines in a row: the command, the device's line, an empty line left by its line
    // end, then the failure line.
    const int at = log.indexOf(command);
    QVERIFY(at >= 0);
    QCOMPARE(log.mid(at, 4), (QStringList{command, said, QString(), failed}));  // the output ends with its line end
}

void TstFileManagerRefusals::existingNameAskedFirst_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    // Compared with the pushes' last argument and the mv targets the test collects.
    QTest::addColumn<QStringList>("written");  // device paths moved or pushed onto
    QTest::addColumn<QString>("kept");         // logged as not overwritten
    const QString c = QStringLiteral("/sdcard/Download/c.txt");
    const QString b = QStringLiteral("/sdcard/Download/b.txt");
    const QString fresh = QStringLiteral("/sdcard/Download/new.txt");
    QTest::newRow("rename, yes") << "rename" << int(QMessageBox::Yes)
                                 << QStringList{overwriteQuestion("c.txt", "Yes,No")} << QStringList{c} << "";
    QTest::newRow("rename, no") << "rename" << int(QMessageBox::No)
                                << QStringList{overwriteQuestion("c.txt", "Yes,No")} << QStringList() << c;
    // Yes leads on to the editor and the save question, and the push goes to the folder dl.
    QTest::newRow("new text, yes") << "new text" << int(QMessageBox::Yes)
                                   << QStringList{overwriteQuestion("c.txt", "Yes,No"), saveQuestion("c.txt")}
                                   << QStringList{dl} << "";
    QTest::newRow("new text, no") << "new text" << int(QMessageBox::No)
                                  << QStringList{overwriteQuestion("c.txt", "Yes,No")} << QStringList() << c;
    // Two dropped files, the first onto an existing name: pushed beside it, then moved over it.
    QTest::newRow("drop, yes") << "drop" << int(QMessageBox::Yes)
                               << QStringList{overwriteQuestion("b.txt", "Yes,No,Cancel")}
                               << QStringList{dl + QStringLiteral(".vantrel-N.part"), b, fresh} << "";
    // No skips b.txt and logs it, but still pushes new.txt.
    QTest::newRow("drop, no") << "drop" << int(QMessageBox::No)
                              << QStringList{overwriteQuestion("b.txt", "Yes,No,Cancel")} << QStringList{fresh} << b;
    // Cancel stops the whole drop: new.txt is not pushed either, and nothing is logged as kept.
    QTest::newRow("drop, cancel") << "drop" << int(QMessageBox::Cancel)
                                  << QStringList{overwriteQuestion("b.txt", "Yes,No,Cancel")} << QStringList() << "";
}

// A name that exists is asked about before anything on the device is written; the answer decides
// what is written and what is logged as kept.
void TstFileManagerRefusals::existingNameAskedFirst()
{
    QFETCH(QString, operation);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, written);
    QFETCH(QString, kept);
    TestEnv env;
    // A rename looks where the entry and its folder lie: apart from each other.
    env.addRule(lit(QStringLiteral("shell ") + placesCheck({QStringLiteral("/sdcard/Download/a.txt"), dl})),
                places({QStringLiteral("/x/a.txt"), QStringLiteral("/y")}));
    // c.txt and b.txt exist as files; every other name is free.
    existingOnDevice(env, {QStringLiteral("/sdcard/Download/c.txt"), QStringLiteral("/sdcard/Download/b.txt")});
    env.addRule(lit(QStringLiteral(" push ")), pushedOk);
    // New text copies the file it replaces to this PC first.
    env.addRule(lit(QStringLiteral(" pull ")),
                QStringLiteral("/sdcard/Download/c.txt: 1 file pulled, 0 skipped. 0.0 MB/s (4 bytes in 0.001s)\n"));
    setDevice(env);
    Manager m(env, dl, music);
    env.clearAdbRuns();
    ModalAnswerer answers;
    if (operation == QLatin1String("drop")) {
        // The first file's name exists on the device and the second's does not.
        const QStringList local = {env.home() + QStringLiteral("/pc/b.txt"), env.home() + QStringLiteral("/pc/new.txt")};
        for (const QString &path : local)
            env.writeFile(path, "mine");
        // Only b.txt's name is taken, so one question is asked.
        answers.expect(ModalAnswerer::press(QMessageBox::StandardButton(answer)));
        emit m.list(1)->externalFilesDropped(local, dl);
    } else {
        answers.expect(ModalAnswerer::inputText(QStringLiteral("c.txt")));
        answers.expect(ModalAnswerer::press(QMessageBox::StandardButton(answer)));
        if (operation == QLatin1String("rename")) {
            m.selectIn(1, {QStringLiteral("/sdcard/Download/a.txt")});
            invoke(m.dialog, "on_renameButton_clicked");
        } else {
            // Only after Yes does new text go on to the editor and the save question.
            if (answer == QMessageBox::Yes) {
                answers.expect(typeAndSave(QStringLiteral("text\n")));
                answers.expect(ModalAnswerer::press(QMessageBox::Yes));
            }
            // Pane 1 is made active so the new text lands in dl.
            m.activate(1);
            m.dialog.newTextFile();
        }
    }

    QCOMPARE(seenBoxes(answers), boxes);
    QCOMPARE(answers.pending(), 0);
    QStringList targets;
    // Runs start with "-s" and the serial, so index 2 is adb's subcommand and index 3 the first
    // device word.
    for (const QStringList &run : env.adbRuns()) {
        if (run.value(2) == QLatin1String("push"))
            targets << run.last();
        else if (run.value(2) == QLatin1String("shell") && run.value(3) == QLatin1String("mv"))
            targets << shellWords(run.at(run.indexOf(QStringLiteral("&&")) - 1)).value(0);
    }
    // The part name carries a random hex tag; it is normalized so the rows can spell it out.
    targets.replaceInStrings(QRegularExpression(QStringLiteral("\\.vantrel-[0-9a-f]+\\.part$")),
                             QStringLiteral(".vantrel-N.part"));
    QCOMPARE(targets, written);
    QCOMPARE(env.logLines().filter(QStringLiteral("not overwritten.")),
             kept.isEmpty() ? QStringList() : QStringList{kept + QStringLiteral(" not overwritten.")});
}

// Copy and move from pane 1 into pane 2's folder, each item after the check of
// what lies at it and at its name there. In `runs`, "check PATH" stands for that
// check and the rest for what follows "shell".
void TstFileManagerRefusals::copyMoveAskBeforeReplacing_data()
{
    // folder2 is pane 2's folder, the copy or move target.
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("folder2");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("kinds");    // the check's answer for each item
    QTest::addColumn<QList<int>>("answers");   // to the overwrite questions
    QTest::addColumn<QString>("refused");      // a command the device refuses, or "taken": the name beside is
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QStringList>("kept");     // logged as not overwritten

    const QByteArray copy("on_copyButton_clicked");
    const QByteArray move("on_moveButton_clicked");
    const QString a = QStringLiteral("/sdcard/Download/a.txt");
    const QString b = QStringLiteral("/sdcard/Download/b.txt");
    const QString sub = QStringLiteral("/sdcard/Download/Sub");
    const QString copyAsked = QStringLiteral("question:  | Copy item(s)? [Yes,No]");
    const QString moveAsked = QStringLiteral("question:  | Move item(s)? [Yes,No]");
    const QString aExists = overwriteQuestion("a.txt", "Yes,No,Cancel");
    const QString subExists = overwriteQuestion("Sub", "Yes,No,Cancel");
    // Buttons as ints, so a row can list several answers in a QList.
    const int no = QMessageBox::No;
    const int cancel = QMessageBox::Cancel;
    const QString copyNotAll = QStringLiteral("information:  | Copy complete. Some files were not overwritten. See log. [OK]");
    const QString moveNotAll = QStringLiteral("information:  | Move complete. Some files were not overwritten. See log. [OK]");
    // step wraps each command as the program runs it, so these compare against the runs as
    // recorded.
    const QString cpA = step("cp -R '" + a + "' '/sdcard/Music/'");
    const QString cpSub = step("cp -R '" + sub + "' '/sdcard/Music/'");
    const QString rmSub = step("rm -rf '" + sub + "'");

    // No to the one question: only the check ran, and the target is logged as kept.
    QTest::newRow("copy onto a file, no") << copy << music << QStringList{a} << QStringList{"file\nfile\n"}
                                          << QList<int>{no} << "" << QStringList{copyAsked, aExists, copyNotAll}
                                          << QStringList{"check " + a} << QStringList{"/sdcard/Music/a.txt"};
    // A file goes beside the one it replaces, under a name the write itself finds free, then over it.
    const QString part = QStringLiteral("/sdcard/Music/.vantrel-N.part");
    // The write into the part name runs only if that name is free, in the same shell run as its
    // test.
    const auto beside = [&](const char *write) {
        return step("if test -e '" + part + "' -o -L '" + part + "' ; then echo vantrel.name.taken ; else "
                    + QLatin1String(write) + " '" + a + "' '" + part + "' ; fi");
    };
    const QString over = step("mv -f '" + part + "' '/sdcard/Music/a.txt'");
    QTest::newRow("copy onto a file, yes") << copy << music << QStringList{a} << QStringList{"file\nfile\n"}
                                           << QList<int>{QMessageBox::Yes} << "" << QStringList{copyAsked, aExists}
                                           << QStringList{"check " + a, beside("cp -R"), over} << QStringList();
    // What holds that name is not the program's: left alone, and nothing replaced.
    QTest::newRow("copy onto a file, the name beside taken")
        << copy << music << QStringList{a} << QStringList{"file\nfile\n"} << QList<int>{QMessageBox::Yes} << "taken"
        << QStringList{copyAsked, aExists, critical(a + " Copy failed\n/sdcard/Music/a.txt was kept as it was."),
                       critical("Copy(s) failed. See log.")}
        << QStringList{"check " + a, beside("cp -R")} << QStringList();
    QTest::newRow("move onto a file, no") << move << music << QStringList{a} << QStringList{"file\nfile\n"}
                                          << QList<int>{no} << "" << QStringList{moveAsked, aExists, moveNotAll}
                                          << QStringList{"check " + a} << QStringList{"/sdcard/Music/a.txt"};
    QTest::newRow("move onto a file, yes") << move << music << QStringList{a} << QStringList{"file\nfile\n"}
                                           << QList<int>{QMessageBox::Yes} << "" << QStringList{moveAsked, aExists}
                                           << QStringList{"check " + a, beside("mv -f"), over} << QStringList();
    // The folder's content over the one there, not nested inside it.
    QTest::newRow("copy a folder onto a folder, yes")
        << copy << music << QStringList{sub} << QStringList{"folder\nfolder\n"} << QList<int>{QMessageBox::Yes} << ""
        << QStringList{copyAsked, subExists} << QStringList{"check " + sub, cpSub} << QStringList();
    // A folder moved over a folder is copied and then its source removed, rather than moved with
    // mv.
    QTest::newRow("move a folder onto a folder, yes")
        << move << music << QStringList{sub} << QStringList{"folder\nfolder\n"} << QList<int>{QMessageBox::Yes} << ""
        << QStringList{moveAsked, subExists} << QStringList{"check " + sub, cpSub, rmSub}
        << QStringList();
    // When the copy is refused, the source is not removed.
    QTest::newRow("move a folder onto a folder, copy refused")
        << move << music << QStringList{sub} << QStringList{"folder\nfolder\n"} << QList<int>{QMessageBox::Yes}
        << cpSub
        << QStringList{moveAsked, subExists, critical(sub + " Move failed"), critical("Move(s) failed. See log.")}
        << QStringList{"check " + sub, cpSub} << QStringList();
    // When the copy works but removal is refused, the box says the folder now lies in both places.
    QTest::newRow("move a folder onto a folder, removal refused")
        << move << music << QStringList{sub} << QStringList{"folder\nfolder\n"} << QList<int>{QMessageBox::Yes}
        << rmSub
        << QStringList{moveAsked, subExists,
                       critical(sub + " Move failed\n" + sub + " was copied into /sdcard/Music/ but could not be removed."),
                       critical("Move(s) failed. See log.")}
        << QStringList{"check " + sub, cpSub, rmSub} << QStringList();
    // A file and a folder of one name: nothing asked, nothing run.
    QTest::newRow("copy a file onto a folder")
        << copy << music << QStringList{a} << QStringList{"file\nfolder\n"} << QList<int>() << ""
        << QStringList{copyAsked, critical(a + " Copy failed\n/sdcard/Music/a.txt already exists and is a folder."),
                       critical("Copy(s) failed. See log.")}
        << QStringList{"check " + a} << QStringList();
    QTest::newRow("move a folder onto a file")
        << move << music << QStringList{sub} << QStringList{"folder\nfile\n"} << QList<int>() << ""
        << QStringList{moveAsked, critical(sub + " Move failed\n/sdcard/Music/Sub already exists and is a file."),
                       critical("Move(s) failed. See log.")}
        << QStringList{"check " + sub} << QStringList();
    // Cancel ends the operation: the next item is not even looked at.
    QTest::newRow("move, cancel at the first") << move << music << QStringList{a, b}
                                               << QStringList{"file\nfile\n", "file\nnone\n"} << QList<int>{cancel}
                                               << "" << QStringList{moveAsked, aExists} << QStringList{"check " + a}
                                               << QStringList();
    // "none" in the second line means b's name is free in the target, so b is copied without a
    // question.
    QTest::newRow("copy, no and then a free name")
        << copy << music << QStringList{a, b} << QStringList{"file\nfile\n", "file\nnone\n"} << QList<int>{no}
        << "" << QStringList{copyAsked, aExists, copyNotAll}
        << QStringList{"check " + a, "check " + b, step("cp -R '" + b + "' '/sdcard/Music/'")}
        << QStringList{"/sdcard/Music/a.txt"};
    // Without an answer that tells, nothing is copied over what may be there.
    QTest::newRow("copy, check without an answer")
        << copy << music << QStringList{a} << QStringList{"error: device offline\n"} << QList<int>() << ""
        << QStringList{copyAsked, critical(a + " Copy failed"), critical("Copy(s) failed. See log.")}
        << QStringList{"check " + a} << QStringList();
    // Both panes in one folder: an item is its own target.
    QTest::newRow("move a folder into its own folder")
        << move << dl << QStringList{sub} << QStringList() << QList<int>() << ""
        << QStringList{moveAsked, critical(sub + " Move failed\n" + sub + " is already in /sdcard/Download/."),
                       critical("Move(s) failed. See log.")}
        << QStringList() << QStringList();
}

// Runs one copy or move over the device rules the row sets up, then checks the boxes shown, the
// device runs made and the log.
void TstFileManagerRefusals::copyMoveAskBeforeReplacing()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, folder2);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, kinds);
    QFETCH(QList<int>, answers);
    QFETCH(QString, refused);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, kept);
    TestEnv env;
    for (int i = 0; i < kinds.size(); ++i) {
        // The target is folder2 plus the item's last path part, for example /sdcard/Download/a.txt
        // into /sdcard/Music/ gives /sdcard/Music/a.txt.
        const QString target = folder2 + selection.at(i).mid(selection.at(i).lastIndexOf('/') + 1);
        env.addRule(lit(kindsCheck({selection.at(i), target})), kinds.at(i), kinds.at(i).startsWith("error:") ? 1 : 0);
    }
    if (refused == QLatin1String("taken"))
        env.addRule(lit(QStringLiteral(" ; then echo vantrel.name.taken ; else ")),
                    QStringLiteral("vantrel.name.taken\n") + finishWord + QLatin1Char('\n'));
    else if (!refused.isEmpty())
        env.addRule(lit(QStringLiteral("shell ") + refused),
                    refused.left(refused.indexOf(' ')) + QStringLiteral(": Read-only file system\n"), 1);
    placesApart(env);
    stepsFinish(env);
    setDevice(env);
    Manager m(env, dl, folder2);
    m.selectIn(1, selection);
    env.clearAdbRuns();
    ModalAnswerer dialogs;
    // Yes to the confirmation, then the row's overwrite answers, then Ok for every box after
    // those; for "copy onto a file, no" the three boxes and one answer leave one Ok, for the
    // summary.
    dialogs.expect(ModalAnswerer::press(QMessageBox::Yes));
    for (const int answer : qAsConst(answers))
        dialogs.expect(ModalAnswerer::press(QMessageBox::StandardButton(answer)));
    for (int i = answers.size() + 1; i < boxes.size(); ++i)
        dialogs.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, slot.constData());

    QCOMPARE(seenBoxes(dialogs), boxes);
    QCOMPARE(dialogs.pending(), 0);
    QStringList ran;
    for (const QStringList &run : env.adbRuns()) {
        // Index 3 onward is what follows "shell".
        QString shell = run.mid(3).join(' ');
        // The listings, and where each item and its target lie (tst_filemanagerops).
        if (shell.contains(QLatin1String("busybox find")) || shell.contains(QLatin1String("busybox readlink")))
            continue;
        shell.replace(QRegularExpression(QStringLiteral("\\.vantrel-[0-9a-f]+\\.part")), QStringLiteral(".vantrel-N.part"));
        // A run whose words are "if", a test word, then "-d" is a kinds check; its fourth word is
        // the item's quoted path, shown as "check PATH" to match the rows.
        ran << (run.value(3) == QLatin1String("if") && run.value(5) == QLatin1String("-d")
                    ? QStringLiteral("check ") + shellWords(run.value(6)).value(0)
                    : shell);
    }
    // Before anything else: whether the target folder is still there.
    QCOMPARE(ran.value(0), QStringLiteral("[ -d '") + folder2 + QStringLiteral("' ] && echo folder || echo gone"));
    QCOMPARE(ran.mid(1), runs);
    QStringList notOverwritten;
    for (const QString &path : qAsConst(kept))
        notOverwritten << path + QStringLiteral(" not overwritten.");
    QCOMPARE(env.logLines().filter(QStringLiteral("not overwritten.")), notOverwritten);
    // Both panes are listed again, also after Cancel.
    QCOMPARE(runsWith(env, QStringLiteral("-mindepth 1 -maxdepth 1")).size(), 2);
}

// Each name is empty or holds "/", "\" or ".."; "a..b" is refused too, since ".." counts anywhere
// in a file name.
void TstFileManagerRefusals::newTextNameStaysInScripts_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("up and over the database") << "../vantrel.db";
    QTest::newRow("up") << "../x";
    QTest::newRow("into a folder") << "a/b";
    QTest::newRow("the parent itself") << "..";
    QTest::newRow("backslash up") << "..\\vantrel.db";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("two dots inside") << "a..b";
    QTest::newRow("empty") << "";
}

void TstFileManagerRefusals::newTextNameStaysInScripts()
{
    QFETCH(QString, name);
    TestEnv env;
    setDevice(env);
    // The file a name leading up out of the scripts folder could reach.
    env.writeFile(env.settingsDir() + QStringLiteral("vantrel.db"), "the user's devices");
    Manager m(env, dl, music);
    // Taken before the operation, to show it writes nothing locally.
    const QMap<QString, QByteArray> before = filesBelow(env.home());
    env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(name));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    m.activate(1);
    m.dialog.newTextFile();

    const QString refusal = QStringLiteral("Cannot use \"") + name
                            + QStringLiteral("\" as a file name. A name may not be empty or hold \"/\", \"\\\" or \"..\".");
    QCOMPARE(seenBoxes(answers), QStringList{critical(refusal)});
    QCOMPARE(answers.pending(), 0);
    // The refusal comes before any device command.
    QCOMPARE(env.adbCommands(), QStringList());
    QMap<QString, QByteArray> after = filesBelow(env.home());
    // The log file is left out because the refusal is written there, as the last check confirms.
    after.remove(QStringLiteral("AppData/Roaming/.morvik/vantrel.log"));
    QCOMPARE(after, before);
    QVERIFY(env.logLines().contains(refusal));
}

void TstFileManagerRefusals::editedNameThatIsNoLocalFileRefused()
{
    // On the PC a backslash separates folders: this device name would put the
    // pulled copy over the device database.
    TestEnv env;
    // On the device this is a plain file name, since only "/" separates folders there.
    const QString odd = QStringLiteral("/sdcard/Download/..\\vantrel.db");
    setFolder(env, dl, {}, {}, {odd});
    Manager m(env, dl, music);
    m.selectIn(1, {odd});
    env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, "on_editButton_clicked");
    QCOMPARE(seenBoxes(answers),
             QStringList{critical(QStringLiteral("Cannot use \"..\\vantrel.db\" as a file name. A name may not be "
                                                 "empty or hold \"/\", \"\\\" or \"..\"."))});
    // Refused before the pull, so no local copy is ever written.
    QVERIFY(runsWith(env, QStringLiteral(" pull ")).isEmpty());
}

void TstFileManagerRefusals::editStopsWhenLocalCopyIsNotWrittenWhole_data()
{
    // Two ways the local copy can fail to take the edited text.
    QTest::addColumn<bool>("openFails");
    QTest::newRow("cannot be opened") << true;
    QTest::newRow("cannot be written whole") << false;
}

void TstFileManagerRefusals::editStopsWhenLocalCopyIsNotWrittenWhole()
{
    QFETCH(bool, openFails);
    TestEnv env;
    pullWrites(env, dl + QStringLiteral("a.txt"), QStringLiteral("old\n"));
    env.addRule(lit(QStringLiteral(" push ")), pushedOk);
    setDevice(env);
    Manager m(env, dl, music);
    m.selectIn(1, {dl + QStringLiteral("a.txt")});
    env.clearAdbRuns();

    // A file size limit makes the write stop part-way (the signal it would raise ignored).
    rlimit limit{};
    // The current limit is read first so it can be put back exactly afterwards.
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    const rlimit unlimited = limit;
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *editor) {
        auto *text = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        // A folder in place of the local copy makes opening it for writing fail.
        if (openFails) {
            const QString localCopy = editCopy(env);
            QFile::remove(localCopy);
            QDir().mkpath(localCopy);
            text->setPlainText(QStringLiteral("my edit\n"));
        } else {
            // 200000 characters against a 65536-byte limit, so the save stops part-way.
            text->setPlainText(QString(200000, QLatin1Char('x')));
            // Set inside the editor action, after the pull has written the copy and before the
            // save writes.
            limit.rlim_cur = 65536;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        QMetaObject::invokeMethod(editor, "accept", Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::run([&](QWidget *box) {
        // Restored before the error box is pressed, so later writes are not cut; it is restored
        // again after the slot in case no box appears.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        ModalAnswerer::press(QMessageBox::Ok)(box);
    }));
    invoke(m.dialog, "on_editButton_clicked");
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, oldHandler);

    // A local copy that is a folder cannot give its text to the backup either.
    const QString problem = QStringLiteral("Problem replacing a.txt. Edit abandoned.")
                            + (openFails ? QStringLiteral("\nThe text from before the edit could not be kept in ")
                                               + editCopy(env) + QStringLiteral(".bak.")
                                         : QString());
    // The save was asked, and then the problem box appeared.
    QCOMPARE(seenBoxes(answers), (QStringList{saveQuestion(dl + QStringLiteral("a.txt")), critical(problem)}));
    // Pushing now would put back the old text or a part of the new one.
    QVERIFY(runsWith(env, QStringLiteral(" push ")).isEmpty());
    QVERIFY(env.logLines().contains(QStringLiteral("Problem replacing a.txt. Edit abandoned.")));
}

// A pulled folder that exists locally is asked about, then pulled into the pull folder itself; the
// existing local folder is not removed first.
void TstFileManagerRefusals::pullOfExistingFolderNoNesting()
{
    TestEnv env;
    const QString pulls = env.home() + QStringLiteral("/Downloads");
    env.writeFile(pulls + QStringLiteral("/Sub/mine.txt"), "mine");
    // The device's Sub is a folder.
    env.addRule(lit(QStringLiteral("test -d '/sdcard/Download/Sub'")), QStringLiteral("true\n"));
    env.addRule(lit(QStringLiteral(" pull ")), QStringLiteral("/sdcard/Download/Sub/: 1 file pulled, 0 skipped.\n"));
    stepsFinish(env);
    setDevice(env);
    Manager m(env, dl, music, pulls);
    m.selectIn(1, {QStringLiteral("/sdcard/Download/Sub")});
    env.clearAdbRuns();
    ModalAnswerer answers;
    // Yes to the pull, Yes to overwriting Sub, Ok to the box that ends the pull.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    invoke(m.dialog, "on_pullButton_clicked");
    QCOMPARE(seenBoxes(answers), (QStringList{QStringLiteral("question:  | Pull file(s)? [Yes,No]"),
                                              overwriteQuestion("Sub", "Yes,No,Cancel"),
                                              QStringLiteral("information:  | Pull(s) complete. See log. [OK]")}));
    // Into the pull folder, where adb writes the device folder over the local one
    // (a pull into pulls/Sub/ would make pulls/Sub/Sub).
    QCOMPARE(runsWith(env, QStringLiteral(" pull ")),
             (QList<QStringList>{{"-s", "192.168.1.50:5555", "pull", "/sdcard/Download/Sub", pulls}}));
    // The file already in the local folder is still there with its text.
    QCOMPARE(env.readFile(pulls + QStringLiteral("/Sub/mine.txt")), QStringLiteral("mine"));
}

void TstFileManagerRefusals::dropOfExistingFolderNoNesting()
{
    TestEnv env;
    // Sub already exists on the device as a folder.
    kindsAt(env, {QStringLiteral("/sdcard/Download/Sub")}, {QStringLiteral("folder")});
    env.addRule(lit(QStringLiteral(" push ")), pushedOk);
    setDevice(env);
    const QString local = env.home() + QStringLiteral("/pc/Sub");
    // Writing in.txt makes the local Sub a folder.
    env.writeFile(local + QStringLiteral("/in.txt"), "pc");
    Manager m(env, dl, music);
    env.clearAdbRuns();
    ModalAnswerer answers;
    // The only box is the overwrite question for Sub.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    emit m.list(1)->externalFilesDropped({local}, dl);
    QCOMPARE(seenBoxes(answers), QStringList{overwriteQuestion("Sub", "Yes,No,Cancel")});
    // Into the pane's folder, where adb writes the PC folder over the device's
    // (a push onto /sdcard/Download/Sub would make Sub/Sub).
    QCOMPARE(runsWith(env, QStringLiteral(" push ")),
             (QList<QStringList>{{"-s", "192.168.1.50:5555", "push", local, dl}}));
}

// Rename onto a name, or a desktop drop beside a name, that is a folder where
// the item is a file, or the other way round: refused before any question.
void TstFileManagerRefusals::fileAndFolderOfOneNameRefused_data()
{
    // The kind mismatch is found by the check and refused before any overwrite question.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("item");    // the selected entry, or the dropped name
    QTest::addColumn<bool>("itemIsFolder");
    QTest::addColumn<QString>("name");    // typed for a rename
    QTest::addColumn<QString>("answer");  // the device's answer to the check
    QTest::addColumn<QStringList>("boxes");
    const QString sub = dl + QStringLiteral("Sub");
    const QString a = dl + QStringLiteral("a.txt");
    const QString b = dl + QStringLiteral("b.txt");
    const QString notPushed = critical(QStringLiteral("File(s) not pushed. See log."));
    QTest::newRow("rename a file onto a folder")
        << "rename" << a << false << "Sub" << "file\nfolder\n"
        << QStringList{critical(a + " Rename failed\n" + sub + " already exists and is a folder.")};
    QTest::newRow("rename a folder onto a file")
        << "rename" << sub << true << "b.txt" << "folder\nfile\n"
        << QStringList{critical(sub + " Rename failed\n" + b + " already exists and is a file.")};
    QTest::newRow("rename, check without an answer")
        << "rename" << a << false << "Sub" << "error: device offline\n"
        << QStringList{critical(a + " Rename failed\nerror: device offline")};
    // A drop checks only the target name, so its answer is a single line.
    QTest::newRow("drop a file beside a folder")
        << "drop" << "Sub" << false << "" << "folder\n"
        << QStringList{critical(sub + " already exists and is a folder."), notPushed};
    QTest::newRow("drop a folder beside a file")
        << "drop" << "b.txt" << true << "" << "file\n"
        << QStringList{critical(b + " already exists and is a file."), notPushed};
    // When the check tells nothing, only the summary box is shown, with no per-item box.
    QTest::newRow("drop, check without an answer") << "drop" << "Sub" << false << "" << "error: device offline\n"
                                                   << QStringList{notPushed};
}

// Runs a rename or a desktop drop against the check's answer and shows that neither mv nor push
// runs.
void TstFileManagerRefusals::fileAndFolderOfOneNameRefused()
{
    QFETCH(QString, operation);
    QFETCH(QString, item);
    QFETCH(bool, itemIsFolder);
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(QStringList, boxes);
    TestEnv env;
    const bool rename = operation == QLatin1String("rename");
    // A rename checks the item and its new path; a drop checks only the dropped name in dl.
    const QStringList checked = rename ? QStringList{item, dl + name} : QStringList{dl + item};
    // An answer beginning "error:" exits 1, as a device that did not answer would.
    env.addRule(lit(QStringLiteral("shell ") + kindsCheck(checked)), answer, answer.startsWith("error:") ? 1 : 0);
    env.addRule(lit(QStringLiteral(" push ")), pushedOk);
    setDevice(env);
    Manager m(env, dl, music);
    env.clearAdbRuns();
    ModalAnswerer answers;
    if (rename) {
        answers.expect(ModalAnswerer::inputText(name));
        m.selectIn(1, {item});
    }
    // One Ok for each box the row expects.
    for (int i = 0; i < boxes.size(); ++i)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    if (rename) {
        invoke(m.dialog, "on_renameButton_clicked");
    } else {
        const QString local = env.home() + QStringLiteral("/pc/") + item;
        // A folder item gets a file inside it so the local path is a folder.
        env.writeFile(itemIsFolder ? local + QStringLiteral("/in.txt") : local, "pc");
        emit m.list(1)->externalFilesDropped({local}, dl);
    }

    QCOMPARE(seenBoxes(answers), boxes);
    QCOMPARE(answers.pending(), 0);
    // Nothing was moved or pushed.
    QCOMPARE(env.adbCommands().filter(QRegularExpression(QStringLiteral(" (mv|push) "))), QStringList());
    // The check is all that ran on the device, besides listing the panes again after a drop
    // and, before it, looking whether the drop's folder is there.
    QCOMPARE(env.adbCommands().value(rename ? 0 : 1), QStringLiteral("-s 192.168.1.50:5555 shell ") + kindsCheck(checked));
    // The mismatch is logged once whenever the device answered.
    if (!answer.startsWith(QLatin1String("error:")))
        QCOMPARE(env.logLines().filter(QStringLiteral(" already exists and is a ")).size(), 1);
}

// Typed into the folder field, or as the name of a new folder: find reads a
// word that begins with "-" as one of its own, and mkdir -p makes a ".." part.
void TstFileManagerRefusals::typedPathsAndFolderNames_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    // The index set in the kodiDirs combo.
    QTest::addColumn<int>("kodiIndex");  // the start folder chosen
    QTest::addColumn<QString>("kodi");   // the device's Kodi folder
    QTest::addColumn<QString>("box");    // the refusal, or empty
    QTest::addColumn<QString>("run");    // the first command when not refused
    const QString kodi = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
    const QString find = QStringLiteral("shell /data/local/tmp/vantrel/busybox find ");
    // Words beginning with "-" would be read by find as its own options; the other two are not
    // absolute paths; all are refused without a device command.
    for (const char *typed : {"-delete", "-name", "sdcard/Download", "~"}) {
        QTest::newRow(qPrintable(QStringLiteral("go ") + QLatin1String(typed)))
            << "go" << QString::fromLatin1(typed) << 0 << kodi << QString::fromLatin1(typed) + " :Directory not found."
            << "";
    }
    // With a data path set, the first run tests that folder, yet the pane ends on the typed
    // /sdcard/.
    QTest::newRow("go /sdcard/") << "go" << "/sdcard/" << 0 << kodi << ""
                                 << find + "'" + kodi + "' -type d -maxdepth 0";
    // A Kodi folder read from the device's redirect file is no folder name either.
    QTest::newRow("go to a Kodi folder beginning with -") << "go" << "" << 3 << "-delete/.kodi" << ""
                                                          << find + "'/sdcard/' -type d -maxdepth 0";
    const QString refusal = QStringLiteral("Cannot use \"%1\" as a folder name. A name may not hold a \"..\" part.");
    // A ".." part anywhere is refused, whether first, inside or the whole name.
    for (const char *name : {"../x", "a/../../x", ".."}) {
        QTest::newRow(qPrintable(QStringLiteral("mkdir ") + QLatin1String(name)))
            << "mkdir" << QString::fromLatin1(name) << 0 << kodi << refusal.arg(QLatin1String(name)) << "";
    }
    // "a/b" is allowed because mkdir -p makes both levels, and "a..b" because ".." is not a whole
    // part there.
    QTest::newRow("mkdir a/b") << "mkdir" << "a/b" << 0 << kodi << "" << "shell mkdir -p '/sdcard/Music/a/b'";
    QTest::newRow("mkdir a..b") << "mkdir" << "a..b" << 0 << kodi << "" << "shell mkdir -p '/sdcard/Music/a..b'";
}

void TstFileManagerRefusals::typedPathsAndFolderNames()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);
    QFETCH(int, kodiIndex);
    QFETCH(QString, kodi);
    QFETCH(QString, box);
    QFETCH(QString, run);
    TestEnv env;
    setDevice(env);
    setFolder(env, QStringLiteral("/sdcard/"), {QStringLiteral("/sdcard/Music")});
    // The dialog is built directly, without a Manager, so its adb command, data path and panes are
    // set by hand below.
    usbfileDialog dialog(true, nullptr);
    // The dialog is given a scripts folder under the settings folder.
    QDir().mkpath(env.settingsDir() + QStringLiteral("scripts"));
    dialog.setAdbCommand(devicePrefix(env));
    dialog.setKodiDataPath(kodi);
    dialog.setPath1(dl);
    dialog.setPath2(music);
    env.clearAdbRuns();
    ModalAnswerer answers;
    if (operation == QLatin1String("mkdir"))
        answers.expect(ModalAnswerer::inputText(text));
    if (!box.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    if (operation == QLatin1String("go")) {
        dialog.findChild<QLineEdit *>(QStringLiteral("customdir"))->setText(text);
        dialog.findChild<QComboBox *>(QStringLiteral("kodiDirs"))->setCurrentIndex(kodiIndex);
        QMetaObject::invokeMethod(&dialog, "on_goButton_clicked", Qt::DirectConnection);
    } else {
        // assignWindow2 makes pane 2 current, so mkdir works in /sdcard/Music/.
        QMetaObject::invokeMethod(&dialog, "assignWindow2", Qt::DirectConnection);
        QMetaObject::invokeMethod(&dialog, "on_mkdirButton_clicked", Qt::DirectConnection);
    }

    QCOMPARE(seenBoxes(answers), box.isEmpty() ? QStringList() : QStringList{critical(box)});
    QCOMPARE(answers.pending(), 0);
    // A refused row runs nothing on the device and leaves pane 1 on dl.
    if (!box.isEmpty()) {
        QCOMPARE(env.adbCommands(), QStringList());
        QCOMPARE(folderOf(dialog, 1), dl);
        // Only mkdir's refusal is checked in the log.
        if (operation == QLatin1String("mkdir"))
            QVERIFY(env.logLines().contains(box));
        return;
    }
    // The first device command carries the device prefix of "-s" and the serial.
    QCOMPARE(env.adbCommands().value(0), QStringLiteral("-s 192.168.1.50:5555 ") + run);
    // No device command is given a path that begins with "-".
    QCOMPARE(env.adbCommands().filter(QStringLiteral("'-")), QStringList());
    if (operation == QLatin1String("go"))
        QCOMPARE(folderOf(dialog, 1), QStringLiteral("/sdcard/"));
}

QTEST_MAIN(TstFileManagerRefusals)
#include "tst_filemanagerrefusals.moc"
