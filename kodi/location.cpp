// Where Kodi's data lies on a device. (not built yet)
#include "mainwindow/mainwindow.h"

KodiRedirect MainWindow::readKodiRedirect(const QString &)
{
    return {};
}

QString MainWindow::locateKodiDataDir(const QString &, const DeviceRecord &, KodiFallback)
{
    return {};
}

QString MainWindow::kodiPackageDir(const QString &, const QString &)
{
    return {};
}

QString MainWindow::writeKodiRedirect(const QString &, const QString &)
{
    return {};
}

QStringList MainWindow::listStorageVolumes(const QString &)
{
    return {};
}
