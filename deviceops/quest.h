#pragma once
// The Quest headset settings as stored in "quest.json" and as sent to the headset.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The 22 keys at their defaults: 13 box indexes (0 is "Choose") and 9 texts.
QJsonObject questDefaults();

// Exactly the 22 keys from a stored object; a missing or mistyped key gives
// its default, other keys are dropped.
QJsonObject questSettings(const QJsonObject &stored);

// Whether a text field takes part: its integer value is not 0, or it is "0".
bool questFieldInUse(const QString &text);

// One command that applies `settings`: the command suffix (after the adb
// prefix) and the value it sets, as the dialog labels it.
struct QuestCommand {
    QString value;
    QString suffix;
};

// The commands that apply `settings`, in the order they are sent.
QVector<QuestCommand> questSteps(const QJsonObject &settings);
// Their suffixes alone.
QStringList questCommands(const QJsonObject &settings);

// The chosen values that `settings` does not send as chosen, in the order of
// the commands, each as "Label: why." (a text that is no number, a size
// without its other half, a box a custom size takes the place of, a value a
// later command sets back).
QStringList questNotAsChosen(const QJsonObject &settings);

// Whether the headset did what the command asked: adb ran it and exited with 0
// (a shell without exit codes gives 0 for everything), printed no "error:",
// the device echoed the finish word after it (withFinishProof: a connection
// that went in the middle gives 0 and nothing), and before that the command
// answered as it does when it is done: setprop and svc with nothing, a
// broadcast with "Broadcast completed".
bool questCommandDone(const QString &suffix, const QString &output, bool exitedOk);
// Whether a command's answer was lost with the connection: no finish word, and
// nothing at all with exit code 0 (a cut shell) or adb's own error line
// ("error: closed", "error: device offline"). A reboot is such a loss, and it
// resets what was sent before it.
bool questAnswerLost(const QString &output, bool exitedOk);

// "Headset:H%  Controllers: L l% R r%" from the two "grep Battery" reports.
QString questBatteryText(const QString &headsetReport, const QString &controllerReport);
