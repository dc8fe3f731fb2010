#pragma once
// A main window with saved devices, one of them connected and selected, for the
// device-operation tests.

#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startup.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTableWidget>
#include <QtTest>

// A test environment whose program makes no update check at start: its
// network error box would meet the answers meant for the action under test.
struct QuietEnv : TestEnv {
    QuietEnv() { writeFile(settingsDir() + QStringLiteral("vantrel.json"), R"({"checkversion": false})"); }
};

struct TestDevice {
    QString description;
    QString address;
    QString port;
    bool usb = false;
    QString pulldir;
};

// Saves the device, reloads the table, marks its row "Connected" and selects it.
inline void connectDevice(MainWindow &window, const TestDevice &device)
{
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb, pulldir) VALUES (?, ?, ?, ?, ?)"));
    insert.addBindValue(device.description);
    insert.addBindValue(device.address);
    insert.addBindValue(device.port);
    insert.addBindValue(device.usb ? 1 : 0);
    insert.addBindValue(device.pulldir);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));

    QTableWidget *table = window.deviceTable;
    window.loadDeviceTableX(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == device.description) {
            table->item(row, 2)->setText(QStringLiteral("Connected"));
            table->setCurrentCell(row, 0);
            return;
        }
    }
    QFAIL("device row not found");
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
