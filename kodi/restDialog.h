/*
 * Declares a dialog that lists the roots given to setPartitions, preselects the first, and gives
 * the chosen one through getPartition after OK or a double click.
 */
#pragma once
// The volume chooser of the backup and the restore.

#include <QDialog>
#include <QString>
#include <QStringList>

namespace Ui { class restDialog; }

class restDialog : public QDialog
{
    Q_OBJECT

public:
    explicit restDialog(QWidget *parent = nullptr);
    ~restDialog() override;

    void setPartitions(const QStringList &partitions);
    QString getPartition();

private slots:
    void on_okButton_clicked();
    void on_listDirectories_doubleClicked();

private:
    Ui::restDialog *ui;
};
