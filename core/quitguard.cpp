#include "core/quitguard.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>

namespace vantrel {

namespace {

int runningWaits = 0;
bool pending = false;
QMetaObject::Connection idleCheck;

// Level 1 is the application's own loop; a higher level is a nested one: a
// runner, or a box the action still shows.
void quitWhenIdle()
{
    if (runningWaits > 0 || QThread::currentThread()->loopLevel() > 1)
        return;
    QObject::disconnect(idleCheck);
    pending = false;
    QCoreApplication::quit();
}

class CloseHold : public QObject
{
public:
    CloseHold(QWidget *window, std::function<void()> onHeld) : QObject(window), m_onHeld(std::move(onHeld)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !commandsRunning())
            return QObject::eventFilter(watched, event);
        event->ignore();
        requestQuit();
        if (m_onHeld)
            m_onHeld();
        return true;
    }

private:
    std::function<void()> m_onHeld;
};

} // namespace

CommandWait::CommandWait()
{
    ++runningWaits;
}

CommandWait::~CommandWait()
{
    --runningWaits;
}

bool commandsRunning()
{
    return runningWaits > 0;
}

bool requestQuit()
{
    if (!commandsRunning()) {
        QCoreApplication::quit();
        return true;
    }
    if (!pending) {
        pending = true;
        // Checked each time the event loop goes idle: no timer, no polling.
        idleCheck = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     QCoreApplication::instance(), &quitWhenIdle);
    }
    return false;
}

void holdCloseWhileCommandsRun(QWidget *window, std::function<void()> onHeld)
{
    window->installEventFilter(new CloseHold(window, std::move(onHeld)));
}

} // namespace vantrel
