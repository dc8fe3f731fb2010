// Core services: records, the adb prefix, the runners, quoting and the device
// queries.
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "shellcheck.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QVariant>

namespace {

// Returns every log line that contains piece anywhere, in log order. A line is kept once even if
// piece occurs in it twice. The list is empty when no line matches.
QStringList logLinesWith(const TestEnv &env, const QString &piece)
{
    QStringList found;
    for (const QString &line : env.logLines())
        if (line.contains(piece))
            found.append(line);
    return found;
}

// Rules for the scoped-storage probe: the API level, the two touches and the
// mode of /sdcard/.
void scopedScenario(TestEnv &env, const QString &api, bool primaryDenied, bool sharedDenied, bool worldWritable)
{
    // The API level is answered with a trailing newline, so the probe has to cope with a line end
    // after the number.
    env.addRule(QStringLiteral("getprop ro.build.version.sdk"), api + QLatin1Char('\n'));
    // Adds one rule for a touch command. A denied touch answers with a Permission denied line on
    // stderr and exit code 1. An allowed touch keeps FakeAdbRule's own field values.
    auto touch = [&](const QString &pattern, bool denied) {
        FakeAdbRule rule;
        rule.match = pattern;
        if (denied) {
            rule.stderrText = QStringLiteral("touch: '/sdcard/x': Permission denied\n");
            rule.exitCode = 1;
        }
        env.addRule(rule);
    };
    // Both existence checks answer absent, so the probe treats each test file as its own and may
    // remove it after a successful touch.
    env.addRule(QStringLiteral("then echo present; else echo absent"), QStringLiteral("absent\n"));
    touch(QStringLiteral("touch /sdcard/Android/data/org.xbmc.kodi/files/test.txt"), primaryDenied);
    touch(QStringLiteral("touch /sdcard/DCIM/test.txt"), sharedDenied);
    // Only the permission letters differ between the two answers: drwxrwxrwx is world-writable,
    // drwxrwx--x is not.
    env.addRule(QStringLiteral("ls -ld /sdcard/"),
                (worldWritable ? QStringLiteral("drwxrwxrwx") : QStringLiteral("drwxrwx--x"))
                    + QStringLiteral(" 2 root sdcard_rw 4096 2024-01-01 00:00 /sdcard/\n"));
}

// The network record "tv" on 10.0.0.9, selected, for the scoped-storage probe.
bool selectProbedDevice(MainWindow &window)
{
    // Reports failure through its return value instead of QVERIFY, because QVERIFY's early return
    // only fits functions that return void.
    if (addDeviceRow(QStringLiteral("tv"), QStringLiteral("10.0.0.9"), QString(), false).toInt() <= 0)
        return false;
    // The table is reloaded from the database so the new row appears, and it is then selected.
    // getadb and the probes read the current row.
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("tv"));
    return true;
}

} // namespace

// Each private slot is a test that QTest runs. A slot named X_data supplies the rows that X reads
// through QFETCH, and each row runs X once in a fresh TestEnv.
class TstCore : public QObject
{
    Q_OBJECT

private slots:
    void adbPrefixForRecords_data();
    void adbPrefixForRecords();
    void awkwardDescriptionsFindExactlyTheirRow_data();
    void awkwardDescriptionsFindExactlyTheirRow();
    void missingAndNullColumnsGiveTheirDefaults();
    void localAdbSwitchesAtTheNextCommand();
    void adbPathIsOneArgument_data();
    void adbPathIsOneArgument();
    void programInAFolderWithABlankRunsAdb();
    void cleanPathForm_data();
    void cleanPathForm();
    void localFileNames_data();
    void localFileNames();
    void splitCommandLine_data();
    void splitCommandLine();
    void quotedWordsReachTheShellUnchanged_data();
    void quotedWordsReachTheShellUnchanged();
    void runnersJudgeStartAndExitCode();
    void finishProof_data();
    void finishProof();
    void adbTransferJudgedByItsOwnLines_data();
    void adbTransferJudgedByItsOwnLines();
    void outputStopsAtTheFirstZeroByte();
    void boxesShowTheirTextAsItIs_data();
    void boxesShowTheirTextAsItIs();
    void overlappingLongJobs_data();
    void overlappingLongJobs();
    void progressTickWrapsAfterHundred();
    void androidRelease_data();
    void androidRelease();
    void isPackageMatchesAnywhere();
    void scopedStorageDecision_data();
    void scopedStorageDecision();
    void scopedStorageWithHangingGetprop();
    void scopedStorageOddAnswers_data();
    void scopedStorageOddAnswers();
};

// Shapes of device records and the device id that getadb must put after -s. A USB record ignores
// the port, a network record falls back to port 5555, surrounding blanks are dropped, and a serial
// with inner blanks is quoted.
void TstCore::adbPrefixForRecords_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("deviceId");
    // Even with a port stored, a USB record is addressed by its serial alone.
    QTest::newRow("usb keeps no port") << QStringLiteral("G070VM1234") << QStringLiteral("5555") << true
                                       << QStringLiteral("G070VM1234");
    QTest::newRow("empty port") << QStringLiteral("192.168.1.20") << QString() << false
                                << QStringLiteral("192.168.1.20:5555");
    QTest::newRow("own port") << QStringLiteral("10.0.0.7") << QStringLiteral("5037") << false
                              << QStringLiteral("10.0.0.7:5037");
    // Pasted blanks are no part of the address adb knows.
    QTest::newRow("address with blanks around") << QStringLiteral(" 10.0.0.7 ") << QString() << false
                                                << QStringLiteral("10.0.0.7:5555");
    // The trailing blank is trimmed, so no quotes are needed.
    QTest::newRow("serial with a trailing blank") << QStringLiteral("G070VM1234 ") << QString() << true
                                                  << QStringLiteral("G070VM1234");
    // A serial typed with blanks must not become further adb arguments.
    QTest::newRow("serial with a blank") << QStringLiteral("x shell reboot") << QString() << true
                                         << QStringLiteral("\"x shell reboot\"");
}

void TstCore::adbPrefixForRecords()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, usb);
    QFETCH(QString, deviceId);

    TestEnv env;
    MainWindow window;
    QVERIFY(addDeviceRow(QStringLiteral("Living room"), address, port, usb).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("Living room"));
    QCOMPARE(window.getadb(), env.adbPath() + QStringLiteral(" -s ") + deviceId);
    // Three arguments are adb, -s and the id. A quoted serial like "x shell reboot" stays one
    // argument instead of adding shell and reboot.
    QCOMPARE(vantrel::splitCommandLine(window.getadb()).size(), 3);

    // A row whose description has no record names no device: the default
    // record's prefix would reach whatever device adb picks.
    window.deviceTable->item(window.deviceTable->currentRow(), 0)->setText(QStringLiteral("gone"));
    // The answerer is set up before getadb so the critical box it raises is pressed instead of
    // blocking the test.
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // Renaming the cell changes only the table, not the database. The lookup by description finds
    // no record, so getadb returns the text error.
    QCOMPARE(window.getadb(), QStringLiteral("error"));
    QCOMPARE(shownBoxes(answers),
             QStringList{boxLine(QMessageBox::Critical, QString(), QStringLiteral("Device record not found: gone"))});
}

// Descriptions that carry quotes, SQL syntax, a column name or non-ASCII text. Each must be
// matched as plain data.
void TstCore::awkwardDescriptionsFindExactlyTheirRow_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("double quote") << QStringLiteral("Box \"A\"");
    QTest::newRow("apostrophe") << QStringLiteral("Tom's stick");
    QTest::newRow("semicolon") << QStringLiteral("x'; DROP TABLE device; --");
    QTest::newRow("column name") << QStringLiteral("daddr");
    QTest::newRow("non-ASCII") << QStringLiteral("Télé du salon");
}

void TstCore::awkwardDescriptionsFindExactlyTheirRow()
{
    QFETCH(QString, description);
    TestEnv env;
    MainWindow window;
    // A second row exists so that a lookup or delete that matched too widely would show up in the
    // results.
    QVERIFY(addDeviceRow(QStringLiteral("other"), QStringLiteral("10.0.0.1"), QString(), false).toInt() > 0);
    const int id = addDeviceRow(description, QStringLiteral("10.0.0.2"), QStringLiteral("5556"), false).toInt();
    QVERIFY(id > 0);

    const DeviceRecord record = window.loadDeviceRecord(description);
    QCOMPARE(record.Id, id);
    QCOMPARE(record.description, description);
    QCOMPARE(record.daddr, QStringLiteral("10.0.0.2"));

    // Only the row with this exact description may go. The query then lists the descriptions left,
    // which must be just "other".
    window.deleteRecord(description);
    QSqlQuery count(QStringLiteral("SELECT description FROM device"));
    QStringList left;
    while (count.next())
        left.append(count.value(0).toString());
    QCOMPARE(left, QStringList{QStringLiteral("other")});
}

// With no matching row, loadDeviceRecord returns fixed defaults: Id 0, the default package,
// /sdcard/ as data root, buffermode 1, files/.kodi and ostype "0".
void TstCore::missingAndNullColumnsGiveTheirDefaults()
{
    TestEnv env;
    MainWindow window;
    const DeviceRecord none = window.loadDeviceRecord(QStringLiteral("nobody"));
    QCOMPARE(none.Id, 0);
    QCOMPARE(none.xbmcpackage, QStringLiteral("org.xbmc.kodi"));
    QCOMPARE(none.data_root, QStringLiteral("/sdcard/"));
    QCOMPARE(none.buffermode, 1);
    QCOMPARE(none.filepath, QStringLiteral("files/.kodi"));
    QCOMPARE(none.ostype, QStringLiteral("0"));
    QVERIFY(none.daddr.isEmpty() && none.port.isEmpty() && !none.isusb && !none.disableroot);

    // A row that exists but leaves columns unset or NULL gives 0, an empty package and false.
    // These differ from the no-row defaults, so the values come from the row.
    QSqlQuery insert;
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO device (description, isusb) VALUES ('bare', NULL)")));
    const DeviceRecord bare = window.loadDeviceRecord(QStringLiteral("bare"));
    QCOMPARE(bare.buffermode, 0);
    QCOMPARE(bare.xbmcpackage, QString());
    QCOMPARE(bare.isusb, false);

    // A stored 1 in isusb and disableroot reads as true.
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO device (description, isusb, disableroot) VALUES ('usb', 1, 1)")));
    QVERIFY(window.loadDeviceRecord(QStringLiteral("usb")).isusb);
    QVERIFY(window.loadDeviceRecord(QStringLiteral("usb")).disableroot);
}

// adbPath rereads the config on every call, so a change takes effect at the next command. The test
// never restarts the window.
void TstCore::localAdbSwitchesAtTheNextCommand()
{
    TestEnv env;
    MainWindow window;
    const QString own = env.home() + QStringLiteral("/platform-tools");
    QVERIFY(QDir().mkpath(own));
    const QString config = env.configPath();

    env.writeFile(config, QStringLiteral("{\"localadb\": \"%1\"}").arg(own).toUtf8());
    // The folder named in localadb is used only once it holds adb.exe. Until then the bundled adb
    // stays.
    QCOMPARE(adbPath(), env.adbPath()); // no adb.exe there yet

    QVERIFY(QFile::copy(env.adbPath(), own + QStringLiteral("/adb.exe")));
    QCOMPARE(adbPath(), own + QStringLiteral("/adb.exe"));
    // A trailing slash in the configured folder still yields exactly one slash before adb.exe.
    env.writeFile(config, QStringLiteral("{\"localadb\": \"%1/\"}").arg(own).toUtf8());
    QCOMPARE(adbPath(), own + QStringLiteral("/adb.exe"));

    // A non-string localadb value, or a file that is not JSON, falls back to the bundled adb
    // without an error.
    env.writeFile(config, QByteArray("{\"localadb\": 7}"));
    QCOMPARE(adbPath(), env.adbPath());
    env.writeFile(config, QByteArray("not json"));
    QCOMPARE(adbPath(), env.adbPath());
}

// Four rows cross an app folder with or without a blank against the bundled or a local adb.
// Quoting depends only on the path actually chosen. For example, a blank app folder with a plain
// local folder needs no quotes.
void TstCore::adbPathIsOneArgument_data()
{
    QTest::addColumn<bool>("blankAppFolder");
    QTest::addColumn<QString>("localFolder"); // below home; empty: the bundled adb
    QTest::addColumn<bool>("quoted");

    QTest::newRow("bundled, plain folder") << false << QString() << false;
    QTest::newRow("bundled, folder with a blank") << true << QString() << true;
    QTest::newRow("local, plain folder") << true << QStringLiteral("platform-tools") << false;
    QTest::newRow("local, folder with a blank") << false << QStringLiteral("Program Files/platform tools") << true;
}

void TstCore::adbPathIsOneArgument()
{
    QFETCH(bool, blankAppFolder);
    QFETCH(QString, localFolder);
    QFETCH(bool, quoted);

    TestEnv env(TestEnv::Start::NoUpdateCheck,
                blankAppFolder ? TestEnv::AppFolder::WithBlank : TestEnv::AppFolder::Plain);
    MainWindow window;
    QString adb = env.adbPath();
    // A local adb is a copy of the fake adb placed under home, and the config points at its
    // folder.
    if (!localFolder.isEmpty()) {
        const QString folder = env.home() + QLatin1Char('/') + localFolder;
        QVERIFY(QDir().mkpath(folder));
        adb = folder + QStringLiteral("/adb.exe");
        QVERIFY(QFile::copy(env.adbPath(), adb));
        env.writeFile(env.configPath(),
                      QStringLiteral("{\"localadb\": \"%1\"}").arg(folder).toUtf8());
    }

    // Ordinary paths stay exactly as they were; a blank gets the quotes.
    QCOMPARE(adbPath(), quoted ? vantrel::quoteArg(adb) : adb);
    // Splitting the command line gives back the bare path however it was quoted, so the runner
    // starts the right program.
    QCOMPARE(vantrel::splitCommandLine(adbPath() + QStringLiteral(" devices")),
             (QStringList{adb, QStringLiteral("devices")}));
    QVERIFY(addDeviceRow(QStringLiteral("tv"), QStringLiteral("10.0.0.9"), QString(), false).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("tv"));
    // The device prefix is built on adbPath, so it carries the same quoting; the network record
    // gets the default port 5555.
    QCOMPARE(window.getadb(), adbPath() + QStringLiteral(" -s 10.0.0.9:5555"));
    QCOMPARE(vantrel::splitCommandLine(window.getadb()).first(), adb);
}

void TstCore::programInAFolderWithABlankRunsAdb()
{
    // Runs the app from a folder with a blank and checks that a real connect goes through the
    // quoted adb.
    TestEnv env(TestEnv::Start::NoUpdateCheck, TestEnv::AppFolder::WithBlank);
    QVERIFY(env.appDir().contains(QLatin1Char(' ')));
    env.addRule(QStringLiteral("^connect "), QStringLiteral("connected to 10.0.0.9:5555\n"));
    env.addRule(QStringLiteral("get-state$"), QStringLiteral("device\n"));
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("11\n"));
    MainWindow window;
    QVERIFY(addDeviceRow(QStringLiteral("tv"), QStringLiteral("10.0.0.9"), QString(), false).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("tv"));
    // Commands from setting up the window are dropped, so only the connect and quit sequence is
    // compared below.
    env.clearAdbRuns();
    ModalAnswerer answers; // "Unable to connect" would be the only box

    // The slot is called by name on this thread. DirectConnection makes it finish before the next
    // line.
    QVERIFY(QMetaObject::invokeMethod(&window, "connButton_clicked", Qt::DirectConnection));
    QVERIFY(answers.shown().isEmpty());
    QCOMPARE(window.deviceTable->item(window.deviceTable->currentRow(), 2)->text(), QStringLiteral("Connected"));
    // Quitting adds kill-server as the last adb command.
    QVERIFY(QMetaObject::invokeMethod(&window, "onApplicationQuit", Qt::DirectConnection));

    // The exact order matters: connect, then get-state, then the version query, each later one
    // addressed with -s.
    QCOMPARE(env.adbCommands(), (QStringList{QStringLiteral("connect 10.0.0.9:5555"),
                                             QStringLiteral("-s 10.0.0.9:5555 get-state"),
                                             QStringLiteral("-s 10.0.0.9:5555 shell getprop ro.build.version.release"),
                                             QStringLiteral("kill-server")}));
    // The connect asked for the Android version through the adb prefix.
    QVERIFY(env.logLines().contains(QStringLiteral("Android version: 11")));
    // The logged command line shows the adb path quoted and the connect address wrapped in double
    // quotes.
    QVERIFY(env.logLines().contains(vantrel::quoteArg(env.adbPath()) + QStringLiteral(" connect \"10.0.0.9:5555\"")));
}

// Cases for cleanPathForm. Backslashes become slashes, a trailing slash is dropped, the long-path
// prefix is removed, and . and .. are resolved with doubled slashes collapsed. A drive root keeps
// its slash.
void TstCore::cleanPathForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clean");
    QTest::newRow("backslashes") << QStringLiteral("C:\\Users\\me\\vantrel\\") << QStringLiteral("C:/Users/me/vantrel");
    QTest::newRow("long-path prefix") << QStringLiteral("\\\\?\\C:\\tools") << QStringLiteral("C:/tools");
    QTest::newRow("dots") << QStringLiteral("/opt/./a/../b//adbfiles/") << QStringLiteral("/opt/b/adbfiles");
    QTest::newRow("drive root") << QStringLiteral("D:\\") << QStringLiteral("D:/");
}

void TstCore::cleanPathForm()
{
    QFETCH(QString, path);
    QFETCH(QString, clean);
    // The leading :: picks the free function; without it the name would resolve to this slot,
    // which has the same name.
    QCOMPARE(::cleanPathForm(path), clean);
}

// Each name is judged by two rules: whether Windows can hold it, and whether the other hosts can.
void TstCore::localFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("windows");    // Windows can hold it
    QTest::addColumn<bool>("elsewhere");  // the other hosts can
    // These are accepted everywhere, including names that only resemble reserved device names,
    // such as CONSOLE, COM10, COM0, LPT, xNUL and con-fig.
    for (const char *plain : {"report.txt", "two words", "it's $HOME; `id`", ".hidden", "a.b.c", "CONSOLE",
                              "COM10", "COM0", "LPT", "xNUL", "nul_x.txt", "con-fig"})
        QTest::newRow(plain) << QString::fromUtf8(plain) << true << true;
    QTest::newRow("beyond ASCII") << QStringLiteral("Gr\u00fc\u00dfe \u041f\u0440\u0438\u0432\u0435\u0442.txt") << true
                                  << true;
    // Characters Windows forbids in a name, such as a:b.txt, are refused there but accepted on
    // other hosts.
    for (const char *c : {"\\", ":", "*", "?", "\"", "<", ">", "|"}) {
        const QString name = QStringLiteral("a") + QLatin1String(c) + QStringLiteral("b.txt");
        QTest::newRow(qPrintable(name)) << name << false << true;
    }
    // A slash separates folders on every host, so a/b is refused everywhere, as are the empty
    // name, "." and "..".
    QTest::newRow("slash") << QStringLiteral("a/b") << false << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false << true;
    QTest::newRow("control character") << QStringLiteral("a\x01b") << false << true;
    QTest::newRow("line feed") << QStringLiteral("line\nfeed") << false << true;
    // A trailing dot or blank is refused only by the Windows rule.
    QTest::newRow("ends with a dot") << QStringLiteral("notes.") << false << true;
    QTest::newRow("ends with a blank") << QStringLiteral("notes ") << false << true;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("dot") << QStringLiteral(".") << false << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false << false;
    // Device names, whatever their case and extension: what is written goes nowhere.
    for (const char *device : {"CON", "con", "Prn.txt", "aux.tar.gz", "NUL", "nul.txt", "CON .txt", "COM1", "com9.log",
                               "LPT1", "lpt5.txt", "COM\xc2\xb9", "lpt\xc2\xb3.txt"})
        QTest::newRow(device) << QString::fromUtf8(device) << false << true;
}

void TstCore::localFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, windows);
    QFETCH(bool, elsewhere);
    // isWindowsFileName is checked on every host. hostAcceptsFileName must follow the rule of the
    // host the test was built for.
    QCOMPARE(vantrel::isWindowsFileName(name), windows);
#ifdef Q_OS_WIN
    QCOMPARE(vantrel::hostAcceptsFileName(name), windows);
#else
    QCOMPARE(vantrel::hostAcceptsFileName(name), elsewhere);
#endif
}

// Cases for splitCommandLine. Runs of blanks separate arguments and double quotes group blanks
// into one argument. A quoted "" yields an empty argument rather than vanishing.
void TstCore::splitCommandLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("blanks") << QStringLiteral("adb  -s 1.2.3.4:5555 shell ls")
                            << QStringList{"adb", "-s", "1.2.3.4:5555", "shell", "ls"};
    QTest::newRow("quoted run") << QStringLiteral("adb push \"C:/My Files/a.apk\" /sdcard/")
                                << QStringList{"adb", "push", "C:/My Files/a.apk", "/sdcard/"};
    // Trace: the quote opens, "say " is read, three quotes give one literal quote, then hi, three
    // more give another quote, and the last quote closes. The result is say "hi".
    QTest::newRow("tripled quote") << QStringLiteral("x \"say \"\"\"hi\"\"\"\"")
                                   << QStringList{"x", "say \"hi\""};
    // An empty line gives no arguments at all, not one empty argument.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("empty quoted argument") << QStringLiteral("adb -s \"\" shell ls")
                                           << QStringList{"adb", "-s", "", "shell", "ls"};
    QTest::newRow("empty quoted at the end") << QStringLiteral("adb pull /a \"\"") << QStringList{"adb", "pull", "/a", ""};
    // Five quotes: the first opens, the next three give one quote, and the fifth closes, so the
    // argument is a lone double quote.
    QTest::newRow("only a quote") << QStringLiteral("x \"\"\"\"\"") << QStringList{"x", "\""};
}

void TstCore::splitCommandLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, args);
    QCOMPARE(vantrel::splitCommandLine(line), args);
}

// shellWord wraps the text in single quotes. Each single quote inside becomes '\'' (close, escaped
// quote, reopen), so the device shell expands nothing.
void TstCore::quotedWordsReachTheShellUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");  // the device-shell word as the runner passes it
    QTest::newRow("blanks") << QStringLiteral("/sdcard/My Movies/a  b.mkv")
                            << QStringLiteral("'/sdcard/My Movies/a  b.mkv'");
    // Trace: Tom's becomes '/sdcard/Tom' then \' then 's', giving '/sdcard/Tom'\''s'.
    QTest::newRow("single quote") << QStringLiteral("/sdcard/Tom's") << QStringLiteral("'/sdcard/Tom'\\''s'");
    QTest::newRow("double quote") << QStringLiteral("/sdcard/say \"hi\"") << QStringLiteral("'/sdcard/say \"hi\"'");
    QTest::newRow("dollar") << QStringLiteral("/sdcard/$HOME and ${x}") << QStringLiteral("'/sdcard/$HOME and ${x}'");
    QTest::newRow("semicolon and ampersand") << QStringLiteral("/sdcard/a; rm -rf / & b")
                                             << QStringLiteral("'/sdcard/a; rm -rf / & b'");
    QTest::newRow("backquote") << QStringLiteral("/sdcard/`reboot`") << QStringLiteral("'/sdcard/`reboot`'");
    QTest::newRow("asterisk") << QStringLiteral("/sdcard/*") << QStringLiteral("'/sdcard/*'");
    QTest::newRow("line feed") << QStringLiteral("/sdcard/one\ntwo") << QStringLiteral("'/sdcard/one\ntwo'");
    QTest::newRow("non-ASCII") << QStringLiteral("/sdcard/Ünïcødé é") << QStringLiteral("'/sdcard/Ünïcødé é'");
    QTest::newRow("quotes together") << QStringLiteral("'\"'\"") << QStringLiteral("''\\''\"'\\''\"'");
}

void TstCore::quotedWordsReachTheShellUnchanged()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    // The runner keeps the shell word as one argument...
    const QStringList args = vantrel::splitCommandLine(QStringLiteral("adb shell ls ") + vantrel::shellWord(text));
    QCOMPARE(args.size(), 4);
    QCOMPARE(args[3], word);
    // ...adb joins the words after "shell" with blanks, and the device shell reads one word.
    QCOMPARE(shellWords(args.mid(2).join(QLatin1Char(' '))), (QStringList{QStringLiteral("ls"), text}));
    // A runner argument comes out as the text itself.
    QCOMPARE(vantrel::splitCommandLine(QStringLiteral("adb pull ") + vantrel::quoteArg(text)).value(2), text);
}

// The marker word proves a step finished only as the last line of output. LF, CRLF or no line end
// all count. A cut output, output after the word, the word inside a line or a partial word all
// fail. "before" is the output that precedes the word.
void TstCore::finishProof_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("proven");
    QTest::addColumn<QString>("before");
    const QString word = QStringLiteral("vantrel.step.finished");
    QTest::newRow("word alone") << word + QStringLiteral("\n") << true << QString();
    QTest::newRow("legacy pty") << word + QStringLiteral("\r\n") << true << QString();
    QTest::newRow("no line end") << word << true << QString();
    QTest::newRow("after output") << QStringLiteral("cp: warning\n") + word + QStringLiteral("\n") << true
                                  << QStringLiteral("cp: warning\n");
    QTest::newRow("cut: nothing") << QString() << false << QString();
    QTest::newRow("error after it") << word + QStringLiteral("\nerror: closed\n") << false << QString();
    QTest::newRow("inside a line") << QStringLiteral("x") + word + QStringLiteral("\n") << false << QString();
    QTest::newRow("only a part") << QStringLiteral("vantrel.step\n") << false << QString();
}

void TstCore::finishProof()
{
    QFETCH(QString, output);
    QFETCH(bool, proven);
    QFETCH(QString, before);
    // printed is preset and checked only when proven, so the unproven rows make no claim about
    // what finishProven writes there.
    QString printed = QStringLiteral("untouched");
    QCOMPARE(finishProven(output, &printed), proven);
    if (proven)
        QCOMPARE(printed, before);
    // The word reaches the device shell as a command of its own after &&.
    const QStringList args = vantrel::splitCommandLine(withFinishProof(QStringLiteral("adb shell cp -r 'a b' c")));
    QCOMPARE(args.mid(2).join(QLatin1Char(' ')), QStringLiteral("cp -r 'a b' c && echo vantrel.step.finished"));
}

// count is what adbTransferCount reads for the given verb: the number of files, or -1 when no
// matching count line exists. oneFile and the folder check combine the output with the exited
// flag.
void TstCore::adbTransferJudgedByItsOwnLines_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("exited");
    QTest::addColumn<bool>("pull");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("oneFile");
    // The rate text adb prints after a count line; rows with and without it must give the same
    // count.
    const QString rate = QStringLiteral(" 0.0 MB/s (11 bytes in 0.002s)\n");
    QTest::newRow("push") << QStringLiteral("small.txt: 1 file pushed, 0 skipped.") + rate << true << false << 1 << true;
    QTest::newRow("empty file pushed")
        << QStringLiteral("/tmp/x/empty.xml: 1 file pushed, 0 skipped.\n") << true << false << 1 << true;
    QTest::newRow("empty file pulled")
        << QStringLiteral("/sdcard/Download/empty-notes.txt: 1 file pulled, 0 skipped.\n") << true << true << 1 << true;
    QTest::newRow("folder pulled") << QStringLiteral("/sdcard/dir/./: 2 files pulled, 0 skipped.") + rate << true
                                   << true << 2 << false;
    QTest::newRow("older adb") << QStringLiteral("a.txt: 1 file pushed.") + rate << true << false << 1 << true;
    QTest::newRow("CR LF") << QStringLiteral("a.txt: 1 file pulled, 0 skipped.\r\n") << true << true << 1 << true;
    // The count line is present, so the count is 0, yet exited is false and the error line comes
    // first. Neither one file nor a folder counts as transferred.
    QTest::newRow("refused, bytes and all")
        << QStringLiteral("adb: error: failed to copy 'L' to '/system/x': remote couldn't create file: Read-only file "
                          "system\nL: 0 files pushed, 0 skipped. 0.0 MB/s (7 bytes in 0.001s)\n")
        << false << false << 0 << false;
    // An error line with no count line gives -1 even though exited is true.
    QTest::newRow("error line, exit 0") << QStringLiteral("error: closed\n") << true << true << -1 << false;
    QTest::newRow("cut: progress only") << QStringLiteral("[ 49%] /sdcard/big: 49%\n") << false << true << -1 << false;
    QTest::newRow("nothing at all") << QString() << true << false << -1 << false;
    // A pulled line does not count when judging a push, so the verb must match.
    QTest::newRow("the other verb") << QStringLiteral("a.txt: 1 file pulled, 0 skipped.\n") << true << false << -1
                                    << false;
    // Names hold any word: "error:", "bytes" or a whole count line of their own.
    QTest::newRow("error: in a name")
        << QStringLiteral("/sdcard/error: log.txt: 1 file pulled, 0 skipped.\n") << true << true << 1 << true;
    // The name holds a whole count line. The expected 0 shows the count is taken from the last
    // count line on the line, not the first match.
    QTest::newRow("count line in a name")
        << QStringLiteral("/sdcard/x: 1 file pulled, 0 skipped. y: 0 files pulled, 0 skipped.\n") << true << true << 0
        << false;
}

void TstCore::adbTransferJudgedByItsOwnLines()
{
    QFETCH(QString, output);
    QFETCH(bool, exited);
    QFETCH(bool, pull);
    QFETCH(int, count);
    QFETCH(bool, oneFile);
    const AdbTransfer kind = pull ? AdbTransfer::Pull : AdbTransfer::Push;
    QCOMPARE(adbTransferCount(output, kind), count);
    QCOMPARE(adbOneFileTransferred(output, exited, kind), oneFile);
    // A folder transfer succeeds exactly when adbTransferOk holds and a count line exists. A count
    // of 0 still passes.
    QCOMPARE(adbFolderTransferred(output, exited, kind), adbTransferOk(output, exited) && count >= 0);
}

// Fake commands: works prints to stdout with exit 0, fails prints with exit 3, and both writes to
// stdout and stderr.
void TstCore::runnersJudgeStartAndExitCode()
{
    TestEnv env;
    env.addRule(QStringLiteral("^fails$"), QStringLiteral("bad\n"), 3);
    env.addRule(QStringLiteral("^works$"), QStringLiteral("fine\n"));
    FakeAdbRule both;
    both.match = QStringLiteral("^both$");
    both.output = QStringLiteral("out\n");
    both.stderrText = QStringLiteral("err\n");
    env.addRule(both);

    // runProcess returns the output whatever the exit code. runProcessOk is true only for exit
    // code 0.
    QCOMPARE(runProcess(env.adbPath() + QStringLiteral(" works")), QStringLiteral("fine\n"));
    QVERIFY(runProcessOk(env.adbPath() + QStringLiteral(" works")));
    QVERIFY(!runProcessOk(env.adbPath() + QStringLiteral(" fails")));
    // stderr text comes back in the same string as stdout.
    QVERIFY(runProcess(env.adbPath() + QStringLiteral(" both")).contains(QLatin1String("err")));

    // A program that cannot start gives no output and is not a success.
    QCOMPARE(runProcess(QString()), QString());
    QVERIFY(!runProcessOk(QString()));
    QVERIFY(QDir().mkpath(env.home() + QStringLiteral("/with blank")));
    QVERIFY(QFile::copy(env.adbPath(), env.home() + QStringLiteral("/with blank/adb.exe")));
    const QString unquoted = env.home() + QStringLiteral("/with blank/adb.exe works");
    // Unquoted, the path splits at its blank, so the program named cannot start and the result is
    // empty and false. Quoting the path makes it run.
    QCOMPARE(runProcess(unquoted), QString());
    QVERIFY(!runProcessOk(unquoted));
    QVERIFY(runProcessOk(vantrel::quoteArg(env.home() + QStringLiteral("/with blank/adb.exe")) + QStringLiteral(" works")));

    // Output and judgement of one run together.
    bool ok = false;
    QCOMPARE(runProcess(env.adbPath() + QStringLiteral(" works"), &ok), QStringLiteral("fine\n"));
    QVERIFY(ok);
    QCOMPARE(runProcess(env.adbPath() + QStringLiteral(" fails"), &ok), QStringLiteral("bad\n"));
    QVERIFY(!ok);
    // ok is set to true first, to prove a failed start writes false rather than leaving the old
    // value.
    ok = true;
    QCOMPARE(runProcess(unquoted, &ok), QString());
    QVERIFY(!ok);
}

void TstCore::outputStopsAtTheFirstZeroByte()
{
    // The length 10 keeps the zero byte and the bytes after it in the array. decodeOutput must
    // return only the text before the zero.
    QCOMPARE(decodeOutput(QByteArray("caf\xc3\xa9\0rest", 10)), QStringLiteral("café"));
    QCOMPARE(decodeOutput(QByteArray()), QString());
}

// kind picks the Boxes function: 0 critical, 1 warning, 2 information, any other value question.
// buttons and pressed are StandardButton flags stored as ints.
void TstCore::boxesShowTheirTextAsItIs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<int>("icon");
    const int ok = QMessageBox::Ok;
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("critical") << 0 << ok << ok << QStringList{"OK"} << int(QMessageBox::Critical);
    QTest::newRow("warning") << 1 << ok << ok << QStringList{"OK"} << int(QMessageBox::Warning);
    QTest::newRow("information") << 2 << ok << ok << QStringList{"OK"} << int(QMessageBox::Information);
    QTest::newRow("question, No") << 3 << yesNo << int(QMessageBox::No) << QStringList{"Yes", "No"}
                                  << int(QMessageBox::Question);
    QTest::newRow("cancel only") << 0 << int(QMessageBox::Cancel) << int(QMessageBox::Cancel)
                                 << QStringList{"Cancel"} << int(QMessageBox::Critical);
}

// A name or value the device chose, tags and all, reaches the user as the
// characters it is: no markup rendered, no picture of the PC drawn.
void TstCore::boxesShowTheirTextAsItIs()
{
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(int, pressed);
    QFETCH(QStringList, buttonTexts);
    QFETCH(int, icon);
    // The text holds a bold tag and an image tag. The box must show them as literal characters.
    const QString text = QStringLiteral("File notes<b>bold<img src=x.png width=90>.txt already exists. Overwrite?");
    ModalAnswerer answers;
    // The press is queued before the box opens, so the modal box is answered and the call returns
    // that button.
    answers.expect(ModalAnswerer::press(QMessageBox::StandardButton(pressed)));
    const auto standard = QMessageBox::StandardButtons(buttons);
    QMessageBox::StandardButton result = QMessageBox::NoButton;
    switch (kind) {
    case 0: result = Boxes::critical(nullptr, QString(), text, standard); break;
    case 1: result = Boxes::warning(nullptr, QString(), text, standard); break;
    case 2: result = Boxes::information(nullptr, QString(), text, standard); break;
    default: result = Boxes::question(nullptr, QString(), text, standard); break;
    }
    QCOMPARE(int(result), pressed);
    // Exactly one box is shown per call. Its text, plain-text mode, button labels and icon are
    // then checked.
    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.text, text);
    QVERIFY(!box.rendersMarkup);
    QCOMPARE(box.buttons, buttonTexts);
    QCOMPARE(int(box.icon), icon);
}

// When the inner job has the same name as the outer, its end also clears the outer entry and hides
// the bar. With different names the outer stays listed and the bar stays shown, with the inner
// name still on the label.
void TstCore::overlappingLongJobs_data()
{
    QTest::addColumn<QString>("outerName");
    QTest::addColumn<QString>("innerName");
    QTest::addColumn<QStringList>("jobsAfterInner");
    QTest::addColumn<bool>("barShownAfterInner");
    QTest::addColumn<QString>("labelAfterInner");
    QTest::newRow("same name") << QStringLiteral("Backup") << QStringLiteral("Backup") << QStringList() << false
                               << QString();
    QTest::newRow("different names") << QStringLiteral("Backup") << QStringLiteral("Install")
                                     << QStringList{QStringLiteral("Backup")} << true << QStringLiteral("Install");
}

void TstCore::overlappingLongJobs()
{
    QFETCH(QString, outerName);
    QFETCH(QString, innerName);
    QFETCH(QStringList, jobsAfterInner);
    QFETCH(bool, barShownAfterInner);
    QFETCH(QString, labelAfterInner);

    TestEnv env;
    // Each rule holds its command under a name until release is called for that name, so the test
    // decides when each fake adb finishes.
    FakeAdbRule slow;
    slow.match = QStringLiteral("^slow$");
    slow.output = QStringLiteral("slow done\n");
    slow.hold = QStringLiteral("slow");
    env.addRule(slow);
    FakeAdbRule quick;
    quick.match = QStringLiteral("^quick$");
    quick.output = QStringLiteral("quick done\n");
    quick.hold = QStringLiteral("quick");
    env.addRule(quick);
    MainWindow window;

    // The inner job starts and ends while the outer one's adb is held.
    QStringList jobsDuringInner, jobsAfter;
    bool barAfter = true;
    QString labelAfter, innerOutput;
    // While slow is held, the inner job runs to completion, and its state is recorded before slow
    // is released. So the inner job starts and ends inside the outer one.
    env.whenHeld(QStringLiteral("slow"), [&] {
        env.whenHeld(QStringLiteral("quick"), [&] {
            // Taken while both commands are held: the jobs list is outer then inner, even when the
            // names are equal.
            jobsDuringInner = window.runningJobs;
            env.release(QStringLiteral("quick"));
        });
        innerOutput = window.RunLongProcess(env.adbPath() + QStringLiteral(" quick"), innerName);
        jobsAfter = window.runningJobs;
        barAfter = window.jobProgressBar->isVisible();
        labelAfter = window.jobLabel->text();
        env.release(QStringLiteral("slow"));
    });
    // The window is shown because QWidget::isVisible is false for a child of a hidden window.
    // Without this the bar could never read as shown.
    window.show();
    // This returns only after the callback above released slow.
    const QString outerOutput = window.RunLongProcess(env.adbPath() + QStringLiteral(" slow"), outerName);

    QCOMPARE(jobsDuringInner, (QStringList{outerName, innerName}));
    QCOMPARE(innerOutput, QStringLiteral("quick done\n"));
    QCOMPARE(jobsAfter, jobsAfterInner);
    QCOMPARE(barAfter, barShownAfterInner);
    QCOMPARE(labelAfter, labelAfterInner);
    QCOMPARE(outerOutput, QStringLiteral("slow done\n"));
    // Once both jobs end, the list is empty, the bar is hidden and reset to 0, and the label is
    // cleared.
    QVERIFY(window.runningJobs.isEmpty());
    QVERIFY(!window.jobProgressBar->isVisible());
    QCOMPARE(window.jobProgressBar->value(), 0);
    QCOMPARE(window.jobLabel->text(), QString());
    // Every job ends with a device listing.
    QCOMPARE(env.adbCommands().count(QStringLiteral("devices")), 2);
}

// Each TimerEvent advances the bar by one, and after 100 it starts again at 1: 99 becomes 100,
// then 1.
void TstCore::progressTickWrapsAfterHundred()
{
    TestEnv env;
    MainWindow window;
    window.jobProgressBar->setValue(99);
    QMetaObject::invokeMethod(&window, "TimerEvent", Qt::DirectConnection);
    QCOMPARE(window.jobProgressBar->value(), 100);
    QMetaObject::invokeMethod(&window, "TimerEvent", Qt::DirectConnection);
    QCOMPARE(window.jobProgressBar->value(), 1);
}

void TstCore::androidRelease_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("release");
    QTest::newRow("whole number") << QStringLiteral("10") << 10;
    QTest::newRow("line end") << QStringLiteral("11\r\n") << 11;
    QTest::newRow("dotted") << QStringLiteral("8.1.0\n") << 0;
    QTest::newRow("nothing") << QString() << 0;
}

void TstCore::androidRelease()
{
    QFETCH(QString, output);
    QFETCH(int, release);
    TestEnv env;
    env.addRule(QStringLiteral("getprop ro.build.version.release"), output);
    MainWindow window;
    QVERIFY(addDeviceRow(QStringLiteral("tv"), QStringLiteral("10.0.0.9"), QString(), false).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("tv"));
    QCOMPARE(window.getandroid(), release);
    // The query goes through the selected device's prefix and the shell.
    QCOMPARE(env.adbCommands().last(), QStringLiteral("-s 10.0.0.9:5555 shell getprop ro.build.version.release"));
}

// The fake answers every pm list packages query with the same line. is_package is true when the
// asked name appears anywhere in the output, so a longer package name containing it counts.
void TstCore::isPackageMatchesAnywhere()
{
    TestEnv env;
    env.addRule(QStringLiteral("pm list packages"), QStringLiteral("package:org.xbmc.kodi.nightly\n"));
    MainWindow window;
    QVERIFY(addDeviceRow(QStringLiteral("tv"), QStringLiteral("10.0.0.9"), QString(), false).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    selectRow(window, QStringLiteral("tv"));

    QVERIFY(window.is_package(QStringLiteral("org.xbmc.kodi")));
    // The package name reaches the device shell single-quoted.
    QCOMPARE(env.adbCommands().last(), QStringLiteral("-s 10.0.0.9:5555 shell pm list packages 'org.xbmc.kodi'"));
    // The second name does not appear in the fake output, so it is reported as not installed.
    QVERIFY(!window.is_package(QStringLiteral("com.semperpax.spmc16")));
    const QString prefix = env.adbPath() + QStringLiteral(" -s 10.0.0.9:5555 shell pm list packages ");
    // Package lines are gathered by three pieces and both lists are sorted, so only the set of
    // lines matters, not their order. The logged command shows the shell word wrapped again in
    // double quotes.
    QStringList packageLines = logLinesWith(env, QStringLiteral("package: "));
    packageLines += logLinesWith(env, QStringLiteral(" is installed"));
    packageLines += logLinesWith(env, QStringLiteral(" not found"));
    std::sort(packageLines.begin(), packageLines.end());
    QStringList expected{QStringLiteral("package: ") + prefix + QStringLiteral("\"'org.xbmc.kodi'\""),
                          QStringLiteral("org.xbmc.kodi is installed"),
                          QStringLiteral("package: ") + prefix + QStringLiteral("\"'com.semperpax.spmc16'\""),
                         QStringLiteral("com.semperpax.spmc16 not found")};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(packageLines, expected);
}

// Each row gives the API level and touch and mode answers, then the decision, the exact adb
// commands and the Issue or result lines logged.
void TstCore::scopedStorageDecision_data()
{
    QTest::addColumn<QString>("api");
    QTest::addColumn<bool>("primaryDenied");
    QTest::addColumn<bool>("sharedDenied");
    QTest::addColumn<bool>("worldWritable");
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("issues");

    const QString p = QStringLiteral("-s 10.0.0.9:5555 shell ");
    const QString sdk = p + QStringLiteral("getprop ro.build.version.sdk");
    const QString touchPrimary = p + QStringLiteral("touch /sdcard/Android/data/org.xbmc.kodi/files/test.txt");
    const QString rmPrimary = p + QStringLiteral("rm /sdcard/Android/data/org.xbmc.kodi/files/test.txt");
    const QString touchShared = p + QStringLiteral("touch /sdcard/DCIM/test.txt");
    const QString rmShared = p + QStringLiteral("rm /sdcard/DCIM/test.txt");
    const QString checkPrimary = p + QStringLiteral("if [ -e /sdcard/Android/data/org.xbmc.kodi/files/test.txt ]; "
                                                    "then echo present; else echo absent; fi");
    const QString checkShared = p + QStringLiteral("if [ -e /sdcard/DCIM/test.txt ]; then echo present; else echo absent; fi");
    const QString mode = p + QStringLiteral("ls -ld /sdcard/");

    // Below API 29 the probe stops after the SDK query and logs the level as too low.
    QTest::newRow("API 28") << "28" << false << false << false << false << QStringList{sdk}
                            << QStringList{QStringLiteral("Issue: API level too low for scoped storage: 28")};
    // A denied primary touch creates nothing, so nothing is removed and the shared path is never
    // tried. Only the mode is read after that.
    QTest::newRow("API 29 denied") << "29" << true << false << false << true << QStringList{sdk, checkPrimary, touchPrimary, mode}
                                   << QStringList{QStringLiteral("scoped storage is in effect")};
    // Both touches succeed, so each is followed by its rm. The result is not scoped.
    QTest::newRow("API 29 allowed") << "29" << false << false << false << false
                                    << QStringList{sdk, checkPrimary, touchPrimary, rmPrimary, checkShared, touchShared, rmShared, mode}
                                    << QStringList{QStringLiteral("scoped storage is not in effect")};
    // The primary touch is denied, but a world-writable /sdcard/ overrides that and the result is
    // not scoped, with an extra Issue line.
    QTest::newRow("API 29 world-writable") << "29" << true << true << true << false
                                           << QStringList{sdk, checkPrimary, touchPrimary, mode}
                                           << QStringList{QStringLiteral("Issue: Permissive /sdcard/ permissions, "
                                                                         "vendor may bypass scoped storage"),
                                                          QStringLiteral("scoped storage is not in effect")};
    // At API 30 the result is scoped even though both touches succeed and the same commands run as
    // in the allowed API 29 row.
    QTest::newRow("API 30") << "30" << false << false << false << true
                            << QStringList{sdk, checkPrimary, touchPrimary, rmPrimary, checkShared, touchShared, rmShared, mode}
                            << QStringList{QStringLiteral("scoped storage is in effect")};
}

void TstCore::scopedStorageDecision()
{
    QFETCH(QString, api);
    QFETCH(bool, primaryDenied);
    QFETCH(bool, sharedDenied);
    QFETCH(bool, worldWritable);
    QFETCH(bool, scoped);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, issues);

    TestEnv env;
    scopedScenario(env, api, primaryDenied, sharedDenied, worldWritable);
    MainWindow window;
    QVERIFY(selectProbedDevice(window));
    // Commands from selecting the device are dropped, so only isScoped's commands are compared.
    env.clearAdbRuns();

    QCOMPARE(window.isScoped(), scoped);
    QCOMPARE(env.adbCommands(), commands);
    QStringList logged;
    // Only the API, permissive and result lines are kept. The failed-command line is counted
    // separately below.
    for (const QString &line : env.logLines())
        if (line.startsWith(QLatin1String("Issue: API")) || line.startsWith(QLatin1String("Issue: Permissive"))
            || line.startsWith(QLatin1String("scoped storage")))
            logged.append(line);
    QCOMPARE(logged, issues);
    // A denied primary touch logs exactly one failed-command line. In the world-writable row the
    // shared touch never runs, so there is still one.
    if (primaryDenied)
        QCOMPARE(logLinesWith(env, QStringLiteral("Issue: ADB command failed: ")).size(), 1);
}

// The SDK query never answers. isScoped must time out, log the timed-out command line, and treat
// the empty level as invalid, giving false.
void TstCore::scopedStorageWithHangingGetprop()
{
    TestEnv env;
    FakeAdbRule hang;
    hang.match = QStringLiteral("getprop ro.build.version.sdk");
    hang.hang = true;
    env.addRule(hang);
    MainWindow window;
    QVERIFY(selectProbedDevice(window));

    QVERIFY(!window.isScoped());
    QCOMPARE(logLinesWith(env, QStringLiteral("Issue:")),
             (QStringList{QStringLiteral("Issue: ADB command timed out: ") + env.adbPath()
                              + QStringLiteral(" -s 10.0.0.9:5555 shell getprop ro.build.version.sdk"),
                          QStringLiteral("Issue: Invalid or empty API level output: ")}));
}

// Answers real devices give besides a clean yes or no: the decision, what was
// removed, and the Issue lines (without the failed-command lines).
using Answers = QList<FakeAdbRule>;
// Registers the list type with the meta-type system, which QTest::addColumn and QFETCH require for
// a column type.
Q_DECLARE_METATYPE(Answers)

void TstCore::scopedStorageOddAnswers_data()
{
    // removed lists the paths of the rm commands in order. Issue lines exclude failed-command
    // lines, whose number varies per row.
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("issues");

    const QString primary = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/test.txt");
    const QString shared = QStringLiteral("/sdcard/DCIM/test.txt");
    // Builds a rule with empty stderr and exit code 0 unless given.
    auto answer = [](const QString &match, const QString &out, const QString &err = QString(), int code = 0) {
        FakeAdbRule rule;
        rule.match = match;
        rule.output = out;
        rule.stderrText = err;
        rule.exitCode = code;
        return rule;
    };
    // "getprop" matches the SDK query, and "then echo present" matches both existence checks.
    const FakeAdbRule api29 = answer(QStringLiteral("getprop"), QStringLiteral("29\n"));
    const FakeAdbRule absent = answer(QStringLiteral("then echo present"), QStringLiteral("absent\n"));

    // One touch rule answers both paths. A denial printed on stdout with exit 0 still counts as
    // denied, so the result is scoped, nothing is removed and no Issue is logged.
    QTest::newRow("legacy shell: denied on stdout, exit 0")
        << Answers{api29, absent, answer(QStringLiteral("touch "), QStringLiteral("touch: ") + primary + QStringLiteral(": Permission denied\r\n"))}
        << true << QStringList() << QStringList();
    // A read-only error is neither success nor denial. Each path gets an Issue quoting the touch
    // output, and the result is not scoped.
    QTest::newRow("read-only storage")
        << Answers{api29, absent,
                   answer(QStringLiteral("touch "), QString(), QStringLiteral("touch: '/sdcard/x': Read-only file system\n"), 1)}
        << false << QStringList()
        << QStringList{QStringLiteral("Issue: Unexpected touch output for primary path: touch: '/sdcard/x': Read-only file system"),
                       QStringLiteral("Issue: Unexpected touch output for DCIM path: touch: '/sdcard/x': Read-only file system")};
    // Both test files already exist, so neither is removed and each gets an Issue. At API 30 the
    // result is still scoped.
    QTest::newRow("the user's own test.txt")
        << Answers{answer(QStringLiteral("getprop"), QStringLiteral("30\n")),
                   answer(QStringLiteral("then echo present"), QStringLiteral("present\n"))}
        << true << QStringList()
        << QStringList{QStringLiteral("Issue: ") + primary + QStringLiteral(" was there before the write test; left in place"),
                       QStringLiteral("Issue: ") + shared + QStringLiteral(" was there before the write test; left in place")};
    // A failing existence check is treated like present: nothing is removed, and both files are
    // reported as left in place.
    QTest::newRow("check unanswered: nothing removed")
        << Answers{api29, answer(QStringLiteral("then echo present"), QString(), QStringLiteral("sh: syntax error\n"), 2)}
        << false << QStringList()
        << QStringList{QStringLiteral("Issue: ") + primary + QStringLiteral(" was there before the write test; left in place"),
                       QStringLiteral("Issue: ") + shared + QStringLiteral(" was there before the write test; left in place")};
    // The CR is dropped and the level reads as 30. Both touches succeed on files that were absent,
    // so both are removed, primary first.
    QTest::newRow("API level with a carriage return")
        << Answers{answer(QStringLiteral("getprop"), QStringLiteral("30\r\n")), absent}
        << true << QStringList{primary, shared} << QStringList();
    // A level that is not a number stops the probe with false and an Issue quoting the output.
    QTest::newRow("API level not a number")
        << Answers{answer(QStringLiteral("getprop"), QStringLiteral("unknown\n"))}
        << false << QStringList() << QStringList{QStringLiteral("Issue: Invalid or empty API level output: unknown")};
    // The warning on stderr joins the output, so the level is not read even though 29 was printed.
    // The Issue line carries the warning text.
    QTest::newRow("API level with a warning on stderr")
        << Answers{answer(QStringLiteral("getprop"), QStringLiteral("29\n"), QStringLiteral("WARNING: linker: unused DT entry\n"))}
        << false << QStringList()
        << QStringList{QStringLiteral("Issue: Invalid or empty API level output: WARNING: linker: unused DT entry")};
}

void TstCore::scopedStorageOddAnswers()
{
    QFETCH(Answers, answers);
    QFETCH(bool, scoped);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, issues);

    TestEnv env;
    for (const FakeAdbRule &rule : answers)
        env.addRule(rule);
    // The mode is never world-writable here, so no row's decision comes from the permissive rule.
    env.addRule(QStringLiteral("ls -ld /sdcard/"), QStringLiteral("drwxrwx--x 2 root sdcard_rw 4096 2024-01-01 00:00 /sdcard/\n"));
    MainWindow window;
    QVERIFY(selectProbedDevice(window));
    env.clearAdbRuns();

    QCOMPARE(window.isScoped(), scoped);
    QStringList rm;
    // The path is the last blank-separated field of each rm command.
    for (const QString &command : env.adbCommands())
        if (command.contains(QLatin1String(" shell rm ")))
            rm.append(command.section(QLatin1Char(' '), -1));
    QCOMPARE(rm, removed);
    QStringList logged;
    for (const QString &line : logLinesWith(env, QStringLiteral("Issue: ")))
        if (!line.startsWith(QLatin1String("Issue: ADB command failed: ")))
            logged.append(line);
    QCOMPARE(logged, issues);
}

// Creates the application object the widgets need and runs every slot of TstCore.
QTEST_MAIN(TstCore)
#include "tst_core.moc"
