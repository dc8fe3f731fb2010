#pragma once
// A file manager on a fake device, the folder answers of its finds, and readers
// for what its panes show. Shared by the file manager's test programs.

#include "filemanager/customlistwidget.h"
#include "filemanager/usbfiledialog.h"
#include "tests/kodifixture.h"

#include "core/quoting.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QProgressBar>

namespace fmfixture {

using kodifixture::lit;

inline QString devicePrefix(const TestEnv &env)
{
    return kodifixture::prefix(env);
}

// The listing of `path` as the device shell receives it: the three finds of
// one command, each name ending in a zero byte and the whole given as hex.
inline QString listingOf(const QString &path)
{
    return QStringLiteral("exec 3>&1 ; e=$( { for t in d l f ; do /data/local/tmp/vantrel/busybox find ")
           + vantrel::singleQuoted(path)
           + QStringLiteral(" -mindepth 1 -maxdepth 1 -type $t -print0 | /data/local/tmp/vantrel/busybox od -An -v "
                            "-tx1 ; echo :$t ; done ; } 2>&1 >&3 ) ; [ -z \"$e\" ] || printf '%s\\n' \"$e\" && echo "
                            "vantrel.step.finished");
}

// What od prints for bytes: sixteen in a line, each a blank and two hex digits.
inline QString hexLines(const QByteArray &bytes)
{
    QString text;
    for (int at = 0; at < bytes.size(); at += 16) {
        for (const char byte : bytes.mid(at, 16))
            text += QLatin1Char(' ') + QString::number(uchar(byte), 16).rightJustified(2, QLatin1Char('0'));
        text += QLatin1Char('\n');
    }
    return text;
}

// What the listing's find prints for these paths (as their UTF-8 bytes).
inline QString listed(const QStringList &paths)
{
    QByteArray bytes;
    for (const QString &path : paths)
        bytes += path.toUtf8() + '\0';
    return hexLines(bytes);
}

// What the listing prints for a folder that holds these entries.
inline QString listingAnswer(const QStringList &folders, const QStringList &links = {},
                             const QStringList &files = {})
{
    return listed(folders) + QStringLiteral(":d\n") + listed(links) + QStringLiteral(":l\n") + listed(files)
           + QStringLiteral(":f\nvantrel.step.finished\n");
}

inline void setFolder(TestEnv &env, const QString &path, const QStringList &folders,
                      const QStringList &links = {}, const QStringList &files = {})
{
    env.addRule(lit(listingOf(path)) + QLatin1Char('$'), listingAnswer(folders, links, files));
}

// The device command that asks what lies at each path, as the device shell
// receives it: the file manager runs it before each copy or move, for the item
// and for its name in the target folder.
inline QString kindsCheck(const QStringList &paths)
{
    QStringList tests;
    for (const QString &path : paths) {
        const QString word = vantrel::singleQuoted(path);
        tests << QStringLiteral("if test -d ") + word + QStringLiteral(" ; then echo folder ; elif test -e ") + word
                     + QStringLiteral(" -o -L ") + word + QStringLiteral(" ; then echo file ; else echo none ; fi");
    }
    return tests.join(QStringLiteral(" ; "));
}

// The word a device step (cp, mv, rm) echoes once it went to its end.
const QString finishWord = QStringLiteral("vantrel.step.finished");

// A device step as the device shell receives it: the command and its finish word.
inline QString step(const QString &deviceCommand)
{
    return deviceCommand + QStringLiteral(" && echo ") + finishWord;
}

// Every device step that no earlier rule answers goes to its end.
inline void stepsFinish(TestEnv &env)
{
    env.addRule(kodifixture::notAListing + lit(QStringLiteral(" && echo ") + finishWord) + QLatin1Char('$'),
                finishWord + QLatin1Char('\n'));
}

// The device command that asks where each path lies (links followed), as the
// device shell receives it: a copy or move runs it for the item's folder, the
// target folder, the item and its name in the target folder.
inline QString placesCheck(const QStringList &paths)
{
    QStringList asks;
    for (const QString &path : paths) {
        asks << QStringLiteral("/data/local/tmp/vantrel/busybox readlink -fn ") + vantrel::singleQuoted(path)
                    + QStringLiteral(" 2>/dev/null | /data/local/tmp/vantrel/busybox od -An -v -tx1 ; echo .");
    }
    return asks.join(QStringLiteral(" ; "));
}

// The device's answer to a place check: each canonical path as od prints it,
// then a line ".".
inline QString places(const QStringList &real)
{
    QString text;
    for (const QString &path : real)
        text += hexLines(path.toUtf8()) + QStringLiteral(".\n");
    return text;
}

// Every place check finds the item and its target in places apart.
inline void placesApart(TestEnv &env)
{
    FakeAdbRule rule;
    rule.match = lit(QStringLiteral(" readlink -fn "));
    rule.output = places({QStringLiteral("/f"), QStringLiteral("/t"), QStringLiteral("/f/x"), QStringLiteral("/t/x")});
    env.addRule(rule);
}

// The folder of its own that a pull's retry makes for its readable copy.
const QString pullTmp = QStringLiteral("/data/local/tmp/vantrel.pull.Ab3dE9");

// The device makes that folder when asked.
inline void pullTmpMade(TestEnv &env)
{
    env.addRule(lit(QStringLiteral("shell /data/local/tmp/vantrel/busybox mktemp -d '/data/local/tmp/vantrel.pull.XXXXXX'")),
                pullTmp + QLatin1Char('\n'));
}

// Every folder a copy, move or push goes into is there, unless a rule of the test says otherwise.
inline void foldersThere(TestEnv &env)
{
    FakeAdbRule rule;
    rule.match = QStringLiteral("shell \\[ -d '[^']*/' \\] && echo folder \\|\\| echo gone$");
    rule.output = QStringLiteral("folder\n");
    rule.fallback = true;
    env.addRule(rule);
}

// Every copy, move or rename finds its item a file and its name free in the
// target folder, in another place; every push finds its name free. Every step
// goes to its end.
inline void targetsFree(TestEnv &env)
{
    env.addRule(lit(QStringLiteral(" ; fi ; if test -d ")), QStringLiteral("file\nnone\n"));
    env.addRule(lit(QStringLiteral(" ; then echo folder ; elif test -e ")), QStringLiteral("none\n"));
    placesApart(env);
    stepsFinish(env);
}

// The device's answer to the check of what lies at each of `paths`: "folder",
// "file" or "none" for each.
inline void kindsAt(TestEnv &env, const QStringList &paths, const QStringList &kinds)
{
    env.addRule(lit(QStringLiteral("shell ") + kindsCheck(paths)) + QLatin1Char('$'), kinds.join('\n') + '\n');
}

inline CustomListWidget *pane(usbfileDialog &dialog, int number)
{
    return dialog.findChild<CustomListWidget *>(number == 1 ? QStringLiteral("usblistWidget1")
                                                            : QStringLiteral("usblistWidget2"));
}

inline QStringList texts(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

inline QString folderOf(usbfileDialog &dialog, int number)
{
    return pane(dialog, number)->property("currentDirectory").toString();
}

inline void select(QListWidget *list, const QStringList &names)
{
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row) {
        if (names.contains(list->item(row)->text()))
            list->item(row)->setSelected(true);
    }
}

// A file manager for the fake device, not shown, with both panes listed.
struct Manager {
    Manager(TestEnv &env, const QString &folder1, const QString &folder2, const QString &pullFolder = QString())
        : dialog(false, nullptr)
    {
        // What the main window makes at start: the log and the edit copies live there.
        QDir().mkpath(env.settingsDir() + QStringLiteral("scripts"));
        // An edited file's mode, read before the edit and set back after it.
        env.addRule(lit(QStringLiteral("shell stat -L -c %a ")), QStringLiteral("644\n"));
        env.addRule(lit(QStringLiteral("shell chmod 644 ")), QStringLiteral("vantrel.step.finished\n"));
        kodifixture::foldersListEmpty(env);
        foldersThere(env);
        dialog.setAdbCommand(devicePrefix(env));
        dialog.setPullFolder(pullFolder.isEmpty() ? env.home() : pullFolder);
        dialog.setPath1(folder1);
        dialog.setPath2(folder2);
    }
    CustomListWidget *list(int number) { return pane(dialog, number); }
    // Makes a pane active the way a click on one of its entries does.
    void activate(int number)
    {
        QMetaObject::invokeMethod(&dialog, number == 1 ? "assignWindow1" : "assignWindow2", Qt::DirectConnection);
    }
    void selectIn(int number, const QStringList &names)
    {
        activate(number);
        select(list(number), names);
    }
    usbfileDialog dialog;
};

// The runs whose arguments joined by blanks contain `piece`.
inline QList<QStringList> runsWith(const TestEnv &env, const QString &piece)
{
    QList<QStringList> found;
    for (const QStringList &run : env.adbRuns()) {
        if (run.join(' ').contains(piece))
            found << run;
    }
    return found;
}

// The local copy of the file manager's last edit, as its pull or push named it.
inline QString editCopy(const TestEnv &env)
{
    const QList<QStringList> runs = env.adbRuns();
    for (int i = runs.size() - 1; i >= 0; --i) {
        const QStringList &args = runs.at(i);
        if (args.value(2) == QLatin1String("pull") && args.value(4).contains(QLatin1String("/scripts/"))) {
            // A save renames its folder from edit-X to kept-X.
            QString kept = args.value(4);
            kept.replace(QLatin1String("/scripts/edit-"), QLatin1String("/scripts/kept-"));
            return QFileInfo::exists(QFileInfo(kept).path()) ? kept : args.value(4);
        }
        if (args.value(2) == QLatin1String("push") && args.value(3).contains(QLatin1String("/scripts/")))
            return args.value(3).endsWith(QLatin1String(".bak")) ? args.value(3).chopped(4) : args.value(3);
    }
    return QString();
}

// Lets the adb stand-in keep a copy of every file given to push, so a test
// can read what reached the device after the program removed its local files.
inline QString capturePushes(const TestEnv &env)
{
    const QString capture = env.home() + QStringLiteral("/pushed");
    QDir().mkpath(capture);
    env.wrapFakeAdb(QStringLiteral("if [ \"$3\" = push ]; then cp \"$4\" \"%1/$(basename \"$4\")\"; fi").arg(capture).toUtf8());
    return capture;
}

// adb pull of `devicePath` that leaves `content` in the local path it names.
inline void pullWrites(TestEnv &env, const QString &devicePath, const QString &content)
{
    FakeAdbRule pull;
    pull.match = lit(QStringLiteral("pull ") + devicePath);
    pull.output = devicePath + QStringLiteral(": 1 file pulled, 0 skipped. (12 bytes in 0.001s)\n");
    pull.writeFileArg = 4;  // -s, the device, pull, the device path, the local path
    pull.writeFileContent = content;
    env.addRule(pull);
}

} // namespace fmfixture
