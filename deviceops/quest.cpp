// Quest headset settings. (not built yet)
#include "mainwindow/mainwindow.h"

void MainWindow::on_actionOculus_VR_triggered()
{
}
