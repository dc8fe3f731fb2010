// Rotation of the program log at start.
#include "mainwindow/mainwindow.h"

#include <QFile>

// Keeps one previous log. The old copy is removed first, because QFile::rename does not overwrite
// an existing file.
void MainWindow::rotate_logfile()
{
    const QString current = settingsDir + QStringLiteral("vantrel.log");
    const QString old = settingsDir + QStringLiteral("vantrel.old.log");
    if (QFile::exists(old))
        QFile::remove(old);
    if (QFile::exists(current))
        QFile::rename(current, old);
}
