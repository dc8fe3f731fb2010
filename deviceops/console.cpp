// Console windows, adb shell and screen mirroring. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::doConsole_clicked()
{
}

void MainWindow::adbshellButton_clicked()
{
}

void MainWindow::dos_shell()
{
}

void MainWindow::scpyButton_clicked()
{
}
