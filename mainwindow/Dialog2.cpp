#include "mainwindow/Dialog2.h"

#include "mainwindow/webaddresses.h"
#include "ui_Dialog2.h"

Dialog2::Dialog2(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog2)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The web site's host is a build setting, so the link is made here.
    const QString address = vantrel::aboutLinkUrl();
    ui->linkLabel->setText(QStringLiteral("<a href=\"%1\"><span style=\"font-size:12pt; text-decoration: underline; "
                                          "color:#0000ff;\">%1</span></a>")
                               .arg(address.toHtmlEscaped()));
}

Dialog2::~Dialog2()
{
    delete ui;
}

void Dialog2::setVersionText(const QString &text)
{
    ui->alabel->setText(text);
}
