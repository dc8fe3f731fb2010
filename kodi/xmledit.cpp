// Editing Kodi's XML settings files. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::on_actionEdit_XML_triggered()
{
}
