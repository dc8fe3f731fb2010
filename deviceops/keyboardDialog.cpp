#include "deviceops/keyboardDialog.h"

#include "core/process.h"
#include "deviceops/inputqueue.h"

#include "ui_keyboardDialog.h"

namespace {
// Kept after the keypad closes, until it opens again.
QString keypadCommandPrefix;
// The adb prefix of the device: its presses and typed text share one queue.
QString keypadDevice;

const QString keyeventSuffix = QStringLiteral(" shell input keyevent ");

void sendKey(int code)
{
    // The keypad never judges the answer: a lost key is simply pressed again.
    vantrel::queueDeviceInput(keypadDevice, keypadCommandPrefix + QString::number(code));
}
} // namespace

keyboardDialog::keyboardDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::keyboardDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

keyboardDialog::~keyboardDialog()
{
    delete ui;
}

void keyboardDialog::setCommand(const QString &suffix)
{
    keypadCommandPrefix = adbPath() + QStringLiteral(" -s ") + suffix;
    keypadDevice = keypadCommandPrefix;
    if (keypadDevice.endsWith(keyeventSuffix))
        keypadDevice.chop(keyeventSuffix.size());
}

void keyboardDialog::on_upButton_clicked() { sendKey(19); }
void keyboardDialog::on_downButton_clicked() { sendKey(20); }
void keyboardDialog::on_leftButton_clicked() { sendKey(21); }
void keyboardDialog::on_rightButton_clicked() { sendKey(22); }
void keyboardDialog::on_homeButton_clicked() { sendKey(3); }
void keyboardDialog::on_selectButton_clicked() { sendKey(23); }
void keyboardDialog::on_fastforwardButton_clicked() { sendKey(90); }
void keyboardDialog::on_menuButton_clicked() { sendKey(82); }
void keyboardDialog::on_rewindButton_clicked() { sendKey(89); }
void keyboardDialog::on_playpauseButton_clicked() { sendKey(85); }
void keyboardDialog::on_backButton_clicked() { sendKey(4); }
void keyboardDialog::on_powerButton_clicked() { sendKey(26); }
