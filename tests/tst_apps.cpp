// Starting and stopping apps: the remembered target, the command line and the
// judgement of its output.
#include "core/config.h"
#include "deviceops/forcequitDialog.h"
#include "deviceopsfixture.h"
#include "modalanswerer.h"
#include "shellcheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The stock stop target; the presets test and the invalid-configuration test both expect the form
// to prefill exactly this package when nothing else applies.
const QString kodiPackage = QStringLiteral("org.xbmc.kodi");
// The stock start target in package/activity form, the shape am start -n takes; the stock start
// row expects it prefilled.
const QString kodiActivity = QStringLiteral("org.xbmc.kodi/org.xbmc.kodi.Splash");

// Keeps what the form displayed when it was answered, so a test can check the prefilled value
// after the dialog has already closed.
struct ShownForm {
    QString title;
    QString explain;
    QString value;
};

// Reads the form, optionally types a new target, and presses OK or Cancel.
ModalAnswerer::Action answerForm(ShownForm *shown, const QString &newTarget, bool ok = true)
{
    // Captured by value, so the pointer, target and button choice outlive this function, which
    // returns before any dialog appears; the caller must keep *shown alive until the slot has run.
    return ModalAnswerer::run([=](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("packagename"));
        shown->title = dialog->findChild<QLabel *>(QStringLiteral("title"))->text();
        shown->explain = dialog->findChild<QLabel *>(QStringLiteral("explainLabel"))->text();
        // Read before any typing, so value records the prefilled target rather than the one this
        // answer enters.
        shown->value = edit->text();
        // A null QString leaves the prefilled text alone, while an empty but non-null one such as
        // QStringLiteral("") still replaces it; emptyTargetRunsNothing relies on that to submit a
        // blank target.
        if (!newTarget.isNull())
            edit->setText(newTarget);
        // pressText builds an action and it is applied at once to this same dialog, so the form's
        // own OK or Cancel handling decides what the slot does next.
        ModalAnswerer::pressText(ok ? QStringLiteral("OK") : QStringLiteral("Cancel"))(dialog);
    });
}

// Gives the raw bytes so a test can compare the configuration file byte for byte before and after
// a run.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the fixed text <missing>, so two reads of an absent
    // file compare equal instead of failing the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}


} // namespace

// Each slot drives a ConnectedWindow through one app start or stop, or checks the form on its own;
// every slot named with _data feeds its rows to the slot of the same name without the suffix.
class TstApps : public QObject
{
    Q_OBJECT

private slots:
    void stockConfigurationLeavesFileUntouched_data();
    void stockConfigurationLeavesFileUntouched();
    void changedTargetIsStoredAndOfferedNextTime();
    void emptyTargetRunsNothing();
    void errorInAnyCaseWarns_data();
    void errorInAnyCaseWarns();
    void wordInANameDoesNotWarn_data();
    void wordInANameDoesNotWarn();
    void cancelDoesNothing();
    void unreadableConfigurationStops();
    void invalidConfigurationOffersDefault();
    void changeMadeWhileAdbRunsIsKept();
    void dialogPresets_data();
    void dialogPresets();
};

// Both rows keep the stock configuration and press OK on the untouched form, so the stored value
// is submitted unchanged.
void TstApps::stockConfigurationLeavesFileUntouched_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("explain");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("command");

    QTest::newRow("stop") << "stopapp_clicked" << "Stop Application" << "String: app package name" << kodiPackage
                          << "shell am force-stop 'org.xbmc.kodi'";
    QTest::newRow("start") << "startapp_clicked" << "Start Application" << "String: app starting activity"
                           << kodiActivity << "shell am start -n 'org.xbmc.kodi/org.xbmc.kodi.Splash'";
}

void TstApps::stockConfigurationLeavesFileUntouched()
{
    QFETCH(QString, slot);
    QFETCH(QString, title);
    QFETCH(QString, explain);
    QFETCH(QString, value);
    QFETCH(QString, command);

    ConnectedWindow f;
    // Any adb command line containing " am " answers with a success line, so the judgement of the
    // output finds no error and shows no box.
    f.env.addRule(QStringLiteral(" am "), QStringLiteral("Starting: Intent"));
    // Taken before the run; the last check needs the file byte for byte unchanged, because
    // submitting the value already offered must not rewrite it.
    const QByteArray before = fileBytes(f.env.configPath());
    ShownForm form;
    ModalAnswerer answers;
    answers.expect(answerForm(&form, QString()));

    f.run(slot.toLatin1().constData());

    // Only the form was shown; its window title is recorded as empty, while the heading the user
    // reads comes from the title label captured by answerForm.
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QString());
    QCOMPARE(form.title, title);
    QCOMPARE(form.explain, explain);
    QCOMPARE(form.value, value);
    // Exactly one device command ran, and the target in it is wrapped in single quotes so it stays
    // one shell word.
    QCOMPARE(deviceCommands(f.env), QStringList{QStringLiteral("-s 10.0.0.5:5555 ") + command});
    // Takes the text from the first single quote to the end: for "shell am force-stop 'pkg'" the
    // word is "'pkg'", quotes included.
    const QString word = command.mid(command.indexOf(QLatin1Char('\'')));
    // The first log line is the adb path, the serial and the command up to the quote, with the
    // quoted word wrapped again in double quotes, as in force-stop "'pkg'"; the second line is the
    // device's output.
    QCOMPARE(f.newLogLines(),
             (QStringList{f.env.adbPath() + QStringLiteral(" -s 10.0.0.5:5555 ")
                              + command.left(command.indexOf(QLatin1Char('\''))) + QLatin1Char('"') + word
                              + QLatin1Char('"'),
                          QStringLiteral("Starting: Intent")}));
    QCOMPARE(fileBytes(f.env.configPath()), before);
}

void TstApps::changedTargetIsStoredAndOfferedNextTime()
{
    ConnectedWindow f;
    // Snapshot of the whole configuration, so the final check can show that only the start key
    // changed.
    const QJsonObject before = f.env.config();
    // A target with shell syntax reaches am as one literal word.
    const QString target = QStringLiteral("com.example.app/.Main;touch x");
    ShownForm first;
    ShownForm second;
    ModalAnswerer answers;
    // The first run types the new target and presses OK; the second only records what is prefilled
    // and then cancels, so it sends nothing.
    answers.expect(answerForm(&first, target));
    answers.expect(answerForm(&second, QString(), false));

    f.run("startapp_clicked");
    f.run("startapp_clicked");

    // The second form offers what the first one stored, which shows the value was saved and read
    // back.
    QCOMPARE(second.value, target);
    const QList<QStringList> runs = f.env.adbRuns();
    // A single adb run, because the second form was cancelled.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().mid(0, 6), (QStringList{"-s", "10.0.0.5:5555", "shell", "am", "start", "-n"}));
    // Seven arguments in all: the six fixed ones and the target as one argument, so the ";" never
    // splits it in two.
    QCOMPARE(runs.first().size(), 7);
    QCOMPARE(shellRoundTrip(runs.first().last()), target);
    // Expected configuration: the earlier one plus the new start target, with every other key left
    // as it was.
    QJsonObject expected = before;
    expected.insert(QStringLiteral("startapp"), target);
    QCOMPARE(f.env.config(), expected);
}

void TstApps::emptyTargetRunsNothing()
{
    ConnectedWindow f;
    ShownForm form;
    ModalAnswerer answers;
    // A non-null empty string replaces the prefilled target with nothing before OK is pressed.
    answers.expect(answerForm(&form, QStringLiteral("")));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    f.run("stopapp_clicked");

    // Two dialogs: the form, then the error box answered by the second expectation.
    QCOMPARE(answers.shown().size(), 2);
    const ShownDialog box = answers.shown().last();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QStringLiteral("Invalid package name."));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    // The blank target stops the run before adb is called, so there is no device command and no
    // log line.
    QVERIFY(deviceCommands(f.env).isEmpty());
    QVERIFY(f.newLogLines().isEmpty());
}

// Each row makes the am call print one output that must end in a warning; the rows cover "Error",
// "ERROR", lowercase "error:", and "Error" inside a longer word.
void TstApps::errorInAnyCaseWarns_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("warning");

    QTest::newRow("Error") << "startapp_clicked" << "Error: Activity class {x/y} does not exist."
                           << "Failed to start application.";
    QTest::newRow("ERROR") << "startapp_clicked" << "ERROR: no such component" << "Failed to start application.";
    // "SecurityError" holds the word only inside a longer token and still warns.
    QTest::newRow("error inside a word") << "stopapp_clicked" << "java.lang.SecurityError: denied"
                                         << "Failed to stop application.";
    // The output starts with "Error:" even though the package in it also holds those letters
    // inside its name, so it counts as an error.
    QTest::newRow("Error line naming the package") << "startapp_clicked"
                                                   << "Error: Activity class {org.example.terrormaze/org.example."
                                                      "terrormaze.Main} does not exist."
                                                   << "Failed to start application.";
    QTest::newRow("adb's own error") << "startapp_clicked" << "error: device '10.0.0.5:5555' not found"
                                     << "Failed to start application.";
}

void TstApps::errorInAnyCaseWarns()
{
    QFETCH(QString, slot);
    QFETCH(QString, output);
    QFETCH(QString, warning);

    ConnectedWindow f;
    // The am call prints this row's output, so the judgement of that text alone decides the box.
    f.env.addRule(QStringLiteral(" am "), output);
    ShownForm form;
    ModalAnswerer answers;
    answers.expect(answerForm(&form, QStringLiteral("org.example.other")));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    f.run(slot.toLatin1().constData());

    QCOMPARE(answers.shown().size(), 2);
    const ShownDialog box = answers.shown().last();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.text, warning);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    const QStringList log = f.newLogLines();
    // Two new log lines: the command that ran, then the device's output unchanged.
    QCOMPARE(log.size(), 2);
    // The command line ends with the target in single quotes, wrapped in double quotes for the
    // log.
    QVERIFY(log.first().endsWith(QStringLiteral("\"'org.example.other'\"")));
    QCOMPARE(log.last(), output);
    // The stored key follows the slot: "startapp_clicked" gives "startapp", anything else
    // "stopapp".
    const QString key = slot.startsWith(QLatin1String("start")) ? QStringLiteral("startapp") : QStringLiteral("stopapp");
    // The target typed in the form is kept even though the run ended in a warning.
    QCOMPARE(f.env.config().value(key).toString(), QStringLiteral("org.example.other"));
}

// Rows whose output holds "error" or "ERROR" only inside a name, or prints nothing at all; none of
// them may warn.
void TstApps::wordInANameDoesNotWarn_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("output");

    QTest::newRow("started, the package holds error")
        << "startapp_clicked" << "Starting: Intent { cmp=org.example.terrormaze/.Main }";
    QTest::newRow("brought to front, the class holds ERROR")
        << "startapp_clicked"
        << "Starting: Intent { cmp=org.example.app/.ERRORScreen }\nWarning: Activity not started, its current task has "
           "been brought to the front";
    // An empty output counts as success for a stop.
    QTest::newRow("stopped, nothing printed") << "stopapp_clicked" << "";
}

void TstApps::wordInANameDoesNotWarn()
{
    QFETCH(QString, slot);
    QFETCH(QString, output);

    ConnectedWindow f;
    f.env.addRule(QStringLiteral(" am "), output);
    ShownForm form;
    ModalAnswerer answers;
    // The typed target itself also holds the letters "error" inside its name.
    answers.expect(answerForm(&form, QStringLiteral("org.example.terrormaze/.Main")));

    f.run(slot.toLatin1().constData());

    // The form was answered, yet the list is empty: no warning or error box followed it.
    QCOMPARE(shownBoxes(answers), QStringList());
}

void TstApps::cancelDoesNothing()
{
    ConnectedWindow f;
    const QByteArray before = fileBytes(f.env.configPath());
    ShownForm form;
    ModalAnswerer answers;
    // A new target is typed before Cancel, so the check below shows it was thrown away, not
    // stored.
    answers.expect(answerForm(&form, QStringLiteral("org.example.other"), false));

    f.run("stopapp_clicked");

    // Only the form appeared; no box followed the cancel.
    QCOMPARE(answers.shown().size(), 1);
    QVERIFY(deviceCommands(f.env).isEmpty());
    QVERIFY(f.newLogLines().isEmpty());
    // The configuration file is byte for byte as before, although the form held a new value when
    // it closed.
    QCOMPARE(fileBytes(f.env.configPath()), before);
}

void TstApps::unreadableConfigurationStops()
{
    ConnectedWindow f;
    // A folder in the file's place exists but cannot be read, not even by root.
    QVERIFY(QFile::remove(f.env.configPath()));
    QVERIFY(QDir().mkpath(f.env.configPath()));
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    // The slot reads the configuration before anything else, so the read error ends it before the
    // form is ever shown.
    f.run("startapp_clicked");

    // One dialog, the error box; the form never appeared.
    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QStringLiteral("Cannot read vantrel.json."));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    // Nothing was sent to the device after the failed read.
    QVERIFY(deviceCommands(f.env).isEmpty());
}

void TstApps::invalidConfigurationOffersDefault()
{
    ConnectedWindow f;
    // Writes text that does not parse as JSON into the configuration file.
    f.env.writeFile(f.env.configPath(), "{ not json");
    ShownForm form;
    ModalAnswerer answers;
    answers.expect(answerForm(&form, QStringLiteral("org.example.other")));

    f.run("stopapp_clicked");

    // Unparsable content offers the stock target, just as an empty configuration does.
    QCOMPARE(form.value, kodiPackage);
    // The file is left holding a fresh object with only the stop key: the unparsable content is
    // replaced, not merged.
    QCOMPARE(f.env.config(), (QJsonObject{{QStringLiteral("stopapp"), QStringLiteral("org.example.other")}}));
}

void TstApps::changeMadeWhileAdbRunsIsKept()
{
    ConnectedWindow f;
    // A rule that matches the am call and holds it under the tag "am" until released.
    FakeAdbRule slow;
    slow.match = QStringLiteral(" am ");
    slow.hold = QStringLiteral("am");
    f.env.addRule(slow);
    // Another action stores a value while am runs.
    f.env.whenHeld(QStringLiteral("am"), [&f] {
        QJsonObject object = readConfigObject(f.env.configPath());
        object.insert(QStringLiteral("install"), QStringLiteral("/apks"));
        saveConfigObject(f.env.configPath(), object);
        f.env.release(QStringLiteral("am"));
    });
    ShownForm form;
    ModalAnswerer answers;
    answers.expect(answerForm(&form, QStringLiteral("org.example.other")));

    f.run("stopapp_clicked");

    // The held call still ran exactly once.
    QCOMPARE(deviceCommands(f.env).size(), 1);
    const QJsonObject config = f.env.config();
    // The install value written during the run and the new stop target must both be in the file
    // afterwards.
    QCOMPARE(config.value(QStringLiteral("install")).toString(), QStringLiteral("/apks"));
    QCOMPARE(config.value(QStringLiteral("stopapp")).toString(), QStringLiteral("org.example.other"));
}

void TstApps::dialogPresets_data()
{
    // start picks the dialog's mode, button names the control to click, and value is what
    // getPackage must return after the click.
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("value");

    QTest::newRow("start, Default") << true << "pushButton" << kodiActivity;
    QTest::newRow("start, Kodi") << true << "kodiButton" << kodiActivity;
    QTest::newRow("start, SPMC") << true << "spmcButton" << "com.semperpax.spmc16/com.semperpax.spmc16.Splash";
    // The Other preset clears the target to an empty string.
    QTest::newRow("start, Other") << true << "otherButton" << "";
    QTest::newRow("stop, Default") << false << "pushButton" << kodiPackage;
    QTest::newRow("stop, SPMC") << false << "spmcButton" << "com.semperpax.spmc16";
    QTest::newRow("stop, Other") << false << "otherButton" << "";
}

void TstApps::dialogPresets()
{
    QFETCH(bool, start);
    QFETCH(QString, button);
    QFETCH(QString, value);

    // A typed value and the mode go into the constructor with no parent widget.
    forcequitDialog dialog(start, QStringLiteral("org.example.typed"), nullptr);
    // Size, minimum and maximum are all equal, so the dialog cannot be resized.
    QCOMPARE(dialog.size(), QSize(330, 210));
    QCOMPARE(dialog.minimumSize(), QSize(330, 210));
    QCOMPARE(dialog.maximumSize(), QSize(330, 210));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    // Before any click the dialog returns the value it was given, not a preset.
    QCOMPARE(dialog.getPackage(), QStringLiteral("org.example.typed"));
    // The presets sit below the window's height: they exist but are never seen.
    for (const char *name : {"kodiButton", "otherButton", "spmcButton"}) {
        auto *radio = dialog.findChild<QRadioButton *>(QLatin1String(name));
        QVERIFY(radio);
        QVERIFY(radio->mapTo(&dialog, QPoint(0, 0)).y() > 210);
    }
    // The first preset starts checked, although the typed value stays the package.
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("kodiButton"))->isChecked());

    // Looked up as QAbstractButton, because the Default button is a push button and the others are
    // radio buttons.
    dialog.findChild<QAbstractButton *>(button)->click();
    QCOMPARE(dialog.getPackage(), value);
}

// Generates main(), which builds the application object and runs every private slot of TstApps.
QTEST_MAIN(TstApps)
#include "tst_apps.moc"
