#pragma once
// Chooses one text from a list (a device file, for the XML editor).

#include <QDialog>
#include <QString>
#include <QStringList>

class QModelIndex;
namespace Ui { class listfileDialog; }

class listfileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit listfileDialog(QWidget *parent = nullptr);
    ~listfileDialog() override;

    void setFiles(const QStringList &files);
    void setTitle(const QString &title);
    // Empty until the user chooses.
    QString getFile() const;

private slots:
    void on_selectButton_clicked();
    void on_flistWidget_doubleClicked(const QModelIndex &index);

private:
    Ui::listfileDialog *ui;
    QString chosenFile;
};
