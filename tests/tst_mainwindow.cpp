// The main window: menus, shortcuts, buttons, sizes, views and the device table.
#include "filemanager/usbfiledialog.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/records.h"
#include "mainwindow/webaddresses.h"

#include "devicerows.h"
#include "browserrecorder.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace {

// What identifies a dialog: its class, title and text, and for the dialogs that
// share a class the field or label that tells them apart.
QString describe(QWidget *dialog)
{
    // Starts with the class name from the meta-object, then the title in quotes. This gives the
    // form of every dialog row in the data table, so two dialogs with the same title but different
    // classes still read differently.
    QString text = QString::fromLatin1(dialog->metaObject()->className()) + QStringLiteral(" \"")
                   + dialog->windowTitle() + QLatin1Char('"');
    // Only message boxes add their body text, after a space. That is why rows such as QMessageBox
    // "" Delete Box? carry the text after an empty quoted title.
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        text += QLatin1Char(' ') + box->text();
    // Dialogs of one class, such as forcequitDialog for both starting and stopping, differ only by
    // a child label named "title". Its text is appended in brackets, giving [Start Application] or
    // [Stop Application].
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("title")))
        text += QStringLiteral(" [") + label->text() + QLatin1Char(']');
    // The record editor is told apart by its "description" field. It is empty for New and reads
    // "Box" for Edit, which is the only difference between the Ctrl+G and Ctrl+W rows.
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("description")))
        text += QStringLiteral(" [description: ") + field->text() + QLatin1Char(']');
    return text;
}

// Reads one column row by row in the table's current display order, so after a header sort the
// list follows the sorted rows, not the order they were added.
QStringList column(MainWindow &window, int col)
{
    QStringList texts;
    for (int row = 0; row < window.deviceTable->rowCount(); ++row)
        texts.append(window.deviceTable->item(row, col)->text());
    return texts;
}

// Matches a top-level menu title and then an entry inside it by exact text. It returns null when
// either is absent, so callers QVERIFY the result before using it.
QAction *findAction(MainWindow &window, const QString &menu, const QString &entry)
{
    for (QAction *top : window.menuBar()->actions())
        if (top->text() == menu)
            for (QAction *action : top->menu()->actions())
                if (action->text() == entry)
                    return action;
    return nullptr;
}

} // namespace

// Qt Test cases for the main window; each slot ending in _data supplies the rows that its namesake
// slot runs once per row.
class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Builds one row per menu entry, shortcut and button, and numbers each row within its group
    // from its position in the table.
    void everyEntryOpensItsAction_data();
    void everyEntryOpensItsAction();
    void menusAreInOrderAndSurviveRelayouts();
    void adhocFieldClaimsEditingKeys();
    void defaultWindowChoosesTheSize_data();
    void defaultWindowChoosesTheSize();
    void ctrlPlusCyclesTheSizes();
    void switchViewTogglesPageMenuAndConfig();
    void relayoutLosesNetworkStatusesAndProbesUsb();
    void usbRowReadsConnectedOnlyForAUsableDevice_data();
    void usbRowReadsConnectedOnlyForAUsableDevice();
    void reloadKeepsConnectedById();
    void addressOrder_data();
    void addressOrder();
    void headerSortSurvivesARestart();
    void selectionCheck_data();
    void selectionCheck();
};

// Every menu entry, shortcut and button, with a connected device selected, and
// the first thing it opens: a box or dialog, or else what it does first.
// Entries are in the order the window has them.
void TstMainWindow::everyEntryOpensItsAction_data()
{
    QTest::addColumn<QString>("kind"); // "menu", "key", "top", "kodi" or "plain"
    QTest::addColumn<QString>("name"); // menu and entry, keys, or button text
    QTest::addColumn<int>("index");    // place in its menu, among the shortcuts or in its grid
    // Only button rows carry a tooltip; menu and key rows leave it empty and never check it.
    QTest::addColumn<QString>("tooltip");
    // The expected result of the chain of effect checks in the test body: a dialog description, a
    // browser address, or one of the fixed phrases.
    QTest::addColumn<QString>("first");

    // Plain C strings keep the table compact; they are turned into QString only when each test row
    // is added.
    struct Row {
        const char *kind, *name, *tooltip, *first;
    };
    // The order here is significant: each row's expected index comes from its place among the rows
    // of its group. Moving a row changes the index it is checked against.
    const Row rows[] = {
        {"menu", "File/Preferences", "", "vanprefDialog \"Preferences\""},
        {"menu", "File/View vantrel Log", "", "vanlogDialog \"Logfile Viewer\""},
        {"menu", "File/Quit", "", "quits the program"},
        {"menu", "Kodi/View Kodi Log", "", "QMessageBox \"\" Kodi log not found"},
        {"menu", "Kodi/Edit XML", "", "QMessageBox \"\" No files found"},
        {"menu", "Kodi/Splash Screen", "", "QFileDialog \"Choose splash screen file\""},
        {"menu", "Kodi/Delete thumbnails", "", "QMessageBox \"\" Delete Thumbnails?"},
        {"menu", "Kodi/Push remote", "", "QFileDialog \"Choose remote xml file\""},
        {"menu", "Kodi/Download Kodi", "", "browser: https://www.vantrel.test/download"},
        {"menu", "Kodi/Kodi data usage", "", "QMessageBox \"Kodi Data\" Kodi data size:  "},
        {"menu", "Kodi/Create kodi_data", "",
         "QMessageBox \"Create Kodi Data\" This will overwrite /sdcard/kodi_data/\nProceed?"},
        {"menu", "Utility/Switch View", "", "page 1 shown"},
        {"menu", "Utility/Reinstall Busybox", "", "QMessageBox \"\" Re-install Busybox?"},
        {"menu", "Utility/System information", "", "deviceinfoDialog \"Box\""},
        {"menu", "Utility/Oculus Headset", "", "oculusDialog \"Quest Settings\" [Quest Headset]"},
        {"menu", "Utility/Set app permissions", "", "setpDialog \"Dialog\""},
        {"menu", "Utility/Erase device database", "", "QMessageBox \"\" Erase device database?"},
        {"menu", "Utility/Send text to device", "", "QInputDialog \"Text to Device\""},
        {"menu", "Utility/Get package name", "", "QFileDialog \"Open APK File\""},
        {"menu", "Utility/Reload devices", "", "table refilled"},
        {"menu", "Utility/View changelog", "", "browser: https://www.vantrel.test/changelog.txt"},
        {"menu", "Utility/Wireless ADBD", "", "tcpipDialog \"ADB/TCPIP\""},
        {"menu", "Utility/Reboot device", "", "QMessageBox \"Reboot Device\" Reboot Device?"},
        {"menu", "About/About", "", "Dialog2 \"About\""},
        {"menu", "Help/Help", "", "helpDialog \"Help\""},
        {"key", "Ctrl+A", "", "writes shell.bat"},
        {"key", "Ctrl+B", "", "QFileDialog \"Choose Backup Destination for 10.0.0.5\""},
        {"key", "Ctrl+C", "", "QMessageBox \"\" Failed to pull screenshot: File not found at HOME/TIME.png"},
        {"key", "Ctrl+F", "", "file manager shown"},
        {"key", "Ctrl+K", "", "keyboardDialog \"Wifi/USB Remote\""},
        {"key", "Ctrl+N", "", "writes cpath.bat"},
        {"key", "Ctrl+O", "", "forcequitDialog \"\" [Start Application]"},
        {"key", "Ctrl+P", "", "forcequitDialog \"\" [Stop Application]"},
        {"key", "Ctrl+R", "", "QFileDialog \"Choose Backup Folder for 10.0.0.5\""},
        {"key", "Ctrl+S", "", "scpDialog \"ScrCpy\""},
        {"key", "Ctrl+T", "", "QInputDialog \"Text to Device\""},
        {"key", "Ctrl+U", "", "uninstallDialog \"10.0.0.5\""},
        {"key", "Ctrl+V", "", "QFileDialog \"Open\""},
        {"key", "Ctrl+D", "", "QMessageBox \"\" Unable to connect to: 10.0.0.9:5555"},
        {"key", "Ctrl+E", "", "QMessageBox \"Disconnect\" Disconnect device?"},
        {"key", "Ctrl+G", "", "preferencesDialog \"Device Record\" [description: ]"},
        {"key", "Ctrl+W", "", "preferencesDialog \"Device Record\" [description: Box]"},
        {"key", "Ctrl+I", "", "QMessageBox \"\" Delete Box?"},
        {"key", "Ctrl+J", "", "ad hoc field emptied"},
        {"key", "Ctrl+X", "", "adb -s 10.0.0.5:5555 shell input keyevent 26"},
        {"key", "Ctrl++", "", "size 750x425"},
        {"top", "Connect", "Connect selected device (Ctrl+D)", "QMessageBox \"\" Unable to connect to: 10.0.0.9:5555"},
        {"top", "Disconnect", "Disconnect selected device (Ctrl+E)", "QMessageBox \"Disconnect\" Disconnect device?"},
        {"top", "New", "Add new device (Ctrl+G)", "preferencesDialog \"Device Record\" [description: ]"},
        {"top", "Edit", "Edit selected device (Ctrl+W)", "preferencesDialog \"Device Record\" [description: Box]"},
        {"top", "Delete", "Delete selected device (Ctrl+I)", "QMessageBox \"\" Delete Box?"},
        {"top", "Clear", "Clear ad hoc IP field (Ctrl+J)", "ad hoc field emptied"},
        {"kodi", "File Manager", "Open the file manager (Ctrl+F)", "file manager shown"},
        {"kodi", "ADB Shell", "Open an ADB shell (Ctrl+A)", "writes shell.bat"},
        {"kodi", "Backup", "Backup device data (Ctrl+B)", "QFileDialog \"Choose Backup Destination for 10.0.0.5\""},
        {"kodi", "Restore", "Restore device data (Ctrl+R)", "QFileDialog \"Choose Backup Folder for 10.0.0.5\""},
        {"kodi", "Install APK", "Install an APK file (Ctrl+V)", "QFileDialog \"Open\""},
        {"kodi", "Uninstall APK", "Uninstall an APK (Ctrl+U)", "uninstallDialog \"10.0.0.5\""},
        {"kodi", "Move Kodi", "Move Kodi data to another location", "QMessageBox \"\" No external devices found"},
        {"kodi", "Edit Timers", "Edit device timers", "sleepDialog \"Set timers\" [Sleep & Screensaver]"},
        {"kodi", "Screencap", "Capture the device screen (Ctrl+C)",
         "QMessageBox \"\" Failed to pull screenshot: File not found at HOME/TIME.png"},
        {"kodi", "Stop ADB", "Stop the ADB server", "QMessageBox \"Disconnect\" Disconnect all IPs?"},
        {"kodi", "Scrcpy", "Mirror and control device screen (Ctrl+S)", "scpDialog \"ScrCpy\""},
        {"kodi", "Edit Cache", "Manage device cache", "cacheDialog \"Cache settings\""},
        {"kodi", "Console", "Open the console (Ctrl+N)", "writes cpath.bat"},
        {"kodi", "Keypad", "Access virtual keypad (Ctrl+K)", "keyboardDialog \"Wifi/USB Remote\""},
        {"kodi", "Start App", "Launch an application (Ctrl+O)", "forcequitDialog \"\" [Start Application]"},
        {"kodi", "Stop App", "Stop a running application (Ctrl+P)", "forcequitDialog \"\" [Stop Application]"},
        {"plain", "File Manager", "Open the file manager (Ctrl+F)", "file manager shown"},
        {"plain", "Install APK", "Install an APK file (Ctrl+V)", "QFileDialog \"Open\""},
        {"plain", "Uninstall APK", "Uninstall an APK (Ctrl+U)", "uninstallDialog \"10.0.0.5\""},
        {"plain", "System Info", "Display system information", "deviceinfoDialog \"Box\""},
        {"plain", "Screencap", "Capture the device screen (Ctrl+C)",
         "QMessageBox \"\" Failed to pull screenshot: File not found at HOME/TIME.png"},
        {"plain", "Stop ADB", "Stop the ADB server", "QMessageBox \"Disconnect\" Disconnect all IPs?"},
        {"plain", "Start App", "Launch an application (Ctrl+O)", "forcequitDialog \"\" [Start Application]"},
        {"plain", "Stop App", "Stop a running application (Ctrl+P)", "forcequitDialog \"\" [Stop Application]"},
        {"plain", "ADB Shell", "Open an ADB shell (Ctrl+A)", "writes shell.bat"},
        {"plain", "Console", "Open the console (Ctrl+N)", "writes cpath.bat"},
        {"plain", "Send Text", "Send text to the device (Ctrl+T)", "QInputDialog \"Text to Device\""},
        {"plain", "ScrCpy", "Mirror and control device screen (Ctrl+S)", "scpDialog \"ScrCpy\""},
    };
    // Maps each group to its next free index. operator[] starts a group it has not seen before at
    // 0.
    QMap<QString, int> next;
    for (const Row &row : rows) {
        QString name = QString::fromLatin1(row.name);
        const QString kind = QString::fromLatin1(row.kind);
        // Menu rows group by the part before the slash, so "Utility/Reboot device" counts within
        // "Utility". Every other kind groups by the kind itself, so all key rows share one counter
        // and each button grid has its own.
        const QString group = kind == QLatin1String("menu") ? name.section(QLatin1Char('/'), 0, 0) : kind;
        // A reference into the map, so that the post-increment below advances the stored counter
        // and not a copy.
        int &index = next[group];
        // The File menu holds Preferences at 0, View Log at 1, a separator at 2 and Quit at 3.
        // Quit therefore skips one index, matching menusAreInOrderAndSurviveRelayouts.
        if (name == QLatin1String("File/Quit"))
            ++index; // after the separator
        // The row is named from kind and name, e.g. "menu File/Quit". index++ hands this row the
        // current value and advances the group counter.
        QTest::addRow("%s %s", row.kind, row.name)
            << kind << name << index++ << QString::fromLatin1(row.tooltip) << QString::fromUtf8(row.first);
    }
}

// Sets up one selected, connected device row and fires a single entry. It then names the first
// visible effect in a fixed priority order and compares it with the row's expectation.
void TstMainWindow::everyEntryOpensItsAction()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, tooltip);
    QFETCH(QString, first);

    setRecordEditorPauseForTesting(0);
    // The environment and all its rules are set up before MainWindow is built, so anything the
    // window runs while it is being constructed already sees them.
    TestEnv env;
    // The second host is the one the two browser rows expect in their addresses.
    vantrel::setHostsForTesting(QString(), QStringLiteral("www.vantrel.test"));
    // The package listing reports the same package that the device row stores in its xbmcpackage
    // field.
    env.addRule(QStringLiteral("pm list packages"), QStringLiteral("package:org.xbmc.kodi\n"));
    // Entries that ask the device first: the timers its version, the splash screen and the
    // file manager its busybox, the file manager its folders (empty), the restore its storage.
    env.addRule(QStringLiteral(" -mindepth 1 -maxdepth 1 "), QStringLiteral(":d\n:l\n:f\nvantrel.step.finished\n"));
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("11\n"));
    env.addRule(QStringLiteral("busybox echo vantrel.busybox.runs"), QStringLiteral("vantrel.busybox.runs\n"));
    env.addRule(QStringLiteral("getprop ro.build.version.sdk"), QStringLiteral("25\n"));
    // The Kodi entries find no redirect file and no data of Kodi's yet.
    env.addRule(QStringLiteral("shell ls /sdcard/xbmc_env.properties"),
                QStringLiteral("ls: /sdcard/xbmc_env.properties: No such file or directory\n"), 1);
    env.addRule(QStringLiteral("shell ls -d "),
                QStringLiteral("ls: /sdcard/Android/data/org.xbmc.kodi/files/.kodi: No such file or directory\n"
                               "ls: /sdcard/kodi_data/org.xbmc.kodi/files/.kodi: No such file or directory\n"),
                1);
    // The window is built before the row is added, so the row only reaches the table through the
    // explicit loadDeviceTableX call.
    MainWindow window;
    addDeviceRow({{QStringLiteral("description"), QStringLiteral("Box")},
                  {QStringLiteral("daddr"), QStringLiteral("10.0.0.5")},
                  {QStringLiteral("xbmcpackage"), QStringLiteral("org.xbmc.kodi")}});
    window.loadDeviceTableX(window.deviceTable);
    // The status is set directly, without any connect run, so entries that need a connected,
    // selected device go ahead.
    setStatus(window, QStringLiteral("Box"), QStringLiteral("Connected"));
    window.deviceTable->setCurrentCell(0, 0);
    // A marker in a role the test picks. If a refill replaces the items, this data reads null
    // later, and that is how "table refilled" is detected.
    window.deviceTable->item(0, 0)->setData(Qt::UserRole + 7, QStringLiteral("before a refill"));
    // Clear empties the field; Connect, seeing an address typed there, connects to it.
    window.adhocEdit->setText(QStringLiteral("10.0.0.9"));
    // Shown and made active so that the shortcuts, which have window context, can fire.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus goes to the table rather than the ad hoc field, because the field keeps Ctrl+A, C, V
    // and X for editing (see adhocFieldClaimsEditingKeys).
    window.deviceTable->setFocus();
    // Drops the adb runs made during loading, so only the fired entry's commands are counted.
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();
    BrowserRecorder browser;

    // Stores how to trigger the entry, so the quit case can hand the trigger to the event loop
    // instead of calling it here.
    std::function<void()> fire;
    if (kind == QLatin1String("menu")) {
        // Splits "Menu/Entry" at the slash into the menu title and the entry text.
        QAction *action = findAction(window, name.section(QLatin1Char('/'), 0, 0), name.section(QLatin1Char('/'), 1));
        QVERIFY(action);
        // The first widget the action is associated with is taken as its menu. The index is the
        // action's position in that menu's action list, separators included.
        QCOMPARE(action->associatedWidgets().value(0)->actions().indexOf(action), index);
        fire = [action] { action->trigger(); };
    } else if (kind == QLatin1String("key")) {
        const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>();
        // Exactly 21 shortcuts. A key row's index is its position in the list findChildren
        // returns.
        QCOMPARE(shortcuts.size(), 21);
        QShortcut *shortcut = shortcuts.value(index);
        QCOMPARE(shortcut->key(), QKeySequence(name));
        QCOMPARE(shortcut->context(), Qt::WindowShortcut);
        // Ctrl++ is sent as the plus key with Control held; every other row's text is sent as a
        // parsed QKeySequence.
        fire = [&window, name] {
            if (name == QLatin1String("Ctrl++"))
                QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
            else
                QTest::keySequence(&window, QKeySequence(name));
        };
    } else {
        // Picks the list of buttons for the kind. The sizes 6, 16 and 12 equal the number of top,
        // kodi and plain rows in the data table.
        const QList<QPushButton *> buttons = kind == QLatin1String("top")    ? window.topButtons
                                             : kind == QLatin1String("kodi") ? window.kodiPageButtons
                                                                             : window.plainPageButtons;
        QCOMPARE(buttons.size(), kind == QLatin1String("top") ? 6 : kind == QLatin1String("kodi") ? 16 : 12);
        QPushButton *button = buttons.value(index);
        QCOMPARE(button->text(), name);
        QCOMPARE(button->toolTip(), tooltip);
        // Grid place: two columns on top, four on the pages.
        const int columns = kind == QLatin1String("top") ? 2 : 4;
        // The button's parent widget must be laid out by a grid, or the position checks below
        // could not run.
        auto *grid = qobject_cast<QGridLayout *>(button->parentWidget()->layout());
        QVERIFY(grid);
        int row = -1, col = -1, rowSpan = 0, colSpan = 0;
        // Index to grid place, worked: kodi index 6 (Move Kodi) sits at row 6/4 = 1, column 6%4 =
        // 2. Top index 3 (Edit) sits at row 3/2 = 1, column 3%2 = 1.
        grid->getItemPosition(grid->indexOf(button), &row, &col, &rowSpan, &colSpan);
        QCOMPARE(row, index / columns);
        QCOMPARE(col, index % columns);
        // A page button's parent must itself be a page of the view stack: page 0 for the kodi
        // grid, page 1 for the plain grid.
        if (kind != QLatin1String("top"))
            QCOMPARE(window.viewStack->indexOf(button->parentWidget()), kind == QLatin1String("kodi") ? 0 : 1);
        fire = [button] { button->click(); };
    }

    // Filled by the handler with the description of the dialog the entry opens, and left empty
    // when nothing modal appears.
    QString opened;
    ModalAnswerer answers;
    // Records the dialog's description and then dismisses it: reject for a QDialog, close for
    // anything else. The call is queued, so it lands from the event loop instead of inside the
    // handler.
    answers.expect(ModalAnswerer::run([&opened](QWidget *dialog) {
        opened = describe(dialog);
        QMetaObject::invokeMethod(dialog, qobject_cast<QDialog *>(dialog) ? "reject" : "close", Qt::QueuedConnection);
    }));
    // Quit cannot be fired directly: ending the event loop needs a running loop, so here exec
    // starts one and the entry fires inside it.
    if (first == QLatin1String("quits the program")) {
        // Quitting ends the application's event loop; the limit only catches an entry that does not.
        bool quit = true;
        // A zero timer runs fire only once exec below is looping.
        QTimer::singleShot(0, &window, fire);
        // The 30-second limit marks the entry as not quitting and ends the loop with code 1, so
        // the test cannot hang.
        QTimer::singleShot(30000, &window, [&quit] {
            quit = false;
            QCoreApplication::exit(1);
        });
        QApplication::exec();
        // Mapping the flag onto row strings makes a failure print "keeps running" against the
        // expected text.
        QCOMPARE(quit ? QStringLiteral("quits the program") : QStringLiteral("keeps running"), first);
        // The quit row stops here; none of the effect checks below apply to it.
        return;
    }
    // Every other entry fires directly. The checks that follow read what the handler recorded and
    // what the window state shows after fire returns.
    fire();
    // Key presses go out without holding the window.
    if (first.startsWith(QLatin1String("adb ")))
        QVERIFY(QTest::qWaitFor([&env] { return !env.adbCommands().isEmpty(); }, 30000));

    // The checks run in priority order and the first non-empty one wins. An entry that opens a
    // dialog is named by the dialog even if it also ran commands or changed state.
    QString effect = opened;
    if (effect.isEmpty() && !browser.opened.isEmpty())
        effect = QStringLiteral("browser: ") + browser.opened.first();
    // fileManager is checked for null first, since the window may not have created it.
    if (effect.isEmpty() && window.fileManager && window.fileManager->isVisible())
        effect = QStringLiteral("file manager shown");
    // Only Switch View leaves page 0, e.g. it moves to index 1 and reads "page 1 shown".
    if (effect.isEmpty() && window.viewStack->currentIndex() != 0)
        effect = QStringLiteral("page %1 shown").arg(window.viewStack->currentIndex());
    // 710x375 is the small size the window starts with here. Ctrl++ moves it to 750x425, which
    // reads "size 750x425".
    if (effect.isEmpty() && window.minimumSize() != QSize(710, 375))
        effect = QStringLiteral("size %1x%2").arg(window.minimumSize().width()).arg(window.minimumSize().height());
    if (effect.isEmpty() && window.adhocEdit->text().isEmpty())
        effect = QStringLiteral("ad hoc field emptied");
    // Null here means item (0, 0) no longer carries the marker set before firing, so the table was
    // filled again.
    if (effect.isEmpty() && window.deviceTable->item(0, 0)->data(Qt::UserRole + 7).isNull())
        effect = QStringLiteral("table refilled");
    // The two batch files are checked in fixed order, cpath.bat first, inside the settings
    // directory's scripts folder.
    for (const char *batch : {"cpath.bat", "shell.bat"})
        if (effect.isEmpty() && QFile::exists(env.settingsDir() + QStringLiteral("scripts/") + QLatin1String(batch)))
            effect = QStringLiteral("writes ") + QLatin1String(batch);
    if (effect.isEmpty() && !env.adbCommands().isEmpty())
        effect = QStringLiteral("adb ") + env.adbCommands().first();
    // The file manager is a separate window; it is closed before the test ends.
    if (window.fileManager)
        window.fileManager->close();
    // A screenshot is named by the time it was taken.
    effect.replace(env.home(), QStringLiteral("HOME"));
    // Any name of eight digits, an underscore and six digits followed by .png becomes TIME.png, so
    // the row's text does not depend on when it runs.
    effect.replace(QRegularExpression(QStringLiteral("\\d{8}_\\d{6}\\.png")), QStringLiteral("TIME.png"));
    QCOMPARE(effect, first);
}

// The five menus keep their order through four relayouts, and no extra QMenu objects pile up.
void TstMainWindow::menusAreInOrderAndSurviveRelayouts()
{
    TestEnv env;
    MainWindow window;
    // Reads the top-level menu titles in menu-bar order.
    auto titles = [&] {
        QStringList t;
        for (QAction *a : window.menuBar()->actions())
            t.append(a->text());
        return t;
    };
    const QStringList expected{"File", "Kodi", "Utility", "About", "Help"};
    QCOMPARE(titles(), expected);
    QMenu *file = window.menuBar()->actions().first()->menu();
    // Three entries plus one separator, with the separator at position 2 just before Quit.
    QCOMPARE(file->actions().size(), 4);
    QVERIFY(file->actions().at(2)->isSeparator());
    // Direct connection, so each switchSize call finishes before the next one starts.
    for (int i = 0; i < 4; ++i)
        QMetaObject::invokeMethod(&window, "switchSize", Qt::DirectConnection);
    QCOMPARE(titles(), expected);
    // Exactly five QMenu children after the relayouts, so rebuilding the layout does not leave
    // duplicate menus behind.
    QCOMPARE(window.findChildren<QMenu *>().size(), 5);
}

// While the ad hoc field has focus, the editing keys act on its text and the window's shortcuts
// stay silent. With the table focused, the same keys reach the shortcuts.
void TstMainWindow::adhocFieldClaimsEditingKeys()
{
    TestEnv env;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Finds the window's shortcut for a key sequence by comparing keys, or returns null if none
    // matches.
    auto shortcutFor = [&](const QString &keys) {
        for (QShortcut *s : window.findChildren<QShortcut *>())
            if (s->key() == QKeySequence(keys))
                return s;
        return static_cast<QShortcut *>(nullptr);
    };
    QSignalSpy selectAll(shortcutFor(QStringLiteral("Ctrl+A")), &QShortcut::activated);
    QSignalSpy copy(shortcutFor(QStringLiteral("Ctrl+C")), &QShortcut::activated);
    QSignalSpy paste(shortcutFor(QStringLiteral("Ctrl+V")), &QShortcut::activated);
    QSignalSpy cut(shortcutFor(QStringLiteral("Ctrl+X")), &QShortcut::activated);

    window.adhocEdit->setFocus();
    window.adhocEdit->setText(QStringLiteral("192.168.1.9:5555"));
    // Ctrl+A selects the whole address in the field itself.
    QTest::keyClick(window.adhocEdit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.adhocEdit->selectedText(), QStringLiteral("192.168.1.9:5555"));
    // Cut empties the field, and the paste below puts the same text back from the clipboard.
    QTest::keyClick(window.adhocEdit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(window.adhocEdit->text(), QString());
    QTest::keyClick(window.adhocEdit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.adhocEdit->text(), QStringLiteral("192.168.1.9:5555"));
    QTest::keyClick(window.adhocEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.adhocEdit, Qt::Key_C, Qt::ControlModifier);
    // None of the four shortcuts fired while the field had focus.
    QCOMPARE(selectAll.count() + copy.count() + paste.count() + cut.count(), 0);

    window.deviceTable->setFocus();
    ModalAnswerer answers; // the slots' own boxes are turned away, not waited for
    // Ctrl+A on the table reaches the shortcut. A box its slot opens is turned away by the
    // answerer.
    QTest::keyClick(window.deviceTable, Qt::Key_A, Qt::ControlModifier);
    window.activateWindow(); // back from the turned-away box
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.deviceTable, Qt::Key_X, Qt::ControlModifier);
    // Exactly one activation of each shortcut that was pressed with the table focused.
    QCOMPARE(selectAll.count(), 1);
    QCOMPARE(cut.count(), 1);
}

// Only the numbers 0, 1 and 2 pick the small, medium and large sizes. Every other value falls back
// to small: 3, a string "2", true, and 1.5, which is not rounded down to 1.
void TstMainWindow::defaultWindowChoosesTheSize_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("pageButton");
    QTest::addColumn<QSize>("topButton");
    const QSize small(710, 375), medium(750, 425), large(850, 525);
    QTest::newRow("0") << QByteArray("0") << small << QSize(110, 36) << QSize(100, 32);
    QTest::newRow("1") << QByteArray("1") << medium << QSize(130, 46) << QSize(110, 32);
    QTest::newRow("2") << QByteArray("2") << large << QSize(180, 66) << QSize(160, 32);
    QTest::newRow("3") << QByteArray("3") << small << QSize(110, 36) << QSize(100, 32);
    QTest::newRow("1.5") << QByteArray("1.5") << small << QSize(110, 36) << QSize(100, 32);
    QTest::newRow("text") << QByteArray("\"2\"") << small << QSize(110, 36) << QSize(100, 32);
    QTest::newRow("true") << QByteArray("true") << small << QSize(110, 36) << QSize(100, 32);
}

void TstMainWindow::defaultWindowChoosesTheSize()
{
    QFETCH(QByteArray, value);
    QFETCH(QSize, window);
    QFETCH(QSize, pageButton);
    QFETCH(QSize, topButton);
    TestEnv env;
    // The config is written before the window is built, so the constructor reads it.
    env.writeConfig("{\"defaultwindow\": " + value + "}");
    MainWindow w;
    // Minimum and maximum are equal, so the window has a fixed size.
    QCOMPARE(w.minimumSize(), window);
    QCOMPARE(w.maximumSize(), window);
    // Both page grids are checked, using the first kodi button and the last plain button.
    QCOMPARE(w.kodiPageButtons.first()->size(), pageButton);
    QCOMPARE(w.plainPageButtons.last()->size(), pageButton);
    QCOMPARE(w.topButtons.first()->size(), topButton);
    // The table stays 450x150 whatever size is chosen.
    QCOMPARE(w.deviceTable->size(), QSize(450, 150));
}

// Each Ctrl++ steps from small to medium to large and back to small, and stores the new size
// number in the config.
void TstMainWindow::ctrlPlusCyclesTheSizes()
{
    TestEnv env;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Starting from the small default, the three presses give 1, 2 and then 0 again, checked
    // against both the window size and the stored value.
    const QList<QSize> cycle{QSize(750, 425), QSize(850, 525), QSize(710, 375)};
    const QList<int> stored{1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(window.minimumSize(), cycle[i]);
        QCOMPARE(env.config().value(QStringLiteral("defaultwindow")).toInt(), stored[i]);
    }
    // The value is stored as a JSON number, not as a string.
    QVERIFY(env.config().value(QStringLiteral("defaultwindow")).isDouble());
    // The rest of the file is kept.
    QCOMPARE(env.config().keys().size(), 11);
}

// Switch View flips between pages 0 and 1. It hides the menu at index 1 and the System information
// entry on page 1, and saves startview as false on page 1 and true on page 0.
void TstMainWindow::switchViewTogglesPageMenuAndConfig()
{
    TestEnv env;
    MainWindow window;
    QCOMPARE(window.viewStack->currentIndex(), 0);
    QAction *switchView = findAction(window, QStringLiteral("Utility"), QStringLiteral("Switch View"));
    // The second top-level action, the menu that is hidden on page 1.
    QAction *kodi = window.menuBar()->actions().at(1);
    QAction *info = findAction(window, QStringLiteral("Utility"), QStringLiteral("System information"));

    switchView->trigger();
    QCOMPARE(window.viewStack->currentIndex(), 1);
    // viewPage follows the stack's current index.
    QCOMPARE(window.viewPage, 1);
    QVERIFY(!kodi->isVisible());
    // On page 1 the entry is both disabled and hidden, not just hidden.
    QVERIFY(!info->isEnabled() && !info->isVisible());
    QCOMPARE(env.config().value(QStringLiteral("startview")), QJsonValue(false));

    // The page survives a relayout.
    QMetaObject::invokeMethod(&window, "switchSize", Qt::DirectConnection);
    // Still page 1 after the relayout.
    QCOMPARE(window.viewStack->currentIndex(), 1);

    switchView->trigger();
    QCOMPARE(window.viewStack->currentIndex(), 0);
    QVERIFY(kodi->isVisible());
    QVERIFY(info->isEnabled() && info->isVisible());
    QCOMPARE(env.config().value(QStringLiteral("startview")), QJsonValue(true));
}

// A relayout resets network rows to Disconnected and clears the ad hoc field and the current row,
// while USB rows are probed again with "devices".
void TstMainWindow::relayoutLosesNetworkStatusesAndProbesUsb()
{
    TestEnv env;
    // The listing contains only the Cable serial, marked "device".
    env.addRule(QStringLiteral("^devices$"), QStringLiteral("List of devices attached\nG070VM1234\tdevice\n\n"));
    MainWindow window;
    // The fourth argument marks a USB row; the two rows passed true both show "USB" in column 1.
    QVERIFY(addDeviceRow(QStringLiteral("Stick"), QStringLiteral("192.168.1.5"), QString(), false).toInt() > 0);
    QVERIFY(addDeviceRow(QStringLiteral("Cable"), QStringLiteral("G070VM1234"), QString(), true).toInt() > 0);
    QVERIFY(addDeviceRow(QStringLiteral("Unplugged"), QStringLiteral("R58M00000"), QString(), true).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    // Cable is listed and reads Connected; Unplugged is not listed and reads Disconnected.
    QCOMPARE(statusOf(window, QStringLiteral("Cable")), QStringLiteral("Connected"));
    QCOMPARE(statusOf(window, QStringLiteral("Unplugged")), QStringLiteral("Disconnected"));
    QCOMPARE(column(window, 1).count(QStringLiteral("USB")), 2);

    // Stick is marked Connected by hand so the relayout can be seen to drop it.
    setStatus(window, QStringLiteral("Stick"), QStringLiteral("Connected"));
    window.adhocEdit->setText(QStringLiteral("10.0.0.3"));
    env.clearAdbRuns();
    QMetaObject::invokeMethod(&window, "switchSize", Qt::DirectConnection);

    QCOMPARE(statusOf(window, QStringLiteral("Stick")), QStringLiteral("Disconnected"));
    QCOMPARE(statusOf(window, QStringLiteral("Cable")), QStringLiteral("Connected"));
    QCOMPARE(window.adhocEdit->text(), QString());
    QCOMPARE(window.deviceTable->currentRow(), -1);
    // After clearing, exactly two "devices" runs are recorded, and no other commands.
    QCOMPARE(env.adbCommands(), (QStringList{QStringLiteral("devices"), QStringLiteral("devices")}));
}

// A USB row reads Connected only when its serial, exactly, is followed by a tab and "device" on a
// line below the heading. Lines before the heading and CR LF endings are tolerated; a longer
// serial, a serial with a prefix, another state, or no heading all read Disconnected.
void TstMainWindow::usbRowReadsConnectedOnlyForAUsableDevice_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("status");
    const QString heading = QStringLiteral("List of devices attached\n");
    QTest::newRow("device") << heading + "G070VM1234\tdevice\n\n" << "Connected";
    QTest::newRow("among others") << heading + "192.168.1.5:5555\tdevice\nG070VM1234\tdevice\n\n" << "Connected";
    QTest::newRow("line ends CR LF") << "List of devices attached\r\nG070VM1234\tdevice\r\n\r\n" << "Connected";
    QTest::newRow("server started first")
        << "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n" + heading
               + "G070VM1234\tdevice\n\n"
        << "Connected";
    QTest::newRow("unauthorized") << heading + "G070VM1234\tunauthorized\n\n" << "Disconnected";
    QTest::newRow("offline") << heading + "G070VM1234\toffline\n\n" << "Disconnected";
    QTest::newRow("longer serial") << heading + "G070VM1234XYZ\tdevice\n\n" << "Disconnected";
    QTest::newRow("serial ending the same") << heading + "XG070VM1234\tdevice\n\n" << "Disconnected";
    QTest::newRow("no heading") << QStringLiteral("G070VM1234\tdevice\n") << "Disconnected";
    QTest::newRow("serial in an error") << QStringLiteral("error: device 'G070VM1234' not found\n") << "Disconnected";
    QTest::newRow("heading only") << heading + "\n" << "Disconnected";
    QTest::newRow("nothing") << QString() << "Disconnected";
}

void TstMainWindow::usbRowReadsConnectedOnlyForAUsableDevice()
{
    QFETCH(QString, listing);
    QFETCH(QString, status);
    TestEnv env;
    // The single listing the window gets when it probes the USB row.
    env.addRule(QStringLiteral("^devices$"), listing);
    MainWindow window;
    QVERIFY(addDeviceRow(QStringLiteral("Cable"), QStringLiteral("G070VM1234"), QString(), true).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    QCOMPARE(statusOf(window, QStringLiteral("Cable")), status);
}

// Reloading keeps a row Connected if it was Connected before, and repeated fills do not add
// connections to the header's click signal.
void TstMainWindow::reloadKeepsConnectedById()
{
    TestEnv env;
    MainWindow window;
    QVERIFY(addDeviceRow(QStringLiteral("One"), QStringLiteral("10.0.0.1"), QString(), false).toInt() > 0);
    QVERIFY(addDeviceRow(QStringLiteral("Two"), QString(), QString(), false).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    // A row added with an empty address shows "N/A".
    QCOMPARE(column(window, 1), (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("N/A")}));
    setStatus(window, QStringLiteral("One"), QStringLiteral("Connected"));
    // Refilled after One was marked Connected; One keeps the status and Two stays Disconnected.
    window.loadDeviceTableX(window.deviceTable);
    QCOMPARE(statusOf(window, QStringLiteral("One")), QStringLiteral("Connected"));
    QCOMPARE(statusOf(window, QStringLiteral("Two")), QStringLiteral("Disconnected"));
    // The header's receivers stay as they were however often the table is filled
    // (that a click stores the sort: headerSortSurvivesARestart).
    struct Header : QHeaderView {
        using QHeaderView::receivers;
    };
    auto clickReceivers = [&window] {
        // The SIGNAL macro gives the old-style signature string that receivers() expects.
        return static_cast<Header *>(window.deviceTable->horizontalHeader())->receivers(SIGNAL(sectionClicked(int)));
    };
    const int receivers = clickReceivers();
    window.loadDeviceTableX(window.deviceTable);
    window.loadDeviceTableX(window.deviceTable);
    // Two more fills leave the count where it was, so each fill does not add another connection.
    QCOMPARE(clickReceivers(), receivers);
}

void TstMainWindow::addressOrder_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("less");
    QTest::newRow("numeric parts") << "9.255.1.1" << "10.0.0.2" << true;
    QTest::newRow("numeric parts reversed") << "10.0.0.2" << "9.255.1.1" << false;
    QTest::newRow("fewer parts first") << "1.2" << "1.2.3" << true;
    QTest::newRow("N/A last") << "N/A" << "1.1.1.1" << false;
    QTest::newRow("before N/A") << "255.255.255.255" << "N/A" << true;
    QTest::newRow("USB counts as 0") << "USB" << "0.0.0.1" << true;
    QTest::newRow("equal") << "10.0.0.1" << "10.0.0.1" << false;
    // "tv.local" is expected to sort before "1.0".
    QTest::newRow("host names") << "tv.local" << "1.0" << true;
}

void TstMainWindow::addressOrder()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, less);
    // Compares two standalone items with operator< and no table around them.
    QCOMPARE(IpTableWidgetItem(left) < IpTableWidgetItem(right), less);
}

// Two header clicks sort the address column ascending and then descending, and a new window
// rebuilt from the same settings shows the same descending order.
void TstMainWindow::headerSortSurvivesARestart()
{
    // The environment outlives the first window, so the second window reads the stored rows and
    // settings.
    TestEnv env;
    {
        MainWindow window;
        QVERIFY(addDeviceRow(QStringLiteral("a"), QStringLiteral("10.0.0.2"), QString(), false).toInt() > 0);
        QVERIFY(addDeviceRow(QStringLiteral("b"), QString(), QString(), false).toInt() > 0);
        QVERIFY(addDeviceRow(QStringLiteral("c"), QStringLiteral("9.255.1.1"), QString(), false).toInt() > 0);
        window.loadDeviceTableX(window.deviceTable);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = window.deviceTable->horizontalHeader();
        // A point 20 pixels into section 1 at half the header's height, i.e. on the address
        // column's heading.
        const QPoint ip(header->sectionViewportPosition(1) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ip);
        // The first click sorts ascending, with N/A last.
        QCOMPARE(column(window, 1), (QStringList{"9.255.1.1", "10.0.0.2", "N/A"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ip);
        // The second click reverses the order, so N/A comes first.
        QCOMPARE(column(window, 1), (QStringList{"N/A", "10.0.0.2", "9.255.1.1"}));
        QSettings settings(QStringLiteral("YourCompany"), QStringLiteral("YourApp"));
        QCOMPARE(settings.value(QStringLiteral("DeviceTableSortColumn")).toInt(), 1);
        // Column 1 with order 1, which is Qt::DescendingOrder.
        QCOMPARE(settings.value(QStringLiteral("DeviceTableSortOrder")).toInt(), 1);
    }
    // No loadDeviceTableX call is made here, so the constructor both fills the table and applies
    // the stored sort.
    MainWindow again;
    QCOMPARE(column(again, 1), (QStringList{"N/A", "10.0.0.2", "9.255.1.1"}));
}

// The checks apply in a fixed order: no Connected row at all, then no current row, then a current
// row that is not Connected. The status compare is case-sensitive, so "connected" does not count.
void TstMainWindow::selectionCheck_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty table") << QStringList() << -1 << QStringLiteral("No devices connected");
    // Neither status equals "Connected", so the nothing-connected message wins even though row 0
    // is current.
    QTest::newRow("nothing connected") << QStringList{"Disconnected", "NA"} << 0 << QStringLiteral("No devices connected");
    QTest::newRow("no current row") << QStringList{"Connected", "NA"} << -1 << QStringLiteral("No device selected in table");
    QTest::newRow("current not connected") << QStringList{"Connected", "NA"} << 1
                                           << QStringLiteral("Selected device is not connected");
    QTest::newRow("lower-case status") << QStringList{"Connected", "connected"} << 1
                                       << QStringLiteral("Selected device is not connected");
    QTest::newRow("connected") << QStringList{"NA", "Connected"} << 1 << QString();
}

void TstMainWindow::selectionCheck()
{
    QFETCH(QStringList, statuses);
    QFETCH(int, current);
    QFETCH(QString, message);
    TestEnv env;
    MainWindow window;
    for (int i = 0; i < statuses.size(); ++i)
        QVERIFY(addDeviceRow(QStringLiteral("dev%1").arg(i), QStringLiteral("10.0.0.%1").arg(i + 1), QString(), false).toInt() > 0);
    window.loadDeviceTableX(window.deviceTable);
    for (int i = 0; i < statuses.size(); ++i)
        setStatus(window, QStringLiteral("dev%1").arg(i), statuses[i]);
    // -1 leaves the table with no current row.
    if (current >= 0)
        window.deviceTable->setCurrentCell(current, 0);

    ModalAnswerer answers;
    // One OK press is queued only for the cases expected to show a box.
    if (!message.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QString description;
    // Fills description with the current row's name when it returns true.
    const bool ok = window.validateDeviceSelection(description);
    QCOMPARE(ok, message.isEmpty());
    if (ok) {
        // Row 1 is the current row in the only passing case, so its name is dev1, and no box was
        // shown.
        QCOMPARE(description, QStringLiteral("dev1"));
        QVERIFY(answers.shown().isEmpty());
        return;
    }
    // A single critical box with no title, the expected text and one OK button.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].text, message);
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(answers.shown()[0].buttons, QStringList{QStringLiteral("OK")});
}

// Creates the application object that widget tests need and runs every private slot, once per data
// row where a _data slot exists.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
