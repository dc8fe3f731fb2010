#pragma once
// The Quest headset settings: drop-down boxes and text fields that the action
// presets and reads back, and which button closed the dialog.

#include <QDialog>
#include <QString>

namespace Ui {
class oculusDialog;
}

class oculusDialog : public QDialog
{
    Q_OBJECT

public:
    explicit oculusDialog(QWidget *parent = nullptr);
    ~oculusDialog() override;

    // 0 OK (apply and save), 1 Save, 2 Cancel; set by the buttons only.
    int buttonChoice = 2;

    void setTitleText(const QString &text);
    void setBatteryText(const QString &text);

    // Box setters and getters work on the current index (-1: no current item);
    // field getters give the text as typed.
    void setPowerBox(int index);
    int getPowerBox() const;
    void setProximityBox(int index);
    int getProximityBox() const;
    void setGuardianBox(int index);
    int getGuardianBox() const;
    void setCpulevelBox(int index);
    int getCpulevelBox() const;
    void setGpulevelBox(int index);
    int getGpulevelBox() const;
    void setRefreshBox(int index);
    int getRefreshBox() const;
    void setExperBox(int index);
    int getExperBox() const;
    void setTextureBox(int index);
    int getTextureBox() const;
    void setResolutionBox(int index);
    int getResolutionBox() const;
    void setFoveation1Box(int index);
    int getFoveation1Box() const;
    void setFoveation2Box(int index);
    int getFoveation2Box() const;
    void setRatecaptureBox(int index);
    int getRatecaptureBox() const;
    void setChromaticBox(int index);
    int getChromaticBox() const;
    void setCaptureBitrate(const QString &text);
    QString getCaptureBitrate() const;
    void setTextureWidth(const QString &text);
    QString getTextureWidth() const;
    void setTextureHeight(const QString &text);
    QString getTextureHeight() const;
    void setCaptureWidth(const QString &text);
    QString getCaptureWidth() const;
    void setCaptureHeight(const QString &text);
    QString getCaptureHeight() const;
    void setFovin(const QString &text);
    QString getFovin() const;
    void setFovout(const QString &text);
    QString getFovout() const;
    void setFovup(const QString &text);
    QString getFovup() const;
    void setFovdown(const QString &text);
    QString getFovdown() const;

private slots:
    void on_cancelButton_clicked();
    void on_saveButton_clicked();
    void on_okButton_clicked();

private:
    Ui::oculusDialog *ui;
};
