// The Quest settings end to end: the battery levels read from the headset's
// services, a set of values applied (the headset receives the commands in the
// order of the value table), and the choices kept in quest.json.
#include "e2efixture.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QString deviceProperty(const EmulatedDevice &device, const QString &name)
{
    QFile file(deviceState(device, QStringLiteral("prop/") + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

class TstE2eQuest : public QObject
{
    Q_OBJECT

private slots:
    void applyValues();
};

void TstE2eQuest::applyValues()
{
    TestEnv env;
    EmulatedDevice device(env, QStringLiteral("quest"));
    QVERIFY2(device.isRunning(), qPrintable(device.error()));
    MainWindow window;
    QVERIFY(saveRecord(window, device, QStringLiteral("Headset")));
    QVERIFY(connectRow(window, QStringLiteral("Headset")));
    const int before = device.shellCommands().size();

    const QList<QPair<const char *, int>> boxes{
        {"proximityBox", 2}, {"guardianBox", 2}, {"powerBox", 3},  {"refreshBox", 2},    {"cpulevelBox", 4},
        {"textureBox", 2},   {"resolutionBox", 3}, {"chromaticBox", 1}, {"foveation2Box", 3},
    };
    const QList<QPair<const char *, QString>> fields{
        {"fovin", QStringLiteral("0")},          {"fovup", QStringLiteral("95")},
        {"textureWidth", QStringLiteral("1800")}, // without a height: the texture box counts
        {"captureBitrate", QStringLiteral("abc")}, // not a number: nothing is sent
    };
    QString title, battery;
    ModalAnswerer answers;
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
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionOculus_VR_triggered", Qt::DirectConnection));

    QCOMPARE(title, QStringLiteral("Quest Headset"));
    QCOMPARE(battery, QStringLiteral("Batteries: Headset:84%  Controllers: L 55% R 70%"));
    QCOMPARE(shownBoxes(answers),
             QStringList{boxLine(QMessageBox::Information, QString(),
                                 QStringLiteral("Values adjusted.\n\nThese changes are not persistent. Reboot headset "
                                                "to return values to default."))});

    const QStringList expected{
        QStringLiteral("dumpsys CompanionService | grep Battery"),
        QStringLiteral("dumpsys OVRRemoteService | grep Battery"),
        QStringLiteral("setprop debug.oculus.eyeFovInward '0'"), // typed text reaches the shell as one word
        QStringLiteral("setprop debug.oculus.eyeFovUp '95'"),
        QStringLiteral("setprop debug.oculus.textureWidth 1440"),
        QStringLiteral("setprop debug.oculus.textureHeight 1584"),
        QStringLiteral("setprop debug.oculus.capture.width 1920"),
        QStringLiteral("setprop debug.oculus.capture.height 1080"), // 1080p, mended from 1280
        QStringLiteral("am broadcast -a com.oculus.vrpowermanager.automation_disable"),
        QStringLiteral("setprop debug.oculus.guardian_pause 1"),
        QStringLiteral("svc power stayon usb"),
        QStringLiteral("setprop debug.oculus.refreshrate 90"),
        QStringLiteral("setprop debug.oculus.cpuLevel 3"),
        QStringLiteral("setprop debug.oculus.forceChroma 0"),
        QStringLiteral("setprop debug.oculus.foveation.dynamic 0"),
        QStringLiteral("setprop debug.oculus.foveation.level 2"),
    };
    QCOMPARE(shellCommandsSince(device, before), expected);
    QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.refreshrate")), QStringLiteral("90"));
    QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.eyeFovInward")), QStringLiteral("0"));
    QCOMPARE(deviceProperty(device, QStringLiteral("debug.oculus.textureHeight")), QStringLiteral("1584"));

    QVERIFY(QFile::exists(env.settingsDir() + QStringLiteral("quest.json")));
    const QJsonObject quest = env.readJson(env.settingsDir() + QStringLiteral("quest.json"));
    QCOMPARE(quest.size(), 22);
    QCOMPARE(quest.value(QStringLiteral("refresh")).toInt(), 2);
    QCOMPARE(quest.value(QStringLiteral("dynamicfov")).toInt(), 3);
    QCOMPARE(quest.value(QStringLiteral("customTextureWidth")).toString(), QStringLiteral("1800"));
    QCOMPARE(quest.value(QStringLiteral("custombitrate")).toString(), QStringLiteral("abc"));
}

QTEST_MAIN(TstE2eQuest)
#include "tst_e2e_quest.moc"
