// Sleep and screensaver timers.
#include "deviceops/timers.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/quoting.h"
#include "deviceops/devicekey.h"
#include "deviceops/sleepDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>

namespace {
const QString screenSetting = QStringLiteral("system screen_off_timeout");

QString valueWord(const QString &value)
{
    return value.isEmpty() ? QString() : vantrel::shellWord(value);
}

// "settings put" prints nothing when it stored the value. A shell without exit
// codes gives 0 for a refused or dropped command too, and prints why; one whose
// connection went while it wrote gives 0 and nothing at all on either shell.
bool writeValue(const QString &cmd, const QString &value)
{
    if (!isTimerValue(value))
        return false;
    bool exitedOk = false;
    const QString output = runProcess(withFinishProof(cmd), &exitedOk);
    QString printed;
    return exitedOk && finishProven(output, &printed) && printed.trimmed().isEmpty();
}
} // namespace

QString sleepSetting(int androidVersion)
{
    return androidVersion < 11 ? QStringLiteral("secure sleep_timeout") : QStringLiteral("global stay_on_while_plugged_in");
}

QString readSleepCommand(int androidVersion)
{
    return QStringLiteral(" shell settings get ") + sleepSetting(androidVersion) + QLatin1Char(' ');
}

QString writeSleepCommand(int androidVersion, const QString &value)
{
    return QStringLiteral(" shell settings put ") + sleepSetting(androidVersion) + QLatin1Char(' ') + valueWord(value);
}

QString readScreenCommand()
{
    return QStringLiteral(" shell settings get ") + screenSetting + QLatin1Char(' ');
}

QString writeScreenCommand(const QString &value)
{
    return QStringLiteral(" shell settings put ") + screenSetting + QLatin1Char(' ') + valueWord(value);
}

QString cleanSettingValue(const QString &output)
{
    return output.simplified().remove(QLatin1Char(' '));
}

QString keptValue(const QString &field, const QString &shown, const QString &read)
{
    return field == shown ? read : field;
}

bool isTimerValue(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    return number.match(text).hasMatch();
}

AndroidRelease readAndroidRelease(const QString &output, bool exitedOk, const QString &device)
{
    AndroidRelease release;
    const QString text = output.trimmed();
    const QString cannotRead = QStringLiteral("Cannot read the Android version of ") + device;
    if (!exitedOk || output.contains(QLatin1String("error:"))) {
        release.problem = cannotRead + (text.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\n") + text);
        return release;
    }
    // A cut connection ends with exit code 0 and nothing printed.
    if (text.isEmpty()) {
        release.problem = cannotRead + QStringLiteral(": the device gave no answer.");
        return release;
    }
    static const QRegularExpression leadingNumber(QStringLiteral("^([0-9]+)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    bool ok = false;
    const int version = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok) {
        release.problem = QStringLiteral("The Android version of ") + device + QStringLiteral(" is not a number: \"")
                          + text + QStringLiteral("\".");
        return release;
    }
    release.known = true;
    release.version = version;
    return release;
}

QString sleepPreset(int androidVersion, bool sleepOn)
{
    if (androidVersion < 11)
        return sleepOn ? QStringLiteral("1200000") : QStringLiteral("0");
    return sleepOn ? QStringLiteral("0") : QStringLiteral("1");
}

bool sleepIsOff(int androidVersion, const QString &value)
{
    if (value == sleepPreset(androidVersion, false))
        return true;
    bool number = false;
    const qlonglong timeout = value.toLongLong(&number);
    return androidVersion < 11 && number && timeout < 0;
}

QString screenPreset(bool screensaverOn)
{
    return screensaverOn ? QStringLiteral("300000") : QStringLiteral("2147460000");
}

void MainWindow::pushTimers_clicked()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);

    // Which setting stands for "sleep" depends on the version: a guess would
    // write the wrong one.
    bool exitedOk = false;
    const QString releaseOutput = runProcess(getadb() + QStringLiteral(" shell getprop ro.build.version.release"), &exitedOk);
    const AndroidRelease release = readAndroidRelease(releaseOutput, exitedOk, record.description);
    if (!release.known) {
        logfile(release.problem);
        Boxes::critical(this, QString(), release.problem, QMessageBox::Ok);
        return;
    }
    const int version = release.version;

    // A second run inside the waits of the first would write its values first
    // and then see the first's writes land over them; so would one on another
    // row of the same device.
    static QSet<QString> devicesBeingSet;
    const QString key = deviceKey(getadb());
    if (devicesBeingSet.contains(key)) {
        const QString refused = QStringLiteral("The timers of ") + record.description
                                + QStringLiteral(" are still being read or set by Edit Timers.\nNothing was changed "
                                                 "now; try again once that has finished.");
        logfile(refused);
        Boxes::critical(this, QString(), refused, QMessageBox::Ok);
        return;
    }
    devicesBeingSet.insert(key);
    struct BeingSet {
        QString key;
        ~BeingSet() { devicesBeingSet.remove(key); }
    } beingSet{key};

    sleepDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFixedSize(450, 300);
    const QString sleepRead = cleanSettingValue(runProcess(getadb() + readSleepCommand(version)));
    const QString screenRead = cleanSettingValue(runProcess(getadb() + readScreenCommand()));
    // The fields' masks take digits and a sign: a label before the value
    // would take the place of the sign of "-1" (never).
    dialog.setSleepValue(sleepRead);
    dialog.setScreenValue(screenRead);
    dialog.setDeviceName(record.description);
    dialog.setAndroidVersion(QString::number(version));
    const QString sleepShown = dialog.getSleepValue();
    const QString screenShown = dialog.getScreenValue();
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Each value that is one is written, whatever became of the other.
    const QString sleep = keptValue(dialog.getSleepValue(), sleepShown, sleepRead);
    const QString screen = keptValue(dialog.getScreenValue(), screenShown, screenRead);
    const bool sleepWritten = writeValue(getadb() + writeSleepCommand(version, sleep), sleep);
    const bool screenWritten = writeValue(getadb() + writeScreenCommand(screen), screen);
    if (sleepWritten && screenWritten) {
        Boxes::information(this, QString(), QStringLiteral("Sleep/Screensaver values adjusted"), QMessageBox::Ok);
        return;
    }
    const QString failed = !sleepWritten && !screenWritten ? QStringLiteral("Sleep/Screensaver values not adjusted")
        : !sleepWritten                                     ? QStringLiteral("Sleep value not adjusted")
                                                            : QStringLiteral("Screensaver value not adjusted");
    logfile(failed);
    Boxes::critical(this, QString(), failed, QMessageBox::Ok);
}
