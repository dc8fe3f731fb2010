// Opening the file manager. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::fmButton_clicked()
{
}

void MainWindow::handleFilemanagerFinished()
{
}
