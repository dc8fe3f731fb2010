// Records and volumes that must not steer a Kodi action onto data it has to
// keep, end to end through the real adb client: a record without a Kodi
// package beside other apps' data, and an older device whose /sdcard is a
// link to /storage/sdcard0, which its volume list offers as a volume.
#include "e2efixture.h"
#include "tests/kodidevicefiles.h"

#include <QJsonDocument>
#include <QListWidget>
#include <QSqlQuery>
#include <QTest>

using namespace kodidevice;

namespace {

using Tree = QMap<QString, QByteArray>;

const QString kodiPackage = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi");

// Everything below the device's /storage, where every volume lies.
Tree storageTree(const EmulatedDevice &device)
{
    return treeOf(device.deviceRoot() + QStringLiteral("/storage"));
}

void compareTrees(const Tree &expected, const Tree &actual)
{
    const QString difference = treeDifference(expected, actual);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The shell, exec and sync requests the device has received so far.
QStringList deviceRequests(const EmulatedDevice &device)
{
    QStringList requests;
    QFile file(device.recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        const QString service = record.value(QStringLiteral("service")).toString();
        if (service == QLatin1String("shell") || service == QLatin1String("exec"))
            requests << record.value(QStringLiteral("command")).toString();
        else if (service == QLatin1String("sync"))
            requests << QStringLiteral("sync ") + record.value(QStringLiteral("request")).toString() + QLatin1Char(' ')
                            + record.value(QStringLiteral("path")).toString();
    }
    return requests;
}

QStringList removalsAndMoves(const QStringList &commands)
{
    QStringList found;
    for (const QString &command : commands) {
        if (command.contains(QLatin1String("rm ")) || command.contains(QLatin1String("mv ")))
            found << command;
    }
    return found;
}

// Picks the volume by its text in the move's chooser, then the operation's button and OK.
ModalAnswerer::Action chooseVolume(const QString &volume, int operation, QStringList *offered)
{
    return ModalAnswerer::run([=](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("listDirectories1"));
        for (int row = 0; list && row < list->count(); ++row) {
            *offered << list->item(row)->text();
            if (list->item(row)->text() == volume)
                list->setCurrentRow(row);
        }
        clickLater(dialog, QStringLiteral("dataButton") + QString::number(operation));
        clickLater(dialog, QStringLiteral("okButton"));
    });
}

} // namespace

class TstE2eKodiRecords : public QObject
{
    Q_OBJECT

private slots:
    void recordWithoutPackage_data();
    void recordWithoutPackage();
    void volumeThatIsTheInternalCard();
};

void TstE2eKodiRecords::recordWithoutPackage_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("current shell") << "firetv";
    QTest::newRow("without shell_v2") << "old";
}

// The editor's "Other" saves the record without a package. Every Kodi action
// that removes or moves data says what to do and sends the device nothing;
// the other apps' data stays byte for byte.
void TstE2eKodiRecords::recordWithoutPackage()
{
    QFETCH(QString, profile);
    E2eRig rig;
    QVERIFY2(rig.start(profile, {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Living room box")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    QSqlQuery clear;
    QVERIFY(clear.exec(QStringLiteral("UPDATE device SET xbmcpackage = ''")));
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/Android/data/com.example.player/files/library.db")),
                            binaryBytes(100000, 7)));
    QVERIFY(writeDeviceFile(rig.host(QStringLiteral("/sdcard/kodi_data/com.example.other/files/.kodi/userdata/a.xml")),
                            "<a/>\n"));
    const Tree before = storageTree(*rig.device);
    const int requestsBefore = deviceRequests(*rig.device).size();
    const QString refusal = QStringLiteral("Living room box has no Kodi package. Edit the device and choose Kodi, SPMC or "
                                           "enter the package name.");

    for (const char *slot : {"restoreButton_clicked", "mvdataButton_clicked", "on_actionCreate_kodi_data_triggered",
                             "on_actiondelthumb_triggered", "on_actionKodi_data_usage_triggered"}) {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run(slot);
        QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("critical:  | ") + refusal + QStringLiteral(" [OK]")});
    }

    const QStringList requests = deviceRequests(*rig.device).mid(requestsBefore);
    QCOMPARE(removalsAndMoves(requests), QStringList());
    QCOMPARE(requests, QStringList());
    compareTrees(before, storageTree(*rig.device));
    QCOMPARE(rig.env->logLines().filter(refusal).size(), 5);
}

// The device's volume list offers /storage/sdcard0, where /sdcard leads. A
// move to it would erase Kodi's data before copying it onto itself, and a
// move "from" it starts where the data is, /sdcard, and would end there too:
// both are refused before anything changes. A move to the card in the slot
// still works.
void TstE2eKodiRecords::volumeThatIsTheInternalCard()
{
    E2eRig rig;
    QVERIFY2(rig.start(QStringLiteral("sdcard0"), {}, E2eRig::WithBusybox), qPrintable(rig.failure));
    QVERIFY2(rig.connectRecord(QStringLiteral("Old box")), qPrintable(rig.failure));
    QVERIFY2(rig.busyboxInstalled(), qPrintable(rig.failure));
    QCOMPARE(internalStorage(rig.device->deviceRoot()), QStringLiteral("/storage/sdcard0"));
    const Tree before = storageTree(*rig.device);
    const Tree kodiData = treeOf(rig.host(kodiPackage + QStringLiteral("/files/.kodi")));
    QVERIFY(kodiData.contains(QStringLiteral("userdata/guisettings.xml")));
    const QString sameCard = QStringLiteral("/storage/sdcard0/Android/data/org.xbmc.kodi");

    const struct {
        int operation;
        QString source;
        QString destination;
    } refused[] = {{1, kodiPackage, sameCard}, {2, kodiPackage, kodiPackage}};
    for (const auto &move : refused) {
        const int requestsBefore = deviceRequests(*rig.device).size();
        QStringList offered;
        ModalAnswerer answers;
        answers.expect(chooseVolume(QStringLiteral("/storage/sdcard0"), move.operation, &offered));
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        rig.run("mvdataButton_clicked");

        offered.sort();
        QCOMPARE(offered, (QStringList{"/storage/ABCD-1234", "/storage/sdcard0"}));
        QCOMPARE(seenDialogs(answers),
                 (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                              QStringLiteral("critical:  | Kodi's data already lives in ") + move.destination
                                  + QStringLiteral(": it is the same folder as ") + move.source
                                  + QStringLiteral(". Nothing was moved. [OK]")}));
        QCOMPARE(removalsAndMoves(deviceRequests(*rig.device).mid(requestsBefore)), QStringList());
        compareTrees(before, storageTree(*rig.device));
        QVERIFY(rig.env->logLines().contains(QStringLiteral("Data move: ") + move.destination
                                             + QStringLiteral(" is the folder ") + move.source
                                             + QStringLiteral(", nothing moved")));
    }

    // The card in the slot is another volume: the data moves there whole.
    QStringList offered;
    ModalAnswerer answers;
    answers.expect(chooseVolume(QStringLiteral("/storage/ABCD-1234"), 1, &offered));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    rig.run("mvdataButton_clicked");
    const QString moved = QStringLiteral("/storage/ABCD-1234/Android/data/org.xbmc.kodi");
    QCOMPARE(seenDialogs(answers), (QStringList{QStringLiteral("dataDialog: Move Kodi Data |  [Cancel,OK]"),
                                                QStringLiteral("question:  | Erase ") + kodiPackage
                                                    + QStringLiteral("? [Yes,No]"),
                                                QStringLiteral("information:  | Data move complete [OK]")}));
    compareTrees(kodiData, treeOf(rig.host(moved + QStringLiteral("/files/.kodi"))));
    QVERIFY(!QFileInfo::exists(rig.host(kodiPackage)));
    QFile redirect(rig.host(QStringLiteral("/sdcard/xbmc_env.properties")));
    QVERIFY(redirect.open(QIODevice::ReadOnly));
    QCOMPARE(redirect.readAll(), "xbmc.data=" + moved.toUtf8() + "/files\n");
}

QTEST_MAIN(TstE2eKodiRecords)
#include "tst_e2e_kodirecords.moc"
