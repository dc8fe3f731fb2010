#pragma once
// The two-pane file manager of one device. It does not block the main window;
// every device command runs through the runners, which keep processing events.

#include <QDialog>
#include <QMessageBox>
#include <QModelIndex>
#include <QString>
#include <QStringList>

namespace Ui {
class usbfileDialog;
}
class CustomListWidget;
class QListWidgetItem;

class usbfileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit usbfileDialog(bool kodiEntries, QWidget *parent = nullptr);
    ~usbfileDialog() override;

    void setAdbCommand(const QString &command);
    void setKodiDataPath(const QString &path);
    void setPullFolder(const QString &folder);
    void setDeviceTitle(const QString &title);

    void setPath1(QString path);
    void setPath2(QString path);
    // Both panes at once: folders that cannot be listed are named in one box.
    void setPaths(const QString &path1, const QString &path2);
    QString runWithProgress(QString command);

    void copyOrMove(bool move);
    void editRemoteFile(const QString &path, const QString &folder);
    void newTextFile();
    void do_xcopy();

    // True while pane 1 is the active pane of every open file manager.
    static bool pane1Active();

public slots:
    void on_usblistWidget1_doubleClicked(QModelIndex index);
    void on_usblistWidget2_doubleClicked(QModelIndex index);
    void on_pullButton_clicked();
    void on_copyButton_clicked();
    void on_delButton_clicked();
    void on_editButton_clicked();
    void on_moveButton_clicked();
    void on_resetButton_clicked();
    void on_goButton_clicked();
    void on_clearButton_clicked();
    void on_mkdirButton_clicked();
    void on_renameButton_clicked();
    void on_customdir_returnPressed();
    void assignWindow1();
    void assignWindow2();
    void usbTimerEvent();
    void handleFilesDropped(QStringList fileNames, QString targetDir);

private slots:
    QString fix_directory(QString dirname);
    bool is_directory(QString fdirectory);
    void userpush(QStringList filenames);
    void onExternalFilesDropped(QStringList filePaths, QString targetDir);

private:
    CustomListWidget *activeList() const;
    QString &activeDirectory();
    // The selected paths of the active pane; false (after a box for an entry
    // whose name cannot reach the device exactly) when the operation must not run.
    bool collectSelection(QStringList &paths);
    // Shows why when one of `items` has a name no command can give exactly.
    bool refuseInexact(const QList<QListWidgetItem *> &items);
    // Lists `path` into the pane; why it could not (logged), or empty.
    QString listFolder(int pane, const QString &path);
    // listFolder, with a box that names the folder when it could not be listed.
    void showFolder(int pane, const QString &path);
    // Lists both panes; the folders that could not be listed and why, as one text.
    QString listBoth(const QString &path1, const QString &path2);
    void openEntry(int pane, const QModelIndex &index);
    void reloadPanes();
    // reloadPanes without a box: what could not be listed, for the box that ends an operation.
    QString relistPanes();
    // The box that ends an operation (none for no text), followed by what the
    // reload before it could not list: one box, critical when either failed.
    void tellEnd(bool failed, const QString &text, const QString &unlisted);
    void transferItems(const QStringList &items, const QString &targetFolder, bool move, bool logEmptyOutput);
    QString shellCommand(const QString &deviceCommand) const;
    // The same, and *ok tells whether adb started and exited with code 0.
    QString runWithProgress(const QString &command, bool *ok);
    // Runs a device command that changes data (cp, mv, rm) with the word that
    // proves it finished; true when it did and printed nothing else. *printed
    // gets what it printed (before the word); *silentEnd tells that it ended
    // without the word and without a word of its own, as a cut command does.
    bool runStep(const QString &deviceCommand, QString *printed, bool *silentEnd, bool withProgress = true);
    // The canonical form of each device path (links followed), as the device's
    // bytes; empty for one that does not resolve. False when the answer does not tell.
    bool realPaths(const QStringList &paths, QList<QByteArray> &real, QString &output);
    // Whether the device shows every folder below `folder` to the shell; what
    // it could not read is named in the log.
    bool everyFolderRead(const QString &folder);
    enum class EntryKind { None, File, Folder };
    // Why `item` may not be copied or moved into `targetFolder` (the item onto
    // itself, onto a folder that holds it, or a folder into its own inside),
    // or empty when it may.
    QString placeClash(const QString &item, const QString &targetFolder, EntryKind itemKind, EntryKind targetKind,
                       bool move, QString &output);
    // What lies at each device path (a link to a folder counts as a folder), in
    // one command; false when the device's answer does not tell.
    bool entryKinds(const QStringList &paths, QList<EntryKind> &kinds, QString &output);
    // Empty when `folder` is still a folder on the device; otherwise why nothing
    // is written into it (`verb`: "copy", "move", "push"), logged.
    QString goneFolder(const QString &folder, const QString &verb);
    // A name in `folder` that nothing holds, for a file written beside the one
    // it replaces; false (output: the device's answer) when none was found.
    bool freeNameBeside(const QString &folder, QString &beside, QString &output);
    // "File NAME already exists. Overwrite?"; No is logged as `kept` not overwritten.
    QMessageBox::StandardButton askOverwrite(const QString &name, const QString &kept,
                                             QMessageBox::StandardButtons buttons);
    // "Error(s). See log", naming the PC files a failed pull left as they were.
    void reportPullErrors(const QStringList &kept, const QString &unlisted = QString());
    // A refusal of the device, in a box and the log, with the device's own text.
    void reportRefusal(const QString &what, const QString &output, const QString &unlisted = QString());
    // The mode of a device file in octal ("755"), or empty when the device
    // does not tell.
    QString deviceFileMode(const QString &path);
    // Gives the file `mode` again after a push, when it has another; false
    // when it could not (or `mode` is unknown), with what the device printed.
    bool setModeBack(const QString &path, const QString &mode, QString *printed);
    // setModeBack after a save; a box says when it could not.
    void restoreMode(const QString &path, const QString &mode);
    // After a failed save: putBackAfterFailedPush from `localBackup`, then
    // setModeBack. Empty when the file stands as it was, else the box's words.
    QString putBackWithMode(const QString &path, const QString &mode, const QString &localBackup);
    // The user's text could not reach the device: it stays in `localCopy` (and
    // the text from before an edit in `localBackup`).
    void reportTextKept(const QString &devicePath, const QString &localCopy, const QString &output,
                        const QString &localBackup = QString());

    Ui::usbfileDialog *ui;
    QString adbCommand;
    QString kodiDataPath;
    QString pullFolder;
    QString current_directory1;
    QString current_directory2;
    int listing1 = 0; // counts the listings started in each pane
    int listing2 = 0;
};
