#include "deviceops/devicekey.h"

#include "core/process.h"

#include <QRegularExpression>

QString deviceKey(const QString &adbPrefix)
{
    bool ok = false;
    const QString serial = runProcess(adbPrefix + QStringLiteral(" shell getprop ro.serialno"), &ok).trimmed();
    // adb's own error lines, or nothing from a lost connection, name no serial.
    static const QRegularExpression word(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]+")));
    if (ok && word.match(serial).hasMatch())
        return QStringLiteral("serial ") + serial;
    return QStringLiteral("prefix ") + adbPrefix;
}
