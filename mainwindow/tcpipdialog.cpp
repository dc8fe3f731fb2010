/*
 * Wraps the generated form of a dialog whose status label setStatus fills with text.
 */
#include "mainwindow/tcpipdialog.h"

#include "ui_tcpipDialog.h"

tcpipDialog::tcpipDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::tcpipDialog)
{
    ui->setupUi(this);
}

tcpipDialog::~tcpipDialog()
{
    delete ui;
}

void tcpipDialog::setStatus(QString text)
{
    ui->tcplabel->setText(text);
}
