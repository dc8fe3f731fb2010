#pragma once
// A pane of the file manager: a list of device paths that reports what was
// dropped on it (entries of a pane or files from the desktop) and offers the
// file operations in its context menu. It never moves entries itself.

#include <QListWidget>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

class CustomListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CustomListWidget(QWidget *parent = nullptr);
    ~CustomListWidget() override;

signals:
    void filesDropped(QStringList fileNames, QString targetDir);
    void externalFilesDropped(QStringList filePaths, QString targetDir);
    void focusRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMimeData *mimeData(const QList<QListWidgetItem *> items) const override;

private:
    void buildContextMenu();
    QByteArray dragOrigin() const;
    // The file manager's other pane; none outside a file manager.
    const CustomListWidget *otherPane() const;

    QMenu *contextMenu = nullptr;
    QAction *copyAction = nullptr;
    QAction *moveAction = nullptr;
    QAction *renameAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *editTextAction = nullptr;
    QAction *newTextAction = nullptr;
    QAction *mkdirAction = nullptr;
    QAction *pullAction = nullptr;
    QAction *homeAction = nullptr;
    QAction *closeAction = nullptr;
};
