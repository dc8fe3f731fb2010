#include "core/quitguard.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QList>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QWidget>

namespace vantrel {

namespace {

struct Held {
    const CommandWait *wait;
    QProcess *process;
    QString command;
};

QList<Held> held;
bool pending = false;
bool asking = false;
bool ending = false;
QMetaObject::Connection idleCheck;

// Level 1 is the application's own loop; a higher level is a nested one: a
// runner, or a box the action still shows.
void quitWhenIdle()
{
    if (!held.isEmpty() || QThread::currentThread()->loopLevel() > 1)
        return;
    QObject::disconnect(idleCheck);
    pending = false;
    QCoreApplication::quit();
}

// Quitting now, not when idle: the action whose command is ended is still on
// the stack, and would show its outcome in a box that waits for the user. Once
// quit() has run, every nested loop and box returns at once.
void endCommandsAndQuit()
{
    ending = true;
    // Connected after the main window's clean-up, so it runs after it: the
    // unwinding is over then, and a test process goes on with its next case.
    static QMetaObject::Connection done;
    done = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                            QCoreApplication::instance(), [] {
                                ending = false;
                                QObject::disconnect(done);
                            });
    QObject::disconnect(idleCheck);
    pending = false;
    for (const Held &h : qAsConst(held)) {
        if (h.process->state() != QProcess::NotRunning && terminateProcess(h.process->processId()))
            logfile(QStringLiteral("Ended at quit: ") + h.command);
    }
    QCoreApplication::quit();
}

class CloseHold : public QObject
{
public:
    CloseHold(QWidget *window, std::function<void()> onHeld)
        : QObject(window), m_window(window), m_onHeld(std::move(onHeld)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !commandsRunning())
            return QObject::eventFilter(watched, event);
        event->ignore();
        if (!requestQuit(m_window) && m_onHeld)
            m_onHeld();
        return true;
    }

private:
    QWidget *m_window;
    std::function<void()> m_onHeld;
};

} // namespace

CommandWait::CommandWait(QProcess *process, const QString &command)
{
    held.append({this, process, command});
}

CommandWait::~CommandWait()
{
    for (int i = held.size() - 1; i >= 0; --i) {
        if (held[i].wait == this) {
            held.removeAt(i);
            break;
        }
    }
}

bool commandsRunning()
{
    return !held.isEmpty();
}

QStringList runningCommands()
{
    QStringList commands;
    for (const Held &h : qAsConst(held)) {
        if (h.process->state() != QProcess::NotRunning)
            commands << h.command;
    }
    return commands;
}

bool requestQuit(QWidget *window)
{
    if (!commandsRunning()) {
        QCoreApplication::quit();
        return true;
    }
    if (ending)
        return true;
    if (asking)
        return false;
    if (!pending) {
        pending = true;
        // Checked each time the event loop goes idle: no timer, no polling.
        idleCheck = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     QCoreApplication::instance(), &quitWhenIdle);
        return false;
    }
    asking = true;
    const QMessageBox::StandardButton answer =
        Boxes::question(window, QString(), QStringLiteral("A job is still running. End it and quit?"),
                              QMessageBox::Yes | QMessageBox::No);
    asking = false;
    if (answer != QMessageBox::Yes)
        return false;
    // A job that ended while the question was open has nothing left to end.
    endCommandsAndQuit();
    return true;
}

bool endingCommandsAtQuit()
{
    return ending;
}

bool refusedAtQuit(const QString &command)
{
    if (!ending)
        return false;
    logfile(QStringLiteral("Not started at quit: ") + command);
    return true;
}

void holdCloseWhileCommandsRun(QWidget *window, std::function<void()> onHeld)
{
    window->installEventFilter(new CloseHold(window, std::move(onHeld)));
}

} // namespace vantrel
