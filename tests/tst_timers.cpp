// Sleep and screensaver timers: version-dependent settings, presets and Cancel.
#include "deviceops/sleepDialog.h"
#include "deviceops/timers.h"
#include "deviceopschecks.h"
#include "modalanswerer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const TestDevice box{QStringLiteral("Shield"), QStringLiteral("192.168.1.50"), QStringLiteral("5555"), false, QString()};
const QString prefix = QStringLiteral("-s 192.168.1.50:5555");
// Each write proves it finished with a word the device echoes after it.
const QString proof = QStringLiteral(" && echo vantrel.step.finished");

// The device's answer to every write that went through (after the rules added before).
void answerWritesFinished(TestEnv &env)
{
    env.addRule(QStringLiteral("settings put .* && echo vantrel\\.step\\.finished$"),
                QStringLiteral("vantrel.step.finished\n"));
}

struct SeenTimers {
    QString title;
    QString sleepText;
    QString screenText;
    QString device;
    bool sleepOffChecked = false;
    bool sleepOnChecked = false;
};

// Notes what the dialog shows, types `sleepTyped` (when given) and presses `button`.
ModalAnswerer::Action readAndPress(SeenTimers &seen, const QString &button, const QString &sleepTyped = QString())
{
    return ModalAnswerer::run([&seen, button, sleepTyped](QWidget *dialog) {
        seen.title = dialog->windowTitle();
        seen.sleepText = dialog->findChild<QLineEdit *>(QStringLiteral("sleepEdit"))->text();
        seen.screenText = dialog->findChild<QLineEdit *>(QStringLiteral("screenEdit"))->text();
        seen.device = dialog->findChild<QLabel *>(QStringLiteral("deviceLabel"))->text();
        seen.sleepOffChecked = dialog->findChild<QRadioButton *>(QStringLiteral("sleepOff"))->isChecked();
        seen.sleepOnChecked = dialog->findChild<QRadioButton *>(QStringLiteral("sleepOn"))->isChecked();
        if (!sleepTyped.isEmpty()) {
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("sleepEdit"));
            field->selectAll();
            QTest::keyClicks(field, sleepTyped);
        }
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(button), "click", Qt::QueuedConnection);
    });
}

} // namespace

class TstTimers : public QObject
{
    Q_OBJECT

private slots:
    void readAndWriteByVersion_data();
    void readAndWriteByVersion();
    void androidReleaseRead_data();
    void androidReleaseRead();
    void cancelWritesNothing();
    void typedValueIsWritten();
    void failedWritesAreNotReportedAdjusted_data();
    void failedWritesAreNotReportedAdjusted();
    void radioPresets_data();
    void radioPresets();
    void labelsCentred();
    void nothingClippedInProgramLook();
};

void TstTimers::readAndWriteByVersion_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("sleepOutput");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("sleepValue");
    QTest::addColumn<bool>("sleepOff");

    QTest::newRow("10") << "10" << "1200000\r\n" << "secure sleep_timeout" << "1200000" << false;
    QTest::newRow("10, sleep off") << "10" << "0\n" << "secure sleep_timeout" << "0" << true;
    QTest::newRow("11, stay on 1") << "11" << "1\r\n" << "global stay_on_while_plugged_in" << "1" << true;
    QTest::newRow("13, stay on 0") << "13" << "\n 0 \n" << "global stay_on_while_plugged_in" << "0" << false;
    QTest::newRow("dotted release") << "7.1.2" << "0" << "secure sleep_timeout" << "0" << true;
    // Never sleeps: shown with its sign, with the choice that means it.
    QTest::newRow("never, -1") << "10" << "-1\n" << "secure sleep_timeout" << "-1" << true;
}

void TstTimers::readAndWriteByVersion()
{
    QFETCH(QString, release);
    QFETCH(QString, sleepOutput);
    QFETCH(QString, setting);
    QFETCH(QString, sleepValue);
    QFETCH(bool, sleepOff);

    TestEnv env;
    MainWindow window;
    connectDevice(window, box);
    env.addRule(QStringLiteral("getprop ro.build.version.release"), release + "\n");
    env.addRule(QStringLiteral("settings get ") + setting, sleepOutput);
    env.addRule(QStringLiteral("settings get system screen_off_timeout"), QStringLiteral("600000\r\n"));
    answerWritesFinished(env);
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    SeenTimers seen;
    ModalAnswerer answers;
    answers.expect(readAndPress(seen, QStringLiteral("okButton")));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "pushTimers_clicked", Qt::DirectConnection);

    QCOMPARE(seen.title, QStringLiteral("Set timers"));
    QCOMPARE(seen.device, QStringLiteral("Shield"));
    QCOMPARE(seen.sleepText, sleepValue);
    QCOMPARE(seen.screenText, QStringLiteral("600000"));
    QCOMPARE(seen.sleepOffChecked, sleepOff);
    QCOMPARE(seen.sleepOnChecked, !sleepOff);

    QCOMPARE(env.adbCommands(), QStringList({prefix + " shell getprop ro.build.version.release",
                                             prefix + " shell getprop ro.serialno",
                                             prefix + " shell settings get " + setting,
                                             prefix + " shell settings get system screen_off_timeout",
                                             prefix + " shell settings put " + setting + " '"
                                                 + cleanSettingValue(sleepOutput) + "'" + proof,
                                             prefix + " shell settings put system screen_off_timeout '600000'" + proof}));
    QCOMPARE(answers.shown().size(), 2);
    const ShownDialog done = answers.shown().at(1);
    QCOMPARE(done.icon, QMessageBox::Information);
    QCOMPARE(done.title, QString());
    QCOMPARE(done.text, QStringLiteral("Sleep/Screensaver values adjusted"));
    QCOMPARE(done.buttons, QStringList{"OK"});
    QCOMPARE(env.logLines(), logBefore);
}

void TstTimers::androidReleaseRead_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("exitedOk");
    QTest::addColumn<int>("version");    // -1: not known
    QTest::addColumn<QString>("problem");

    QTest::newRow("11") << "11\r\n" << true << 11 << "";
    QTest::newRow("12L") << "12L\n" << true << 12 << "";
    QTest::newRow("14 beta") << "14 beta\n" << true << 14 << "";
    QTest::newRow("dotted") << "8.1.0\n" << true << 8 << "";
    QTest::newRow("adb failed") << "error: closed\n" << false << -1 << "Cannot read the Android version of Box:\nerror: closed";
    QTest::newRow("error line, exit code 0") << "error: device offline\n" << true << -1
                                             << "Cannot read the Android version of Box:\nerror: device offline";
    QTest::newRow("exit code 1, nothing printed") << "" << false << -1 << "Cannot read the Android version of Box.";
    QTest::newRow("no answer") << "" << true << -1 << "Cannot read the Android version of Box: the device gave no answer.";
    QTest::newRow("no number") << "Tiramisu\n" << true << -1
                               << "The Android version of Box is not a number: \"Tiramisu\".";
}

void TstTimers::androidReleaseRead()
{
    QFETCH(QString, output);
    QFETCH(bool, exitedOk);
    QFETCH(int, version);
    QFETCH(QString, problem);
    const AndroidRelease release = readAndroidRelease(output, exitedOk, QStringLiteral("Box"));
    QCOMPARE(release.known, version >= 0);
    if (version >= 0)
        QCOMPARE(release.version, version);
    QCOMPARE(release.problem, problem);
}

void TstTimers::cancelWritesNothing()
{
    TestEnv env;
    MainWindow window;
    connectDevice(window, box);
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("12\n"));
    env.clearAdbRuns();

    SeenTimers seen;
    ModalAnswerer answers;
    answers.expect(readAndPress(seen, QStringLiteral("cancelButton")));
    QMetaObject::invokeMethod(&window, "pushTimers_clicked", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QVERIFY(adbCommandsWith(env, QStringLiteral("settings put")).isEmpty());
    QCOMPARE(adbCommandsWith(env, QStringLiteral("settings get")).size(), 2);
}

void TstTimers::typedValueIsWritten()
{
    TestEnv env;
    MainWindow window;
    connectDevice(window, box);
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("10\n"));
    env.addRule(QStringLiteral("settings get secure sleep_timeout"), QStringLiteral("-1\n"));
    env.addRule(QStringLiteral("settings get system screen_off_timeout"), QStringLiteral("600000\n"));
    answerWritesFinished(env);
    env.clearAdbRuns();

    SeenTimers seen;
    ModalAnswerer answers;
    answers.expect(readAndPress(seen, QStringLiteral("okButton"), QStringLiteral("5000")));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "pushTimers_clicked", Qt::DirectConnection);

    // The device's -1 showed as it is; the user's value replaces it.
    QCOMPARE(seen.sleepText, QStringLiteral("-1"));
    QCOMPARE(adbCommandsWith(env, QStringLiteral("settings put secure")),
             QStringList{prefix + " shell settings put secure sleep_timeout '5000'" + proof});
    QCOMPARE(answers.shown().at(1).text, QStringLiteral("Sleep/Screensaver values adjusted"));
}

void TstTimers::failedWritesAreNotReportedAdjusted_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("exitCodes");  // false: a shell that gives 0 for everything
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("written");

    const QString sleepPut = QStringLiteral("settings put secure sleep_timeout");
    const QString screenPut = QStringLiteral("settings put system screen_off_timeout");
    for (const bool exitCodes : {true, false}) {
        const char *shell = exitCodes ? "" : ", no exit codes";
        QTest::addRow("no sleep value%s", shell) << "empty" << exitCodes << "Sleep value not adjusted"
                                                 << QStringList{screenPut + " '600000'"};
        QTest::addRow("no value at all%s", shell) << "both empty" << exitCodes << "Sleep/Screensaver values not adjusted"
                                                  << QStringList();
        QTest::addRow("sleep write refused%s", shell) << "refused" << exitCodes << "Sleep value not adjusted"
                                                      << QStringList{sleepPut + " '1200000'", screenPut + " '600000'"};
        QTest::addRow("connection dropped%s", shell) << "dropped" << exitCodes << "Sleep/Screensaver values not adjusted"
                                                     << QStringList{sleepPut + " '1200000'", screenPut + " '600000'"};
    }
    // The crashed run ends before the fake adb records it.
    QTest::newRow("screensaver write crashes") << "crash" << true << "Screensaver value not adjusted"
                                               << QStringList{sleepPut + " '1200000'"};
    QTest::newRow("adb cannot run") << "no adb" << true << "Sleep/Screensaver values not adjusted" << QStringList();
}

void TstTimers::failedWritesAreNotReportedAdjusted()
{
    QFETCH(QString, fault);
    QFETCH(bool, exitCodes);
    QFETCH(QString, text);
    QFETCH(QStringList, written);

    TestEnv env;
    MainWindow window;
    connectDevice(window, box);
    env.addRule(QStringLiteral("getprop ro.build.version.release"), QStringLiteral("10\n"));
    env.addRule(QStringLiteral("settings get secure sleep_timeout"),
                fault.contains(QLatin1String("empty")) ? QStringLiteral("null\n") : QStringLiteral("1200000\n"));
    env.addRule(QStringLiteral("settings get system screen_off_timeout"),
                fault == QLatin1String("both empty") ? QStringLiteral("null\n") : QStringLiteral("600000\n"));
    if (fault == QLatin1String("refused")) {
        answerWithError(env, QStringLiteral("settings put secure sleep_timeout"),
                        QStringLiteral("Security exception: Permission denial: writing to settings requires:"
                                       "android.permission.WRITE_SECURE_SETTINGS\n"),
                        255, exitCodes);
    } else if (fault == QLatin1String("dropped")) {
        answerWithError(env, QStringLiteral("settings put secure sleep_timeout"), QStringLiteral("error: closed\n"), 1,
                        exitCodes);
        answerWithError(env, QStringLiteral("settings put system screen_off_timeout"),
                        QStringLiteral("error: device offline\n"), 1, exitCodes);
    } else if (fault == QLatin1String("crash")) {
        env.wrapFakeAdb(R"(case "$*" in *"put system screen_off_timeout"*) kill -SEGV $$ ;; esac)");
    }
    answerWritesFinished(env);
    env.clearAdbRuns();

    SeenTimers seen;
    ModalAnswerer answers;
    if (fault == QLatin1String("no adb")) {
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            QFile::remove(env.adbPath());
            readAndPress(seen, QStringLiteral("okButton"))(dialog);
        }));
    } else {
        answers.expect(readAndPress(seen, QStringLiteral("okButton")));
    }
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "pushTimers_clicked", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 2);
    const ShownDialog shown = answers.shown().at(1);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.title, QString());
    QCOMPARE(shown.text, text);
    QCOMPARE(env.logLines().last(), text);
    // Every value there is goes to the device, whatever became of the other.
    QStringList sent;
    for (QString command : adbCommandsWith(env, QStringLiteral("settings put"))) {
        QVERIFY2(command.endsWith(proof), qPrintable(command));
        command.chop(proof.size());
        sent << command.mid(prefix.size() + 7);
    }
    QCOMPARE(sent, written);
}

void TstTimers::radioPresets_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    QTest::newRow("sleep on, 9") << "9" << "sleepOn" << "sleepEdit" << "1200000";
    QTest::newRow("sleep off, 9") << "9" << "sleepOff" << "sleepEdit" << "0";
    QTest::newRow("sleep on, 12") << "12" << "sleepOn" << "sleepEdit" << "0";
    QTest::newRow("sleep off, 12") << "12" << "sleepOff" << "sleepEdit" << "1";
    QTest::newRow("sleep on, dotted") << "0" << "sleepOn" << "sleepEdit" << "1200000";
    QTest::newRow("screensaver off") << "12" << "screenOff" << "screenEdit" << "2147460000";
    QTest::newRow("screensaver on") << "9" << "screenOn" << "screenEdit" << "300000";
}

void TstTimers::radioPresets()
{
    QFETCH(QString, version);
    QFETCH(QString, radio);
    QFETCH(QString, field);
    QFETCH(QString, value);

    TestEnv env;
    sleepDialog dialog;
    dialog.setSleepValue(QStringLiteral("Current: 55"));
    dialog.setScreenValue(QStringLiteral("Current: 66"));
    dialog.setAndroidVersion(version);
    dialog.show();

    auto *button = dialog.findChild<QRadioButton *>(radio);
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(dialog.findChild<QLineEdit *>(field)->text(), value);
    QVERIFY(button->isChecked());
    const QString pair = radio.startsWith(QLatin1String("screen")) ? (radio == "screenOn" ? "screenOff" : "screenOn")
                                                                  : (radio == "sleepOn" ? "sleepOff" : "sleepOn");
    QVERIFY(!dialog.findChild<QRadioButton *>(pair)->isChecked());
    QCOMPARE(field == "sleepEdit" ? dialog.getSleepValue() : dialog.getScreenValue(), value);
}

void TstTimers::labelsCentred()
{
    TestEnv env;
    sleepDialog dialog;
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("title"));
    auto *device = dialog.findChild<QLabel *>(QStringLiteral("deviceLabel"));
    QCOMPARE(title->y(), 10);
    QCOMPARE(title->x(), (450 - title->width()) / 2);
    QCOMPARE(device->y(), 30);

    dialog.setDeviceName(QStringLiteral("Living room streaming box upstairs"));
    QVERIFY(device->width() >= device->sizeHint().width());
    QCOMPARE(device->x(), (450 - device->width()) / 2);
    QCOMPARE(dialog.minimumSize(), QSize(450, 300));
    QCOMPARE(dialog.maximumSize(), QSize(450, 300));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("androidLabel"))->geometry(), QRect(180, 490, 46, 16));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("sleepEdit"))->inputMask(), QStringLiteral("#9999999999"));
}

void TstTimers::nothingClippedInProgramLook()
{
    ProgramLook look;
    sleepDialog dialog;
    dialog.setDeviceName(QStringLiteral("Living room streaming box"));
    dialog.show();
    QCOMPARE(clippedWidgets(&dialog).join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(TstTimers)
#include "tst_timers.moc"
