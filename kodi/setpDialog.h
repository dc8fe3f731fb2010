/*
 * Declares a dialog with a package name field and an allow choice. The caller sets and reads the
 * name and asks isAllow after the dialog closes.
 */
#pragma once
// Grants or revokes an app's MANAGE_EXTERNAL_STORAGE permission.

#include <QDialog>
#include <QString>

namespace Ui { class setpDialog; }

class setpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit setpDialog(QWidget *parent = nullptr);
    ~setpDialog() override;

    void setPackage(const QString &package);
    QString getPackage() const;
    bool isAllow() const;

private slots:
    void on_pushButton_clicked();

private:
    Ui::setpDialog *ui;
};
