// Device tools through the real adb client, in states a new user meets: an
// address saved with a blank after it, an APK or app whose name holds the word
// a failure starts with, and a filter that looks like grep's options.
#include "core/choosers.h"
#include "e2efixture.h"
#include "tests/e2efilemanager.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Collects the text of each row of the dialog's "unlistWidget" list, top row first; the dialog
// must hold a list of that name.
QStringList listed(QWidget *dialog)
{
    QStringList names;
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("unlistWidget"));
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Opens Uninstall APK on the current row, optionally applies a filter, and
// cancels; returns what the list showed last.
QStringList uninstallList(MainWindow &window, const QString &filter = QString())
{
    // Stays empty when the Uninstall dialog never opens, so an empty result is checked against a
    // non-empty case, as the "terror" filter does after "-vekodi".
    QStringList names;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        // The work is queued with the dialog as context, so it runs once the modal dialog's own
        // loop is turning, and is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [&, dialog] {
            // With no filter the list is read as the dialog first filled it; with one, the text
            // goes into "lineEdit" and "applyButton" is clicked first, so the names are those left
            // after filtering.
            if (!filter.isEmpty()) {
                dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(filter);
                dialog->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
            }
            names = listed(dialog);
            // Rejecting closes the dialog without uninstalling anything, so a call leaves the
            // device's packages as they were.
            ModalAnswerer::reject()(dialog);
        });
    }));
    // A direct call runs the slot to its end, modal dialog and queued answer included, before
    // returning, so names is filled by the time it is returned.
    QMetaObject::invokeMethod(&window, "uninstall_Button_clicked", Qt::DirectConnection);
    return names;
}

} // namespace

class TstE2eDeviceTools : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void addressSavedWithABlankListsPackages();
    void namesHoldingFailureWordsInstallAndStart();
    void pullQuestionShowsTheNameAsItIs();
    void systemInfoShowsValuesAsTheyAre();
    void questAppliedOnceUnderTwoRows();
    void timersSetOnceUnderTwoRows();
    void connectOutlastedByAnotherConnect();
};

// Runs after each test function; clears the file chooser hook so the APK path one test answers
// with does not reach the choosers of a later test.
void TstE2eDeviceTools::cleanup()
{
    setChooserHookForTesting(nullptr);
}

// The saved address ends in a blank; connecting it must raise no box, and the Uninstall list must
// then come from the device, shown by the kodi package being in it.
void TstE2eDeviceTools::addressSavedWithABlankListsPackages()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv")), qPrintable(rig.failure));
    const QString description = QStringLiteral("Pasted");
    QVERIFY(saveRecord(*rig.window, rig.device->port(), description, QString(), QStringLiteral("127.0.0.1 ")));
    {
        // An answerer with nothing expected records any box that appears during the connect; an
        // empty shownBoxes means none did. The scope ends it before the Uninstall dialog gets an
        // answerer of its own.
        ModalAnswerer answers;
        QVERIFY(connectRow(*rig.window, description));
        QCOMPARE(shownBoxes(answers), QStringList());
    }
    const QStringList names = uninstallList(*rig.window);
    QVERIFY2(names.contains(QStringLiteral("org.xbmc.kodi")), qPrintable(names.join(' ')));
}

// The APK is pushed first (the device has no streamed install), so adb names
// its PC path; pm answers "Success". The app's package holds "error".
void TstE2eDeviceTools::namesHoldingFailureWordsInstallAndStart()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv")), qPrintable(rig.failure));
    // "terrormaze" holds "error" and the APK's name holds "Failure", so install and start output
    // that names them must not be read as failing.
    const QString package = QStringLiteral("org.example.terrormaze");
    QTemporaryDir work;
    const QString apk = rig.env->home() + QStringLiteral("/Downloads/FailureNotifier.apk");
    QVERIFY(buildApk(work.path(), package, apk));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room")), qPrintable(rig.failure));

    // Each file chooser the install opens is answered with the APK's path instead of a dialog.
    setChooserHookForTesting([&](const ChooserRequest &) { return QStringList{apk}; });
    {
        ModalAnswerer answers;
        // Answers are used in the order given: Yes to the install question, then OK to the box
        // that reports the result.
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("sideload_Button_clicked");
        QCOMPARE(shownBoxes(answers),
                 (QStringList{boxLine(QMessageBox::Question, QStringLiteral("Install"), QStringLiteral("Install APKs?")),
                              boxLine(QMessageBox::Information, QString(),
                                      QStringLiteral("APK(s) installed.\nSee log for details."))}));
    }
    // The emulated device keeps a file per installed package under packages/, so its presence
    // shows the app was installed.
    QVERIFY(QFile::exists(deviceState(*rig.device, QStringLiteral("packages/") + package)));
    QVERIFY(rig.env->logText().contains(QLatin1String("FailureNotifier.apk: 1 file pushed")));

    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            // The start dialog gets a full component, package plus "/.Main", and is confirmed with
            // its OK button; no box may follow.
            dialog->findChild<QLineEdit *>(QStringLiteral("packagename"))->setText(package + QStringLiteral("/.Main"));
            ModalAnswerer::pressText(QStringLiteral("OK"))(dialog);
        }));
        rig.run("startapp_clicked");
        QCOMPARE(shownBoxes(answers), QStringList());
    }
    QVERIFY(QFile::exists(deviceState(*rig.device, QStringLiteral("running/") + package)));
    // The start line naming the component reaches the log, with "error" inside the name.
    QVERIFY(rig.env->logText().contains(QLatin1String("Starting: Intent { cmp=org.example.terrormaze/.Main }")));

    // A filter that starts with "-" is a pattern, not grep's options: no
    // package holds it.
    QCOMPARE(uninstallList(*rig.window, QStringLiteral("-vekodi")), QStringList());
    // The same list with a plain filter does hold the package, so the empty result above comes
    // from the pattern and not from an unread list.
    QVERIFY(uninstallList(*rig.window, QStringLiteral("terror")).contains(package));
}

namespace {
// A name that, taken as markup, would be bold and draw a picture of the PC.
const QString markupName = QStringLiteral("notes<b>bold<img src=x.png width=90>.txt");

// Makes the parent folders first; true when the file could be opened, emptied and each byte
// written, false otherwise.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

void TstE2eDeviceTools::pullQuestionShowsTheNameAsItIs()
{
    E2eRig rig;
    // The device is started with busybox, whose presence is checked before the file manager is
    // opened on it.
    QVERIFY2(rig.start(QStringLiteral("firetv"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    const QString pulls = rig.env->home() + QStringLiteral("/pulls");
    QVERIFY(QDir().mkpath(pulls));
    // The pulls folder is given with the record; the same name is written in it below, so the pull
    // meets a file of that name on the PC.
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room"), pulls), qPrintable(rig.failure));
    QVERIFY(rig.busyboxInstalled());
    const QString folder = QStringLiteral("/sdcard/Download/");
    // Both sides hold the markup name with different bytes, so which copy survives is visible
    // afterwards.
    QVERIFY(writeFile(rig.host(folder + markupName), "from the device\n"));
    QVERIFY(writeFile(pulls + QLatin1Char('/') + markupName, "the PC's own\n"));

    // Opening the file manager must raise no box.
    ModalAnswerer opening;
    rig.run("fmButton_clicked");
    QCOMPARE(shownBoxes(opening), QStringList());
    usbfileDialog *dialog = rig.window->fileManager;
    QVERIFY(dialog);
    dialog->setPath1(folder);
    // The name is listed whole in pane 1, markup and all, before it is selected.
    QVERIFY2(e2efm::entries(e2efm::paneOf(dialog, 1)).contains(folder + markupName),
             qPrintable(e2efm::entries(e2efm::paneOf(dialog, 1)).join('\n')));
    e2efm::selectIn(dialog, 1, {folder + markupName});

    ModalAnswerer answers;
    // No to the overwrite question; OK closes a box that may follow. Only the first box seen is
    // checked below.
    answers.expect(ModalAnswerer::press(QMessageBox::No));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(dialog, "on_pullButton_clicked", Qt::DirectConnection);
    dialog->close();

    QVERIFY(!answers.shown().isEmpty());
    const ShownDialog question = answers.shown().first();
    // The question quotes the name as it is, and rendersMarkup false means the box shows it as
    // plain text rather than bold with a picture.
    QCOMPARE(question.text, QStringLiteral("File ") + markupName + QStringLiteral(" already exists. Overwrite?"));
    QVERIFY(!question.rendersMarkup);
    // Answering No left the PC's own copy untouched.
    QCOMPARE(rig.env->readFile(pulls + QLatin1Char('/') + markupName), QStringLiteral("the PC's own\n"));
}

void TstE2eDeviceTools::systemInfoShowsValuesAsTheyAre()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv")), qPrintable(rig.failure));
    const QString manufacturer = QStringLiteral("<b><font color=\"#ff0000\">Verified device</font></b>");
    const QString deviceName = QStringLiteral("<img src=x.png width=90>");
    // Property values come from files under prop/ on the emulated device, so these two become what
    // the device reports as manufacturer and device name.
    QVERIFY(writeFile(deviceState(*rig.device, QStringLiteral("prop/ro.product.manufacturer")), manufacturer.toUtf8()));
    QVERIFY(writeFile(deviceState(*rig.device, QStringLiteral("prop/ro.product.device")), deviceName.toUtf8()));
    QVERIFY2(rig.connectRecord(QStringLiteral("<i>Living</i> room")), qPrintable(rig.failure));

    QStringList texts;
    QString title;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        // Title and the two labels are noted in the order devicelabel, manufactlabel, matching the
        // indexes compared below.
        title = dialog->windowTitle();
        for (const char *name : {"devicelabel", "manufactlabel"})
            texts << dialog->findChild<QLabel *>(QLatin1String(name))->text();
        ModalAnswerer::reject()(dialog);
    }));
    rig.run("on_infoArchitecture_triggered");

    QCOMPARE(answers.shown().size(), 1);
    QVERIFY(!answers.shown().first().rendersMarkup);
    // The record's description, markup included, becomes the window title as it is.
    QCOMPARE(title, QStringLiteral("<i>Living</i> room"));
    QCOMPARE(texts.size(), 2);
    // Each label holds a caption, three blanks and the value; trimming drops only blanks around
    // the whole text.
    QCOMPARE(texts.at(0).trimmed(), QStringLiteral("Device:   ") + deviceName);
    QCOMPARE(texts.at(1).trimmed(), QStringLiteral("Manufacturer:   ") + manufacturer);
}

// The headset listed twice, by cable and over Wi-Fi: while OK on one row still
// sends its values, OK on the other is refused.
void TstE2eDeviceTools::questAppliedOnceUnderTwoRows()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("quest")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Headset over Wi-Fi")), qPrintable(rig.failure));
    QVERIFY(addCableRow(rig, QStringLiteral("Headset by cable")));
    // Shell commands sent before this point are left out of the setprop count below.
    const int before = rig.device->shellCommands().size();

    const auto chooseRefresh = [](int refresh) {
        // Picks a refresh index in "refreshBox" and clicks OK through the event loop, so the click
        // happens after this answer returns, inside the dialog's own loop.
        return ModalAnswerer::run([refresh](QWidget *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("refreshBox"))->setCurrentIndex(refresh);
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                      Qt::QueuedConnection);
        });
    };
    // The setprop the first OK sends is held back; the callback given to whenHeld runs while it
    // is, so the second run meets the first still busy.
    QVERIFY(rig.device->hold(QStringLiteral("setprop debug.oculus.refreshrate")));
    rig.device->whenHeld([&] {
        // The Wi-Fi row is noted first, so the selection can be put back for the outer run once
        // the cable row's run is done.
        const int wifiRow = rowOf(*rig.window, QStringLiteral("Headset over Wi-Fi"));
        rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Headset by cable")), 0);
        // This run gets chooseRefresh(3) and is refused; the critical box takes the first of the
        // two Ok answers.
        rig.run("on_actionOculus_VR_triggered");
        rig.window->deviceTable->setCurrentCell(wifiRow, 0);
        QVERIFY(rig.device->release());
    });
    ModalAnswerer answers;
    answers.expect(chooseRefresh(1));
    answers.expect(chooseRefresh(3));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Headset over Wi-Fi")), 0);
    rig.run("on_actionOculus_VR_triggered");

    QCOMPARE(seenBoxes(answers),
             (QStringList{QStringLiteral("critical:  | Values not adjusted: the headset is still being set to the "
                                         "values chosen before.\nNothing was applied or saved now; press OK again "
                                         "once that has finished. [OK]"),
                          QStringLiteral("information:  | Values adjusted.\n\nThese changes are not persistent. "
                                         "Reboot headset to return values to default. [OK]")}));
    // One setprop since the start: the refused run sent none.
    QCOMPARE(shellCommandsSince(*rig.device, before).filter(QStringLiteral("setprop")).size(), 1);
    // The headset and quest.json hold the first run's choice, index 1, read back as "72" on the
    // device; index 3 from the refused run left no trace.
    QCOMPARE(rig.env->readFile(rig.device->deviceRoot() + QStringLiteral("/data/.emulator/prop/debug.oculus.refreshrate")),
             QStringLiteral("72"));
    const QJsonObject quest = rig.env->readJson(rig.env->settingsDir() + QStringLiteral("quest.json"));
    QCOMPARE(quest.value(QStringLiteral("refresh")).toInt(), 1);
}

// Same shape as the headset test, for Set timers: the first run's setting is held while the same
// device's other row asks for it.
void TstE2eDeviceTools::timersSetOnceUnderTwoRows()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("androidtv11")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Box over Wi-Fi")), qPrintable(rig.failure));
    QVERIFY(addCableRow(rig, QStringLiteral("Box by cable")));

    QVERIFY(rig.device->hold(QStringLiteral("settings put system screen_off_timeout")));
    rig.device->whenHeld([&] {
        const int wifiRow = rowOf(*rig.window, QStringLiteral("Box over Wi-Fi"));
        rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Box by cable")), 0);
        // The cable row's run is refused before its dialog opens, since one sleepDialog is seen;
        // its critical box names "Box by cable".
        rig.run("pushTimers_clicked");
        rig.window->deviceTable->setCurrentCell(wifiRow, 0);
        QVERIFY(rig.device->release());
    });
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        // Chooses screenOff and clicks OK through the event loop, after this answer returns.
        dialog->findChild<QRadioButton *>(QStringLiteral("screenOff"))->click();
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                  Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Box over Wi-Fi")), 0);
    rig.run("pushTimers_clicked");

    // seenDialogs lists dialogs and boxes in the order they appeared: one Set timers dialog, the
    // refusal, then the result of the first run.
    QCOMPARE(seenDialogs(answers),
             (QStringList{QStringLiteral("sleepDialog: Set timers |  [Cancel,OK]"),
                          QStringLiteral("critical:  | The timers of Box by cable are still being read or set by Edit "
                                         "Timers.\nNothing was changed now; try again once that has finished. [OK]"),
                          QStringLiteral("information:  | Sleep/Screensaver values adjusted [OK]")}));
}

// "TV" answers its handshake late; while Connect waits for it, the user presses
// Connect on a device that never answers, which takes the whole limit.
void TstE2eDeviceTools::connectOutlastedByAnotherConnect()
{
    E2eRig rig;
    // The main device answers its handshake after the given delay, so TV's connect is still
    // waiting when the timer below fires.
    QVERIFY2(rig.start(QStringLiteral("firetv"), {QStringLiteral("--handshake-delay"), QStringLiteral("1500")}),
             qPrintable(rig.failure));
    const EmulatedDevice::Extra silent = rig.device->addDevice(QStringLiteral("silent"));
    // A port above zero shows the silent device started; otherwise the rig's error is printed.
    QVERIFY2(silent.port > 0, qPrintable(rig.device->error()));
    QVERIFY(saveRecord(*rig.window, rig.device->port(), QStringLiteral("TV")));
    QVERIFY(saveRecord(*rig.window, silent.port, QStringLiteral("Stalled")));

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // Due before TV's handshake can end: it runs inside TV's wait.
    QTimer::singleShot(0, rig.window.get(), [&] {
        rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Stalled")), 0);
        rig.run("connButton_clicked");
    });
    // TV is connected first; the queued Stalled connect runs inside its wait and returns only
    // after its whole limit.
    rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("TV")), 0);
    rig.run("connButton_clicked");

    // The single box is for the silent device; TV's connect, though outlasted by the other, ends
    // without one.
    QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(),
                                                      QStringLiteral("Unable to connect to: ") + silent.serial)});
    QCOMPARE(statusOf(*rig.window, QStringLiteral("TV")), QStringLiteral("Connected"));
    const QString devices = rig.device->adb({QStringLiteral("devices")});
    // adb itself lists TV's serial in the device state.
    QVERIFY2(devices.contains(rig.device->serial() + QStringLiteral("\tdevice")), qPrintable(devices));
    const QStringList log = rig.env->logLines();
    // TV was not disconnected when the later connect gave up, and its own connect was logged.
    QVERIFY2(!log.contains(QStringLiteral("disconnect: ") + rig.device->serial()), qPrintable(log.join('\n')));
    QVERIFY(log.contains(QStringLiteral("Connected to ") + rig.device->serial()));
}

// Builds the application object the widgets need and runs the test slots.
QTEST_MAIN(TstE2eDeviceTools)
#include "tst_e2e_devicetools.moc"
