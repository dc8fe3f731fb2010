/*
 * Declares the device-record editor, a QDialog whose widgets come from the generated Ui class and
 * are reached only through ui. A caller sets every value, runs the dialog, and reads the values
 * back after acceptance. The private slots connect to the form's widgets by name and rewrite
 * related fields on clicks.
 */
#pragma once
// The editor of one device record. It neither checks nor stores anything: the
// caller fills it through the setters and reads it back when it was accepted.

#include <QDialog>
#include <QString>
#include <QStringList>

class QModelIndex;

namespace Ui {
class preferencesDialog;
}

class preferencesDialog : public QDialog
{
    Q_OBJECT

public:
    // kodiFields decides whether the widgets in kodiWidgets are shown, and how wide the dialog is.
    preferencesDialog(QWidget *parent, bool kodiFields);
    ~preferencesDialog() override;

    void setVersion(const QString &version);
    void setDeviceList(const QStringList &devices);
    void setPackage(const QString &package);
    void setPullDir(const QString &dir);
    void setFilePath(const QString &path);
    void setScrcpy(const QString &arguments);
    void setDataRoot(const QString &root);
    // Takes the OS-type combo index as decimal text, the same form getOsType returns.
    void setOsType(const QString &index);
    void setDescription(const QString &description);
    void setDisableRoot(bool disable);
    void setPort(const QString &port);
    void setScoped(bool scoped);
    void setWsa(bool wsa);
    void setAddress(const QString &address);
    void setIsUsb(bool usb);

    QString getDescription() const;
    QString getAddress() const;
    QString getPort() const;
    QString getPackage() const;
    QString getDataRoot() const;
    QString getFilePath() const;
    QString getPullDir() const;
    QString getScrcpy() const;
    bool getIsUsb() const;
    bool getDisableRoot() const;
    QString getOsType() const;

    void enable_ui();
    void disable_ui();

private slots:
    void on_pfolderButton_clicked();
    void on_filepathButton_clicked();
    void on_listDevicesp_doubleClicked(const QModelIndex &index);
    void on_isusb_clicked(bool checked);
    void on_kodiButton_clicked();
    void on_spmcButton_clicked();
    void on_otherButton_clicked();
    void on_wsa_clicked(bool checked);
    void on_scoped_clicked(bool checked);
    void on_ostypeBox_currentIndexChanged(int index);
    void on_listkodirootBox_clicked();

private:
    // Owned by the dialog: created in the constructor and deleted in the destructor.
    Ui::preferencesDialog *ui;
};
