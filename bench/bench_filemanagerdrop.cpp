// Dropping every entry of a large pane onto the other pane, up to the choice
// of operation (answered Cancel, so nothing reaches a device), as a ratio to a
// bare QListWidget of as many entries selecting all of them.
// Run: bench_filemanagerdrop
#include "filemanager/customlistwidget.h"
#include "filemanager/usbfiledialog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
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

double timedSelectAll(int count)
{
    QListWidget list;
    fill(&list, count);
    QElapsedTimer timer;
    timer.start();
    list.selectAll();
    return timer.nsecsElapsed() / 1e9;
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
        const double bare = timedSelectAll(count);
        if (drop < 0) {
            out << "the choice of operation never showed for " << count << " entries\n";
            status = 1;
            continue;
        }
        out << QStringLiteral("drop of %1 entries: %2 s until the choice, bare select-all %3 s, ratio %4\n")
                   .arg(count)
                   .arg(drop, 0, 'f', 3)
                   .arg(bare, 0, 'f', 4)
                   .arg(drop / bare, 0, 'f', 1);
    }
    return status;
}
