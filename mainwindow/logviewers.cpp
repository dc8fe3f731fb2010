// The program log viewer. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::on_actionView_vanTrel_Log_triggered()
{
}
