// Start-up: folders, the configuration file, the program log and the three
// start-up states.
#include "core/config.h"
#include "core/logfile.h"
#include "core/platform.h"
#include "mainwindow/mainwindow.h"

#include <QStackedWidget>

#include "modalanswerer.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QSysInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include <cstdio>

namespace {

// Builds the exact text expected of a freshly written configuration: eleven keys in sorted order,
// four-space indentation and a trailing line feed, with the home folder put into backup, download
// and install through %1. The first-start test compares the file with it byte for byte, so any
// change to key order, indentation or a default value must be made here as well.
QString defaultConfigText(const QString &home)
{
    return QStringLiteral("{\n"
                          "    \"backup\": \"%1\",\n"
                          "    \"checkversion\": true,\n"
                          "    \"defaultwindow\": 0,\n"
                          "    \"download\": \"%1\",\n"
                          "    \"dropdown\": \"0\",\n"
                          "    \"install\": \"%1\",\n"
                          "    \"localadb\": \"\",\n"
                          "    \"scrcpy\": true,\n"
                          "    \"startapp\": \"org.xbmc.kodi/org.xbmc.kodi.Splash\",\n"
                          "    \"startview\": true,\n"
                          "    \"stopapp\": \"org.xbmc.kodi\"\n"
                          "}\n")
        .arg(home);
}

// The log lines after the header ("------------" closes it).
QStringList linesAfterHeader(const QStringList &lines)
{
    // indexOf gives -1 when the separator is absent, so a log whose header is unfinished yields an
    // empty list rather than the whole log; for example {a, ------------, b, c} gives {b, c}.
    const int end = lines.indexOf(QStringLiteral("------------"));
    return end < 0 ? QStringList() : lines.mid(end + 1);
}

// Keeps rewriting a configuration file until it is killed. One byte on stdout
// says that the first write is committed: every kill after it meets a rewrite.
int writeConfigForever(const QString &path)
{
    // Starts from the defaults and adds 400 keys of 200 characters each, about 80 kB of values, so
    // each write lasts long enough for a kill to land in the middle of it.
    QJsonObject object = configDefaults();
    for (int i = 0; i < 400; ++i)
        object.insert(QStringLiteral("padding%1").arg(i), QString(200, QLatin1Char('x')));
    // The loop has no exit: the function ends only when the parent kills the process.
    for (qint64 counter = 0;; ++counter) {
        object.insert(QStringLiteral("counter"), double(counter));
        // Odd counters write through saveConfigObject and even ones through a QSaveFile given to
        // writeJsonFile, so the kills hit both write paths; counter 0, the signalled one, takes
        // the QSaveFile path.
        if (counter % 2) {
            saveConfigObject(path, object);
        } else {
            QSaveFile file(path);
            writeJsonFile(file, object);
        }
        // The byte goes out only after the first write has returned, so the parent never kills
        // before a file exists; the flush is needed because stdout into a pipe is buffered.
        if (counter == 0) {
            std::fputc('w', stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

// Each test slot starts with its own TestEnv and then builds MainWindow in it, so each one sees
// start-up from its own home and settings folder; the _data slots feed table rows to the slot of
// the same name.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesFoldersConfigAndLogHeader();
    void laterStartsRotateTheLog();
    void createjsonMergesStoredFile_data();
    void createjsonMergesStoredFile();
    void adbMissingStopsBeforeAnythingIsCreated_data();
    void adbMissingStopsBeforeAnythingIsCreated();
    void adbWithoutExtensionIsEnough();
    void databaseThatCannotOpen();
    void killedConfigWriteLeavesAWholeFile();
    void secondInstanceTouchesNothing();
    void lockLeftBehind_data();
    void lockLeftBehind();
};

void TstStartup::firstStartCreatesFoldersConfigAndLogHeader()
{
    // EmptyHome starts without a settings folder, as the next check confirms, so the window
    // constructor is what creates it along with scripts, the database and the configuration.
    TestEnv env(TestEnv::Start::EmptyHome);
    QVERIFY(!QDir(env.settingsDir()).exists());
    MainWindow window;

    QVERIFY(QDir(env.settingsDir() + QStringLiteral("scripts")).exists());
    QVERIFY(QFile::exists(env.settingsDir() + QStringLiteral("vantrel.db")));
    // A first start rotates nothing, since there is no earlier log to move aside.
    QVERIFY(!QFile::exists(env.settingsDir() + QStringLiteral("vantrel.old.log")));
    QCOMPARE(env.readFile(env.configPath()), defaultConfigText(env.home()));
    QCOMPARE(window.viewPage, 0);

    // Header layout: program name and version, application folder, a dd/dd/dd hh:mm:ss timestamp,
    // home folder, an optional IP line, the platform, then the separator.
    const QStringList lines = env.logLines();
    QVERIFY(lines.size() >= 6);
    QCOMPARE(lines[0], QStringLiteral("vantrel BETA 6.7"));
    QCOMPARE(lines[1], env.appDir());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(lines[2]).hasMatch(),
             qPrintable(lines[2]));
    QCOMPARE(lines[3], env.home());
    int next = 4;
    // The IP line may be absent; when present it must be a dotted IPv4 address other than
    // loopback, and the platform line moves down by one.
    if (lines[next].startsWith(QLatin1String("IP:"))) {
        QVERIFY(QRegularExpression(QStringLiteral("^IP:\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(lines[next]).hasMatch());
        QVERIFY(lines[next] != QLatin1String("IP:127.0.0.1"));
        ++next;
    }
    QCOMPARE(lines[next], QStringLiteral("Windows"));
    QCOMPARE(lines[next + 1], QStringLiteral("------------"));
    const QString db = env.settingsDir() + QStringLiteral("vantrel.db");
    // After the header a first start logs only the database steps, in this order: table creation
    // is attempted, the database opens, the table is created, then confirmed.
    QCOMPARE(linesAfterHeader(lines),
             QStringList({QStringLiteral("Attempting to create tables for: ") + db,
                          QStringLiteral("Database opened successfully: ") + db,
                          QStringLiteral("Successfully created new device table"),
                          QStringLiteral("Device table creation confirmed")}));

    // Line ends are those of a Windows text file.
    QFile log(env.settingsDir() + QStringLiteral("vantrel.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // readLine keeps the line ending, so the first line must end in CR LF and not only LF.
    QVERIFY(log.readLine().endsWith("BETA 6.7\r\n"));
}

void TstStartup::laterStartsRotateTheLog()
{
    TestEnv env;
    const QString oldLog = env.settingsDir() + QStringLiteral("vantrel.old.log");
    { MainWindow first; }
    // The marker is appended after the first window is gone, so it can only reach the old log
    // through the rotation done by the second start.
    logfile(QStringLiteral("marker of the first run"));
    { MainWindow second; }
    QVERIFY(env.readFile(oldLog).contains(QLatin1String("marker of the first run")));
    const QStringList secondRun = linesAfterHeader(env.logLines());
    // The second start finds the table the first one created.
    QVERIFY(secondRun.contains(QStringLiteral("Device table already exists")));
    QVERIFY(!secondRun.contains(QStringLiteral("Successfully created new device table")));

    { MainWindow third; }
    // A third start rotates again: the old log now holds the second run and the first run's marker
    // is gone, so only one earlier log is kept.
    QVERIFY(!env.readFile(oldLog).contains(QLatin1String("marker of the first run")));
    QVERIFY(env.readFile(oldLog).contains(QLatin1String("Device table already exists")));
}

void TstStartup::createjsonMergesStoredFile_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<int>("viewPage");       // after the start, which also applies the start view
    QTest::addColumn<int>("createjsonPage"); // what the completion alone chooses

    // Every key is present but most have values of unexpected types; this row expects no log line
    // and no rewrite, so the value types do not matter to the merge.
    const QByteArray complete = "{\"backup\": \"/b\", \"checkversion\": \"yes\", \"defaultwindow\": true, "
                                "\"download\": 5, \"dropdown\": \"0\", \"install\": \"/i\", \"localadb\": \"\", "
                                "\"scrcpy\": false, \"startapp\": \"a/b\", \"startview\": false, \"stopapp\": \"a\"}";
    QTest::newRow("eleven keys of any type") << complete << QStringList() << false << 1 << 1;

    QByteArray obsolete = complete;
    // Adds a twelfth key before the closing brace; it is logged by name, and the rewritten file
    // must have exactly the default key set, so the extra key is dropped.
    obsolete.replace("\"stopapp\": \"a\"}", "\"stopapp\": \"a\", \"zoom\": 3}");
    QTest::newRow("obsolete key") << obsolete << QStringList{QStringLiteral("Obsolete key found: zoom")} << true << 1 << 1;

    QByteArray missing = complete;
    // Without scrcpy the file is incomplete: it is rewritten with the default filled in, and no
    // log line names the missing key.
    missing.replace("\"scrcpy\": false, ", "");
    QTest::newRow("missing key") << missing << QStringList() << true << 1 << 1;

    // An empty or unparsable file is logged and left untouched; the page after start is 1, while
    // the later createjson call alone chooses 0.
    QTest::newRow("empty file") << QByteArray() << QStringList{QStringLiteral("Empty JSON file: vantrel.json")}
                                << false << 1 << 0;
    QTest::newRow("invalid JSON") << QByteArray("{\"backup\": ")
                                  << QStringList{QStringLiteral("Invalid JSON format in vantrel.json")} << false << 1 << 0;
    // A top-level array is not logged but is rewritten; its object() is empty, so in the check
    // below every expected value is the default.
    QTest::newRow("array top level") << QByteArray("[1, 2]") << QStringList() << true << 0 << 0;
    // startview given as a number or a string instead of a bool: the file is rewritten with the
    // other keys from the defaults and the stored startview value kept unchanged.
    QTest::newRow("startview number") << QByteArray("{\"startview\": 0}") << QStringList() << true << 1 << 0;
    QTest::newRow("startview string") << QByteArray("{\"startview\": \"false\"}") << QStringList() << true << 1 << 0;
}

void TstStartup::createjsonMergesStoredFile()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, logged);
    QFETCH(bool, rewritten);
    QFETCH(int, viewPage);
    QFETCH(int, createjsonPage);

    TestEnv env(TestEnv::Start::EmptyHome);
    const QString path = env.configPath();
    // The bytes are written before the window exists, so the start reads them.
    env.writeFile(path, stored);
    MainWindow window;
    QCOMPARE(window.viewPage, viewPage);
    // The stack's current page must agree with viewPage.
    QCOMPARE(window.viewStack->currentIndex(), viewPage);

    QStringList configLines;
    // Keeps only the configuration lines, those containing JSON or key, so the database lines of a
    // first start do not disturb the comparison.
    for (const QString &line : linesAfterHeader(env.logLines()))
        if (line.contains(QLatin1String("JSON")) || line.contains(QLatin1String("key")))
            configLines.append(line);
    QCOMPARE(configLines, logged);

    // The file is read before the second createjson call and then compared with the stored bytes
    // or checked key by key.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    file.close();
    window.createjson(); // the file is complete now: this merge changes nothing
    QCOMPARE(window.viewPage, createjsonPage);
    if (!rewritten) {
        QCOMPARE(now, stored);
        return;
    }
    // fromJson of an array or of invalid text gives an empty object, so in those rows every
    // expected value falls back to the default.
    const QJsonObject merged = QJsonDocument::fromJson(now).object();
    // keys() is sorted, so this compares key sets: no obsolete key survives and none is missing.
    QCOMPARE(merged.keys(), configDefaults().keys());
    const QJsonObject storedObject = QJsonDocument::fromJson(stored).object();
    for (const QString &key : merged.keys()) {
        const QJsonValue expected = storedObject.contains(key) ? storedObject.value(key) : configDefaults().value(key);
        QCOMPARE(merged.value(key), expected);
    }
    // The write leaves no temporary file beside the configuration.
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

void TstStartup::adbMissingStopsBeforeAnythingIsCreated_data()
{
    QTest::addColumn<bool>("localAdb");
    QTest::newRow("no adb") << false;
    QTest::newRow("only a local adb") << true;
}

void TstStartup::adbMissingStopsBeforeAnythingIsCreated()
{
    QFETCH(bool, localAdb);
    TestEnv env(TestEnv::Start::EmptyHome);
    // Moves the adb binary from where the program looks at start into a folder under home that the
    // configuration can name.
    QVERIFY(QDir().mkpath(env.home() + QStringLiteral("/own")));
    QVERIFY(QFile::copy(env.adbPath(), env.home() + QStringLiteral("/own/adb.exe")));
    QVERIFY(QFile::remove(env.adbPath()));
    if (localAdb) // a local adb in the configuration does not count at start
        env.writeFile(env.configPath(),
                      QStringLiteral("{\"localadb\": \"%1/own\"}").arg(env.home()).toUtf8());

    ModalAnswerer answers;
    // The one expected box is answered with Cancel; answers.shown() then lists every box that
    // appeared.
    answers.expect(ModalAnswerer::press(QMessageBox::Cancel));
    MainWindow window;

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, QStringLiteral("adb binary missing!\n"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("Cancel")});
    // The box either has no parent window or has already been deleted.
    QVERIFY(box.widget.isNull() || box.widget->parentWidget() == nullptr);

    // The settings folder exists only in the local-adb row, where the test's own write of the
    // configuration made it; the program itself creates nothing.
    QCOMPARE(QDir(env.settingsDir()).exists(), localAdb);
    QVERIFY(!QFile::exists(env.settingsDir() + QStringLiteral("vantrel.log")));
    QVERIFY(!QFile::exists(env.settingsDir() + QStringLiteral("vantrel.db")));
    // The window stays bare: no menus, shortcuts, status bar, central widget or title.
    QVERIFY(window.findChildren<QMenu *>().isEmpty());
    QVERIFY(window.findChildren<QShortcut *>().isEmpty());
    QVERIFY(window.findChild<QStatusBar *>() == nullptr);
    QVERIFY(window.centralWidget() == nullptr);
    QCOMPARE(window.windowTitle(), QString());
}

void TstStartup::adbWithoutExtensionIsEnough()
{
    TestEnv env;
    // adb without the .exe extension in the same folder must still pass the start check: no box
    // appears and the device table is built.
    QVERIFY(QFile::rename(env.adbPath(), env.appDir() + QStringLiteral("/adbfiles/adb")));
    ModalAnswerer answers;
    MainWindow window;
    QVERIFY(answers.shown().isEmpty());
    QVERIFY(window.deviceTable != nullptr);
}

void TstStartup::databaseThatCannotOpen()
{
    TestEnv env(TestEnv::Start::EmptyHome);
    const QString db = env.settingsDir() + QStringLiteral("vantrel.db");
    QVERIFY(QDir().mkpath(db)); // a folder where the database file should be

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Cancel));
    MainWindow window;

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.title, QStringLiteral("Cannot open database"));
    // Only the beginning of the text is fixed; the error text after "Error: " is not checked.
    QVERIFY2(box.text.startsWith(QStringLiteral("Failed to open database:\n") + db + QStringLiteral("\nError: ")),
             qPrintable(box.text));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("Cancel")});

    const QStringList after = linesAfterHeader(env.logLines());
    // Exactly one line follows the header: the database error, with no table lines.
    QCOMPARE(after.size(), 1);
    QVERIFY(after[0].startsWith(QStringLiteral("Error opening database: ") + db + QStringLiteral(" - ")));

    // A half-built window: a single-space title and a status bar, but no menus, no central widget
    // and no configuration file written.
    QCOMPARE(window.windowTitle(), QStringLiteral(" "));
    QVERIFY(window.findChild<QStatusBar *>() != nullptr);
    QVERIFY(window.findChildren<QMenu *>().isEmpty());
    QVERIFY(window.centralWidget() == nullptr);
    QVERIFY(!QFile::exists(env.configPath()));

    // Shortcuts exist but do nothing without a central area.
    QCOMPARE(window.findChildren<QShortcut *>().size(), 21);
    // The window must be shown and active for the key clicks to reach its shortcuts.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    // Posted after the keys: once it has run, so has everything the keys queued.
    bool keysHandled = false;
    QMetaObject::invokeMethod(&window, [&keysHandled] { keysHandled = true; }, Qt::QueuedConnection);
    // Spins the event loop until the queued call has set the flag, for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(keysHandled, 30000);
    // Still only one box and no central widget: the shortcuts opened and built nothing.
    QCOMPARE(answers.shown().size(), 1);
    QVERIFY(window.centralWidget() == nullptr);
}

void TstStartup::killedConfigWriteLeavesAWholeFile()
{
    TestEnv env;
    // The configuration goes to home rather than the settings folder, and is written by a child
    // copy of this test binary.
    const QString path = env.home() + QStringLiteral("/vantrel.json");
    // 25 rounds, with sleeps from (round * 7) % 30 of 0, 7, 14, 21, 28, 5, 12 ms and so on.
    for (int round = 0; round < 25; ++round) {
        QFile::remove(path);
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-config-forever"), path});
        QVERIFY(writer.waitForStarted(60000));
        // The single byte arrives only after the first complete write, so a whole file exists
        // before any kill.
        QVERIFY(writer.waitForReadyRead(60000));
        QCOMPARE(writer.readAllStandardOutput(), QByteArray("w"));
        // The kill lands at a different point of the rewrite in every round.
        QThread::msleep((round * 7) % 30);
        writer.kill();
        QVERIFY(writer.waitForFinished(60000));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        // After any kill the file must parse as one object holding counter and the last padding
        // key, padding399, so it is never left truncated or half replaced.
        const QJsonObject object = QJsonDocument::fromJson(file.readAll(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(object.contains(QStringLiteral("counter")));
        QVERIFY(object.contains(QStringLiteral("padding399")));
    }
}

// What a running instance keeps in the settings folder, file by file.
QMap<QString, QByteArray> settingsFolderContents(const QString &dir)
{
    // Maps each file path under dir, hidden files and subfolders included, to its bytes; a file
    // that cannot be opened maps to "(unreadable)". Comparing two snapshots therefore catches
    // added, removed and changed files.
    QMap<QString, QByteArray> contents;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        contents.insert(it.filePath(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return contents;
}

void TstStartup::secondInstanceTouchesNothing()
{
    TestEnv env;
    // The first instance is another process, as when the user starts the program twice.
    QProcess first;
    // The child is given this environment's application folder, so it uses the same settings as
    // this process.
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-instance"), env.appDir()});
    QVERIFY(first.waitForStarted());
    // The child prints started only after its window has been constructed, so its start-up is
    // complete before the second start begins.
    QVERIFY2(first.waitForReadyRead(60000) && first.readLine() == "started\n", first.readAllStandardError().constData());
    // An edit copy the user was told is kept.
    env.writeFile(env.settingsDir() + QStringLiteral("scripts/advancedsettings.xml"), "<advancedsettings/>");
    // The snapshot is taken after the edit copy is written, so the copy must survive the second
    // instance's quit.
    const QMap<QString, QByteArray> before = settingsFolderContents(env.settingsDir());
    // Clears the adb record so that only commands from the second instance are counted.
    env.clearAdbRuns();

    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Cancel));
        MainWindow second;
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown()[0].title, QString());
        QCOMPARE(answers.shown()[0].text, QStringLiteral("vantrel is already running."));
        QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
        QCOMPARE(answers.shown()[0].buttons, QStringList{QStringLiteral("Cancel")});
        QVERIFY(second.centralWidget() == nullptr);
        QVERIFY(second.anotherInstanceRunning);

        // Its quit stops no adb server and empties no folder.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // Runs the event loop so that whatever the program does on quit takes place; the
        // single-shot quit ends the loop at once.
        QApplication::exec();
    }
    // No adb command ran, and every file in the settings folder is byte for byte as before.
    QCOMPARE(env.adbCommands(), QStringList());
    QCOMPARE(settingsFolderContents(env.settingsDir()), before);

    // The first instance crashes: its lock stays behind and must not keep the user out.
    first.kill();
    // A kill leaves the lock file in place, as a crash would.
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(env.settingsDir() + QStringLiteral("vantrel.lock")));
    ModalAnswerer answers;
    // The stale lock of a dead process on this machine is taken over without any box.
    MainWindow next;
    QVERIFY(!next.anotherInstanceRunning);
    QCOMPARE(answers.shown().size(), 0);
    QVERIFY(next.centralWidget() != nullptr);
    QVERIFY(linesAfterHeader(env.logLines()).contains(QStringLiteral("Device table already exists")));
}

void TstStartup::lockLeftBehind_data()
{
    QTest::addColumn<QByteArray>("lock");    // %pid a process that has ended, %host this machine's name
    QTest::addColumn<QString>("answer");     // to the box about another computer; empty: no box
    QTest::addColumn<bool>("starts");

    // The machine lost power right after a start: the file is there, its text is not.
    QTest::newRow("empty") << QByteArray() << "" << true;
    // A lock file whose content cannot be read as a lock is treated like a stale one.
    QTest::newRow("not a lock") << QByteArray("\x01\x02garbage\n") << "" << true;
    // Lock lines are pid, application name and host; with this machine's host and a dead pid the
    // lock is taken silently.
    QTest::newRow("process gone, this machine") << QByteArray("%pid\nvantrel\n%host\n") << "" << true;
    // A renamed computer or a settings folder that roams: only the user can tell.
    QTest::newRow("other host name, start anyway") << QByteArray("%pid\nvantrel\nold-name-pc\n")
                                                   << "Start anyway" << true;
    QTest::newRow("other host name, cancel") << QByteArray("%pid\nvantrel\nold-name-pc\n") << "Cancel" << false;
}

void TstStartup::lockLeftBehind()
{
    QFETCH(QByteArray, lock);
    QFETCH(QString, answer);
    QFETCH(bool, starts);

    TestEnv env;
    QProcess ended;
    // A process that has already finished provides the pid of an ended process.
    ended.start(QStringLiteral("/bin/true"), QStringList());
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    // Puts the ended pid in place of %pid and this machine's name in place of %host.
    lock.replace("%pid", QByteArray::number(endedPid));
    lock.replace("%host", QSysInfo::machineHostName().toUtf8());
    const QString lockPath = env.settingsDir() + QStringLiteral("vantrel.lock");
    env.writeFile(lockPath, lock);
    // Snapshot for the cancel row, which must leave every file as it was.
    const QMap<QString, QByteArray> before = settingsFolderContents(env.settingsDir());

    ModalAnswerer answers;
    if (!answer.isEmpty())
        answers.expect(answer == QLatin1String("Cancel") ? ModalAnswerer::press(QMessageBox::Cancel)
                                                           : ModalAnswerer::pressText(answer));
    {
        MainWindow window;
        if (answer.isEmpty()) {
            QCOMPARE(seenDialogs(answers), QStringList());
        } else {
            QCOMPARE(answers.shown().size(), 1);
            const ShownDialog box = answers.shown().first();
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.title, QString());
            // The box names the host and pid read from the lock, and gives the lock path with
            // native separators.
            QCOMPARE(box.text, QStringLiteral("vantrel may be running on the computer \"old-name-pc\" (process %1): "
                                              "the file %2 says so.\n\nStart anyway if vantrel is not running there.")
                                   .arg(endedPid)
                                   .arg(QDir::toNativeSeparators(lockPath)));
            QCOMPARE(box.buttons, QStringList({"Start anyway", "Cancel"}));
        }
        // After Cancel, anotherInstanceRunning stays set and the window gets no central widget;
        // the other rows start fully.
        QCOMPARE(window.anotherInstanceRunning, !starts);
        QCOMPARE(window.centralWidget() != nullptr, starts);
        if (starts) {
            QVERIFY(env.logLines().contains(QStringLiteral("------------")));
            // This run holds the lock now: a second start is told so.
            QLockFile again(lockPath);
            // tryLock(0) fails at once while this run holds the lock, and getLockInfo shows this
            // process's pid, so the stale file was replaced.
            QVERIFY(!again.tryLock(0));
            qint64 pid = 0;
            QString host, application;
            QVERIFY(again.getLockInfo(&pid, &host, &application));
            QCOMPARE(pid, QCoreApplication::applicationPid());
        } else {
            // Nothing of the other computer's run is touched, no log is written.
            QCOMPARE(settingsFolderContents(env.settingsDir()), before);
        }
    }
}

int main(int argc, char *argv[])
{
    // Two helper modes let this binary serve as the child process for the tests above; each is
    // chosen only when exactly two arguments follow the program name.
    if (argc == 3 && qstrcmp(argv[1], "--write-config-forever") == 0) {
        QCoreApplication app(argc, argv);
        return writeConfigForever(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--first-instance") == 0) {
        // Runs a full window in its own process, reports started on stdout, then stays in its
        // event loop until the test kills it.
        QApplication app(argc, argv);
        vantrel::setApplicationDirForTesting(QString::fromLocal8Bit(argv[2]));
        MainWindow window;
        std::fputs("started\n", stdout);
        std::fflush(stdout);
        return QApplication::exec();
    }
    // Otherwise the slots run as tests; the QApplication must exist before any MainWindow is
    // built.
    QApplication app(argc, argv);
    TstStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
