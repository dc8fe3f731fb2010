#pragma once
// Readings of the system information window that need no device.

#include <QString>

// The battery text of a "dumpsys battery" report: the level and its state,
// e.g. "85 (charging)", or "Unknown" when no battery is present.
QString batteryText(const QString &dumpsysOutput);

// The sentence on scoped storage for an Android version (decimal text) and the
// scoped flag ("true", "unknown" when the device did not answer the check, or
// anything else).
QString scopedStorageSentence(const QString &androidVersion, const QString &scopedFlag);
