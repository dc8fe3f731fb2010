// The program log viewer.
#include "mainwindow/mainwindow.h"

#include "mainwindow/vanlogDialog.h"

void MainWindow::on_actionView_vanTrel_Log_triggered()
{
    // Lives on the stack: exec blocks until the viewer closes, and the viewer is then destroyed.
    vanlogDialog viewer;
    viewer.setModal(true);
    viewer.exec();
}
