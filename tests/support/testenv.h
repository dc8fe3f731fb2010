#pragma once
// One TestEnv per test case: an empty HOME, a fresh application folder with the
// recording fake adb as adbfiles/adb.exe, update and web hosts on loopback port 0
// (nothing answers there), and readers for what the program left behind.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// One answer of the fake adb. Rules are tried in the order they were added; the
// first whose `match` (a regular expression, searched in the arguments joined by
// single blanks) fits answers the run.
struct FakeAdbRule
{
    QString match;
    QString output;         // written to stdout
    QString stderrText;     // written to stderr
    int exitCode = 0;
    int delayMs = 0;        // wait before answering
    bool hang = false;      // after writing the output, sleep until killed
    int times = -1;         // >= 0: the rule answers only its first `times` matching runs
    QString stdoutFile;     // bytes of this file follow `output` on stdout
    QString writeFilePath;  // when set, this file is created with writeFileContent
    QString writeFileContent;
    int writeFileArg = -1;  // >= 0: the file is the one that argument names (a pull's local path)
    // When set, the run is held after it started (isHeld(hold) turns true) and
    // answers only once the test calls release(hold). Several runs may share a name.
    QString hold;
    // Tried only after every rule without it, whenever it was added: a default
    // answer that a test's own rules, added before or after it, take precedence over.
    bool fallback = false;
};

class TestEnv
{
public:
    enum class Start {
        // A configuration with "checkversion": false, so that a window started in
        // the test sends no update request (the other keys come from the program).
        NoUpdateCheck,
        // Nothing at all in HOME, as on a first start.
        EmptyHome,
    };

    enum class AppFolder {
        Plain,
        // A name holding a blank, as under "Program Files".
        WithBlank,
    };

    // Aborts the test executable (qFatal) when HOME is not a folder below the
    // build tree or /tmp: the folder is emptied, so it must never be a real home.
    explicit TestEnv(Start start = Start::NoUpdateCheck, AppFolder folder = AppFolder::Plain);
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    QString home() const;         // no trailing slash
    QString appDir() const;       // no trailing slash
    QString settingsDir() const;  // home + "/AppData/Roaming/.morvik/"
    QString adbPath() const;      // appDir + "/adbfiles/adb.exe"
    QString fakeAdbDir() const;   // FAKEADB_DIR of this case

    void addRule(const QString &regex, const QString &output, int exitCode = 0);
    void addRule(const FakeAdbRule &rule);
    void clearRules();            // also forgets the "times" counts

    // Puts a /bin/sh wrapper in front of the fake adb: `script` runs first, with
    // the adb arguments in "$@", then the fake adb records and answers as usual.
    // For effects the fake adb has no rule for (a pull that leaves files behind,
    // keeping what a push sent).
    void wrapFakeAdb(const QByteArray &script) const;

    // Held runs (FakeAdbRule::hold): whether a run of that name has started and waits,
    // and letting every run of that name (also later ones) go on.
    bool isHeld(const QString &name) const;
    void release(const QString &name) const;
    // Waits, processing events, until a run of that name is held (false after
    // timeoutMs, a generous limit that only a broken test reaches).
    bool waitHeld(const QString &name, int timeoutMs = 60000) const;
    // Runs `action` once from the event loop as soon as a run of that name is held:
    // for acting while the code under test waits for that run.
    void whenHeld(const QString &name, std::function<void()> action) const;

    QList<QStringList> adbRuns() const;  // arguments of each run, in order
    QStringList adbCommands() const;     // each run's arguments joined by a blank
    void clearAdbRuns();

    // Relative paths are taken below home().
    QString readFile(const QString &path) const;  // UTF-8; empty when missing
    void writeFile(const QString &path, const QByteArray &bytes) const;  // creates folders

    // The configuration file settingsDir() + "vantrel.json".
    QString configPath() const;
    // Its object (empty when the file is missing or holds no JSON object).
    QJsonObject config() const;
    // Replaces the whole file: the text as it is, or the object as indented JSON.
    void writeConfig(const QByteArray &text) const;
    void writeConfig(const QJsonObject &object) const;
    // Sets these keys in the file and keeps the others.
    void mergeConfig(const QJsonObject &keys) const;
    // The object of any JSON file (relative paths below home()), empty as config().
    QJsonObject readJson(const QString &path) const;

    // The program log settingsDir() + "vantrel.log", lines without "\r\n" / "\n".
    QStringList logLines() const;
    // The same log as one text, "\r\n" turned into "\n".
    QString logText() const;

private:
    QString resolve(const QString &path) const;
    void writeScenario() const;

    QString m_home;
    QTemporaryDir m_appDir;
    QTemporaryDir m_fakeAdbDir;
    QList<FakeAdbRule> m_rules;
};
