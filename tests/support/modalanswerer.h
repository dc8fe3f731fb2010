#pragma once
// Answers the modal dialogs that the code under test opens, in the order scripted,
// and records what each one showed. One answerer per test; it polls from its
// construction until its destruction.
//
// Actions run inside the polling timer and must not block: every click or accept
// they cause is queued, so a dialog opened by that click (a nested exec()) is seen
// and answered too. A dialog that appears with no action left is recorded as
// unexpected and rejected; one still on top after 30 s is recorded as stuck and
// rejected, so a test never hangs. Assert in the test body, not in the actions.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <QElapsedTimer>
#include <functional>

struct ShownDialog
{
    QString className;        // e.g. "QMessageBox", "QInputDialog", "QFileDialog"
    QString objectName;
    QString title;
    QString text;             // QMessageBox text, QInputDialog label text, else empty
    QString informativeText;  // QMessageBox only
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Texts of the visible push buttons from left to right, mnemonic '&' removed
    // (a message box with Yes and No gives {"Yes", "No"}).
    QStringList buttons;
    QPointer<QWidget> widget;
    // A label of the dialog renders its text as markup (rich text, or Qt's
    // AutoText on a text that looks like markup).
    bool rendersMarkup = false;
    bool unexpected = false;  // no scripted action was left for it
    bool stuck = false;       // still on top after the stuck time-out
};

class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *)>;

    explicit ModalAnswerer(QObject *parent = nullptr);
    ~ModalAnswerer() override;

    // Queues the answer to the next modal dialog that appears.
    void expect(Action action);
    // How long a dialog may stay on top before it counts as stuck (30 s by default:
    // a safety net, never reached by a working test on a busy machine).
    void setStuckTimeout(int ms);
    // How long a rejected dialog may stay before it is hidden (30 s by default).
    void setForceHideTimeout(int ms);

    // A QMessageBox's standard button, or the standard button of a QDialogButtonBox
    // in any other dialog.
    static Action press(QMessageBox::StandardButton button);
    // Any button of the dialog whose text, with or without its '&', is `buttonText`.
    static Action pressText(const QString &buttonText);
    // QInputDialog: sets the text value and accepts.
    static Action inputText(const QString &text);
    static Action accept();
    static Action reject();
    // Widget QFileDialog (native dialogs off): goes to `dir`, types the names
    // (several as "\"a\" \"b\"", none for a folder chooser) and accepts.
    static Action fillFileDialog(const QString &dir, const QStringList &names);
    // Custom work on the dialog, e.g. filling the program's own forms and then
    // QMetaObject::invokeMethod(okButton, "click", Qt::QueuedConnection).
    static Action run(std::function<void(QWidget *)> action);

    QList<ShownDialog> shown() const;
    int pending() const;                // scripted actions not used yet
    bool sawStuck() const;
    bool sawUnexpected() const;
    QStringList errors() const;         // actions that could not do their work

private:
    void poll();
    void answer(QWidget *dialog);
    void giveUp(QWidget *dialog);

    QTimer m_timer;
    QQueue<Action> m_actions;
    QList<ShownDialog> m_shown;
    QList<QPointer<QWidget>> m_handled;  // seen and still visible
    QPointer<QWidget> m_top;
    QElapsedTimer m_topSince;
    bool m_topGivenUp = false;
    int m_stuckMs = 30000;
    int m_forceHideMs = 30000;
    QStringList m_errors;
};

// What the user saw, as lines a test compares. "icon|title|text" of every
// message box, in order; boxLine() makes one such line.
QStringList shownBoxes(const ModalAnswerer &answers);
QString boxLine(QMessageBox::Icon icon, const QString &title, const QString &text);
// The text of every dialog, in order.
QStringList shownTexts(const ModalAnswerer &answers);
// One line per dialog: its kind (the icon's name, else the class), title, text
// and buttons, as "question: Save | Save a.txt? [Yes,No]".
QStringList seenDialogs(const ModalAnswerer &answers);
// The same for the message boxes only.
QStringList seenBoxes(const ModalAnswerer &answers);
