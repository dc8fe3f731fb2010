/*
 * A chooser dialog whose caller fills in the list and title, shows it, and then reads the chosen
 * text; a double-click sets that text and accepts the dialog.
 */
#include "kodi/listfileDialog.h"
#include "ui_listfileDialog.h"

#include <QModelIndex>

listfileDialog::listfileDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::listfileDialog)
{
    ui->setupUi(this);
}

listfileDialog::~listfileDialog()
{
    delete ui;
}

void listfileDialog::setFiles(const QStringList &files)
{
    ui->flistWidget->addItems(files);
}

void listfileDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
}

QString listfileDialog::getFile() const
{
    return chosenFile;
}

void listfileDialog::on_selectButton_clicked()
{
    const QList<QListWidgetItem *> selected = ui->flistWidget->selectedItems();
    // With nothing selected, any earlier choice is kept.
    if (!selected.isEmpty())
        chosenFile = selected.first()->text();
}

void listfileDialog::on_flistWidget_doubleClicked(const QModelIndex &index)
{
    // The clicked row's display text becomes the choice before the dialog accepts.
    chosenFile = index.data().toString();
    accept();
}
