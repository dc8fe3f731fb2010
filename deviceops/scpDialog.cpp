/*
 * Holds the screen-mirroring argument text in one field: callers fill it with setArgs and read it
 * back with getArgs, and the button empties it.
 */
#include "deviceops/scpDialog.h"

#include "ui_scpDialog.h"

scpDialog::scpDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::scpDialog)
{
    ui->setupUi(this);
}

scpDialog::~scpDialog()
{
    delete ui;
}

void scpDialog::setArgs(const QString &args)
{
    ui->scpargs->setText(args);
}

QString scpDialog::getArgs() const
{
    return ui->scpargs->text();
}

void scpDialog::on_pushButton_clicked()
{
    ui->scpargs->clear();
}
