#pragma once
// Kodi's cache mode, size and read factor, written to the device or copied.

#include <QDialog>
#include <QString>

namespace Ui { class cacheDialog; }

// The seven lines of "advancedsettings.xml", each ended by a line feed. The
// mode is the index in the mode list: the empty first entry gives -1.
QString cacheSettingsText(int modeIndex, const QString &size, const QString &factor, bool oldForm);

class cacheDialog : public QDialog
{
    Q_OBJECT

public:
    explicit cacheDialog(QWidget *parent = nullptr);
    ~cacheDialog() override;

    void setOldXml(bool old);
    void setBufferMode(int index);
    void setBufferSize(const QString &size);
    void setReadFactor(const QString &factor);

    int getWriteFlag() const;
    int getBufferMode() const;
    QString getBufferSize() const;
    QString getReadFactor() const;
    bool isOldXml() const;

private slots:
    void on_cpreset1_clicked();
    void on_cpreset2_clicked();
    void on_cpreset3_clicked();
    void on_writecxml_clicked();
    void on_resetcxml_clicked();
    void on_copyxml_clicked();

private:
    void setValues(int modeIndex, const QString &size, const QString &factor);

    Ui::cacheDialog *ui;
    int writeFlag = 0;
};
