// Connecting and disconnecting devices. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::connButton_clicked()
{
}

void MainWindow::disButton_clicked()
{
}

void MainWindow::killServer_clicked()
{
}

void MainWindow::on_clearAdhocButton_clicked()
{
}

void MainWindow::on_actionReload_devices_triggered()
{
}

void MainWindow::on_actionWireless_ADBD_triggered()
{
}

bool MainWindow::validateIPAddress(QString)
{
    return false;
}

void MainWindow::adhocip()
{
}
