#include "mainwindow/startup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>

void initVantrelResources()
{
    Q_INIT_RESOURCE(vantrel);
}

void applyApplicationLook(QApplication &app)
{
    initVantrelResources();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/DejaVuSans.ttf"));
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            QApplication::setFont(QFont(families.first(), 12));
    }
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}
