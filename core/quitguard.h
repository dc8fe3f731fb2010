#pragma once
// Quitting while commands run.
//
// Quitting ends every event loop at once, also the ones the runners wait in:
// a running adb would be killed halfway and every later command of the same
// action would start and be killed too. So while a command runs, a quit waits
// until the commands have ended and the action around them has returned.
//
// A device that stops answering keeps that wait going for ever, so a second
// quit asks whether to end the running commands. Yes ends them and quits at
// once: from then on no command starts (the quit's own clean-up aside), so the
// action that resumes after its ended command changes nothing more.

#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QWidget;

namespace vantrel {

// Marks a wait that lets events through while `process` runs `command` (the
// runners, the connect and reboot waits), for as long as it lives; a quit the
// user confirms ends the process.
class CommandWait
{
public:
    CommandWait(QProcess *process, const QString &command);
    ~CommandWait();
    CommandWait(const CommandWait &) = delete;
    CommandWait &operator=(const CommandWait &) = delete;
};

bool commandsRunning();

// The command lines of the waited-for processes that still run.
QStringList runningCommands();

// Quits at once when no command runs and returns true. Otherwise the first
// request waits until no command runs and the program is back in its own event
// loop (no box or dialog of the action left open), and the result is false.
// A request while that quit waits asks the user (a question box on `window`)
// whether to end the running commands: Yes ends them and quits (true), No
// keeps waiting (false). A request while the question is open is dropped.
bool requestQuit(QWidget *window);

// True, with "Not started at quit: " + command logged, once the user chose to
// end the running commands: the command must not start.
bool refusedAtQuit(const QString &command);

// True from the user's Yes to ending the running commands until the quit is
// over: an action cut by it could not tell the user what it kept.
bool endingCommandsAtQuit();

// A close of `window` while commands run becomes a request to quit; the window
// stays open and `onHeld` tells the user when the quit waits.
void holdCloseWhileCommandsRun(QWidget *window, std::function<void()> onHeld);

} // namespace vantrel
