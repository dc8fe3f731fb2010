/*
 * Builds the widgets that a log viewer dialog uses: a label, a read-only plain-text browser and a
 * row of Copy, Swap and Quit, all laid out vertically on the dialog, which is their parent. The
 * caller's LogViewerNames supplies each widget's object name, so that the dialog's
 * on_<name>_clicked slots can be connected by name afterwards, and it also chooses whether
 * tooltips are wrapped as rich text. The returned pointers are for the dialog to keep.
 * copyPlainText is what Copy uses.
 */
#include "mainwindow/logviewerparts.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
QString richTooltip(const QString &text)
{
    // Qt treats a tooltip in this form as rich text.
    return QStringLiteral("<html><head/><body><p>") + text + QStringLiteral("</p></body></html>");
}

QPushButton *makeButton(QDialog *dialog, const char *name, const QString &text, const QString &tooltip, bool rich)
{
    auto *button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(rich ? richTooltip(tooltip) : tooltip);
    return button;
}
} // namespace

LogViewerParts buildLogViewer(QDialog *dialog, const LogViewerNames &names)
{
    LogViewerParts parts;
    auto *layout = new QVBoxLayout(dialog);
    parts.label = new QLabel(dialog);
    parts.label->setObjectName(QString::fromLatin1(names.label));
    parts.browser = new QTextBrowser(dialog);
    parts.browser->setObjectName(QString::fromLatin1(names.browser));
    parts.browser->setReadOnly(true);
    // The viewers fill the browser with setPlainText.
    parts.browser->setAcceptRichText(false);
    parts.copyButton = makeButton(dialog, names.copyButton, QStringLiteral("Copy"), QStringLiteral("Copy to clipboard"),
                                  names.richTooltips);
    parts.swapButton =
        makeButton(dialog, names.swapButton, QStringLiteral("Swap"), QString::fromLatin1(names.swapTooltip), names.richTooltips);
    parts.quitButton = makeButton(dialog, names.quitButton, QStringLiteral("Quit"), QStringLiteral("Quit viewer"),
                                  names.richTooltips);

    layout->addWidget(parts.label);
    layout->addWidget(parts.browser);
    auto *row = new QHBoxLayout();
    row->addWidget(parts.copyButton);
    row->addWidget(parts.swapButton);
    row->addWidget(parts.quitButton);
    layout->addLayout(row);
    // Removes the title bar's context help button.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    return parts;
}

void copyPlainText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}
