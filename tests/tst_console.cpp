// Console windows, the adb shell and screen mirroring: the batch files byte for
// byte and what the command interpreter is started with.
#include "core/config.h"
#include "core/platform.h"
#include "deviceops/batchfiles.h"
#include "deviceops/scpDialog.h"
#include "deviceopsfixture.h"
#include "modalanswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A "cmd.exe" on PATH that writes its arguments, one a line, to a record file
// of each launch ("records/PID").
class ConsoleStandIn
{
public:
    // Writes the shell script that answers to the name cmd.exe. It puts the script's folder first
    // on PATH so any search for cmd.exe finds it. It also exports the record folder that the
    // script writes into. The environment stays changed until the destructor runs.
    ConsoleStandIn()
        : m_oldPath(qgetenv("PATH"))
    {
        // The script's output redirection fails if the records folder does not exist, so the
        // folder is created before any launch can happen.
        QDir().mkpath(recordDir());
        QFile file(standInPath());
        file.open(QIODevice::WriteOnly);
        // Each argument goes on its own line, so an empty argument gives an empty line. The record
        // is written under ".PID" and then renamed to "PID". takeLaunches lists with QDir::Files
        // but not QDir::Hidden, so it skips dot files and never reads a record that is only half
        // written.
        file.write("#!/bin/sh\n"
                   "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$CONSOLE_RECORDS/.$$\"\n"
                   "mv \"$CONSOLE_RECORDS/.$$\" \"$CONSOLE_RECORDS/$$\"\n");
        file.close();
        // Without ExeOwner the PATH lookup would find the file but could not run it.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Prepending with the Unix ':' separator puts this folder ahead of every other folder, so
        // no other cmd.exe is found first.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
        qputenv("CONSOLE_RECORDS", QFile::encodeName(recordDir()));
    }
    // The body runs before the members are destroyed, so PATH is restored while the temporary
    // folder still exists.
    ~ConsoleStandIn()
    {
        qputenv("PATH", m_oldPath);
        qunsetenv("CONSOLE_RECORDS");
    }

    // The arguments of the next launch (nothing after a generous limit).
    QStringList waitForLaunch()
    {
        (void)QTest::qWaitFor([this] { return !takeLaunches().isEmpty(); }, 30000);
        // If nothing arrives within the limit, a marker entry is returned instead of calling
        // takeFirst on an empty list. A timeout then shows up as a readable QCOMPARE mismatch. Any
        // later launches stay in m_taken for the next call.
        return m_taken.isEmpty() ? QStringList{QStringLiteral("<no launch>")} : m_taken.takeFirst();
    }

    // Launches the stand-in once more and waits for its record: a launch made
    // before would have left its record by then. Returns those earlier launches.
    QList<QStringList> launchesBeforeProbe()
    {
        // The probe is started by its full path, not through PATH. It records like any other
        // launch, with the single line "probe".
        const QStringList probe{QStringLiteral("probe")};
        QProcess::startDetached(standInPath(), probe);
        (void)QTest::qWaitFor([&] { return takeLaunches().contains(probe); }, 30000);
        // Everything taken so far counts: launches that were already taken but not yet returned,
        // and the ones found together with the probe.
        QList<QStringList> before = m_taken;
        m_taken.clear();
        // removeOne drops only the probe. If the probe never showed up, the added entry makes a
        // comparison with an empty list fail.
        if (!before.removeOne(probe))
            before << QStringList{QStringLiteral("<probe not seen>")};
        return before;
    }

private:
    // Both paths are built from m_dir, so they remain valid only while this object lives.
    QString standInPath() const { return m_dir.path() + QStringLiteral("/cmd.exe"); }
    QString recordDir() const { return m_dir.path() + QStringLiteral("/records"); }

    // Moves the finished records into m_taken, oldest first.
    const QList<QStringList> &takeLaunches()
    {
        // QDir::Time sorts newest first, and QDir::Reversed turns that into oldest first.
        QDir dir(recordDir());
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Every line ends in '\n', so split leaves one empty element at the end. For example,
            // "/c\nstart\n\npath\n" gives ["/c","start","","path",""], and removeLast turns it
            // into the four arguments. A launch with no arguments gives [""], which becomes [].
            QStringList args = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            args.removeLast();
            // Removing the file makes sure each record is moved into m_taken exactly once.
            file.remove();
            m_taken << args;
        }
        return m_taken;
    }

    // The folder holds both the script and the records, and QTemporaryDir deletes it when the
    // object is destroyed.
    QTemporaryDir m_dir;
    // PATH as it was before the constructor changed it; the destructor puts it back.
    QByteArray m_oldPath;
    // Launches that were read from disk but not yet returned, oldest first.
    QList<QStringList> m_taken;
};

// How the launch's command line is read on its way to the batch file, as far
// as the path is concerned: the interpreter running start takes a caret outside
// double quotes as "the next character is plain" and acts on & | < > ( )
// there; start hands everything after "cmd.exe" to the interpreter it opens,
// which with /s /k drops the first and the last double quote and runs the
// rest, where a blank or special character outside double quotes would split
// or end the command. Both expand %NAME% wherever it stands unless NAME
// starts with a character no variable name has (a double quote). Returns the
// path the second interpreter runs, or what went wrong.
QString batchRunBySecondInterpreter(const QString &arguments)
{
    // Only the one command form that consoleLaunchArguments produces is simulated; any other
    // prefix is reported as such.
    const QString head = QStringLiteral("/c start \"\" cmd.exe /s /k ");
    if (!arguments.startsWith(head))
        return QStringLiteral("<other command>");
    // A '%' passes only when a double quote follows it. In 50"%"off the percent is followed by
    // '"', so it passes. In %USERNAME%, or with a '%' at the very end, it does not, because mid
    // returns something other than a quote.
    const auto percentSafe = [](const QString &text) {
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char('%') && text.mid(i + 1, 1) != QLatin1String("\""))
                return false;
        return true;
    };
    // This is the text the first interpreter reads after "cmd.exe": the quoted script path.
    const QString first = arguments.mid(head.size());
    if (!percentSafe(first))
        return QStringLiteral("<% expanded by the first>");
    QString handedOn;
    bool quoted = false;
    // The first pass keeps the double quotes in its output. A caret outside quotes passes the next
    // character through unchanged, so R^&D becomes R&D. A caret inside quotes is kept as it is.
    for (int i = 0; i < first.size(); ++i) {
        const QChar c = first[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('^') && i + 1 < first.size()) {
            handedOn += first[++i];
            continue;
        } else if (!quoted && QStringLiteral("&|<>()").contains(c)) {
            return QStringLiteral("<") + c + QStringLiteral(" acted on by the first>");
        }
        handedOn += c;
    }
    // The /s /k rule removes the first and the last double quote. Without both of them, the second
    // interpreter would read a different command.
    if (handedOn.size() < 2 || !handedOn.startsWith(QLatin1Char('"')) || !handedOn.endsWith(QLatin1Char('"')))
        return QStringLiteral("<no outer quotes>");
    // For example, ""C:\Users\R&D\…\shell.bat"" becomes "C:\Users\R&D\…\shell.bat". In that text
    // the '&' is inside quotes, so the second pass leaves it alone.
    const QString second = handedOn.mid(1, handedOn.size() - 2);
    if (!percentSafe(second))
        return QStringLiteral("<% expanded by the second>");
    QString path;
    quoted = false;
    // The quotes themselves are dropped here. 50"%"off therefore comes out as 50%off: its percent
    // sits outside quotes, but it is not in the set of special characters.
    for (const QChar c : second) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        // The second interpreter also splits on a blank and acts on a caret, so those characters
        // are fatal only when they stand outside quotes.
        if (!quoted && QStringLiteral("&|<>()^ ").contains(c))
            return QStringLiteral("<") + c + QStringLiteral(" acted on by the second>");
        path += c;
    }
    // The caller compares this path with the original, so any character that got lost or changed
    // along the way shows up as a mismatch.
    return path;
}

QString scriptPath(const TestEnv &env, const QString &name)
{
    // The doubled slash is kept because records are compared string for string, and the launch
    // arguments have to match exactly.
    return env.settingsDir() + QStringLiteral("scripts//") + name;
}

QStringList launchOf(const TestEnv &env, const QString &name)
{
    // These are the arguments the recording cmd.exe receives. The empty third entry is the window
    // title that start is given.
    return {QStringLiteral("/c"), QStringLiteral("start"), QString(), scriptPath(env, name)};
}

void setConfig(const TestEnv &env, const QString &key, const QJsonValue &value)
{
    // Reading, inserting and saving the whole object keeps the file's other keys intact.
    const QString path = configFilePath(env.settingsDir());
    QJsonObject object = readConfigObject(path);
    object.insert(key, value);
    QVERIFY(saveConfigObject(path, object));
}

// A local adb folder that holds "adb.exe".
void useLocalAdb(const TestEnv &env)
{
    env.writeFile(QStringLiteral("platform-tools/adb.exe"), "#!/bin/sh\n");
    // With this key set, the expected console and shell batch files have no set PATH line.
    setConfig(env, QStringLiteral("localadb"), env.home() + QStringLiteral("/platform-tools"));
}

QString pathLine(const TestEnv &env)
{
    // The folder is not quoted here. This matches the app's output only while appDir holds nothing
    // that batch quoting would change, such as the ';' shown in batchFileBytes_data.
    return QStringLiteral("set PATH=%PATH%;") + env.appDir() + QStringLiteral("/adbfiles/;\r\n");
}

QString shellLine(const QString &id)
{
    // The id is passed in the form the batch line holds it. A serial with a blank arrives already
    // wrapped in quotes by the data row.
    return QStringLiteral("adb.exe -s ") + id
           + QStringLiteral(" shell -t \"export PATH=$PATH:/data/local/tmp/vantrel; "
                            "export PS1=\\$HOSTNAME:\\$PWD\\$\\ ; sh -i\"\r\n");
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that is missing compares as a visible marker instead of as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs each private slot as a test function. A slot named X_data supplies the rows for the
// slot X.
class TstConsole : public QObject
{
    Q_OBJECT

private slots:
    void batchEscape_data();
    void batchEscape();
    void batchArg_data();
    void batchArg();
    void batchFileBytes_data();
    void batchFileBytes();
    void consoleLaunchArguments_data();
    void consoleLaunchArguments();
    void consoleNeedsNoDevice_data();
    void consoleNeedsNoDevice();
    void adbShell_data();
    void adbShell();
    void scrcpy_data();
    void scrcpy();
    void scrcpyArgumentsCarriedToNextLaunch();
    void scrcpyArgumentsOfItsOwnRecord_data();
    void scrcpyArgumentsOfItsOwnRecord();
    void unwritableFileStartsNothing_data();
    void unwritableFileStartsNothing();
    void argumentsDialogForm();
};

void TstConsole::batchEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << QStringLiteral("--max-size 1024 -b 2M") << QStringLiteral("--max-size 1024 -b 2M");
    // Outside double quotes, each of & | < > ^ ( ) gets a caret in front of it.
    QTest::newRow("specials") << QStringLiteral("a&b|c<d>e^f(g)h") << QStringLiteral("a^&b^|c^<d^>e^^f^(g^)h");
    // Every '%' is doubled, whether or not it forms a variable name.
    QTest::newRow("percent") << QStringLiteral("%PATH% 50%") << QStringLiteral("%%PATH%% 50%%");
    // Inside the quoted run only '%' is changed. The '&' that follows the closing quote gets a
    // caret.
    QTest::newRow("quoted run") << QStringLiteral("--window-title \"a & b %x%\" & c")
                                << QStringLiteral("--window-title \"a & b %%x%%\" ^& c");
    // Each CR and each LF turns into one blank. So "\r\n" becomes two blanks, which stops the text
    // from starting a new command line.
    QTest::newRow("line break") << QStringLiteral("-f\r\ncalc.exe\nx") << QStringLiteral("-f  calc.exe x");
}

void TstConsole::batchEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(vantrel::batchEscape(text), escaped);
}

void TstConsole::batchArg_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("arg");

    QTest::newRow("plain id") << QStringLiteral("10.0.0.7:5555") << QStringLiteral("10.0.0.7:5555");
    // batchArg only quotes. Interpreter characters are left for batchEscape to handle.
    QTest::newRow("interpreter characters stay for batchEscape") << QStringLiteral("R&D") << QStringLiteral("R&D");
    QTest::newRow("blank") << QStringLiteral("my tv") << QStringLiteral("\"my tv\"");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("\"a\tb\"");
    // An empty value still has to appear as an argument, so it becomes a pair of quotes.
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \\\"hi\\\"\"");
    // The input is a\"b. The backslash in front of the quote is doubled, and the quote gets its
    // own backslash, which gives "a\\\"b".
    QTest::newRow("backslash before a quote") << QStringLiteral("a\\\"b") << QStringLiteral("\"a\\\\\\\"b\"");
    // A trailing backslash is doubled so that it does not escape the closing quote.
    QTest::newRow("trailing backslash") << QStringLiteral("a b\\") << QStringLiteral("\"a b\\\\\"");
    // Backslashes that are not followed by a quote stay as they are.
    QTest::newRow("inner backslashes") << QStringLiteral("a\\b c") << QStringLiteral("\"a\\b c\"");
}

void TstConsole::batchArg()
{
    QFETCH(QString, text);
    QFETCH(QString, arg);
    QCOMPARE(vantrel::batchArg(text), arg);
}

// What cmd reads: UTF-8 after a switch of the console's code page whenever a
// line holds more than ASCII; otherwise the lines alone.
void TstConsole::batchFileBytes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    // The device's shell expands $PATH; the prompt's escapes keep it literal
    // until the interactive shell shows it.
    const QByteArray tail = " shell -t \"export PATH=$PATH:/data/local/tmp/vantrel; "
                            "export PS1=\\$HOSTNAME:\\$PWD\\$\\ ; sh -i\"\r\n";
    // When the second argument is true, a set PATH line follows echo off. The row that passes
    // false leaves that line out.
    QTest::newRow("console, plain folder")
        << vantrel::consoleBatchLines(QStringLiteral("C:/Users/bob/vantrel/adbfiles/"), true)
        << QByteArray("echo off\r\nset PATH=%PATH%;C:/Users/bob/vantrel/adbfiles/;\r\n");
    // The '@' keeps chcp from being echoed before echo off takes effect, and >nul hides what it
    // prints. Code page 65001 makes cmd read the UTF-8 bytes that follow as UTF-8.
    QTest::newRow("console, non-ASCII folder")
        << vantrel::consoleBatchLines(QStringLiteral("C:/Users/Zoë/vantrel/adbfiles/"), true)
        << QByteArray("@chcp 65001 >nul\r\necho off\r\nset PATH=%PATH%;C:/Users/Zo\xc3\xab/vantrel/adbfiles/;\r\n");
    QTest::newRow("shell, non-ASCII folder, id with a blank")
        << vantrel::shellBatchLines(QStringLiteral("C:/Users/Zoë/vantrel/adbfiles/"), true, QStringLiteral("my tv"))
        << QByteArray("@chcp 65001 >nul\r\necho off\r\nset PATH=%PATH%;C:/Users/Zo\xc3\xab/vantrel/adbfiles/;\r\n"
                      "adb.exe -s \"my tv\"") + tail;
    // The id is quoted because of its blank, and inside the quotes the '&' gets no caret.
    QTest::newRow("shell, id with a blank and an ampersand")
        << vantrel::shellBatchLines(QStringLiteral("C:/vantrel/adbfiles/"), false, QStringLiteral("my tv&1"))
        << QByteArray("echo off\r\nadb.exe -s \"my tv&1\"") + tail;
    // A ";" would split the entry in two: quoted, it stays one; inside the
    // quotes "&" needs no caret, "%" is doubled all the same.
    QTest::newRow("console, folder with a semicolon")
        << vantrel::consoleBatchLines(QStringLiteral("C:/Tools;Old/vantrel/adbfiles/"), true)
        << QByteArray("echo off\r\nset PATH=%PATH%;\"C:/Tools;Old/vantrel/adbfiles/\";\r\n");
    QTest::newRow("shell, folder with a semicolon, an ampersand and a percent")
        << vantrel::shellBatchLines(QStringLiteral("C:/R&D;50%/vantrel/adbfiles/"), true, QStringLiteral("10.0.0.7:5555"))
        << QByteArray("echo off\r\nset PATH=%PATH%;\"C:/R&D;50%%/vantrel/adbfiles/\";\r\n"
                      "adb.exe -s 10.0.0.7:5555") + tail;
    // A scrcpy file has no echo off line. Each of its two folders is quoted on its own because
    // each holds a ';'.
    QTest::newRow("scrcpy, folder with a semicolon")
        << vantrel::scrcpyBatchLines(QStringLiteral("C:/a;b/adbfiles/"), QStringLiteral("C:/a;b/adbfiles/scrcpy/"),
                                     QStringLiteral("10.0.0.7:5555"), QStringLiteral("-f"))
        << QByteArray("set PATH=%PATH%;\"C:/a;b/adbfiles/\";\"C:/a;b/adbfiles/scrcpy/\";\r\n"
                      "scrcpy.exe -s 10.0.0.7:5555 -f\r\n");
    // Non-ASCII in the arguments alone is enough to bring in the chcp line. The '&' outside quotes
    // gets a caret.
    QTest::newRow("scrcpy, non-ASCII arguments, id with a blank")
        << vantrel::scrcpyBatchLines(QStringLiteral("C:/vantrel/adbfiles/"), QStringLiteral("C:/vantrel/adbfiles/scrcpy/"),
                                     QStringLiteral("my tv"), QStringLiteral("--window-title Télé & x"))
        << QByteArray("@chcp 65001 >nul\r\nset PATH=%PATH%;C:/vantrel/adbfiles/;C:/vantrel/adbfiles/scrcpy/;\r\n"
                      "scrcpy.exe -s \"my tv\" --window-title T\xc3\xa9l\xc3\xa9 ^& x\r\n");
}

void TstConsole::batchFileBytes()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    QCOMPARE(vantrel::batchFileBytes(lines), bytes);
}

void TstConsole::consoleLaunchArguments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quotedPath"); // what follows "/c start "" cmd.exe /s /k "

    // The doubled backslash in front of shell.bat must come through both interpreters unchanged.
    const QString scripts = QStringLiteral("C:\\Users\\%1\\AppData\\Roaming\\.morvik\\scripts\\\\shell.bat");
    const auto row = [&scripts](const char *name, const QString &user, const QString &quotedUser) {
        // Every expected value is wrapped in two pairs of quotes: one pair for each interpreter.
        QTest::newRow(name) << scripts.arg(user) << QStringLiteral("\"\"") + scripts.arg(quotedUser) + QStringLiteral("\"\"");
    };
    row("plain", QStringLiteral("bob"), QStringLiteral("bob"));
    row("blank", QStringLiteral("Bob Smith"), QStringLiteral("Bob Smith"));
    row("ampersand", QStringLiteral("R&D"), QStringLiteral("R^&D"));
    // The percent is put between quotes so that it is followed by a quote and cannot start a
    // variable name in either interpreter.
    row("percent", QStringLiteral("50%off"), QStringLiteral("50\"%\"off"));
    row("variable name", QStringLiteral("%USERNAME%"), QStringLiteral("\"%\"USERNAME\"%\""));
    row("caret", QStringLiteral("a^b"), QStringLiteral("a^^b"));
    row("parentheses", QStringLiteral("Bob (work)"), QStringLiteral("Bob ^(work^)"));
    row("non-ASCII letter", QStringLiteral("Zoë"), QStringLiteral("Zoë"));
    // Each rule applies independently within one path. Blanks and non-ASCII letters are never
    // changed.
    row("all together", QStringLiteral("R&D (50%) ^ Zoë"), QStringLiteral("R^&D ^(50\"%\"^) ^^ Zoë"));
}

void TstConsole::consoleLaunchArguments()
{
    QFETCH(QString, path);
    QFETCH(QString, quotedPath);

    const QString arguments = vantrel::consoleLaunchArguments(path);
    QCOMPARE(arguments, QStringLiteral("/c start \"\" cmd.exe /s /k ") + quotedPath);
    // Beyond the exact text, the arguments are run through both simulated interpreters, which must
    // hand back the original path.
    QCOMPARE(batchRunBySecondInterpreter(arguments), path);
}

void TstConsole::consoleNeedsNoDevice_data()
{
    QTest::addColumn<bool>("localAdb");
    QTest::newRow("bundled adb") << false;
    QTest::newRow("local adb") << true;
}

void TstConsole::consoleNeedsNoDevice()
{
    QFETCH(bool, localAdb);
    // ConsoleStandIn is built before the window and destroyed after it, so every launch made while
    // the window exists goes to the recording script.
    TestEnv env;
    ConsoleStandIn console;
    MainWindow window;
    if (localAdb)
        useLocalAdb(env);
    // Only log lines written after this point are compared.
    const int logStart = env.logLines().size();
    ModalAnswerer answers;

    // A DirectConnection runs the slot before this call returns. invokeMethod returns false if no
    // invokable slot has that name.
    QVERIFY(QMetaObject::invokeMethod(&window, "doConsole_clicked", Qt::DirectConnection));

    QCOMPARE(console.waitForLaunch(), launchOf(env, QStringLiteral("cpath.bat")));
    // No device is added, yet the console still starts. With local adb the file holds only echo
    // off.
    const QString expected = QStringLiteral("echo off\r\n") + (localAdb ? QString() : pathLine(env));
    QCOMPARE(fileBytes(scriptPath(env, QStringLiteral("cpath.bat"))), expected.toUtf8());
    QCOMPARE(logLinesSince(env, logStart), QStringList{QStringLiteral("detaching console process")});
    // Any dialog at all, such as a complaint about a missing device, would fail the test.
    QVERIFY(answers.shown().isEmpty());
}

void TstConsole::adbShell_data()
{
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("localAdb");
    QTest::addColumn<QString>("id");

    QTest::newRow("usb serial") << true << QStringLiteral("R58M123") << QString() << false << QStringLiteral("R58M123");
    // A network device with no port is given port 5555 in the id.
    QTest::newRow("network, empty port") << false << QStringLiteral("10.0.0.7") << QString() << false
                                         << QStringLiteral("10.0.0.7:5555");
    QTest::newRow("network, local adb") << false << QStringLiteral("10.0.0.7") << QStringLiteral("5556") << true
                                        << QStringLiteral("10.0.0.7:5556");
    // A serial with a blank reaches the batch line in quotes.
    QTest::newRow("usb serial with a blank") << true << QStringLiteral("R58 M123") << QString() << false
                                             << QStringLiteral("\"R58 M123\"");
}

void TstConsole::adbShell()
{
    QFETCH(bool, usb);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, localAdb);
    QFETCH(QString, id);

    TestEnv env;
    ConsoleStandIn console;
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Stick"), address, port, usb)));
    if (localAdb)
        useLocalAdb(env);
    const int logStart = env.logLines().size();
    ModalAnswerer answers;

    QVERIFY(QMetaObject::invokeMethod(&window, "adbshellButton_clicked", Qt::DirectConnection));

    QCOMPARE(console.waitForLaunch(), launchOf(env, QStringLiteral("shell.bat")));
    // The id follows -s exactly as batchArg quotes it.
    const QString expected = QStringLiteral("echo off\r\n") + (localAdb ? QString() : pathLine(env)) + shellLine(id);
    QCOMPARE(fileBytes(scriptPath(env, QStringLiteral("shell.bat"))), expected.toUtf8());
    // The stored port field, not the one adb is given.
    QCOMPARE(logLinesSince(env, logStart),
             (QStringList{QStringLiteral("detaching console process"), address + QLatin1Char(':') + port}));
    // The slot must reach the launch without showing any dialog.
    QVERIFY(answers.shown().isEmpty());
}

void TstConsole::scrcpy_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<QString>("savedFile");  // content of "scrcpy.txt"; null: none
    QTest::addColumn<QString>("flag5");
    QTest::addColumn<QString>("answer");     // "clear-ok", "cancel" or empty: no dialog
    QTest::addColumn<QString>("prefill");
    QTest::addColumn<QString>("arguments");  // null: nothing written or started
    QTest::addColumn<QString>("escaped");    // the arguments as line 2 holds them

    // none is a null QString. A null arguments value means nothing was written or started. An
    // empty literal means the launch went ahead with no arguments.
    const QString none;
    QTest::newRow("prompt off, device arguments")
        << false << none << QStringLiteral("--max-size 1024") << QString() << QString()
        << QStringLiteral("--max-size 1024") << QStringLiteral("--max-size 1024");
    // The saved line is no launch of this record's (tst_console::scrcpyArgumentsOfItsOwnRecord).
    QTest::newRow("prompt off, a saved line of another launch")
        << false << QStringLiteral("--old\r\n--bit-rate 2M\r\n") << QString() << QString() << QString()
        << QStringLiteral("") << QStringLiteral("");
    // The device's own arguments win over the saved file.
    QTest::newRow("prompt off, device arguments before saved ones")
        << false << QStringLiteral("--bit-rate 2M\r\n") << QStringLiteral("-f") << QString() << QString()
        << QStringLiteral("-f") << QStringLiteral("-f");
    // The dialog opens prefilled with the device's arguments. Clear empties them, so the launch
    // has an empty argument line.
    QTest::newRow("prompt on, Clear then OK")
        << true << none << QStringLiteral("--turn-screen-off") << QStringLiteral("clear-ok")
        << QStringLiteral("--turn-screen-off") << QStringLiteral("") << QStringLiteral("");
    // Cancel must leave the saved file exactly as it was.
    QTest::newRow("prompt on, Cancel")
        << true << QStringLiteral("--bit-rate 2M\r\n") << QString() << QStringLiteral("cancel")
        << QStringLiteral("") << none << none;
    // The batch line gets the escaped form, while scrcpy.txt keeps the raw text.
    QTest::newRow("interpreter characters")
        << false << none << QStringLiteral("--window-title a&b|c<d>e^f%g% & calc") << QString() << QString()
        << QStringLiteral("--window-title a&b|c<d>e^f%g% & calc")
        << QStringLiteral("--window-title a^&b^|c^<d^>e^^f%%g%% ^& calc");
}

void TstConsole::scrcpy()
{
    QFETCH(bool, ask);
    QFETCH(QString, savedFile);
    QFETCH(QString, flag5);
    QFETCH(QString, answer);
    QFETCH(QString, prefill);
    QFETCH(QString, arguments);
    QFETCH(QString, escaped);

    TestEnv env;
    ConsoleStandIn console;
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Stick"), QStringLiteral("10.0.0.7"), QString(),
                                                 false, flag5)));
    // The key's value decides whether the arguments dialog is shown.
    setConfig(env, QStringLiteral("scrcpy"), ask);
    // isNull, not isEmpty, tells "no file" apart from a file that exists but is empty.
    if (!savedFile.isNull())
        env.writeFile(scriptPath(env, QStringLiteral("scrcpy.txt")), savedFile.toUtf8());
    const int logStart = env.logLines().size();

    QString shownPrefill;
    ModalAnswerer answers;
    if (!answer.isEmpty()) {
        // The prefill is read before any button is pressed. Once Clear has been pressed, the field
        // would show something else.
        answers.expect(ModalAnswerer::run([&shownPrefill, answer](QWidget *dialog) {
            shownPrefill = dialog->findChild<QLineEdit *>(QStringLiteral("scpargs"))->text();
            if (answer == QLatin1String("clear-ok")) {
                ModalAnswerer::pressText(QStringLiteral("Clear"))(dialog);
                ModalAnswerer::pressText(QStringLiteral("OK"))(dialog);
            } else {
                ModalAnswerer::pressText(QStringLiteral("Cancel"))(dialog);
            }
        }));
    }

    QVERIFY(QMetaObject::invokeMethod(&window, "scpyButton_clicked", Qt::DirectConnection));

    QCOMPARE(answers.shown().size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty()) {
        QCOMPARE(answers.shown().first().title, QStringLiteral("ScrCpy"));
        QCOMPARE(shownPrefill, prefill);
    }
    // Both log lines appear even when the dialog is cancelled.
    QCOMPARE(logLinesSince(env, logStart), (QStringList{QStringLiteral("starting scrcpy function"),
                                                         QStringLiteral("detaching scrcpy console process")}));
    const QString bat = scriptPath(env, QStringLiteral("scrcpy.bat"));
    if (arguments.isNull()) {
        // Nothing is expected, so the check waits for the probe's record rather than for a launch
        // that should never come.
        QCOMPARE(console.launchesBeforeProbe(), QList<QStringList>());
        QVERIFY(!QFile::exists(bat));
        QCOMPARE(fileBytes(scriptPath(env, QStringLiteral("scrcpy.txt"))), savedFile.toUtf8());
        return;
    }
    QCOMPARE(console.waitForLaunch(), launchOf(env, QStringLiteral("scrcpy.bat")));
    // scrcpy.bat has no echo off line, and the default port 5555 is added. A blank always follows
    // the id, so empty arguments leave the line ending in "5555 ".
    const QString expected = QStringLiteral("set PATH=%PATH%;") + env.appDir() + QStringLiteral("/adbfiles/;")
                             + env.appDir() + QStringLiteral("/adbfiles/scrcpy/;\r\n")
                             + QStringLiteral("scrcpy.exe -s 10.0.0.7:5555 ") + escaped + QStringLiteral("\r\n");
    QCOMPARE(fileBytes(bat), expected.toUtf8());
    // The saved file holds the unescaped arguments followed by CRLF.
    QCOMPARE(fileBytes(scriptPath(env, QStringLiteral("scrcpy.txt"))), (arguments + QStringLiteral("\r\n")).toUtf8());
}

void TstConsole::scrcpyArgumentsCarriedToNextLaunch()
{
    TestEnv env;
    ConsoleStandIn console;
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Stick"), QStringLiteral("10.0.0.7"))));
    setConfig(env, QStringLiteral("scrcpy"), true);

    QString secondPrefill;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        // The typed text replaces whatever prefill the field had before OK is pressed.
        dialog->findChild<QLineEdit *>(QStringLiteral("scpargs"))->setText(QStringLiteral("--fullscreen"));
        ModalAnswerer::pressText(QStringLiteral("OK"))(dialog);
    }));
    answers.expect(ModalAnswerer::run([&secondPrefill](QWidget *dialog) {
        secondPrefill = dialog->findChild<QLineEdit *>(QStringLiteral("scpargs"))->text();
        ModalAnswerer::pressText(QStringLiteral("Cancel"))(dialog);
    }));

    QVERIFY(QMetaObject::invokeMethod(&window, "scpyButton_clicked", Qt::DirectConnection));
    // The first launch's record is taken here. The probe at the end therefore counts only launches
    // made by the second, cancelled click.
    QCOMPARE(console.waitForLaunch(), launchOf(env, QStringLiteral("scrcpy.bat")));
    QVERIFY(QMetaObject::invokeMethod(&window, "scpyButton_clicked", Qt::DirectConnection));

    QCOMPARE(answers.shown().size(), 2);
    // The second dialog opens with what was typed for the first launch, even though the device
    // itself has no arguments.
    QCOMPARE(secondPrefill, QStringLiteral("--fullscreen"));
    QCOMPARE(console.launchesBeforeProbe(), QList<QStringList>());
}

void TstConsole::scrcpyArgumentsOfItsOwnRecord_data()
{
    QTest::addColumn<bool>("ask");
    QTest::newRow("prompt off") << false;
    QTest::newRow("prompt on, accepted as shown") << true;
}

// Living mirrors with its own arguments, then Bedroom, which has none, and
// then Living again.
void TstConsole::scrcpyArgumentsOfItsOwnRecord()
{
    QFETCH(bool, ask);
    TestEnv env;
    ConsoleStandIn console;
    MainWindow window;
    const QString living = QStringLiteral("--record=C:/Videos/living.mp4 --turn-screen-off");
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Living"), QStringLiteral("10.0.0.7"), QString(),
                                                 false, living)));
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Bedroom"), QStringLiteral("10.0.0.8"))));
    setConfig(env, QStringLiteral("scrcpy"), ask);

    QStringList prefills;
    ModalAnswerer answers;
    // Handlers are queued only when the prompt is on: one for each of the three clicks, each
    // answered in order.
    for (int i = 0; ask && i < 3; ++i) {
        answers.expect(ModalAnswerer::run([&prefills](QWidget *dialog) {
            prefills << dialog->findChild<QLineEdit *>(QStringLiteral("scpargs"))->text();
            ModalAnswerer::pressText(QStringLiteral("OK"))(dialog);
        }));
    }
    const QString bat = scriptPath(env, QStringLiteral("scrcpy.bat"));
    QStringList lines;
    for (const auto &record : {qMakePair(QStringLiteral("Living"), QStringLiteral("10.0.0.7")),
                               qMakePair(QStringLiteral("Bedroom"), QStringLiteral("10.0.0.8")),
                               qMakePair(QStringLiteral("Living"), QStringLiteral("10.0.0.7"))}) {
        const int row = rowOf(window, record.first);
        // Before each click, the row's status cell is set to Connected and the row is made
        // current, so the click applies to that device.
        window.deviceTable->item(row, 2)->setText(QStringLiteral("Connected"));
        window.deviceTable->setCurrentCell(row, 0);
        QVERIFY(QMetaObject::invokeMethod(&window, "scpyButton_clicked", Qt::DirectConnection));
        QCOMPARE(console.waitForLaunch(), launchOf(env, QStringLiteral("scrcpy.bat")));
        // Section 1 is the second CRLF-separated line. With ASCII-only folders that is the
        // scrcpy.exe line, because the set PATH line comes first.
        lines << QString::fromUtf8(fileBytes(bat)).section(QStringLiteral("\r\n"), 1, 1);
    }
    const QString livingLine = QStringLiteral("scrcpy.exe -s 10.0.0.7:5555 ") + living;
    // Bedroom's line ends with the blank after its id. Living's arguments come back on the third
    // launch, even though Bedroom's empty launch happened in between.
    QCOMPARE(lines, (QStringList{livingLine, QStringLiteral("scrcpy.exe -s 10.0.0.8:5555 "), livingLine}));
    if (ask)
        QCOMPARE(prefills, (QStringList{living, QString(), living}));
}

void TstConsole::unwritableFileStartsNothing_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");

    QTest::newRow("cpath.bat") << "doConsole_clicked" << "cpath.bat" << "Error creating bat file!";
    QTest::newRow("shell.bat") << "adbshellButton_clicked" << "shell.bat" << "Error creating bat file!";
    // The scrcpy slot writes scrcpy.txt before scrcpy.bat, so each of the two files gets its own
    // row.
    QTest::newRow("scrcpy.txt") << "scpyButton_clicked" << "scrcpy.txt" << "Error saving arguments!";
    QTest::newRow("scrcpy.bat") << "scpyButton_clicked" << "scrcpy.bat" << "Error creating bat file!";
}

void TstConsole::unwritableFileStartsNothing()
{
    QFETCH(QString, slot);
    QFETCH(QString, file);
    QFETCH(QString, text);

    TestEnv env;
    ConsoleStandIn console;
    MainWindow window;
    QVERIFY(addConnectedDevice(window, DeviceRow(QStringLiteral("Stick"), QStringLiteral("10.0.0.7"))));
    setConfig(env, QStringLiteral("scrcpy"), false);
    // A folder in the file's place cannot be opened for writing, not even by root.
    QVERIFY(QDir().mkpath(scriptPath(env, file)));
    const int logStart = env.logLines().size();
    // The folder in place of "scrcpy.txt" cannot be read either: that is told first.
    const bool unreadable = file == QLatin1String("scrcpy.txt");
    ModalAnswerer answers;
    if (unreadable)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    // invokeMethod takes the slot name as a Latin-1 C string.
    QVERIFY(QMetaObject::invokeMethod(&window, slot.toLatin1().constData(), Qt::DirectConnection));

    QCOMPARE(answers.shown().size(), unreadable ? 2 : 1);
    if (unreadable) {
        QCOMPARE(answers.shown().first().icon, QMessageBox::Information);
        QCOMPARE(answers.shown().first().title, QStringLiteral("error"));
    }
    const ShownDialog box = answers.shown().last();
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The error box has no title; the file is named only in the log.
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    // Only the last log line is checked, because the read failure may log lines of its own before
    // it.
    QCOMPARE(logLinesSince(env, logStart).last(), QStringLiteral("error creating ") + file + QLatin1Char('!'));
    // A failed write must stop the slot before any console is started.
    QCOMPARE(console.launchesBeforeProbe(), QList<QStringList>());
}

void TstConsole::argumentsDialogForm()
{
    scpDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ScrCpy"));
    // The dialog's size is fixed and checked exactly.
    QCOMPARE(dialog.size(), QSize(370, 146));
    QVERIFY(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto *args = dialog.findChild<QLineEdit *>(QStringLiteral("scpargs"));
    QVERIFY(args);
    // The tooltip text, including its doubled blanks and its trailing blank, is compared exactly.
    QCOMPARE(args->toolTip(), QStringLiteral("Enter any arguments for ScrCpy. To see valid arguments, enter  "
                                             "\"scrcpy --help\"  from the command-line. "));
    // Clear empties the field (the arguments reach the batch file through it: scrcpy()).
    args->setText(QStringLiteral("-f"));
    // The button named pushButton is the one scrcpy presses as Clear; clicking it must empty the
    // field.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QCOMPARE(args->text(), QString());
    // With autoDefault off, neither button becomes the dialog's default when it gets focus. Enter
    // therefore does not trigger Cancel or Clear.
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->autoDefault());
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->autoDefault());
}

// QTEST_MAIN sets up the application object and runs every test slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstConsole)
#include "tst_console.moc"
