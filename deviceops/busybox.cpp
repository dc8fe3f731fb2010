// Busybox on the device. (not built yet)
#include "mainwindow/mainwindow.h"

bool MainWindow::is_busybox()
{
    return false;
}

void MainWindow::busybox_permissions()
{
}

void MainWindow::on_actionReiinstall_Busybox_triggered()
{
}
