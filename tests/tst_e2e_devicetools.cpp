// Device tools through the real adb client, in states a new user meets: an
// address saved with a blank after it, an APK or app whose name holds the word
// a failure starts with, and a filter that looks like grep's options.
#include "core/choosers.h"
#include "e2efixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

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
    QStringList names;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        QTimer::singleShot(0, dialog, [&, dialog] {
            if (!filter.isEmpty()) {
                dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(filter);
                dialog->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
            }
            names = listed(dialog);
            ModalAnswerer::reject()(dialog);
        });
    }));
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
};

void TstE2eDeviceTools::cleanup()
{
    setChooserHookForTesting(nullptr);
}

void TstE2eDeviceTools::addressSavedWithABlankListsPackages()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("firetv")), qPrintable(rig.failure));
    const QString description = QStringLiteral("Pasted");
    QVERIFY(saveRecord(*rig.window, rig.device->port(), description, QString(), QStringLiteral("127.0.0.1 ")));
    {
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
    const QString package = QStringLiteral("org.example.terrormaze");
    QTemporaryDir work;
    const QString apk = rig.env->home() + QStringLiteral("/Downloads/FailureNotifier.apk");
    QVERIFY(buildApk(work.path(), package, apk));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room")), qPrintable(rig.failure));

    setChooserHookForTesting([&](const ChooserRequest &) { return QStringList{apk}; });
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("sideload_Button_clicked");
        QCOMPARE(shownBoxes(answers),
                 (QStringList{boxLine(QMessageBox::Question, QStringLiteral("Install"), QStringLiteral("Install APKs?")),
                              boxLine(QMessageBox::Information, QString(),
                                      QStringLiteral("APK(s) installed.\nSee log for details."))}));
    }
    QVERIFY(QFile::exists(deviceState(*rig.device, QStringLiteral("packages/") + package)));
    QVERIFY(rig.env->logText().contains(QLatin1String("FailureNotifier.apk: 1 file pushed")));

    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("packagename"))->setText(package + QStringLiteral("/.Main"));
            ModalAnswerer::pressText(QStringLiteral("OK"))(dialog);
        }));
        rig.run("startapp_clicked");
        QCOMPARE(shownBoxes(answers), QStringList());
    }
    QVERIFY(QFile::exists(deviceState(*rig.device, QStringLiteral("running/") + package)));
    QVERIFY(rig.env->logText().contains(QLatin1String("Starting: Intent { cmp=org.example.terrormaze/.Main }")));

    // A filter that starts with "-" is a pattern, not grep's options: no
    // package holds it.
    QCOMPARE(uninstallList(*rig.window, QStringLiteral("-vekodi")), QStringList());
    QVERIFY(uninstallList(*rig.window, QStringLiteral("terror")).contains(package));
}

QTEST_MAIN(TstE2eDeviceTools)
#include "tst_e2e_devicetools.moc"
