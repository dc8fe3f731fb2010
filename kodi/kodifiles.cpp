// Splash screen, keymaps, thumbnails, Kodi log and app permission. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::on_actionSplash_Screen_triggered()
{
}

void MainWindow::on_actionPush_remote_triggered()
{
}

void MainWindow::on_actiondelthumb_triggered()
{
}

void MainWindow::on_actionView_Kodi_Log_triggered()
{
}

void MainWindow::androidLog()
{
}

void MainWindow::on_actionDownload_Kodi_triggered()
{
}

void MainWindow::on_actionSet_Kodi_permissions_triggered()
{
}
