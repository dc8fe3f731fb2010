// The main window's start-up and lifecycle.
#include "mainwindow/mainwindow.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/quitguard.h"
#include "core/quoting.h"
#include "kodi/editcopy.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/startup.h"
#include "mainwindow/webaddresses.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QProgressBar>
#include <QShortcut>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStatusBar>

// The name used in the lock check and on the first log line.
const QString programName = QStringLiteral("vantrel");

namespace {

// Shown when a close is asked for while a job still runs.
const QString closesAfterJob = QStringLiteral("The program closes when the running job ends.");

// First IPv4 address of an interface that is up, loopback excluded.
QString firstIpv4Address()
{
    // Interfaces are tried in the order Qt lists them, and each interface's addresses in theirs,
    // so the first match is what gets logged.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress address = entry.ip();
            // IPv6 and loopback addresses are skipped.
            if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol
                && address != QHostAddress(QHostAddress::LocalHost))
                return address.toString();
        }
    }
    // Empty when no interface that is up has such an address; the log then gets no IP line.
    return {};
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Step 1: constants.
    networkManager = new QNetworkAccessManager(this);
    // Everything set in this step comes before any check that can end the constructor early.
    versionUrl = vantrel::startupVersionUrl();
    deviceToolDir = QStringLiteral("/data/local/tmp/vantrel/");
    deviceTmpDir = QStringLiteral("/data/local/tmp/");
    versionString = QStringLiteral("BETA 6.7");
    // Rows 0, 1 and 2 are the small, medium and large modes that setWindowSize and switchSize pick
    // by index.
    sizeTable = {
        {QSize(710, 375), QSize(110, 36), QSize(100, 32), 16, 14},
        {QSize(750, 425), QSize(130, 46), QSize(110, 32), 18, 16},
        {QSize(850, 525), QSize(180, 66), QSize(160, 32), 20, 18},
    };

    // Step 2: the application's folders.
    appDir = vantrel::applicationDir();
    adbFilesDir = appDir + QStringLiteral("/adbfiles/");
    // Quoted once here, so callers can put it straight into a command line.
    aaptPath = vantrel::quoteArg(adbFilesDir + QStringLiteral("aapt"));
    scrcpyDir = adbFilesDir + QStringLiteral("scrcpy/");
    remotesDir = adbFilesDir + QStringLiteral("remotes/");
    splashDir = adbFilesDir + QStringLiteral("splash/");

    // Step 3: nothing works without adb.
    if (!QFile::exists(adbFilesDir + QStringLiteral("adb")) && !QFile::exists(adbFilesDir + QStringLiteral("adb.exe"))) {
        // The constructor returns early, so the later steps, including the database and the
        // central area, are skipped.
        Boxes::critical(nullptr, QString(), QStringLiteral("adb binary missing!\n"), QMessageBox::Cancel);
        return;
    }

    // Steps 4 and 5: the settings folder.
    settingsDir = vantrel::settingsFolder();
    scriptsDir = settingsDir + QStringLiteral("scripts/");
    dbPath = settingsDir + QStringLiteral("vantrel.db");
    jsonPath = settingsDir + QStringLiteral("vantrel.json");
    // The settings folder must exist before the lock file can be made in it.
    QDir().mkpath(settingsDir);

    // One instance per settings folder: a second one would rotate the first
    // one's log, and its quit would stop adb under it and empty its scripts.
    const QString lockPath = settingsDir + QStringLiteral("vantrel.lock");
    instanceLock = std::make_unique<QLockFile>(lockPath);
    // If the lock is not taken, the lock object is dropped and anotherInstanceRunning tells main
    // to exit before the window is shown.
    if (!takeInstanceLock(*instanceLock, lockPath, programName)) {
        instanceLock.reset();
        anotherInstanceRunning = true;
        return;
    }
    // The scripts folder is made only once this instance holds the lock.
    QDir().mkpath(scriptsDir);

    // Steps 6 to 8.
    registerShortcuts();
    // onApplicationQuit runs when the application is about to quit.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::onApplicationQuit);
    // The lambda shows the closes-after-job notice in the status bar.
    vantrel::holdCloseWhileCommandsRun(this, [this] { statusBar()->showMessage(closesAfterJob); });
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral(" "));

    // Step 9: the status bar.
    setStatusBar(new QStatusBar(this));
    jobProgressBar = new QProgressBar(this);
    jobProgressBar->setRange(0, 100);
    jobLabel = new QLabel(QString(), this);
    // A job name may carry a file's name.
    jobLabel->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(jobLabel, 0);
    statusBar()->addPermanentWidget(jobProgressBar, 0);
    // The progress bar stays hidden until a job shows it.
    jobProgressBar->hide();

    // Step 10: a fresh program log.
    rotate_logfile();
    logfile(programName + QLatin1Char(' ') + versionString);
    logfile(appDir);
    // A two-digit year, in month/day/year order.
    logfile(QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yy hh:mm:ss")));
    logfile(QDir::homePath());
    const QString ip = firstIpv4Address();
    if (!ip.isEmpty())
        logfile(QStringLiteral("IP:") + ip);
    logfile(vantrel::osName());
    logfile(QStringLiteral("------------"));
    // Left by a run that ended before a save was proven (a crash, a cut push).
    tellKeptEditCopies(nullptr, scriptsDir, QString());

    // Steps 11 to 13: the device database, then the rest of the start.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dbPath);
    if (!db.open()) {
        const QString error = db.lastError().text();
        logfile(QStringLiteral("Error opening database: %1 - %2").arg(dbPath, error));
        Boxes::critical(nullptr, tr("Cannot open database"),
                              QStringLiteral("Failed to open database:\n%1\nError: %2").arg(dbPath, error),
                              QMessageBox::Cancel);
        return;
    }
    // Order matters: setWindowSize reads the config file, so it comes after createjson, and it
    // builds the central area, which the shortcuts' actions need, so they are enabled only after
    // it.
    createTables();
    createjson();
    setupMenus();
    setWindowSize();
    for (QShortcut *shortcut : qAsConst(shortcuts))
        shortcut->setEnabled(true);
    // The version check comes last, once the window is fully built.
    do_versioncheck();
}

MainWindow::~MainWindow() = default;

void MainWindow::on_actionQuit_triggered()
{
    // When requestQuit refuses because a job is running, the window stays open and the status bar
    // says it will close after the job.
    if (!vantrel::requestQuit(this))
        statusBar()->showMessage(closesAfterJob);
}

void MainWindow::registerShortcuts()
{
    struct Binding {
        const char *keys;
        const char *slot; // SLOT() signature
    };
    // The keys match the shortcuts named in the button tooltips; QKeySequence reads "Ctrl++" as
    // Ctrl and the plus key.
    static const Binding bindings[] = {
        {"Ctrl+A", SLOT(adbshellButton_clicked())},
        {"Ctrl+B", SLOT(backupButton_clicked())},
        {"Ctrl+C", SLOT(screenCap())},
        {"Ctrl+F", SLOT(fmButton_clicked())},
        {"Ctrl+K", SLOT(keypadButton_clicked())},
        {"Ctrl+N", SLOT(doConsole_clicked())},
        {"Ctrl+O", SLOT(startapp_clicked())},
        {"Ctrl+P", SLOT(stopapp_clicked())},
        {"Ctrl+R", SLOT(restoreButton_clicked())},
        {"Ctrl+S", SLOT(scpyButton_clicked())},
        {"Ctrl+T", SLOT(on_actionSend_text_triggered())},
        {"Ctrl+U", SLOT(uninstall_Button_clicked())},
        {"Ctrl+V", SLOT(sideload_Button_clicked())},
        {"Ctrl+D", SLOT(connButton_clicked())},
        {"Ctrl+E", SLOT(disButton_clicked())},
        {"Ctrl+G", SLOT(openNewDeviceEditor())},
        {"Ctrl+W", SLOT(openDeviceEditor())},
        {"Ctrl+I", SLOT(delRecordButton_clicked())},
        {"Ctrl+J", SLOT(on_clearAdhocButton_clicked())},
        {"Ctrl+X", SLOT(displayOff())},
        {"Ctrl++", SLOT(switchSize())},
    };
    for (const Binding &binding : bindings) {
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(binding.keys)), this);
        // WindowShortcut fires only while the main window is active, so the shortcuts do nothing
        // while a separate dialog window has focus.
        shortcut->setContext(Qt::WindowShortcut);
        // Enabled once the central area exists: without a database there is
        // nothing for an action to work on.
        shortcut->setEnabled(false);
        // A string-based connection, like those of the buttons and menus.
        connect(shortcut, SIGNAL(activated()), this, binding.slot);
        shortcuts.append(shortcut);
    }
}
