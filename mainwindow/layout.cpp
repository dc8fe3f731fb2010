// Menus, window sizes and the central area.
#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/logfile.h"
#include "mainwindow/devicetable.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

// One grid button: its label, its tooltip and the SLOT() string that initGridConnections later
// connects to its clicked signal.
struct ButtonSpec {
    const char *text;
    const char *tooltip;
    const char *slot; // SLOT() signature
};

// The size table's fonts are too wide for some labels at the smaller sizes;
// such a label gets the largest smaller point size that shows it whole.
void fitButtonFont(QPushButton *button, int pointSize)
{
    QFont f = button->font();
    // Tries the given size first and steps down one point at a time, stopping at the first size
    // that fits; if none fits, the font is left at 6 points, the last size tried.
    for (int pt = pointSize; pt >= 6; --pt) {
        f.setPointSize(pt);
        const int textWidth = QFontMetrics(f).horizontalAdvance(button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        option.fontMetrics = QFontMetrics(f);
        // The style adds its own margins and padding to the text width, so the total is what must
        // fit in the button's fixed width; for example, a label needing 120 pixels at 16 points on
        // a 110-pixel button drops to smaller sizes until it fits.
        const int needed = button->style()
                               ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(textWidth, 0), button)
                               .width();
        if (needed <= button->width())
            break;
    }
    button->setFont(f);
}

} // namespace

void MainWindow::setupMenus()
{
    struct MenuEntry {
        const char *menu;
        const char *text;
        const char *slot; // SLOT() signature
    };
    // Menus reach the bar in the order their names first appear here: File, Kodi, Utility, About,
    // Help; an entry with no text becomes a separator.
    static const MenuEntry entries[] = {
        {"File", "Preferences", SLOT(on_actionPreferences_triggered())},
        {"File", "View vantrel Log", SLOT(on_actionView_vanTrel_Log_triggered())},
        {"File", nullptr, nullptr},
        {"File", "Quit", SLOT(on_actionQuit_triggered())},
        {"Kodi", "View Kodi Log", SLOT(on_actionView_Kodi_Log_triggered())},
        {"Kodi", "Edit XML", SLOT(on_actionEdit_XML_triggered())},
        {"Kodi", "Splash Screen", SLOT(on_actionSplash_Screen_triggered())},
        {"Kodi", "Delete thumbnails", SLOT(on_actiondelthumb_triggered())},
        {"Kodi", "Push remote", SLOT(on_actionPush_remote_triggered())},
        {"Kodi", "Download Kodi", SLOT(on_actionDownload_Kodi_triggered())},
        {"Kodi", "Kodi data usage", SLOT(on_actionKodi_data_usage_triggered())},
        {"Kodi", "Create kodi_data", SLOT(on_actionCreate_kodi_data_triggered())},
        {"Utility", "Switch View", SLOT(on_actionSwitch_View_triggered())},
        {"Utility", "Reinstall Busybox", SLOT(on_actionReiinstall_Busybox_triggered())},
        {"Utility", "System information", SLOT(on_infoArchitecture_triggered())},
        {"Utility", "Oculus Headset", SLOT(on_actionOculus_VR_triggered())},
        {"Utility", "Set app permissions", SLOT(on_actionSet_Kodi_permissions_triggered())},
        {"Utility", "Erase device database", SLOT(on_Erase_vanTrel_database_triggered())},
        {"Utility", "Send text to device", SLOT(on_actionSend_text_triggered())},
        {"Utility", "Get package name", SLOT(on_actionGet_UID_from_APK_file_triggered())},
        {"Utility", "Reload devices", SLOT(on_actionReload_devices_triggered())},
        {"Utility", "View changelog", SLOT(on_View_Changelog_triggered())},
        {"Utility", "Wireless ADBD", SLOT(on_actionWireless_ADBD_triggered())},
        {"Utility", "Reboot device", SLOT(on_actionReboot_triggered())},
        {"About", "About", SLOT(on_actionAbout_triggered())},
        {"Help", "Help", SLOT(on_actionHelp_triggered())},
    };

    QMenuBar *bar = new QMenuBar(this);
    setMenuBar(bar);
    QList<QMenu *> menus;
    // Returns the menu with this title if one exists, otherwise makes a new one and records it, so
    // entries with the same name share one menu.
    auto menuNamed = [&](const QString &title) {
        for (QMenu *menu : qAsConst(menus))
            if (menu->title() == title)
                return menu;
        QMenu *menu = new QMenu(title, this);
        menus.append(menu);
        return menu;
    };
    for (const MenuEntry &entry : entries) {
        QMenu *menu = menuNamed(QString::fromLatin1(entry.menu));
        if (!entry.text) {
            menu->addSeparator();
            continue;
        }
        QAction *action = new QAction(QString::fromLatin1(entry.text), this);
        menu->addAction(action);
        // A string-based connection: a wrong signature is only reported as a warning at run time,
        // and the menu item then does nothing.
        connect(action, SIGNAL(triggered()), this, entry.slot);
        // The System information item is kept so that on_actionSwitch_View_triggered can hide and
        // disable it; it is found by comparing its slot string.
        if (qstrcmp(entry.slot, SLOT(on_infoArchitecture_triggered())) == 0)
            systemInfoAction = action;
    }
    for (QMenu *menu : qAsConst(menus))
        bar->addMenu(menu);
    // The Kodi menu already exists by now, so this finds it and creates nothing; switching views
    // shows or hides it.
    kodiMenu = menuNamed(QStringLiteral("Kodi"));
}

void MainWindow::setWindowSize()
{
    // Mode 0 is kept when the file cannot be read, the key is missing or not a number, or the
    // number is anything other than 1 or 2; for example "defaultwindow": 2 gives mode 2, while "2"
    // as a string or 1.5 gives 0.
    int mode = 0;
    QFile file(configFilePath(settingsDir));
    if (!file.open(QIODevice::ReadOnly)) {
        logfile(QStringLiteral("Failed to read vantrel.json"));
    } else {
        const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("defaultwindow"));
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number == 1)
                mode = 1;
            else if (number == 2)
                mode = 2;
        }
    }
    // The three sizes in force copy sizeTable[mode]; setupUI reads them and sizeMode, so they must
    // be set before it runs.
    sizeMode = mode;
    windowSizeInForce = sizeTable[mode].window;
    pageButtonSizeInForce = sizeTable[mode].pageButton;
    topButtonSizeInForce = sizeTable[mode].topButton;
    setFixedSize(windowSizeInForce);
    setupUI();
}

void MainWindow::switchSize()
{
    // Cycles small, medium, large, small, judged from the current window size: with the table's
    // sizes, 710x375 goes to 1, 750x425 to 2, and 850x525 (its width differs from the medium
    // width) back to 0.
    const QSize small = sizeTable[0].window;
    const QSize medium = sizeTable[1].window;
    int next;
    if (windowSizeInForce == small)
        next = 1;
    else if (windowSizeInForce.width() != medium.width())
        next = 0;
    else if (windowSizeInForce.height() == medium.height())
        next = 2;
    else
        next = 0;
    sizeMode = next;
    windowSizeInForce = sizeTable[next].window;
    pageButtonSizeInForce = sizeTable[next].pageButton;
    topButtonSizeInForce = sizeTable[next].topButton;
    setFixedSize(windowSizeInForce);

    const int mode = sizeMode;
    // The new mode is saved as "defaultwindow", the key setWindowSize reads at the next start.
    updateConfig([mode](QJsonObject &config) { config.insert(QStringLiteral("defaultwindow"), mode); });
    // The whole central area is rebuilt at the new sizes.
    setupUI();
}

void MainWindow::setupUI()
{
    // A spec's place in its table is its place in the grid: index i goes to row i / columns,
    // column i % columns, so the six top buttons fill 3 rows of 2, and the 16 Kodi and 12 plain
    // buttons fill rows of 4.
    static const ButtonSpec topSpecs[] = {
        {"Connect", "Connect selected device (Ctrl+D)", SLOT(connButton_clicked())},
        {"Disconnect", "Disconnect selected device (Ctrl+E)", SLOT(disButton_clicked())},
        {"New", "Add new device (Ctrl+G)", SLOT(openNewDeviceEditor())},
        {"Edit", "Edit selected device (Ctrl+W)", SLOT(openDeviceEditor())},
        {"Delete", "Delete selected device (Ctrl+I)", SLOT(delRecordButton_clicked())},
        {"Clear", "Clear ad hoc IP field (Ctrl+J)", SLOT(on_clearAdhocButton_clicked())},
    };
    static const ButtonSpec kodiSpecs[] = {
        {"File Manager", "Open the file manager (Ctrl+F)", SLOT(fmButton_clicked())},
        {"ADB Shell", "Open an ADB shell (Ctrl+A)", SLOT(adbshellButton_clicked())},
        {"Backup", "Backup device data (Ctrl+B)", SLOT(backupButton_clicked())},
        {"Restore", "Restore device data (Ctrl+R)", SLOT(restoreButton_clicked())},
        {"Install APK", "Install an APK file (Ctrl+V)", SLOT(sideload_Button_clicked())},
        {"Uninstall APK", "Uninstall an APK (Ctrl+U)", SLOT(uninstall_Button_clicked())},
        {"Move Kodi", "Move Kodi data to another location", SLOT(mvdataButton_clicked())},
        {"Edit Timers", "Edit device timers", SLOT(pushTimers_clicked())},
        {"Screencap", "Capture the device screen (Ctrl+C)", SLOT(screenCap())},
        {"Stop ADB", "Stop the ADB server", SLOT(killServer_clicked())},
        {"Scrcpy", "Mirror and control device screen (Ctrl+S)", SLOT(scpyButton_clicked())},
        {"Edit Cache", "Manage device cache", SLOT(cacheButton_clicked())},
        {"Console", "Open the console (Ctrl+N)", SLOT(doConsole_clicked())},
        {"Keypad", "Access virtual keypad (Ctrl+K)", SLOT(keypadButton_clicked())},
        {"Start App", "Launch an application (Ctrl+O)", SLOT(startapp_clicked())},
        {"Stop App", "Stop a running application (Ctrl+P)", SLOT(stopapp_clicked())},
    };
    static const ButtonSpec plainSpecs[] = {
        {"File Manager", "Open the file manager (Ctrl+F)", SLOT(fmButton_clicked())},
        {"Install APK", "Install an APK file (Ctrl+V)", SLOT(sideload_Button_clicked())},
        {"Uninstall APK", "Uninstall an APK (Ctrl+U)", SLOT(uninstall_Button_clicked())},
        {"System Info", "Display system information", SLOT(infoArchitecture())},
        {"Screencap", "Capture the device screen (Ctrl+C)", SLOT(screenCap())},
        {"Stop ADB", "Stop the ADB server", SLOT(killServer_clicked())},
        {"Start App", "Launch an application (Ctrl+O)", SLOT(startapp_clicked())},
        {"Stop App", "Stop a running application (Ctrl+P)", SLOT(stopapp_clicked())},
        {"ADB Shell", "Open an ADB shell (Ctrl+A)", SLOT(adbshellButton_clicked())},
        {"Console", "Open the console (Ctrl+N)", SLOT(doConsole_clicked())},
        {"Send Text", "Send text to the device (Ctrl+T)", SLOT(on_actionSend_text_triggered())},
        {"ScrCpy", "Mirror and control device screen (Ctrl+S)", SLOT(scpyButton_clicked())},
    };

    const SizeModeSpec &spec = sizeTable[sizeMode];
    QFont buttonFont = font();
    buttonFont.setPointSize(spec.buttonFont);

    // setCentralWidget below deletes the previous central area with its buttons, so the old button
    // and slot pairs have to go before new ones are added.
    gridButtonSlots.clear();
    QWidget *central = new QWidget(this);
    setCentralWidget(central);
    auto *mainLayout = new QVBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // Top panel: table, gap, buttons and the ad hoc field.
    QWidget *topPanel = new QWidget(central);
    // The top panel has a fixed height; the button pages take whatever height is left.
    topPanel->setFixedHeight(180);
    auto *topLayout = new QHBoxLayout(topPanel);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(28, 0, 0, 0);
    topLayout->setAlignment(Qt::AlignTop);

    deviceTable = new NoHScrollTableWidget(topPanel);
    QFont tableFont = deviceTable->font();
    tableFont.setPointSize(spec.tableFont);
    deviceTable->setFont(tableFont);
    topLayout->addWidget(deviceTable);
    topLayout->addSpacing(12);

    QWidget *rightColumn = new QWidget(topPanel);
    rightColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *rightLayout = new QVBoxLayout(rightColumn);
    rightLayout->setSpacing(0);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setAlignment(Qt::AlignTop);

    QWidget *topGrid = new QWidget(rightColumn);
    auto *topGridLayout = new QGridLayout(topGrid);
    topGridLayout->setSpacing(6);
    topGridLayout->setContentsMargins(0, 0, 0, 0);
    // Each button gets its fixed size before fitButtonFont, which measures against that width, and
    // every button and slot pair is recorded for initGridConnections.
    auto makeButtons = [&](const ButtonSpec *specs, int count, QWidget *parent, QGridLayout *grid, int columns,
                           QSize size) {
        QList<QPushButton *> buttons;
        for (int i = 0; i < count; ++i) {
            auto *button = new QPushButton(QString::fromLatin1(specs[i].text), parent);
            button->setToolTip(QString::fromLatin1(specs[i].tooltip));
            button->setFixedSize(size);
            button->setFont(buttonFont);
            fitButtonFont(button, buttonFont.pointSize());
            grid->addWidget(button, i / columns, i % columns);
            buttons.append(button);
            gridButtonSlots.append({button, specs[i].slot});
        }
        return buttons;
    };
    // The counts passed here and to makePage (6, 16 and 12) are the lengths of the spec tables.
    topButtons = makeButtons(topSpecs, 6, topGrid, topGridLayout, 2, topButtonSizeInForce);
    rightLayout->addWidget(topGrid);
    rightLayout->addSpacing(15);

    auto *adhocRow = new QHBoxLayout();
    adhocRow->setSpacing(6);
    adhocRow->setContentsMargins(0, 0, 0, 0);
    adhocRow->addSpacerItem(new QSpacerItem(0, 0));
    auto *adhocLabel = new QLabel(QStringLiteral("Ad hoc IP:"), rightColumn);
    adhocLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    adhocLabel->setFont(buttonFont);
    adhocRow->addWidget(adhocLabel);
    adhocEdit = new QLineEdit(rightColumn);
    adhocEdit->setPlaceholderText(QStringLiteral("IP Address:port"));
    adhocEdit->setToolTip(
        QStringLiteral("Ad hoc IP: enter IP address then press connect. Add optional port if required."));
    adhocEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The field takes what the window leaves right of the label, so that the
    // right column never pushes into the table.
    const int rightColumnWidth = windowSizeInForce.width() - 28 - 450 - 12 - 6;
    const int labelWidth = QFontMetrics(buttonFont).horizontalAdvance(adhocLabel->text());
    adhocEdit->setFixedWidth(qMax(60, rightColumnWidth - labelWidth - 6));
    adhocRow->addWidget(adhocEdit);
    adhocRow->addStretch();
    rightLayout->addLayout(adhocRow);
    topLayout->addWidget(rightColumn);
    mainLayout->addWidget(topPanel);

    // The two button pages.
    viewStack = new QStackedWidget(central);
    auto makePage = [&](const ButtonSpec *specs, int count) {
        QWidget *page = new QWidget(viewStack);
        auto *grid = new QGridLayout(page);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        viewStack->addWidget(page);
        return makeButtons(specs, count, page, grid, 4, pageButtonSizeInForce);
    };
    // The Kodi page is added first and so has index 0, and the plain page has index 1; viewPage
    // and on_actionSwitch_View_triggered both depend on that order.
    kodiPageButtons = makePage(kodiSpecs, 16);
    plainPageButtons = makePage(plainSpecs, 12);
    mainLayout->addWidget(viewStack);
    // viewPage survives rebuilds, so changing size keeps the page the user was on.
    viewStack->setCurrentIndex(viewPage);

    // Connections are made only after every button of this build exists.
    initGridConnections();
    deviceTable->show();
    topGrid->show();
    adhocEdit->show();
    // The fill may wait for adb, and a layout started meanwhile replaces this one.
    const QPointer<QWidget> built(central);
    loadDeviceTableX(deviceTable);
    // Returns without touching mainLayout, which belonged to the deleted widget.
    if (!built || centralWidget() != built)
        return;
    mainLayout->activate();
    update();
}

void MainWindow::initGridConnections()
{
    for (const auto &binding : qAsConst(gridButtonSlots))
        connect(binding.first, SIGNAL(clicked()), this, binding.second);
}

void MainWindow::on_actionSwitch_View_triggered()
{
    // Index 1 is the plain page, so leaving it means switching to the Kodi page; the Kodi menu and
    // the System information item are shown only there, since the plain page has its own System
    // Info button.
    const bool toKodi = viewStack->currentIndex() == 1;
    viewPage = toKodi ? 0 : 1;
    viewStack->setCurrentIndex(viewPage);
    kodiMenu->menuAction()->setVisible(toKodi);
    systemInfoAction->setEnabled(toKodi);
    systemInfoAction->setVisible(toKodi);
    // Saved as "startview", true when the Kodi page is now showing.
    updateConfig([toKodi](QJsonObject &config) { config.insert(QStringLiteral("startview"), toKodi); });
}

void MainWindow::openNewDeviceEditor()
{
    // The New button and Ctrl+G both call this, passing true to dataentry.
    dataentry(true);
}

void MainWindow::openDeviceEditor()
{
    // The Edit button and Ctrl+W both call this, passing false to dataentry.
    dataentry(false);
}
