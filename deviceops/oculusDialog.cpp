/*
 * Builds the Quest settings form from its generated UI class and records which of three buttons
 * closed it. The caller fills the drop-downs and text fields through the set methods before exec,
 * reads them back through the get methods afterwards, and then checks buttonChoice. OK and Save
 * both accept the dialog and differ only in that value, while Cancel rejects it. Each accessor
 * goes straight to one widget, so the values live only in the widgets and go away with the dialog.
 */
#include "deviceops/oculusDialog.h"

#include "ui_oculusDialog.h"

// Owns ui and frees it in the destructor. setupUi must run before any accessor, because each
// accessor reaches into the widgets that setupUi creates.
oculusDialog::oculusDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::oculusDialog)
{
    // The buttons reach their slots through the form's connections by name.
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Quest Settings"));
    // The battery line carries the headset's report.
    ui->battery1Label->setTextFormat(Qt::PlainText);
}

oculusDialog::~oculusDialog()
{
    delete ui;
}

// Rejecting makes exec return Rejected, and the caller returns on that before it reads
// buttonChoice. Escape or the title-bar close button also rejects without running this slot, and
// the default of 2 covers that case.
void oculusDialog::on_cancelButton_clicked()
{
    buttonChoice = 2;
    reject();
}

// Save accepts just like OK, so the caller reads the values back in both cases. Choice 1 makes the
// caller store them without sending them to the headset.
void oculusDialog::on_saveButton_clicked()
{
    buttonChoice = 1;
    accept();
}

// Choice 0 is the only one on which the caller both stores the values and sends them to the
// headset.
void oculusDialog::on_okButton_clicked()
{
    buttonChoice = 0;
    accept();
}

// Both texts replace their labels whole. setBatteryText receives the battery summary built from
// the headset's dumpsys output.
void oculusDialog::setTitleText(const QString &text) { ui->title->setText(text); }
void oculusDialog::setBatteryText(const QString &text) { ui->battery1Label->setText(text); }

// Each pair works on the current index of one combo box. The caller sends nothing for index 0 and
// picks commands by index from 1 on, so the order of the form's items has to match the command
// tables those indices select.
void oculusDialog::setPowerBox(int index) { ui->powerBox->setCurrentIndex(index); }
int oculusDialog::getPowerBox() const { return ui->powerBox->currentIndex(); }
void oculusDialog::setProximityBox(int index) { ui->proximityBox->setCurrentIndex(index); }
int oculusDialog::getProximityBox() const { return ui->proximityBox->currentIndex(); }
void oculusDialog::setGuardianBox(int index) { ui->guardianBox->setCurrentIndex(index); }
int oculusDialog::getGuardianBox() const { return ui->guardianBox->currentIndex(); }
void oculusDialog::setCpulevelBox(int index) { ui->cpulevelBox->setCurrentIndex(index); }
int oculusDialog::getCpulevelBox() const { return ui->cpulevelBox->currentIndex(); }
void oculusDialog::setGpulevelBox(int index) { ui->gpulevelBox->setCurrentIndex(index); }
int oculusDialog::getGpulevelBox() const { return ui->gpulevelBox->currentIndex(); }
void oculusDialog::setRefreshBox(int index) { ui->refreshBox->setCurrentIndex(index); }
int oculusDialog::getRefreshBox() const { return ui->refreshBox->currentIndex(); }
void oculusDialog::setExperBox(int index) { ui->experBox->setCurrentIndex(index); }
int oculusDialog::getExperBox() const { return ui->experBox->currentIndex(); }
void oculusDialog::setTextureBox(int index) { ui->textureBox->setCurrentIndex(index); }
int oculusDialog::getTextureBox() const { return ui->textureBox->currentIndex(); }
void oculusDialog::setResolutionBox(int index) { ui->resolutionBox->setCurrentIndex(index); }
int oculusDialog::getResolutionBox() const { return ui->resolutionBox->currentIndex(); }
void oculusDialog::setFoveation1Box(int index) { ui->foveation1Box->setCurrentIndex(index); }
int oculusDialog::getFoveation1Box() const { return ui->foveation1Box->currentIndex(); }
void oculusDialog::setFoveation2Box(int index) { ui->foveation2Box->setCurrentIndex(index); }
int oculusDialog::getFoveation2Box() const { return ui->foveation2Box->currentIndex(); }
void oculusDialog::setRatecaptureBox(int index) { ui->ratecaptureBox->setCurrentIndex(index); }
int oculusDialog::getRatecaptureBox() const { return ui->ratecaptureBox->currentIndex(); }
void oculusDialog::setChromaticBox(int index) { ui->chromaticBox->setCurrentIndex(index); }
int oculusDialog::getChromaticBox() const { return ui->chromaticBox->currentIndex(); }

// The text fields hand back exactly what was typed, blanks included. The caller trims the text and
// checks whether it reads as a number before sending it.
void oculusDialog::setCaptureBitrate(const QString &text) { ui->captureBitrate->setText(text); }
QString oculusDialog::getCaptureBitrate() const { return ui->captureBitrate->text(); }
void oculusDialog::setTextureWidth(const QString &text) { ui->textureWidth->setText(text); }
QString oculusDialog::getTextureWidth() const { return ui->textureWidth->text(); }
void oculusDialog::setTextureHeight(const QString &text) { ui->textureHeight->setText(text); }
QString oculusDialog::getTextureHeight() const { return ui->textureHeight->text(); }
void oculusDialog::setCaptureWidth(const QString &text) { ui->captureWidth->setText(text); }
QString oculusDialog::getCaptureWidth() const { return ui->captureWidth->text(); }
void oculusDialog::setCaptureHeight(const QString &text) { ui->captureHeight->setText(text); }
QString oculusDialog::getCaptureHeight() const { return ui->captureHeight->text(); }
void oculusDialog::setFovin(const QString &text) { ui->fovin->setText(text); }
QString oculusDialog::getFovin() const { return ui->fovin->text(); }
void oculusDialog::setFovout(const QString &text) { ui->fovout->setText(text); }
QString oculusDialog::getFovout() const { return ui->fovout->text(); }
void oculusDialog::setFovup(const QString &text) { ui->fovup->setText(text); }
QString oculusDialog::getFovup() const { return ui->fovup->text(); }
void oculusDialog::setFovdown(const QString &text) { ui->fovdown->setText(text); }
QString oculusDialog::getFovdown() const { return ui->fovdown->text(); }
