#pragma once
// The device settings behind the sleep and screensaver timers.

#include <QString>

// From Android 11 on, "sleep" is the global stay-on setting instead of the
// secure sleep timeout.
QString sleepSetting(int androidVersion);

// Read and write commands, to be appended to the adb prefix. An empty value
// is left out, so the device refuses the write rather than storing nothing.
QString readSleepCommand(int androidVersion);
QString writeSleepCommand(int androidVersion, const QString &value);
QString readScreenCommand();
QString writeScreenCommand(const QString &value);

// A read value: white space folded and trimmed, then every blank removed.
QString cleanSettingValue(const QString &output);

// The values the radio buttons put into the fields.
QString sleepPreset(int androidVersion, bool sleepOn);
QString screenPreset(bool screensaverOn);
