// The update check at start. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::do_versioncheck()
{
}

void MainWindow::onReqCompleted()
{
}
