/*
 * Starts the program: high-DPI scaling is switched on before the QApplication exists, the look is
 * applied, and the main window is built and then centred on the primary screen's free area. When
 * another instance holds the settings lock, it exits with 0 before any window appears.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char *argv[])
{
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    applyApplicationLook(app);

    MainWindow window;
    if (window.anotherInstanceRunning)
        return 0;
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           QGuiApplication::primaryScreen()->availableGeometry()));
    window.show();
    return app.exec();
}
