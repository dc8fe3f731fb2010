#pragma once
// A plain-text editor for files pulled to the PC; accepted means Save.

#include <QByteArray>
#include <QDialog>
#include <QString>

namespace Ui { class editorDialog; }

class editorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit editorDialog(QWidget *parent = nullptr);
    ~editorDialog() override;

    void setText(const QString &text);
    void setFileName(const QString &name);
    // What Save writes: exactly the text given while nothing in it was changed,
    // else the text shown with the platform's line ends.
    QString getText() const;

    // The local copy of an edited file in and out of the editor. Reading shows
    // its UTF-8 text; writing puts back the very bytes read while the text is
    // untouched, else getText() in UTF-8. False when the file cannot be read,
    // or when not every byte reached it.
    bool readFile(const QString &path);
    bool writeFile(const QString &path) const;

    // Every occurrence of `find`, literal and case-sensitive.
    static QString replaceAll(QString text, const QString &find, const QString &replace);

private slots:
    void on_copyButton_clicked();
    void on_searchButton_clicked();

private:
    Ui::editorDialog *ui;
    QByteArray m_fileBytes;
    QString m_fileText;
};
