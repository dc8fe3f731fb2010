// A recording stand-in for the adb client.
//
// Every run appends its arguments as one JSON array line to $FAKEADB_DIR/runs.jsonl
// and answers from the rules in $FAKEADB_DIR/scenario.json, tried in order:
//   {"match": regex searched in the arguments joined by single blanks,
//    "output": stdout text, "stderr": text, "exit": code, "delay_ms": wait first,
//    "hang": sleep until killed (after writing the output), "times": applies to its
//    first N matching runs only, "stdout_file": path whose bytes follow "output",
//    "write_file": {"path": ..., "content": ...} created before answering ("arg": N
//    in place of "path": the file that argument N names),
//    "hold": NAME: creates $FAKEADB_DIR/held/NAME once the run has started, then
//    waits until $FAKEADB_DIR/release/NAME exists before it answers}
// No matching rule: no output, exit 0. Standard input is never read.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int exitNoDir = 99;
constexpr int exitBadScenario = 98;

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void fail(const QByteArray &message)
{
    writeAll(STDERR_FILENO, "fakeadb: " + message + "\n");
}

// One write() on an O_APPEND descriptor: concurrent runs never interleave a record.
bool recordRun(const QString &dir, const QStringList &args)
{
    const QByteArray line =
        QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact) + "\n";
    const QByteArray path = QFile::encodeName(dir + "/runs.jsonl");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, line.constData(), size_t(line.size())) == ssize_t(line.size());
    ::close(fd);
    return ok;
}

// Counts how often rule `index` has been used, under an exclusive lock so that
// parallel runs of a "times" rule never both take its last use.
bool takeUse(const QString &dir, int index, int times)
{
    const QByteArray path = QFile::encodeName(dir + "/counts.json");
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::flock(fd, LOCK_EX);
    QByteArray content;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        content.append(buf, int(n));
    QJsonObject counts = QJsonDocument::fromJson(content).object();
    const QString key = QString::number(index);
    const int used = counts.value(key).toInt(0);
    const bool allowed = used < times;
    if (allowed) {
        counts[key] = used + 1;
        const QByteArray out = QJsonDocument(counts).toJson(QJsonDocument::Compact);
        if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0)
            writeAll(fd, out);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return allowed;
}

// Marks the run as held and waits for the test to release it. Polling a file is no
// race: the test releases only after the event it waits for, however late.
bool hold(const QString &dir, const QString &name)
{
    if (!QDir().mkpath(dir + "/held") || !QDir().mkpath(dir + "/release"))
        return false;
    QFile marker(dir + "/held/" + name);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    marker.write(QByteArray::number(qint64(::getpid())) + "\n");
    marker.close();
    while (!QFile::exists(dir + "/release/" + name))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

int answer(const QString &dir, const QJsonObject &rule, const QStringList &args)
{
    const QString holdName = rule.value("hold").toString();
    if (!holdName.isEmpty() && !hold(dir, holdName)) {
        fail("cannot hold " + holdName.toUtf8());
        return exitBadScenario;
    }

    const int delayMs = rule.value("delay_ms").toInt(0);
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

    const QJsonObject writeFile = rule.value("write_file").toObject();
    if (!writeFile.isEmpty()) {
        QFile f(writeFile.contains("arg") ? args.value(writeFile.value("arg").toInt()) : writeFile.value("path").toString());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(writeFile.value("content").toString().toUtf8()) < 0) {
            fail("cannot write " + QFile::encodeName(f.fileName()));
            return exitBadScenario;
        }
    }

    QByteArray out = rule.value("output").toString().toUtf8();
    const QString stdoutFile = rule.value("stdout_file").toString();
    if (!stdoutFile.isEmpty()) {
        QFile f(stdoutFile);
        if (!f.open(QIODevice::ReadOnly)) {
            fail("cannot read " + QFile::encodeName(stdoutFile));
            return exitBadScenario;
        }
        out += f.readAll();
    }
    writeAll(STDOUT_FILENO, out);
    writeAll(STDERR_FILENO, rule.value("stderr").toString().toUtf8());

    if (rule.value("hang").toBool(false)) {
        for (;;)
            ::pause();
    }
    return rule.value("exit").toInt(0);
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray dirBytes = qgetenv("FAKEADB_DIR");
    if (dirBytes.isEmpty()) {
        fail("FAKEADB_DIR not set");
        return exitNoDir;
    }
    const QString dir = QFile::decodeName(dirBytes);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);
    if (!recordRun(dir, args)) {
        fail("cannot append to " + dirBytes + "/runs.jsonl");
        return exitNoDir;
    }

    QFile scenarioFile(dir + "/scenario.json");
    if (!scenarioFile.exists())
        return 0;
    if (!scenarioFile.open(QIODevice::ReadOnly)) {
        fail("cannot read scenario.json");
        return exitBadScenario;
    }
    QJsonParseError parseError;
    const QJsonDocument scenario = QJsonDocument::fromJson(scenarioFile.readAll(), &parseError);
    if (!scenario.isArray()) {
        fail("scenario.json is not a JSON array: " + parseError.errorString().toUtf8());
        return exitBadScenario;
    }

    const QString joined = args.join(' ');
    const QJsonArray rules = scenario.array();
    for (int i = 0; i < rules.size(); ++i) {
        const QJsonObject rule = rules.at(i).toObject();
        const QRegularExpression re(rule.value("match").toString());
        if (!re.isValid()) {
            fail("invalid regex in rule " + QByteArray::number(i) + ": "
                 + re.errorString().toUtf8());
            return exitBadScenario;
        }
        if (!re.match(joined).hasMatch())
            continue;
        const int times = rule.value("times").toInt(-1);
        if (times >= 0 && !takeUse(dir, i, times))
            continue;
        return answer(dir, rule, args);
    }
    return 0;
}
