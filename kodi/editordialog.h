#pragma once
// A plain-text editor for files pulled to the PC; accepted means Save.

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
    QString getText() const;

    // Every occurrence of `find`, literal and case-sensitive.
    static QString replaceAll(QString text, const QString &find, const QString &replace);

private slots:
    void on_copyButton_clicked();
    void on_searchButton_clicked();

private:
    Ui::editorDialog *ui;
};
