/*
 * Declares a dialog whose state lives in its widgets: each setting has a setter and getter that
 * only write or read one widget. Values go in through setters and come out through getters, with
 * no copy kept elsewhere. The only other state is versionString and the network manager that the
 * Updates check uses.
 */
#pragma once
// The program preferences: the widgets that carry the keys of vantrel.json,
// the folder choosers and the Updates check.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

class vanprefDialog : public QDialog
{
    Q_OBJECT

public:
    explicit vanprefDialog(QWidget *parent = nullptr);
    ~vanprefDialog() override;

    void setVersioncheck(bool checked);
    bool getVersioncheck() const;
    void setScrcpyargs(bool checked);
    bool getScrcpyargs() const;
    void setStartview(bool checked);
    bool getStartview() const;
    void setDefaultwindow(int index);
    int getDefaultwindow() const;
    void setMacTerm(int index);
    int getMacTerm() const;
    void setLinTerm(int index);
    int getLinTerm() const;
    void setDfilepath(const QString &text);
    QString getDfilepath() const;
    void setIfilepath(const QString &text);
    QString getIfilepath() const;
    void setBfilepath(const QString &text);
    QString getBfilepath() const;
    void setLocaladb(const QString &text);
    QString getLocaladb() const;

    // The program's own version text, compared by the Updates check.
    void setVersionString(const QString &version);

private slots:
    void on_checkButton_clicked();
    void onRequestCompleted();
    void on_downloadButton_clicked();
    void on_installButton_clicked();
    void on_backupButton_clicked();
    void on_adbButton_clicked();

private:
    void chooseFolder(QLineEdit *field, const QString &caption);

    QCheckBox *versioncheck;
    QCheckBox *scrcpyargs;
    QCheckBox *startview;
    QComboBox *defaultwindow;
    // Hidden and disabled in the dialog, yet their indexes still pass through their accessors.
    QComboBox *macTerm;
    QComboBox *linTerm;
    QLineEdit *dfilepath;
    QLineEdit *ifilepath;
    QLineEdit *bfilepath;
    QLineEdit *localadb;
    QPushButton *cancelButton;
    QPushButton *checkButton;
    QPushButton *okButton;
    QPushButton *downloadButton;
    QPushButton *installButton;
    QPushButton *backupButton;
    QPushButton *adbButton;
    // Owns the version requests; the destructor looks up its child replies.
    QNetworkAccessManager *manager;
    // Empty until setVersionString runs; an empty value matches no non-empty server text, so every
    // found version is then offered.
    QString versionString;
};
