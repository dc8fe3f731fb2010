#pragma once
// The system information window of one device.

#include <QDialog>
#include <QStringList>

namespace Ui {
class deviceinfoDialog;
}

class deviceinfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit deviceinfoDialog(QWidget *parent = nullptr);
    ~deviceinfoDialog() override;

    // Architecture, Android version, device name, manufacturer, battery text
    // and the scoped-storage flag ("true" or "false"), in this order.
    void setInfo(const QStringList &info);

private:
    Ui::deviceinfoDialog *ui;
};
