// System information. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::infoArchitecture()
{
}

QString MainWindow::battery()
{
    return {};
}
