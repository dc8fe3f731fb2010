/*
 * Shows one device's sleep and screensaver timeouts, each with on/off radio buttons. The buttons
 * write the presets from the timers code into the fields, and the setters check the button that
 * matches a value read from the device. The sleep presets depend on the Android version, which is
 * kept as text in androidLabel. So setSleepValue must come before setAndroidVersion for the right
 * sleep button to be checked.
 */
#include "deviceops/sleepDialog.h"

#include "deviceops/timers.h"

#include "ui_sleepDialog.h"

namespace {
// An optional sign or digit, then ten digit positions: it fits "-1" and the 10-digit screensaver
// preset.
const QString digitsMask = QStringLiteral("#9999999999");

void centreAt(QWidget *label, int y)
{
    label->adjustSize();
    // 450 is the dialog width its caller fixes, so a label 150 wide lands at x = 150.
    label->move((450 - label->width()) / 2, y);
}
} // namespace

sleepDialog::sleepDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::sleepDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Set timers"));
    // The record's description, as the user typed it.
    ui->deviceLabel->setTextFormat(Qt::PlainText);
    ui->screenEdit->setInputMask(digitsMask);
    ui->sleepEdit->setInputMask(digitsMask);
    centreAt(ui->title, 10);
    centreAt(ui->deviceLabel, 30);
}

sleepDialog::~sleepDialog()
{
    delete ui;
}

void sleepDialog::setSleepValue(const QString &value)
{
    ui->sleepEdit->setText(value);
}

void sleepDialog::setScreenValue(const QString &value)
{
    ui->screenEdit->setText(value);
    // The text is read back after the mask has shaped it, so the comparison sees what the field
    // holds. A value that matches neither preset leaves both screen buttons as they were.
    const QString digits = ui->screenEdit->text();
    if (digits == screenPreset(true))
        ui->screenOn->setChecked(true);
    else if (digits == screenPreset(false))
        ui->screenOff->setChecked(true);
}

void sleepDialog::setDeviceName(const QString &name)
{
    ui->deviceLabel->setText(name);
    // Sized to the placeholder so far; a longer description would be cut off.
    centreAt(ui->deviceLabel, 30);
}

void sleepDialog::setAndroidVersion(const QString &version)
{
    ui->androidLabel->setText(version);
    // Reads the sleep field already filled in, judged by the version label just set.
    const bool sleepOff = sleepIsOff(androidVersion(), ui->sleepEdit->text());
    (sleepOff ? ui->sleepOff : ui->sleepOn)->setChecked(true);
}

QString sleepDialog::getSleepValue() const
{
    return ui->sleepEdit->text();
}

QString sleepDialog::getScreenValue() const
{
    return ui->screenEdit->text();
}

int sleepDialog::androidVersion() const
{
    // A label that is no number gives 0, which picks the pre-11 sleep presets.
    return ui->androidLabel->text().toInt();
}

void sleepDialog::on_sleepOff_clicked()
{
    ui->sleepEdit->setText(sleepPreset(androidVersion(), false));
}

void sleepDialog::on_sleepOn_clicked()
{
    ui->sleepEdit->setText(sleepPreset(androidVersion(), true));
}

void sleepDialog::on_screenOff_clicked()
{
    // setText does not touch the radio buttons, so the matching one is checked here as well.
    ui->screenEdit->setText(screenPreset(false));
    ui->screenOff->setChecked(true);
}

void sleepDialog::on_screenOn_clicked()
{
    ui->screenEdit->setText(screenPreset(true));
    ui->screenOn->setChecked(true);
}
