#pragma once
// Editing the sleep and screensaver timeouts of one device.

#include <QDialog>
#include <QString>

namespace Ui {
class sleepDialog;
}

class sleepDialog : public QDialog
{
    Q_OBJECT

public:
    explicit sleepDialog(QWidget *parent = nullptr);
    ~sleepDialog() override;

    void setSleepValue(const QString &value);
    void setScreenValue(const QString &value);
    void setDeviceName(const QString &name);
    // Also selects the sleep radio button that matches the sleep field.
    void setAndroidVersion(const QString &version);
    QString getSleepValue() const;
    QString getScreenValue() const;

private slots:
    void on_sleepOff_clicked();
    void on_sleepOn_clicked();
    void on_screenOff_clicked();
    void on_screenOn_clicked();

private:
    int androidVersion() const;

    Ui::sleepDialog *ui;
};
