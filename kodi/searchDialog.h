/*
 * Declares the Find/Replace dialog, whose two text fields the caller reads with getFind and
 * getReplace once exec has returned.
 */
#pragma once
// The Find/Replace question of the text editor.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class searchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit searchDialog(QWidget *parent = nullptr);
    ~searchDialog() override;

    QString getFind() const;
    QString getReplace() const;

private:
    QLineEdit *fstring;
    QLineEdit *rstring;
    QPushButton *scancelButton;
    QPushButton *pushButton_2;
};
