// Device operations end to end on one connected Android 11 box: system
// information, the timers, text and keys sent to the device, a screenshot
// pulled to the PC, and a reboot followed by a new Connect.
#include "e2efixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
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

} // namespace

class TstE2eDeviceOps : public QObject
{
    Q_OBJECT

private slots:
    void deviceOperations();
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

QTEST_MAIN(TstE2eDeviceOps)
#include "tst_e2e_deviceops.moc"
