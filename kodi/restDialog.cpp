/*
 * Fills a list with storage roots and lets the user pick one. OK and a double click accept only
 * when ensureCurrentEntry confirms an entry is current, and getPartition reads that entry's text,
 * or gives a null string when there is none.
 */
#include "kodi/restDialog.h"

#include "ui_restDialog.h"

#include "kodi/listchoice.h"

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
    // An empty list gets no selection, since item(0) would then be null.
    if (ui->listDirectories->count() > 0)
        ui->listDirectories->item(0)->setSelected(true);
}

QString restDialog::getPartition()
{
    return ensureCurrentEntry(ui->listDirectories, this) ? ui->listDirectories->currentItem()->text() : QString();
}

void restDialog::on_okButton_clicked()
{
    if (ensureCurrentEntry(ui->listDirectories, this))
        accept();
}

void restDialog::on_listDirectories_doubleClicked()
{
    on_okButton_clicked();
}
