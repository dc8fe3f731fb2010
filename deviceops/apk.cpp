// Installing and removing APKs. (not built yet)
#include "mainwindow/mainwindow.h"

bool MainWindow::installAPK(QString)
{
    return false;
}

void MainWindow::sideload_Button_clicked()
{
}

void MainWindow::uninstall_Button_clicked()
{
}

void MainWindow::on_actionGet_UID_from_APK_file_triggered()
{
}
