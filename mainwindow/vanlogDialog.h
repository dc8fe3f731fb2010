#pragma once
// The viewer of the program's own log and of its previous generation.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextBrowser;

// The text loaded last; it outlives the viewer.
extern QString programLogText;
// true: "vantrel.log", false: "vantrel.old.log".
extern bool showCurrentLog;

// Loads the log that showCurrentLog names into programLogText. A missing file
// is reported and turns the viewer back to the current log.
void loadProgramLog();

class vanlogDialog : public QDialog
{
    Q_OBJECT

public:
    explicit vanlogDialog(QWidget *parent = nullptr);
    ~vanlogDialog() override;

private slots:
    void on_copyButton_clicked();
    void on_swapButton_clicked();

private:
    QLabel *logfileName;
    QTextBrowser *logBrowser;
    QPushButton *copyButton;
    QPushButton *swapButton;
    QPushButton *quitButton;
};
