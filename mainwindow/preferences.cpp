// The program preferences. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::on_actionPreferences_triggered()
{
}
