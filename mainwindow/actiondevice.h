#pragma once
// The device an action works on, fixed when the action starts.
//
// The runners process events while a command runs, so the user may select
// another row, reload the table or rebuild it before the action's next command.
// While an ActionDevice lives, getadb() keeps giving the prefix of the row that
// was selected at its construction, so every command of the action reaches the
// device the user chose. Actions nest (one may run inside the wait of another)
// and end in reverse order, so the innermost one is the one getadb() serves.

#include <QPointer>

class MainWindow;

class ActionDevice
{
public:
    explicit ActionDevice(MainWindow *window);
    ~ActionDevice();
    ActionDevice(const ActionDevice &) = delete;
    ActionDevice &operator=(const ActionDevice &) = delete;

private:
    QPointer<MainWindow> m_window;
};
