// Device operations end to end on one connected Android 11 box: system
// information, the timers, text and keys sent to the device (in the order
// given, also while one is held up), the adb shell console's command, a
// screenshot pulled to the PC, and a reboot followed by a new Connect. Then
// screenshots that must not write over anything, the timers on a device
// whose Android version cannot be read, on current and legacy shells, timer
// writes whose connection went, and Edit Timers again while one still writes.
#include "deviceops/keypad.h"
#include "e2efixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString labelText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name))->text();
}

QString fieldText(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name))->text();
}

QString deviceSetting(const EmulatedDevice &device, const QString &name)
{
    QFile file(deviceState(device, QStringLiteral("settings/") + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The arguments a program started from a batch line receives: the command
// interpreter drops the carets outside double quotes and halves "%%"; the C
// runtime then splits at blanks outside double quotes, 2n backslashes before a
// double quote giving n and the quote's meaning, 2n+1 giving n and a literal
// quote, other backslashes staying as they are.
QStringList batchLineArguments(const QString &line)
{
    QString handed;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('%') && line.mid(i + 1, 1) == QLatin1String("%")) {
            handed += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('^') && i + 1 < line.size())
            ++i;
        handed += line[i];
    }
    QStringList args;
    QString arg;
    bool inArg = false;
    quoted = false;
    for (int i = 0; i < handed.size(); ++i) {
        const QChar c = handed[i];
        if (c == QLatin1Char('\\')) {
            int n = 0;
            while (i < handed.size() && handed[i] == QLatin1Char('\\')) {
                ++n;
                ++i;
            }
            if (i < handed.size() && handed[i] == QLatin1Char('"')) {
                arg += QString(n / 2, QLatin1Char('\\'));
                if (n % 2)
                    arg += QLatin1Char('"');
                else
                    quoted = !quoted;
            } else {
                arg += QString(n, QLatin1Char('\\'));
                --i;
            }
            inArg = true;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArg = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArg)
                args << arg;
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args << arg;
    return args;
}

void setPullFolder(const QString &description, const QString &folder)
{
    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE device SET pulldir = ? WHERE description = ?"));
    update.addBindValue(folder);
    update.addBindValue(description);
    QVERIFY(update.exec());
}

// The screenshots the device still holds.
QStringList deviceScreenshots(const QString &deviceRoot)
{
    return QDir(deviceRoot + QStringLiteral("/data/local/tmp")).entryList({QStringLiteral("*.png")}, QDir::Files);
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
}

} // namespace

class TstE2eDeviceOps : public QObject
{
    Q_OBJECT

private slots:
    void deviceOperations();
    void screenshotsWriteOverNothing();
    void timersNeedTheAndroidVersion();
    void timerWritesThatWereCut();
    void timersSetOnceAtATime();
};

void TstE2eDeviceOps::deviceOperations()
{
    TestEnv env;
    EmulatedDevice device(env, QStringLiteral("androidtv11"));
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    QTemporaryDir pictures;
    MainWindow window;
    const QString description = QStringLiteral("Bedroom box");
    QVERIFY(saveRecord(window, device, description, pictures.path()));
    QVERIFY(connectRow(window, description));

    // System information.
    {
        QStringList labels;
        QString title;
        bool batteryShown = true;
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            title = dialog->windowTitle();
            for (const char *name : {"archilabel", "droidlabel", "devicelabel", "manufactlabel", "scoped"})
                labels << labelText(dialog, name).trimmed();
            batteryShown = !dialog->findChild<QLabel *>(QStringLiteral("batterylabel"))->isHidden();
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }));
        QVERIFY(QMetaObject::invokeMethod(&window, "infoArchitecture", Qt::DirectConnection));
        QCOMPARE(title, description);
        QCOMPARE(labels, (QStringList{QStringLiteral("System architecture:   armeabi-v7a"),
                                      QStringLiteral("Android version:   11"), QStringLiteral("Device:   atvbox11"),
                                      QStringLiteral("Manufacturer:   Generic"),
                                      QStringLiteral("Scoped storage is in effect. /sdcard/Android/data is sandboxed "
                                                     "and can't be accessed by vantrel.")}));
        QVERIFY2(!batteryShown, "the box reports no battery");
    }

    // Timers: Android 11 keeps "sleep" in the global stay-on setting.
    {
        QString sleepShown, screenShown;
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            sleepShown = fieldText(dialog, "sleepEdit");
            screenShown = fieldText(dialog, "screenEdit");
            dialog->findChild<QRadioButton *>(QStringLiteral("sleepOff"))->click();
            dialog->findChild<QRadioButton *>(QStringLiteral("screenOff"))->click();
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                      Qt::QueuedConnection);
        }));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "pushTimers_clicked", Qt::DirectConnection));
        QCOMPARE(sleepShown, QStringLiteral("0"));
        QCOMPARE(screenShown, QStringLiteral("600000"));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Information, QString(),
                                                                 QStringLiteral("Sleep/Screensaver values adjusted"))});
    }
    QCOMPARE(deviceSetting(device, QStringLiteral("global/stay_on_while_plugged_in")), QStringLiteral("1"));
    QCOMPARE(deviceSetting(device, QStringLiteral("system/screen_off_timeout")), QStringLiteral("2147460000"));
    QCOMPARE(deviceSetting(device, QStringLiteral("secure/sleep_timeout")), QStringLiteral("1200000"));

    // Text: blanks become "%s" for the input command, every other character
    // arrives as typed.
    const QString text = QStringLiteral("it's \"two\" words; $HOME & `id` | *.txt \\ é %");
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::inputText(text));
        QVERIFY(QMetaObject::invokeMethod(&window, "on_actionSend_text_triggered", Qt::DirectConnection));
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().title, QStringLiteral("Text to Device"));
    }
    QString marked = text;
    marked.replace(QLatin1Char(' '), QStringLiteral("%s"));
    // The text goes out after any key press still on its way, without holding the window.
    QTRY_COMPARE_WITH_TIMEOUT(inputEvents(device),
                              (QList<QStringList>{{QStringLiteral("input"), QStringLiteral("text"), marked}}), 30000);

    // Keypad: Right and Home, then Exit.
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([](QWidget *dialog) {
            // Each key runs adb; the clicks follow the answerer's turn.
            QTimer::singleShot(0, dialog, [dialog] {
                for (const char *name : {"rightButton", "homeButton", "closeButton"})
                    dialog->findChild<QPushButton *>(QLatin1String(name))->click();
            });
        }));
        QVERIFY(QMetaObject::invokeMethod(&window, "keypadButton_clicked", Qt::DirectConnection));
        QCOMPARE(answers.shown().first().title, QStringLiteral("Wifi/USB Remote"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(inputEvents(device).mid(1),
                              (QList<QStringList>{{QStringLiteral("input"), QStringLiteral("keyevent"), QStringLiteral("22")},
                                                  {QStringLiteral("input"), QStringLiteral("keyevent"), QStringLiteral("3")}}),
                              30000);

    // Keys pressed while the first is held up by the network, then text typed
    // after the keypad closed: the device takes them in that order.
    {
        QVERIFY(device.hold(QStringLiteral("input keyevent")));
        device.whenHeld([&] {
            QVERIFY(QMetaObject::invokeMethod(&window, "on_actionSend_text_triggered", Qt::DirectConnection));
            QVERIFY(device.release());
        });
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([](QWidget *dialog) {
            QTimer::singleShot(0, dialog, [dialog] {
                for (const char *name : {"downButton", "downButton", "selectButton", "closeButton"})
                    dialog->findChild<QPushButton *>(QLatin1String(name))->click();
            });
        }));
        answers.expect(ModalAnswerer::inputText(QStringLiteral("ok go")));
        QVERIFY(QMetaObject::invokeMethod(&window, "keypadButton_clicked", Qt::DirectConnection));
        const auto key = [](const char *code) {
            return QStringList{QStringLiteral("input"), QStringLiteral("keyevent"), QLatin1String(code)};
        };
        QTRY_COMPARE_WITH_TIMEOUT(inputEvents(device).mid(3),
                                  (QList<QStringList>{key("20"), key("20"), key("23"),
                                                      {QStringLiteral("input"), QStringLiteral("text"),
                                                       QStringLiteral("ok%sgo")}}),
                                  30000);
        QCOMPARE(answers.shown().size(), 2);
    }

    // ADB Shell: its batch file's adb line, as the command interpreter hands it
    // to adb, opens a shell whose PATH holds the system folders and the tool
    // folder, with the prompt left for the interactive shell to expand.
    {
        ModalAnswerer answers;
        QVERIFY(QMetaObject::invokeMethod(&window, "adbshellButton_clicked", Qt::DirectConnection));
        QVERIFY(answers.shown().isEmpty());
        const QStringList lines = fileText(env.settingsDir() + QStringLiteral("scripts/shell.bat")).split(QStringLiteral("\r\n"));
        const QStringList adbLine = lines.filter(QRegularExpression(QStringLiteral("^adb\\.exe ")));
        QCOMPARE(adbLine.size(), 1);
        QStringList args = batchLineArguments(adbLine.first());
        QCOMPARE(args.mid(0, 5), (QStringList{QStringLiteral("adb.exe"), QStringLiteral("-s"), device.serial(),
                                              QStringLiteral("shell"), QStringLiteral("-t")}));
        QCOMPARE(args.size(), 6);
        QProcess shell;
        shell.start(env.adbPath(), args.mid(1));
        QVERIFY(shell.waitForStarted(30000));
        shell.write("echo \"P=$PATH\"\necho \"S=$PS1\"\nexit\n");
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished(60000));
        // The interactive shell writes its prompt before each answer.
        const QString out = QString::fromUtf8(shell.readAllStandardOutput());
        const QRegularExpressionMatch path = QRegularExpression(QStringLiteral("P=([^\r\n]*)")).match(out);
        QVERIFY2(path.hasMatch(), qPrintable(out));
        const QStringList folders = path.captured(1).split(QLatin1Char(':'));
        QVERIFY2(folders.contains(QStringLiteral("/system/bin")) && folders.last() == QLatin1String("/data/local/tmp/vantrel"),
                 qPrintable(out));
        QCOMPARE(QRegularExpression(QStringLiteral("S=([^\r\n]*)")).match(out).captured(1),
                 QStringLiteral("$HOSTNAME:$PWD$ "));
    }

    // Screenshot into the record's pull folder, removed from the device.
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "screenCap", Qt::DirectConnection));
        const QStringList pulled = QDir(pictures.path()).entryList(QDir::Files);
        QCOMPARE(pulled.size(), 1);
        const QString name = pulled.first();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}\\.png$")).match(name).hasMatch(), qPrintable(name));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Information, QString(),
                                                          QStringLiteral("Screenshot ") + name
                                                              + QStringLiteral(" copied to ") + pictures.path())});
        QImage image;
        QVERIFY(image.load(pictures.path() + QLatin1Char('/') + name, "PNG"));
        QVERIFY(!image.isNull());
        QVERIFY(!QFile::exists(device.deviceRoot() + QStringLiteral("/data/local/tmp/") + name));
    }

    // Reboot, then Connect again: the device answers as before.
    const int connects = serviceRequests(device, QStringLiteral("connect")).size();
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        QVERIFY(QMetaObject::invokeMethod(&window, "on_actionReboot_triggered", Qt::DirectConnection));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Question, QStringLiteral("Reboot Device"),
                                                          QStringLiteral("Reboot Device?"))});
    }
    QCOMPARE(serviceRequests(device, QStringLiteral("reboot")).size(), 1);
    QVERIFY(env.logLines().contains(QStringLiteral("rebooting device")));
    // Right after the reboot adb still lists the device (offline) and answers
    // "already connected"; Connect is pressed again until the device answers.
    {
        ModalAnswerer answers;
        QTRY_VERIFY_WITH_TIMEOUT(connectRow(window, description)
                                     && window.manufacturer().trimmed() == QLatin1String("Generic"),
                                 60000);
        QCOMPARE(shownBoxes(answers), QStringList());
    }
    QVERIFY(serviceRequests(device, QStringLiteral("connect")).size() > connects);
}

void TstE2eDeviceOps::screenshotsWriteOverNothing()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("androidtv11")), qPrintable(rig.failure));
    const QString description = QStringLiteral("Box");
    QVERIFY2(rig.connectRecord(description), qPrintable(rig.failure));
    const QString home = rig.env->home();

    // A pull folder that names a file, or no folder at all: nothing is taken,
    // pulled or written, and the box names the folder.
    const QString thesis = home + QStringLiteral("/thesis.txt");
    rig.env->writeFile(thesis, "chapter one");
    const QString missing = home + QStringLiteral("/Pictures/Screens");
    const QList<QPair<QString, QString>> folders{
        {thesis, QStringLiteral("Screenshot failed: ") + thesis + QStringLiteral(" is a file, not a folder.")},
        {missing, QStringLiteral("Screenshot failed: the folder ") + missing + QStringLiteral(" does not exist.")},
    };
    for (const auto &folder : folders) {
        setPullFolder(description, folder.first);
        const int before = rig.device->shellCommands().size();
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("screenCap");
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(), folder.second)});
        QCOMPARE(shellCommandsSince(*rig.device, before), QStringList());
    }
    QCOMPARE(fileText(thesis), QStringLiteral("chapter one"));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Pictures")));

    // Every name a screenshot of the next seconds may take is the user's, and
    // a second screenshot is taken while the first one's pull is held up: each
    // goes beside the others under a name of its own.
    const QString shots = home + QStringLiteral("/shots");
    QVERIFY(QDir().mkpath(shots));
    setPullFolder(description, shots);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList mine;
    for (int s = 0; s <= 60; ++s) {
        mine << screenshotName(now.addSecs(s));
        rig.env->writeFile(shots + QLatin1Char('/') + mine.last(), "mine");
    }
    QVERIFY(rig.device->hold(QStringLiteral("/data/local/tmp/"), QStringLiteral("sync")));
    rig.device->whenHeld([&] {
        rig.run("screenCap");
        QVERIFY(rig.device->release());
    });
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("screenCap");

    QStringList added = QDir(shots).entryList(QDir::Files);
    for (const QString &file : mine)
        added.removeOne(file);
    QCOMPARE(added.size(), 2);
    QStringList named;
    for (const ShownDialog &box : answers.shown()) {
        QCOMPARE(box.icon, QMessageBox::Information);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^Screenshot (\\S+) copied to ") + QRegularExpression::escape(shots) + '$')
                .match(box.text);
        QVERIFY2(match.hasMatch(), qPrintable(box.text));
        named << match.captured(1);
    }
    named.sort();
    QCOMPARE(named, added);
    for (const QString &file : added) {
        QImage image;
        QVERIFY2(image.load(shots + QLatin1Char('/') + file, "PNG"), qPrintable(file));
    }
    for (const QString &file : mine)
        QCOMPARE(fileText(shots + QLatin1Char('/') + file), QStringLiteral("mine"));
    QCOMPARE(deviceScreenshots(rig.device->deviceRoot()), QStringList());
}

// Which setting stands for "sleep" depends on the Android version: a version
// that was not read stops the action before the dialog, on either shell.
void TstE2eDeviceOps::timersNeedTheAndroidVersion()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("androidtv11")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Box")), qPrintable(rig.failure));
    const EmulatedDevice::Extra old = rig.device->addDevice(QStringLiteral("old"));
    QVERIFY2(old.port, qPrintable(rig.device->error()));
    QVERIFY2(rig.connectRecord(QStringLiteral("Old box"), QString(), old.port), qPrintable(rig.failure));

    struct Case {
        const char *name;
        QString record;
        QString fault;    // "drop", "cut" or empty
        QString release;  // written to the device's property; empty: as it is
        QString box;      // empty: the dialog opens
        QString setting;  // read for "sleep" when the dialog opens
        QString version;  // the dialog's hidden version label
    };
    const QString sleep11 = QStringLiteral("settings get global stay_on_while_plugged_in");
    const QString sleep10 = QStringLiteral("settings get secure sleep_timeout");
    const QList<Case> cases{
        {"dropped connection", QStringLiteral("Box"), QStringLiteral("drop"), QString(),
         QStringLiteral("Cannot read the Android version of Box:\nerror: closed"), QString(), QString()},
        {"dropped connection, legacy shell", QStringLiteral("Old box"), QStringLiteral("drop"), QString(),
         QStringLiteral("Cannot read the Android version of Old box:\nerror: closed"), QString(), QString()},
        {"answer lost, legacy shell", QStringLiteral("Old box"), QStringLiteral("cut"), QString(),
         QStringLiteral("Cannot read the Android version of Old box: the device gave no answer."), QString(), QString()},
        {"12L", QStringLiteral("Box"), QString(), QStringLiteral("12L"), QString(), sleep11, QStringLiteral("12")},
        {"14 beta, legacy shell", QStringLiteral("Old box"), QString(), QStringLiteral("14 beta"), QString(), sleep11,
         QStringLiteral("14")},
        {"a name, no number", QStringLiteral("Box"), QString(), QStringLiteral("Tiramisu"),
         QStringLiteral("The Android version of Box is not a number: \"Tiramisu\"."), QString(), QString()},
        {"5.1.1, legacy shell", QStringLiteral("Old box"), QString(), QString(), QString(), sleep10, QStringLiteral("5")},
    };
    for (const Case &c : cases) {
        const bool legacy = c.record == QLatin1String("Old box");
        const QString serial = legacy ? old.serial : QString();
        const QString root = legacy ? old.deviceRoot : rig.device->deviceRoot();
        const QString property = root + QStringLiteral("/data/.emulator/prop/ro.build.version.release");
        const QString release = fileText(property);
        if (!c.release.isEmpty()) {
            QFile file(property);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.release.toUtf8());
        }
        if (c.fault == QLatin1String("drop"))
            QVERIFY(rig.device->setFaults({{QStringLiteral("drop_shell_after"), 0}}, serial));
        if (c.fault == QLatin1String("cut"))
            QVERIFY(rig.device->cutShell(QStringLiteral("getprop ro.build.version.release"), QString(), false, serial));
        const int row = rowOf(*rig.window, c.record);
        rig.window->deviceTable->setCurrentCell(row, 0);
        const QString recordFile = legacy ? old.recordFile : rig.device->recordFile();
        const int before = EmulatedDevice::shellCommandsIn(recordFile).size();

        QString version;
        ModalAnswerer answers;
        if (c.box.isEmpty()) {
            answers.expect(ModalAnswerer::run([&version](QWidget *dialog) {
                version = dialog->findChild<QLabel *>(QStringLiteral("androidLabel"))->text();
                QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), "click",
                                          Qt::QueuedConnection);
            }));
        } else {
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        }
        rig.run("pushTimers_clicked");

        const QStringList commands = EmulatedDevice::shellCommandsIn(recordFile).mid(before);
        if (c.box.isEmpty()) {
            QVERIFY2(answers.shown().size() == 1 && answers.shown().first().title == QLatin1String("Set timers"),
                     c.name);
            QCOMPARE(version, c.version);
            QVERIFY2(!commands.filter(c.setting).isEmpty(), qPrintable(commands.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(), c.box)});
            QVERIFY2(commands.filter(QStringLiteral("settings")).isEmpty(), c.name);
        }
        QVERIFY(rig.device->clearFaults() && rig.device->setFaults({{QStringLiteral("clear"), true}}, serial));
        {
            QFile file(property);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(release.toUtf8());
        }
        // A dropped connection is back a moment later.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QProcess probe;
                probe.start(rig.env->adbPath(), {QStringLiteral("-s"), legacy ? old.serial : rig.device->serial(),
                                                 QStringLiteral("shell"), QStringLiteral("echo"), QStringLiteral("back")});
                return probe.waitForFinished(30000) && probe.readAll().trimmed() == "back";
            },
            60000));
    }
}

// A connection that goes while "settings put" opens its store ends with no
// output and exit code 0 on either shell: that value was not written, and the
// box says so.
void TstE2eDeviceOps::timerWritesThatWereCut()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("androidtv11")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Box")), qPrintable(rig.failure));
    const EmulatedDevice::Extra old = rig.device->addDevice(QStringLiteral("old"));
    QVERIFY2(old.port, qPrintable(rig.device->error()));
    QVERIFY2(rig.connectRecord(QStringLiteral("Old box"), QString(), old.port), qPrintable(rig.failure));

    struct Case {
        QString record;
        QString cutSetting; // the store file the write is cut at
        QString keptSetting;
        QString writtenSetting;
        QString written;
        QString box;
    };
    const QList<Case> cases{
        {QStringLiteral("Box"), QStringLiteral("system/screen_off_timeout"),
         QStringLiteral("system/screen_off_timeout"), QStringLiteral("global/stay_on_while_plugged_in"),
         QStringLiteral("1"), QStringLiteral("Screensaver value not adjusted")},
        {QStringLiteral("Old box"), QStringLiteral("secure/sleep_timeout"), QStringLiteral("secure/sleep_timeout"),
         QStringLiteral("system/screen_off_timeout"), QStringLiteral("2147460000"),
         QStringLiteral("Sleep value not adjusted")},
    };
    for (const Case &c : cases) {
        const bool legacy = c.record == QLatin1String("Old box");
        const QString serial = legacy ? old.serial : QString();
        const QString settings = (legacy ? old.deviceRoot : rig.device->deviceRoot())
                                 + QStringLiteral("/data/.emulator/settings/");
        const QString kept = fileText(settings + c.keptSetting);
        QVERIFY(rig.device->cutShell(QStringLiteral("settings put"), QStringLiteral("/data/.emulator/settings/") + c.cutSetting,
                                     false, serial));
        rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, c.record), 0);

        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([](QWidget *dialog) {
            dialog->findChild<QRadioButton *>(QStringLiteral("sleepOff"))->click();
            dialog->findChild<QRadioButton *>(QStringLiteral("screenOff"))->click();
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                      Qt::QueuedConnection);
        }));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("pushTimers_clicked");

        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(), c.box)});
        QCOMPARE(fileText(settings + c.keptSetting), kept);
        QCOMPARE(fileText(settings + c.writtenSetting), c.written);
        QVERIFY(rig.device->setFaults({{QStringLiteral("clear"), true}}, serial));
    }
}

// OK on a slow box, and while its write waits Edit Timers again: a second run
// would write its values first and then see the first's writes land over
// them, so it is refused with a box until the first has finished.
void TstE2eDeviceOps::timersSetOnceAtATime()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("androidtv11")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Box")), qPrintable(rig.failure));
    const QString settings = rig.device->deviceRoot() + QStringLiteral("/data/.emulator/settings/");

    const auto choose = [](const char *screen) {
        return ModalAnswerer::run([screen](QWidget *dialog) {
            dialog->findChild<QRadioButton *>(QLatin1String(screen))->click();
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                      Qt::QueuedConnection);
        });
    };
    const EmulatedDevice::Extra other = rig.device->addDevice(QStringLiteral("androidtv11"));
    QVERIFY2(other.port, qPrintable(rig.device->error()));
    // Another box of the same model has a serial of its own.
    rig.env->writeFile(other.deviceRoot + QStringLiteral("/data/.emulator/prop/ro.serialno"), "EMUATVBOX0002");
    QVERIFY2(rig.connectRecord(QStringLiteral("Other box"), QString(), other.port), qPrintable(rig.failure));
    const int boxRow = rowOf(*rig.window, QStringLiteral("Box"));
    rig.window->deviceTable->setCurrentCell(boxRow, 0);
    {
        QVERIFY(rig.device->hold(QStringLiteral("settings put system screen_off_timeout")));
        rig.device->whenHeld([&] {
            rig.run("pushTimers_clicked");
            // Another device's timers are its own.
            rig.window->deviceTable->setCurrentCell(rowOf(*rig.window, QStringLiteral("Other box")), 0);
            rig.run("pushTimers_clicked");
            rig.window->deviceTable->setCurrentCell(boxRow, 0);
            QVERIFY(rig.device->release());
        });
        ModalAnswerer answers;
        answers.expect(choose("screenOff"));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        answers.expect(ModalAnswerer::run([](QWidget *dialog) {
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), "click",
                                      Qt::QueuedConnection);
        }));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("pushTimers_clicked");

        QCOMPARE(seenDialogs(answers),
                 (QStringList{QStringLiteral("sleepDialog: Set timers |  [Cancel,OK]"),
                              QStringLiteral("critical:  | The timers of Box are still being read or set by Edit Timers.\n"
                                             "Nothing was changed now; try again once that has finished. [OK]"),
                              QStringLiteral("sleepDialog: Set timers |  [Cancel,OK]"),
                              QStringLiteral("information:  | Sleep/Screensaver values adjusted [OK]")}));
        QCOMPARE(fileText(settings + QStringLiteral("system/screen_off_timeout")), QStringLiteral("2147460000"));
    }

    // Once it has finished, the timers open again and the new choice stays.
    ModalAnswerer again;
    again.expect(choose("screenOn"));
    again.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("pushTimers_clicked");
    QCOMPARE(shownBoxes(again), QStringList{boxLine(QMessageBox::Information, QString(),
                                                    QStringLiteral("Sleep/Screensaver values adjusted"))});
    QCOMPARE(fileText(settings + QStringLiteral("system/screen_off_timeout")), QStringLiteral("300000"));
}

QTEST_MAIN(TstE2eDeviceOps)
#include "tst_e2e_deviceops.moc"
