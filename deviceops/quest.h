#pragma once
// The Quest headset settings as stored in "quest.json" and as sent to the headset.

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The 22 keys at their defaults: 13 box indexes (0 is "Choose") and 9 texts.
QJsonObject questDefaults();

// Exactly the 22 keys from a stored object; a missing or mistyped key gives
// its default, other keys are dropped.
QJsonObject questSettings(const QJsonObject &stored);

// Whether a text field takes part: its integer value is not 0, or it is "0".
bool questFieldInUse(const QString &text);

// The command suffixes (after the adb prefix) that apply `settings`, in the
// order they are sent.
QStringList questCommands(const QJsonObject &settings);

// "Headset:H%  Controllers: L l% R r%" from the two "grep Battery" reports.
QString questBatteryText(const QString &headsetReport, const QString &controllerReport);
