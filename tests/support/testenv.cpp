/*
 * Builds a throwaway setting for one test: an emptied HOME, a temporary application folder holding
 * a copy of the fake adb, and a second temporary folder, named to child processes by FAKEADB_DIR.
 * Rules go into scenario.json there, runs are read back from runs.jsonl, and held/ and release/
 * marker files let a test wait on a run and let it go by name. The config and log helpers read and
 * write files under the settings folder inside HOME.
 */
#include "testenv.h"

#include "core/platform.h"
#include "mainwindow/webaddresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

// The '/' after the root keeps out the root itself and siblings such as "/tmpx". Only the root is
// resolved here, so the path must already be canonical; a root that does not exist matches
// nothing.
bool isStrictlyBelow(const QString &path, const QString &root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    return !canonicalRoot.isEmpty() && path.startsWith(canonicalRoot + '/');
}

// The test's HOME, emptied. Refuses anything that could be somebody's real home.
QString freshHome()
{
    const QString declared = qEnvironmentVariable("HOME");
    const QString cleaned = QDir::cleanPath(declared);
    // A first check on the text of HOME, before any folder is made; HOME=/tmp itself fails, as
    // "/tmp" does not start with "/tmp/".
    const bool plausible = QDir::isAbsolutePath(cleaned)
        && (cleaned.startsWith(QStringLiteral(VANTREL_TEST_BINARY_DIR "/"))
            || cleaned.startsWith(QStringLiteral("/tmp/")));
    if (plausible)
        QDir().mkpath(cleaned);
    // Checked again after resolving links: a link in /tmp may point anywhere.
    const QString canonical = QFileInfo(cleaned).canonicalFilePath();
    if (!plausible || canonical.isEmpty()
        || !(isStrictlyBelow(canonical, QStringLiteral(VANTREL_TEST_BINARY_DIR))
             || isStrictlyBelow(canonical, QStringLiteral("/tmp")))) {
        qFatal("TestEnv: refusing to empty HOME=\"%s\": it must be a folder below the build tree "
               "(%s) or /tmp. Run the tests through ctest, which sets HOME per test.",
               qPrintable(declared), VANTREL_TEST_BINARY_DIR);
    }

    QDir dir(canonical);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a link, so emptying never follows it out of HOME; any
        // entry that cannot be removed stops the test program.
        const bool removed = entry.isDir() && !entry.isSymLink()
            ? QDir(entry.filePath()).removeRecursively()
            : QFile::remove(entry.filePath());
        if (!removed)
            qFatal("TestEnv: cannot remove %s", qPrintable(entry.filePath()));
    }
    return canonical;
}

QTemporaryDir &checked(QTemporaryDir &dir, const char *what)
{
    if (!dir.isValid())
        qFatal("TestEnv: cannot create the %s folder: %s", what, qPrintable(dir.errorString()));
    return dir;
}

// Optional keys are written only when set. If both a write path and an argument index are set, the
// argument form is assigned second and replaces the path form.
QJsonObject toJson(const FakeAdbRule &r)
{
    QJsonObject o{{"match", r.match}, {"output", r.output}, {"exit", r.exitCode}};
    if (!r.stderrText.isEmpty())
        o["stderr"] = r.stderrText;
    if (r.delayMs > 0)
        o["delay_ms"] = r.delayMs;
    if (r.hang)
        o["hang"] = true;
    if (r.times >= 0)
        o["times"] = r.times;
    if (!r.stdoutFile.isEmpty())
        o["stdout_file"] = r.stdoutFile;
    if (!r.hold.isEmpty())
        o["hold"] = r.hold;
    if (!r.writeFilePath.isEmpty())
        o["write_file"] = QJsonObject{{"path", r.writeFilePath}, {"content", r.writeFileContent}};
    if (r.writeFileArg >= 0)
        o["write_file"] = QJsonObject{{"arg", r.writeFileArg}, {"content", r.writeFileContent}};
    return o;
}

// A missing or unreadable file gives empty bytes, which the readers below turn into no runs, empty
// text or an empty JSON object.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// HOME is emptied in the first initialiser, before any folder is made; QTemporaryDir replaces the
// XXXXXX, and WithBlank puts a blank in the application folder's name.
TestEnv::TestEnv(Start start, AppFolder folder)
    : m_home(freshHome())
    , m_appDir(QDir::tempPath() + (folder == AppFolder::WithBlank ? "/vantrel app-XXXXXX" : "/vantrel-app-XXXXXX"))
    , m_fakeAdbDir(QDir::tempPath() + "/fakeadb-XXXXXX")
{
    checked(m_appDir, "application");
    checked(m_fakeAdbDir, "fake adb");

    QDir().mkpath(appDir() + "/adbfiles");
    if (!QFile::copy(QStringLiteral(FAKEADB_PATH), adbPath()))
        qFatal("TestEnv: cannot copy %s to %s", FAKEADB_PATH, qPrintable(adbPath()));

    qputenv("FAKEADB_DIR", QFile::encodeName(fakeAdbDir()));
    vantrel::setApplicationDirForTesting(appDir());
    // Nothing can listen on port 0: a request no test serves fails at once and
    // never leaves this machine. Tests with a server of their own set its port.
    vantrel::setHostsForTesting(QStringLiteral("127.0.0.1:0"), QStringLiteral("127.0.0.1:0"));
    // Written into the emptied HOME, so it is the only config the program under test finds.
    if (start == Start::NoUpdateCheck)
        writeConfig(QByteArray("{\"checkversion\": false}\n"));
}

// The temporary folders go with their QTemporaryDir members after this body; HOME keeps its files
// until the next TestEnv empties it.
TestEnv::~TestEnv()
{
    qunsetenv("FAKEADB_DIR");
}

QString TestEnv::home() const { return m_home; }
QString TestEnv::appDir() const { return m_appDir.path(); }
QString TestEnv::settingsDir() const { return m_home + "/AppData/Roaming/.morvik/"; }
QString TestEnv::adbPath() const { return appDir() + "/adbfiles/adb.exe"; }
QString TestEnv::fakeAdbDir() const { return m_fakeAdbDir.path(); }

void TestEnv::addRule(const QString &regex, const QString &output, int exitCode)
{
    FakeAdbRule rule;
    rule.match = regex;
    rule.output = output;
    rule.exitCode = exitCode;
    addRule(rule);
}

void TestEnv::addRule(const FakeAdbRule &rule)
{
    // Each change rewrites the whole scenario, so the file always holds every rule added so far.
    m_rules << rule;
    writeScenario();
}

void TestEnv::clearRules()
{
    m_rules.clear();
    // counts.json goes along with the rules, so no count from earlier rules is left.
    QFile::remove(fakeAdbDir() + "/counts.json");
    writeScenario();
}

// Written whole and renamed, so a fake adb started meanwhile never reads half a file.
void TestEnv::writeScenario() const
{
    QJsonArray rules;
    // Non-fallback rules come first, then fallback ones, each group in the order added: A
    // (fallback), B, C give [B, C, A].
    for (const bool fallbacks : {false, true}) {
        for (const FakeAdbRule &r : m_rules) {
            if (r.fallback == fallbacks)
                rules << toJson(r);
        }
    }
    QSaveFile f(fakeAdbDir() + "/scenario.json");
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(rules).toJson()) < 0 || !f.commit())
        qFatal("TestEnv: cannot write %s", qPrintable(f.fileName()));
}

void TestEnv::wrapFakeAdb(const QByteArray &script) const
{
    const QString real = adbPath() + QStringLiteral(".real");
    // The first call moves the fake adb to adb.exe.real; later calls keep that file and only
    // rewrite the wrapper, so scripts do not stack. The wrapper runs its script, then execs the
    // file next to itself through "$0.real" with the same arguments.
    if (!QFile::exists(real) && !QFile::rename(adbPath(), real))
        qFatal("TestEnv: cannot move the fake adb aside");
    QFile wrapper(adbPath());
    if (!wrapper.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("TestEnv: cannot write the fake adb wrapper");
    wrapper.write("#!/bin/sh\n" + script + "\nexec \"$0.real\" \"$@\"\n");
    wrapper.close();
    wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool TestEnv::isHeld(const QString &name) const
{
    return QFile::exists(fakeAdbDir() + "/held/" + name);
}

void TestEnv::release(const QString &name) const
{
    QDir().mkpath(fakeAdbDir() + "/release");
    QFile f(fakeAdbDir() + "/release/" + name);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("TestEnv: cannot release %s", qPrintable(name));
}

bool TestEnv::waitHeld(const QString &name, int timeoutMs) const
{
    // qWaitFor processes events while it waits, so timers and queued calls go on running.
    return QTest::qWaitFor([&] { return isHeld(name); }, timeoutMs);
}

void TestEnv::whenHeld(const QString &name, std::function<void()> action) const
{
    // The marker path, not `this`: the timer may outlive a test that failed early.
    const QString marker = fakeAdbDir() + "/held/" + name;
    // The timer has no parent; it polls until the marker appears, then runs the action once and
    // deletes itself.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [marker, action, poll] {
        if (!QFile::exists(marker))
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

QList<QStringList> TestEnv::adbRuns() const
{
    QList<QStringList> runs;
    const QList<QByteArray> lines = readBytes(fakeAdbDir() + "/runs.jsonl").split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        QStringList args;
        // Each line holds one run's arguments as a JSON array of strings; a line that does not
        // parse gives an empty argument list.
        for (const QJsonValue &v : QJsonDocument::fromJson(line).array())
            args << v.toString();
        runs << args;
    }
    return runs;
}

QStringList TestEnv::adbCommands() const
{
    QStringList commands;
    // Arguments are joined by blanks, so {"shell", "ls -l"} and {"shell", "ls", "-l"} both give
    // "shell ls -l".
    for (const QStringList &args : adbRuns())
        commands << args.join(' ');
    return commands;
}

void TestEnv::clearAdbRuns()
{
    QFile::remove(fakeAdbDir() + "/runs.jsonl");
}

QString TestEnv::resolve(const QString &path) const
{
    // A relative path is taken from HOME: "a/b.txt" becomes HOME + "/a/b.txt".
    return QDir::isAbsolutePath(path) ? path : m_home + '/' + path;
}

QString TestEnv::readFile(const QString &path) const
{
    return QString::fromUtf8(readBytes(resolve(path)));
}

void TestEnv::writeFile(const QString &path, const QByteArray &bytes) const
{
    const QString target = resolve(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("TestEnv: cannot write %s", qPrintable(target));
}

QString TestEnv::configPath() const { return settingsDir() + QStringLiteral("vantrel.json"); }

QJsonObject TestEnv::config() const { return readJson(configPath()); }

void TestEnv::writeConfig(const QByteArray &text) const { writeFile(configPath(), text); }

void TestEnv::writeConfig(const QJsonObject &object) const { writeFile(configPath(), QJsonDocument(object).toJson()); }

void TestEnv::mergeConfig(const QJsonObject &keys) const
{
    // A missing or unparsable config starts from an empty object; top-level keys are replaced
    // whole, nested objects included.
    QJsonObject object = config();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        object.insert(it.key(), it.value());
    writeConfig(object);
}

QJsonObject TestEnv::readJson(const QString &path) const
{
    return QJsonDocument::fromJson(readBytes(resolve(path))).object();
}

QString TestEnv::logText() const
{
    // CRLF is turned into LF, so the lines split the same on any platform.
    return readFile(settingsDir() + "vantrel.log").replace("\r\n", "\n");
}

QStringList TestEnv::logLines() const
{
    const QString text = logText();
    // An empty log gives no lines rather than one empty line, and a final newline adds no empty
    // line: "a\nb\n" gives {"a", "b"}.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split('\n');
    if (text.endsWith('\n'))
        lines.removeLast();
    return lines;
}
