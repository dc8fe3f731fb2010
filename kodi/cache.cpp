// Kodi's cache settings file. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::cacheButton_clicked()
{
}
