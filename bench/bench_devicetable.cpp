// Filling the device table with 1,000 network records against filling a plain
// QTableWidget with the same 3,000 items, in one run.
#include "bench/privatehome.h"
#include "core/platform.h"
#include "mainwindow/devicetable.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // A non-negative result ends main at once with that value as its exit status; only a negative
    // one lets this process go on to build the window and measure.
    if (const int firstRun = runAgainWithPrivateHome(argc, argv); firstRun >= 0)
        return firstRun;
    QApplication app(argc, argv);
    // Every file made below lives under this folder: the application folder, and the roaming
    // settings folder that holds the config.
    const QString homePath = qEnvironmentVariable("VANTREL_BENCH_HOME");
    QTextStream out(stdout);

    const QString appDir = homePath + QStringLiteral("/app");
    QDir().mkpath(appDir + QStringLiteral("/adbfiles"));
    QFile adb(appDir + QStringLiteral("/adbfiles/adb.exe"));
    adb.open(QIODevice::WriteOnly); // the start only checks that it is there
    adb.close();
    vantrel::setApplicationDirForTesting(appDir);
    // The config, holding only checkversion set to false, is written before the window is built.
    QDir().mkpath(homePath + QStringLiteral("/AppData/Roaming/.morvik"));
    QFile config(homePath + QStringLiteral("/AppData/Roaming/.morvik/vantrel.json"));
    config.open(QIODevice::WriteOnly);
    config.write("{\"checkversion\": false}");
    config.close();

    MainWindow window;
    // The thousand inserts run in one transaction, committed once after the loop. The transaction
    // and the query both use the default connection.
    QSqlDatabase::database().transaction();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO device (description, daddr, port, isusb) VALUES (?, ?, '', 0)"));
    // The same texts are kept so that the plain widget below is filled with exactly what the
    // database holds.
    QStringList descriptions, addresses;
    for (int i = 0; i < 1000; ++i) {
        descriptions.append(QStringLiteral("Device %1").arg(i));
        // For i = 8 this gives 8 % 7 = 1, 8 / 7 % 250 = 1 and 8 % 250 = 8, so the address is
        // 10.1.1.8.
        addresses.append(QStringLiteral("10.%1.%2.%3").arg(i % 7).arg(i / 7 % 250).arg(i % 250));
        insert.addBindValue(descriptions.last());
        insert.addBindValue(addresses.last());
        insert.exec();
    }
    QSqlDatabase::database().commit();

    const int rounds = 10;
    QElapsedTimer timer;
    // This first load is left out of the timed rounds.
    window.loadDeviceTableX(window.deviceTable); // warm-up
    timer.start();
    for (int r = 0; r < rounds; ++r)
        window.loadDeviceTableX(window.deviceTable);
    // Seconds for all ten rounds together, not for one.
    const double table = timer.nsecsElapsed() / 1e9;

    // Zero rows and three columns; 1,000 rows of three cells make the 3,000 items named in the
    // output.
    QTableWidget plain(0, 3);
    timer.restart();
    for (int r = 0; r < rounds; ++r) {
        plain.clearContents();
        // Dropping every row after clearing the contents lets insertRow(i) append the rows in
        // order on each round.
        plain.setRowCount(0);
        for (int i = 0; i < 1000; ++i) {
            plain.insertRow(i);
            plain.setItem(i, 0, new QTableWidgetItem(descriptions[i]));
            plain.setItem(i, 1, new QTableWidgetItem(addresses[i]));
            plain.setItem(i, 2, new QTableWidgetItem(QStringLiteral("Disconnected")));
        }
    }
    const double baseline = timer.nsecsElapsed() / 1e9;
    timer.restart();
    for (int r = 0; r < rounds; ++r) {
        QSqlQuery q;
        // The query moves forward only and reads three columns into a string, so the time holds
        // the reading of every row and nothing of the table.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT id, description, daddr, isusb FROM device"));
        QString sink;
        while (q.next())
            sink = q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
    }
    const double queryOnly = timer.nsecsElapsed() / 1e9;
    timer.restart();
    for (int r = 0; r < rounds; ++r)
        plain.sortItems(r % 2);
    const double sortOnly = timer.nsecsElapsed() / 1e9;
    out << QStringLiteral("device table, 1000 records x %1: %2 s; plain QTableWidget, 3000 items x %1: %3 s; "
                          "ratio %4 (goal <= 1.5)\n")
               .arg(rounds)
               .arg(table, 0, 'f', 3)
               .arg(baseline, 0, 'f', 3)
               .arg(table / baseline, 0, 'f', 2);
    // These two figures are printed for scale only and take no part in the ratio.
    out << QStringLiteral("  for scale: the database query alone %1 s, sorting 1000 rows alone %2 s\n")
               .arg(queryOnly, 0, 'f', 3)
               .arg(sortOnly, 0, 'f', 3);
    return 0;
}
