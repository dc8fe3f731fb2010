// Menus, window sizes and the central area.
#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/logfile.h"
#include "mainwindow/devicetable.h"

#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

struct ButtonSpec {
    const char *text;
    const char *tooltip;
    void (MainWindow::*slot)();
};

// The size table's fonts are too wide for some labels at the smaller sizes;
// such a label gets the largest smaller point size that shows it whole.
void fitButtonFont(QPushButton *button, int pointSize)
{
    QFont f = button->font();
    for (int pt = pointSize; pt >= 6; --pt) {
        f.setPointSize(pt);
        const int textWidth = QFontMetrics(f).horizontalAdvance(button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        option.fontMetrics = QFontMetrics(f);
        const int needed = button->style()
                               ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(textWidth, 0), button)
                               .width();
        if (needed <= button->width())
            break;
    }
    button->setFont(f);
}

QJsonObject readConfigForUpdate(const QString &settingsDir)
{
    ConfigRead status;
    const QJsonObject object = readConfigObject(configFilePath(settingsDir), &status);
    if (status == ConfigRead::Unreadable)
        logfile(QStringLiteral("Failed to read vantrel.json for updating"));
    return object;
}

void writeConfigForUpdate(const QString &settingsDir, const QJsonObject &object)
{
    if (!saveConfigObject(configFilePath(settingsDir), object)) {
        logfile(QStringLiteral("Failed to write to vantrel.json"));
        qDebug() << "Failed to write to vantrel.json";
    }
}

} // namespace

void MainWindow::setupMenus()
{
    struct MenuEntry {
        const char *menu;
        const char *text;
        void (MainWindow::*slot)();
    };
    static const MenuEntry entries[] = {
        {"File", "Preferences", &MainWindow::on_actionPreferences_triggered},
        {"File", "View vantrel Log", &MainWindow::on_actionView_vanTrel_Log_triggered},
        {"File", nullptr, nullptr},
        {"File", "Quit", &MainWindow::on_actionQuit_triggered},
        {"Kodi", "View Kodi Log", &MainWindow::on_actionView_Kodi_Log_triggered},
        {"Kodi", "Edit XML", &MainWindow::on_actionEdit_XML_triggered},
        {"Kodi", "Splash Screen", &MainWindow::on_actionSplash_Screen_triggered},
        {"Kodi", "Delete thumbnails", &MainWindow::on_actiondelthumb_triggered},
        {"Kodi", "Push remote", &MainWindow::on_actionPush_remote_triggered},
        {"Kodi", "Download Kodi", &MainWindow::on_actionDownload_Kodi_triggered},
        {"Kodi", "Kodi data usage", &MainWindow::on_actionKodi_data_usage_triggered},
        {"Kodi", "Create kodi_data", &MainWindow::on_actionCreate_kodi_data_triggered},
        {"Utility", "Switch View", &MainWindow::on_actionSwitch_View_triggered},
        {"Utility", "Reinstall Busybox", &MainWindow::on_actionReiinstall_Busybox_triggered},
        {"Utility", "System information", &MainWindow::on_infoArchitecture_triggered},
        {"Utility", "Oculus Headset", &MainWindow::on_actionOculus_VR_triggered},
        {"Utility", "Set app permissions", &MainWindow::on_actionSet_Kodi_permissions_triggered},
        {"Utility", "Erase device database", &MainWindow::on_Erase_vanTrel_database_triggered},
        {"Utility", "Send text to device", &MainWindow::on_actionSend_text_triggered},
        {"Utility", "Get package name", &MainWindow::on_actionGet_UID_from_APK_file_triggered},
        {"Utility", "Reload devices", &MainWindow::on_actionReload_devices_triggered},
        {"Utility", "View changelog", &MainWindow::on_View_Changelog_triggered},
        {"Utility", "Wireless ADBD", &MainWindow::on_actionWireless_ADBD_triggered},
        {"Utility", "Reboot device", &MainWindow::on_actionReboot_triggered},
        {"About", "About", &MainWindow::on_actionAbout_triggered},
        {"Help", "Help", &MainWindow::on_actionHelp_triggered},
    };

    QMenuBar *bar = new QMenuBar(this);
    setMenuBar(bar);
    QList<QMenu *> menus;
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
        connect(action, &QAction::triggered, this, entry.slot);
        if (entry.slot == &MainWindow::on_infoArchitecture_triggered)
            systemInfoAction = action;
    }
    for (QMenu *menu : qAsConst(menus))
        bar->addMenu(menu);
    kodiMenu = menuNamed(QStringLiteral("Kodi"));
}

void MainWindow::setWindowSize()
{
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
    sizeMode = mode;
    windowSizeInForce = sizeTable[mode].window;
    pageButtonSizeInForce = sizeTable[mode].pageButton;
    topButtonSizeInForce = sizeTable[mode].topButton;
    setFixedSize(windowSizeInForce);
    setupUI();
}

void MainWindow::switchSize()
{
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

    QJsonObject object = readConfigForUpdate(settingsDir);
    object.insert(QStringLiteral("defaultwindow"), sizeMode);
    writeConfigForUpdate(settingsDir, object);
    setupUI();
}

void MainWindow::setupUI()
{
    static const ButtonSpec topSpecs[] = {
        {"Connect", "Connect selected device (Ctrl+D)", &MainWindow::connButton_clicked},
        {"Disconnect", "Disconnect selected device (Ctrl+E)", &MainWindow::disButton_clicked},
        {"New", "Add new device (Ctrl+G)", &MainWindow::openNewDeviceEditor},
        {"Edit", "Edit selected device (Ctrl+W)", &MainWindow::openDeviceEditor},
        {"Delete", "Delete selected device (Ctrl+I)", &MainWindow::delRecordButton_clicked},
        {"Clear", "Clear ad hoc IP field (Ctrl+J)", &MainWindow::on_clearAdhocButton_clicked},
    };
    static const ButtonSpec kodiSpecs[] = {
        {"File Manager", "Open the file manager (Ctrl+F)", &MainWindow::fmButton_clicked},
        {"ADB Shell", "Open an ADB shell (Ctrl+A)", &MainWindow::adbshellButton_clicked},
        {"Backup", "Backup device data (Ctrl+B)", &MainWindow::backupButton_clicked},
        {"Restore", "Restore device data (Ctrl+R)", &MainWindow::restoreButton_clicked},
        {"Install APK", "Install an APK file (Ctrl+V)", &MainWindow::sideload_Button_clicked},
        {"Uninstall APK", "Uninstall an APK (Ctrl+U)", &MainWindow::uninstall_Button_clicked},
        {"Move Kodi", "Move Kodi data to another location", &MainWindow::mvdataButton_clicked},
        {"Edit Timers", "Edit device timers", &MainWindow::pushTimers_clicked},
        {"Screencap", "Capture the device screen (Ctrl+C)", &MainWindow::screenCap},
        {"Stop ADB", "Stop the ADB server", &MainWindow::killServer_clicked},
        {"Scrcpy", "Mirror and control device screen (Ctrl+S)", &MainWindow::scpyButton_clicked},
        {"Edit Cache", "Manage device cache", &MainWindow::cacheButton_clicked},
        {"Console", "Open the console (Ctrl+N)", &MainWindow::doConsole_clicked},
        {"Keypad", "Access virtual keypad (Ctrl+K)", &MainWindow::keypadButton_clicked},
        {"Start App", "Launch an application (Ctrl+O)", &MainWindow::startapp_clicked},
        {"Stop App", "Stop a running application (Ctrl+P)", &MainWindow::stopapp_clicked},
    };
    static const ButtonSpec plainSpecs[] = {
        {"File Manager", "Open the file manager (Ctrl+F)", &MainWindow::fmButton_clicked},
        {"Install APK", "Install an APK file (Ctrl+V)", &MainWindow::sideload_Button_clicked},
        {"Uninstall APK", "Uninstall an APK (Ctrl+U)", &MainWindow::uninstall_Button_clicked},
        {"System Info", "Display system information", &MainWindow::infoArchitecture},
        {"Screencap", "Capture the device screen (Ctrl+C)", &MainWindow::screenCap},
        {"Stop ADB", "Stop the ADB server", &MainWindow::killServer_clicked},
        {"Start App", "Launch an application (Ctrl+O)", &MainWindow::startapp_clicked},
        {"Stop App", "Stop a running application (Ctrl+P)", &MainWindow::stopapp_clicked},
        {"ADB Shell", "Open an ADB shell (Ctrl+A)", &MainWindow::adbshellButton_clicked},
        {"Console", "Open the console (Ctrl+N)", &MainWindow::doConsole_clicked},
        {"Send Text", "Send text to the device (Ctrl+T)", &MainWindow::on_actionSend_text_triggered},
        {"ScrCpy", "Mirror and control device screen (Ctrl+S)", &MainWindow::scpyButton_clicked},
    };

    const SizeModeSpec &spec = sizeTable[sizeMode];
    QFont buttonFont = font();
    buttonFont.setPointSize(spec.buttonFont);

    gridButtonSlots.clear();
    QWidget *central = new QWidget(this);
    setCentralWidget(central);
    auto *mainLayout = new QVBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // Top panel: table, gap, buttons and the ad hoc field.
    QWidget *topPanel = new QWidget(central);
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
    kodiPageButtons = makePage(kodiSpecs, 16);
    plainPageButtons = makePage(plainSpecs, 12);
    mainLayout->addWidget(viewStack);
    viewStack->setCurrentIndex(viewPage);

    initGridConnections();
    deviceTable->show();
    topGrid->show();
    adhocEdit->show();
    loadDeviceTableX(deviceTable);
    mainLayout->activate();
    update();
}

void MainWindow::initGridConnections()
{
    for (const auto &binding : qAsConst(gridButtonSlots))
        connect(binding.first, &QPushButton::clicked, this, binding.second);
}

void MainWindow::on_actionSwitch_View_triggered()
{
    QJsonObject object = readConfigForUpdate(settingsDir);
    const bool toKodi = viewStack->currentIndex() == 1;
    viewPage = toKodi ? 0 : 1;
    viewStack->setCurrentIndex(viewPage);
    kodiMenu->menuAction()->setVisible(toKodi);
    systemInfoAction->setEnabled(toKodi);
    systemInfoAction->setVisible(toKodi);
    object.insert(QStringLiteral("startview"), toKodi);
    writeConfigForUpdate(settingsDir, object);
}

void MainWindow::openNewDeviceEditor()
{
    dataentry(true);
}

void MainWindow::openDeviceEditor()
{
    dataentry(false);
}
