// The program-log viewer and the Kodi-log viewer (through the fake adb).

#include "mainwindow/klogDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/vanlogDialog.h"
#include "modalanswerer.h"
#include "shellcheck.h"
#include "testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Returns the text of the label with this object name; the label must exist.
QString labelText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// Plain text of a named text browser, compared against log contents.
QString browserText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QTextBrowser *>(QString::fromLatin1(name))->toPlainText();
}

// Clicks a named button synchronously, so its effects are visible on the next line.
void click(QWidget *dialog, const char *name)
{
    dialog->findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

// Kodi's temp folder, where the viewer reads kodi.log and kodi.old.log. The trailing slash lets a
// file name be appended directly.
const QString kodiFolder = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/temp/");

// For folders without a single quote: the path is one single-quoted word.
QString catArgs(const QString &folder, const QString &file)
{
    return QStringLiteral("-s 10.0.0.5:5555 shell cat '") + folder + file + QLatin1Char('\'');
}

} // namespace

class TstLogViewers : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensViewerOnCurrentLog();
    void swapBetweenLogs();
    void swapWithoutFormerLog();
    void everyOpeningStartsOnCurrentLog();
    void kodiLogShowsAndSwaps();
    void kodiLogSwapBlanksOnlyWhenCatFailed_data();
    void kodiLogSwapBlanksOnlyWhenCatFailed();
    void kodiLogFirstLoadShowsErrorsUnchanged();
    void kodiLogTail_data();
    void kodiLogTail();
    void kodiLogTooLargeShowsItsEnd();
    void kodiLogCopyCloses();
    void kodiLogFolderIsOneShellWord();
    void kodiLogSwapWhileASwapWaits();
};

// The menu slot opens the viewer modally; the callback reads it while shown and clicks quit
// through the queue so the modal call returns.
void TstLogViewers::menuOpensViewerOnCurrentLog()
{
    TestEnv env;
    MainWindow window;
    QString title, label, text;
    bool modal = false;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        title = dialog->windowTitle();
        modal = dialog->isModal();
        label = labelText(dialog, "logfileName");
        text = browserText(dialog, "logBrowser");
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("quitButton")), "click",
                                  Qt::QueuedConnection);
    }));
    QMetaObject::invokeMethod(&window, "on_actionView_vanTrel_Log_triggered", Qt::DirectConnection);

    // One dialog only, and it closed rather than hanging.
    QCOMPARE(answers.shown().size(), 1);
    QVERIFY(!answers.sawStuck());
    QCOMPARE(title, QStringLiteral("Logfile Viewer"));
    QVERIFY(modal);
    QCOMPARE(label, QStringLiteral("vantrel.log"));
    // The header the window just wrote, line ends as the reader sees them.
    QCOMPARE(text, env.logText());
    QVERIFY(text.startsWith(QLatin1String("vantrel BETA 6.7\n")));
}

// The files are written with CR LF and expected with LF only, so the viewer converts line ends.
void TstLogViewers::swapBetweenLogs()
{
    TestEnv env;
    env.writeFile(env.settingsDir() + QStringLiteral("vantrel.log"), "current run\r\nsecond line\r\n");
    env.writeFile(env.settingsDir() + QStringLiteral("vantrel.old.log"), "earlier run\r\n");
    ModalAnswerer answers;
    vanlogDialog viewer;
    viewer.show();
    QCOMPARE(labelText(&viewer, "logfileName"), QStringLiteral("vantrel.log"));
    QCOMPARE(browserText(&viewer, "logBrowser"), QStringLiteral("current run\nsecond line\n"));

    click(&viewer, "swapButton");
    QCOMPARE(labelText(&viewer, "logfileName"), QStringLiteral("vantrel.old.log"));
    QCOMPARE(browserText(&viewer, "logBrowser"), QStringLiteral("earlier run\n"));
    // Copy puts the old log on the clipboard and, unlike the Kodi viewer, leaves this viewer open.
    click(&viewer, "copyButton");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("earlier run\n"));
    QVERIFY(viewer.isVisible());

    click(&viewer, "swapButton");
    QCOMPARE(labelText(&viewer, "logfileName"), QStringLiteral("vantrel.log"));
    QCOMPARE(browserText(&viewer, "logBrowser"), QStringLiteral("current run\nsecond line\n"));
    // No message box appears while both logs exist.
    QVERIFY(answers.shown().isEmpty());

    click(&viewer, "quitButton");
    QVERIFY(!viewer.isVisible());
}

// A missing former log gives one critical box with no title and only Cancel, while label and text
// stay on the current log.
void TstLogViewers::swapWithoutFormerLog()
{
    TestEnv env;
    env.writeFile(env.settingsDir() + QStringLiteral("vantrel.log"), "only run\r\n");
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Cancel));
    vanlogDialog viewer;
    viewer.show();
    click(&viewer, "swapButton");

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, QStringLiteral("Can't find vantrel.old.log\n"));
    QCOMPARE(box.buttons, QStringList({"Cancel"}));
    QCOMPARE(labelText(&viewer, "logfileName"), QStringLiteral("vantrel.log"));
    QCOMPARE(browserText(&viewer, "logBrowser"), QStringLiteral("only run\n"));
    // The global flag still says the current log is shown.
    QVERIFY(showCurrentLog);

    // Back on the current log, the next Swap tries the former one again.
    answers.expect(ModalAnswerer::press(QMessageBox::Cancel));
    click(&viewer, "swapButton");
    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(labelText(&viewer, "logfileName"), QStringLiteral("vantrel.log"));
}

// The first viewer is destroyed while on the former log. programLogText keeps that text, yet the
// next viewer opens on the current log.
void TstLogViewers::everyOpeningStartsOnCurrentLog()
{
    TestEnv env;
    env.writeFile(env.settingsDir() + QStringLiteral("vantrel.log"), "now\r\n");
    env.writeFile(env.settingsDir() + QStringLiteral("vantrel.old.log"), "before\r\n");
    {
        vanlogDialog first;
        click(&first, "swapButton");
        QCOMPARE(labelText(&first, "logfileName"), QStringLiteral("vantrel.old.log"));
    }
    QCOMPARE(programLogText, QStringLiteral("before\n"));
    vanlogDialog second;
    QCOMPARE(labelText(&second, "logfileName"), QStringLiteral("vantrel.log"));
    QCOMPARE(browserText(&second, "logBrowser"), QStringLiteral("now\n"));
}

// Building the viewer runs no adb; showLog reads kodi.log, and each Swap reads its log again.
void TstLogViewers::kodiLogShowsAndSwaps()
{
    TestEnv env;
    env.addRule(QRegularExpression::escape(catArgs(kodiFolder, "kodi.log")), "CApplication::Create\nstarted\n");
    // The former log's cat fails with exit code 1, so its swap shows empty text under the new
    // name.
    env.addRule(QRegularExpression::escape(catArgs(kodiFolder, "kodi.old.log")),
                "cat: " + kodiFolder + "kodi.old.log: No such file or directory\n", 1);
    klogDialog viewer;
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Logfile viewer"));
    QCOMPARE(viewer.minimumSize(), QSize(615, 595));
    QCOMPARE(browserText(&viewer, "klogBrowser"), QString());
    QVERIFY(env.adbCommands().isEmpty());

    viewer.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), kodiFolder);
    QCOMPARE(labelText(&viewer, "klogfileName"), QStringLiteral("kodi.log"));
    QCOMPARE(browserText(&viewer, "klogBrowser"), QStringLiteral("CApplication::Create\nstarted\n"));

    click(&viewer, "kswapButton");
    QCOMPARE(labelText(&viewer, "klogfileName"), QStringLiteral("kodi.old.log"));
    QCOMPARE(browserText(&viewer, "klogBrowser"), QString());

    click(&viewer, "kswapButton");
    QCOMPARE(labelText(&viewer, "klogfileName"), QStringLiteral("kodi.log"));
    QCOMPARE(browserText(&viewer, "klogBrowser"), QStringLiteral("CApplication::Create\nstarted\n"));

    // Three cat runs in order: nothing is cached, and swapping back reads kodi.log anew.
    QCOMPARE(env.adbCommands(), QStringList({catArgs(kodiFolder, "kodi.log"), catArgs(kodiFolder, "kodi.old.log"),
                                             catArgs(kodiFolder, "kodi.log")}));
}

// A swap blanks the text only when cat failed. That is a nonzero exit code, or an answer that is
// exactly one cat error line about this very file, in GNU or busybox form, with LF or CR LF.
void TstLogViewers::kodiLogSwapBlanksOnlyWhenCatFailed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("shown");
    const QString path = kodiFolder + "kodi.old.log";
    const QString logLine = "2024-01-01 10:00:00 T:1 error <general>: Open - failed to open source "
                            "<special://home/addons/x/icon.png>: No such file or directory\n";
    // A real log that merely contains "No such file or directory" is shown.
    QTest::newRow("log mentions the words") << "CApplication::Create\n" + logLine + "started\n" << 0 << true;
    QTest::newRow("log is one such line") << logLine << 0 << true;
    QTest::newRow("missing, exit code") << "cat: " + path + ": No such file or directory\n" << 1 << false;
    QTest::newRow("missing, no exit codes, CR LF") << "cat: " + path + ": No such file or directory\r\n" << 0 << false;
    QTest::newRow("missing, busybox cat") << "cat: can't open '" + path + "': No such file or directory\r\n" << 0
                                          << false;
    QTest::newRow("refused, exit code") << "cat: " + path + ": Permission denied\n" << 1 << false;
    QTest::newRow("device gone") << "error: device offline\n" << 1 << false;
    // An error about another file, or an error followed by more lines, is shown as it came.
    QTest::newRow("another file's message") << "cat: /sdcard/other.log: No such file or directory\n" << 0 << true;
    QTest::newRow("message and more lines") << "cat: " + path + ": No such file or directory\nnext\n" << 0 << true;
}

void TstLogViewers::kodiLogSwapBlanksOnlyWhenCatFailed()
{
    QFETCH(QString, answer);
    QFETCH(int, exitCode);
    QFETCH(bool, shown);
    TestEnv env;
    env.addRule(QRegularExpression::escape(catArgs(kodiFolder, "kodi.log")), "current\n");
    env.addRule(QRegularExpression::escape(catArgs(kodiFolder, "kodi.old.log")), answer, exitCode);
    klogDialog viewer;
    viewer.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), kodiFolder);
    viewer.show();
    click(&viewer, "kswapButton");
    QCOMPARE(labelText(&viewer, "klogfileName"), QStringLiteral("kodi.old.log"));
    // Copy takes what the browser shows, so a blanked answer also copies empty.
    QCOMPARE(browserText(&viewer, "klogBrowser"), shown ? answer : QString());
    // Copy takes what is shown.
    click(&viewer, "kcopyButton");
    QCOMPARE(QApplication::clipboard()->text(), shown ? answer : QString());
}

// The first load shows cat's error text unchanged, even with exit code 1; blanking applies only to
// swaps.
void TstLogViewers::kodiLogFirstLoadShowsErrorsUnchanged()
{
    TestEnv env;
    const QString missing = "cat: " + kodiFolder + "kodi.log: No such file or directory\n";
    env.addRule("shell cat", missing, 1);
    klogDialog viewer;
    viewer.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), kodiFolder);
    QCOMPARE(browserText(&viewer, "klogBrowser"), missing);
}

// shownLogTail keeps a tail as is when it holds the whole log. Otherwise it drops the partial
// first line and adds a note. "rst\nsecond\nlast\n" from a 100-byte log loses "rst\n", and the
// note counts the 12 bytes kept.
void TstLogViewers::kodiLogTail_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << QByteArray("first\nlast\n") << qint64(11) << "first\nlast\n";
    QTest::newRow("cut inside a line") << QByteArray("rst\nsecond\nlast\n") << qint64(100)
                                       << "[This log holds 100 bytes, too many to show: only its last 12 bytes are "
                                          "shown.]\nsecond\nlast\n";
    // Without any line break nothing is dropped; the note counts all 3 bytes.
    QTest::newRow("one long line") << QByteArray("xyz") << qint64(100)
                                   << "[This log holds 100 bytes, too many to show: only its last 3 bytes are "
                                      "shown.]\nxyz";
}

void TstLogViewers::kodiLogTail()
{
    QFETCH(QByteArray, tail);
    QFETCH(qint64, total);
    QFETCH(QString, shown);
    QCOMPARE(shownLogTail(tail, total), shown);
}

// A log larger than the viewer shows: its end, after a line that says so.
void TstLogViewers::kodiLogTooLargeShowsItsEnd()
{
    TestEnv env;
    QByteArray log;
    // Builds a log more than a megabyte over klogShownLimit, so its tail must be cut. Each line
    // starts with a date to show where a whole line begins.
    for (int line = 0; log.size() <= klogShownLimit + 1024 * 1024; ++line)
        log += "2024-01-01 10:00:00 T:1 info <general>: line " + QByteArray::number(line) + '\n';
    log += "the last line\n";
    const QString file = env.home() + QStringLiteral("/kodi.log");
    env.writeFile(file, log);
    FakeAdbRule cat;
    cat.match = QRegularExpression::escape(catArgs(kodiFolder, "kodi.log"));
    // The fake adb streams this file as cat's output.
    cat.stdoutFile = file;
    env.addRule(cat);
    klogDialog viewer;
    viewer.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), kodiFolder);

    const QString shown = browserText(&viewer, "klogBrowser");
    const QString note = shown.section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(note.startsWith(QStringLiteral("[This log holds %1 bytes, too many to show").arg(log.size())),
             qPrintable(note));
    QVERIFY(shown.endsWith(QLatin1String("\nthe last line\n")));
    // Only the kept bytes, the note and its line break are shown; these lines are ASCII, so bytes
    // and characters match.
    QVERIFY(shown.size() <= klogShownLimit + note.size() + 1);
    // From a whole line on.
    QVERIFY2(shown.section(QLatin1Char('\n'), 1, 1).startsWith(QLatin1String("2024-01-01 ")),
             qPrintable(shown.section(QLatin1Char('\n'), 1, 1)));
}

// Copy fills the clipboard and accepts the dialog; Quit rejects it.
void TstLogViewers::kodiLogCopyCloses()
{
    TestEnv env;
    env.addRule("shell cat", "old log body\n");
    klogDialog viewer;
    viewer.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), kodiFolder);
    viewer.show();
    click(&viewer, "kswapButton");
    click(&viewer, "kcopyButton");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old log body\n"));
    QVERIFY(!viewer.isVisible());
    QCOMPARE(viewer.result(), int(QDialog::Accepted));

    klogDialog other;
    other.show();
    click(&other, "kquitButton");
    QVERIFY(!other.isVisible());
    QCOMPARE(other.result(), int(QDialog::Rejected));
}

void TstLogViewers::kodiLogFolderIsOneShellWord()
{
    TestEnv env;
    // A blank, a single quote and a semicolon, each of which would split or end an unquoted shell
    // word.
    const QString folder = QStringLiteral("/storage/USB stick/Kodi's data;x/");
    env.addRule("shell cat", "line\n");
    klogDialog viewer;
    viewer.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), folder);
    QCOMPARE(env.adbRuns().size(), 1);
    const QStringList args = env.adbRuns().first();
    QCOMPARE(args.mid(0, 4), QStringList({"-s", "10.0.0.5:5555", "shell", "cat"}));
    // Five arguments: the whole remote command reaches adb as one argument.
    QCOMPARE(args.size(), 5);
    // Split as a shell would, the remote command gives back cat and the complete path.
    QCOMPARE(shellWords(args.mid(2 + 1).join(' ')), QStringList({"cat", folder + "kodi.log"}));
}

void TstLogViewers::kodiLogSwapWhileASwapWaits()
{
    // On a slow device Swap is pressed again while the former log is still read:
    // the label and the text shown (and copied) are of the same log, the last asked for.
    TestEnv env;
    env.addRule(QRegularExpression::escape(catArgs(kodiFolder, "kodi.log")), "current log\n");
    FakeAdbRule former;
    former.match = QRegularExpression::escape(catArgs(kodiFolder, "kodi.old.log"));
    former.output = QStringLiteral("former log\n");
    // The fake adb holds this answer until the name "former" is released.
    former.hold = QStringLiteral("former");
    env.addRule(former);
    klogDialog viewer;
    viewer.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), kodiFolder);
    viewer.show();
    QString labelWhileWaiting;
    // Runs while the former log's cat is held: the second Swap asks for kodi.log, and only then is
    // the former answer released.
    env.whenHeld(QStringLiteral("former"), [&] {
        click(&viewer, "kswapButton");
        labelWhileWaiting = labelText(&viewer, "klogfileName");
        env.release(QStringLiteral("former"));
    });
    click(&viewer, "kswapButton");

    // The label read during the wait is already kodi.log.
    QCOMPARE(labelWhileWaiting, QStringLiteral("kodi.log"));
    QCOMPARE(labelText(&viewer, "klogfileName"), QStringLiteral("kodi.log"));
    // The former answer arrived last, yet the text is the current log's.
    QCOMPARE(browserText(&viewer, "klogBrowser"), QStringLiteral("current log\n"));
    click(&viewer, "kcopyButton");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("current log\n"));

    // Swapped once more, the former log and its name.
    klogDialog again;
    again.showLog(env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555"), kodiFolder);
    click(&again, "kswapButton");
    QCOMPARE(labelText(&again, "klogfileName"), QStringLiteral("kodi.old.log"));
    QCOMPARE(browserText(&again, "klogBrowser"), QStringLiteral("former log\n"));
}

QTEST_MAIN(TstLogViewers)
#include "tst_logviewers.moc"
