#pragma once
// Lists a device's packages, narrowed by a filter, for the user to pick one to
// remove.

#include <QDialog>
#include <QString>

namespace Ui {
class uninstallDialog;
}

class uninstallDialog : public QDialog
{
    Q_OBJECT

public:
    uninstallDialog(const QString &address, const QString &port, QWidget *parent);
    ~uninstallDialog() override;

    QString getPackage() const;
    bool keepData() const;

private slots:
    void loadList();
    void makeFile();
    void loadBox();
    void on_applyButton_clicked();
    void on_apkclearButton_clicked();

private:
    QString address;
    QString port;
    Ui::uninstallDialog *ui;
};
