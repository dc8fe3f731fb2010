/*
 * Gives the Kodi choosers one shared check to run before they read a list's current item.
 */
#include "kodi/listchoice.h"

#include "core/messageboxes.h"

#include <QListWidget>
#include <QMessageBox>

bool ensureCurrentEntry(QListWidget *list, QWidget *dialog)
{
    if (list->currentItem())
        return true;
    if (list->count() == 0) {
        Boxes::information(dialog, QStringLiteral("No Items"), QStringLiteral("No items available in the list."),
                                 QMessageBox::Ok);
        return false;
    }
    // This is reached only with at least one row, so row 0 exists.
    list->setCurrentRow(0);
    return true;
}
