// Backup and restore of Kodi's data. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::backupButton_clicked()
{
}

void MainWindow::restoreButton_clicked()
{
}
