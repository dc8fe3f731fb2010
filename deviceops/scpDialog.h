#pragma once
// Asks for the screen-mirroring arguments before a launch.

#include <QDialog>
#include <QString>

namespace Ui {
class scpDialog;
}

class scpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit scpDialog(QWidget *parent);
    ~scpDialog() override;

    void setArgs(const QString &args);
    QString getArgs() const;

private slots:
    void on_pushButton_clicked();

private:
    Ui::scpDialog *ui;
};
