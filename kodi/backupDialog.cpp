#include "kodi/backupDialog.h"

#include "ui_backupDialog.h"

#include "core/process.h"
#include "kodi/listchoice.h"


namespace {
QString backupDataRoot;
QString backupThumbnailRoot;
const QString internalRoot = QStringLiteral("/sdcard/");
} // namespace

backupDialog::backupDialog(QWidget *parent) : QDialog(parent), ui(new Ui::backupDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // It shows a device folder's name.
    ui->backup_label2->setTextFormat(Qt::PlainText);
}

backupDialog::~backupDialog()
{
    delete ui;
}

void backupDialog::fillPartitions(const QString &adb, const QString &dataRoot)
{
    const QString output = runProcess(
        adb + QStringLiteral(" shell /data/local/tmp/vantrel/busybox find /storage/ -type d -maxdepth 2 -perm 0771"));

    // Read as it came: a work file in the working folder would replace and
    // then delete a file of the user's of that name.
    ui->listDirectories_backup->addItem(internalRoot);
    ui->listDirectories_backup2->addItem(internalRoot);
    for (QString line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.contains(QLatin1String("Android")) || line.contains(QLatin1Char('.'))
            || line.contains(QLatin1String("Permission denied")) || line.contains(QLatin1String("emulated")))
            continue;
        ui->listDirectories_backup->addItem(line + QLatin1Char('/'));
        ui->listDirectories_backup2->addItem(line);
    }

    for (int row = 0; row < ui->listDirectories_backup->count(); ++row) {
        if (ui->listDirectories_backup->item(row)->text() == dataRoot)
            ui->listDirectories_backup->setCurrentRow(row);
    }
}

QString backupDialog::getDataRoot()
{
    return backupDataRoot;
}

void backupDialog::on_okButton_clicked()
{
    // Without a click and without a row equal to the record's root nothing is
    // current; take the first entry as the other choosers do.
    if (!ensureCurrentEntry(ui->listDirectories_backup, this))
        return;
    backupDataRoot = ui->listDirectories_backup->currentItem()->text();
}

void backupDialog::on_listDirectories_backup_clicked()
{
    if (!ui->listDirectories_backup->currentItem())
        return;
    backupDataRoot = ui->listDirectories_backup->currentItem()->text();
    followDataRoot();
}

void backupDialog::on_listDirectories_backup2_clicked()
{
    if (!ui->listDirectories_backup2->currentItem())
        return;
    backupThumbnailRoot = ui->listDirectories_backup2->currentItem()->text();
    showThumbnailRoot();
    followDataRoot();
}

void backupDialog::showThumbnailRoot()
{
    ui->backup_label2->setText(QStringLiteral("Thumbnails: ") + backupThumbnailRoot);
}

// Thumbnails go with the data unless the data stay on the internal storage.
void backupDialog::followDataRoot()
{
    if (backupDataRoot == internalRoot)
        return;
    ui->listDirectories_backup2->clearSelection();
    backupThumbnailRoot = backupDataRoot;
    showThumbnailRoot();
}
