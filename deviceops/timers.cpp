// Sleep and screensaver timers.
#include "deviceops/timers.h"

#include "core/logfile.h"
#include "core/process.h"
#include "core/quoting.h"
#include "deviceops/sleepDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace {
const QString screenSetting = QStringLiteral("system screen_off_timeout");

QString valueWord(const QString &value)
{
    return value.isEmpty() ? QString() : vantrel::shellWord(value);
}

// "settings put" prints nothing when it stored the value. A shell without exit
// codes gives 0 for a refused or dropped command too, and prints why.
bool writeValue(const QString &cmd, const QString &value)
{
    return isTimerValue(value) && runSilentOk(cmd);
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

QString sleepPreset(int androidVersion, bool sleepOn)
{
    if (androidVersion < 11)
        return sleepOn ? QStringLiteral("1200000") : QStringLiteral("0");
    return sleepOn ? QStringLiteral("0") : QStringLiteral("1");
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
    const int version = getandroid();

    sleepDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFixedSize(450, 300);
    const QString sleepRead = cleanSettingValue(runProcess(getadb() + readSleepCommand(version)));
    const QString screenRead = cleanSettingValue(runProcess(getadb() + readScreenCommand()));
    dialog.setSleepValue(QStringLiteral("Current: ") + sleepRead);
    dialog.setScreenValue(QStringLiteral("Current: ") + screenRead);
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
        QMessageBox::information(this, QString(), QStringLiteral("Sleep/Screensaver values adjusted"), QMessageBox::Ok);
        return;
    }
    const QString failed = !sleepWritten && !screenWritten ? QStringLiteral("Sleep/Screensaver values not adjusted")
        : !sleepWritten                                     ? QStringLiteral("Sleep value not adjusted")
                                                            : QStringLiteral("Screensaver value not adjusted");
    logfile(failed);
    QMessageBox::critical(this, QString(), failed, QMessageBox::Ok);
}
