#include "kodi/restDialog.h"

#include "ui_restDialog.h"

#include <QMessageBox>

restDialog::restDialog(QWidget *parent) : QDialog(parent), ui(new Ui::restDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

restDialog::~restDialog()
{
    delete ui;
}

void restDialog::setPartitions(const QStringList &partitions)
{
    ui->listDirectories->clear();
    ui->listDirectories->addItems(partitions);
    if (ui->listDirectories->count() > 0)
        ui->listDirectories->item(0)->setSelected(true);
}

bool restDialog::ensureCurrent()
{
    if (ui->listDirectories->currentItem())
        return true;
    if (ui->listDirectories->count() == 0) {
        QMessageBox::information(this, QStringLiteral("No Items"), QStringLiteral("No items available in the list."),
                                 QMessageBox::Ok);
        return false;
    }
    ui->listDirectories->setCurrentRow(0);
    return true;
}

QString restDialog::getPartition()
{
    return ensureCurrent() ? ui->listDirectories->currentItem()->text() : QString();
}

void restDialog::on_okButton_clicked()
{
    if (ensureCurrent())
        accept();
}

void restDialog::on_listDirectories_doubleClicked()
{
    on_okButton_clicked();
}
