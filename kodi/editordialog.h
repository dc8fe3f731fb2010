#pragma once
// A plain-text editor for files pulled to the PC; accepted means Save.

#include "kodi/editortext.h"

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
    // What Save writes: the text given with the user's edits, every break in
    // its own form and a typed one in the form of the text's first line end.
    QString getText() const;

    // The local copy of an edited file in and out of the editor. Reading shows
    // all of it (editorFileFromBytes); writing puts back the very bytes read
    // while the text is untouched, else getText() with every byte the user did
    // not change as it was read. False when the file cannot be read, or when
    // not every byte reached it.
    bool readFile(const QString &path);
    bool writeFile(const QString &path) const;

private slots:
    void on_copyButton_clicked();
    void on_searchButton_clicked();

private:
    Ui::editorDialog *ui;
    QByteArray m_fileBytes;
    QString m_fileText;
    EditorFile m_fileForm;  // its mark and stand-ins
};
