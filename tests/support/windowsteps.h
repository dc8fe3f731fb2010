#pragma once
// The main window as the tests drive it: rows of the device table found by
// their description, and slots called the way their menu entry, shortcut or
// button calls them.

#include <QString>

class MainWindow;
class QObject;

// The table row whose description is `description` (the first one), -1 when none.
int rowOf(const MainWindow &window, const QString &description);
// That row's status column, "(no row)" when there is no such row.
QString statusOf(const MainWindow &window, const QString &description);
// Sets the row's status column as a connect or disconnect leaves it; a test
// fails when there is no such row.
void setStatus(MainWindow &window, const QString &description, const QString &status);
// Makes the row current as a click on it does; a test fails when there is no such row.
void selectRow(MainWindow &window, const QString &description);
// Calls the slot at once; a test fails when the object has no such slot.
void invoke(QObject &target, const char *slot);
// Runs the application's event loop as main() does, until the program quits.
// False when it has not quit after `safetyMs`, a limit only a broken test
// reaches: the loop is ended then, so that the test fails instead of hanging.
bool runUntilQuit(int safetyMs = 120000);
