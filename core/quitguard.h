#pragma once
// Quitting while commands run.
//
// Quitting ends every event loop at once, also the ones the runners wait in:
// a running adb would be killed halfway and every later command of the same
// action would start and be killed too. So while a command runs, a quit waits
// until the commands have ended and the action around them has returned.

#include <QString>
#include <functional>

class QWidget;

namespace vantrel {

// Marks a wait that lets events through while a command runs (the runners,
// the connect and reboot waits), for as long as it lives.
class CommandWait
{
public:
    CommandWait();
    ~CommandWait();
    CommandWait(const CommandWait &) = delete;
    CommandWait &operator=(const CommandWait &) = delete;
};

bool commandsRunning();

// Quits at once when no command runs and returns true. Otherwise the quit
// waits until no command runs and the program is back in its own event loop
// (no box or dialog of the action left open), and the result is false.
bool requestQuit();

// A close of `window` while commands run becomes a waiting quit; the window
// stays open and `onHeld` tells the user.
void holdCloseWhileCommandsRun(QWidget *window, std::function<void()> onHeld);

} // namespace vantrel
