#pragma once
// The remote keypad: each button sends one Android key event to the device.

#include <QDialog>
#include <QString>

namespace Ui {
class keyboardDialog;
}

class keyboardDialog : public QDialog
{
    Q_OBJECT

public:
    explicit keyboardDialog(QWidget *parent = nullptr);
    ~keyboardDialog() override;

    // `suffix` is the device id followed by " shell input keyevent ".
    void setCommand(const QString &suffix);

private slots:
    void on_upButton_clicked();
    void on_downButton_clicked();
    void on_leftButton_clicked();
    void on_rightButton_clicked();
    void on_homeButton_clicked();
    void on_selectButton_clicked();
    void on_fastforwardButton_clicked();
    void on_menuButton_clicked();
    void on_rewindButton_clicked();
    void on_playpauseButton_clicked();
    void on_backButton_clicked();
    void on_powerButton_clicked();

private:
    Ui::keyboardDialog *ui;
};
