// About, help and changelog. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::on_actionAbout_triggered()
{
}

void MainWindow::on_actionHelp_triggered()
{
}

void MainWindow::on_View_Changelog_triggered()
{
}

void MainWindow::on_actionView_Changelog_triggered()
{
}
