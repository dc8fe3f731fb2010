/*
 * Helpers for driving a MainWindow in tests: device table rows are found by the exact text of
 * column 0, and column 2 holds the status that statusOf reads and setStatus overwrites. rowOf
 * returns -1 when no row matches; setStatus and selectRow then record a failure in the running
 * test through QVERIFY2 and return without acting. runUntilQuit runs the application's event loop
 * until the code under test quits it or a safety timer does.
 */
#include "windowsteps.h"

#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

int rowOf(const MainWindow &window, const QString &description)
{
    for (int row = 0; row < window.deviceTable->rowCount(); ++row) {
        const QTableWidgetItem *item = window.deviceTable->item(row, 0);
        if (item && item->text() == description)
            return row;
    }
    return -1;
}

QString statusOf(const MainWindow &window, const QString &description)
{
    const int row = rowOf(window, description);
    const QTableWidgetItem *item = row < 0 ? nullptr : window.deviceTable->item(row, 2);
    return item ? item->text() : QStringLiteral("(no row)");
}

void setStatus(MainWindow &window, const QString &description, const QString &status)
{
    const int row = rowOf(window, description);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("no row ") + description));
    window.deviceTable->item(row, 2)->setText(status);
}

void selectRow(MainWindow &window, const QString &description)
{
    const int row = rowOf(window, description);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("no row ") + description));
    window.deviceTable->setCurrentCell(row, 0);
}

void invoke(QObject &target, const char *slot)
{
    QVERIFY2(QMetaObject::invokeMethod(&target, slot, Qt::DirectConnection), slot);
}

// Returns false when the safety timer ended the loop with exit code 1, and true when something
// else quit the loop first.
bool runUntilQuit(int safetyMs)
{
    bool gaveUp = false;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&gaveUp] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });
    safety.start(safetyMs);
    QApplication::exec();
    return !gaveUp;
}
