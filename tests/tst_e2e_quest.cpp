// The Quest settings end to end: the battery levels read from the headset's
// services, a set of values applied (the headset receives the commands in the
// order of the value table), and the choices kept in quest.json; an apply
// still running when the dialog opens again; chosen values that are not sent
// as chosen; commands whose connection went while they wrote.
#include "e2efixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each apply command proves it finished with a word the device echoes after it.
const QString proof = QStringLiteral(" && echo vantrel.step.finished");

// Reads a system property as the emulated device keeps it, one file per property under prop/ in
// its state. A property that was never set has no file and comes back as an empty string, which is
// how valuesNotAsChosenNamed shows that a value was not sent.
QString deviceProperty(const EmulatedDevice &device, const QString &name)
{
    QFile file(deviceState(device, QStringLiteral("prop/") + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The Quest profile on a shell without shell_v2, whose commands always exit with 0.
QString legacyQuestProfile(const QString &folder)
{
    // The path is found beside this source file through __FILE__, so the stock quest profile is
    // read from the source tree whatever the working directory.
    QFile quest(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/device/profiles/quest.json"));
    if (!quest.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject profile = QJsonDocument::fromJson(quest.readAll()).object();
    // An empty features array takes shell_v2 away from the copied profile; everything else read
    // from quest.json is kept unchanged.
    profile.insert(QStringLiteral("features"), QJsonArray());
    profile.insert(QStringLiteral("legacy_pty"), true);
    // The copy is written into the caller's folder. droppedConnection and cutCommandsNotAdjusted
    // pass a QTemporaryDir, so the copy is gone when that ends. An empty return on any failure is
    // what their QVERIFY(!profile.isEmpty()) catches.
    const QString path = folder + QStringLiteral("/quest-legacy.json");
    QFile legacy(path);
    if (!legacy.open(QIODevice::WriteOnly) || legacy.write(QJsonDocument(profile).toJson()) < 0)
        return QString();
    return path;
}

} // namespace

// Drives the Quest dialog through MainWindow's on_actionOculus_VR_triggered slot. Each case
// answers the dialogs with ModalAnswerer in the order they open, then checks both the boxes shown
// and what the emulated headset received or stored.
class TstE2eQuest : public QObject
{
    Q_OBJECT

private slots:
    void applyValues();
    // Gives droppedConnection two rows: the stock quest profile, and the copy from
    // legacyQuestProfile whose shell reports no exit codes.
    void droppedConnection_data();
    void droppedConnection();
    void oneApplyAtATime();
    void valuesNotAsChosenNamed();
    void cutCommandsNotAdjusted_data();
    void cutCommandsNotAdjusted();
};

// Every kind of value goes into one apply: combo boxes, typed fields, a width without its height
// and a field that is not a number. The device must receive exactly the expected commands, in the
// value table's order, not in the order the widgets are changed here.
void TstE2eQuest::applyValues()
{
    TestEnv env;
    EmulatedDevice device(env, QStringLiteral("quest"));
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    MainWindow window;
    QVERIFY(saveRecord(window, device, QStringLiteral("Headset")));
    QVERIFY(connectRow(window, QStringLiteral("Headset")));
    // Counted after connecting, so shellCommandsSince leaves out the connect's own commands but
    // keeps the serial and battery reads the dialog makes on opening.
    const int before = device.shellCommands().size();

    // Combo indexes, each matched by a command in expected: refreshBox 2 gives refreshrate 90,
    // cpulevelBox 4 gives cpuLevel 3, powerBox 3 gives stayon usb, resolutionBox 3 gives capture
    // 1920x1080, and foveation2Box 3 gives foveation.dynamic 0 and then level 2.
    const QList<QPair<const char *, int>> boxes{
        {"proximityBox", 2}, {"guardianBox", 2}, {"powerBox", 3},  {"refreshBox", 2},    {"cpulevelBox", 4},
        {"textureBox", 2},   {"resolutionBox", 3}, {"chromaticBox", 1}, {"foveation2Box", 3},
    };
    // fovin "0" still counts as a value and is sent quoted. The width and the bitrate must not be
    // sent and must each be named in the warning.
    const QList<QPair<const char *, QString>> fields{
        {"fovin", QStringLiteral("0")},          {"fovup", QStringLiteral("95")},
        {"textureWidth", QStringLiteral("1800")}, // without a height: the texture box counts
        {"captureBitrate", QStringLiteral("abc")}, // not a number: nothing is sent
    };
    QString title, battery;
    ModalAnswerer answers;
    // Captures by reference so that title and battery can be checked after the action returns. The
    // OK click is queued, so the event loop delivers it after this answer has returned rather than
    // from inside it.
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        title = dialog->findChild<QLabel *>(QStringLiteral("title"))->text();
        battery = dialog->findChild<QLabel *>(QStringLiteral("battery1Label"))->text();
        for (const auto &box : boxes)
            dialog->findChild<QComboBox *>(QLatin1String(box.first))->setCurrentIndex(box.second);
        for (const auto &field : fields)
            dialog->findChild<QLineEdit *>(QLatin1String(field.first))->setText(field.second);
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                  Qt::QueuedConnection);
    }));
    // The second answer closes the warning that lists what was not sent.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    // DirectConnection runs the slot synchronously. It returns only after the dialog and the
    // warning have been answered, so every check below sees the finished apply.
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection));

    QCOMPARE(title, QStringLiteral("Quest Headset"));
    // The levels come from the two dumpsys queries that head expected, made as the dialog opens.
    QCOMPARE(battery, QStringLiteral("Batteries: Headset:84%  Controllers: L 55% R 70%"));
    // The two fields that sent nothing are named.
    QCOMPARE(shownBoxes(answers),
             QStringList{boxLine(QMessageBox::Warning, QString(),
                                 QStringLiteral("Not adjusted as chosen:\nCapture Bitrate: not sent, \"abc\" is not a "
                                                "whole number.\nTexture Width: not sent without a Texture Height to go "
                                                "with it.\n\nThe others were adjusted. These changes are not "
                                                "persistent. Reboot headset to return values to default."))});

    // textureWidth 1440 and textureHeight 1584 come from textureBox, not from the typed 1800, and
    // no bitrate command appears. Comparing the whole list fails on any command sent beyond these.
    const QStringList expected{
        QStringLiteral("getprop ro.serialno"),
        QStringLiteral("dumpsys CompanionService | grep Battery"),
        QStringLiteral("dumpsys OVRRemoteService | grep Battery"),
        QStringLiteral("setprop debug.oculus.eyeFovInward '0'") + proof, // typed text reaches the shell as one word
        QStringLiteral("setprop debug.oculus.eyeFovUp '95'") + proof,
        QStringLiteral("setprop debug.oculus.textureWidth 1440") + proof,
        QStringLiteral("setprop debug.oculus.textureHeight 1584") + proof,
        QStringLiteral("setprop debug.oculus.capture.width 1920") + proof,
        QStringLiteral("setprop debug.oculus.capture.height 1080") + proof, // 1080p, mended from 1280
        QStringLiteral("am broadcast -a com.oculus.vrpowermanager.automation_disable") + proof,
        QStringLiteral("setprop debug.oculus.guardian_pause 1") + proof,
        QStringLiteral("svc power stayon usb") + proof,
        QStringLiteral("setprop debug.oculus.refreshrate 90") + proof,
        QStringLiteral("setprop debug.oculus.cpuLevel 3") + proof,
        QStringLiteral("setprop debug.oculus.forceChroma 0") + proof,
        QStringLiteral("setprop debug.oculus.foveation.dynamic 0") + proof,
        QStringLiteral("setprop debug.oculus.foveation.level 2") + proof,
    };
    QCOMPARE(shellCommandsSince(device, before), expected);
    // Read back from the device's state, proving the commands took effect and were not only sent;
    // eyeFovInward also shows the quotes did not reach the value.
    QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.refreshrate")), QStringLiteral("90"));
    QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.eyeFovInward")), QStringLiteral("0"));
    QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.textureHeight")), QStringLiteral("1584"));

    // Choices are stored even where they were not sent: quest.json keeps box indexes (refresh 2,
    // dynamicfov 3) and typed text exactly as typed, 22 keys in all.
    QVERIFY(QFile::exists(env.settingsDir() + QStringLiteral("quest.json")));
    const QJsonObject quest = env.readJson(env.settingsDir() + QStringLiteral("quest.json"));
    QCOMPARE(quest.size(), 22);
    QCOMPARE(quest.value(QStringLiteral("refresh")).toInt(), 2);
    QCOMPARE(quest.value(QStringLiteral("dynamicfov")).toInt(), 3);
    QCOMPARE(quest.value(QStringLiteral("customTextureWidth")).toString(), QStringLiteral("1800"));
    QCOMPARE(quest.value(QStringLiteral("custombitrate")).toString(), QStringLiteral("abc"));
}

void TstE2eQuest::droppedConnection_data()
{
    QTest::addColumn<bool>("exitCodes");
    QTest::newRow("shell_v2") << true;
    QTest::newRow("no exit codes") << false;
}

// The connection drops after two of the six commands: the box names exactly
// the values whose commands did not all reach the headset.
void TstE2eQuest::droppedConnection()
{
    QFETCH(bool, exitCodes);

    TestEnv env;
    QTemporaryDir profiles;
    // EmulatedDevice takes either a profile name or the path of a profile file. profiles is
    // declared before device, so the temporary folder outlives the device that reads from it.
    const QString profile = exitCodes ? QStringLiteral("quest") : legacyQuestProfile(profiles.path());
    QVERIFY(!profile.isEmpty());
    EmulatedDevice device(env, profile);
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    MainWindow window;
    QVERIFY(saveRecord(window, device, QStringLiteral("Headset")));
    QVERIFY(connectRow(window, QStringLiteral("Headset")));

    // The five values the dialog sets, with their six commands in the order the app sends them.
    // The expected message below is derived from this table rather than written out.
    const QList<QPair<QString, QStringList>> values{
        {QStringLiteral("Field of View Up"), {QStringLiteral("setprop debug.oculus.eyeFovUp '95'") + proof}},
        {QStringLiteral("Proximity sensor"), {QStringLiteral("am broadcast -a com.oculus.vrpowermanager.automation_disable") + proof}},
        {QStringLiteral("Refresh rate"), {QStringLiteral("setprop debug.oculus.refreshrate 90") + proof}},
        {QStringLiteral("CPU level"), {QStringLiteral("setprop debug.oculus.cpuLevel 3") + proof}},
        {QStringLiteral("Foveation level"),
         {QStringLiteral("setprop debug.oculus.foveation.dynamic 0") + proof, QStringLiteral("setprop debug.oculus.foveation.level 2") + proof}},
    };
    int before = 0;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        const QList<QPair<const char *, int>> boxes{{"proximityBox", 2}, {"refreshBox", 2}, {"cpulevelBox", 4}, {"foveation2Box", 3}};
        for (const auto &box : boxes)
            dialog->findChild<QComboBox *>(QLatin1String(box.first))->setCurrentIndex(box.second);
        dialog->findChild<QLineEdit *>(QStringLiteral("fovup"))->setText(QStringLiteral("95"));
        // Counted inside the answer, after the dialog's opening reads, so received starts at the
        // first apply command.
        before = device.shellCommands().size();
        // From here, the device's connection drops after the next two shell commands.
        QVERIFY(device.dropShellAfter(2));
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                  Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection));

    const QStringList received = shellCommandsSince(device, before);
    // The first two commands, fovUp and the proximity broadcast, arrive exactly; the third, the
    // refresh rate, must be lost.
    QCOMPARE(received.mid(0, 2), values.at(0).second + values.at(1).second);
    QVERIFY(!received.contains(values.at(2).second.first()));
    // A value whose commands did not all arrive is not adjusted; one that
    // arrived before the last lost command may have been reset with the
    // connection; only those after it were adjusted for sure.
    QStringList notAdjusted;
    // lastCommandOf holds each value's last command index, and lastLost holds the index of the
    // last lost command, counted over all six commands.
    QList<int> lastCommandOf;
    int command = 0;
    int lastLost = -1;
    // Traced: if only commands 0 and 1 arrive, lastLost is 5 and Refresh rate, CPU level and
    // Foveation level are not adjusted. lastCommandOf is 0,1,2,3,5, so Field of View Up and
    // Proximity sensor may be reset, and adjusted stays 0, which leaves out the closing sentence.
    for (const auto &value : values) {
        bool all = true;
        for (const QString &line : value.second) {
            if (!received.contains(line)) {
                all = false;
                lastLost = command;
            }
            ++command;
        }
        if (!all)
            notAdjusted << value.first;
        lastCommandOf << command - 1;
    }
    QStringList mayBeReset;
    int adjusted = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (notAdjusted.contains(values.at(i).first))
            continue;
        // The value's commands arrived strictly before the last lost command, so the connection
        // lost later may have reset it.
        if (lastCommandOf.at(i) < lastLost)
            mayBeReset << values.at(i).first;
        else
            ++adjusted;
    }
    // Without this check, the lost-connection sentence would only ever be compared against an
    // empty list.
    QVERIFY(!mayBeReset.isEmpty());
    // The two boxes are the Quest dialog itself and then the critical box.
    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown().at(1).icon, QMessageBox::Critical);
    QCOMPARE(answers.shown().at(1).text,
             QStringLiteral("Values not adjusted: ") + notAdjusted.join(QStringLiteral(", "))
                 + QStringLiteral(". See log.\n\nThe connection to the headset was lost while they were sent: ")
                 + mayBeReset.join(QStringLiteral(", ")) + QStringLiteral(" may be back at the default.")
                 + (adjusted ? QStringLiteral("\n\nThe others were adjusted. These changes are not persistent. Reboot "
                                              "headset to return values to default.")
                             : QString()));
    // The log must carry the adb error for the closed connection, so the loss was seen as one.
    QVERIFY(env.logText().contains(QStringLiteral("error: closed")));
}

namespace {

// Notes what the dialog shows for the refresh rate, chooses `refresh` and
// presses `button`.
ModalAnswerer::Action chooseRefresh(int refresh, const char *button, int *shown = nullptr)
{
    // Copies its arguments into the answer. shown is optional and receives the refresh index the
    // dialog opened with, before that index is changed.
    return ModalAnswerer::run([=](QWidget *dialog) {
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("refreshBox"));
        if (shown)
            *shown = box->currentIndex();
        box->setCurrentIndex(refresh);
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QLatin1String(button)), "click",
                                  Qt::QueuedConnection);
    });
}

} // namespace

// OK with 72 on a headset that is slow to take it; meanwhile the dialog again:
// it shows 72, OK with 120 is refused, Save with 120 is kept.
void TstE2eQuest::oneApplyAtATime()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("quest")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Headset")), qPrintable(rig.failure));
    const int before = rig.device->shellCommands().size();

    int shownDuringApply = -1;
    int shownForSave = -1;
    // The device holds the first refresh-rate setprop until release, which keeps the first apply
    // running. whenHeld runs once the command is held and opens the dialog twice more while the
    // apply is still waiting.
    QVERIFY(rig.device->hold(QStringLiteral("setprop debug.oculus.refreshrate")));
    rig.device->whenHeld([&] {
        rig.run("on_actionOculus_VR_triggered");
        rig.run("on_actionOculus_VR_triggered");
        QVERIFY(rig.device->release());
    });
    // Answers go in the order the dialogs open. The first dialog picks index 1 (72) and presses
    // OK. During the hold, the second picks 3 (120) with OK, and its refusal is closed. The third
    // picks 3 with Save and shows no box. The last Ok closes the first apply's report after
    // release.
    ModalAnswerer answers;
    answers.expect(chooseRefresh(1, "okButton"));
    answers.expect(chooseRefresh(3, "okButton", &shownDuringApply));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    answers.expect(chooseRefresh(3, "saveButton", &shownForSave));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("on_actionOculus_VR_triggered");

    // Both later dialogs open on 72, the choice being applied, so the refused OK did not keep 120.
    QCOMPARE(shownDuringApply, 1);
    QCOMPARE(shownForSave, 1);
    QCOMPARE(seenBoxes(answers),
             (QStringList{QStringLiteral("critical:  | Values not adjusted: the headset is still being set to the "
                                         "values chosen before.\nNothing was applied or saved now; press OK again "
                                         "once that has finished. [OK]"),
                          QStringLiteral("information:  | Values adjusted.\n\nThese changes are not persistent. "
                                         "Reboot headset to return values to default. [OK]")}));
    // Only 72 was ever sent: neither the refused OK nor Save sends a setprop.
    QCOMPARE(shellCommandsSince(*rig.device, before).filter(QStringLiteral("setprop")),
             QStringList{QStringLiteral("setprop debug.oculus.refreshrate 72") + proof});
    QCOMPARE(deviceProperty(*rig.device, QStringLiteral("debug.oculus.refreshrate")), QStringLiteral("72"));
    // The last choice, saved while the first was being applied.
    const QJsonObject quest = rig.env->readJson(rig.env->settingsDir() + QStringLiteral("quest.json"));
    // Index 3 from Save stays in quest.json even though the first apply finished after it.
    QCOMPARE(quest.value(QStringLiteral("refresh")).toInt(), 3);
}

// Dynamic foveation on with a fixed level, a texture width without its height
// and a field of view with a fraction: each is named with why.
void TstE2eQuest::valuesNotAsChosenNamed()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("quest")), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Headset")), qPrintable(rig.failure));

    // foveation1Box 1 turns dynamic foveation on while foveation2Box 3 asks for a fixed level.
    // Together with 1800 lacking its height and 95.5 not being a whole number, each gets its own
    // line in the warning.
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("foveation1Box"))->setCurrentIndex(1);
        dialog->findChild<QComboBox *>(QStringLiteral("foveation2Box"))->setCurrentIndex(3);
        dialog->findChild<QLineEdit *>(QStringLiteral("textureWidth"))->setText(QStringLiteral("1800"));
        dialog->findChild<QLineEdit *>(QStringLiteral("fovup"))->setText(QStringLiteral("95.5"));
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                  Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("on_actionOculus_VR_triggered");

    QCOMPARE(shownBoxes(answers),
             QStringList{boxLine(QMessageBox::Warning, QString(),
                                 QStringLiteral("Not adjusted as chosen:\n"
                                                "Field of View Up: not sent, \"95.5\" is not a whole number.\n"
                                                "Texture Width: not sent without a Texture Height to go with it.\n"
                                                "Dynamic Foveation: replaced by Foveation level, which turns it off.\n\n"
                                                "The others were adjusted. These changes are not persistent. Reboot "
                                                "headset to return values to default."))});
    // The fixed level wins: dynamic is written 0 and level 2.
    QCOMPARE(deviceProperty(*rig.device, QStringLiteral("debug.oculus.foveation.dynamic")), QStringLiteral("0"));
    QCOMPARE(deviceProperty(*rig.device, QStringLiteral("debug.oculus.foveation.level")), QStringLiteral("2"));
    // Empty means never set, so neither the width nor the fractional field of view reached the
    // device.
    QCOMPARE(deviceProperty(*rig.device, QStringLiteral("debug.oculus.textureWidth")), QString());
    QCOMPARE(deviceProperty(*rig.device, QStringLiteral("debug.oculus.eyeFovUp")), QString());
}

void TstE2eQuest::cutCommandsNotAdjusted_data()
{
    QTest::addColumn<bool>("exitCodes");
    QTest::newRow("shell_v2") << true;
    QTest::newRow("no exit codes") << false;
}

// The connection goes while setprop writes the refresh rate, or while svc
// writes the stay-awake setting: adb ends with no output and exit code 0 on
// either shell, the headset keeps its old value, and the box names it.
void TstE2eQuest::cutCommandsNotAdjusted()
{
    QFETCH(bool, exitCodes);

    TestEnv env;
    QTemporaryDir profiles;
    const QString profile = exitCodes ? QStringLiteral("quest") : legacyQuestProfile(profiles.path());
    QVERIFY(!profile.isEmpty());
    EmulatedDevice device(env, profile);
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    MainWindow window;
    QVERIFY(saveRecord(window, device, QStringLiteral("Headset")));
    QVERIFY(connectRow(window, QStringLiteral("Headset")));

    // One row per cut. match picks the shell command to cut, file is the device state that command
    // would write, and the other fields are what the box and the headset must show afterwards.
    struct Cut {
        QString match;
        QString file;
        int power;        // the Power status box: 2 "True" (stay-awake 7), 3 "USB" (2)
        QString value;    // the one the box names
        QString refresh;  // the headset's refresh rate afterwards
        QString stayOn;   // and its stay-awake setting
        QString reset;    // sent before the cut, so perhaps reset with the connection
    };
    // Power status is sent before the refresh rate. In the first row it arrives and is named as
    // perhaps reset. In the second row its own command is cut, so stay-awake keeps the 7 the first
    // row left, and the refresh rate, sent after it, reaches 120.
    const QList<Cut> cuts{
        {QStringLiteral("setprop debug.oculus.refreshrate"), QStringLiteral("/data/.emulator/prop/debug.oculus.refreshrate"),
         2, QStringLiteral("Refresh rate"), QStringLiteral("72"), QStringLiteral("7"), QStringLiteral("Power status")},
        {QStringLiteral("svc power stayon"), QStringLiteral("/data/.emulator/settings/global/stay_on_while_plugged_in"), 3,
         QStringLiteral("Power status"), QStringLiteral("120"), QStringLiteral("7"), QString()},
    };
    // The rows run in order on one device and one connection, so the second row's expected
    // stay-awake depends on the first row.
    for (const Cut &cut : cuts) {
        // Arms the cut: the connection goes while a command starting with match writes that file.
        QVERIFY(device.cutShell(cut.match, cut.file));
        ModalAnswerer answers;
        // In both rows, refreshBox 3 asks for 120 and cpulevelBox 4 asks for level 3.
        answers.expect(ModalAnswerer::run([&cut](QWidget *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("refreshBox"))->setCurrentIndex(3);
            dialog->findChild<QComboBox *>(QStringLiteral("powerBox"))->setCurrentIndex(cut.power);
            dialog->findChild<QComboBox *>(QStringLiteral("cpulevelBox"))->setCurrentIndex(4);
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                      Qt::QueuedConnection);
        }));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        QVERIFY(QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection));

        QCOMPARE(shownBoxes(answers),
                 QStringList{boxLine(QMessageBox::Critical, QString(),
                                     QStringLiteral("Values not adjusted: ") + cut.value + QStringLiteral(". See log.")
                                         + (cut.reset.isEmpty()
                                                ? QString()
                                                : QStringLiteral("\n\nThe connection to the headset was lost while they "
                                                                 "were sent: ")
                                                      + cut.reset + QStringLiteral(" may be back at the default."))
                                         + QStringLiteral("\n\nThe others were adjusted. These changes are "
                                                          "not persistent. Reboot headset to return values to default."))});
        // 72 in the first row is the old value, which the cut write left in place.
        QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.refreshrate")), cut.refresh);
        // CPU level is sent after both cut commands, and 3 in both rows shows that the apply went
        // on past the cut.
        QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.cpuLevel")), QStringLiteral("3"));
        QFile stayOn(deviceState(device, QStringLiteral("settings/global/stay_on_while_plugged_in")));
        QVERIFY(stayOn.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(stayOn.readAll()), cut.stayOn);
        // Removes the armed cut so it cannot catch the next row's commands; a failure to clear it
        // stops the case here.
        QVERIFY(device.clearFaults());
    }
}

QTEST_MAIN(TstE2eQuest)
#include "tst_e2e_quest.moc"
