#pragma once
// The storage root chooser of the Kodi data usage.

#include <QDialog>
#include <QString>

namespace Ui { class backupDialog; }

class backupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit backupDialog(QWidget *parent = nullptr);
    ~backupDialog() override;

    // Offers "/sdcard/" and the device's storage roots; the entry equal to
    // dataRoot becomes current.
    void fillPartitions(const QString &adb, const QString &dataRoot);
    QString getDataRoot();

private slots:
    void on_okButton_clicked();
    void on_listDirectories_backup_clicked();
    void on_listDirectories_backup2_clicked();

private:
    void showThumbnailRoot();
    void followDataRoot();

    Ui::backupDialog *ui;
};
