// Quest headset settings: the value table, the text-field rules, the battery
// texts, the settings file and the dialog.
#include "deviceops/oculusDialog.h"
#include "deviceops/quest.h"
#include "deviceopschecks.h"
#include "modalanswerer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Common start of every property command; each expected setprop line is sp plus the property name
// and value. Commands are compared without the device prefix, which appears only in adbCommands
// and the log.
const QString sp = QStringLiteral(" shell setprop debug.oculus.");
// Its address reappears in prefix with port 5555, as every headset command is addressed.
const TestDevice headset{QStringLiteral("Quest 2"), QStringLiteral("192.168.1.60"), QString(), false, QString()};
const QString prefix = QStringLiteral("-s 192.168.1.60:5555");
// Each apply command proves it finished with a word the device echoes after it.
const QString proof = QStringLiteral(" && echo vantrel.step.finished");
// What the device echoes back for the proof, line end included.
const QString finished = QStringLiteral("vantrel.step.finished\n");

// The device's answer to every apply command that went through (after the rules added before).
void answerAppliedFinished(TestEnv &env)
{
    // A regular expression: the dots are escaped and $ anchors it to the end, so only command
    // lines ending with the proof get the finish word.
    env.addRule(QStringLiteral(" && echo vantrel\\.step\\.finished$"), finished);
}

// A typed text as the command line carries it: one runner argument holding one
// single-quoted shell word.
QString word(const QString &text)
{
    // word("-5") gives "'-5'" wrapped in double quotes; the adbCommands list shows only '-5',
    // while the log keeps the double quotes around it.
    return "\"'" + text + "'\"";
}

// Starts from questDefaults and overlays the given keys, so a row names only what it changes; keys
// the defaults lack are added as well.
QJsonObject withValues(const QJsonObject &values)
{
    QJsonObject settings = questDefaults();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

// What the dialog showed when it opened, read before any control is set.
struct SeenQuest {
    QString title;
    QString battery;
    // Starts at -2, a value no QComboBox reports (its lowest is -1), so a dialog that was never
    // read stays recognisable.
    int power = -2;
    QString fovin;
};

// Reads the dialog, sets a few controls and presses a button.
ModalAnswerer::Action fillAndPress(SeenQuest &seen, const QString &button,
                                   const QMap<QString, QVariant> &controls = {})
{
    // seen is captured by reference and must outlive the run; button and controls are copied
    // because the action runs later, when the dialog opens.
    return ModalAnswerer::run([&seen, button, controls](QWidget *dialog) {
        seen.title = dialog->findChild<QLabel *>(QStringLiteral("title"))->text();
        seen.battery = dialog->findChild<QLabel *>(QStringLiteral("battery1Label"))->text();
        seen.power = dialog->findChild<QComboBox *>(QStringLiteral("powerBox"))->currentIndex();
        seen.fovin = dialog->findChild<QLineEdit *>(QStringLiteral("fovin"))->text();
        // Each control name is tried first as a combo box, set by index, then as a line edit, set
        // to the text.
        for (auto it = controls.begin(); it != controls.end(); ++it) {
            if (auto *box = dialog->findChild<QComboBox *>(it.key()))
                box->setCurrentIndex(it.value().toInt());
            else
                dialog->findChild<QLineEdit *>(it.key())->setText(it.value().toString());
        }
        // Queued, so the press comes from the event loop after the dialog has been read and
        // filled.
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(button), "click", Qt::QueuedConnection);
    });
}

// Headset at 85 and controllers at right 57 and left 60; the CompanionService answer is what
// notAQuest leaves out to make the device count as no headset.
void answerAsQuest(TestEnv &env)
{
    env.addRule(QStringLiteral("dumpsys CompanionService"), QStringLiteral("  Battery: 85\n"));
    env.addRule(QStringLiteral("dumpsys OVRRemoteService"),
                QStringLiteral("Right Battery: 57%\nLeft Battery: 60%\n"));
}

} // namespace

class TstQuest : public QObject
{
    Q_OBJECT

private slots:
    void boxIndexes_data();
    void boxIndexes();
    void textFields_data();
    void textFields();
    void allCommandsInOrder();
    void valuesNotSentAsChosen_data();
    void valuesNotSentAsChosen();
    void batteryTexts_data();
    void batteryTexts();
    void storedSettingsRead();
    void okAppliesLogsAndSaves();
    void notAdjustedValuesNamed_data();
    void notAdjustedValuesNamed();
    void questCommandJudged_data();
    void questCommandJudged();
    void answerLostWithTheConnection_data();
    void answerLostWithTheConnection();
    void okSaveAndCancelDecideWhatIsKept_data();
    void okSaveAndCancelDecideWhatIsKept();
    void damagedFileKeptBeforeSave_data();
    void damagedFileKeptBeforeSave();
    void notAQuest_data();
    void notAQuest();
    void dialogForm();
    void enterAndCloseReject();
    void nothingClippedInProgramLook();
};

// Builds rows from a table mapping each box key to the commands of each item after "Choose".
void TstQuest::boxIndexes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("commands");

    // ratecap, exper and fovlevel send 1 for their first item and 0 for the second, the reverse of
    // guardian and chromatic; each dynamicfov level first turns dynamic foveation off.
    const QMap<QString, QList<QStringList>> table = {
        {"proximity",
         {{" shell am broadcast -a com.oculus.vrpowermanager.prox_close"},
          {" shell am broadcast -a com.oculus.vrpowermanager.automation_disable"}}},
        {"guardian", {{sp + "guardian_pause 0"}, {sp + "guardian_pause 1"}}},
        {"power",
         {{" shell svc power stayon false"}, {" shell svc power stayon true"}, {" shell svc power stayon usb"},
          {" shell svc power stayon ac"}, {" shell svc power stayon wireless"}}},
        {"refresh", {{sp + "refreshrate 72"}, {sp + "refreshrate 90"}, {sp + "refreshrate 120"}}},
        {"cpu", {{sp + "cpuLevel 0"}, {sp + "cpuLevel 1"}, {sp + "cpuLevel 2"}, {sp + "cpuLevel 3"}, {sp + "cpuLevel 4"}}},
        {"gpu", {{sp + "gpuLevel 0"}, {sp + "gpuLevel 1"}, {sp + "gpuLevel 2"}, {sp + "gpuLevel 3"}, {sp + "gpuLevel 4"}}},
        {"chromatic", {{sp + "forceChroma 0"}, {sp + "forceChroma 1"}}},
        {"ratecap", {{sp + "fullRateCapture 1"}, {sp + "fullRateCapture 0"}}},
        {"exper", {{sp + "experimentalEnabled 1"}, {sp + "experimentalEnabled 0"}}},
        {"fovlevel", {{sp + "foveation.dynamic 1"}, {sp + "foveation.dynamic 0"}}},
        {"dynamicfov",
         {{sp + "foveation.dynamic 0", sp + "foveation.level 0"},
          {sp + "foveation.dynamic 0", sp + "foveation.level 1"},
          {sp + "foveation.dynamic 0", sp + "foveation.level 2"},
          {sp + "foveation.dynamic 0", sp + "foveation.level 3"},
          {sp + "foveation.dynamic 0", sp + "foveation.level 4"}}},
        {"texture",
         {{sp + "textureWidth 1536", sp + "textureHeight 1690"}, {sp + "textureWidth 1440", sp + "textureHeight 1584"}}},
        {"recording",
         {{sp + "capture.width 852", sp + "capture.height 480"},
          {sp + "capture.width 1280", sp + "capture.height 720"},
          {sp + "capture.width 1920", sp + "capture.height 1080"},
          {sp + "capture.width 1024", sp + "capture.height 1024"}}},
    };
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Index 0 is "Choose" and sends nothing.
        QTest::addRow("%s Choose", qPrintable(it.key())) << it.key() << 0 << QStringList();
        for (int i = 0; i < it.value().size(); ++i)
            QTest::addRow("%s %d", qPrintable(it.key()), i + 1) << it.key() << i + 1 << it.value().at(i);
        // One past the last item, and -1, both send nothing, so an out-of-range stored index never
        // reaches the device.
        QTest::addRow("%s past the items", qPrintable(it.key())) << it.key() << int(it.value().size() + 1) << QStringList();
        QTest::addRow("%s no current item", qPrintable(it.key())) << it.key() << -1 << QStringList();
    }
}

void TstQuest::boxIndexes()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(QStringList, commands);
    // The key is inserted as an int; only that one value differs from the defaults.
    QCOMPARE(questCommands(withValues({{key, index}})), commands);
}

void TstQuest::textFields_data()
{
    QTest::addColumn<QJsonObject>("values");
    QTest::addColumn<QStringList>("commands");

    // "0" is sent but "00" is not: a text that reads as 0 has to be written as "0".
    QTest::newRow("inward 0") << QJsonObject{{"fovin", "0"}} << QStringList{sp + "eyeFovInward  " + word("0")};
    QTest::newRow("inward 00") << QJsonObject{{"fovin", "00"}} << QStringList();
    QTest::newRow("inward abc") << QJsonObject{{"fovin", "abc"}} << QStringList();
    QTest::newRow("inward empty") << QJsonObject{{"fovin", ""}} << QStringList();
    QTest::newRow("inward -5") << QJsonObject{{"fovin", "-5"}} << QStringList{sp + "eyeFovInward  " + word("-5")};
    // Sent as the number it was read as: quoted, the blanks would reach the property.
    QTest::newRow("blanks around digits") << QJsonObject{{"fovup", " 40 "}} << QStringList{sp + "eyeFovUp  " + word("40")};
    QTest::newRow("custom size with blanks")
        << QJsonObject{{"customTextureWidth", "1800 "}, {"customTextureHeight", " 1900"}}
        << QStringList{sp + "textureWidth " + word("1800"), sp + "textureHeight " + word("1900")};
    // "5;reboot" is not a whole number, so nothing at all is sent for it.
    QTest::newRow("shell characters are no number") << QJsonObject{{"fovdown", "5;reboot"}} << QStringList();
    QTest::newRow("bitrate") << QJsonObject{{"custombitrate", "25000000"}}
                             << QStringList{sp + "capture.bitrate " + word("25000000")};
    // A width without its height falls back to the box: texture 1 sends 1536 by 1690.
    QTest::newRow("texture width only falls back to the box")
        << QJsonObject{{"customTextureWidth", "1800"}, {"texture", 1}}
        << QStringList{sp + "textureWidth 1536", sp + "textureHeight 1690"};
    QTest::newRow("texture both custom, box ignored")
        << QJsonObject{{"customTextureWidth", "1800"}, {"customTextureHeight", "1900"}, {"texture", 2}}
        << QStringList{sp + "textureWidth " + word("1800"), sp + "textureHeight " + word("1900")};
    // A width of 0 counts as no custom size, the height alone sends nothing, and recording stays
    // at 0, so no box takes over.
    QTest::newRow("custom size 0 does not count")
        << QJsonObject{{"customCaptureWidth", "0"}, {"customCaptureHeight", "720"}} << QStringList();
    QTest::newRow("capture both custom, box ignored")
        << QJsonObject{{"customCaptureWidth", "1600"}, {"customCaptureHeight", "900"}, {"recording", 3}}
        << QStringList{sp + "capture.width " + word("1600"), sp + "capture.height " + word("900")};
}

void TstQuest::textFields()
{
    QFETCH(QJsonObject, values);
    QFETCH(QStringList, commands);
    QCOMPARE(questCommands(withValues(values)), commands);
}

// The order is fixed by the code, not by the object's keys (a QJsonObject iterates
// alphabetically): the four field-of-view fields, bitrate, texture size, capture size, then
// proximity, guardian, power, refresh, cpu, gpu, chromatic, ratecap, exper, fovlevel and
// dynamicfov.
void TstQuest::allCommandsInOrder()
{
    const QJsonObject all = withValues({{"fovin", "1"}, {"fovout", "2"}, {"fovup", "3"}, {"fovdown", "4"},
                                        {"custombitrate", "5"}, {"texture", 1}, {"recording", 2}, {"proximity", 1},
                                        {"guardian", 2}, {"power", 3}, {"refresh", 2}, {"cpu", 5}, {"gpu", 1},
                                        {"chromatic", 1}, {"ratecap", 2}, {"exper", 1}, {"fovlevel", 1},
                                        {"dynamicfov", 3}});
    // Box indexes are one past the value: cpu 5 sends cpuLevel 4, gpu 1 sends gpuLevel 0, refresh
    // 2 sends 90, dynamicfov 3 sends level 2.
    QCOMPARE(questCommands(all),
             QStringList({sp + "eyeFovInward  " + word("1"), sp + "eyeFovOutward  " + word("2"), sp + "eyeFovUp  " + word("3"),
                          sp + "eyeFovDown  " + word("4"), sp + "capture.bitrate " + word("5"), sp + "textureWidth 1536",
                          sp + "textureHeight 1690", sp + "capture.width 1280", sp + "capture.height 720",
                          " shell am broadcast -a com.oculus.vrpowermanager.prox_close", sp + "guardian_pause 1",
                          " shell svc power stayon usb", sp + "refreshrate 90", sp + "cpuLevel 4", sp + "gpuLevel 0",
                          sp + "forceChroma 0", sp + "fullRateCapture 0", sp + "experimentalEnabled 1",
                          sp + "foveation.dynamic 1", sp + "foveation.dynamic 0", sp + "foveation.level 2"}));
}

// questNotAsChosen gives one note for each value the user set that is not sent, or is sent other
// than set, in command order.
void TstQuest::valuesNotSentAsChosen_data()
{
    QTest::addColumn<QJsonObject>("values");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("nothing chosen") << QJsonObject() << QStringList();
    QTest::newRow("all sent as chosen")
        << QJsonObject{{"fovin", "0"}, {"fovup", " 40 "}, {"customTextureWidth", "1800"}, {"customTextureHeight", "1900"},
                       {"recording", 2}, {"fovlevel", 2}, {"dynamicfov", 3}}
        << QStringList();
    // "95.5" is not a whole number and is not sent.
    QTest::newRow("a field of view with a fraction")
        << QJsonObject{{"fovup", "95.5"}} << QStringList{"Field of View Up: not sent, \"95.5\" is not a whole number."};
    QTest::newRow("00 and a bitrate that is no number")
        << QJsonObject{{"fovin", "00"}, {"custombitrate", "abc"}}
        << QStringList{"Field of View Inward: not sent, \"00\" reads as no value (0 is sent as \"0\").",
                       "Capture Bitrate: not sent, \"abc\" is not a whole number."};
    QTest::newRow("a width without its height")
        << QJsonObject{{"customTextureWidth", "1800"}, {"texture", 1}}
        << QStringList{"Texture Width: not sent without a Texture Height to go with it."};
    QTest::newRow("a capture size of 0")
        << QJsonObject{{"customCaptureWidth", "0"}, {"customCaptureHeight", "720"}}
        << QStringList{"Capture Width: not sent, 0 is no size.",
                       "Capture Height: not sent without a Capture Width to go with it."};
    QTest::newRow("custom sizes in place of the boxes")
        << QJsonObject{{"customTextureWidth", "1800"}, {"customTextureHeight", "1900"}, {"texture", 2},
                       {"customCaptureWidth", "1600"}, {"customCaptureHeight", "900"}, {"recording", 3}}
        << QStringList{"Texture resolution: not sent, Texture Width and Texture Height take its place.",
                       "Capture resolution: not sent, Capture Width and Capture Height take its place."};
    // fovlevel 1 turns dynamic foveation on, but dynamicfov 4 sends foveation.dynamic 0 after it,
    // so the note says it was replaced; with fovlevel 2, as in the second row, there is nothing to
    // replace.
    QTest::newRow("dynamic foveation on, then a fixed level")
        << QJsonObject{{"fovlevel", 1}, {"dynamicfov", 4}}
        << QStringList{"Dynamic Foveation: replaced by Foveation level, which turns it off."};
    QTest::newRow("dynamic foveation on alone") << QJsonObject{{"fovlevel", 1}} << QStringList();
}

void TstQuest::valuesNotSentAsChosen()
{
    QFETCH(QJsonObject, values);
    QFETCH(QStringList, notes);
    QCOMPARE(questNotAsChosen(withValues(values)), notes);
}

void TstQuest::batteryTexts_data()
{
    QTest::addColumn<QString>("headsetReport");
    QTest::addColumn<QString>("controllerReport");
    QTest::addColumn<QString>("text");

    // The headset level follows the colon; the controllers come from the Right and Left lines, and
    // the unlabeled third line of 10% is left out.
    QTest::newRow("two controllers") << "  Battery: 85" << "Right: Battery: 57%\nLeft: Battery: 60%\nBattery: 10%"
                                     << "Headset:85%  Controllers: L 60% R 57%";
    // A single unlabeled reading lands on R and L stays empty, yet the percent signs are always
    // written.
    QTest::newRow("one controller") << "Battery: 85\n" << "Battery:57%" << "Headset:85%  Controllers: L % R 57%";
    QTest::newRow("no controller") << "Battery: 85" << "Battery: none" << "Headset:85%  Controllers: L % R %";
    // A level that already ends with a percent sign does not get a second one.
    QTest::newRow("headset level with its percent sign")
        << "  Headset Battery: 84%\n" << "" << "Headset:84%  Controllers: L % R %";
    QTest::newRow("headset without colon") << "no battery here" << "" << "Headset:%  Controllers: L % R %";
}

void TstQuest::batteryTexts()
{
    QFETCH(QString, headsetReport);
    QFETCH(QString, controllerReport);
    QFETCH(QString, text);
    QCOMPARE(questBatteryText(headsetReport, controllerReport), text);
}

// questSettings keeps exactly 22 known keys, whatever the input holds.
void TstQuest::storedSettingsRead()
{
    const QJsonObject stored{{"power", "2"}, {"cpu", 3}, {"fovin", 7}, {"fovup", "12"}, {"unknown", 1}};
    const QJsonObject settings = questSettings(stored);
    QCOMPARE(settings.size(), 22);
    // Box keys need a number: the text "2" for power becomes 0, while the number 3 for cpu is
    // kept.
    QCOMPARE(settings.value("power"), QJsonValue(0));
    QCOMPARE(settings.value("cpu"), QJsonValue(3));
    // Field keys need text: the number 7 for fovin becomes empty, while the text "12" for fovup is
    // kept.
    QCOMPARE(settings.value("fovin"), QJsonValue(QString()));
    QCOMPARE(settings.value("fovup"), QJsonValue("12"));
    QVERIFY(!settings.contains("unknown"));
    // Compared as a list in alphabetical order, as QJsonObject::keys returns them.
    QCOMPARE(settings.keys(),
             QStringList({"chromatic", "cpu", "customCaptureHeight", "customCaptureWidth", "customTextureHeight",
                          "customTextureWidth", "custombitrate", "dynamicfov", "exper", "fovdown", "fovin",
                          "fovlevel", "fovout", "fovup", "gpu", "guardian", "power", "proximity", "ratecap",
                          "recording", "refresh", "texture"}));
}

void TstQuest::okAppliesLogsAndSaves()
{
    TestEnv env;
    MainWindow window;
    connectDevice(window, headset);
    answerAsQuest(env);
    // setprop prints nothing when it set the property.
    env.addRule(QStringLiteral("refreshrate"), QStringLiteral("set"));
    answerAppliedFinished(env);
    // Cleared after connecting, so adbCommands holds only what this dialog run sends; logBefore
    // does the same for the log.
    env.clearAdbRuns();
    const int logBefore = env.logLines().size();

    SeenQuest seen;
    ModalAnswerer answers;
    // refreshBox 3 is 120, and resolutionBox 3 is the recording size 1920 by 1080, saved under
    // "recording".
    answers.expect(fillAndPress(seen, QStringLiteral("okButton"),
                                {{"refreshBox", 3}, {"fovin", "-5"}, {"resolutionBox", 3}}));
    // The second modal is the result box, answered with Ok.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection);

    QCOMPARE(seen.title, QStringLiteral("Quest Headset"));
    QCOMPARE(seen.battery, QStringLiteral("Batteries: Headset:85%  Controllers: L 60% R 57%"));
    // No quest.json yet, so the dialog shows the defaults.
    QCOMPARE(seen.power, 0);
    // Serial and both battery readings first, then the three chosen values in command order: field
    // of view, capture size, refresh rate.
    QCOMPARE(env.adbCommands(),
             QStringList({prefix + " shell getprop ro.serialno",
                          prefix + " shell dumpsys CompanionService | grep Battery",
                          prefix + " shell dumpsys OVRRemoteService | grep Battery",
                          prefix + " shell setprop debug.oculus.eyeFovInward '-5'" + proof,
                          prefix + " shell setprop debug.oculus.capture.width 1920" + proof,
                          prefix + " shell setprop debug.oculus.capture.height 1080" + proof,
                          prefix + " shell setprop debug.oculus.refreshrate 120" + proof}));

    QCOMPARE(answers.shown().size(), 2);
    const ShownDialog done = answers.shown().at(1);
    // The result box is critical, with no title, and names only the refresh rate.
    QCOMPARE(done.icon, QMessageBox::Critical);
    QCOMPARE(done.title, QString());
    QCOMPARE(done.text, QStringLiteral("Values not adjusted: Refresh rate. See log.\n\nThe others were adjusted. These "
                                       "changes are not persistent. Reboot headset to return values to default."));

    const QString adb = env.adbPath() + " " + prefix;
    const QStringList log = env.logLines().mid(logBefore);
    // Each command, then what it printed: the finish word and its line end, or "set".
    QCOMPARE(log.size(), 12);
    QCOMPARE(log.at(0), adb + " shell setprop debug.oculus.eyeFovInward  \"'-5'\"" + proof);
    QCOMPARE(log.mid(1, 2), (QStringList{finished.trimmed(), QString()}));
    QCOMPARE(log.at(9), adb + " shell setprop debug.oculus.refreshrate 120" + proof);
    QCOMPARE(log.at(10), QStringLiteral("set"));
    QCOMPARE(log.at(11), QStringLiteral("Values not adjusted: Refresh rate. See log."));

    // The choices are saved in full, the failed refresh rate included.
    const QJsonObject saved = env.readJson(env.settingsDir() + QStringLiteral("quest.json"));
    QCOMPARE(saved.size(), 22);
    QCOMPARE(saved.value("refresh"), QJsonValue(3));
    QCOMPARE(saved.value("recording"), QJsonValue(3));
    QCOMPARE(saved.value("fovin"), QJsonValue("-5"));
}

// Each fault runs twice: with a shell that reports exit codes and with one that reports 0 for
// every command.
void TstQuest::notAdjustedValuesNamed_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("exitCodes");  // false: a shell that gives 0 for everything
    QTest::addColumn<QString>("text");    // the critical box; empty: all were sent

    const QString others = QStringLiteral("\n\nThe others were adjusted. These changes are not persistent. Reboot "
                                          "headset to return values to default.");
    // The field that is no number sent nothing and is named for it.
    const QString abc = QStringLiteral("\n\nNot adjusted as chosen:\nField of View Outward: not sent, \"abc\" is not a "
                                       "whole number.");
    for (const bool exitCodes : {true, false}) {
        const char *shell = exitCodes ? "" : ", no exit codes";
        // An empty text means every chosen value was adjusted; the test then expects the warning
        // box that names only the unsent field.
        QTest::addRow("all done%s", shell) << "" << exitCodes << "";
        QTest::addRow("setprop refused%s", shell) << "setprop" << exitCodes
                                                  << "Values not adjusted: CPU level. See log." + abc + others;
        QTest::addRow("broadcast refused%s", shell) << "broadcast" << exitCodes
                                                    << "Values not adjusted: Proximity sensor. See log." + abc + others;
        // The two sent first may have been reset with the connection (a reboot).
        QTest::addRow("connection dropped after two%s", shell)
            << "dropped" << exitCodes
            << "Values not adjusted: Refresh rate, CPU level, Foveation level. See log." + abc
                   + "\n\nThe connection to the headset was lost while they were sent: Field of View Up, Proximity "
                     "sensor may be back at the default.";
    }
    // With no adb nothing is adjusted, so all five are named and neither the "others" sentence nor
    // the connection sentence follows.
    QTest::newRow("adb cannot run") << "no adb" << true
                                    << "Values not adjusted: Field of View Up, Proximity sensor, Refresh rate, CPU level, "
                                       "Foveation level. See log." + abc;
}

// Five values, six commands; the empty and the non-numeric field send nothing,
// and only the non-numeric one was chosen.
void TstQuest::notAdjustedValuesNamed()
{
    QFETCH(QString, fault);
    QFETCH(bool, exitCodes);
    QFETCH(QString, text);

    TestEnv env;
    MainWindow window;
    connectDevice(window, headset);
    answerAsQuest(env);
    // The row's exitCodes flag is passed on, so the same refusal comes with or without a failing
    // exit code.
    if (fault == QLatin1String("setprop")) {
        answerWithError(env, QStringLiteral("cpuLevel"),
                        QStringLiteral("setprop: failed to set property 'debug.oculus.cpuLevel' to '3'\n"), 1, exitCodes);
    } else if (fault == QLatin1String("broadcast")) {
        answerWithError(env, QStringLiteral("am broadcast"),
                        QStringLiteral("Security exception: Permission Denial: not allowed to send broadcast "
                                       "com.oculus.vrpowermanager.automation_disable\n"),
                        255, exitCodes);
    } else if (fault == QLatin1String("dropped")) {
        answerWithError(env, QStringLiteral("refreshrate"), QStringLiteral("error: closed\n"), 1, exitCodes);
        // A regular expression alternative: both the cpuLevel command and the two foveation
        // commands answer "device offline".
        answerWithError(env, QStringLiteral("cpuLevel|foveation"), QStringLiteral("error: device offline\n"), 1, exitCodes);
    }
    // The broadcast answer ends with the finish word; it and answerAppliedFinished are added after
    // the fault rules.
    env.addRule(QStringLiteral("am broadcast"),
                QStringLiteral("Broadcasting: Intent { act=com.oculus.vrpowermanager.automation_disable flg=0x400000 }\n"
                               "Broadcast completed: result=0\n")
                    + finished);
    answerAppliedFinished(env);
    env.clearAdbRuns();

    SeenQuest seen;
    ModalAnswerer answers;
    // fovin stays empty and sends nothing; fovout "abc" is set but not sent; fovup 95, proximity
    // item 2, refresh 90, cpuLevel 3 and foveation level 2, which goes out as two commands, make
    // the six.
    const QMap<QString, QVariant> controls{{"fovin", ""},         {"fovout", "abc"},   {"fovup", "95"},
                                           {"proximityBox", 2},   {"refreshBox", 2},   {"cpulevelBox", 4},
                                           {"foveation2Box", 3}};
    // adb is removed inside the dialog action, after connecting and the battery readings, so only
    // the apply commands find no adb.
    if (fault == QLatin1String("no adb")) {
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            QFile::remove(env.adbPath());
            fillAndPress(seen, QStringLiteral("okButton"), controls)(dialog);
        }));
    } else {
        answers.expect(fillAndPress(seen, QStringLiteral("okButton"), controls));
    }
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 2);
    const ShownDialog done = answers.shown().at(1);
    QCOMPARE(done.title, QString());
    if (text.isEmpty()) {
        QCOMPARE(done.icon, QMessageBox::Warning);
        QCOMPARE(done.text, QStringLiteral("Not adjusted as chosen:\nField of View Outward: not sent, \"abc\" is not a "
                                           "whole number.\n\nThe others were adjusted. These changes are not "
                                           "persistent. Reboot headset to return values to default."));
    } else {
        QCOMPARE(done.icon, QMessageBox::Critical);
        QCOMPARE(done.text, text);
        // The log's last line is the box text up to its first blank line, the summary sentence.
        QCOMPARE(env.logLines().last(), text.section(QStringLiteral("\n\n"), 0, 0));
    }
    if (fault != QLatin1String("no adb")) {
        // Every command is sent, whatever became of those before it.
        QCOMPARE(adbCommandsWith(env, QStringLiteral(" shell setprop ")).size()
                     + adbCommandsWith(env, QStringLiteral(" shell am ")).size(),
                 6);
    }
    // cpu is saved as 4 whatever became of the command: OK saves the choices whether they were
    // adjusted or not.
    QCOMPARE(env.readJson(env.settingsDir() + QStringLiteral("quest.json")).value("cpu"), QJsonValue(4));
}

// Columns: the command after the prefix, what it printed, whether it exited with 0, and whether it
// counts as done.
void TstQuest::questCommandJudged_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("exitedOk");
    QTest::addColumn<bool>("done");

    const QString prop = sp + "refreshrate 90";
    const QString broadcast = QStringLiteral(" shell am broadcast -a com.oculus.vrpowermanager.prox_close");
    const QString completed = QStringLiteral("Broadcasting: Intent { act=com.oculus.vrpowermanager.prox_close }\n"
                                             "Broadcast completed: result=0\n");
    QTest::newRow("setprop, finished") << prop << finished << true << true;
    // A line end before the finish word and a CR LF after it are both accepted.
    QTest::newRow("setprop, a line end, then finished") << prop << "\r\n" + finished << true << true;
    QTest::newRow("setprop, finished, CR LF") << prop << "vantrel.step.finished\r\n" << true << true;
    QTest::newRow("setprop, cut: nothing printed") << prop << "" << true << false;
    QTest::newRow("setprop, exit code 1") << prop << "" << false << false;
    QTest::newRow("setprop, answered with text") << prop << "setprop: failed to set property\n" << true << false;
    // Any text before the finish word makes the command not done, even when the word follows.
    QTest::newRow("setprop, text, then finished") << prop << "setprop: failed\n" + finished << true << false;
    QTest::newRow("svc, finished") << " shell svc power stayon usb" << finished << true << true;
    QTest::newRow("svc, cut: nothing printed") << " shell svc power stayon usb" << "" << true << false;
    QTest::newRow("broadcast completed") << broadcast << completed + finished << true << true;
    // A completed broadcast without the finish word is not done, since the proof is missing.
    QTest::newRow("broadcast completed, finish lost") << broadcast << completed << true << false;
    QTest::newRow("broadcast, exit code 255") << broadcast << completed << false << false;
    QTest::newRow("broadcast refused") << broadcast << "Security exception: Permission Denial\n" << true << false;
    QTest::newRow("broadcast, nothing printed") << broadcast << "" << true << false;
    // adb's own "closed" error after the device's answer makes the command not done.
    QTest::newRow("connection closed") << broadcast << completed + "error: closed\n" << true << false;
}

void TstQuest::questCommandJudged()
{
    QFETCH(QString, suffix);
    QFETCH(QString, output);
    QFETCH(bool, exitedOk);
    QFETCH(bool, done);
    QCOMPARE(questCommandDone(suffix, output, exitedOk), done);
}

// Lost: nothing printed with exit code 0, or adb's "closed" or "device offline" error; a refusal
// by the device, or exit 1 with nothing printed, is not lost.
void TstQuest::answerLostWithTheConnection_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("exitedOk");
    QTest::addColumn<bool>("lost");

    QTest::newRow("finished") << finished << true << false;
    QTest::newRow("cut: nothing, exit code 0") << "" << true << true;
    QTest::newRow("connection closed") << "error: closed\n" << false << true;
    QTest::newRow("device offline, exit code 0") << "error: device offline\n" << true << true;
    QTest::newRow("adb's error after the answer") << "Broadcast completed: result=0\nadb: error: closed\n" << false
                                                  << true;
    QTest::newRow("refused by the device") << "setprop: failed to set property\n" << false << false;
    QTest::newRow("refused without exit codes") << "setprop: failed to set property\n" << true << false;
    QTest::newRow("exit code 1, nothing printed") << "" << false << false;
}

void TstQuest::answerLostWithTheConnection()
{
    QFETCH(QString, output);
    QFETCH(bool, exitedOk);
    QFETCH(bool, lost);
    QCOMPARE(questAnswerLost(output, exitedOk), lost);
}

void TstQuest::okSaveAndCancelDecideWhatIsKept_data()
{
    QTest::addColumn<QByteArray>("stored");  // quest.json before; null: none
    QTest::addColumn<QString>("button");
    QTest::addColumn<QVariantMap>("controls");
    QTest::addColumn<int>("shownPower");
    QTest::addColumn<QString>("shownFovin");
    QTest::addColumn<QByteArray>("saved");  // quest.json after, byte for byte

    // With no file, OK writes the 22 defaults indented and in key order, ending with a line end.
    QTest::newRow("OK, nothing chosen: the defaults, indented")
        << QByteArray() << "okButton" << QVariantMap() << 0 << ""
        << QByteArray(R"({
    "chromatic": 0,
    "cpu": 0,
    "customCaptureHeight": "",
    "customCaptureWidth": "",
    "customTextureHeight": "",
    "customTextureWidth": "",
    "custombitrate": "",
    "dynamicfov": 0,
    "exper": 0,
    "fovdown": "",
    "fovin": "",
    "fovlevel": 0,
    "fovout": "",
    "fovup": "",
    "gpu": 0,
    "guardian": 0,
    "power": 0,
    "proximity": 0,
    "ratecap": 0,
    "recording": 0,
    "refresh": 0,
    "texture": 0
}
)");
    // A stored file with an extra key and a mistyped one.
    QTest::newRow("Save: the choices, an extra key dropped, nothing sent")
        << QByteArray(R"({"power": "2", "cpu": 4, "fovin": "30", "theme": "dark"})") << "saveButton"
        << QVariantMap{{"guardianBox", 2}, {"captureBitrate", "8000"}} << 0 << "30"
        << QByteArray(R"({
    "chromatic": 0,
    "cpu": 4,
    "customCaptureHeight": "",
    "customCaptureWidth": "",
    "customTextureHeight": "",
    "customTextureWidth": "",
    "custombitrate": "8000",
    "dynamicfov": 0,
    "exper": 0,
    "fovdown": "",
    "fovin": "30",
    "fovlevel": 0,
    "fovout": "",
    "fovup": "",
    "gpu": 0,
    "guardian": 2,
    "power": 0,
    "proximity": 0,
    "ratecap": 0,
    "recording": 0,
    "refresh": 0,
    "texture": 0
}
)");
    // Cancel leaves the stored bytes alone, extra key and all, even after a control changed.
    QTest::newRow("Cancel: the stored file untouched")
        << QByteArray(R"({"refresh": 2, "extra": true})") << "cancelButton" << QVariantMap{{"powerBox", 2}} << 0 << ""
        << QByteArray(R"({"refresh": 2, "extra": true})");
}

void TstQuest::okSaveAndCancelDecideWhatIsKept()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, button);
    QFETCH(QVariantMap, controls);
    QFETCH(int, shownPower);
    QFETCH(QString, shownFovin);
    QFETCH(QByteArray, saved);

    TestEnv env;
    MainWindow window;
    connectDevice(window, headset);
    answerAsQuest(env);
    // Only the first row's default QByteArray is null and means no file; an empty but non-null
    // array would write an empty file.
    if (!stored.isNull())
        env.writeFile(env.settingsDir() + QStringLiteral("quest.json"), stored);
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    SeenQuest seen;
    ModalAnswerer answers;
    answers.expect(fillAndPress(seen, button, controls));
    QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(seen.power, shownPower);
    QCOMPARE(seen.fovin, shownFovin);
    // Only the serial and the two battery readings ran.
    QCOMPARE(env.adbCommands(), QStringList({prefix + " shell getprop ro.serialno",
                                             prefix + " shell dumpsys CompanionService | grep Battery",
                                             prefix + " shell dumpsys OVRRemoteService | grep Battery"}));
    // Neither Save nor Cancel writes anything to the log.
    QCOMPARE(env.logLines(), logBefore);
    QCOMPARE(env.readFile(env.settingsDir() + QStringLiteral("quest.json")).toUtf8(), saved);
}

void TstQuest::damagedFileKeptBeforeSave_data()
{
    QTest::addColumn<QByteArray>("earlierBad"); // quest.json.bad before; null: none
    QTest::addColumn<QString>("keptAs");

    // When quest.json.bad already holds other text, the damaged file goes to quest.json.bad2 and
    // the earlier copy is left as it was.
    QTest::newRow("no earlier copy") << QByteArray() << QStringLiteral("quest.json.bad");
    QTest::newRow("an earlier copy of other text") << QByteArray("{\"older\": ") << QStringLiteral("quest.json.bad2");
}

// A hand-edited file with one stray comma: kept aside and said once, shown as
// the defaults, then written anew by Save.
void TstQuest::damagedFileKeptBeforeSave()
{
    QFETCH(QByteArray, earlierBad);
    QFETCH(QString, keptAs);

    TestEnv env;
    MainWindow window;
    connectDevice(window, headset);
    answerAsQuest(env);
    const QString path = env.settingsDir() + QStringLiteral("quest.json");
    // A doubled comma after "power" makes the file unreadable as JSON.
    const QByteArray damaged = "{\n    \"power\": 2,,\n    \"cpu\": 3\n}\n";
    env.writeFile(path, damaged);
    if (!earlierBad.isNull())
        env.writeFile(path + QStringLiteral(".bad"), earlierBad);
    const QString kept = env.settingsDir() + keptAs;

    SeenQuest first, second;
    ModalAnswerer answers;
    // Answered in order: the damage warning, the first dialog cancelled, the second dialog saved
    // with cpulevelBox 2.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(fillAndPress(first, QStringLiteral("cancelButton")));
    answers.expect(fillAndPress(second, QStringLiteral("saveButton"), {{"cpulevelBox", 2}}));
    QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection);
    // The second opening finds the file still damaged, yet the warning comes only once, as the
    // single box below shows.
    QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection);

    QCOMPARE(shownBoxes(answers),
             QStringList{boxLine(QMessageBox::Warning, QString(),
                                 QStringLiteral("The Quest settings file quest.json is damaged: the dialog shows the "
                                                "defaults, and the next save writes the file anew.\nIts old text is kept in ")
                                     + QDir::toNativeSeparators(kept) + QLatin1Char('.'))});
    // Three modals: the warning and the two dialogs.
    QCOMPARE(answers.shown().size(), 3);
    QCOMPARE(first.power, 0);
    QCOMPARE(second.power, 0);
    // One log line names the file and where its text was kept.
    QCOMPARE(env.logLines().filter(QStringLiteral("quest.json")),
             QStringList{QStringLiteral("Invalid JSON format in quest.json, its text is kept in ") + kept});
    QCOMPARE(env.readFile(kept).toUtf8(), damaged);
    if (!earlierBad.isNull())
        QCOMPARE(env.readFile(path + QStringLiteral(".bad")).toUtf8(), earlierBad);
    const QJsonObject saved = env.readJson(path);
    QCOMPARE(saved.size(), 22);
    // cpu 2 comes from the second dialog; power stays at the default 0, not the 2 of the damaged
    // text.
    QCOMPARE(saved.value("cpu"), QJsonValue(2));
    QCOMPARE(saved.value("power"), QJsonValue(0));
}

void TstQuest::notAQuest_data()
{
    QTest::addColumn<bool>("proceed");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TstQuest::notAQuest()
{
    QFETCH(bool, proceed);

    TestEnv env;
    MainWindow window;
    connectDevice(window, headset);
    // CompanionService is missing, so the device counts as no headset and the user is asked first.
    env.addRule(QStringLiteral("dumpsys CompanionService"), QStringLiteral("Can't find service: CompanionService\n"));
    answerAppliedFinished(env);
    env.clearAdbRuns();

    SeenQuest seen;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(proceed ? QMessageBox::Yes : QMessageBox::No));
    if (proceed) {
        answers.expect(fillAndPress(seen, QStringLiteral("okButton"), {{"experBox", 1}}));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    }
    QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection);

    const ShownDialog question = answers.shown().first();
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.title, QStringLiteral("Quest"));
    QCOMPARE(question.text, QStringLiteral("Not a Quest device. Proceed?"));
    QCOMPARE(question.buttons, QStringList({"Yes", "No"}));
    QVERIFY(answers.errors().isEmpty());
    if (!proceed) {
        QCOMPARE(answers.shown().size(), 1);
        // After No only two commands ran, the serial and the CompanionService reading, and no
        // settings file was written.
        QCOMPARE(env.adbCommands().size(), 2);
        QVERIFY(!QFile::exists(env.settingsDir() + QStringLiteral("quest.json")));
        return;
    }
    QCOMPARE(answers.shown().size(), 3);
    // Going on anyway, the dialog shows a fallback title and battery text.
    QCOMPARE(seen.title, QStringLiteral("Unknown device"));
    QCOMPARE(seen.battery, QStringLiteral("Battery levels not found"));
    QCOMPARE(env.adbCommands().last(), prefix + " shell setprop debug.oculus.experimentalEnabled 1" + proof);
    // With every value adjusted, the box says so and keeps only the reboot sentence.
    QCOMPARE(answers.shown().at(2).text, QStringLiteral("Values adjusted.\n\nThese changes are not persistent. "
                                                        "Reboot headset to return values to default."));
    QCOMPARE(env.readJson(env.settingsDir() + QStringLiteral("quest.json")).value("exper"), QJsonValue(1));
}

void TstQuest::dialogForm()
{
    oculusDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quest Settings"));
    QCOMPARE(dialog.size(), QSize(581, 602));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Quest Headset"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("battery1Label"))->text(), QStringLiteral("battery1"));

    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    // Cancel is the default button, but no button becomes default just by taking the focus.
    QVERIFY(cancel->isDefault());
    QVERIFY(!cancel->autoDefault());
    // Line edits inside combo boxes are skipped; the dialog's own fields take focus only by click,
    // offer a clear button and start empty.
    for (QLineEdit *field : dialog.findChildren<QLineEdit *>()) {
        if (qobject_cast<QComboBox *>(field->parentWidget()))
            continue;
        QCOMPARE(field->focusPolicy(), Qt::ClickFocus);
        QVERIFY(field->isClearButtonEnabled());
        QVERIFY(field->text().isEmpty());
    }
    // All 13 boxes start with "Choose", the index 0 that sends nothing.
    QCOMPARE(dialog.findChildren<QComboBox *>().size(), 13);
    for (QComboBox *box : dialog.findChildren<QComboBox *>())
        QCOMPARE(box->itemText(0), QStringLiteral("Choose"));

    // Out of range leaves the box without a current item.
    dialog.setPowerBox(9);
    QCOMPARE(dialog.getPowerBox(), -1);
    // Index 5 is in range and shows "4", matching foveation.level 4, which dynamicfov 5 sends in
    // boxIndexes.
    dialog.setFoveation2Box(5);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("foveation2Box"))->currentText(), QStringLiteral("4"));
}

void TstQuest::enterAndCloseReject()
{
    oculusDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fovup"));
    field->setFocus();
    // Reset to 0 before each key, so the 2 read afterwards must come from that key.
    dialog.buttonChoice = 0;
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.buttonChoice, 2);

    dialog.show();
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("refreshBox"));
    box->setFocus();
    dialog.buttonChoice = 0;
    // Keypad Enter on a combo box rejects the same way Return does in a field.
    QTest::keyClick(box, Qt::Key_Enter);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.buttonChoice, 2);

    dialog.show();
    // Setting Accepted first shows that closing the window still leaves the dialog Rejected.
    dialog.setResult(QDialog::Accepted);
    QVERIFY(dialog.close());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TstQuest::nothingClippedInProgramLook()
{
    ProgramLook look;
    oculusDialog dialog;
    // The longest battery text the label can get, 100% everywhere, must fit without clipping any
    // widget.
    dialog.setBatteryText(QStringLiteral("Batteries: Headset:100%  Controllers: L 100% R 100%"));
    dialog.show();
    QCOMPARE(clippedWidgets(&dialog).join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(TstQuest)
#include "tst_quest.moc"
