// Every writer of vantrel.json: text that does not parse is kept before the file
// is written anew, and a write that fails is reported and leaves the file whole.
#include "core/config.h"
#include "core/platform.h"
#include "deviceopsfixture.h"
#include "fullfolder.h"
#include "modalanswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A user's file with one trailing comma.
const QByteArray unparsable = "{\n    \"checkversion\": false,\n    \"localadb\": \"C:/Tools/adb\",\n"
                              "    \"startview\": false,\n}\n";
// The same keys without the trailing comma; reading it fills the object with these three entries.
const QByteArray valid = "{\n    \"checkversion\": false,\n    \"localadb\": \"C:/Tools/adb\",\n"
                         "    \"startview\": false\n}\n";

// A file that is absent or cannot be opened gives "<missing>", which no expected text equals, not
// even an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Row names for the per-writer tests; runWriter picks its branch by these exact strings.
QStringList writers()
{
    return {QStringLiteral("size switch"), QStringLiteral("view switch"), QStringLiteral("writeBackup"),
            QStringLiteral("writeInstall"), QStringLiteral("Preferences OK"), QStringLiteral("Start App"),
            QStringLiteral("Stop App")};
}

// Key and value that must appear in the stored JSON after a writer runs.
struct Written {
    QString key;
    QJsonValue value;
};

// Runs one writer; its own dialogs are answered first, then `boxes` message
// boxes with Ok. `round` makes each run store another value.
Written runWriter(const QString &writer, MainWindow &window, ModalAnswerer &answers, int boxes, int round)
{
    // The round number is appended to each stored value, so the second run must store something
    // other than the first.
    const QString n = QString::number(round);
    const QString home = QDir::homePath();
    // Queues an answer that types the package name and presses OK, for Start and Stop App.
    const auto typeTarget = [&answers](const QString &target) {
        answers.expect(ModalAnswerer::run([target](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("packagename"))->setText(target);
            ModalAnswerer::pressText(QStringLiteral("OK"))(dialog);
        }));
    };
    // Writers that open a dialog get their value and slot here, before the call, because their
    // answers must be queued before the dialog opens.
    Written written;
    const char *slot = nullptr;
    if (writer == QLatin1String("Preferences OK")) {
        written = {QStringLiteral("download"), home + QStringLiteral("/pulls") + n};
        answers.expect(ModalAnswerer::run([value = written.value.toString()](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("dfilepath"))->setText(value);
            QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), "click",
                                      Qt::QueuedConnection);
        }));
        slot = "on_actionPreferences_triggered";
    } else if (writer == QLatin1String("Start App")) {
        written = {QStringLiteral("startapp"), QStringLiteral("org.example.app") + n + QStringLiteral("/.Main")};
        typeTarget(written.value.toString());
        slot = "startapp_clicked";
    } else if (writer == QLatin1String("Stop App")) {
        written = {QStringLiteral("stopapp"), QStringLiteral("org.example.app") + n};
        typeTarget(written.value.toString());
        slot = "stopapp_clicked";
    }
    // The boxes are answered after the writer's own dialog, in the order they appear.
    for (int i = 0; i < boxes; ++i)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    if (slot) {
        // Direct, so the slot runs to the end, modal dialogs included, before this returns.
        QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection);
    } else if (writer == QLatin1String("size switch")) {
        QMetaObject::invokeMethod(&window, "switchSize", Qt::DirectConnection);
        // Writers without a dialog read the stored value back from the window after the call.
        written = {QStringLiteral("defaultwindow"), window.sizeMode};
    } else if (writer == QLatin1String("view switch")) {
        QMetaObject::invokeMethod(&window, "on_actionSwitch_View_triggered", Qt::DirectConnection);
        // The stored flag is true when the switch leaves page 0 showing.
        written = {QStringLiteral("startview"), window.viewPage == 0};
    } else if (writer == QLatin1String("writeBackup")) {
        // The set folder is created inside sets<n>, and the parent is what is stored: round 1
        // writes home/sets1/set and expects "backup" to be home/sets1.
        QDir().mkpath(home + QStringLiteral("/sets") + n + QStringLiteral("/set"));
        window.writeBackup(home + QStringLiteral("/sets") + n + QStringLiteral("/set"));
        written = {QStringLiteral("backup"), home + QStringLiteral("/sets") + n};
    } else if (writer == QLatin1String("writeInstall")) {
        window.writeInstall(home + QStringLiteral("/apks") + n);
        written = {QStringLiteral("install"), home + QStringLiteral("/apks") + n};
    }
    return written;
}

// The window the writers run in: Start and Stop App need a connected device.
bool prepareWindow(MainWindow &window)
{
    return addConnectedDevice(window, DeviceRow(QStringLiteral("Box"), QStringLiteral("10.0.0.5")));
}

// Hidden files are listed too, so dot files left behind by a write are caught; sorting by name
// lets the lists be compared.
QStringList settingsFiles(const QString &settingsDir)
{
    return QDir(settingsDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TstConfigWriters : public QObject
{
    Q_OBJECT

private slots:
    void keptBeside_data();
    void keptBeside();
    void unparsableTextIsKeptOnce_data();
    void unparsableTextIsKeptOnce();
    void failedWriteLeavesTheFileWhole_data();
    void failedWriteLeavesTheFileWhole();
};

void TstConfigWriters::keptBeside_data()
{
    QTest::addColumn<QByteArray>("text");      // "<none>": no file
    QTest::addColumn<QByteArray>("earlierBad"); // vantrel.json.bad before, "<none>": none
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("keptAs");        // relative to the settings folder

    const QByteArray none = "<none>";
    QTest::newRow("no file") << none << none << int(ConfigUpdate::Ready) << QString();
    QTest::newRow("empty file") << QByteArray() << none << int(ConfigUpdate::Ready) << QString();
    QTest::newRow("valid file") << valid << none << int(ConfigUpdate::Ready) << QString();
    QTest::newRow("trailing comma") << unparsable << none << int(ConfigUpdate::KeptUnparsable)
                                    << QStringLiteral("vantrel.json.bad");
    // A .bad with other text is kept as it is, and the new text goes to .bad2.
    QTest::newRow("earlier .bad holds other text") << unparsable << QByteArray("{\"older\": ") << int(ConfigUpdate::KeptUnparsable)
                                                   << QStringLiteral("vantrel.json.bad2");
    // When .bad already holds the same text, nothing new is kept and the read reports Ready.
    QTest::newRow("text kept already") << unparsable << unparsable << int(ConfigUpdate::Ready) << QString();
}

void TstConfigWriters::keptBeside()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, earlierBad);
    QFETCH(int, outcome);
    QFETCH(QString, keptAs);

    TestEnv env;
    const QString path = configFilePath(env.settingsDir());
    QFile::remove(path);
    if (text != "<none>")
        env.writeFile(path, text);
    if (earlierBad != "<none>")
        env.writeFile(path + QStringLiteral(".bad"), earlierBad);

    // The object starts with a stale entry, so the read must replace it: with the file's content
    // when the text is valid, otherwise with an empty object.
    QJsonObject object{{QStringLiteral("stale"), 1}};
    QString kept;
    QCOMPARE(int(readConfigForUpdate(path, &object, &kept)), outcome);
    QCOMPARE(kept, keptAs.isEmpty() ? QString() : env.settingsDir() + keptAs);
    if (!keptAs.isEmpty())
        QCOMPARE(bytesOf(kept), text);
    if (earlierBad != "<none>")
        QCOMPARE(bytesOf(path + QStringLiteral(".bad")), earlierBad);
    QCOMPARE(object, text == valid ? QJsonDocument::fromJson(valid).object() : QJsonObject());
}

void TstConfigWriters::unparsableTextIsKeptOnce_data()
{
    QTest::addColumn<QString>("writer");
    for (const QString &writer : writers())
        QTest::newRow(qPrintable(writer)) << writer;
}

// The first run answers one box, the damage warning; the second answers none, since the file by
// then parses again.
void TstConfigWriters::unparsableTextIsKeptOnce()
{
    QFETCH(QString, writer);
    TestEnv env;
    const QString path = configFilePath(env.settingsDir());
    env.writeFile(path, unparsable);
    MainWindow window;
    QVERIFY(prepareWindow(window));
    // Opening the window does not write or keep the damaged text; only a writer does.
    QCOMPARE(bytesOf(path), unparsable); // the start leaves it as it is

    ModalAnswerer answers;
    const Written first = runWriter(writer, window, answers, 1, 1);
    const QString bad = path + QStringLiteral(".bad");
    QCOMPARE(bytesOf(bad), unparsable);
    const QList<ShownDialog> shown = answers.shown();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().icon, QMessageBox::Warning);
    QCOMPARE(shown.last().title, QString());
    QCOMPARE(shown.last().text, QStringLiteral("The configuration file vantrel.json is damaged and is written anew.\n"
                                               "Its old text is kept in ")
                                    + vantrel::toNativeSeparators(bad) + QLatin1Char('.'));
    QVERIFY(env.logLines().contains(QStringLiteral("Invalid JSON format in vantrel.json, its text is kept in ") + bad));
    QJsonParseError error;
    const QJsonObject stored = QJsonDocument::fromJson(bytesOf(path), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(stored.value(first.key), first.value);

    // The file reads again: the next write tells nothing and keeps nothing more.
    const int shownBefore = answers.shown().size();
    // Round 2 stores another value, so the check below would fail on a stale file.
    const Written second = runWriter(writer, window, answers, 0, 2);
    for (const ShownDialog &dialog : answers.shown().mid(shownBefore))
        QVERIFY2(dialog.className != QLatin1String("QMessageBox"), qPrintable(dialog.text));
    QVERIFY(!answers.sawUnexpected());
    QCOMPARE(QJsonDocument::fromJson(bytesOf(path)).object().value(second.key), second.value);
    QCOMPARE(bytesOf(bad), unparsable);
    // The second write keeps nothing, so no .bad2 appears.
    QVERIFY(!QFile::exists(bad + QStringLiteral("2")));
}

void TstConfigWriters::failedWriteLeavesTheFileWhole_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QByteArray>("text");
    // Every writer runs once over a valid file and once over an unparsable one.
    for (const QString &writer : writers()) {
        QTest::newRow(qPrintable(writer)) << writer << valid;
        QTest::newRow(qPrintable(writer + QStringLiteral(", unparsable"))) << writer << unparsable;
    }
}

void TstConfigWriters::failedWriteLeavesTheFileWhole()
{
    QFETCH(QString, writer);
    QFETCH(QByteArray, text);
    TestEnv env;
    const QString path = configFilePath(env.settingsDir());
    env.writeFile(path, text);
    // The full folder must be set up without error before the window opens.
    FullFolder disk(env.settingsDir());
    QVERIFY2(disk.error().isEmpty(), qPrintable(disk.error()));
    MainWindow window;
    QVERIFY(prepareWindow(window));
    // The file list and bytes are taken before the folder is filled, so the filler file is removed
    // from the list before comparing.
    const QStringList filesBefore = settingsFiles(env.settingsDir());
    const QByteArray before = bytesOf(path);
    QVERIFY(disk.fill());

    ModalAnswerer answers;
    runWriter(writer, window, answers, 1, 1);
    QVERIFY(!answers.shown().isEmpty());
    const ShownDialog box = answers.shown().last();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QStringLiteral("Cannot save configuration."));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!answers.sawUnexpected());
    // The failed write must leave the file's earlier bytes, unparsable text included.
    QCOMPARE(bytesOf(path), before);
    // No half-written copy is left: neither a temporary file nor a .bad.
    QStringList filesAfter = settingsFiles(env.settingsDir());
    filesAfter.removeAll(QStringLiteral(".filler"));
    QCOMPARE(filesAfter, filesBefore);
}

QTEST_MAIN(TstConfigWriters)
#include "tst_configwriters.moc"
