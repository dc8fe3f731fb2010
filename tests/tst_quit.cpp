// Quitting stops the adb server and empties the scripts folder, once.
#include "mainwindow/mainwindow.h"

#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

class TstQuit : public QObject
{
    Q_OBJECT

private slots:
    void quitStopsAdbAndEmptiesScripts_data();
    void quitStopsAdbAndEmptiesScripts();
};

void TstQuit::quitStopsAdbAndEmptiesScripts_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("File, Quit") << true;
    QTest::newRow("closing the window") << false;
}

void TstQuit::quitStopsAdbAndEmptiesScripts()
{
    QFETCH(bool, byMenu);
    TestEnv env;
    const QString scripts = env.settingsDir() + QStringLiteral("scripts/");
    env.writeFile(scripts + QStringLiteral("shell.bat"), "@echo off\r\n");
    env.writeFile(scripts + QStringLiteral(".hidden"), "x");
    env.writeFile(scripts + QStringLiteral("kept/inside.txt"), "stays");
    const QString readOnly = scripts + QStringLiteral("scrcpy.txt");
    env.writeFile(readOnly, "--max-size 1024");
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));

    MainWindow window;
    window.show();
    QTimer::singleShot(0, &window, [&] {
        if (byMenu)
            QMetaObject::invokeMethod(&window, "on_actionQuit_triggered", Qt::DirectConnection);
        else
            window.close();
    });
    QApplication::exec();

    QCOMPARE(env.adbCommands().count(QStringLiteral("kill-server")), 1);
    QCOMPARE(env.logLines().count(QStringLiteral("server stopped")), 1);
    QCOMPARE(QDir(scripts).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(env.readFile(scripts + QStringLiteral("kept/inside.txt")), QStringLiteral("stays"));
}

QTEST_MAIN(TstQuit)
#include "tst_quit.moc"
