#pragma once
// The device settings behind the sleep and screensaver timers.

#include <QString>

// From Android 11 on, "sleep" is the global stay-on setting instead of the
// secure sleep timeout.
QString sleepSetting(int androidVersion);

// Read and write commands, to be appended to the adb prefix.
QString readSleepCommand(int androidVersion);
QString writeSleepCommand(int androidVersion, const QString &value);
QString readScreenCommand();
QString writeScreenCommand(const QString &value);

// A read value: white space folded and trimmed, then every blank removed.
QString cleanSettingValue(const QString &output);

// The value to write from a field: a field the user left as it was shown
// writes back what the device had, whatever its mask made of it.
QString keptValue(const QString &field, const QString &shown, const QString &read);

// Whether a field's text is a value to write: digits, perhaps after a sign.
// An empty field (the device had no value) or a sign alone is not sent.
bool isTimerValue(const QString &text);

// Whether a sleep value means the device does not sleep: the "off" preset,
// or before Android 11 a negative timeout (-1 is "never").
bool sleepIsOff(int androidVersion, const QString &value);

// The values the radio buttons put into the fields.
QString sleepPreset(int androidVersion, bool sleepOn);
QString screenPreset(bool screensaverOn);

// What the device said its Android release is. `version` is the number the
// release text begins with ("12L" and "14 beta" are 12 and 14, "8.1.0" is 8);
// `known` is false when the query failed (adb's exit code, an error line, no
// answer) or the text holds no such number, and `problem` then says which
// (naming `device`) for the box.
struct AndroidRelease {
    bool known = false;
    int version = 0;
    QString problem;
};
AndroidRelease readAndroidRelease(const QString &output, bool exitedOk, const QString &device);
