#include "mainwindow/helpDialog.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

helpDialog::helpDialog(QWidget *parent)
    : QDialog(parent)
{
    setFixedSize(450, 420);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    textBrowser = new QTextBrowser(this);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    textBrowser->setGeometry(50, 20, 351, 321);
    pushButton = new QPushButton(QStringLiteral("Close"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(180, 360, 93, 28);
    connect(pushButton, &QPushButton::clicked, this, &QDialog::close);
    // As the source (not as loaded text), so the pages' relative links resolve
    // inside the bundle.
    textBrowser->setSource(QUrl(QStringLiteral("qrc:/assets/menu.html")));
}

helpDialog::~helpDialog() = default;
