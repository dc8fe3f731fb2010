// The panes' context menu, dragging entries between panes and dropping files
// from the desktop.
#include "tests/tst_filemanagerfixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QUrl>

using namespace fmfixture;

namespace {
const QString dl = QStringLiteral("/sdcard/Download/");
const QString music = QStringLiteral("/sdcard/Music/");
// The single log line every refused pane-to-pane drop must produce, whether the entries came from
// the same pane, from another file manager or from another program.
const QString dropIgnored =
    QStringLiteral("Drop ignored: the entries were not dragged from the other pane of this file manager.");

// Gives the fake device two listed folders: Download holds the subfolder Sub and two text files,
// and Music holds one file. Most tests open Download in pane 1 and Music in pane 2.
void setDevice(TestEnv &env)
{
    setFolder(env, dl, {"/sdcard/Download/Sub"}, {}, {"/sdcard/Download/a.txt", "/sdcard/Download/b.txt"});
    setFolder(env, music, {}, {}, {"/sdcard/Music/song.mp3"});
}

// The item-view drag data of the named entries of `list`, as a pane produces it.
QMimeData *dragOf(QListWidget *list, const QStringList &names)
{
    // Item texts are full paths or "..", so `names` must use the same form. Rows are gathered in
    // list order, which fixes the order the drop later handles them in.
    QModelIndexList indexes;
    for (int row = 0; row < list->count(); ++row) {
        if (names.contains(list->item(row)->text()))
            indexes << list->model()->index(row, 0);
    }
    // The caller owns the returned data; drop() frees it.
    return list->model()->mimeData(indexes);
}

// Builds text/uri-list data the way a desktop drag carries files; ownership passes to drop().
QMimeData *uriList(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Drops `data` on the pane the way a drag with Shift held (a proposed move) ends.
// The application delivers a drop to the widget that accepted the drag's entry.
Qt::DropAction drop(QListWidget *list, QMimeData *data, bool *accepted = nullptr)
{
    // The pane must accept the drag's entry before the drop reaches it. Shift marks the drag as a
    // proposed move, so the tests can check that the pane still reports a copy.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(list->viewport(), &event);
    // The accepted flag is read before `data` is freed, while the event still describes this drop.
    if (accepted)
        *accepted = event.isAccepted();
    // The pointer is dead after this call; no test touches its data again.
    delete data;
    return event.dropAction();
}
} // namespace

class TstFileManagerDrop : public QObject
{
    Q_OBJECT

private slots:
    void contextMenu_data();
    void contextMenu();
    void dragEnterFormats_data();
    void dragEnterFormats();
    void dragBetweenPanes_data();
    void dragBetweenPanes();
    void dropOntoOwnPaneDoesNothing();
    void dropFromElsewhereIgnored_data();
    void dropFromElsewhereIgnored();
    void dropJudgedByThePaneItCameFrom_data();
    void dropJudgedByThePaneItCameFrom();
    void dropOfUpEntryAloneIgnored();
    void desktopDropPushes();
    void desktopDropOfWebLinkIgnored();
};

void TstFileManagerDrop::contextMenu_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("enabled");
    // These four actions are enabled whatever is selected, including nothing.
    const QStringList always = {"Mkdir", "New text", "Home", "Close"};
    QTest::newRow("none") << QStringList() << always;
    QTest::newRow("one") << QStringList{"/sdcard/Music/song.mp3"}
                         << QStringList{"Copy", "Move", "Rename", "Delete", "Mkdir", "Pull", "Edit text", "New text",
                                        "Home", "Close"};
    // The up entry counts as a selected item, so two items are selected. Rename and Edit text,
    // enabled for one item, turn off, while Copy, Move, Delete and Pull stay on.
    QTest::newRow("two, the up entry counted") << QStringList{"..", "/sdcard/Music/song.mp3"}
                                       << QStringList{"Copy", "Move", "Delete", "Mkdir", "Pull", "New text", "Home",
                                                      "Close"};
}

void TstFileManagerDrop::contextMenu()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, enabled);
    TestEnv env;
    setDevice(env);
    Manager m(env, dl, music);
    // Pane 1 is made active first, so the check below proves that right-clicking pane 2 switches
    // the active pane.
    m.activate(1);
    select(m.list(2), selected);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(50, 50));
    QApplication::sendEvent(m.list(2)->viewport(), &event);

    QVERIFY(!usbfileDialog::pane1Active());
    // The menu is looked up as a child of the list it was opened on.
    auto *menu = m.list(2)->findChild<QMenu *>();
    QVERIFY(menu && menu->isVisible());
    QStringList texts;
    QStringList on;
    for (QAction *action : menu->actions()) {
        // Separators are recorded as "-", so the comparison also pins where they sit.
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isSeparator() && action->isEnabled())
            on << action->text();
    }
    // Every data row gets the same actions in the same order; only their enabled state depends on
    // the selection.
    QCOMPARE(texts, (QStringList{"Copy", "Move", "Rename", "Delete", "Mkdir", "Pull", "-", "Edit text", "New text", "-",
                                 "Home", "Close"}));
    QCOMPARE(on, enabled);
    menu->close();

    // Close closes the file manager.
    m.dialog.show();
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("Close"))
            action->trigger();
    }
    QVERIFY(!m.dialog.isVisible());
}

void TstFileManagerDrop::dragEnterFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("entries of a pane") << "application/x-qabstractitemmodeldatalist" << true;
    QTest::newRow("desktop files") << "text/uri-list" << true;
    QTest::newRow("plain text") << "text/plain" << false;
    QTest::newRow("image") << "image/png" << false;
}

void TstFileManagerDrop::dragEnterFormats()
{
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    // dragMoveEvent is protected in CustomListWidget; this local subclass makes it callable so the
    // move event can be handed to it directly.
    struct ProbeList : CustomListWidget {
        using CustomListWidget::dragMoveEvent;
    } list;
    QMimeData data;
    // Only the format matters; the payload bytes are never examined. The enter and move handlers
    // must agree on every format.
    data.setData(format, "x");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    list.dragMoveEvent(&move);
    QCOMPARE(move.isAccepted(), accepted);
}

void TstFileManagerDrop::dragBetweenPanes_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("copy") << "Copy";
    QTest::newRow("move") << "Move";
    QTest::newRow("cancel") << "Cancel";
}

void TstFileManagerDrop::dragBetweenPanes()
{
    QFETCH(QString, button);
    TestEnv env;
    targetsFree(env);
    setDevice(env);
    Manager m(env, dl, music);
    m.activate(1);
    // Pane 1 is active and both entries come from it, so the drop onto pane 2 is a genuine
    // transfer between panes.
    QMimeData *data = dragOf(m.list(1), {"/sdcard/Download/a.txt", "/sdcard/Download/Sub"});
    // Clearing the recorded runs left by the listing leaves only the commands the drop itself
    // runs.
    env.clearAdbRuns();
    ModalAnswerer answers;
    // The answerer presses the named button in the operation dialog.
    answers.expect(ModalAnswerer::pressText(button));
    bool accepted = false;
    const Qt::DropAction reported = drop(m.list(2), data, &accepted);

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog &choice = answers.shown().at(0);
    QCOMPARE(choice.text, QStringLiteral("Choose operation for 2 item(s):"));
    QCOMPARE(choice.title, QString());
    QCOMPARE(choice.icon, QMessageBox::NoIcon);
    QCOMPARE(choice.buttons, (QStringList{"Move", "Copy", "Cancel"}));
    QVERIFY(accepted);
    // Mended: the source pane never removes entries by itself.
    QCOMPARE(reported, Qt::CopyAction);
    // Dropping onto pane 2 makes it the active pane.
    QVERIFY(!usbfileDialog::pane1Active());

    if (button == QLatin1String("Cancel")) {
        QVERIFY(env.adbCommands().isEmpty());
        QVERIFY(env.logLines().isEmpty());
        // After Cancel, pane 1 keeps both dragged entries selected.
        QCOMPARE(m.list(1)->selectedItems().size(), 2);
        return;
    }
    // Copy runs cp -R and Move runs mv -f; the checks before each step are the same for both.
    const QString shell = QStringLiteral("-s 192.168.1.50:5555 shell ")
                          + (button == QLatin1String("Copy") ? QStringLiteral("cp -R ") : QStringLiteral("mv -f "));
    const QString check = QStringLiteral("-s 192.168.1.50:5555 shell ");
    // The destination folder is checked once. Each entry then gets a kinds check, a places check
    // and its transfer step. Sub comes before a.txt because its row precedes the file's in pane 1.
    QCOMPARE(env.adbCommands().mid(0, 7),
             (QStringList{check + "[ -d '/sdcard/Music/' ] && echo folder || echo gone",
                          check + kindsCheck({"/sdcard/Download/Sub", "/sdcard/Music/Sub"}),
                          check + placesCheck({dl, music, "/sdcard/Download/Sub", "/sdcard/Music/Sub"}),
                          shell + step("'/sdcard/Download/Sub' '/sdcard/Music/'"),
                          check + kindsCheck({"/sdcard/Download/a.txt", "/sdcard/Music/a.txt"}),
                          check + placesCheck({dl, music, "/sdcard/Download/a.txt", "/sdcard/Music/a.txt"}),
                          shell + step("'/sdcard/Download/a.txt' '/sdcard/Music/'")}));
    // Two more runs follow the seven above; only their count is pinned.
    QCOMPARE(env.adbCommands().size(), 7 + 2);
    const QStringList log = env.logLines();
    QCOMPARE(log.mid(0, 2), (QStringList{button + " files", "----------"}));
    QVERIFY(log.contains("/sdcard/Download/a.txt " + button + " succeeded"));
    // Each success line is checked, and no line in the log may be empty.
    QVERIFY(!log.contains(QString()));  // a drop logs no empty line for a success
    QCOMPARE(folderOf(m.dialog, 1), dl);
    QCOMPARE(folderOf(m.dialog, 2), music);
}

void TstFileManagerDrop::dropOntoOwnPaneDoesNothing()
{
    TestEnv env;
    setDevice(env);
    Manager m(env, dl, music);
    // Pane 2 is active while pane 1's entry is dropped back onto pane 1. The drop is refused with
    // the log line, and pane 2 keeps its folder and listing.
    m.activate(2);
    QMimeData *data = dragOf(m.list(1), {"/sdcard/Download/Sub"});
    env.clearAdbRuns();
    ModalAnswerer answers;
    drop(m.list(1), data);
    QVERIFY(answers.shown().isEmpty());
    QVERIFY(env.adbCommands().isEmpty());
    QCOMPARE(env.logLines(), QStringList{dropIgnored});
    QCOMPARE(folderOf(m.dialog, 2), music);
    QCOMPARE(texts(m.list(2)), (QStringList{"..", "/sdcard/Music/song.mp3"}));
}

// Entries of the same paths in a pane of another file manager (another device)
// or of another program: only the other pane of this window shows this device's entries.
void TstFileManagerDrop::dropFromElsewhereIgnored_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("onto");
    QTest::newRow("pane 1 of another file manager onto pane 2") << "other 1" << 2;
    QTest::newRow("pane 2 of another file manager onto pane 1") << "other 2" << 1;
    QTest::newRow("a list of another program") << "program" << 2;
}

void TstFileManagerDrop::dropFromElsewhereIgnored()
{
    QFETCH(QString, from);
    QFETCH(int, onto);
    TestEnv env;
    targetsFree(env);
    setDevice(env);
    Manager m(env, dl, music);
    // A second manager on the same device shows entries with identical texts. Its drops must still
    // be refused, because only this window's other pane counts as a valid source.
    Manager other(env, dl, music);
    QListWidget program;
    // A plain list carrying the same texts as pane 1, standing for another program.
    program.addItems(texts(m.list(1)));
    // The entry comes from the pane opposite the target: a Download file when dropping onto pane
    // 2, the Music file when dropping onto pane 1.
    const QString entry = onto == 2 ? QStringLiteral("/sdcard/Download/a.txt") : QStringLiteral("/sdcard/Music/song.mp3");
    // "other 1" and "other 2" pick that pane of the second manager.
    QListWidget *source = from == QLatin1String("program") ? &program : other.list(from.endsWith('1') ? 1 : 2);
    QMimeData *data = dragOf(source, {entry});
    env.clearAdbRuns();
    ModalAnswerer answers;
    // The flag starts true so the check proves the drop cleared it.
    bool accepted = true;
    drop(m.list(onto), data, &accepted);

    QVERIFY(!accepted);
    QCOMPARE(seenDialogs(answers), QStringList());
    QCOMPARE(env.adbCommands(), QStringList());
    QCOMPARE(env.logLines(), QStringList{dropIgnored});
    QCOMPARE(folderOf(m.dialog, 1), dl);
    QCOMPARE(folderOf(m.dialog, 2), music);
}

void TstFileManagerDrop::dropJudgedByThePaneItCameFrom_data()
{
    QTest::addColumn<QString>("folder1");  // as pane 1 was listed
    QTest::addColumn<QString>("folder2");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<QString>("copied");   // the cp -R run, or empty when ignored
    // A pane given "sdcard" lists the folder it then reads, "/sdcard/".
    QTest::newRow("relative folder to the other pane") << "sdcard" << "/sdcard/Music/" << 1 << 2
                                                       << step("cp -R '/sdcard/a.txt' '/sdcard/Music/'");
    QTest::newRow("relative folder onto itself") << "sdcard" << "/sdcard/Music/" << 1 << 1 << "";
    // Both panes list the same folder, yet a drop from pane 2 onto pane 2 is refused: the source
    // pane decides, not the folder it shows.
    QTest::newRow("both panes in one folder, onto itself") << "/sdcard/" << "/sdcard/" << 2 << 2 << "";
}

void TstFileManagerDrop::dropJudgedByThePaneItCameFrom()
{
    QFETCH(QString, folder1);
    QFETCH(QString, folder2);
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(QString, copied);
    TestEnv env;
    targetsFree(env);
    // /sdcard/ is listed with a Music folder and a.txt; it is set before setDevice adds the other
    // two folders.
    setFolder(env, QStringLiteral("/sdcard/"), {QStringLiteral("/sdcard/Music")}, {}, {QStringLiteral("/sdcard/a.txt")});
    setDevice(env);
    Manager m(env, folder1, folder2);
    // The relative name "sdcard" must list as "/sdcard/".
    QCOMPARE(folderOf(m.dialog, 1), QStringLiteral("/sdcard/"));
    // The entry's path follows the folder the source pane actually lists, for example "/sdcard/" +
    // "a.txt" gives "/sdcard/a.txt".
    const QString entry = folderOf(m.dialog, from) + QStringLiteral("a.txt");
    QCOMPARE(m.list(from)->findItems(entry, Qt::MatchExactly).size(), 1);
    m.selectIn(from, {entry});
    QMimeData *data = dragOf(m.list(from), {entry});
    env.clearAdbRuns();
    ModalAnswerer answers;
    if (!copied.isEmpty())
        answers.expect(ModalAnswerer::pressText(QStringLiteral("Copy")));
    drop(m.list(onto), data);

    QCOMPARE(shownTexts(answers),
             copied.isEmpty() ? QStringList() : QStringList{QStringLiteral("Choose operation for 1 item(s):")});
    // Zero pending means the queued Copy press was used, or none was queued.
    QCOMPARE(answers.pending(), 0);
    if (copied.isEmpty()) {
        QVERIFY(env.adbCommands().isEmpty());
        return;
    }
    // Index 3 is the run after the destination, kinds and places checks.
    QCOMPARE(env.adbCommands().value(3), QStringLiteral("-s 192.168.1.50:5555 shell ") + copied);  // after the checks
    QVERIFY(env.logLines().contains(entry + QStringLiteral(" Copy succeeded")));
}

void TstFileManagerDrop::dropOfUpEntryAloneIgnored()
{
    TestEnv env;
    setDevice(env);
    Manager m(env, dl, music);
    // Dragging only the up entry leaves nothing to transfer, so the drop is refused before any
    // dialog or adb run.
    QMimeData *data = dragOf(m.list(1), {".."});
    env.clearAdbRuns();
    ModalAnswerer answers;
    bool accepted = true;
    drop(m.list(2), data, &accepted);
    QVERIFY(!accepted);
    QVERIFY(answers.shown().isEmpty());
    QVERIFY(env.adbCommands().isEmpty());
}

void TstFileManagerDrop::desktopDropPushes()
{
    TestEnv env;
    setDevice(env);
    const QStringList local = {env.home() + "/pc/first.txt", env.home() + "/pc/second.txt", env.home() + "/pc/third.txt"};
    for (const QString &path : local)
        env.writeFile(path, "data");
    targetsFree(env);
    // The first file's push prints an error and exits with 1; the general rule below answers
    // success for the other pushes.
    env.addRule(lit(QStringLiteral("push ") + local[0]), QStringLiteral("adb: error: failed to copy\n"), 1);
    env.addRule(lit(QStringLiteral(" push ")), QStringLiteral("/tmp/x: 1 file pushed. (4 bytes in 0.001s)\n"));
    Manager m(env, dl, music);
    // Pane 2 is active, so the check below shows that dropping onto pane 1 activates it.
    m.activate(2);
    env.clearAdbRuns();
    ModalAnswerer answers;
    // The one failed push brings up a single critical dialog, answered with Ok.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    const Qt::DropAction reported =
        drop(m.list(1), uriList({QUrl::fromLocalFile(local[0]), QUrl::fromLocalFile(local[1]),
                                 QUrl::fromLocalFile(local[2])}));

    // Mended: a copy is reported, so the desktop keeps its files whatever happened.
    QCOMPARE(reported, Qt::CopyAction);
    QVERIFY(usbfileDialog::pane1Active());
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("File(s) not pushed. See log."));
    QCOMPARE(answers.shown().at(0).icon, QMessageBox::Critical);
    // Each recorded run that contains " push " is returned as its argument list.
    const QList<QStringList> pushes = runsWith(env, QStringLiteral(" push "));
    QCOMPARE(pushes.size(), 3);
    // The first two arguments select the device. Each target is pane 1's folder plus the file
    // name, for example dl + "first.txt".
    QCOMPARE(pushes.at(0).mid(2), (QStringList{"push", local[0], dl + "first.txt"}));
    QCOMPARE(pushes.at(2).mid(2), (QStringList{"push", local[2], dl + "third.txt"}));
    const QStringList log = env.logLines();
    // The log begins with the start line before any per-file line.
    QCOMPARE(log.first(), QStringLiteral("userpush started"));
    QVERIFY(log.contains(devicePrefix(env) + " push \"" + local[0] + "\"  \"" + dl + "first.txt\""));
    // 1 + 3 × 2 + 2 = 9 runs.
    QCOMPARE(env.adbCommands().size(), 1 + 3 * 2 + 2); // the folder, each target tested for an existing name, then pushed
    // Pushing leaves the local files in place, including the one whose push failed.
    for (const QString &path : local)
        QVERIFY(QFile::exists(path));
}

void TstFileManagerDrop::desktopDropOfWebLinkIgnored()
{
    TestEnv env;
    setDevice(env);
    Manager m(env, dl, music);
    env.clearAdbRuns();
    bool accepted = true;
    // A remote URL is not a local file, so the drop is refused with no adb run and no log line.
    drop(m.list(1), uriList({QUrl(QStringLiteral("https://example.com/a.txt"))}), &accepted);
    QVERIFY(!accepted);
    QVERIFY(env.adbCommands().isEmpty());
    QVERIFY(env.logLines().isEmpty());
}

QTEST_MAIN(TstFileManagerDrop)
#include "tst_filemanagerdrop.moc"
