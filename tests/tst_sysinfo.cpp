// System information: the battery report and what the dialog shows.
#include "deviceops/deviceinfoDialog.h"
#include "deviceops/sysinfo.h"
#include "deviceopschecks.h"
#include "modalanswerer.h"

#include <QLabel>
#include <QPushButton>

// batteryText is checked directly against report texts, and the dialog is checked through
// MainWindow with adb answers supplied by TestEnv rules.
class TstSysinfo : public QObject
{
    Q_OBJECT

private slots:
    void batteryReport_data();
    void batteryReport();
    void informationShown_data();
    void informationShown();
    void nothingClippedInProgramLook();
};

void TstSysinfo::batteryReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("text");

    // The header uses CR LF line ends and indented keys, while the charging row uses LF, so both
    // kinds of line end must parse.
    const QString header = QStringLiteral("Current Battery Service state:\r\n  AC powered: false\r\n");
    // Status codes map as 5 full, 2 charging, 3 discharging, 4 not charging and 1 unknown; any
    // other value is shown as "status: N", as 6 is in the row after.
    QTest::newRow("full") << header + "  present: true\r\n  level: 100\r\n  status: 5\r\n" << "100 (full)";
    QTest::newRow("charging") << header + "  status: 2\n  present: true\n  level: 85\n  scale: 100\n" << "85 (charging)";
    QTest::newRow("unknown status") << "present: true\nlevel: 100\nstatus: 6" << "100 (status: 6)";
    // With several status lines the last one counts: 1, 3, then 4 gives "not charging".
    QTest::newRow("later status wins") << "present: true\nlevel: 7\nstatus: 1\nstatus: 3\nstatus: 4" << "7 (not charging)";
    QTest::newRow("status 1") << "present: true\nlevel: 7\nstatus: 1" << "7 (unknown)";
    QTest::newRow("status 3") << "present: true\nlevel: 7\nstatus: 3" << "7 (discharging)";
    QTest::newRow("no status line") << "present: true\nlevel: 42" << "42";
    // With no present line, or with present false, the result is Unknown even when a level and
    // status are given.
    QTest::newRow("no present line") << "level: 100\nstatus: 5" << "Unknown";
    QTest::newRow("present false") << "present: false\nlevel: 100\nstatus: 5" << "Unknown";
    // Once present: true has been seen, a later false does not undo it.
    QTest::newRow("present once true stays") << "present: true\npresent: false\nlevel: 3" << "3";
    // A missing level gives Unknown, but the status suffix is still added.
    QTest::newRow("no level line") << "present: true\nstatus: 2" << "Unknown (charging)";
    QTest::newRow("empty output") << "" << "Unknown";
    QTest::newRow("only line feeds") << "\n\n\n" << "Unknown";
    // Text with none of the keys, such as an adb error, gives Unknown.
    QTest::newRow("error text") << "error: device offline" << "Unknown";
}

void TstSysinfo::batteryReport()
{
    QFETCH(QString, report);
    QFETCH(QString, text);
    QCOMPARE(batteryText(report), text);
}

void TstSysinfo::informationShown_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("sdk");
    QTest::addColumn<QString>("batteryReport");
    QTest::addColumn<QString>("droid");
    QTest::addColumn<QString>("scoped");
    QTest::addColumn<QString>("battery"); // empty: the battery line is hidden

    const QString charging = QStringLiteral("  present: true\n  level: 85\n  status: 2\n");
    QTest::newRow("Amazon") << "Amazon" << "9" << "28" << charging << "Fire OS version:   9"
                            << "Scoped storage is not implemented on this device." << "Battery level: 85 (charging)";
    // The manufacturer is matched regardless of case and with extra text, giving the same version
    // label as the first row; an empty battery report hides the battery line.
    QTest::newRow("amazon in another case")
        << "AMAZON.com" << "7" << "25" << "" << "Fire OS version:   7"
        << "Scoped storage is not implemented on this device." << "";
    QTest::newRow("release 7.1.2") << "NVIDIA" << "7.1.2" << "25" << charging << "Android version:   0"
                                   << "Scoped storage is not implemented on this device." << "Battery level: 85 (charging)";
    // With release 11, the sdk value decides the scoped-storage text: 29 gives not restricted and
    // 30 gives in effect.
    QTest::newRow("11 without scoped storage")
        << "Google" << "11" << "29" << "present: false" << "Android version:   11"
        << "/sdcard/Android/data/ is not restricted by scoped storage." << "";
    // Too slow for the check's limit: the check has no answer.
    QTest::newRow("11, the check unanswered")
        << "Google" << "11" << "" << "present: false" << "Android version:   11"
        << "Whether scoped storage restricts /sdcard/Android/data/ is unknown: the device did not answer in time." << "";
    QTest::newRow("11 with scoped storage")
        << "Google" << "11" << "30" << "present: true\nstatus: 2" << "Android version:   11"
        << "Scoped storage is in effect. /sdcard/Android/data is sandboxed and can't be accessed by vantrel." << "";
}

void TstSysinfo::informationShown()
{
    QFETCH(QString, manufacturer);
    QFETCH(QString, release);
    QFETCH(QString, sdk);
    QFETCH(QString, batteryReport);
    QFETCH(QString, droid);
    QFETCH(QString, scoped);
    QFETCH(QString, battery);

    TestEnv env;
    MainWindow window;
    connectDevice(window, {QStringLiteral("Fire stick"), QStringLiteral("192.168.1.40"), QString(), false, QString()});
    // Each rule answers an adb command matching its pattern; the trailing $ keeps longer commands
    // from matching, and the line feeds on release and sdk test that answers are trimmed.
    env.addRule(QStringLiteral("shell getprop ro.product.cpu.abi$"), QStringLiteral("armeabi-v7a"));
    env.addRule(QStringLiteral("shell getprop ro.build.version.release$"), release + '\n');
    env.addRule(QStringLiteral("shell getprop ro.product.device$"), QStringLiteral("mantis"));
    env.addRule(QStringLiteral("shell getprop ro.product.manufacturer$"), manufacturer);
    env.addRule(QStringLiteral("shell getprop ro.build.version.sdk$"), sdk + '\n');
    env.addRule(QStringLiteral("shell dumpsys battery$"), batteryReport);
    // Clears earlier adb runs so that the first and last commands belong to this dialog.
    env.clearAdbRuns();
    const QStringList logBefore = env.logLines();

    // Filled inside the modal dialog's event loop; helpButton starts true, so a run that never
    // fills it fails the check.
    struct Seen {
        QString title;
        bool helpButton = true;
        bool modal = false;
        QStringList texts;
        bool batteryHidden = false;
    } seen;
    ModalAnswerer answers;
    // The callback reads the six labels by object name, then queues a click on pushButton so the
    // modal loop ends after the callback returns.
    answers.expect(ModalAnswerer::run([&seen](QWidget *dialog) {
        seen.title = dialog->windowTitle();
        seen.helpButton = dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        seen.modal = dialog->windowModality() == Qt::WindowModal;
        for (const char *name : {"archilabel", "droidlabel", "devicelabel", "manufactlabel", "batterylabel", "scoped"})
            seen.texts << dialog->findChild<QLabel *>(QLatin1String(name))->text();
        seen.batteryHidden = dialog->findChild<QLabel *>(QStringLiteral("batterylabel"))->isHidden();
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), "click",
                                  Qt::QueuedConnection);
    }));
    // DirectConnection runs the slot immediately, so the dialog has been shown and closed by the
    // time invokeMethod returns.
    QMetaObject::invokeMethod(&window, "on_infoArchitecture_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().className, QStringLiteral("deviceinfoDialog"));
    QCOMPARE(seen.title, QStringLiteral("Fire stick"));
    QVERIFY(!seen.helpButton);
    QVERIFY(seen.modal);
    QCOMPARE(seen.texts.at(0), QStringLiteral("System architecture:   armeabi-v7a"));
    QCOMPARE(seen.texts.at(1), droid);
    QCOMPARE(seen.texts.at(2), QStringLiteral("Device:   mantis"));
    QCOMPARE(seen.texts.at(3), "Manufacturer:   " + manufacturer);
    QCOMPARE(seen.batteryHidden, battery.isEmpty());
    if (!battery.isEmpty())
        QCOMPARE(seen.texts.at(4), battery);
    QCOMPARE(seen.texts.at(5), scoped);

    // The adb calls begin with the architecture query and end with the battery report.
    const QStringList commands = env.adbCommands();
    QCOMPARE(commands.first(), QStringLiteral("-s 192.168.1.40:5555 shell getprop ro.product.cpu.abi"));
    QCOMPARE(commands.last(), QStringLiteral("-s 192.168.1.40:5555 shell dumpsys battery"));
    // Only the scoped-storage probe writes to the log.
    for (const QString &line : env.logLines().mid(logBefore.size()))
        QVERIFY2(!line.contains(QLatin1String("battery")) && !line.contains(QLatin1String("cpu.abi")), qPrintable(line));
}

void TstSysinfo::nothingClippedInProgramLook()
{
    // The dialog is checked while a ProgramLook object is alive; setInfo takes values some of
    // which still end in a line feed.
    ProgramLook look;
    deviceinfoDialog dialog;
    dialog.setInfo({QStringLiteral("arm64-v8a\n"), QStringLiteral("11"), QStringLiteral("mantis\n"),
                    QStringLiteral("Amazon\n"), QStringLiteral("100 (not charging)"), QStringLiteral("true")});
    dialog.show();
    // The joined list from clippedWidgets must be empty.
    QCOMPARE(clippedWidgets(&dialog).join(QStringLiteral(", ")), QString());
}

// QTEST_MAIN supplies main, which creates the application object and then runs the slots.
QTEST_MAIN(TstSysinfo)
#include "tst_sysinfo.moc"
