/*
 * Passes the package name field and the allow button's checked state through to the caller, and
 * lets one button clear the name.
 */
#include "kodi/setpDialog.h"
#include "ui_setpDialog.h"

setpDialog::setpDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::setpDialog)
{
    ui->setupUi(this);
}

setpDialog::~setpDialog()
{
    delete ui;
}

void setpDialog::setPackage(const QString &package)
{
    ui->pname->setText(package);
}

QString setpDialog::getPackage() const
{
    return ui->pname->text();
}

bool setpDialog::isAllow() const
{
    return ui->allowButton->isChecked();
}

void setpDialog::on_pushButton_clicked()
{
    // After this, getPackage gives an empty string until the user types a name again.
    ui->pname->clear();
}
