#pragma once
// The file manager's panes driven as the user drives them, for the end-to-end
// tests: entries read, selected, double-clicked, dragged and dropped.

#include "filemanager/customlistwidget.h"
#include "filemanager/usbfiledialog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTest>

namespace e2efm {

inline CustomListWidget *paneOf(usbfileDialog *dialog, int number)
{
    return dialog->findChild<CustomListWidget *>(number == 1 ? QStringLiteral("usblistWidget1")
                                                             : QStringLiteral("usblistWidget2"));
}

inline QStringList entries(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

inline QListWidgetItem *itemNamed(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A double click on the entry, as the user gives it.
inline bool doubleClick(QListWidget *list, const QString &text)
{
    QListWidgetItem *item = itemNamed(list, text);
    if (!item)
        return false;
    list->scrollToItem(item);
    // The window system sends a click first, then the double click.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

// Selects the named entries in the pane the way clicks on them do (which makes the pane active).
inline void selectIn(usbfileDialog *dialog, int number, const QStringList &names)
{
    QMetaObject::invokeMethod(dialog, number == 1 ? "assignWindow1" : "assignWindow2", Qt::DirectConnection);
    CustomListWidget *list = paneOf(dialog, number);
    list->clearSelection();
    for (const QString &name : names) {
        if (QListWidgetItem *item = itemNamed(list, name))
            item->setSelected(true);
    }
}

// Drops `data` on the pane's viewport after the drag's entry, as a drag with Shift held ends.
inline bool drop(QListWidget *list, QMimeData *data)
{
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(list->viewport(), &event);
    delete data;
    return event.isAccepted();
}

// The drag data of the named entries of `list`, as the pane makes it.
inline QMimeData *dragOf(QListWidget *list, const QStringList &names)
{
    QModelIndexList indexes;
    for (const QString &name : names) {
        if (QListWidgetItem *item = itemNamed(list, name))
            indexes << list->model()->index(list->row(item), 0);
    }
    return list->model()->mimeData(indexes);
}

// Boxes as the modal answerer shows them ("kind:  | text [buttons]"), each
// without the folders that the reload after a dropped connection could not
// list: adb takes the device back on its own, before that reload or after it.
inline QStringList withoutUnlisted(QStringList boxes)
{
    for (QString &box : boxes) {
        const int from = box.indexOf(QLatin1String("\n\nCannot list "));
        if (from >= 0)
            box.remove(from, box.lastIndexOf(QLatin1String(" [")) - from);
    }
    return boxes;
}

} // namespace e2efm
