// The preferences dialog: how it reads the keys of vantrel.json, what OK and
// Cancel write, and its choosers.

#include "core/choosers.h"
#include "core/process.h"
#include "core/quoting.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/vanprefDialog.h"
#include "modalanswerer.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Defaults of a completed file, with update checks off so no request leaves.
QJsonObject baseConfig(const TestEnv &env)
{
    // The three folder keys take env.home(); "dropdown" is stored as the text "0" while
    // "defaultwindow" is the number 0, the same types the rewrite rows below expect back.
    return QJsonObject{
        {"backup", env.home()},         {"checkversion", false}, {"defaultwindow", 0},
        {"download", env.home()},       {"dropdown", "0"},       {"install", env.home()},
        {"localadb", ""},               {"scrcpy", true},        {"startapp", "org.xbmc.kodi/org.xbmc.kodi.Splash"},
        {"startview", true},            {"stopapp", "org.xbmc.kodi"},
    };
}

// What the dialog showed for each key, as text.
QMap<QString, QString> widgetValues(vanprefDialog *dialog)
{
    // Booleans become the words "true" and "false", so flags, numbers and paths can all sit in one
    // QMap<QString, QString> and compare against the text columns of the data rows.
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Keyed by the config file's keys, so seen.value(key) in readsKeyAndRewritesItOnOk picks the
    // control for the key under test; "dropdown" is read through getLinTerm.
    return {
        {"checkversion", flag(dialog->getVersioncheck())},
        {"scrcpy", flag(dialog->getScrcpyargs())},
        {"startview", flag(dialog->getStartview())},
        {"defaultwindow", QString::number(dialog->getDefaultwindow())},
        {"dropdown", QString::number(dialog->getLinTerm())},
        {"download", dialog->getDfilepath()},
        {"install", dialog->getIfilepath()},
        {"backup", dialog->getBfilepath()},
        {"localadb", dialog->getLocaladb()},
    };
}

void clickLater(QWidget *dialog, const char *name)
{
    // The click is queued, so it runs from the event loop after the calling callback has returned,
    // not inside it.
    QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QString::fromLatin1(name)), "click",
                              Qt::QueuedConnection);
}

// Opens the preferences through the menu slot; `work` runs on the open dialog
// and must end by queueing OK or Cancel.
void runPreferences(MainWindow &window, ModalAnswerer &answers, std::function<void(vanprefDialog *)> work)
{
    // The action is registered before the slot is invoked, because the slot runs directly and the
    // tests read the results as soon as it returns; qobject_cast hands `work` null if the modal
    // that comes up is not a vanprefDialog.
    answers.expect(ModalAnswerer::run([work](QWidget *widget) { work(qobject_cast<vanprefDialog *>(widget)); }));
    // Calls the private menu slot by name through the meta-object, synchronously, as the
    // Preferences menu entry would.
    QMetaObject::invokeMethod(&window, "on_actionPreferences_triggered", Qt::DirectConnection);
}

} // namespace

class TstPreferences : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndWidgets();
    void readsKeyAndRewritesItOnOk_data();
    void readsKeyAndRewritesItOnOk();
    void okRewritesWholeFileAndAppliesSize();
    void choosers_data();
    void choosers();
    void cancelWritesNothingAfterChooser();
    void enterKeepsEscapeDropsTheChanges_data();
    void enterKeepsEscapeDropsTheChanges();
    void missingFileOpensEmptyAndOkWritesNewFile();
    void chosenAdbIsUsedByLaterCommands();

private:
    ChooserRequest lastRequest;
};

// Builds the dialog on its own, without a MainWindow or a TestEnv, so only its own form is
// checked.
void TstPreferences::layoutAndWidgets()
{
    vanprefDialog dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(dialog.size(), QSize(300, 500));
    // Equal minimum and maximum sizes mean the dialog cannot be resized, which the caption widths
    // below rely on.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // Both terminal combo boxes exist but are hidden and disabled; the "dropdown" key is still
    // read through getLinTerm in widgetValues.
    for (const char *hidden : {"macTerm", "linTerm"}) {
        auto *box = dialog.findChild<QComboBox *>(QString::fromLatin1(hidden));
        QVERIFY(box && !box->isVisible() && !box->isEnabled());
    }
    auto *sizes = dialog.findChild<QComboBox *>(QStringLiteral("defaultwindow"));
    QCOMPARE(sizes->count(), 3);
    QCOMPARE(sizes->itemText(2), QStringLiteral("Large display"));

    // Top to bottom as the user sees them; each chooser button sits left of its field.
    const QStringList order = {"versioncheck", "scrcpyargs", "startview", "defaultwindow", "dfilepath",
                               "ifilepath",    "bfilepath",  "localadb",  "okButton"};
    // Starts at -1 so a first widget at top 0 passes; every later top must be strictly greater, so
    // two listed widgets on one row fail.
    int lastY = -1;
    for (const QString &name : order) {
        auto *widget = dialog.findChild<QWidget *>(name);
        QVERIFY2(widget && widget->geometry().top() > lastY, qPrintable(name));
        // Each widget must lie wholly inside the dialog's rectangle, not just start inside it.
        QVERIFY2(dialog.rect().contains(widget->geometry()), qPrintable(name));
        lastY = widget->geometry().top();
    }
    const QList<QPair<QString, QString>> rows = {{"downloadButton", "dfilepath"},
                                                 {"installButton", "ifilepath"},
                                                 {"backupButton", "bfilepath"},
                                                 {"adbButton", "localadb"}};
    for (const auto &row : rows) {
        auto *button = dialog.findChild<QPushButton *>(row.first);
        auto *field = dialog.findChild<QLineEdit *>(row.second);
        QCOMPARE(button->width(), 80);
        // The button's right edge must end before the field's left edge; the two share one
        // tooltip.
        QVERIFY(button->geometry().right() < field->geometry().left());
        QCOMPARE(button->toolTip(), field->toolTip());
    }
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    auto *updates = dialog.findChild<QPushButton *>(QStringLiteral("checkButton"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
    // One comparison checks all three captions; the x test below fixes their order from left to
    // right.
    QCOMPARE(cancel->text() + updates->text() + ok->text(), QStringLiteral("CancelUpdatesOK"));
    QVERIFY(cancel->x() < updates->x() && updates->x() < ok->x());

    // No caption is cut off in the fixed width.
    const auto buttons = dialog.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
        // A check box leaves 24 pixels for its indicator and spacing, a push button 12; an
        // 80-pixel chooser button, for example, allows a caption up to 68 pixels wide.
        const int room = qobject_cast<QCheckBox *>(button) ? button->width() - 24 : button->width() - 12;
        QVERIFY2(textWidth <= room, qPrintable(button->text()));
    }
}

// Columns: the key under test, its stored JSON value as text, what the control shows, and the JSON
// value OK writes back.
void TstPreferences::readsKeyAndRewritesItOnOk_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored"); // JSON value; empty: key missing
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("check: true") << "checkversion" << QByteArray("true") << "true" << QByteArray("true");
    // Only a JSON true turns a flag on: the text "true", the number 1 and a missing key all show
    // false and are written back as false.
    QTest::newRow("check: text true") << "checkversion" << QByteArray("\"true\"") << "false" << QByteArray("false");
    QTest::newRow("check: number 1") << "checkversion" << QByteArray("1") << "false" << QByteArray("false");
    QTest::newRow("check: missing") << "checkversion" << QByteArray() << "false" << QByteArray("false");
    QTest::newRow("scrcpy: null") << "scrcpy" << QByteArray("null") << "false" << QByteArray("false");
    QTest::newRow("startview: false") << "startview" << QByteArray("false") << "false" << QByteArray("false");
    QTest::newRow("size: 1") << "defaultwindow" << QByteArray("1") << "1" << QByteArray("1");
    // "defaultwindow" is taken only as a whole number within the three window sizes: 2.0 reads as
    // 2, while 1.5, the text "1", true and 7 all fall back to 0.
    QTest::newRow("size: 2.0") << "defaultwindow" << QByteArray("2.0") << "2" << QByteArray("2");
    QTest::newRow("size: 1.5") << "defaultwindow" << QByteArray("1.5") << "0" << QByteArray("0");
    QTest::newRow("size: text 1") << "defaultwindow" << QByteArray("\"1\"") << "0" << QByteArray("0");
    QTest::newRow("size: true") << "defaultwindow" << QByteArray("true") << "0" << QByteArray("0");
    QTest::newRow("size: out of range") << "defaultwindow" << QByteArray("7") << "0" << QByteArray("0");
    QTest::newRow("size: missing") << "defaultwindow" << QByteArray() << "0" << QByteArray("0");
    // "dropdown" is shown as a number when it can be read as one, yet OK writes back the stored
    // text: "x" shows 0 but is written back as "x".
    QTest::newRow("terminal: kept on Windows") << "dropdown" << QByteArray("\"2\"") << "2" << QByteArray("\"2\"");
    QTest::newRow("terminal: not a number") << "dropdown" << QByteArray("\"x\"") << "0" << QByteArray("\"x\"");
    // Folder paths keep their leading and trailing blanks; a stored value that is not a string
    // shows as empty and is written back as "".
    QTest::newRow("pull: blanks kept") << "download" << QByteArray("\"  /srv/pulled \"") << "  /srv/pulled "
                                       << QByteArray("\"  /srv/pulled \"");
    QTest::newRow("pull: number") << "download" << QByteArray("5") << "" << QByteArray("\"\"");
    QTest::newRow("install: missing") << "install" << QByteArray() << "" << QByteArray("\"\"");
    // Stored with escaped quotes, the path shows the plain quotes and is written with them escaped
    // again.
    QTest::newRow("backup: quotes") << "backup" << QByteArray(R"("C:/a \"b\"")") << R"(C:/a "b")"
                                    << QByteArray(R"("C:/a \"b\"")");
    QTest::newRow("adb: true") << "localadb" << QByteArray("true") << "" << QByteArray("\"\"");
}

// The window starts from baseConfig, then the file is rewritten with the altered key, so the
// dialog is judged on what it reads when it opens, not on what the window read at start.
void TstPreferences::readsKeyAndRewritesItOnOk()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, written);

    TestEnv env;
    env.writeConfig(baseConfig(env));
    MainWindow window;
    QJsonObject config = baseConfig(env);
    // An empty stored column means the key is absent from the file.
    if (stored.isEmpty())
        config.remove(key);
    else
        config.insert(key, QJsonDocument::fromJson("[" + stored + "]").array().first());
    env.writeConfig(config);

    ModalAnswerer answers;
    QMap<QString, QString> seen;
    runPreferences(window, answers, [&seen](vanprefDialog *dialog) {
        seen = widgetValues(dialog);
        clickLater(dialog, "okButton");
    });
    QCOMPARE(seen.value(key), shown);
    const QJsonValue expected = QJsonDocument::fromJson("[" + written + "]").array().first();
    QCOMPARE(env.config().value(key), expected);
    // Exactly one modal came up, the preferences dialog itself, so reading an odd value raised no
    // message box.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Preferences"));
}

void TstPreferences::okRewritesWholeFileAndAppliesSize()
{
    TestEnv env;
    QJsonObject config = baseConfig(env);
    config.insert("startapp", "tv.example/.Main");
    config.insert("stopapp", "tv.example");
    env.writeConfig(config);
    MainWindow window;
    // The start drops keys it does not know; one added later must survive OK.
    config.insert("custom", QJsonArray{1, 2});
    env.writeConfig(config);
    // "defaultwindow" is 0 in the file the window started from, so the window has the first size
    // in its table.
    QCOMPARE(window.size(), window.sizeTable[0].window);
    // The pointer is kept so that a different central widget after OK shows that the window
    // rebuilt it.
    QWidget *centralBefore = window.centralWidget();

    {
        ModalAnswerer answers;
        runPreferences(window, answers, [](vanprefDialog *dialog) {
            // Index 2 is "Large display", as layoutAndWidgets checks.
            dialog->findChild<QComboBox *>(QStringLiteral("defaultwindow"))->setCurrentIndex(2);
            dialog->findChild<QCheckBox *>(QStringLiteral("versioncheck"))->setChecked(true);
            dialog->findChild<QCheckBox *>(QStringLiteral("startview"))->setChecked(false);
            dialog->findChild<QLineEdit *>(QStringLiteral("dfilepath"))->setText(QStringLiteral("/srv/pulled"));
            clickLater(dialog, "okButton");
        });
    }

    // The expected file is the written one with four changes, so it also holds "custom" and the
    // tv.example apps that the dialog never shows: OK must keep them.
    QJsonObject expected = config;
    expected.insert("defaultwindow", 2);
    expected.insert("checkversion", true);
    expected.insert("startview", false);
    expected.insert("download", "/srv/pulled");
    QCOMPARE(env.config(), expected);
    // Indented, keys in ascending order, as every writer of the file does.
    QCOMPARE(env.readFile(env.configPath()), QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Indented)));
    // Index 2 from the dialog gives the third entry of sizeTable.
    QCOMPARE(window.size(), window.sizeTable[2].window);
    QVERIFY(window.centralWidget() != centralBefore);

    // OK without a change still rewrites the file and rebuilds the window.
    env.writeFile(env.configPath(), QJsonDocument(expected).toJson(QJsonDocument::Compact));
    centralBefore = window.centralWidget();
    ModalAnswerer answers;
    runPreferences(window, answers, [](vanprefDialog *dialog) { clickLater(dialog, "okButton"); });
    QCOMPARE(env.readFile(env.configPath()), QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Indented)));
    QVERIFY(window.centralWidget() != centralBefore);
}

// "<unchanged>" in the stored column means the field must keep the value the file already had.
void TstPreferences::choosers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");

    const int folder = int(ChooserKind::Directory);
    QTest::newRow("Pull") << "downloadButton" << "dfilepath" << "download" << folder << "Select pull folder"
                          << "/srv/pull dir" << "/srv/pull dir";
    QTest::newRow("Install") << "installButton" << "ifilepath" << "install" << folder << "Select install folder"
                             << "/srv/apks" << "/srv/apks";
    QTest::newRow("Backup") << "backupButton" << "bfilepath" << "backup" << folder << "Select backup folder"
                            << "/srv/backups" << "/srv/backups";
    // The ADB chooser picks a file, but what is stored is its folder: "/opt/platform
    // tools/adb.exe" becomes "/opt/platform tools".
    QTest::newRow("External ADB") << "adbButton" << "localadb" << "localadb" << int(ChooserKind::OpenFile)
                                  << "Select ADB executable" << "/opt/platform tools/adb.exe"
                                  << "/opt/platform tools";
    // An empty answer stands for a chooser the user cancelled; the hook then returns an empty
    // list.
    QTest::newRow("Pull cancelled") << "downloadButton" << "dfilepath" << "download" << folder
                                    << "Select pull folder" << "" << "<unchanged>";
    QTest::newRow("External ADB cancelled") << "adbButton" << "localadb" << "localadb" << int(ChooserKind::OpenFile)
                                            << "Select ADB executable" << "" << "<unchanged>";
}

void TstPreferences::choosers()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, answer);
    QFETCH(QString, stored);

    TestEnv env;
    QJsonObject config = baseConfig(env);
    // "localadb" is given a known folder so the cancelled ADB row has a value that must survive.
    config.insert("localadb", "/old/adb folder");
    env.writeConfig(config);
    MainWindow window;
    QList<ChooserRequest> requests;
    // The hook records each request and returns the row's path, or an empty list when the answer
    // is empty; it captures locals by reference, so it is cleared before they go out of scope.
    setChooserHookForTesting([&](const ChooserRequest &request) {
        requests << request;
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    });

    ModalAnswerer answers;
    QString fieldText;
    runPreferences(window, answers, [&](vanprefDialog *dialog) {
        // A direct click: the chooser runs through the hook and fills the field before fieldText
        // is read.
        dialog->findChild<QPushButton *>(button)->click();
        fieldText = dialog->findChild<QLineEdit *>(field)->text();
        clickLater(dialog, "okButton");
    });
    // Cleared before the checks, because a failing QCOMPARE returns from the function and would
    // leave the hook holding references to dead locals.
    setChooserHookForTesting(nullptr);

    QCOMPARE(requests.size(), 1);
    QCOMPARE(int(requests[0].kind), kind);
    QCOMPARE(requests[0].caption, caption);
    // Every chooser is opened with no start folder and no filter.
    QCOMPARE(requests[0].dir, QString());
    QCOMPARE(requests[0].filter, QString());
    // For "<unchanged>" the expected value is the file's own: env.home() for "download", "/old/adb
    // folder" for "localadb".
    const QString expected = stored == QLatin1String("<unchanged>") ? config.value(key).toString() : stored;
    QCOMPARE(fieldText, expected);
    // The field and the file must agree, so OK wrote exactly what the chooser put in the field.
    QCOMPARE(env.config().value(key).toString(), expected);
}

void TstPreferences::cancelWritesNothingAfterChooser()
{
    TestEnv env;
    env.writeConfig(baseConfig(env));
    MainWindow window;
    const QString before = env.readFile(env.configPath());
    QSize sizeBefore = window.size();
    QWidget *centralBefore = window.centralWidget();
    // Every chooser, including the ADB one, gets the same folder back.
    setChooserHookForTesting([](const ChooserRequest &) { return QStringList{"/srv/elsewhere"}; });

    ModalAnswerer answers;
    QString picked;
    runPreferences(window, answers, [&picked](vanprefDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("downloadButton"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("adbButton"))->click();
        dialog->findChild<QComboBox *>(QStringLiteral("defaultwindow"))->setCurrentIndex(1);
        // Read before Cancel, to show the chooser did change the field and Cancel had a change to
        // drop.
        picked = dialog->getDfilepath();
        clickLater(dialog, "cancelButton");
    });
    setChooserHookForTesting(nullptr);

    QCOMPARE(picked, QStringLiteral("/srv/elsewhere"));
    // Same bytes, same size and same central widget: Cancel neither writes the file nor rebuilds
    // the window.
    QCOMPARE(env.readFile(env.configPath()), before);
    QCOMPARE(window.size(), sizeBefore);
    QCOMPARE(window.centralWidget(), centralBefore);
}

void TstPreferences::enterKeepsEscapeDropsTheChanges_data()
{
    QTest::addColumn<QString>("focus");   // where the user is when the key comes
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("saved");
    // Return in a line edit, keypad Enter, and Return on a focused check box all accept the
    // dialog; only Escape drops the changes.
    QTest::newRow("Enter in the pull folder") << "dfilepath" << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter in the backup folder") << "bfilepath" << int(Qt::Key_Enter) << true;
    QTest::newRow("Enter on the ticked box") << "versioncheck" << int(Qt::Key_Return) << true;
    QTest::newRow("Escape") << "dfilepath" << int(Qt::Key_Escape) << false;
}

void TstPreferences::enterKeepsEscapeDropsTheChanges()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, saved);

    TestEnv env;
    env.writeConfig(baseConfig(env));
    MainWindow window;
    const QString before = env.readFile(env.configPath());

    ModalAnswerer answers;
    runPreferences(window, answers, [&](vanprefDialog *dialog) {
        // The changes are made through the setters before the key arrives, so a saved file must
        // show all three.
        dialog->setDfilepath(QStringLiteral("/srv/pulled"));
        dialog->setBfilepath(QStringLiteral("/srv/backups"));
        dialog->setVersioncheck(true);
        QWidget *target = dialog->findChild<QWidget *>(focus);
        target->setFocus();
        // Queued so the key press is delivered from the event loop after this callback returns, to
        // the widget that holds the focus.
        QMetaObject::invokeMethod(
            target, [target, key] { QTest::keyClick(target, Qt::Key(key)); }, Qt::QueuedConnection);
    });
    QCOMPARE(answers.shown().size(), 1);
    // One dialog and nothing stuck means the key press itself closed the dialog.
    QVERIFY(!answers.sawStuck());

    // After Escape the file must be byte for byte what it was before.
    if (!saved) {
        QCOMPARE(env.readFile(env.configPath()), before);
        return;
    }
    const QJsonObject config = env.config();
    QCOMPARE(config.value("download").toString(), QStringLiteral("/srv/pulled"));
    QCOMPARE(config.value("backup").toString(), QStringLiteral("/srv/backups"));
    QCOMPARE(config.value("checkversion"), QJsonValue(true));
}

void TstPreferences::missingFileOpensEmptyAndOkWritesNewFile()
{
    TestEnv env;
    env.writeConfig(baseConfig(env));
    MainWindow window;
    // Removed after the window has started, so only the dialog meets the missing file.
    QVERIFY(QFile::remove(env.configPath()));

    ModalAnswerer answers;
    QMap<QString, QString> seen;
    runPreferences(window, answers, [&seen](vanprefDialog *dialog) {
        seen = widgetValues(dialog);
        clickLater(dialog, "okButton");
    });
    const QMap<QString, QString> empty = {
        {"checkversion", "false"}, {"scrcpy", "false"}, {"startview", "false"}, {"defaultwindow", "0"},
        {"dropdown", "0"},         {"download", ""},    {"install", ""},        {"backup", ""},
        {"localadb", ""}};
    // Each control shows its empty value: false, 0 or empty text.
    QCOMPARE(seen, empty);
    // The Windows kind leaves "dropdown" out; the next start completes the file.
    const QJsonObject written{{"backup", ""},   {"checkversion", false}, {"defaultwindow", 0},
                              {"download", ""}, {"install", ""},         {"localadb", ""},
                              {"scrcpy", false}, {"startview", false}};
    // Exactly eight keys: no startapp, stopapp or dropdown; only what the dialog shows is written.
    QCOMPARE(env.config(), written);
}

void TstPreferences::chosenAdbIsUsedByLaterCommands()
{
    TestEnv env;
    env.writeConfig(baseConfig(env));
    MainWindow window;
    const QString folder = env.home() + QStringLiteral("/own adb");
    // An empty adb.exe is created so the chosen path exists on disk.
    env.writeFile(folder + QStringLiteral("/adb.exe"), "");
    setChooserHookForTesting([&](const ChooserRequest &) { return QStringList{folder + QStringLiteral("/adb.exe")}; });

    ModalAnswerer answers;
    runPreferences(window, answers, [](vanprefDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("adbButton"))->click();
        clickLater(dialog, "okButton");
    });
    setChooserHookForTesting(nullptr);

    // The file stores the folder, without the executable's name.
    QCOMPARE(env.config().value("localadb").toString(), folder);
    // The folder holds a blank: the path heads command lines as one argument.
    QCOMPARE(adbPath(), vantrel::quoteArg(folder + QStringLiteral("/adb.exe")));
}

QTEST_MAIN(TstPreferences)
#include "tst_preferences.moc"
