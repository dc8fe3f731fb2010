#pragma once
// What the two log viewers share: a label, a plain-text browser and the row of
// Copy, Swap and Quit.

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QTextBrowser;

struct LogViewerParts {
    QLabel *label;
    QTextBrowser *browser;
    QPushButton *copyButton;
    QPushButton *swapButton;
    QPushButton *quitButton;
};

struct LogViewerNames {
    const char *label;
    const char *browser;
    const char *copyButton;
    const char *swapButton;
    const char *quitButton;
    const char *swapTooltip;
    bool richTooltips;
};

// Builds the viewer's widgets in a vertical layout on `dialog`.
LogViewerParts buildLogViewer(QDialog *dialog, const LogViewerNames &names);

// Plain text on the system clipboard.
void copyPlainText(const QString &text);
