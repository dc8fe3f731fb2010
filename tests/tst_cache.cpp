// Kodi's cache settings: the dialog's presets and copy, and the write to the
// device with its backup, refusals and failures (through the fake adb).
#include "kodi/cacheDialog.h"
#include "tests/kodifilesfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace kodifixture;

namespace {

// Device data folder; each cache run first lists it with `shell ls '<folder>'`, and a listing that
// fails stops the run before the dialog opens.
const QString dataDir = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi");
const QString deviceFile = dataDir + QStringLiteral("/userdata/advancedsettings.xml");
// Text of a failed listing with %1 as the path; tests pair it with exit code 1 to make that path
// absent.
const QString missing = QStringLiteral("ls: %1: No such file or directory\n");
// Output of a push that succeeded; tests return it for any adb command that matches "push ".
const QString pushed = QStringLiteral("advancedsettings.xml: 1 file pushed, 0 skipped. (142 bytes in 0.010s)\n");

// Expected text of the newer form, compared byte for byte, so indentation and line feeds matter;
// newer("0", "0", "10") is what PS1 writes.
QString newer(const QString &mode, const QString &size, const QString &factor)
{
    return QStringLiteral("<advancedsettings>\n  <cache>\n    <buffermode>%1</buffermode>\n"
                          "    <memorysize>%2</memorysize>\n    <readfactor>%3</readfactor>\n"
                          "  </cache>\n</advancedsettings>\n")
        .arg(mode, size, factor);
}

// Expected text of the older form, which the "xmlcheck" box selects; it uses a network element and
// other tag names for the same three values.
QString older(const QString &mode, const QString &size, const QString &factor)
{
    return QStringLiteral("<advancedsettings>\n  <network>\n    <buffermode>%1</buffermode>\n"
                          "    <cachemembuffersize>%2</cachemembuffersize>\n"
                          "    <readbufferfactor>%3</readbufferfactor>\n  </network>\n</advancedsettings>\n")
        .arg(mode, size, factor);
}

// Any QAbstractButton is found by object name, so radio buttons, check boxes and push buttons can
// all be clicked; if no button has that name, the failure message names it.
void click(QWidget *dialog, const QString &name)
{
    auto *button = dialog->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

// Works the dialog: `steps` are button names clicked in turn ("empty mode"
// picks the empty mode entry, "old form" ticks the check box), then `last` is
// pressed once the answerer's action has returned.
ModalAnswerer::Action workDialog(const QStringList &steps, const QString &last)
{
    // The lambda takes copies of `steps` and `last` because it runs later, once the modal dialog
    // is shown.
    return ModalAnswerer::run([steps, last](QWidget *dialog) {
        for (const QString &step : steps) {
            // Index 0 is the empty mode entry, which the write turns into buffermode -1.
            if (step == QLatin1String("empty mode"))
                dialog->findChild<QComboBox *>(QStringLiteral("buffermode"))->setCurrentIndex(0);
            else if (step == QLatin1String("old form"))
                dialog->findChild<QCheckBox *>(QStringLiteral("xmlcheck"))->setChecked(true);
            else
                click(dialog, step);
        }
        // Queued, so the click is handled by the dialog's own modal event loop and not inside this
        // callback.
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(last), "click", Qt::QueuedConnection);
    });
}

// Window fixture that starts each run at the cache button's slot; the constructors are inherited
// so a test can pass a setup function, as oddDataFolderStaysOneWord does.
struct Fixture : WindowFixture {
    using WindowFixture::WindowFixture;
    void run() { WindowFixture::run("cacheButton_clicked"); }
};

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class TstCache : public QObject
{
    Q_OBJECT

private slots:
    void presetsAndReset_data();
    void presetsAndReset();
    void copyLeavesExactlyTheLastText();
    void copyWithoutAWorkFile();

    void cancelRunsOnlyTheFolderCheck();
    void dataFolderMissing();
    void writes_data();
    void writes();
    void destinationGoneAfterTheDialog();
    void failedPushIsReported_data();
    void failedPushIsReported();
    void localFileNotWritable();
    void oddDataFolderStaysOneWord();
};

void TstCache::presetsAndReset_data()
{
    QTest::addColumn<QString>("button");
    // `mode` is the combo index and the text holds that index minus one: index 1 (PS1) writes "0",
    // index 2 (PS2, PS3, Reset) writes "1", index 0 writes "-1".
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("factor");

    QTest::newRow("PS1") << "cpreset1" << 1 << "0" << "10";
    QTest::newRow("PS2") << "cpreset2" << 2 << "104857600" << "1";
    QTest::newRow("PS3") << "cpreset3" << 2 << "52428800" << "1";
    QTest::newRow("Reset") << "resetcxml" << 2 << "20971520" << "1";
}

// The dialog is first given values no row uses (mode 4, "7"), so any button that leaves a field
// alone shows up as a mismatch.
void TstCache::presetsAndReset()
{
    QFETCH(QString, button);
    QFETCH(int, mode);
    QFETCH(QString, size);
    QFETCH(QString, factor);

    TestEnv env;
    cacheDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Cache settings"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    dialog.setOldXml(true);
    dialog.setBufferMode(4);
    dialog.setBufferSize(QStringLiteral("7"));
    dialog.setReadFactor(QStringLiteral("7"));
    // PS2 is checked first, so Reset has a checked preset to clear and each other preset must
    // replace PS2's values.
    click(&dialog, QStringLiteral("cpreset2"));
    click(&dialog, button);

    QCOMPARE(dialog.getBufferMode(), mode);
    QCOMPARE(dialog.getBufferSize(), size);
    QCOMPARE(dialog.getReadFactor(), factor);
    QVERIFY(dialog.isOldXml());  // the presets leave the form alone
    // Preset and Reset clicks ask for no write; only the dialog's write button does that.
    QCOMPARE(dialog.getWriteFlag(), 0);
    QCOMPARE(dialog.result(), 0);  // nothing but Write XML and Cancel closes it
    const bool reset = button == QLatin1String("resetcxml");
    // After Reset all three radios must be unchecked; after a preset only that preset may be
    // checked.
    for (const char *preset : {"cpreset1", "cpreset2", "cpreset3"}) {
        auto *radio = dialog.findChild<QRadioButton *>(preset);
        QCOMPARE(radio->isChecked(), !reset && button == QLatin1String(preset));
    }
    // Reset leaves the group usable: a preset checks again afterwards.
    click(&dialog, QStringLiteral("cpreset3"));
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("cpreset3"))->isChecked());
}

void TstCache::copyLeavesExactlyTheLastText()
{
    TestEnv env;
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // A file of the user's in the working folder is none of the copy's business.
    QFile temp(work.filePath(QStringLiteral("temp.txt")));
    QVERIFY(temp.open(QIODevice::WriteOnly) && temp.write("the user's own notes\n") > 0);
    temp.close();

    cacheDialog dialog;
    dialog.show();
    click(&dialog, QStringLiteral("resetcxml"));
    dialog.setOldXml(true);
    click(&dialog, QStringLiteral("copyxml"));
    // Reset's mode index 2 appears as "1" in the text, and the size and factor are copied
    // unchanged.
    QCOMPARE(QApplication::clipboard()->text(), older("1", "20971520", "1"));

    // The newer form is shorter: nothing of the first copy may remain.
    dialog.setOldXml(false);
    click(&dialog, QStringLiteral("copyxml"));
    QCOMPARE(QApplication::clipboard()->text(), newer("1", "20971520", "1"));
    // temp.txt is opened again to read it, showing that neither copy wrote to it.
    QVERIFY(temp.open(QIODevice::ReadOnly));
    QCOMPARE(temp.readAll(), QByteArray("the user's own notes\n"));
    // Copying neither hides nor closes the dialog.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QDir::setCurrent(before);
}

// A folder named temp.txt takes that name in the working folder; the clipboard is set to "earlier"
// first, so a copy that leaves it unchanged is caught.
void TstCache::copyWithoutAWorkFile()
{
    TestEnv env;
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QVERIFY(QDir().mkdir(QStringLiteral("temp.txt")));

    QApplication::clipboard()->setText(QStringLiteral("earlier"));
    cacheDialog dialog;
    click(&dialog, QStringLiteral("cpreset1"));
    click(&dialog, QStringLiteral("copyxml"));
    QCOMPARE(QApplication::clipboard()->text(), newer("0", "0", "10"));
    QDir::setCurrent(before);
}

// Records the parent, modality and starting settings while the dialog is open, then cancels it.
void TstCache::cancelRunsOnlyTheFolderCheck()
{
    Fixture f;
    ModalAnswerer answers;
    QList<QWidget *> parents;
    Qt::WindowModality modality = Qt::NonModal;
    QString start;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        auto *d = qobject_cast<cacheDialog *>(dialog);
        parents << dialog->parentWidget();
        modality = dialog->windowModality();
        // With nothing chosen, the defaults give newer("0", "", ""): mode index 1 and empty size
        // and factor.
        start = cacheSettingsText(d->getBufferMode(), d->getBufferSize(), d->getReadFactor(), d->isOldXml());
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), "click",
                                  Qt::QueuedConnection);
    }));
    f.run();

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().className, QStringLiteral("cacheDialog"));
    QCOMPARE(parents, QList<QWidget *>{f.window.data()});
    QCOMPARE(modality, Qt::WindowModal);
    QCOMPARE(start, newer("0", "", ""));
    // Cancel runs only the data folder listing: it logs nothing and creates no local file.
    QCOMPARE(f.deviceCommands(), QStringList{cmd("shell ls '" + dataDir + "'")});
    QCOMPARE(f.newLog(), QStringList());
    QVERIFY(!QFile::exists(f.env.appDir() + "/advancedsettings.xml"));
}

// The listing rule fails with exit code 1, so only the error box appears and the cache dialog is
// never shown; clearAdbRuns drops earlier runs so deviceCommands sees only this one.
void TstCache::dataFolderMissing()
{
    Fixture f;
    f.env.addRule(lit("shell ls '" + dataDir + "'"), missing.arg(dataDir), 1);
    f.env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().className, QStringLiteral("QMessageBox"));
    QCOMPARE(answers.shown().first().title, QString());
    QCOMPARE(answers.shown().first().text, QStringLiteral("Cache folder missing. Run Kodi to create it."));
    QCOMPARE(answers.shown().first().icon, QMessageBox::Critical);
    QCOMPARE(answers.shown().first().buttons, QStringList{"OK"});
    QCOMPARE(f.deviceCommands(), QStringList{cmd("shell ls '" + dataDir + "'")});
}

void TstCache::writes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("fileExists");
    // Expected text stays empty for the No row because nothing is written.
    QTest::addColumn<int>("answer");  // to the overwrite question; 0: none asked
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("PS1, newer form, no device file") << QStringList{"cpreset1"} << false << 0 << newer("0", "0", "10");
    QTest::newRow("Reset, older form, backup first")
        << QStringList{"old form", "resetcxml"} << true << int(QMessageBox::Yes) << older("1", "20971520", "1");
    // Mode index 0 writes -1, and the empty size and factor become empty elements.
    QTest::newRow("empty mode entry") << QStringList{"empty mode"} << false << 0 << newer("-1", "", "");
    QTest::newRow("No to the overwrite") << QStringList{"cpreset2"} << true << int(QMessageBox::No) << QString();
}

// The answers are queued in the order the boxes appear: the dialog, then the overwrite question if
// the file exists, then the result box, which after No never comes.
void TstCache::writes()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, fileExists);
    QFETCH(int, answer);
    QFETCH(QString, expectedText);

    Fixture f;
    // Rule for the target's own listing: the path with exit code 0 when it exists, or the error
    // text with exit code 1.
    f.env.addRule(lit("shell ls '" + deviceFile + "'"), fileExists ? deviceFile + '\n' : missing.arg(deviceFile),
                  fileExists ? 0 : 1);
    f.env.addRule(lit("push "), pushed);
    proveSteps(f.env);
    f.env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(workDialog(steps, QStringLiteral("writecxml")));
    if (answer)
        answers.expect(ModalAnswerer::press(QMessageBox::StandardButton(answer)));
    else
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    if (answer == QMessageBox::Yes)
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();
    QCOMPARE(answers.pending(), 0);
    QVERIFY(!answers.sawUnexpected());

    const QString localFile = f.env.appDir() + "/advancedsettings.xml";
    // The data folder is listed twice, before and after the dialog, then the target is checked for
    // being a folder, the serial is read and the target is listed.
    QStringList commands{cmd("shell ls '" + dataDir + "'"), cmd("shell ls '" + dataDir + "'"),
                         cmd("shell test -d '" + deviceFile + "' && echo folder || echo other"),
                         cmd("shell getprop ro.serialno"), cmd("shell ls '" + deviceFile + "'")};
    // The listing is logged as it came, its line feed included.
    QStringList log{"write advancedsettings.xml", fileExists ? deviceFile : missing.arg(deviceFile).trimmed(), ""};
    QList<ShownDialog> shown = answers.shown();
    QCOMPARE(shown.takeFirst().className, QStringLiteral("cacheDialog"));
    if (answer) {
        const ShownDialog question = shown.takeFirst();
        QCOMPARE(question.title, QStringLiteral("XML"));
        QCOMPARE(question.text, QStringLiteral("advancedsettings.xml exists. Overwrite?\n(will backup original)"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, (QStringList{"Yes", "No"}));
        log << "advancedsettings.xml exists";
    }
    // After No, only the checks ran: no backup, no push and no local file, so the local file is
    // written only after the answer.
    if (answer == QMessageBox::No) {
        log << "abort xml write";
        QCOMPARE(f.deviceCommands(), commands);
        QCOMPARE(f.newLog(), log);
        QVERIFY(shown.isEmpty());
        QVERIFY(!QFile::exists(localFile));
        return;
    }
    if (answer == QMessageBox::Yes) {
        log << "continue xml write" << "backup advancedsettings.xml";
        // After Yes, the backup to .old runs before the push; the echoed marker only prints if cp
        // succeeded.
        commands << cmd("shell cp '" + deviceFile + "' '" + deviceFile + ".old' && echo vantrel.step.finished");
    }
    // The local file in the app folder is pushed to the target path.
    commands << cmd("push " + localFile + " " + deviceFile);
    QCOMPARE(f.deviceCommands(), commands);
    QCOMPARE(f.newLog(), log);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("advancedsettings.xml written"));
    QCOMPARE(shown.first().icon, QMessageBox::Information);
    QCOMPARE(shown.first().title, QString());

    QFile local(localFile);
    QVERIFY(local.open(QIODevice::ReadOnly));
    QCOMPARE(local.readAll(), expectedText.toUtf8());  // exact bytes: line feeds only
}

// The first rule answers the data folder listing once with the folder, then the second rule
// answers later listings as missing, so the check after the dialog fails.
void TstCache::destinationGoneAfterTheDialog()
{
    Fixture f;
    FakeAdbRule gone;
    gone.match = lit("shell ls '" + dataDir + "'");
    gone.output = dataDir + '\n';
    gone.times = 1;
    f.env.addRule(gone);
    f.env.addRule(lit("shell ls '" + dataDir + "'"), missing.arg(dataDir), 1);
    f.env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(workDialog({"cpreset1"}, QStringLiteral("writecxml")));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown().at(1).text, QStringLiteral("Destination path missing"));
    QCOMPARE(answers.shown().at(1).icon, QMessageBox::Critical);
    // Only the two listings run; nothing is checked or pushed after the destination goes missing.
    QCOMPARE(f.deviceCommands().size(), 2);
    QCOMPARE(f.newLog(), QStringList{"write advancedsettings.xml"});
}

void TstCache::failedPushIsReported_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("backupOutput");
    QTest::addColumn<QString>("pushOutput");
    // Left empty when the backup fails, because then no push and no later listing happen.
    QTest::addColumn<QString>("afterPush");  // the device's listing of its file after a failed push
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("afterwards");  // the log lines after the push's
    QTest::addColumn<bool>("putBack");

    // adb's summary, "bytes" and all, follows a refused push too.
    const QString summary = QStringLiteral("advancedsettings.xml: 0 files pushed, 0 skipped. 0.1 MB/s (142 bytes in 0.001s)");
    // Both refusals end with adb's summary line and a line feed, so the pushed output splits into
    // three log lines, the last of them empty.
    const QString readOnly = "adb: error: failed to copy 'advancedsettings.xml' to '" + deviceFile
                             + "': remote couldn't create file: Read-only file system\n" + summary + "\n";
    const QString full = "adb: error: failed to copy 'advancedsettings.xml' to '" + deviceFile
                         + "': remote write failed: No space left on device\n" + summary + "\n";
    const QString failed = QStringLiteral("Error pushing xml from PC to device!");
    const QString notBackedUp = QStringLiteral("advancedsettings.xml could not be backed up, so it was not overwritten: "
                                               "the original is kept. See log.");
    // With no device file there is no question, no backup and nothing to put back.
    QTest::newRow("read-only, no device file") << false << finished << readOnly << missing.arg(deviceFile) << failed
                                               << QStringList() << false;
    // adb removes the device file before it receives: the backup just made goes back in its place.
    QTest::newRow("full, over the device file")
        << true << finished << full << missing.arg(deviceFile) << failed
        << QStringList{deviceFile + " put back from " + deviceFile + ".old"} << true;
    // Mended: the device still offline after the drop; the box says where the settings are.
    QTest::newRow("full, device gone after the push")
        << true << finished << full << QStringLiteral("error: device offline\n")
        << failed + "\nThe device did not answer: " + deviceFile + " may be missing. Its earlier content is in "
               + deviceFile + ".old on the device. The new settings are in %1."
        << QStringList{deviceFile + " not checked after the failed push: error: device offline"} << false;
    // Mended: a backup that did not go through stops the write before the push.
    QTest::newRow("backup refused") << true << "cp: can't create '" + deviceFile + ".old': Permission denied\n" << full
                                    << QString() << notBackedUp << QStringList() << false;
    // A legacy shell line ending in \r\n must still count as a failed backup.
    QTest::newRow("backup cut off, legacy shell")
        << true << "cp: write error: No space left on device\r\n" << full << QString() << notBackedUp << QStringList()
        << false;
    // A cp that prints nothing, without the marker, is also treated as a failed backup.
    QTest::newRow("backup without an answer") << true << QString() << full << QString() << notBackedUp << QStringList()
                                              << false;
}

// The target listing is answered twice: once before the write with its existence, and once after
// the failed push with `afterPush`.
void TstCache::failedPushIsReported()
{
    QFETCH(bool, fileExists);
    QFETCH(QString, backupOutput);
    QFETCH(QString, pushOutput);
    QFETCH(QString, afterPush);
    QFETCH(QString, box);
    QFETCH(QStringList, afterwards);
    QFETCH(bool, putBack);

    Fixture f;
    FakeAdbRule before;
    before.match = lit("shell ls '" + deviceFile + "'");
    before.output = fileExists ? deviceFile + '\n' : missing.arg(deviceFile);
    before.exitCode = fileExists ? 0 : 1;
    before.times = 1;
    f.env.addRule(before);
    f.env.addRule(lit("shell ls '" + deviceFile + "'"), afterPush, 1);
    // The legacy shell exits 0 whatever cp did.
    f.env.addRule(lit("shell cp '" + deviceFile + "' "), backupOutput, 0);
    // The push always fails with exit code 1 and the row's adb output.
    f.env.addRule(lit("push "), pushOutput, 1);
    proveSteps(f.env);
    f.env.clearAdbRuns();
    ModalAnswerer answers;
    answers.expect(workDialog({"cpreset3"}, QStringLiteral("writecxml")));
    // The overwrite question is asked only when the file exists; every row ends on an error box.
    if (fileExists)
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    QCOMPARE(answers.pending(), 0);
    const QString localFile = f.env.appDir() + "/advancedsettings.xml";
    // %1 in the expected text becomes the local file path in native separators.
    QCOMPARE(answers.shown().last().text, QString(box).replace("%1", QDir::toNativeSeparators(localFile)));
    QCOMPARE(answers.shown().last().icon, QMessageBox::Critical);
    const QStringList log = f.newLog();
    // Rows without an after-push listing are the refused backups; the log must carry cp's output
    // with its line ending trimmed.
    if (afterPush.isEmpty()) {
        // The original stays as it is: nothing was pushed over it.
        QVERIFY(commandsWith(f.env, "push ").isEmpty());
        QVERIFY(f.env.logText().contains("backup of advancedsettings.xml failed: " + backupOutput.trimmed()));
        return;
    }
    // The push's log lines begin at its first output line; index 0 is the "write" line, so a valid
    // match is always after it.
    const int pushLog = log.indexOf(pushOutput.section('\n', 0, 0));
    QVERIFY2(pushLog > 0, qPrintable(log.join('\n')));
    // The pushed output split on line feeds keeps a final empty entry from the trailing line feed;
    // then come the error line and the row's lines.
    QCOMPARE(log.mid(pushLog), QStringList{pushOutput.split('\n')} + QStringList{"error pushing xml script to device!"} + afterwards);
    const QString putBackCommand =
        cmd("shell cp '" + deviceFile + ".old' '" + deviceFile + "' && echo vantrel.step.finished");
    // Copying .old back over the target is expected only when the later listing shows the target
    // gone.
    QCOMPARE(f.deviceCommands().contains(putBackCommand), putBack);
    // A failed push keeps the local file, which the box in the offline row points to.
    QVERIFY(QFile::exists(localFile));
}

void TstCache::localFileNotWritable()
{
    Fixture f;
    // A folder at the local file's path makes creating the file fail.
    QVERIFY(QDir().mkdir(f.env.appDir() + "/advancedsettings.xml"));
    f.env.addRule(lit("shell ls '" + deviceFile + "'"), missing.arg(deviceFile), 1);
    ModalAnswerer answers;
    answers.expect(workDialog({"cpreset1"}, QStringLiteral("writecxml")));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown().at(1).text, QStringLiteral("Unknown error creating xml file!"));
    QCOMPARE(answers.shown().at(1).icon, QMessageBox::Critical);
    QCOMPARE(f.newLog().last(), QStringLiteral("error creating advancedsettings.xml."));
    // Both spellings are checked so that no push runs in any form.
    QVERIFY(commandsWith(f.env, " push ").isEmpty() && commandsWith(f.env, "push ").isEmpty());
}

// The redirected data folder holds a space, an apostrophe, a dollar sign and a semicolon and ends
// in \r\n; deviceWords checks that each path still reaches the device as one word.
void TstCache::oddDataFolderStaysOneWord()
{
    const QString odd = QStringLiteral("/storage/My Kodi's $HOME;x/Android/data/org.xbmc.kodi/files");
    Fixture f([&odd](TestEnv &env) { setRedirect(env, "xbmc.data=" + odd + "\r\n"); });
    f.env.addRule(lit("push "), pushed);
    proveSteps(f.env);
    const TestEnv &env = f.env;
    ModalAnswerer answers;
    answers.expect(workDialog({"cpreset1"}, QStringLiteral("writecxml")));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    const QString file = odd + "/.kodi/userdata/advancedsettings.xml";
    // The data folder for the listing is the redirect plus "/.kodi", with the line ending dropped.
    QCOMPARE(deviceWords(env, "ls '"), (QStringList{"ls", odd + "/.kodi"}));
    QCOMPARE(deviceWords(env, " cp "), (QStringList{"cp", file, file + ".old"}));
    const QList<QStringList> runs = env.adbRuns();
    // The push runs by device address on port 5555 and takes the local path and the odd target as
    // separate arguments.
    QCOMPARE(runs.last(), (QStringList{"-s", address + ":5555", "push", env.appDir() + "/advancedsettings.xml", file}));
    QCOMPARE(answers.shown().last().text, QStringLiteral("advancedsettings.xml written"));
}

QTEST_MAIN(TstCache)
#include "tst_cache.moc"
