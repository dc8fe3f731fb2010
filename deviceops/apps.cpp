// Starting and stopping apps. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::stopapp_clicked()
{
}

void MainWindow::startapp_clicked()
{
}
