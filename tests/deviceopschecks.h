#pragma once
// Additions for the keypad, system information, timers and Quest tests:
// devices with a pull folder, and a check that dialog texts fit under the
// program's own font.

#include "deviceopsfixture.h"
#include "mainwindow/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

struct TestDevice {
    QString description;
    QString address;
    QString port;
    bool usb = false;
    QString pulldir;
};

// Saves the device, marks its row "Connected" and selects it.
inline void connectDevice(MainWindow &window, const TestDevice &device)
{
    QVERIFY(addConnectedDevice(window, DeviceRow(device.description, device.address, device.port, device.usb)));
    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE device SET pulldir = ? WHERE description = ?"));
    update.addBindValue(device.pulldir);
    update.addBindValue(device.description);
    QVERIFY2(update.exec(), qPrintable(update.lastError().text()));
}

// The runs of the fake adb whose joined arguments contain `part`.
inline QStringList adbCommandsWith(const TestEnv &env, const QString &part)
{
    QStringList found;
    for (const QString &command : env.adbCommands())
        if (command.contains(part))
            found << command;
    return found;
}

// Answers the runs that match with an error as the device's shell gives it:
// with exit codes (shell_v2) on stderr with `exitCode`, without them (an older
// shell) on the one stream it has, with 0.
inline void answerWithError(TestEnv &env, const QString &match, const QString &error, int exitCode, bool exitCodes)
{
    FakeAdbRule rule;
    rule.match = match;
    (exitCodes ? rule.stderrText : rule.output) = error;
    rule.exitCode = exitCodes ? exitCode : 0;
    env.addRule(rule);
}

// Sets the program's own font and style for one test and puts the font back.
struct ProgramLook {
    ProgramLook() { applyApplicationLook(*qApp); }
    ~ProgramLook() { QApplication::setFont(saved); }
    QFont saved = QApplication::font();
};

// Labels, buttons and boxes of `dialog` whose text does not fit their size.
// Widgets placed below the window are never seen and not checked.
inline QStringList clippedWidgets(QWidget *dialog)
{
    QStringList clipped;
    dialog->ensurePolished();
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty() || !dialog->rect().contains(widget->mapTo(dialog, QPoint(0, 0))))
            continue;
        const QFontMetrics metrics = widget->fontMetrics();
        bool fits = true;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                     : label->sizeHint().width() <= label->width() && metrics.height() <= label->height();
        } else if (auto *push = qobject_cast<QPushButton *>(widget)) {
            // A push button's size hint has a minimum width of its own; the text is what must fit.
            fits = metrics.horizontalAdvance(push->text()) + 8 <= push->width() && metrics.height() <= push->height();
        } else if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)) {
            fits = widget->sizeHint().width() <= widget->width() && metrics.height() <= widget->height();
        }
        if (!fits)
            clipped << widget->objectName();
    }
    return clipped;
}
