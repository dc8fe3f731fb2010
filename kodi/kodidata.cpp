// Moving, creating and measuring Kodi's data. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::mvdataButton_clicked()
{
}

void MainWindow::on_actionCreate_kodi_data_triggered()
{
}

void MainWindow::on_actionKodi_data_usage_triggered()
{
}
