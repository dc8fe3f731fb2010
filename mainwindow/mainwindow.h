#pragma once
// The main window. One class, because its slot names are fixed; each group of
// members is implemented in the folder of the subsystem that owns it.

#include "core/devicerecord.h"

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QJsonObject;
class QLabel;
class QLineEdit;
class QLockFile;
class QMenu;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTableWidget;
class NoHScrollTableWidget;
class usbfileDialog;

struct KodiRedirect {
    bool answered = false; // the device said whether the file is there, and what it holds
    bool present = false;
    QString content; // "xbmc.data=" and the value of the file's first such line
};

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- Core services (core/) ----
    QString getadb();
    // The prefix of the row selected now, whatever action runs. A record that
    // cannot be read gives no prefix: with `error`, empty and the reason there;
    // without, its box and "error", which reaches no device.
    QString selectedDeviceAdb(QString *error = nullptr);
    // *finished (when given): whether the job started and exited with code 0.
    QString RunLongProcess(QString cstring, QString jobname, bool *finished = nullptr);
    // *error (when given): empty when the row was read, else the box to show
    // (the database's reason, or that no row has the description).
    DeviceRecord loadDeviceRecord(const QString &description, QString *error = nullptr);
    void createTables();
    // False, with the driver's reason in `error`, when the row could not be deleted.
    bool deleteRecord(QString descrip, QString *error = nullptr);
    void createjson();
    QString readBackup(QString databasedir);
    QString readInstall(QString databasedir);
    void writeBackup(QString dir);
    void writeInstall(QString dir);
    // Reads, changes and rewrites vantrel.json for one writer; false, after
    // telling the user, when nothing was written.
    bool updateConfig(const std::function<void(QJsonObject &)> &change);
    void rotate_logfile();
    int getandroid();
    QString devicename();
    QString manufacturer();
    bool is_package(QString package);
    bool isScoped();
    // The same; *answered is false when the device did not tell (no API level).
    bool isScoped(bool *answered);

    // ---- Main window (mainwindow/) ----
    void setupMenus();
    void setWindowSize();
    void setupUI();
    void initGridConnections();
    void loadDeviceTableX(QTableWidget *table);
    bool usbConnected(QString daddr);
    bool validateDeviceSelection(QString &selectedDescription);
    bool validateIPAddress(QString ipAddress);
    // False when the entry was refused or could not be written.
    bool adhocip();
    void dataentry(bool isNewRecord);
    void do_versioncheck();

    // ---- Kodi data location (kodi/) ----
    KodiRedirect readKodiRedirect(const QString &adb);
    QString kodiPackageDir(const QString &root, const QString &package);
    // Empty when the file names packageDir now. *unknown (when given): the
    // device did not answer whether it does.
    QString writeKodiRedirect(const QString &adb, const QString &packageDir, bool *unknown = nullptr);
    QStringList listStorageVolumes(const QString &adb);
    // Asks to stop a running Kodi before its data changes; false when the action must end.
    bool stopRunningKodi(const QString &adb, const QString &package, const QString &question,
                         const QString &refusalLine, bool logStopOutput);

    // Members fixed by the constructor and read by many actions.
    QNetworkAccessManager *networkManager = nullptr;
    usbfileDialog *fileManager = nullptr;
    QStringList runningJobs;
    QString versionUrl;
    QString deviceToolDir;
    QString deviceTmpDir;
    QString versionString;
    int sizeMode = 0;
    QString appDir;
    QString scriptsDir;
    QString aaptPath;
    QString remotesDir;
    QString splashDir;
    QString adbFilesDir;
    QString settingsDir;
    QString scrcpyDir;
    QString dbPath;
    QString jsonPath;
    int viewPage = 0;
    // Another instance runs on the same settings folder: this one changed
    // nothing, opened no database and must end.
    bool anotherInstanceRunning = false;

    // Central area, rebuilt by every layout.
    NoHScrollTableWidget *deviceTable = nullptr;
    quint64 deviceTableFills = 0; // fills requested so far; only the newest writes the table
    // The devices of the running actions, innermost last (see ActionDevice).
    struct ActionPin {
        QString adb;         // empty: no row was selected, or its record could not be read
        QString description; // of the row selected when the action started
        QString readError;   // why its record could not be read
    };
    QList<ActionPin> actionDevices;
    QLineEdit *adhocEdit = nullptr;
    QStackedWidget *viewStack = nullptr;
    QList<QPushButton *> topButtons;
    QList<QPushButton *> kodiPageButtons;
    QList<QPushButton *> plainPageButtons;
    QList<QPair<QPushButton *, const char *>> gridButtonSlots; // button, SLOT() signature

    QProgressBar *jobProgressBar = nullptr;
    QLabel *jobLabel = nullptr;

    QMenu *kodiMenu = nullptr;
    QAction *systemInfoAction = nullptr;

    // Size table: window, page-button and top-button size per mode.
    struct SizeModeSpec {
        QSize window;
        QSize pageButton;
        QSize topButton;
        int tableFont;
        int buttonFont;
    };
    QList<SizeModeSpec> sizeTable;
    QSize windowSizeInForce{-1, -1};
    QSize pageButtonSizeInForce{-1, -1};
    QSize topButtonSizeInForce{-1, -1};

private slots:
    // ---- Core services (core/) ----
    void TimerEvent();
    void serverlabel();
    void onApplicationQuit();

    // ---- Main window (mainwindow/) ----
    void on_actionQuit_triggered();
    void switchSize();
    void on_actionSwitch_View_triggered();
    void openNewDeviceEditor();
    void openDeviceEditor();
    void saveDeviceTableSort(int logicalIndex);
    void connButton_clicked();
    void disButton_clicked();
    void killServer_clicked();
    void on_clearAdhocButton_clicked();
    void on_actionReload_devices_triggered();
    void on_actionWireless_ADBD_triggered();
    void delRecordButton_clicked();
    void on_Erase_vanTrel_database_triggered();
    void on_actionPreferences_triggered();
    void onReqCompleted();
    void on_actionAbout_triggered();
    void on_actionHelp_triggered();
    void on_View_Changelog_triggered();
    void on_actionView_Changelog_triggered();
    void on_actionView_vanTrel_Log_triggered();

    // ---- Device operations (deviceops/) ----
    bool installAPK(QString filename);
    void sideload_Button_clicked();
    void uninstall_Button_clicked();
    void on_actionGet_UID_from_APK_file_triggered();
    void stopapp_clicked();
    void startapp_clicked();
    void doConsole_clicked();
    void adbshellButton_clicked();
    void dos_shell();
    void scpyButton_clicked();
    bool is_busybox();
    void busybox_permissions();
    void on_actionReiinstall_Busybox_triggered();
    void keypadButton_clicked();
    void on_actionSend_text_triggered();
    void screenCap();
    void on_actionReboot_triggered();
    void rebootDevice(QString reboot);
    void displayOff();
    void on_infoArchitecture_triggered();
    void infoArchitecture();
    QString battery();
    void pushTimers_clicked();
    void on_actionOculus_VR_triggered();

    // ---- Kodi data management (kodi/) ----
    void backupButton_clicked();
    void restoreButton_clicked();
    void mvdataButton_clicked();
    void on_actionCreate_kodi_data_triggered();
    void on_actionKodi_data_usage_triggered();
    void cacheButton_clicked();
    void on_actionEdit_XML_triggered();
    void on_actionSplash_Screen_triggered();
    void on_actionPush_remote_triggered();
    void on_actiondelthumb_triggered();
    void on_actionView_Kodi_Log_triggered();
    void androidLog();
    void on_actionDownload_Kodi_triggered();
    void on_actionSet_Kodi_permissions_triggered();

    // ---- File manager (filemanager/) ----
    void fmButton_clicked();
    void handleFilemanagerFinished();

private:
    void registerShortcuts();
    QList<QShortcut *> shortcuts;
    std::unique_ptr<QLockFile> instanceLock; // held for the whole run
};

// The program's name, used by the log header and the About box.
extern const QString programName;
