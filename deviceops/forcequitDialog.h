/*
 * Declares the start or stop app dialog; its start flag chooses which preset strings the buttons
 * fill in.
 */
#pragma once
// Confirms or edits the app to start or stop.

#include <QDialog>
#include <QString>

namespace Ui {
class forcequitDialog;
}

class forcequitDialog : public QDialog
{
    Q_OBJECT

public:
    // package is the field's first text.
    forcequitDialog(bool start, const QString &package, QWidget *parent);
    ~forcequitDialog() override;

    QString getPackage() const;

private slots:
    void on_kodiButton_clicked();
    void on_spmcButton_clicked();
    void on_otherButton_clicked();
    void on_pushButton_clicked();

private:
    bool start;
    Ui::forcequitDialog *ui;
};
