/*
 * Declares the dialog that picks a volume from a list and an operation numbered 1 to 4, read back
 * with getPartition and getOperation.
 */
#pragma once
// The volume and operation chooser of the Kodi data move.

#include <QDialog>
#include <QString>
#include <QStringList>

namespace Ui { class dataDialog; }

class dataDialog : public QDialog
{
    Q_OBJECT

public:
    explicit dataDialog(QWidget *parent = nullptr);
    ~dataDialog() override;

    void setPartitions(const QStringList &partitions);
    QString getPartition();
    int getOperation();

private slots:
    void on_dataButton1_clicked();
    void on_dataButton2_clicked();
    void on_dataButton3_clicked();
    void on_dataButton4_clicked();
    void on_okButton_clicked();
    void on_listDirectories1_doubleClicked();

private:
    Ui::dataDialog *ui;
};
