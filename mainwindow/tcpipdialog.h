#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class tcpipDialog;
}

// Asks before switching a device's adb daemon to listen on the network.
class tcpipDialog : public QDialog
{
    Q_OBJECT

public:
    explicit tcpipDialog(QWidget *parent = nullptr);
    ~tcpipDialog() override;

    void setStatus(QString text);

private:
    Ui::tcpipDialog *ui;
};
