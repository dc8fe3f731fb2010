// System information.
#include "deviceops/sysinfo.h"

#include "core/process.h"
#include "deviceops/deviceinfoDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include <QHash>
#include <QStringList>

namespace {
// Maps the numeric status of "dumpsys battery" to a word; any other code is shown raw, e.g. "7"
// gives " (status: 7)".
QString batteryState(const QString &status)
{
    static const QHash<QString, QString> states = {
        {QStringLiteral("1"), QStringLiteral(" (unknown)")},     {QStringLiteral("2"), QStringLiteral(" (charging)")},
        {QStringLiteral("3"), QStringLiteral(" (discharging)")}, {QStringLiteral("4"), QStringLiteral(" (not charging)")},
        {QStringLiteral("5"), QStringLiteral(" (full)")},
    };
    return states.value(status, QStringLiteral(" (status: ") + status + QLatin1Char(')'));
}
} // namespace

QString batteryText(const QString &dumpsysOutput)
{
    // Output made only of line breaks also gives "Unknown".
    const QStringList lines = dumpsysOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return QStringLiteral("Unknown");

    QString level = QStringLiteral("Unknown");
    QString state;
    bool present = false;
    for (const QString &piece : lines) {
        const QString line = piece.trimmed();
        // Only the text between the first and second colon is kept as the value. Lines without a
        // colon are skipped.
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        const QString value = parts.at(1).trimmed();
        // The present flag counts only when its value is exactly "true".
        if (line.contains(QLatin1String("present"), Qt::CaseInsensitive) && value == QLatin1String("true"))
            present = true;
        // Any key containing "level" or "status" counts, and the last such line wins. "present:
        // true", "level: 85", "status: 2" give "85 (charging)".
        if (line.contains(QLatin1String("level"), Qt::CaseInsensitive))
            level = value;
        if (line.contains(QLatin1String("status"), Qt::CaseInsensitive))
            state = batteryState(value);
    }
    // Without a present line the result is "Unknown" even if a level was read.
    return present ? level + state : QStringLiteral("Unknown");
}

QString scopedStorageSentence(const QString &androidVersion, const QString &scopedFlag)
{
    // A version that is no number reads as 0 and gets this sentence.
    if (androidVersion.toInt() < 11)
        return QStringLiteral("Scoped storage is not implemented on this device.");
    if (scopedFlag == QLatin1String("unknown"))
        return QStringLiteral("Whether scoped storage restricts /sdcard/Android/data/ is unknown: the device did not "
                              "answer in time.");
    // Any flag other than "true" or "unknown", including an empty one, counts as unrestricted.
    if (scopedFlag != QLatin1String("true"))
        return QStringLiteral("/sdcard/Android/data/ is not restricted by scoped storage.");
    return QStringLiteral("Scoped storage is in effect. /sdcard/Android/data is sandboxed and can't be accessed by vantrel.");
}

void MainWindow::infoArchitecture()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);

    QStringList info;
    info << runProcess(getadb() + QStringLiteral(" shell getprop ro.product.cpu.abi"));
    info << QString::number(getandroid());
    info << devicename();
    info << manufacturer();
    // A device too slow for the check's limit has not said whether it is scoped.
    bool answered = false;
    const bool scoped = isScoped(&answered);
    // Answered is checked first, so a timed-out check shows "unknown" whatever isScoped returned.
    info << (!answered ? QStringLiteral("unknown") : scoped ? QStringLiteral("true") : QStringLiteral("false"));
    // Inserted at index 4, the battery text sits between the manufacturer and the scoped flag:
    // abi, version, name, manufacturer, battery, scoped.
    info.insert(4, battery());

    deviceinfoDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    // Removes the title-bar help button from the dialog.
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(record.description);
    dialog.setInfo(info);
    dialog.exec();
}

QString MainWindow::battery()
{
    return batteryText(runProcess(getadb() + QStringLiteral(" shell dumpsys battery")));
}
