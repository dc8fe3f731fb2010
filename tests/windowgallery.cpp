// Shows every window and dialog of the program in turn, filled with sample data,
// and saves a picture of each as OUTDIR/<name>.png:
//
//   windowgallery OUTDIR
//
// Needs a display (scripts/allwindows.sh runs it under Xvfb) and HOME set to an
// empty folder below /tmp: the fake adb of the tests answers the device commands.
// OUTDIR/windows.txt lists each picture with the window's title and size, and
// the texts that do not fit their widget or widgets that overlap a sibling, as
// hints for the eye; the pictures are what counts.
#include "mainwindow/mainwindow.h"
#include "mainwindow/startup.h"

#include "core/preferencesdialog.h"
#include "deviceops/deviceinfoDialog.h"
#include "deviceops/forcequitDialog.h"
#include "deviceops/keyboardDialog.h"
#include "deviceops/oculusDialog.h"
#include "deviceops/scpDialog.h"
#include "deviceops/sleepDialog.h"
#include "deviceops/uninstallDialog.h"
#include "filemanager/usbfiledialog.h"
#include "kodi/backupDialog.h"
#include "kodi/cacheDialog.h"
#include "kodi/dataDialog.h"
#include "kodi/editordialog.h"
#include "kodi/listfileDialog.h"
#include "kodi/restDialog.h"
#include "kodi/searchDialog.h"
#include "kodi/setpDialog.h"
#include "mainwindow/Dialog2.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/helpDialog.h"
#include "mainwindow/klogDialog.h"
#include "mainwindow/tcpipdialog.h"
#include "mainwindow/vanlogDialog.h"
#include "mainwindow/vanprefDialog.h"

#include "devicerows.h"
#include "modalanswerer.h"
#include "testenv.h"
#include "windowsteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

// Absolute output folder, report lines written to windows.txt and stdout, and the count of failed
// steps that sets the exit status.
QString outDir;
QStringList report;
int failures = 0;

// Width and height as text, for example 580x610.
QString sizeText(const QSize &s) { return QString::number(s.width()) + 'x' + QString::number(s.height()); }

// Class name with the object name in quotes, for example QPushButton "saveButton".
QString nameOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + " \"" + w->objectName() + '"';
}

// Only labels and buttons give text; every other widget yields an empty string and is skipped by
// the fit check.
QString textOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return QString();
}

// Labels and buttons whose text needs more room than they have, and visible
// siblings that overlap. Widgets inside layouts are skipped for overlaps, and so
// are widgets placed below a fixed-size window on purpose.
QStringList layoutHints(QWidget *window)
{
    QStringList hints;
    const QRect area = window->rect();
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Widgets hidden in this window, or whose rectangle lies wholly outside it, are not
        // checked.
        if (!w->isVisibleTo(window) || !area.intersects(QRect(w->mapTo(window, QPoint()), w->size())))
            continue;
        const QString text = textOf(w);
        // Rich text is skipped, as its shown width is not that of the raw string.
        if (text.isEmpty() || Qt::mightBeRichText(text))
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        // A wrapping label grows in height instead, so its width says nothing.
        if (label && label->wordWrap())
            continue;
        // A push button's size hint has a floor of its own; the text is what must fit.
        auto *push = qobject_cast<QPushButton *>(w);
        // Labels use their minimum size hint, push buttons only the text's advance plus 4 px with
        // height 0, other buttons their size hint. A 40 px text in a 42 px push button needs 44
        // and is reported.
        const QSize wanted = label ? label->minimumSizeHint()
            : push ? QSize(push->fontMetrics().horizontalAdvance(text) + 4, 0)
                   : w->sizeHint();
        // Height is compared for labels only, with 2 px of slack.
        if (wanted.width() > w->width() || (label && wanted.height() > w->height() + 2))
            hints << QStringLiteral("  text does not fit: %1 \"%2\" needs %3, has %4")
                         .arg(nameOf(w), text, sizeText(wanted), sizeText(w->size()));
    }
    for (QWidget *w : widgets) {
        QWidget *parent = w->parentWidget();
        // Only siblings under a parent without a layout are compared, as those are placed by hand.
        if (!w->isVisibleTo(window) || !parent || parent->layout())
            continue;
        for (QObject *o : parent->children()) {
            auto *other = qobject_cast<QWidget *>(o);
            // Comparing pointers makes each pair checked once and never a widget with itself;
            // child windows are skipped.
            if (!other || other <= w || !other->isVisibleTo(window) || other->isWindow())
                continue;
            const QRect overlap = w->geometry() & other->geometry();
            // Overlaps of one pixel are ignored; geometry is in parent coordinates, so the overlap
            // is mapped through the parent before it is tested against the window area.
            if (overlap.width() > 1 && overlap.height() > 1 && area.intersects(QRect(parent->mapTo(window, overlap.topLeft()), overlap.size())))
                hints << QStringLiteral("  overlap: %1 and %2 (%3)").arg(nameOf(w), nameOf(other), sizeText(overlap.size()));
        }
    }
    return hints;
}

void saveGrab(QWidget *w, const QString &name)
{
    const QString path = outDir + '/' + name + ".png";
    // A picture that cannot be saved counts as a failure and gets no report line or hints.
    if (!w->grab().save(path)) {
        qWarning("cannot save %s", qPrintable(path));
        ++failures;
        return;
    }
    report << name + ": \"" + w->windowTitle() + "\" " + sizeText(w->size());
    report << layoutHints(w);
}

// Shows a window, waits until it is on screen and painted, and saves it.
void shoot(QWidget *w, const QString &name)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("%s was not exposed", qPrintable(name));
    // A short wait after exposure lets painting finish before the grab; a window that was not
    // exposed is still grabbed, with only a warning.
    QTest::qWait(150);
    saveGrab(w, name);
    // Hidden again so each picture shows one window alone.
    w->hide();
}

// Runs an action that opens a modal dialog of its own, saves that dialog and closes it.
void shootModal(const QString &name, const std::function<void()> &open)
{
    ModalAnswerer answerer;
    // The one expected dialog is saved and then rejected through a queued call, so it closes after
    // the callback has returned.
    answerer.expect(ModalAnswerer::run([name](QWidget *dialog) {
        QTest::qWait(150);
        saveGrab(dialog, name);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }));
    open();
    (void)QTest::qWaitFor([&answerer] { return answerer.pending() == 0; }, 5000);
    if (answerer.pending() != 0) {
        qWarning("%s did not appear", qPrintable(name));
        ++failures;
    }
    // Any other dialog met during the action is noted in the report, not saved.
    for (const ShownDialog &shown : answerer.shown())
        if (shown.unexpected)
            report << QStringLiteral("  unexpected dialog %1: %2 %3").arg(shown.className, shown.title, shown.text);
}

// One HTTP answer of the version file, for the update offer.
class VersionServer : public QTcpServer
{
public:
    VersionServer()
    {
        // Each connection is answered on its first data: the request is discarded and a fixed 200
        // response with a 5-byte body is written, matching its Content-Length, then the socket
        // closes and is deleted once disconnected.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                                  "Connection: close\r\n\r\n99.99");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// Status is set before the row is selected.
void selectConnected(MainWindow &window, const QString &description)
{
    setStatus(window, description, QStringLiteral("Connected"));
    selectRow(window, description);
}

void shootMainWindow(MainWindow &window)
{
    // Four sample rows, the last with a description longer than its column, to show how the table
    // cuts it.
    addDeviceRow(QStringLiteral("Living room Fire TV"), QStringLiteral("192.168.1.20"));
    addDeviceRow(QStringLiteral("Bedroom box"), QStringLiteral("192.168.1.31"), QStringLiteral("5556"));
    addDeviceRow(QStringLiteral("Quest 2"), QStringLiteral("1WMHH8XXXXXXX"), QString(), true);
    addDeviceRow(QStringLiteral("A description far too long for its column"), QStringLiteral("10.0.0.200"));

    const QStringList sizes{QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // Two views times three sizes give six pictures; the view and size names are read from the
    // window's state at each grab, so they match what the picture shows.
    for (int view = 0; view < 2; ++view) {
        const QString viewName = window.viewPage == 0 ? QStringLiteral("kodi") : QStringLiteral("plain");
        for (int size = 0; size < 3; ++size) {
            // The table is reloaded and the row selected anew before each picture.
            window.loadDeviceTableX(window.deviceTable);
            selectConnected(window, QStringLiteral("Living room Fire TV"));
            window.adhocEdit->setText(QStringLiteral("192.168.1.44:5555"));
            QTest::qWait(150);
            saveGrab(&window, QStringLiteral("main-%1-%2").arg(viewName, sizes.value(window.sizeMode)));
            QMetaObject::invokeMethod(&window, "switchSize");
        }
        QMetaObject::invokeMethod(&window, "on_actionSwitch_View_triggered");
    }

    // The menus, opened one after the other.
    for (QAction *action : window.menuBar()->actions()) {
        QMenu *menu = action->menu();
        // Only visible top-level actions that carry a menu are opened.
        if (!menu || !action->isVisible())
            continue;
        // Making the action active opens its menu; the grab follows once the menu is visible, or
        // after two seconds.
        window.menuBar()->setActiveAction(action);
        (void)QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000);
        QTest::qWait(150);
        saveGrab(menu, QStringLiteral("menu-") + menu->title().toLower());
        menu->hide();
    }
}

void shootDialogs(MainWindow &window, TestEnv &env)
{
    // adb path with the serial of the first sample device at port 5555, used by the dialogs that
    // run device commands.
    const QString adb = env.adbPath() + QStringLiteral(" -s 192.168.1.20:5555");

    {
        // Each dialog lives in its own block, so it is destroyed once its picture is taken.
        preferencesDialog d(&window, true);
        d.setVersion(window.versionString);
        d.setDeviceList({QStringLiteral("192.168.1.20:5555"), QStringLiteral("1WMHH8XXXXXXX")});
        d.setDescription(QStringLiteral("Living room Fire TV"));
        d.setAddress(QStringLiteral("192.168.1.20"));
        d.setPort(QStringLiteral("5555"));
        d.setPackage(QStringLiteral("org.xbmc.kodi"));
        d.setDataRoot(QStringLiteral("/sdcard/"));
        d.setFilePath(QStringLiteral("/files/.kodi"));
        d.setPullDir(env.home() + QStringLiteral("/Pulled"));
        d.setScrcpy(QStringLiteral("--max-size 1024"));
        shoot(&d, QStringLiteral("devicerecord-kodi"));
    }
    {
        preferencesDialog d(&window, false);
        d.setDeviceList({QStringLiteral("192.168.1.20:5555")});
        d.setDescription(QStringLiteral("Bedroom box"));
        d.setAddress(QStringLiteral("192.168.1.31"));
        shoot(&d, QStringLiteral("devicerecord-plain"));
    }
    {
        tcpipDialog d(&window);
        d.setStatus(QStringLiteral("ADB/WIFI is disabled"));
        shoot(&d, QStringLiteral("tcpip"));
    }
    {
        vanprefDialog d(&window);
        d.setVersioncheck(true);
        d.setScrcpyargs(true);
        d.setStartview(true);
        d.setDefaultwindow(1);
        d.setDfilepath(env.home() + QStringLiteral("/Downloads"));
        d.setIfilepath(env.home() + QStringLiteral("/APKs"));
        d.setBfilepath(env.home() + QStringLiteral("/Backups/Kodi"));
        d.setLocaladb(QString());
        shoot(&d, QStringLiteral("preferences"));
    }
    {
        Dialog2 d(&window);
        d.setVersionText(programName + QLatin1Char(' ') + window.versionString);
        shoot(&d, QStringLiteral("about"));
    }
    {
        helpDialog d;
        d.setWindowTitle(QStringLiteral("Help"));
        shoot(&d, QStringLiteral("help"));
    }
    {
        vanlogDialog d;
        shoot(&d, QStringLiteral("vantrellog"));
    }
    {
        // The rule is added before the dialog reads the log, so the log view shows these two
        // lines.
        env.addRule(QStringLiteral("cat .*kodi\\.log"),
                    QStringLiteral("2024-05-01 20:14:03.120 T:4120  NOTICE <general>: Starting Kodi (20.2)\n"
                                   "2024-05-01 20:14:03.121 T:4120  NOTICE <general>: Platform: Android ARM 32-bit\n"));
        klogDialog d;
        d.showLog(adb, QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/temp/"));
        shoot(&d, QStringLiteral("kodilog"));
    }
    {
        // Sample package list for the package query, added before the dialog is built.
        env.addRule(QStringLiteral("pm list packages"),
                    QStringLiteral("package:org.xbmc.kodi\npackage:com.android.vending\npackage:com.google.android.youtube.tv\n"
                                   "package:com.amazon.firebat\npackage:com.netflix.ninja\n"));
        uninstallDialog d(QStringLiteral("192.168.1.20"), QString(), &window);
        shoot(&d, QStringLiteral("uninstall"));
    }
    {
        forcequitDialog d(true, QStringLiteral("org.xbmc.kodi/org.xbmc.kodi.Splash"), &window);
        shoot(&d, QStringLiteral("startapp"));
    }
    {
        forcequitDialog d(false, QStringLiteral("org.xbmc.kodi"), &window);
        shoot(&d, QStringLiteral("stopapp"));
    }
    {
        scpDialog d(nullptr);
        d.setArgs(QStringLiteral("--max-size 1024 --bit-rate 8M"));
        shoot(&d, QStringLiteral("scrcpy"));
    }
    {
        keyboardDialog d(&window);
        d.setCommand(QStringLiteral("192.168.1.20:5555 shell input keyevent "));
        shoot(&d, QStringLiteral("keypad"));
    }
    {
        deviceinfoDialog d(&window);
        d.setWindowFlags(d.windowFlags() & ~Qt::WindowContextHelpButtonHint);
        d.setWindowTitle(QStringLiteral("Living room Fire TV"));
        d.setInfo({QStringLiteral("armeabi-v7a"), QStringLiteral("30"), QStringLiteral("AFTMM"),
                   QStringLiteral("Amazon"), QStringLiteral("Battery: 100%"), QStringLiteral("true")});
        shoot(&d, QStringLiteral("sysinfo"));
    }
    {
        sleepDialog d(&window);
        d.setFixedSize(450, 300);
        d.setSleepValue(QStringLiteral("Current: 1200000"));
        d.setScreenValue(QStringLiteral("Current: 300000"));
        d.setDeviceName(QStringLiteral("Living room Fire TV"));
        d.setAndroidVersion(QStringLiteral("30"));
        shoot(&d, QStringLiteral("timers"));
    }
    {
        oculusDialog d(&window);
        d.setTitleText(QStringLiteral("Quest Headset"));
        d.setBatteryText(QStringLiteral("Batteries: headset 87%, left 60%, right 55%"));
        d.setPowerBox(0);
        d.setCpulevelBox(2);
        d.setGpulevelBox(2);
        d.setTextureWidth(QStringLiteral("1440"));
        d.setTextureHeight(QStringLiteral("1584"));
        d.setCaptureBitrate(QStringLiteral("10000000"));
        d.setCaptureWidth(QStringLiteral("1920"));
        d.setCaptureHeight(QStringLiteral("1080"));
        d.setFovin(QStringLiteral("1.0"));
        d.setFovout(QStringLiteral("1.0"));
        d.setFovup(QStringLiteral("1.0"));
        d.setFovdown(QStringLiteral("1.0"));
        shoot(&d, QStringLiteral("quest"));
    }
    {
        restDialog d(&window);
        d.setWindowTitle(QStringLiteral("Backup for 192.168.1.20:5555"));
        d.setPartitions({QStringLiteral("/sdcard"), QStringLiteral("/storage/1A2B-3C4D")});
        shoot(&d, QStringLiteral("backup-volume"));
    }
    {
        restDialog d(&window);
        d.setWindowTitle(QStringLiteral("Restore for 192.168.1.20:5555"));
        d.setPartitions({QStringLiteral("/sdcard"), QStringLiteral("/storage/1A2B-3C4D")});
        shoot(&d, QStringLiteral("restore-volume"));
    }
    {
        dataDialog d(&window);
        d.setPartitions({QStringLiteral("/storage/1A2B-3C4D"), QStringLiteral("/storage/5E6F-7081")});
        shoot(&d, QStringLiteral("movekodi"));
    }
    {
        env.addRule(QStringLiteral("busybox find /storage/"), QStringLiteral("/storage/1A2B-3C4D\n"));
        backupDialog d(nullptr);
        d.fillPartitions(adb, QStringLiteral("/sdcard/"));
        d.setWindowTitle(QStringLiteral("Kodi Data Size"));
        shoot(&d, QStringLiteral("kodisize"));
    }
    {
        cacheDialog d(&window);
        d.setOldXml(false);
        d.setBufferMode(1);
        d.setBufferSize(QString());
        d.setReadFactor(QString());
        shoot(&d, QStringLiteral("cache"));
    }
    {
        listfileDialog d(&window);
        d.setFiles({QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/advancedsettings.xml"),
                    QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/guisettings.xml"),
                    QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/sources.xml")});
        d.setTitle(QStringLiteral("XML Files"));
        shoot(&d, QStringLiteral("xmlfiles"));
    }
    {
        editorDialog d;
        d.setFileName(QStringLiteral("advancedsettings.xml"));
        d.setText(QStringLiteral("<advancedsettings>\n    <cache>\n        <buffermode>1</buffermode>\n"
                                 "        <memorysize>139460608</memorysize>\n        <readfactor>20</readfactor>\n"
                                 "    </cache>\n</advancedsettings>\n"));
        shoot(&d, QStringLiteral("editor"));
    }
    {
        searchDialog d;
        shoot(&d, QStringLiteral("findreplace"));
    }
    {
        setpDialog d(&window);
        d.setPackage(QStringLiteral("org.xbmc.kodi"));
        shoot(&d, QStringLiteral("permission"));
    }

    // Folder and file listings of /sdcard/ for both file manager pictures below.
    env.addRule(QStringLiteral("busybox find '/sdcard/' -type d"),
                QStringLiteral("/sdcard/\n/sdcard/Android\n/sdcard/Download\n/sdcard/Movies\n/sdcard/Pictures\n"));
    env.addRule(QStringLiteral("busybox find '/sdcard/' -type f"),
                QStringLiteral("/sdcard/notes with blanks.txt\n/sdcard/kodi_crashlog-20240501.log\n"));
    // One picture with the Kodi entries and one without.
    for (const bool kodiEntries : {true, false}) {
        usbfileDialog d(kodiEntries, &window);
        d.setAdbCommand(adb);
        d.setKodiDataPath(QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi"));
        d.setPullFolder(env.home());
        d.setDeviceTitle(QStringLiteral("Living room Fire TV"));
        d.setPath1(QStringLiteral("/sdcard/"));
        d.setPath2(QStringLiteral("/sdcard/"));
        shoot(&d, kodiEntries ? QStringLiteral("filemanager-kodi") : QStringLiteral("filemanager-plain"));
    }

    // Dialogs that their action builds itself.
    window.loadDeviceTableX(window.deviceTable);
    selectConnected(window, QStringLiteral("Living room Fire TV"));
    shootModal(QStringLiteral("sendtext"),
               [&window] { QMetaObject::invokeMethod(&window, "on_actionSend_text_triggered"); });

    VersionServer server;
    // Listens on any free local port; the version URL is built from that port, and the version
    // check is turned on only for this one picture.
    if (server.listen(QHostAddress::LocalHost)) {
        env.mergeConfig({{QStringLiteral("checkversion"), true}});
        window.versionUrl = QStringLiteral("http://127.0.0.1:%1/version.txt").arg(server.serverPort());
        shootModal(QStringLiteral("updateoffer"), [&window] { window.do_versioncheck(); });
        env.mergeConfig({{QStringLiteral("checkversion"), false}});
    } else {
        report << QStringLiteral("updateoffer: no local port for the version file");
        ++failures;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The attribute takes effect only when set before the application object is created.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: windowgallery OUTDIR\n";
        // Exit status 2 for a wrong argument count, unlike 1 for failed pictures.
        return 2;
    }
    outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir);
    applyApplicationLook(app);

    report << QStringLiteral("application font: %1 %2 pt, style %3")
                  .arg(QApplication::font().family())
                  .arg(QApplication::font().pointSize())
                  .arg(app.style()->objectName());

    TestEnv env;
    // The device list the fake adb reports while the windows are shown.
    env.addRule(QStringLiteral("^devices"), QStringLiteral("List of devices attached\n1WMHH8XXXXXXX\tdevice\n\n"));
    {
        // The window is destroyed at the end of the block, before the report is written.
        MainWindow window;
        shootMainWindow(window);
        shootDialogs(window, env);
    }

    QFile list(outDir + "/windows.txt");
    // If windows.txt cannot be opened the report still goes to stdout.
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        QTextStream(&list) << report.join('\n') << '\n';
    QTextStream(stdout) << report.join('\n') << '\n';
    // Nonzero when any picture was not saved, any dialog did not appear, or the version server
    // could not listen.
    return failures == 0 ? 0 : 1;
}
