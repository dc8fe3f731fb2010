// Adding, editing and deleting device records. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::dataentry(bool)
{
}

void MainWindow::delRecordButton_clicked()
{
}

void MainWindow::on_Erase_vanTrel_database_triggered()
{
}
