// Every file manager command acts on exactly the path it was given, whatever
// the path holds: the device side is checked with a real /bin/sh parsing what
// adb would hand to the device shell.
#include "tests/tst_filemanagerfixture.h"

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QUrl>

using namespace fmfixture;

namespace {
// Blank, single and double quote, dollar sign, backquotes, semicolon, non-ASCII.
const QString odd = QStringLiteral("/sdcard/My $HOME 'n' \"q\" `true`; é/");
// The selected item in every row; its name adds an apostrophe, a dollar word, a semicolon and a
// backquoted command to the odd folder's characters.
const QString entry = odd + QStringLiteral("it's $x; `id` é.txt");
// The second pane's folder and the target of copy and move; the trailing slash lets a bare name be
// appended to form the path there.
const QString other = QStringLiteral("/sdcard/to $PATH 'x'; é/");

// Shell syntax the commands carry themselves, set aside so that only the
// words of the command remain for the shell to print.
QString withoutOwnSyntax(QString text)
{
    // QString::remove drops every occurrence of a piece, so a longer piece must come before any
    // shorter one it contains: removing " ; then echo file ; else echo none ; fi" first would
    // leave a stray " ; if", and removing " ; echo ." first would leave a stray " ;".
    for (const char *piece : {" && echo true || echo false", " ] && echo 'true'", " ; then echo 'true' ; fi",
                              " ; then echo file ; else echo none ; fi ; if", " ; then echo file ; else echo none ; fi",
                              " ; then echo folder ; elif", " 2>/dev/null | /data/local/tmp/vantrel/busybox od -An -v -tx1",
                              " ; echo . ;", " ; echo .", " && echo vantrel.step.finished",
                              " ] && echo folder || echo gone", "exec 3>&1 ; e=$( { for t in d l f ; do ",
                              " | /data/local/tmp/vantrel/busybox od -An -v -tx1 ; echo :$t ; done ; } 2>&1 >&3 ) ; "
                              "[ -z \"$e\" ] || printf '%s\\n' \"$e\""})
        text.remove(QLatin1String(piece));
    // The listing's loop names the kind of entry.
    text.replace(QLatin1String(" -type $t "), QLatin1String(" -type '$t' "));
    // Only the leading "if" of a kinds check is left to strip here; the inner ones go with the " ;
    // fi ; if" piece.
    if (text.startsWith(QLatin1String("if ")))
        text.remove(0, 3);
    // What remains goes to shellWords, so the paths must still carry their quoting for the parse
    // to give the exact path back.
    return text;
}

// The words the device shell reads for each " shell " run, or the adb
// arguments of a push or pull.
QList<QStringList> deviceWordsOfRuns(const TestEnv &env)
{
    // One entry per adb run, in the order the runs were made.
    QList<QStringList> result;
    // Each run holds the adb arguments, beginning with "-s" and the serial, which is why push and
    // pull keep everything from index 2.
    for (const QStringList &run : env.adbRuns()) {
        // indexOf gives -1 for runs without a "shell" word, that is pushes and pulls.
        const int shell = run.indexOf(QStringLiteral("shell"));
        // adb joins the words after "shell" with blanks before the device shell reads them, so
        // joining here reproduces exactly what the device would parse.
        if (shell >= 0)
            result << shellWords(withoutOwnSyntax(run.mid(shell + 1).join(' ')));
        else
            result << run.mid(2);
    }
    // May hold more entries than a row expects; awkwardPaths compares only the leading ones.
    return result;
}
} // namespace

class TstFileManagerPaths : public QObject
{
    Q_OBJECT

private slots:
    void awkwardPaths_data();
    void awkwardPaths();
};

// Each row names the operation and the word lists of the first device runs it must make, in order;
// runs after those, such as listing the panes again, are not compared.
void TstFileManagerPaths::awkwardPaths_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<QStringList>>("expected");

    // The busybox binary on the device; its path is the first word of find, readlink and mktemp
    // runs.
    const QString find = QStringLiteral("/data/local/tmp/vantrel/busybox");
    // The entry's name inside the device temp folder pullTmp, which is the source of the second
    // pull in the retry row.
    const QString tmp = pullTmp + QStringLiteral("/it's $x; `id` é.txt");
    // "$t" stays literal here because withoutOwnSyntax quotes it as '$t' before shellWords reads
    // the listing.
    const QStringList listing = {find, "find", odd, "-mindepth", "1", "-maxdepth", "1", "-type", "$t", "-print0"};
    QTest::newRow("list") << "list" << QList<QStringList>{listing};
    // With no folder known from setKodiDataPath, go only tests the typed folder with find -type d
    // -maxdepth 0, then lists it.
    QTest::newRow("go tests the folder")
        << "go"
        << QList<QStringList>{{find, "find", odd, "-type", "d", "-maxdepth", "0"},  // no Kodi folder known: not looked for
                              listing};
    QTest::newRow("open") << "open" << QList<QStringList>{{"[", "-d", entry}};
    QTest::newRow("delete") << "delete" << QList<QStringList>{{"rm", "-rf", entry}};
    // What lies at the entry and at its name in the other folder, then the copy or move.
    const QString there = other + QStringLiteral("it's $x; `id` é.txt");
    // One run tests what lies at the entry and at its name in the other folder; each path is
    // checked with test -d, then with test -e ... -o -L, once the if/then syntax is stripped.
    const QStringList kinds = {"test", "-d", entry, "test", "-e", entry, "-o", "-L", entry,
                               "test", "-d", there, "test", "-e", there, "-o", "-L", there};
    // Then where the item's folder, the other folder, the item and its name there lie.
    QStringList places;
    // One readlink -fn triple per path, all four in a single run.
    for (const QString &path : {odd, other, entry, there})
        places << find << "readlink" << "-fn" << path;
    // First of all, whether the target folder is still there.
    QTest::newRow("copy") << "copy"
                          << QList<QStringList>{{"[", "-d", other}, kinds, places, {"cp", "-R", entry, other}};
    QTest::newRow("move") << "move"
                          << QList<QStringList>{{"[", "-d", other}, kinds, places, {"mv", "-f", entry, other}};
    QTest::newRow("mkdir") << "mkdir" << QList<QStringList>{{"mkdir", "-p", odd + "new 'd' $y"}};
    const QString renamed = odd + QStringLiteral("new 'd' $y");
    // Unlike copy and move, a rename makes no target-folder check and no readlink run: only the
    // kinds check of both names, then mv.
    QTest::newRow("rename") << "rename"
                            << QList<QStringList>{{"test", "-d", entry, "test", "-e", entry, "-o", "-L", entry,
                                                   "test", "-d", renamed, "test", "-e", renamed, "-o", "-L", renamed},
                                                  {"mv", "-f", entry, renamed}};
    QTest::newRow("edit") << "edit" << QList<QStringList>{{"test", "-d", entry}};
    // The first pull fails through the rule set in awkwardPaths, so the entry is copied into a
    // mktemp folder, made readable with chmod, pulled from there, and the temp folder removed.
    QTest::newRow("pull with retry")
        << "pull"
        << QList<QStringList>{{"test", "-d", entry},
                              {"pull", entry, "PULLS"},
                              {find, "mktemp", "-d", "/data/local/tmp/vantrel.pull.XXXXXX"},
                              {"cp", "-R", entry, pullTmp},
                              {"chmod", "-R", "755", pullTmp},
                              {"pull", tmp, "PULLS"},
                              {"rm", "-rf", pullTmp}};
    // The dropped local file's name, landed in pane 1's folder.
    const QString pushed = odd + QStringLiteral("pc 'f' $z; `x` é.txt");
    QTest::newRow("push") << "push"
                          << QList<QStringList>{{"[", "-d", odd},
                                                {"test", "-d", pushed, "test", "-e", pushed, "-o", "-L", pushed},
                                                {"push", "LOCAL", pushed}};
}

// Builds one device with the odd folder in pane 1 and the other folder in pane 2, runs a single
// operation through the dialog's own slots or events, and compares the words the device would
// read.
void TstFileManagerPaths::awkwardPaths()
{
    QFETCH(QString, operation);
    QFETCH(QList<QStringList>, expected);

    TestEnv env;
    // The local pull folder carries a blank, quotes and a non-ASCII letter too, so the local side
    // of a pull is exercised as well.
    const QString pulls = env.home() + QStringLiteral("/My pulls 'é'");
    const QString local = env.home() + QStringLiteral("/pc 'f' $z; `x` é.txt");
    // Writing .keep is what creates the pull folder.
    env.writeFile(pulls + QStringLiteral("/.keep"), "");
    // Its name matches the one appended to odd for the push row, since a push keeps the file's
    // name.
    env.writeFile(local, "x");
    // Any run containing "pull " followed by the entry fails with exit 1; the retry's pull starts
    // with pullTmp instead, so this rule does not catch it.
    env.addRule(lit(QStringLiteral("pull ") + entry), QStringLiteral("adb: error: permission denied\n"), 1);
    pullTmpMade(env);
    targetsFree(env);
    // Every existence test answers false, so each name looked at counts as free.
    env.addRule(lit(QStringLiteral("test -e")), QStringLiteral("false\n"));
    env.addRule(lit(QStringLiteral(" ] && echo folder || echo gone")), QStringLiteral("folder\n"));
    env.addRule(lit(QStringLiteral(" ] && echo")), QStringLiteral("true\n"));
    env.addRule(lit(QStringLiteral(" ; then")), QStringLiteral("true\n"));
    // Pane 1's listing: no folders, one file, the entry.
    setFolder(env, odd, {}, {}, {entry});
    Manager m(env, odd, other, pulls);
    m.selectIn(1, {entry});
    // Runs made while building the Manager and selecting are dropped, so the words compared start
    // at the operation.
    env.clearAdbRuns();

    // Answers the modal dialogs in the order the expectations are given.
    ModalAnswerer answers;
    if (operation == QLatin1String("list")) {
        m.dialog.setPath1(odd);
    } else if (operation == QLatin1String("go")) {
        m.dialog.findChild<QLineEdit *>(QStringLiteral("customdir"))->setText(odd);
        QMetaObject::invokeMethod(&m.dialog, "on_goButton_clicked", Qt::DirectConnection);
    } else if (operation == QLatin1String("open")) {
        emit m.list(1)->doubleClicked(m.list(1)->model()->index(1, 0));
    } else if (operation == QLatin1String("delete") || operation == QLatin1String("copy")
               || operation == QLatin1String("move")) {
        // Yes to the confirmation question each of these operations asks.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        const char *slot = operation == QLatin1String("delete") ? "on_delButton_clicked"
                           : operation == QLatin1String("copy") ? "on_copyButton_clicked"
                                                                : "on_moveButton_clicked";
        QMetaObject::invokeMethod(&m.dialog, slot, Qt::DirectConnection);
    } else if (operation == QLatin1String("mkdir") || operation == QLatin1String("rename")) {
        // The same awkward name serves as the new folder for mkdir and as the new name for rename.
        answers.expect(ModalAnswerer::inputText(QStringLiteral("new 'd' $y")));
        QMetaObject::invokeMethod(&m.dialog, operation == QLatin1String("mkdir") ? "on_mkdirButton_clicked"
                                                                                 : "on_renameButton_clicked",
                                  Qt::DirectConnection);
    } else if (operation == QLatin1String("edit")) {
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QMetaObject::invokeMethod(&m.dialog, "on_editButton_clicked", Qt::DirectConnection);
    } else if (operation == QLatin1String("pull")) {
        // Yes to the pull question, then Ok to the box that ends the pull.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QMetaObject::invokeMethod(&m.dialog, "on_pullButton_clicked", Qt::DirectConnection);
    } else if (operation == QLatin1String("push")) {
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // The mime data is created here and deleted once both events have been sent.
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(local)});
        // The enter event comes first so that the view accepts the drop that follows.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m.list(1)->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m.list(1)->viewport(), &drop);
        delete data;
    }

    QList<QStringList> words = deviceWordsOfRuns(env);
    // More runs than expected may follow, for example listings after the operation.
    QVERIFY(words.size() >= expected.size());
    for (QStringList &row : expected)
        row.replaceInStrings(QStringLiteral("PULLS"), pulls).replaceInStrings(QStringLiteral("LOCAL"), local);
    QCOMPARE(words.mid(0, expected.size()), expected);
}

QTEST_MAIN(TstFileManagerPaths)
#include "tst_filemanagerpaths.moc"
