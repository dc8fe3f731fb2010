// The connect road end to end: saved records, Connect, Disconnect, Delete and
// Edit through the real adb client and emulated devices.
#include "e2efixture.h"
#include "mainwindow/records.h"

#include <QApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

namespace {

// Every stored column of the row, as SQLite quotes it.
QString storedRow(const QString &description)
{
    // SQLite's quote() gives each value in literal form, so NULL, '' and 0 read differently in the
    // joined string. Comparing two calls shows whether any of the 20 columns changed.
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT quote(Id), quote(daddr), quote(description), quote(pulldir), quote(xbmcpackage), "
                                 "quote(data_root), quote(buffermode), quote(buffersize), quote(bufferfactor), "
                                 "quote(filepath), quote(port), quote(isusb), quote(ostype), quote(logfilename), "
                                 "quote(disableroot), quote(flag1), quote(flag2), quote(flag3), quote(flag4), "
                                 "quote(flag5) FROM device WHERE description = ?"));
    query.addBindValue(description);
    // A failed query and a missing row both give "(no row)", which never equals a real row.
    if (!query.exec() || !query.next())
        return QStringLiteral("(no row)");
    QStringList values;
    // 20 is the count of columns in the SELECT above; both must change together.
    for (int i = 0; i < 20; ++i)
        values << query.value(i).toString();
    return values.join(QLatin1Char('|'));
}

// Selects the row by description and presses Connect. Boxes are left to the caller's answerer.
void pressConnect(MainWindow &window, const QString &description)
{
    window.deviceTable->setCurrentCell(rowOf(window, description), 0);
    invoke(window, "connButton_clicked");
}

} // namespace

class TstE2eConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void connectSavedRecord_data();
    void connectSavedRecord();
    void refusedAdhocEntryConnectsNothing();
    void blanksAroundTheSavedAddress();
    void stalledDeviceNeverReadsConnected();
    void recordsSharingOneDevice();
    void editedPortEndsTheConnection();
    void editorListsEachDeviceOfOneHost();
    void recordThatCannotBeRead();
    void olderDatabaseConnects();

private:
    // Devices shared by the cases after connectSavedRecord: two on one host,
    // and one that accepts the connection but never completes it.
    std::unique_ptr<TestEnv> env;
    // device is the main "firetv" emulation. second ("androidtv11") and stalled ("silent") are
    // extra devices on the same host, made once and reached by their own ports and serials.
    std::unique_ptr<EmulatedDevice> device;
    EmulatedDevice::Extra second;
    EmulatedDevice::Extra stalled;
    // Recreated for each case by init and destroyed by cleanup.
    std::unique_ptr<MainWindow> window;

    QString adbDevices() const { return device->adb({QStringLiteral("devices")}); }
    // Looks for the "serial<TAB>device" line that `adb devices` prints for an online device.
    bool listedOnline(const QString &serial) const { return adbDevices().contains(serial + QStringLiteral("\tdevice")); }
};

// One environment and three devices serve every case. Each extra device must report a port above
// zero, or the run stops here.
void TstE2eConnect::initTestCase()
{
    setRecordEditorPauseForTesting(0);
    env = std::make_unique<TestEnv>();
    device = std::make_unique<EmulatedDevice>(*env, QStringLiteral("firetv"));
    QVERIFY2(device->isRunning(), qPrintable(device->error()));
    second = device->addDevice(QStringLiteral("androidtv11"));
    QVERIFY2(second.port > 0, qPrintable(device->error()));
    stalled = device->addDevice(QStringLiteral("silent"));
    QVERIFY2(stalled.port > 0, qPrintable(device->error()));
}

void TstE2eConnect::init()
{
    // `adb disconnect` without an argument ends every connection, so each case starts with no
    // device attached.
    device->adb({QStringLiteral("disconnect")});
    window = std::make_unique<MainWindow>();
    // The device table is emptied and then reloaded, so each case starts from a window with no
    // rows.
    QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM device")));
    window->loadDeviceTableX(window->deviceTable);
}

void TstE2eConnect::cleanup()
{
    window.reset();
}

void TstE2eConnect::cleanupTestCase()
{
    // Reverse of creation order: device was built from *env.
    device.reset();
    env.reset();
}

void TstE2eConnect::connectSavedRecord_data()
{
    // portText holds %1 for the device's port, so rows can add blanks around it, e.g. " %1 " with
    // port 5557 stores " 5557 ".
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("portText");  // the saved port, %1 the device's
    QTest::newRow("Fire TV stick, release 7.1.2") << QStringLiteral("firetv") << QStringLiteral("0")
                                                  << QStringLiteral("Amazon") << QStringLiteral("%1");
    QTest::newRow("Android TV 11") << QStringLiteral("androidtv11") << QStringLiteral("11") << QStringLiteral("Generic")
                                   << QStringLiteral("%1");
    // adb connects to it as to the plain port; every later command must name it so.
    QTest::newRow("port pasted with a trailing blank") << QStringLiteral("firetv") << QStringLiteral("0")
                                                       << QStringLiteral("Amazon") << QStringLiteral("%1 ");
    QTest::newRow("port with blanks around") << QStringLiteral("androidtv11") << QStringLiteral("11")
                                             << QStringLiteral("Generic") << QStringLiteral(" %1 ");
}

void TstE2eConnect::connectSavedRecord()
{
    QFETCH(QString, profile);
    QFETCH(QString, version);
    QFETCH(QString, maker);
    QFETCH(QString, portText);
    // The "firetv" rows use the main device and the others use second. port, serial and recordFile
    // follow that choice.
    const bool first = profile == QLatin1String("firetv");
    const int port = first ? device->port() : second.port;
    const QString serial = first ? device->serial() : second.serial;
    const QString recordFile = first ? device->recordFile() : second.recordFile;
    // The record file collects shell commands across cases, so only those after this count are
    // checked.
    const int before = EmulatedDevice::shellCommandsIn(recordFile).size();

    QSqlQuery insert;
    // The record is inserted directly rather than through the editor, so the port is stored with
    // its blanks exactly as given.
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb) VALUES (?, '127.0.0.1', ?, 0)"));
    insert.addBindValue(QStringLiteral("Emulated ") + profile);
    insert.addBindValue(portText.arg(port));
    QVERIFY(insert.exec());
    window->loadDeviceTableX(window->deviceTable);
    // init emptied the table, so the inserted record is row 0.
    window->deviceTable->setCurrentCell(0, 0);

    ModalAnswerer answers;
    QMetaObject::invokeMethod(window.get(), "connButton_clicked", Qt::DirectConnection);
    // On failure the first box's text is printed.
    QVERIFY2(answers.shown().isEmpty(), qPrintable(answers.shown().value(0).text));
    QCOMPARE(window->deviceTable->item(0, 2)->text(), QStringLiteral("Connected"));
    const QStringList log = env->logLines();
    QVERIFY(log.contains(QStringLiteral("Connected to ") + serial));
    QVERIFY(log.contains(QStringLiteral("Android version: ") + version));
    QVERIFY(EmulatedDevice::shellCommandsIn(recordFile).mid(before).contains(QStringLiteral("getprop ro.build.version.release")));
    // The adb prefix names the device by its own serial, whatever blanks the saved port carried.
    QCOMPARE(window->getadb(), env->adbPath() + QStringLiteral(" -s ") + serial);

    // A device action now runs on the connected row through the real client.
    QCOMPARE(window->manufacturer().trimmed(), maker);
}

// Kitchen is selected when the typed entry is refused, or cannot be written
// (a stale "Ad hoc" record names another device): Connect ends there.
void TstE2eConnect::refusedAdhocEntryConnectsNothing()
{
    // Kitchen is saved and selected, so a refused typed entry must not fall back to connecting it.
    QVERIFY(saveRecord(*window, *device, QStringLiteral("Kitchen")));
    window->deviceTable->setCurrentCell(rowOf(*window, QStringLiteral("Kitchen")), 0);
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // "2818l" is not a number. The box names it, the field keeps the text, Kitchen stays
        // Disconnected and adb lists nothing.
        window->adhocEdit->setText(QStringLiteral("127.0.0.1:2818l"));
        invoke(*window, "connButton_clicked");
        QCOMPARE(shownBoxes(answers),
                 QStringList{boxLine(QMessageBox::Critical, QString(), QStringLiteral("Invalid port: 2818l"))});
    }
    QCOMPARE(window->adhocEdit->text(), QStringLiteral("127.0.0.1:2818l"));
    QCOMPARE(statusOf(*window, QStringLiteral("Kitchen")), QStringLiteral("Disconnected"));
    QVERIFY2(!adbDevices().contains(device->serial()), qPrintable(adbDevices()));

    // A stale "Ad hoc" record naming the second device, which the typed entry would have to
    // overwrite.
    QVERIFY(saveRecord(*window, second.port, QStringLiteral("Ad hoc")));
    window->deviceTable->setCurrentCell(rowOf(*window, QStringLiteral("Kitchen")), 0);
    // The default connection is reopened read-only, so writing the typed entry fails while reads
    // still work.
    QSqlDatabase db = QSqlDatabase::database();
    db.close();
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(db.open());
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        // The entry is now valid (the main device's port), so the failure can only come from the
        // write.
        window->adhocEdit->setText(QStringLiteral("127.0.0.1:") + QString::number(device->port()));
        invoke(*window, "connButton_clicked");
        QCOMPARE(answers.shown().size(), 1);
        QVERIFY2(answers.shown()[0].text.startsWith(
                     QStringLiteral("Failed to insert temporary device: attempt to write a readonly database")),
                 qPrintable(answers.shown()[0].text));
    }
    // Reopened writable for the checks below and for later cases, which share this database.
    db.close();
    db.setConnectOptions(QString());
    QVERIFY(db.open());
    const QString devices = adbDevices();
    // Neither the typed device nor the stale record's device is connected after the failed write.
    QVERIFY2(!devices.contains(device->serial()) && !devices.contains(second.serial), qPrintable(devices));
    QCOMPARE(statusOf(*window, QStringLiteral("Ad hoc")), QStringLiteral("Disconnected"));
}

// The blank is no part of the device id that every command names.
void TstE2eConnect::blanksAroundTheSavedAddress()
{
    // The address is saved with blanks on both sides.
    QVERIFY(saveRecord(*window, device->port(), QStringLiteral("Spaced"), QString(), QStringLiteral(" 127.0.0.1 ")));
    ModalAnswerer answers;
    QVERIFY(connectRow(*window, QStringLiteral("Spaced")));
    QCOMPARE(seenDialogs(answers), QStringList());
    QVERIFY(listedOnline(device->serial()));
    QCOMPARE(window->getadb(), env->adbPath() + QStringLiteral(" -s ") + device->serial());
    // Only commands after this count are compared, so manufacturer() must issue exactly one
    // getprop.
    const int before = device->shellCommands().size();
    QCOMPARE(window->manufacturer().trimmed(), QStringLiteral("Amazon"));
    QCOMPARE(shellCommandsSince(*device, before), QStringList{QStringLiteral("getprop ro.product.manufacturer")});
}

// A device that accepts the connection and never completes it: the second
// Connect gets adb's "already connected", and still no row reads Connected.
void TstE2eConnect::stalledDeviceNeverReadsConnected()
{
    // The stalled device accepts the connection but never completes it.
    QVERIFY(saveRecord(*window, stalled.port, QStringLiteral("Stalled")));
    const QString unable = QStringLiteral("Unable to connect to: ") + stalled.serial;
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
        pressConnect(*window, QStringLiteral("Stalled"));
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Critical, QString(), unable)});
    }
    // After the first Connect the row reads "NA", while adb already lists the serial as offline.
    QCOMPARE(statusOf(*window, QStringLiteral("Stalled")), QStringLiteral("NA"));
    QVERIFY2(adbDevices().contains(stalled.serial + QStringLiteral("\toffline")), qPrintable(adbDevices()));

    {
        ModalAnswerer answers;
        // The second Connect shows no box. adb answers "already connected", the state check
        // reports offline, and the row then reads "Offline".
        pressConnect(*window, QStringLiteral("Stalled"));
        QCOMPARE(seenDialogs(answers), QStringList());
    }
    QCOMPARE(statusOf(*window, QStringLiteral("Stalled")), QStringLiteral("Offline"));
    const QStringList log = env->logLines();
    QVERIFY2(log.contains(QStringLiteral("already connected to ") + stalled.serial), qPrintable(log.join('\n')));
    QVERIFY(log.contains(QStringLiteral("Device state of ") + stalled.serial + QLatin1Char(':')));
    QVERIFY(log.contains(QStringLiteral("error: device offline")));
    QVERIFY(!log.contains(QStringLiteral("Connected to ") + stalled.serial));
    // Nothing half-open is left in adb's list.
    QVERIFY2(!adbDevices().contains(stalled.serial), qPrintable(adbDevices()));
}

// "Ad hoc" and "TV" name one device: Delete of one keeps the other's
// connection; Disconnect of one leaves neither reading Connected.
void TstE2eConnect::recordsSharingOneDevice()
{
    QVERIFY(saveRecord(*window, *device, QStringLiteral("TV")));
    // Types the main device's port into the ad hoc field and presses Connect. It is true only when
    // no box appears and the "Ad hoc" row reads Connected, so both records name one device.
    auto connectAdhoc = [this] {
        window->adhocEdit->setText(QStringLiteral("127.0.0.1:") + QString::number(device->port()));
        ModalAnswerer answers;
        invoke(*window, "connButton_clicked");
        return answers.shown().isEmpty() && statusOf(*window, QStringLiteral("Ad hoc")) == QLatin1String("Connected");
    };
    QVERIFY(connectRow(*window, QStringLiteral("TV")));
    QVERIFY(connectAdhoc());
    QCOMPARE(statusOf(*window, QStringLiteral("TV")), QStringLiteral("Connected"));

    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        window->deviceTable->setCurrentCell(rowOf(*window, QStringLiteral("Ad hoc")), 0);
        // Deleting "Ad hoc" must keep the connection, because TV names the same device; the log
        // gives the reason.
        invoke(*window, "delRecordButton_clicked");
        QCOMPARE(shownBoxes(answers), QStringList{boxLine(QMessageBox::Question, QString(), QStringLiteral("Delete Ad hoc?"))});
    }
    QCOMPARE(rowOf(*window, QStringLiteral("Ad hoc")), -1);
    QVERIFY(env->logLines().contains(QStringLiteral("Connection kept: ") + device->serial()
                                     + QStringLiteral(" is also the device of TV")));
    QCOMPARE(statusOf(*window, QStringLiteral("TV")), QStringLiteral("Connected"));
    QVERIFY(listedOnline(device->serial()));
    window->deviceTable->setCurrentCell(rowOf(*window, QStringLiteral("TV")), 0);
    // A device command on TV still reaches the device after the delete.
    QCOMPARE(window->manufacturer().trimmed(), QStringLiteral("Amazon"));

    // "Ad hoc" is connected again, so both rows name the device when TV is disconnected.
    QVERIFY(connectAdhoc());
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
        window->deviceTable->setCurrentCell(rowOf(*window, QStringLiteral("TV")), 0);
        invoke(*window, "disButton_clicked");
        // Only the Yes confirmation is shown.
        QCOMPARE(answers.shown().size(), 1);
    }
    // Disconnect of one ends the shared connection, so both rows read Disconnected.
    QCOMPARE(statusOf(*window, QStringLiteral("TV")), QStringLiteral("Disconnected"));
    QCOMPARE(statusOf(*window, QStringLiteral("Ad hoc")), QStringLiteral("Disconnected"));
    QVERIFY2(!adbDevices().contains(device->serial()), qPrintable(adbDevices()));
}

// TV connected on one port, saved with the port of another device: the row
// reads Disconnected, the old connection is ended, and Connect reaches the new one.
void TstE2eConnect::editedPortEndsTheConnection()
{
    QVERIFY(saveRecord(*window, *device, QStringLiteral("TV")));
    QVERIFY(connectRow(*window, QStringLiteral("TV")));
    {
        ModalAnswerer answers;
        answers.expect(ModalAnswerer::run([this](QWidget *dialog) {
            // The port is changed to the second device's, and save is clicked through the queue
            // after the callback returns.
            dialog->findChild<QLineEdit *>(QStringLiteral("port"))->setText(QString::number(second.port));
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")), "click",
                                      Qt::QueuedConnection);
        }));
        window->deviceTable->setCurrentCell(rowOf(*window, QStringLiteral("TV")), 0);
        invoke(*window, "openDeviceEditor");
        QCOMPARE(answers.shown().size(), 1);
    }
    // Saving the new port ends the old connection: the row reads Disconnected and neither device
    // is in adb's list.
    QCOMPARE(statusOf(*window, QStringLiteral("TV")), QStringLiteral("Disconnected"));
    const QString devices = adbDevices();
    QVERIFY2(!devices.contains(device->serial()) && !devices.contains(second.serial), qPrintable(devices));

    // Only commands the second device gets after this count, proving Connect now reaches it.
    const int before = EmulatedDevice::shellCommandsIn(second.recordFile).size();
    QVERIFY(connectRow(*window, QStringLiteral("TV")));
    QCOMPARE(window->getadb(), env->adbPath() + QStringLiteral(" -s ") + second.serial);
    QVERIFY(EmulatedDevice::shellCommandsIn(second.recordFile).mid(before).contains(QStringLiteral("getprop ro.build.version.release")));
}

// Two devices on one host: the editor lists each as adb names it, and a
// double-click fills address and port, so the saved record reaches that one.
void TstE2eConnect::editorListsEachDeviceOfOneHost()
{
    QVERIFY(saveRecord(*window, *device, QStringLiteral("First")));
    QVERIFY(saveRecord(*window, second.port, QStringLiteral("Second")));
    QVERIFY(connectRow(*window, QStringLiteral("First")));
    QVERIFY(connectRow(*window, QStringLiteral("Second")));

    QStringList listed;
    QString doubleClicked;
    ModalAnswerer answers;
    // Reads every listed device, then clicks and double-clicks the second device's item at its
    // centre. The double-click fills address and port; the record is saved as "Picked".
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("listDevicesp"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        const QList<QListWidgetItem *> found = list->findItems(second.serial, Qt::MatchExactly);
        // If the second device is not listed, the editor is rejected instead of saved, so the
        // compares below fail.
        if (found.isEmpty())
            return ModalAnswerer::reject()(dialog);
        const QRect rect = list->visualItemRect(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        doubleClicked = found.first()->text();
        dialog->findChild<QLineEdit *>(QStringLiteral("description"))->setText(QStringLiteral("Picked"));
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")), "click",
                                  Qt::QueuedConnection);
    }));
    invoke(*window, "openNewDeviceEditor");
    QCOMPARE(answers.shown().size(), 1);
    // Both lists are sorted, so only the set of listed names is checked, not their order.
    listed.sort();
    QStringList expected{device->serial(), second.serial};
    expected.sort();
    QCOMPARE(listed, expected);
    QCOMPARE(doubleClicked, second.serial);

    const DeviceRecord picked = window->loadDeviceRecord(QStringLiteral("Picked"));
    QCOMPARE(picked.daddr, QStringLiteral("127.0.0.1"));
    QCOMPARE(picked.port, QString::number(second.port));
    QVERIFY(connectRow(*window, QStringLiteral("Picked")));
    QCOMPARE(window->getadb(), env->adbPath() + QStringLiteral(" -s ") + second.serial);
}

// Another program holds the database's write lock: Edit opens no editor and
// Connect connects nothing, each after the busy wait with the database's reason.
void TstE2eConnect::recordThatCannotBeRead()
{
    QVERIFY(saveRecord(*window, *device, QStringLiteral("TV"), QStringLiteral("/home/u/pulled")));
    // Sets non-default flag5, ostype and disableroot, so storedRow would show a change in any of
    // them.
    QVERIFY(QSqlQuery().exec(QStringLiteral("UPDATE device SET flag5 = '--max-size 1024', ostype = '0', "
                                            "disableroot = 1 WHERE description = 'TV'")));
    const QString before = storedRow(QStringLiteral("TV"));
    window->deviceTable->setCurrentCell(rowOf(*window, QStringLiteral("TV")), 0);

    {
        // A second connection on the same file takes SQLite's exclusive lock. Reads through the
        // window's connection then fail with "database is locked".
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(env->settingsDir() + QStringLiteral("vantrel.db"));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const QString locked = QStringLiteral("Failed to read database: database is locked");
        // Edit and then Connect, each expecting exactly one Critical box that begins with the
        // locked message.
        for (const char *slot : {"openDeviceEditor", "connButton_clicked"}) {
            ModalAnswerer answers;
            answers.expect(ModalAnswerer::press(QMessageBox::Ok));
            invoke(*window, slot);
            QCOMPARE(answers.shown().size(), 1);
            const ShownDialog box = answers.shown().first();
            QCOMPARE(box.className, QStringLiteral("QMessageBox"));
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY2(box.text.startsWith(locked), qPrintable(box.text));
        }
        // The lock is released before close, so the checks below can read the row.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    // Called after the block, once the QSqlDatabase handle named other is out of scope.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // The locked attempts changed no stored column.
    QCOMPARE(storedRow(QStringLiteral("TV")), before);
    QCOMPARE(statusOf(*window, QStringLiteral("TV")), QStringLiteral("Disconnected"));
    QVERIFY2(!adbDevices().contains(device->serial()), qPrintable(adbDevices()));
    // Connect stops at the failed read, so no address check is logged.
    QVERIFY(!env->logText().contains(QLatin1String("Invalid IP address")));
}

// A device table of an older form (no ostype, disableroot, flag5) gets the
// columns at start, and its records connect.
void TstE2eConnect::olderDatabaseConnects()
{
    // The window is destroyed first, so the database file can be removed and rebuilt before a new
    // window opens it.
    window.reset();
    const QString path = env->settingsDir() + QStringLiteral("vantrel.db");
    // remove must succeed, so the file existed and the old-form table replaces it.
    QVERIFY(QFile::remove(path));
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        old.setDatabaseName(path);
        QVERIFY(old.open());
        QSqlQuery make(old);
        // Lacks ostype, disableroot and flag5; the other columns match the newer table.
        QVERIFY(make.exec(QStringLiteral(
            "CREATE TABLE device (Id INTEGER PRIMARY KEY, daddr TEXT, description TEXT NOT NULL UNIQUE, pulldir TEXT, "
            "xbmcpackage TEXT, data_root TEXT, buffermode INTEGER, buffersize TEXT, bufferfactor TEXT, filepath TEXT, "
            "port TEXT, isusb INTEGER, logfilename TEXT, flag1 TEXT, flag2 TEXT, flag3 TEXT, flag4 TEXT)")));
        make.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb) VALUES (?, '127.0.0.1', ?, 0)"));
        make.addBindValue(QStringLiteral("Old box"));
        // The old record points at the second device, so the prefix check below proves this record
        // was the one connected.
        make.addBindValue(QString::number(second.port));
        QVERIFY(make.exec());
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    // The new window opens the old-form file; the log must report that flag5 was added.
    window = std::make_unique<MainWindow>();
    ModalAnswerer answers;
    QVERIFY(connectRow(*window, QStringLiteral("Old box")));
    QCOMPARE(seenDialogs(answers), QStringList());
    QCOMPARE(window->getadb(), env->adbPath() + QStringLiteral(" -s ") + second.serial);
    QVERIFY(env->logLines().contains(QStringLiteral("Added column flag5 to the device table")));
}

QTEST_MAIN(TstE2eConnect)
#include "tst_e2e_connect.moc"
