// Dropping every entry of a large pane onto the other pane, up to the choice
// of operation (answered Cancel, so nothing reaches a device), as a ratio to a
// bare QListWidget of as many entries given their names to select. A drop that
// looked each name up in a list, or selected row by row, would grow with the
// square of the entries; the ratio would then grow with them too.
// Run: bench_filemanagerdrop
#include "filemanager/customlistwidget.h"
#include "filemanager/usbfiledialog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QItemSelection>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QTextStream>
#include <QTimer>

namespace {
const QString folder = QStringLiteral("/sdcard/Download/many/");

void fill(QListWidget *list, int count)
{
    list->clear();
    list->addItem(QStringLiteral(".."));
    for (int i = 0; i < count; ++i) {
        auto *item = new QListWidgetItem(folder + QStringLiteral("file %1.txt").arg(i));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        list->addItem(item);
    }
}

// Seconds from the drop until the choice of operation shows.
double timedDrop(int count)
{
    usbfileDialog dialog(false, nullptr);
    auto *from = dialog.findChild<CustomListWidget *>(QStringLiteral("usblistWidget1"));
    auto *onto = dialog.findChild<CustomListWidget *>(QStringLiteral("usblistWidget2"));
    fill(from, count);
    from->selectAll();
    QModelIndexList indexes;
    for (int row = 1; row < from->count(); ++row)
        indexes << from->model()->index(row, 0);
    QMimeData *data = from->model()->mimeData(indexes);

    QElapsedTimer timer;
    double seconds = -1;
    // The first event the choice's own loop handles: the box is up.
    QTimer::singleShot(0, [&] {
        seconds = timer.nsecsElapsed() / 1e9;
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
    timer.start();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto->viewport(), &drop);
    delete data;
    return seconds;
}

// The least a drop of these entries must do, on a bare QListWidget of as many:
// the dropped names in a set, each row looked up in it, and the rows selected
// as one selection (a run of rows as one range).
double timedBareSelection(int count)
{
    QListWidget list;
    fill(&list, count);
    QStringList names;
    for (int row = 1; row < list.count(); ++row)
        names << list.item(row)->text();
    QElapsedTimer timer;
    timer.start();
    const QSet<QString> wanted(names.cbegin(), names.cend());
    QItemSelection selection;
    int first = -1;
    for (int row = 0; row <= list.count(); ++row) {
        const bool chosen = row < list.count() && wanted.contains(list.item(row)->text());
        if (chosen && first < 0)
            first = row;
        if (!chosen && first >= 0) {
            selection.select(list.model()->index(first, 0), list.model()->index(row - 1, 0));
            first = -1;
        }
    }
    list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return list.selectedItems().size() == count ? seconds : -1;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    int status = 0;
    for (const int count : {10000, 50000}) {
        const double drop = timedDrop(count);
        const double bare = timedBareSelection(count);
        if (drop < 0 || bare < 0) {
            out << "the choice of operation never showed, or the bare list did not select all, for " << count
                << " entries\n";
            status = 1;
            continue;
        }
        out << QStringLiteral("drop of %1 entries: %2 s until the choice, bare QListWidget selecting them %3 s, "
                              "ratio %4\n")
                   .arg(count)
                   .arg(drop, 0, 'f', 3)
                   .arg(bare, 0, 'f', 4)
                   .arg(drop / bare, 0, 'f', 2);
    }
    return status;
}
