/*
 * Serves as one pane of the file manager. Drags it starts carry its origin: the process id and the
 * widget's address. It accepts only the item-list and URI-list formats. On a drop it emits
 * filesDropped, with the names of entries dragged from its sibling pane, or externalFilesDropped,
 * with local file paths. Both signals name the folder held in its "currentDirectory" property,
 * which the dialog sets at each listing. The context menu's actions call the parent
 * usbfileDialog's slots, and each opening enables them by how many rows are selected.
 */
#include "filemanager/customlistwidget.h"

#include "core/logfile.h"
#include "filemanager/usbfiledialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QUrl>

// The category is defined in usbfiledialog.cpp with Info as its lowest enabled level, so these
// debug lines print only when enabled through logging rules.
Q_DECLARE_LOGGING_CATEGORY(fileManagerLog)

namespace {
// The format QListWidget::mimeData uses for dragged rows; draggedNames decodes it.
const QString itemListFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
const QString uriListFormat = QStringLiteral("text/uri-list");
// Names the pane a drag of entries started from.
const QString originFormat = QStringLiteral("application/x-vantrel-pane");

// A null payload counts as unusable, so the drag is refused.
bool offersUsableFormat(const QMimeData *data)
{
    return data && (data->hasFormat(itemListFormat) || data->hasFormat(uriListFormat));
}

// One display text per dragged row, in the order of the records; ".." never travels.
QStringList draggedNames(const QMimeData *data)
{
    QStringList names;
    // A local copy: QDataStream reads from a non-const byte array.
    QByteArray encoded = data->data(itemListFormat);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    QSet<int> rowsSeen;
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        // Each record is a row, a column and a map of roles to values, in that order.
        stream >> row >> column >> roles;
        // A short or malformed record ends decoding; the names read so far still count.
        if (stream.status() != QDataStream::Ok)
            break;
        // A row that already gave a name is skipped: for rows 3, 3, 5 holding "a", "a", "b" the
        // result is "a", "b". A record without display text does not mark its row as seen.
        if (!roles.contains(Qt::DisplayRole) || rowsSeen.contains(row))
            continue;
        const QString name = roles.value(Qt::DisplayRole).toString();
        if (name == QLatin1String(".."))
            continue;
        names << name;
        rowsSeen.insert(row);
    }
    return names;
}
} // namespace

CustomListWidget::CustomListWidget(QWidget *parent)
    : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A click toggles a row without clearing the others, so several rows can be dragged or given
    // to one operation.
    setSelectionMode(QAbstractItemView::MultiSelection);
    qCDebug(fileManagerLog) << "pane" << this << "drag" << dragEnabled() << "drop" << acceptDrops() << "mode"
                            << dragDropMode() << "selection" << selectionMode();
    buildContextMenu();
}

CustomListWidget::~CustomListWidget() = default;

QByteArray CustomListWidget::dragOrigin() const
{
    // Two panes of one process differ by address, and another run of the program differs by
    // process id. The result has the form "PID:ADDRESS".
    return QByteArray::number(QCoreApplication::applicationPid()) + ':'
           + QByteArray::number(reinterpret_cast<quintptr>(this));
}

QMimeData *CustomListWidget::mimeData(const QList<QListWidgetItem *> items) const
{
    QMimeData *data = QListWidget::mimeData(items);
    // The origin is attached only when the base class built a payload.
    if (data)
        data->setData(originFormat, dragOrigin());
    return data;
}

const CustomListWidget *CustomListWidget::otherPane() const
{
    // Outside a usbfileDialog there is no sibling, and dropEvent then refuses dropped entries.
    if (!qobject_cast<usbfileDialog *>(parentWidget()))
        return nullptr;
    // Only direct children of the dialog are searched; the first one that is not this pane is
    // taken.
    const auto panes = parentWidget()->findChildren<CustomListWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const CustomListWidget *pane : panes) {
        if (pane != this)
            return pane;
    }
    return nullptr;
}

void CustomListWidget::buildContextMenu()
{
    // The menu and actions are children of this widget and are deleted with it.
    contextMenu = new QMenu(this);
    copyAction = new QAction(QStringLiteral("Copy"), this);
    moveAction = new QAction(QStringLiteral("Move"), this);
    renameAction = new QAction(QStringLiteral("Rename"), this);
    deleteAction = new QAction(QStringLiteral("Delete"), this);
    editTextAction = new QAction(QStringLiteral("Edit text"), this);
    newTextAction = new QAction(QStringLiteral("New text"), this);
    mkdirAction = new QAction(QStringLiteral("Mkdir"), this);
    pullAction = new QAction(QStringLiteral("Pull"), this);
    homeAction = new QAction(QStringLiteral("Home"), this);
    closeAction = new QAction(QStringLiteral("Close"), this);

    contextMenu->addActions({copyAction, moveAction, renameAction, deleteAction, mkdirAction, pullAction});
    contextMenu->addSeparator();
    contextMenu->addActions({editTextAction, newTextAction});
    contextMenu->addSeparator();
    contextMenu->addActions({homeAction, closeAction});

    auto *dialog = qobject_cast<usbfileDialog *>(parentWidget());
    // Without the dialog the actions exist but are never connected, so choosing them does nothing.
    if (!dialog) {
        qCDebug(fileManagerLog) << "pane" << this << "has no file manager: menu entries do nothing";
        return;
    }
    connect(copyAction, &QAction::triggered, dialog, &usbfileDialog::on_copyButton_clicked);
    connect(moveAction, &QAction::triggered, dialog, &usbfileDialog::on_moveButton_clicked);
    connect(renameAction, &QAction::triggered, dialog, &usbfileDialog::on_renameButton_clicked);
    connect(deleteAction, &QAction::triggered, dialog, &usbfileDialog::on_delButton_clicked);
    connect(mkdirAction, &QAction::triggered, dialog, &usbfileDialog::on_mkdirButton_clicked);
    connect(pullAction, &QAction::triggered, dialog, &usbfileDialog::on_pullButton_clicked);
    connect(editTextAction, &QAction::triggered, dialog, &usbfileDialog::on_editButton_clicked);
    connect(newTextAction, &QAction::triggered, dialog, &usbfileDialog::newTextFile);
    connect(homeAction, &QAction::triggered, dialog, &usbfileDialog::on_resetButton_clicked);
    connect(closeAction, &QAction::triggered, dialog, &QDialog::close);
}

void CustomListWidget::mousePressEvent(QMouseEvent *event)
{
    const QListWidgetItem *item = itemAt(event->pos());
    qCDebug(fileManagerLog) << "press at" << event->pos();
    if (item)
        qCDebug(fileManagerLog) << "entry" << item->text() << "flags" << item->flags();
    else
        qCDebug(fileManagerLog) << "no entry under the mouse";
    // After logging, the base class handles the press, so selection and drag start are unchanged.
    QListWidget::mousePressEvent(event);
}

void CustomListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // Emitted first, so the dialog makes this pane the active one before any chosen action reads
    // the active pane.
    emit focusRequested();
    const int selected = selectedItems().count();
    // Copy, move, delete and pull need at least one selected row, while rename and edit need
    // exactly one. With two selected, rename is disabled. Mkdir, new text, home and close are
    // never disabled here.
    for (QAction *action : {copyAction, moveAction, deleteAction, pullAction})
        action->setEnabled(selected >= 1);
    renameAction->setEnabled(selected == 1);
    editTextAction->setEnabled(selected == 1);
    qCDebug(fileManagerLog) << "context menu at" << event->globalPos();
    // popup returns at once; the chosen action runs later through its connection.
    contextMenu->popup(event->globalPos());
}

void CustomListWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (offersUsableFormat(event->mimeData())) {
        qCDebug(fileManagerLog) << "drag enters with" << event->mimeData()->formats();
        // Accepting on enter is what lets move and drop events reach this widget.
        event->acceptProposedAction();
    } else {
        qCDebug(fileManagerLog) << "drag refused";
        event->ignore();
    }
}

void CustomListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (offersUsableFormat(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CustomListWidget::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    qCDebug(fileManagerLog) << "drop with" << (data ? data->formats() : QStringList());
    // Empty when the dialog never listed this pane, and then every drop is ignored.
    const QString targetDir = property("currentDirectory").toString();
    QStringList fileNames;
    QStringList filePaths;
    if (data && data->hasFormat(itemListFormat)) {
        // Only the other pane of this file manager shows entries of this device
        // under these paths: dropped back onto their own pane, or coming from
        // another file manager (another device) or program, they are left alone.
        const CustomListWidget *other = otherPane();
        // A drag without the origin format yields an empty array, which never equals a non-empty
        // origin.
        if (other && data->data(originFormat) == other->dragOrigin())
            fileNames = draggedNames(data);
        else
            logfile(QStringLiteral("Drop ignored: the entries were not dragged from the other pane of this file manager."));
    } else if (data && data->hasFormat(uriListFormat)) {
        for (const QUrl &url : data->urls()) {
            // Non-local URLs are skipped; if none is local, the drop is ignored below.
            if (url.isLocalFile())
                filePaths << url.toLocalFile();
        }
    }

    // Either way a copy is reported: the panes are reloaded after the operation,
    // and a reported move would make the dragging side remove its entries (the
    // source pane's rows after a cancelled choice, or a desktop's files even
    // when their push failed).
    if (!fileNames.isEmpty() && !targetDir.isEmpty()) {
        emit filesDropped(fileNames, targetDir);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else if (!filePaths.isEmpty() && !targetDir.isEmpty()) {
        emit externalFilesDropped(filePaths, targetDir);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // The drop is refused: no names or paths, or no folder.
        qCDebug(fileManagerLog) << "drop ignored: names" << fileNames << "paths" << filePaths << "folder" << targetDir;
        event->ignore();
    }
}
