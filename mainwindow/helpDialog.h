#pragma once
// The help browser: the HTML pages of the resource bundle, from their contents page.

#include <QDialog>

class QPushButton;
class QTextBrowser;

class helpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit helpDialog(QWidget *parent = nullptr);
    ~helpDialog() override;

    QTextBrowser *textBrowser;
    QPushButton *pushButton;
};
