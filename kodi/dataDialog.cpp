/*
 * Runs the chooser for a volume and an operation number, both kept in file-level variables that
 * outlive the dialog. setPartitions fills the list and selects its first row; each radio button
 * sets the operation; OK or a double click takes the current row and accepts.
 */
#include "kodi/dataDialog.h"

#include "ui_dataDialog.h"

#include "kodi/listchoice.h"


namespace {
// The last choice outlives the dialog; the operation starts again at 1 with
// every opening, so it always agrees with the checked button.
int dataOperation = 1;
// Stays as it was when the dialog closes without OK.
QString dataPartition;
} // namespace

dataDialog::dataDialog(QWidget *parent) : QDialog(parent), ui(new Ui::dataDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Reset with each new dialog so that it matches the button checked when the dialog opens.
    dataOperation = 1;
}

dataDialog::~dataDialog()
{
    delete ui;
}

void dataDialog::setPartitions(const QStringList &partitions)
{
    ui->listDirectories1->clear();
    ui->listDirectories1->addItems(partitions);
    if (ui->listDirectories1->count() > 0)
        ui->listDirectories1->item(0)->setSelected(true);
}

QString dataDialog::getPartition()
{
    return dataPartition;
}

int dataDialog::getOperation()
{
    return dataOperation;
}

void dataDialog::on_dataButton1_clicked()
{
    dataOperation = 1;
}

void dataDialog::on_dataButton2_clicked()
{
    dataOperation = 2;
}

void dataDialog::on_dataButton3_clicked()
{
    dataOperation = 3;
}

void dataDialog::on_dataButton4_clicked()
{
    dataOperation = 4;
}

void dataDialog::on_okButton_clicked()
{
    // With no current row, ensureCurrentEntry either supplies one or stops the accept.
    if (!ensureCurrentEntry(ui->listDirectories1, this))
        return;
    dataPartition = ui->listDirectories1->currentItem()->text();
    accept();
}

void dataDialog::on_listDirectories1_doubleClicked()
{
    on_okButton_clicked();
}
