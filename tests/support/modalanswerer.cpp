/*
 * Drives modal dialogs from a 10 ms timer: poll() looks at the application's active modal widget,
 * and when a widget comes on top that is not in the handled list, answer() records a ShownDialog
 * for it and runs the next queued Action on it. The action builders return lambdas that only queue
 * clicks, accepts or rejects, so polling goes on inside any exec() those slots start. A dialog
 * with no action left, one whose action throws, or one left on top too long is rejected or closed
 * through giveUp(), then hidden if it stays. The free functions at the end turn the records into
 * lines a test compares.
 */
#include "modalanswerer.h"

#include <QLabel>
#include <QTextDocument>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int pollMs = 10;

// "&Yes" -> "Yes", "Save && Quit" -> "Save & Quit".
QString withoutMnemonic(const QString &text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '&') {
            // The bounds check covers a trailing lone '&', which is dropped like any single '&'.
            if (i + 1 < text.size() && text.at(i + 1) == '&') {
                plain += '&';
                ++i;
            }
            continue;
        }
        plain += text.at(i);
    }
    return plain;
}

// Only buttons visible relative to the dialog count. They are ordered by their top-left corner in
// dialog coordinates, upper row first, then left to right, and stable_sort keeps findChildren
// order for buttons at the same point.
QStringList visibleButtonTexts(QWidget *dialog)
{
    QList<QPushButton *> buttons;
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->isVisibleTo(dialog))
            buttons << b;
    }
    auto position = [dialog](QPushButton *b) { return b->mapTo(dialog, QPoint(0, 0)); };
    std::stable_sort(buttons.begin(), buttons.end(), [&](QPushButton *a, QPushButton *b) {
        const QPoint pa = position(a), pb = position(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList texts;
    for (QPushButton *b : buttons)
        texts << withoutMnemonic(b->text());
    return texts;
}

// The record is taken when the dialog is answered, so texts it changes later are not seen. Only
// QMessageBox and QInputDialog give text; other classes keep an empty text and NoIcon.
// rendersMarkup is set if any QLabel child, shown or hidden, is RichText or is AutoText with text
// that Qt::mightBeRichText takes for markup.
ShownDialog describe(QWidget *dialog)
{
    ShownDialog d;
    d.className = QString::fromLatin1(dialog->metaObject()->className());
    d.objectName = dialog->objectName();
    d.title = dialog->windowTitle();
    d.widget = dialog;
    d.buttons = visibleButtonTexts(dialog);
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        d.text = box->text();
        d.informativeText = box->informativeText();
        d.icon = box->icon();
    } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
        d.text = input->labelText();
    }
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        const Qt::TextFormat format = label->textFormat();
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())))
            d.rendersMarkup = true;
    }
    return d;
}

// Throws rather than asserting, so that answer() can turn a dialog of the wrong kind into an entry
// in errors() and a reject.
template<typename T>
T *expectKind(QWidget *dialog, const char *kind)
{
    auto *typed = qobject_cast<T *>(dialog);
    if (!typed) {
        throw std::runtime_error(std::string("expected a ") + kind + ", got "
                                 + dialog->metaObject()->className());
    }
    return typed;
}

// The slot runs later from the event loop, so the action returns at once and poll() is back in the
// event loop when a dialog opened by that slot starts its exec().
void queue(QObject *target, const char *slot)
{
    QMetaObject::invokeMethod(target, slot, Qt::QueuedConnection);
}

} // namespace

// Polling starts here, so actions must be given to expect() before the code under test opens its
// first dialog, or that dialog is recorded as unexpected.
ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer()
{
    m_timer.stop();
}

void ModalAnswerer::expect(Action action)
{
    m_actions.enqueue(std::move(action));
}

void ModalAnswerer::setStuckTimeout(int ms)
{
    m_stuckMs = ms;
}

void ModalAnswerer::setForceHideTimeout(int ms)
{
    m_forceHideMs = ms;
}

void ModalAnswerer::poll()
{
    // Drops handled widgets that were destroyed or hidden, so a dialog object shown again later is
    // answered again.
    m_handled.erase(std::remove_if(m_handled.begin(), m_handled.end(),
                                   [](const QPointer<QWidget> &w) { return !w || !w->isVisible(); }),
                    m_handled.end());

    QWidget *top = QApplication::activeModalWidget();
    // A new top restarts the clock and clears the given-up flag; the clock counts from the first
    // poll that saw this widget on top.
    if (top != m_top) {
        m_top = top;
        m_topSince.start();
        m_topGivenUp = false;
    }
    if (!top)
        return;

    // A dialog back on top after a nested one closed was already answered.
    if (!m_handled.contains(top)) {
        m_handled << top;
        answer(top);
        return;
    }

    // With the defaults a dialog on top for 30 s is marked stuck and rejected; the clock restarts,
    // so if it ignores the reject it is hidden 30 s later, and hidden again every 30 s while it
    // stays on top.
    if (!m_topGivenUp && m_topSince.elapsed() > m_stuckMs) {
        // Searched from the end so the newest record of a widget shown more than once is the one
        // marked.
        for (int i = m_shown.size() - 1; i >= 0; --i) {
            if (m_shown[i].widget == top) {
                m_shown[i].stuck = true;
                break;
            }
        }
        giveUp(top);
        m_topGivenUp = true;
        m_topSince.start();
    } else if (m_topGivenUp && m_topSince.elapsed() > m_forceHideMs) {
        // It ignored the reject; hiding ends its exec() all the same.
        queue(top, "hide");
        m_topSince.start();
    }
}

void ModalAnswerer::answer(QWidget *dialog)
{
    // Recorded before acting, so shown() lists the dialog even when no action is left or the
    // action throws. Actions are used one per dialog in order, whatever the dialog is.
    m_shown << describe(dialog);
    if (m_actions.isEmpty()) {
        m_shown.last().unexpected = true;
        giveUp(dialog);
        return;
    }
    const Action action = m_actions.dequeue();
    try {
        action(dialog);
    } catch (const std::exception &e) {
        // Gives lines such as QMessageBox "Save": no button "Keep".
        m_errors << QString("%1 \"%2\": %3")
                        .arg(m_shown.last().className, m_shown.last().title,
                             QString::fromUtf8(e.what()));
        giveUp(dialog);
    }
}

void ModalAnswerer::giveUp(QWidget *dialog)
{
    // QDialog subclasses get reject(), which ends exec() as rejected; any other modal widget gets
    // close().
    queue(dialog, qobject_cast<QDialog *>(dialog) ? "reject" : "close");
}

ModalAnswerer::Action ModalAnswerer::press(QMessageBox::StandardButton button)
{
    return [button](QWidget *dialog) {
        QAbstractButton *target = nullptr;
        // Outside a QMessageBox only the first QDialogButtonBox found among the descendants is
        // searched, and the message-box value is handed to it by its number.
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            target = box->button(button);
        else if (auto *buttonBox = dialog->findChild<QDialogButtonBox *>())
            target = buttonBox->button(QDialogButtonBox::StandardButton(int(button)));
        if (!target)
            throw std::runtime_error("no standard button " + std::to_string(int(button)));
        queue(target, "click");
    };
}

ModalAnswerer::Action ModalAnswerer::pressText(const QString &buttonText)
{
    return [buttonText](QWidget *dialog) {
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            // The raw text is compared first, so "&Yes" works as well as "Yes"; the first match in
            // findChildren order is clicked, visible or not.
            if (b->text() == buttonText || withoutMnemonic(b->text()) == buttonText) {
                queue(b, "click");
                return;
            }
        }
        throw std::runtime_error("no button \"" + buttonText.toStdString() + "\"");
    };
}

ModalAnswerer::Action ModalAnswerer::inputText(const QString &text)
{
    return [text](QWidget *dialog) {
        expectKind<QInputDialog>(dialog, "QInputDialog")->setTextValue(text);
        queue(dialog, "accept");
    };
}

ModalAnswerer::Action ModalAnswerer::accept()
{
    return [](QWidget *dialog) { queue(expectKind<QDialog>(dialog, "QDialog"), "accept"); };
}

ModalAnswerer::Action ModalAnswerer::reject()
{
    return [](QWidget *dialog) { queue(expectKind<QDialog>(dialog, "QDialog"), "reject"); };
}

ModalAnswerer::Action ModalAnswerer::fillFileDialog(const QString &dir, const QStringList &names)
{
    return [dir, names](QWidget *dialog) {
        auto *chooser = expectKind<QFileDialog>(dialog, "QFileDialog");
        // A native dialog has no child with this object name, so it fails here before anything is
        // changed.
        auto *nameEdit = chooser->findChild<QLineEdit *>("fileNameEdit");
        if (!nameEdit)
            throw std::runtime_error("QFileDialog without \"fileNameEdit\" (a native dialog?)");
        chooser->setDirectory(dir);
        // One name is typed as is; several are each put in double quotes and joined by blanks, so
        // {"a b", "c"} gives "a b" and "c" each quoted. An empty list clears the field, as for a
        // folder chooser.
        if (names.size() == 1) {
            nameEdit->setText(names.first());
        } else {
            QStringList quoted;
            for (const QString &name : names)
                quoted << '"' + name + '"';
            nameEdit->setText(quoted.join(' '));
        }
        queue(chooser, "accept");
    };
}

ModalAnswerer::Action ModalAnswerer::run(std::function<void(QWidget *)> action)
{
    // Returns the callable unchanged, so a custom action is given to expect() the same way as the
    // built ones.
    return action;
}

QList<ShownDialog> ModalAnswerer::shown() const { return m_shown; }
int ModalAnswerer::pending() const { return m_actions.size(); }
QStringList ModalAnswerer::errors() const { return m_errors; }

bool ModalAnswerer::sawStuck() const
{
    return std::any_of(m_shown.begin(), m_shown.end(), [](const ShownDialog &d) { return d.stuck; });
}

bool ModalAnswerer::sawUnexpected() const
{
    return std::any_of(m_shown.begin(), m_shown.end(),
                       [](const ShownDialog &d) { return d.unexpected; });
}

// Filters on the exact class name, so subclasses of QMessageBox are left out. The icon is its enum
// number: a warning box titled "Save" with text "Done?" gives "2|Save|Done?".
QStringList shownBoxes(const ModalAnswerer &answers)
{
    QStringList lines;
    for (const ShownDialog &dialog : answers.shown()) {
        if (dialog.className == QLatin1String("QMessageBox"))
            lines << boxLine(dialog.icon, dialog.title, dialog.text);
    }
    return lines;
}

QString boxLine(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    return QString::number(int(icon)) + QLatin1Char('|') + title + QLatin1Char('|') + text;
}

// Dialogs other than message boxes and input dialogs add an empty string, so the list keeps one
// entry per dialog.
QStringList shownTexts(const ModalAnswerer &answers)
{
    QStringList texts;
    for (const ShownDialog &dialog : answers.shown())
        texts << dialog.text;
    return texts;
}

namespace {

QString seenLine(const ShownDialog &dialog)
{
    QString kind = dialog.className;
    // Only the four message-box icons replace the class name; NoIcon and every other dialog keep
    // it, so an input dialog titled "Name" with label "Your name:" and buttons OK and Cancel gives
    // "QInputDialog: Name | Your name: [OK,Cancel]".
    switch (dialog.icon) {
    case QMessageBox::Information: kind = QStringLiteral("information"); break;
    case QMessageBox::Warning: kind = QStringLiteral("warning"); break;
    case QMessageBox::Critical: kind = QStringLiteral("critical"); break;
    case QMessageBox::Question: kind = QStringLiteral("question"); break;
    default: break;
    }
    return kind + QStringLiteral(": ") + dialog.title + QStringLiteral(" | ") + dialog.text + QStringLiteral(" [")
           + dialog.buttons.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

QStringList seenDialogs(const ModalAnswerer &answers)
{
    QStringList lines;
    for (const ShownDialog &dialog : answers.shown())
        lines << seenLine(dialog);
    return lines;
}

QStringList seenBoxes(const ModalAnswerer &answers)
{
    QStringList lines;
    for (const ShownDialog &dialog : answers.shown()) {
        if (dialog.className == QLatin1String("QMessageBox"))
            lines << seenLine(dialog);
    }
    return lines;
}
