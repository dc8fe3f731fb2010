/*
 * Shows a QMessageBox with its text forced to plain text, so markup-like characters in the message
 * appear as written. Each of the four Boxes functions only picks the icon and hands everything to
 * showPlain. showPlain builds the box, adds the requested standard buttons, picks a default, runs
 * it modally and returns the standard button that was clicked.
 */
#include "core/messageboxes.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace {
QMessageBox::StandardButton showPlain(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                      const QString &text, QMessageBox::StandardButtons buttons,
                                      QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    // Buttons in the standard order; the default is the one asked for, else the
    // first that accepts, as the static functions choose it.
    QDialogButtonBox *buttonBox = box.findChild<QDialogButtonBox *>();
    // Walks every single-bit standard button in ascending bit order and adds only those whose bit
    // is set in buttons.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const uint standard = uint(buttons) & mask;
        if (!standard)
            continue;
        QPushButton *button = box.addButton(QMessageBox::StandardButton(standard));
        // Once a default has been set, later buttons are only added, so the first match wins.
        if (box.defaultButton())
            continue;
        // With no default asked for, the first button whose role in the box's button box is
        // AcceptRole becomes the default; for Yes|No that is Yes.
        const bool chosen = defaultButton == QMessageBox::NoButton
                                ? buttonBox && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole
                                : standard == uint(defaultButton);
        if (chosen)
            box.setDefaultButton(button);
    }
    // A result of -1 from exec is reported as Cancel; otherwise the clicked button is mapped back
    // to its standard value.
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}
} // namespace

namespace Boxes {
QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return showPlain(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return showPlain(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    return showPlain(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return showPlain(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}
} // namespace Boxes
