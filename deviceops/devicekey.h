#pragma once
// Which device an adb prefix reaches, as the device itself tells it.

#include <QString>

// One device may be listed twice (by cable and over the network), under two
// adb prefixes: actions that must run one at a time per device key their
// guard by this. The device's own serial (ro.serialno) when it gives one, else
// the prefix.
QString deviceKey(const QString &adbPrefix);
