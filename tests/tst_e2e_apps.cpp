// The app road end to end: a record added with New, Connect, an APK built here
// installed, its package name read by the real aapt, the app started and
// stopped, and removed through the filtered package list; on a current device
// and on an old one whose shell reports no exit codes and ends lines in CR LF.
#include "core/choosers.h"
#include "core/config.h"
#include "e2efixture.h"
#include "mainwindow/records.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The name built into every APK here. It is later expected from aapt, in the device's package
// state and in the uninstall list.
const QString package = QStringLiteral("org.example.tiny");

// Types `text` into the line edit `name` of the dialog.
void fill(QWidget *dialog, const char *name, const QString &text)
{
    // The child is looked up by object name and used unchecked, so the name must exist in that
    // dialog.
    dialog->findChild<QLineEdit *>(QLatin1String(name))->setText(text);
}

// Queued, so the click is delivered by the event loop after the answerer's callback returns, while
// the dialog runs modally.
void clickLater(QWidget *dialog, const char *name)
{
    QPushButton *button = dialog->findChild<QPushButton *>(QLatin1String(name));
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

// Answers the start or stop dialog with `target`.
ModalAnswerer::Action appTarget(const QString &target, QString *shown)
{
    // Stores the text the dialog offered before overwriting it. The caller can then check which
    // target was remembered from the previous run.
    return ModalAnswerer::run([=](QWidget *dialog) {
        *shown = dialog->findChild<QLineEdit *>(QStringLiteral("packagename"))->text();
        fill(dialog, "packagename", target);
        clickLater(dialog, "fqokButton");
    });
}

// Item texts of the uninstall list, in row order, as currently shown.
QStringList listed(QWidget *dialog)
{
    QStringList names;
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("unlistWidget"));
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Installed and running are read from marker files that the emulated device keeps in its state
// folder, not from adb.
bool installed(const EmulatedDevice &device, const QString &name)
{
    return QFile::exists(deviceState(device, QStringLiteral("packages/") + name));
}

bool running(const EmulatedDevice &device, const QString &name)
{
    return QFile::exists(deviceState(device, QStringLiteral("running/") + name));
}

} // namespace

class TstE2eApps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void appRoad_data();
    void appRoad();
    void installOntoAFullTmp_data();
    void installOntoAFullTmp();
    void installRefusedByPm_data();
    void installRefusedByPm();
};

// Without this, a lambda capturing a finished case's locals by reference (such as apk) could still
// be called.
void TstE2eApps::initTestCase()
{
    // The pause only lets adb settle; the device here is not attached yet.
    setRecordEditorPauseForTesting(200);
}

void TstE2eApps::cleanup()
{
    // Runs after each case: the chooser hooks capture the case's apk by reference and must not
    // outlive it.
    setChooserHookForTesting(nullptr);
}

void TstE2eApps::appRoad_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("Fire TV") << QStringLiteral("firetv");
    QTest::newRow("old device without shell_v2") << QStringLiteral("old");
}

// Walks one record through New, Connect, reading the package name with aapt, install, start, stop,
// a refused start and a filtered uninstall. Each step has its own ModalAnswerer, so boxes are
// checked per step.
void TstE2eApps::appRoad()
{
    QFETCH(QString, profile);
    TestEnv env;
    EmulatedDevice device(env, profile);
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    // The host's aapt at /usr/bin/aapt must be bundled under the name aapt; the case stops here
    // otherwise.
    QVERIFY(bundleTool(env, QStringLiteral("/usr/bin/aapt"), QStringLiteral("aapt")));
    QTemporaryDir work;
    // The folder name holds a blank, so install is run on a path with a space, and the remembered
    // folder must keep it.
    const QString apk = env.home() + QStringLiteral("/my apks/tiny.apk");
    QVERIFY(buildApk(work.path(), package, apk));

    MainWindow window;
    const QString description = QStringLiteral("Living room ") + profile;

    // New: the editor is filled as the user would and saved.
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([&](QWidget *editor) {
            fill(editor, "description", description);
            fill(editor, "daddr", QStringLiteral("127.0.0.1"));
            fill(editor, "port", QString::number(device.port()));
            clickLater(editor, "saveButton");
        }));
        QVERIFY(QMetaObject::invokeMethod(&window, "openNewDeviceEditor", Qt::DirectConnection));
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().title, QStringLiteral("Device Record"));
        QVERIFY(answers.errors().isEmpty());
    }
    // Checks what the editor stored: the typed address and port, and isusb 0 for a network record.
    QSqlQuery stored;
    stored.prepare(QStringLiteral("SELECT daddr, port, isusb FROM device WHERE description = ?"));
    stored.addBindValue(description);
    QVERIFY(stored.exec() && stored.next());
    QCOMPARE(stored.value(0).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(stored.value(1).toString(), QString::number(device.port()));
    QCOMPARE(stored.value(2).toInt(), 0);

    {
        ModalAnswerer answers;
        QVERIFY(connectRow(window, description));
        QCOMPARE(shownBoxes(answers), QStringList());
    }

    // The package name, read from the APK by the bundled aapt.
    setChooserHookForTesting([&](const ChooserRequest &) { return QStringList{apk}; });
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "on_actionGet_UID_from_APK_file_triggered", Qt::DirectConnection));
        // An Information box with an empty title whose whole text is the package name.
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Information, QString(), package)});
    }

    // Install.
    QVERIFY(!installed(device, package));
    {
        ModalAnswerer answers;
        // Yes answers the "Install APKs?" question and Ok answers the result box, in that order.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "sideload_Button_clicked", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers),
                 (QStringList{boxLine(QMessageBox::Question, QStringLiteral("Install"), QStringLiteral("Install APKs?")),
                              boxLine(QMessageBox::Information, QString(),
                                      QStringLiteral("APK(s) installed.\nSee log for details."))}));
    }
    QVERIFY(installed(device, package));
    // A successful install remembers the APK's folder: home plus "/my apks".
    QCOMPARE(window.readInstall(window.settingsDir), env.home() + QStringLiteral("/my apks"));

    // Start, then stop; the changed targets are remembered.
    const QString component = package + QStringLiteral("/.MainActivity");
    // Holds the target each start or stop dialog offered before it was answered.
    QString offered;
    {
        ModalAnswerer answers;
        answers.expect(appTarget(component, &offered));
        QVERIFY(QMetaObject::invokeMethod(&window, "startapp_clicked", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers), QStringList());
    }
    // With no start target stored yet, the dialog offers the Kodi splash activity; after the run
    // the typed component is stored under "startapp".
    QCOMPARE(offered, QStringLiteral("org.xbmc.kodi/org.xbmc.kodi.Splash"));
    QVERIFY(running(device, package));
    QCOMPARE(configString(window.settingsDir, QStringLiteral("startapp")), component);
    {
        ModalAnswerer answers;
        answers.expect(appTarget(package, &offered));
        QVERIFY(QMetaObject::invokeMethod(&window, "stopapp_clicked", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers), QStringList());
    }
    // Stop likewise starts from "org.xbmc.kodi" and then stores the package under "stopapp".
    QCOMPARE(offered, QStringLiteral("org.xbmc.kodi"));
    QVERIFY(!running(device, package));
    QCOMPARE(configString(window.settingsDir, QStringLiteral("stopapp")), package);

    // An activity of a package that is not installed is refused by the device.
    {
        ModalAnswerer answers;
        answers.expect(appTarget(QStringLiteral("org.example.absent/.Main"), &offered));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "startapp_clicked", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Warning, QStringLiteral("Warning"),
                                                          QStringLiteral("Failed to start application."))});
    }
    // The refused start still offered the component stored by the successful start, so a failed
    // run is offered the last remembered target.
    QCOMPARE(offered, component);

    // Uninstall through the list narrowed by a filter.
    QStringList fullList;
    QStringList filtered;
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            // The list is read without events; the clicks follow the answerer's turn.
            QTimer::singleShot(0, dialog, [&, dialog] {
                fullList = listed(dialog);
                fill(dialog, "lineEdit", QStringLiteral("tiny"));
                // Apply narrows the list to names matching "tiny", so filtered must hold only the
                // package, while fullList also shows org.xbmc.kodi.
                dialog->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
                filtered = listed(dialog);
                auto *list = dialog->findChild<QListWidget *>(QStringLiteral("unlistWidget"));
                // Guarded so an empty filtered list selects nothing; the compare of filtered below
                // then reports it.
                if (list->count() > 0)
                    list->setCurrentRow(0);
                // Starts uninstall of the selected row. This is followed by the Yes question and
                // the Ok result box queued below.
                dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
            });
        }));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "uninstall_Button_clicked", Qt::DirectConnection));
        QVERIFY(fullList.contains(package));
        QVERIFY(fullList.contains(QStringLiteral("org.xbmc.kodi")));
        QCOMPARE(filtered, QStringList{package});
        QCOMPARE(shownBoxes(answers),
                 (QStringList{boxLine(QMessageBox::Question, QStringLiteral("Uninstall"),
                                      QStringLiteral("Uninstall ") + package + QLatin1Char('?')),
                              boxLine(QMessageBox::Information, QString(), QStringLiteral("Uninstalled"))}));
    }
    QVERIFY(!installed(device, package));
    // Uninstall writes "<package> uninstalled" to the log.
    QVERIFY(env.logLines().contains(package + QStringLiteral(" uninstalled")));
}

// full decides whether the emulated /data/local/tmp is full. folder "Success" puts that word into
// the local path that the error line echoes.
void TstE2eApps::installOntoAFullTmp_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("full");
    // adb without the device feature "cmd" pushes the APK to /data/local/tmp first,
    // and its error line then echoes the local path.
    QTest::newRow("full, folder named Success") << QStringLiteral("firetv") << QStringLiteral("Success") << true;
    QTest::newRow("full, plain folder") << QStringLiteral("firetv") << QStringLiteral("apks") << true;
    QTest::newRow("old device, full, folder named Success") << QStringLiteral("old") << QStringLiteral("Success")
                                                            << true;
    QTest::newRow("room, folder named Success") << QStringLiteral("firetv") << QStringLiteral("Success") << false;
}

// For full rows, expects a Critical box naming the APK, no package, nothing left in tmp, an
// unchanged remembered folder and "No space left on device" in the log. For the room row, expects
// a normal install that remembers the APK's folder.
void TstE2eApps::installOntoAFullTmp()
{
    QFETCH(QString, profile);
    QFETCH(QString, folder);
    QFETCH(bool, full);
    E2eRig rig;
    QVERIFY2(rig.start(profile, full ? QStringList{QStringLiteral("--full"), QStringLiteral("/data/local/tmp=100")}
                                     : QStringList()),
             qPrintable(rig.failure));
    QTemporaryDir work;
    const QString apk = rig.env->home() + QLatin1Char('/') + folder + QStringLiteral("/tiny.apk");
    QVERIFY(buildApk(work.path(), package, apk));
    // The APK must be larger than the 100 given with --full; the full rows rely on this.
    QVERIFY(QFileInfo(apk).size() > 100);
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room")), qPrintable(rig.failure));
    // Read before the install, so a failed install can be shown to leave the remembered folder
    // untouched.
    const QString folderBefore = rig.window->readInstall(rig.window->settingsDir);

    setChooserHookForTesting([&](const ChooserRequest &) { return QStringList{apk}; });
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("sideload_Button_clicked");

    const QString asked = boxLine(QMessageBox::Question, QStringLiteral("Install"), QStringLiteral("Install APKs?"));
    if (full) {
        QCOMPARE(shownBoxes(answers), (QStringList{asked, boxLine(QMessageBox::Critical, QString(),
                                                                  apk + QStringLiteral(" install failed.\nSee log."))}));
        QVERIFY(!installed(*rig.device, package));
        // No partly pushed copy of the APK is left in the device's tmp folder.
        QVERIFY(!QFile::exists(rig.host(QStringLiteral("/data/local/tmp/tiny.apk"))));
        QCOMPARE(rig.window->readInstall(rig.window->settingsDir), folderBefore);
        QVERIFY(rig.env->logText().contains(QLatin1String("No space left on device")));
    } else {
        QCOMPARE(shownBoxes(answers),
                 (QStringList{asked, boxLine(QMessageBox::Information, QString(),
                                             QStringLiteral("APK(s) installed.\nSee log for details."))}));
        QVERIFY(installed(*rig.device, package));
        // A success remembers the APK's folder, e.g. home plus "/Success".
        QCOMPARE(rig.window->readInstall(rig.window->settingsDir), QFileInfo(apk).path());
    }
}

void TstE2eApps::installRefusedByPm_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("Fire TV") << QStringLiteral("firetv");
    QTest::newRow("old device without exit codes") << QStringLiteral("old");
}

// pm cannot reach the package manager; the APK's name holds "Success", and adb
// echoes it while it pushes the file.
void TstE2eApps::installRefusedByPm()
{
    QFETCH(QString, profile);
    E2eRig rig;
    QVERIFY2(rig.start(profile), qPrintable(rig.failure));
    QTemporaryDir work;
    // The file name begins with "Success", so that word shows up in adb's output although pm
    // refuses.
    const QString apk = rig.env->home() + QStringLiteral("/apks/SuccessFactors.apk");
    QVERIFY(buildApk(work.path(), package, apk));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room")), qPrintable(rig.failure));
    {
        // The block closes the file before the install runs, so the device reads the whole refusal
        // line as pm's result.
        QFile result(deviceState(*rig.device, QStringLiteral("install_result")));
        QVERIFY(result.open(QIODevice::WriteOnly | QIODevice::Truncate));
        result.write("Error: Could not access the Package Manager.  Is the system running?");
    }
    const QString folderBefore = rig.window->readInstall(rig.window->settingsDir);

    setChooserHookForTesting([&](const ChooserRequest &) { return QStringList{apk}; });
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("sideload_Button_clicked");

    QCOMPARE(shownBoxes(answers),
             (QStringList{boxLine(QMessageBox::Question, QStringLiteral("Install"), QStringLiteral("Install APKs?")),
                          boxLine(QMessageBox::Critical, QString(), apk + QStringLiteral(" install failed.\nSee log."))}));
    QVERIFY(!installed(*rig.device, package));
    // The refused install changes no remembered folder.
    QCOMPARE(rig.window->readInstall(rig.window->settingsDir), folderBefore);
    QVERIFY(rig.env->logText().contains(QLatin1String("Error: Could not access the Package Manager.")));
}

QTEST_MAIN(TstE2eApps)
#include "tst_e2e_apps.moc"
