// Remote keypad, text input, screenshots and power. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::keypadButton_clicked()
{
}

void MainWindow::on_actionSend_text_triggered()
{
}

void MainWindow::screenCap()
{
}

void MainWindow::on_actionReboot_triggered()
{
}

void MainWindow::rebootDevice(QString)
{
}

void MainWindow::displayOff()
{
}

void MainWindow::on_infoArchitecture_triggered()
{
}
