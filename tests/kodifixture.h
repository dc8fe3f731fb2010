#pragma once
// A connected device row and the device answers that the Kodi tests share.

#include "core/choosers.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "modalanswerer.h"
#include "shellcheck.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace kodifixture {

const QString address = QStringLiteral("192.168.1.50");

// A text as a regular expression that matches it literally.
inline QString lit(const QString &text)
{
    return QRegularExpression::escape(text);
}

// Adds the device row, marks it connected and selects it.
inline void selectDevice(MainWindow &window, const QString &package = QStringLiteral("org.xbmc.kodi"),
                         const QString &dataRoot = QStringLiteral("/sdcard/"))
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO device (daddr, description, port, xbmcpackage, data_root, isusb) "
                                 "VALUES (:daddr, :description, :port, :package, :root, 0)"));
    query.bindValue(QStringLiteral(":daddr"), address);
    query.bindValue(QStringLiteral(":description"), QStringLiteral("Living room"));
    query.bindValue(QStringLiteral(":port"), QStringLiteral("5555"));
    query.bindValue(QStringLiteral(":package"), package);
    query.bindValue(QStringLiteral(":root"), dataRoot);
    QVERIFY(query.exec());
    window.loadDeviceTableX(window.deviceTable);
    QCOMPARE(window.deviceTable->rowCount(), 1);
    window.deviceTable->item(0, 2)->setText(QStringLiteral("Connected"));
    window.deviceTable->setCurrentCell(0, 0);
}

inline QString prefix(const TestEnv &env)
{
    return env.adbPath() + QStringLiteral(" -s ") + address + QStringLiteral(":5555");
}

// The API level answer that decides scoped storage (30: in effect, 28: not).
inline void setScoped(TestEnv &env, bool scoped)
{
    env.addRule(lit(QStringLiteral("shell getprop ro.build.version.sdk")),
                scoped ? QStringLiteral("30") : QStringLiteral("28"));
}

inline void setKodiInstalled(TestEnv &env, const QString &package = QStringLiteral("org.xbmc.kodi"))
{
    env.addRule(lit(QStringLiteral("shell pm list packages")), QStringLiteral("package:") + package + '\n');
}

inline void setNoRedirect(TestEnv &env)
{
    env.addRule(lit(QStringLiteral("shell ls /sdcard/xbmc_env.properties")),
                QStringLiteral("ls: /sdcard/xbmc_env.properties: No such file or directory\n"), 1);
}

// The word a device step echoes once it went through.
const QString finished = QStringLiteral("vantrel.step.finished\n");

// The file's content as the device's cat gives it, with the line end and the
// finish word that the read adds.
inline void setRedirect(TestEnv &env, const QString &content)
{
    env.addRule(lit(QStringLiteral("shell ls /sdcard/xbmc_env.properties")), QStringLiteral("/sdcard/xbmc_env.properties\n"));
    env.addRule(lit(QStringLiteral("shell cat /sdcard/xbmc_env.properties")), content + QLatin1Char('\n') + finished);
}

// Which of the package's data folders on the internal storage exist (its
// Android/data and its kodi_data one), as the device lists them.
inline void setKodiDataIn(TestEnv &env, bool androidData, bool kodiData,
                          const QString &package = QStringLiteral("org.xbmc.kodi"),
                          const QString &dataName = QStringLiteral(".kodi"))
{
    const QString tail = QLatin1Char('/') + package + QStringLiteral("/files/") + dataName;
    QString answer;
    for (const auto &folder : {qMakePair(QStringLiteral("/sdcard/Android/data") + tail, androidData),
                               qMakePair(QStringLiteral("/sdcard/kodi_data") + tail, kodiData)}) {
        answer += folder.second ? folder.first + QLatin1Char('\n')
                                : QStringLiteral("ls: ") + folder.first + QStringLiteral(": No such file or directory\n");
    }
    env.addRule(lit(QStringLiteral("shell ls -d ")), answer, androidData && kodiData ? 0 : 1);
}

inline void setVolumes(TestEnv &env, const QString &findOutput)
{
    env.addRule(lit(QStringLiteral("busybox find /storage -type d -maxdepth 1")), findOutput);
}

inline void setKodiStopped(TestEnv &env)
{
    env.addRule(lit(QStringLiteral("shell ps -A | grep")), QString());
}

// A rule's start that leaves the file manager's folder listings (which prove
// their end too) to the answers of their folders.
const QString notAListing = QStringLiteral("^(?!.* -mindepth 1 -maxdepth 1 -type \\$t ).*");

// Every folder the file manager lists is empty, unless a rule of the test,
// added before or after this one, answers its listing.
inline void foldersListEmpty(TestEnv &env)
{
    FakeAdbRule rule;
    rule.match = lit(QStringLiteral(" -mindepth 1 -maxdepth 1 -type $t -print0 | "));
    rule.output = QStringLiteral(":d\n:l\n:f\n") + finished;
    rule.fallback = true;
    env.addRule(rule);
}

// Every step that proves it finished does so, unless a rule added before this
// one answers it. Add it after a test's own rules.
inline void proveSteps(TestEnv &env)
{
    env.addRule(notAListing + lit(QStringLiteral(" && echo vantrel.step.finished")), finished);
}

// The program's busybox is on the device and runs.
inline void setBusyboxPresent(TestEnv &env)
{
    env.addRule(QStringLiteral("shell ls /data/local/tmp/vantrel$"), QStringLiteral("busybox\n"));
    env.addRule(lit(QStringLiteral("shell ls /data/local/tmp/vantrel/busybox")),
                QStringLiteral("/data/local/tmp/vantrel/busybox\n"));
    // A busybox that runs answers the check with its word.
    env.addRule(lit(QStringLiteral("busybox echo vantrel.busybox.runs")), QStringLiteral("vantrel.busybox.runs\n"));
}

// The walk through Kodi's data before a backup (with the busybox it runs): no
// links, every folder read.
inline void setKodiDataWalked(TestEnv &env, const QString &lines = QString())
{
    setBusyboxPresent(env);
    env.addRule(lit(QStringLiteral(" readlink -f ")),
                QStringLiteral("/storage/emulated/0/Android/data/org.xbmc.kodi/files/.kodi\n") + lines + finished);
}

// The command lines of the runs whose arguments contain `piece`.
inline QStringList commandsWith(const TestEnv &env, const QString &piece)
{
    QStringList found;
    for (const QString &command : env.adbCommands()) {
        if (command.contains(piece))
            found << command;
    }
    return found;
}

// What the device shell makes of the command of the first run that contains
// `piece`: adb joins the arguments after "shell" with blanks, and a real
// /bin/sh splits them again. Only for commands without redirections or pipes.
inline QStringList deviceWords(const TestEnv &env, const QString &piece)
{
    for (const QStringList &run : env.adbRuns()) {
        const int shell = run.indexOf(QStringLiteral("shell"));
        if (shell >= 0 && run.join(' ').contains(piece))
            return shellWords(run.mid(shell + 1).join(' '));
    }
    return {};
}

// Presses `button` and notes the parent the box was given (the recorded widget
// is gone once the box has closed).
inline ModalAnswerer::Action pressNotingParent(QMessageBox::StandardButton button, QList<QWidget *> &parents)
{
    return ModalAnswerer::run([button, &parents](QWidget *dialog) {
        parents << dialog->parentWidget();
        ModalAnswerer::press(button)(dialog);
    });
}

// Answers every folder chooser with `folder` (empty: cancelled) and keeps the requests.
struct ChooserAnswer {
    explicit ChooserAnswer(const QString &folder)
    {
        setChooserHookForTesting([this, folder](const ChooserRequest &request) {
            requests << request;
            return folder.isEmpty() ? QStringList() : QStringList{folder};
        });
    }
    ~ChooserAnswer() { setChooserHookForTesting({}); }
    QList<ChooserRequest> requests;
};

} // namespace kodifixture
