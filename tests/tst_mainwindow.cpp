// The main window: menus, shortcuts, buttons, sizes, views and the device table.
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "testenv.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <QVariant>

namespace {

QStringList dumpedLines;

// The slots a sender's signal is connected to, as the object dump lists them.
QStringList connectedSlots(QObject *sender, const QString &signal)
{
    dumpedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { dumpedLines.append(message); });
    sender->dumpObjectInfo();
    qInstallMessageHandler(previous);

    QStringList receivers;
    bool inSignal = false;
    for (const QString &line : qAsConst(dumpedLines)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("signal: ")))
            inSignal = trimmed.mid(8).startsWith(signal + QLatin1Char('('));
        else if (inSignal && trimmed.startsWith(QLatin1String("--> MainWindow::")))
            receivers.append(trimmed.section(QLatin1Char(' '), 2).section(QLatin1Char('('), 0, 0));
        else if (trimmed == QLatin1String("SIGNALS IN"))
            break;
    }
    return receivers;
}

int addDevice(const QString &description, const QString &address, bool usb)
{
    return addDeviceRow(description, address, QString(), usb).toInt();
}

QString statusOf(MainWindow &window, const QString &description)
{
    for (int row = 0; row < window.deviceTable->rowCount(); ++row)
        if (window.deviceTable->item(row, 0)->text() == description)
            return window.deviceTable->item(row, 2)->text();
    return QStringLiteral("(no row)");
}

void setStatus(MainWindow &window, const QString &description, const QString &status)
{
    for (int row = 0; row < window.deviceTable->rowCount(); ++row)
        if (window.deviceTable->item(row, 0)->text() == description)
            window.deviceTable->item(row, 2)->setText(status);
}

QStringList column(MainWindow &window, int col)
{
    QStringList texts;
    for (int row = 0; row < window.deviceTable->rowCount(); ++row)
        texts.append(window.deviceTable->item(row, col)->text());
    return texts;
}

QJsonObject config(const TestEnv &env)
{
    return QJsonDocument::fromJson(env.readFile(env.settingsDir() + QStringLiteral("vantrel.json")).toUtf8()).object();
}

void writeConfig(const TestEnv &env, const QByteArray &json)
{
    env.writeFile(env.settingsDir() + QStringLiteral("vantrel.json"), json);
}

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

class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void menuEntriesReachTheirSlots_data();
    void menuEntriesReachTheirSlots();
    void menusAreInOrderAndSurviveRelayouts();
    void shortcutsReachTheirSlots_data();
    void shortcutsReachTheirSlots();
    void buttonsReachTheirSlots_data();
    void buttonsReachTheirSlots();
    void adhocFieldClaimsEditingKeys();
    void defaultWindowChoosesTheSize_data();
    void defaultWindowChoosesTheSize();
    void ctrlPlusCyclesTheSizes();
    void switchViewTogglesPageMenuAndConfig();
    void relayoutLosesNetworkStatusesAndProbesUsb();
    void reloadKeepsConnectedById();
    void addressOrder_data();
    void addressOrder();
    void headerSortSurvivesARestart();
    void selectionCheck_data();
    void selectionCheck();
};

void TstMainWindow::menuEntriesReachTheirSlots_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("slot");
    const char *rows[][3] = {
        {"File", "Preferences", "on_actionPreferences_triggered"},
        {"File", "View vantrel Log", "on_actionView_vanTrel_Log_triggered"},
        {"File", "Quit", "on_actionQuit_triggered"},
        {"Kodi", "View Kodi Log", "on_actionView_Kodi_Log_triggered"},
        {"Kodi", "Edit XML", "on_actionEdit_XML_triggered"},
        {"Kodi", "Splash Screen", "on_actionSplash_Screen_triggered"},
        {"Kodi", "Delete thumbnails", "on_actiondelthumb_triggered"},
        {"Kodi", "Push remote", "on_actionPush_remote_triggered"},
        {"Kodi", "Download Kodi", "on_actionDownload_Kodi_triggered"},
        {"Kodi", "Kodi data usage", "on_actionKodi_data_usage_triggered"},
        {"Kodi", "Create kodi_data", "on_actionCreate_kodi_data_triggered"},
        {"Utility", "Switch View", "on_actionSwitch_View_triggered"},
        {"Utility", "Reinstall Busybox", "on_actionReiinstall_Busybox_triggered"},
        {"Utility", "System information", "on_infoArchitecture_triggered"},
        {"Utility", "Oculus Headset", "on_actionOculus_VR_triggered"},
        {"Utility", "Set app permissions", "on_actionSet_Kodi_permissions_triggered"},
        {"Utility", "Erase device database", "on_Erase_vanTrel_database_triggered"},
        {"Utility", "Send text to device", "on_actionSend_text_triggered"},
        {"Utility", "Get package name", "on_actionGet_UID_from_APK_file_triggered"},
        {"Utility", "Reload devices", "on_actionReload_devices_triggered"},
        {"Utility", "View changelog", "on_View_Changelog_triggered"},
        {"Utility", "Wireless ADBD", "on_actionWireless_ADBD_triggered"},
        {"Utility", "Reboot device", "on_actionReboot_triggered"},
        {"About", "About", "on_actionAbout_triggered"},
        {"Help", "Help", "on_actionHelp_triggered"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[1]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2]);
}

void TstMainWindow::menuEntriesReachTheirSlots()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, slot);
    TestEnv env;
    MainWindow window;
    QAction *action = findAction(window, menu, entry);
    QVERIFY2(action, qPrintable(menu + QStringLiteral(" / ") + entry));
    QCOMPARE(connectedSlots(action, QStringLiteral("triggered")), QStringList{slot});
}

void TstMainWindow::menusAreInOrderAndSurviveRelayouts()
{
    TestEnv env;
    MainWindow window;
    auto titles = [&] {
        QStringList t;
        for (QAction *a : window.menuBar()->actions())
            t.append(a->text());
        return t;
    };
    const QStringList expected{"File", "Kodi", "Utility", "About", "Help"};
    QCOMPARE(titles(), expected);
    QMenu *file = window.menuBar()->actions().first()->menu();
    QCOMPARE(file->actions().size(), 4);
    QVERIFY(file->actions().at(2)->isSeparator());
    for (int i = 0; i < 4; ++i)
        QMetaObject::invokeMethod(&window, "switchSize", Qt::DirectConnection);
    QCOMPARE(titles(), expected);
    QCOMPARE(window.findChildren<QMenu *>().size(), 5);
}

void TstMainWindow::shortcutsReachTheirSlots_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("slot");
    const char *rows[][2] = {
        {"Ctrl+A", "adbshellButton_clicked"}, {"Ctrl+B", "backupButton_clicked"},
        {"Ctrl+C", "screenCap"},              {"Ctrl+F", "fmButton_clicked"},
        {"Ctrl+K", "keypadButton_clicked"},   {"Ctrl+N", "doConsole_clicked"},
        {"Ctrl+O", "startapp_clicked"},       {"Ctrl+P", "stopapp_clicked"},
        {"Ctrl+R", "restoreButton_clicked"},  {"Ctrl+S", "scpyButton_clicked"},
        {"Ctrl+T", "on_actionSend_text_triggered"}, {"Ctrl+U", "uninstall_Button_clicked"},
        {"Ctrl+V", "sideload_Button_clicked"}, {"Ctrl+D", "connButton_clicked"},
        {"Ctrl+E", "disButton_clicked"},      {"Ctrl+G", "openNewDeviceEditor"},
        {"Ctrl+W", "openDeviceEditor"},       {"Ctrl+I", "delRecordButton_clicked"},
        {"Ctrl+J", "on_clearAdhocButton_clicked"}, {"Ctrl+X", "displayOff"},
        {"Ctrl++", "switchSize"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TstMainWindow::shortcutsReachTheirSlots()
{
    QFETCH(QString, keys);
    QFETCH(QString, slot);
    TestEnv env;
    MainWindow window;
    const auto shortcuts = window.findChildren<QShortcut *>();
    QCOMPARE(shortcuts.size(), 21);
    QShortcut *found = nullptr;
    for (QShortcut *s : shortcuts)
        if (s->key() == QKeySequence(keys))
            found = s;
    QVERIFY(found);
    QCOMPARE(found->context(), Qt::WindowShortcut);
    QVERIFY(found->isEnabled());
    QCOMPARE(connectedSlots(found, QStringLiteral("activated")), QStringList{slot});

    // The key itself reaches the shortcut while the window is active.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.deviceTable->setFocus();
    // The slot may open a box or a dialog (no device selected): turn it away.
    ModalAnswerer answers;
    QSignalSpy spy(found, &QShortcut::activated);
    if (keys == QLatin1String("Ctrl++"))
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    else
        QTest::keySequence(&window, QKeySequence(keys));
    QCOMPARE(spy.count(), 1);
}

void TstMainWindow::buttonsReachTheirSlots_data()
{
    QTest::addColumn<int>("group"); // 0 top, 1 Kodi view, 2 plain view
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("slot");
    struct Row {
        int group;
        const char *text, *tooltip, *slot;
    };
    const Row rows[] = {
        {0, "Connect", "Connect selected device (Ctrl+D)", "connButton_clicked"},
        {0, "Disconnect", "Disconnect selected device (Ctrl+E)", "disButton_clicked"},
        {0, "New", "Add new device (Ctrl+G)", "openNewDeviceEditor"},
        {0, "Edit", "Edit selected device (Ctrl+W)", "openDeviceEditor"},
        {0, "Delete", "Delete selected device (Ctrl+I)", "delRecordButton_clicked"},
        {0, "Clear", "Clear ad hoc IP field (Ctrl+J)", "on_clearAdhocButton_clicked"},
        {1, "File Manager", "Open the file manager (Ctrl+F)", "fmButton_clicked"},
        {1, "ADB Shell", "Open an ADB shell (Ctrl+A)", "adbshellButton_clicked"},
        {1, "Backup", "Backup device data (Ctrl+B)", "backupButton_clicked"},
        {1, "Restore", "Restore device data (Ctrl+R)", "restoreButton_clicked"},
        {1, "Install APK", "Install an APK file (Ctrl+V)", "sideload_Button_clicked"},
        {1, "Uninstall APK", "Uninstall an APK (Ctrl+U)", "uninstall_Button_clicked"},
        {1, "Move Kodi", "Move Kodi data to another location", "mvdataButton_clicked"},
        {1, "Edit Timers", "Edit device timers", "pushTimers_clicked"},
        {1, "Screencap", "Capture the device screen (Ctrl+C)", "screenCap"},
        {1, "Stop ADB", "Stop the ADB server", "killServer_clicked"},
        {1, "Scrcpy", "Mirror and control device screen (Ctrl+S)", "scpyButton_clicked"},
        {1, "Edit Cache", "Manage device cache", "cacheButton_clicked"},
        {1, "Console", "Open the console (Ctrl+N)", "doConsole_clicked"},
        {1, "Keypad", "Access virtual keypad (Ctrl+K)", "keypadButton_clicked"},
        {1, "Start App", "Launch an application (Ctrl+O)", "startapp_clicked"},
        {1, "Stop App", "Stop a running application (Ctrl+P)", "stopapp_clicked"},
        {2, "File Manager", "Open the file manager (Ctrl+F)", "fmButton_clicked"},
        {2, "Install APK", "Install an APK file (Ctrl+V)", "sideload_Button_clicked"},
        {2, "Uninstall APK", "Uninstall an APK (Ctrl+U)", "uninstall_Button_clicked"},
        {2, "System Info", "Display system information", "infoArchitecture"},
        {2, "Screencap", "Capture the device screen (Ctrl+C)", "screenCap"},
        {2, "Stop ADB", "Stop the ADB server", "killServer_clicked"},
        {2, "Start App", "Launch an application (Ctrl+O)", "startapp_clicked"},
        {2, "Stop App", "Stop a running application (Ctrl+P)", "stopapp_clicked"},
        {2, "ADB Shell", "Open an ADB shell (Ctrl+A)", "adbshellButton_clicked"},
        {2, "Console", "Open the console (Ctrl+N)", "doConsole_clicked"},
        {2, "Send Text", "Send text to the device (Ctrl+T)", "on_actionSend_text_triggered"},
        {2, "ScrCpy", "Mirror and control device screen (Ctrl+S)", "scpyButton_clicked"},
    };
    int index[3] = {0, 0, 0};
    const char *groups[] = {"top", "kodi", "plain"};
    for (const Row &row : rows) {
        const int i = index[row.group]++;
        QTest::addRow("%s %d %s", groups[row.group], i, row.text)
            << row.group << i << QString::fromLatin1(row.text) << QString::fromLatin1(row.tooltip)
            << QString::fromLatin1(row.slot);
    }
}

void TstMainWindow::buttonsReachTheirSlots()
{
    QFETCH(int, group);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    QFETCH(QString, slot);
    TestEnv env;
    MainWindow window;
    const QList<QPushButton *> buttons =
        group == 0 ? window.topButtons : group == 1 ? window.kodiPageButtons : window.plainPageButtons;
    QCOMPARE(buttons.size(), group == 0 ? 6 : group == 1 ? 16 : 12);
    QPushButton *button = buttons.at(index);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->toolTip(), tooltip);
    QCOMPARE(connectedSlots(button, QStringLiteral("clicked")), QStringList{slot});

    // Grid place: two columns on top, four on the pages.
    const int columns = group == 0 ? 2 : 4;
    auto *grid = qobject_cast<QGridLayout *>(button->parentWidget()->layout());
    QVERIFY(grid);
    int row = -1, col = -1, rowSpan = 0, colSpan = 0;
    grid->getItemPosition(grid->indexOf(button), &row, &col, &rowSpan, &colSpan);
    QCOMPARE(row, index / columns);
    QCOMPARE(col, index % columns);
    if (group > 0)
        QCOMPARE(window.viewStack->indexOf(button->parentWidget()), group - 1);
}

void TstMainWindow::adhocFieldClaimsEditingKeys()
{
    TestEnv env;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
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
    QTest::keyClick(window.adhocEdit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window.adhocEdit->selectedText(), QStringLiteral("192.168.1.9:5555"));
    QTest::keyClick(window.adhocEdit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(window.adhocEdit->text(), QString());
    QTest::keyClick(window.adhocEdit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.adhocEdit->text(), QStringLiteral("192.168.1.9:5555"));
    QTest::keyClick(window.adhocEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.adhocEdit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(selectAll.count() + copy.count() + paste.count() + cut.count(), 0);

    window.deviceTable->setFocus();
    ModalAnswerer answers; // the slots' own boxes are turned away, not waited for
    QTest::keyClick(window.deviceTable, Qt::Key_A, Qt::ControlModifier);
    window.activateWindow(); // back from the turned-away box
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.deviceTable, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(selectAll.count(), 1);
    QCOMPARE(cut.count(), 1);
}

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
    writeConfig(env, "{\"defaultwindow\": " + value + "}");
    MainWindow w;
    QCOMPARE(w.minimumSize(), window);
    QCOMPARE(w.maximumSize(), window);
    QCOMPARE(w.kodiPageButtons.first()->size(), pageButton);
    QCOMPARE(w.plainPageButtons.last()->size(), pageButton);
    QCOMPARE(w.topButtons.first()->size(), topButton);
    QCOMPARE(w.deviceTable->size(), QSize(450, 150));
}

void TstMainWindow::ctrlPlusCyclesTheSizes()
{
    TestEnv env;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QList<QSize> cycle{QSize(750, 425), QSize(850, 525), QSize(710, 375)};
    const QList<int> stored{1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(window.minimumSize(), cycle[i]);
        QCOMPARE(config(env).value(QStringLiteral("defaultwindow")).toInt(), stored[i]);
    }
    QVERIFY(config(env).value(QStringLiteral("defaultwindow")).isDouble());
    // The rest of the file is kept.
    QCOMPARE(config(env).keys().size(), 11);
}

void TstMainWindow::switchViewTogglesPageMenuAndConfig()
{
    TestEnv env;
    MainWindow window;
    QCOMPARE(window.viewStack->currentIndex(), 0);
    QAction *switchView = findAction(window, QStringLiteral("Utility"), QStringLiteral("Switch View"));
    QAction *kodi = window.menuBar()->actions().at(1);
    QAction *info = findAction(window, QStringLiteral("Utility"), QStringLiteral("System information"));

    switchView->trigger();
    QCOMPARE(window.viewStack->currentIndex(), 1);
    QCOMPARE(window.viewPage, 1);
    QVERIFY(!kodi->isVisible());
    QVERIFY(!info->isEnabled() && !info->isVisible());
    QCOMPARE(config(env).value(QStringLiteral("startview")), QJsonValue(false));

    // The page survives a relayout.
    QMetaObject::invokeMethod(&window, "switchSize", Qt::DirectConnection);
    QCOMPARE(window.viewStack->currentIndex(), 1);

    switchView->trigger();
    QCOMPARE(window.viewStack->currentIndex(), 0);
    QVERIFY(kodi->isVisible());
    QVERIFY(info->isEnabled() && info->isVisible());
    QCOMPARE(config(env).value(QStringLiteral("startview")), QJsonValue(true));
}

void TstMainWindow::relayoutLosesNetworkStatusesAndProbesUsb()
{
    TestEnv env;
    env.addRule(QStringLiteral("^devices$"), QStringLiteral("List of devices attached\nG070VM1234XYZ\tdevice\n\n"));
    MainWindow window;
    QVERIFY(addDevice(QStringLiteral("Stick"), QStringLiteral("192.168.1.5"), false) > 0);
    QVERIFY(addDevice(QStringLiteral("Cable"), QStringLiteral("G070VM1234"), true) > 0); // part of the listed serial
    QVERIFY(addDevice(QStringLiteral("Unplugged"), QStringLiteral("R58M00000"), true) > 0);
    window.loadDeviceTableX(window.deviceTable);
    QCOMPARE(statusOf(window, QStringLiteral("Cable")), QStringLiteral("Connected"));
    QCOMPARE(statusOf(window, QStringLiteral("Unplugged")), QStringLiteral("Disconnected"));
    QCOMPARE(column(window, 1).count(QStringLiteral("USB")), 2);

    setStatus(window, QStringLiteral("Stick"), QStringLiteral("Connected"));
    window.adhocEdit->setText(QStringLiteral("10.0.0.3"));
    env.clearAdbRuns();
    QMetaObject::invokeMethod(&window, "switchSize", Qt::DirectConnection);

    QCOMPARE(statusOf(window, QStringLiteral("Stick")), QStringLiteral("Disconnected"));
    QCOMPARE(statusOf(window, QStringLiteral("Cable")), QStringLiteral("Connected"));
    QCOMPARE(window.adhocEdit->text(), QString());
    QCOMPARE(window.deviceTable->currentRow(), -1);
    QCOMPARE(env.adbCommands(), (QStringList{QStringLiteral("devices"), QStringLiteral("devices")}));
}

void TstMainWindow::reloadKeepsConnectedById()
{
    TestEnv env;
    MainWindow window;
    QVERIFY(addDevice(QStringLiteral("One"), QStringLiteral("10.0.0.1"), false) > 0);
    QVERIFY(addDevice(QStringLiteral("Two"), QString(), false) > 0);
    window.loadDeviceTableX(window.deviceTable);
    QCOMPARE(column(window, 1), (QStringList{QStringLiteral("10.0.0.1"), QStringLiteral("N/A")}));
    setStatus(window, QStringLiteral("One"), QStringLiteral("Connected"));
    window.loadDeviceTableX(window.deviceTable);
    QCOMPARE(statusOf(window, QStringLiteral("One")), QStringLiteral("Connected"));
    QCOMPARE(statusOf(window, QStringLiteral("Two")), QStringLiteral("Disconnected"));
    // The header keeps exactly one receiver however often the table is filled.
    QCOMPARE(connectedSlots(window.deviceTable->horizontalHeader(), QStringLiteral("sectionClicked")),
             QStringList{QStringLiteral("saveDeviceTableSort")});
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
    QTest::newRow("host names") << "tv.local" << "1.0" << true;
}

void TstMainWindow::addressOrder()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, less);
    QCOMPARE(IpTableWidgetItem(left) < IpTableWidgetItem(right), less);
}

void TstMainWindow::headerSortSurvivesARestart()
{
    TestEnv env;
    {
        MainWindow window;
        QVERIFY(addDevice(QStringLiteral("a"), QStringLiteral("10.0.0.2"), false) > 0);
        QVERIFY(addDevice(QStringLiteral("b"), QString(), false) > 0);
        QVERIFY(addDevice(QStringLiteral("c"), QStringLiteral("9.255.1.1"), false) > 0);
        window.loadDeviceTableX(window.deviceTable);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *header = window.deviceTable->horizontalHeader();
        const QPoint ip(header->sectionViewportPosition(1) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ip);
        QCOMPARE(column(window, 1), (QStringList{"9.255.1.1", "10.0.0.2", "N/A"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ip);
        QCOMPARE(column(window, 1), (QStringList{"N/A", "10.0.0.2", "9.255.1.1"}));
        QSettings settings(QStringLiteral("YourCompany"), QStringLiteral("YourApp"));
        QCOMPARE(settings.value(QStringLiteral("DeviceTableSortColumn")).toInt(), 1);
        QCOMPARE(settings.value(QStringLiteral("DeviceTableSortOrder")).toInt(), 1);
    }
    MainWindow again;
    QCOMPARE(column(again, 1), (QStringList{"N/A", "10.0.0.2", "9.255.1.1"}));
}

void TstMainWindow::selectionCheck_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty table") << QStringList() << -1 << QStringLiteral("No devices connected");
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
        QVERIFY(addDevice(QStringLiteral("dev%1").arg(i), QStringLiteral("10.0.0.%1").arg(i + 1), false) > 0);
    window.loadDeviceTableX(window.deviceTable);
    for (int i = 0; i < statuses.size(); ++i)
        setStatus(window, QStringLiteral("dev%1").arg(i), statuses[i]);
    if (current >= 0)
        window.deviceTable->setCurrentCell(current, 0);

    ModalAnswerer answers;
    if (!message.isEmpty())
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QString description;
    const bool ok = window.validateDeviceSelection(description);
    QCOMPARE(ok, message.isEmpty());
    if (ok) {
        QCOMPARE(description, QStringLiteral("dev1"));
        QVERIFY(answers.shown().isEmpty());
        return;
    }
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].text, message);
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(answers.shown()[0].buttons, QStringList{QStringLiteral("OK")});
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
