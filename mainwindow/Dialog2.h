#pragma once
// The About box: the program's name and version and a link to the web site.

#include <QDialog>

namespace Ui {
class Dialog2;
}

class Dialog2 : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog2(QWidget *parent = nullptr);
    ~Dialog2() override;

    void setVersionText(const QString &text);

private:
    Ui::Dialog2 *ui;
};
