// Sleep and screensaver timers. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::pushTimers_clicked()
{
}
