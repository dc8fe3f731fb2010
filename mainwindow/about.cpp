// About, help and changelog.
#include "mainwindow/mainwindow.h"

#include "mainwindow/Dialog2.h"
#include "mainwindow/helpDialog.h"
#include "mainwindow/webaddresses.h"

void MainWindow::on_actionAbout_triggered()
{
    Dialog2 about(this);
    about.setWindowModality(Qt::WindowModal);
    about.setVersionText(programName + QLatin1Char(' ') + versionString);
    about.exec();
}

void MainWindow::on_actionHelp_triggered()
{
    // Made without a parent, unlike the About box, so it is not tied to the main window.
    helpDialog help;
    help.setWindowTitle(QStringLiteral("Help"));
    help.exec();
}

void MainWindow::on_View_Changelog_triggered()
{
    // This menu entry and the other changelog entry lead to the same page.
    on_actionView_Changelog_triggered();
}

void MainWindow::on_actionView_Changelog_triggered()
{
    // The changelog opens in the system browser, not in a dialog of the program.
    vantrel::openInBrowser(vantrel::changelogUrl());
}
