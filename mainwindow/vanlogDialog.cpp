/*
 * Shows the program's current or former log in a dialog, with buttons to copy it or swap between
 * the two. Two globals, the loaded text and which log to load, are shared by loadProgramLog and
 * the dialog, so loadProgramLog must run before the text is shown or copied. The constructor
 * always starts on the current log, and each swap flips the choice and reloads.
 */
#include "mainwindow/vanlogDialog.h"

#include "core/messageboxes.h"
#include "mainwindow/logviewerparts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextStream>

// Holds the text of the last successful load. A failed open clears it, and a missing file leaves
// it unchanged.
QString programLogText;
// Selects which log loadProgramLog reads. A missing file sets it back to true.
bool showCurrentLog = true;

namespace {
// The viewer forms the settings folder itself, as the log does.
const QString logViewerDir = QDir::homePath() + QStringLiteral("/AppData/Roaming/.morvik/");
const QString currentLogName = QStringLiteral("vantrel.log");
const QString formerLogName = QStringLiteral("vantrel.old.log");
} // namespace

void loadProgramLog()
{
    const QString name = showCurrentLog ? currentLogName : formerLogName;
    QFile file(logViewerDir + name);
    // A missing file shows a box, returns the choice to the current log and leaves the loaded text
    // as it was.
    if (!file.exists()) {
        Boxes::critical(nullptr, QString(), QStringLiteral("Can't find ") + name + QLatin1Char('\n'),
                              QMessageBox::Cancel);
        showCurrentLog = true;
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        programLogText.clear();
        return;
    }
    // The log is written in the locale's code page, the stream's default.
    QTextStream in(&file);
    programLogText = in.readAll();
}

vanlogDialog::vanlogDialog(QWidget *parent)
    : QDialog(parent)
{
    const LogViewerParts parts = buildLogViewer(
        this, {"logfileName", "logBrowser", "copyButton", "swapButton", "quitButton",
               "Switch between current and formar logs.", true});
    logfileName = parts.label;
    logBrowser = parts.browser;
    copyButton = parts.copyButton;
    swapButton = parts.swapButton;
    quitButton = parts.quitButton;
    setWindowTitle(QStringLiteral("Logfile Viewer"));
    resize(598, 602);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::close);
    // Joins on_copyButton_clicked and on_swapButton_clicked to the buttons through the object
    // names given to buildLogViewer, so it must follow that call. The quit button is joined
    // explicitly above.
    QMetaObject::connectSlotsByName(this);

    showCurrentLog = true;
    loadProgramLog();
    logfileName->setText(currentLogName);
    logBrowser->setPlainText(programLogText);
}

vanlogDialog::~vanlogDialog() = default;

void vanlogDialog::on_copyButton_clicked()
{
    copyPlainText(programLogText);
}

// Trace: from the current log, a swap sets the former name. If vantrel.old.log is missing,
// loadProgramLog resets the choice, the label returns to vantrel.log and the browser shows the
// current text again.
void vanlogDialog::on_swapButton_clicked()
{
    showCurrentLog = !showCurrentLog;
    logfileName->setText(showCurrentLog ? currentLogName : formerLogName);
    loadProgramLog();
    if (showCurrentLog)
        logfileName->setText(currentLogName);
    logBrowser->setPlainText(programLogText);
}
