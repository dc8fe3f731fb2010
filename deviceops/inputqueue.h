#pragma once
// Key presses and typed text reach a device in the order the user gave them.
//
// Each press is its own adb command. Started at once, a later press can pass
// an earlier one that the network holds up, and the device then acts on the
// wrong item. So the commands of one device run one after another, and the
// window never waits for them.

#include <QString>

#include <functional>

namespace vantrel {

// Starts `commandLine` once every command queued before it for `device` (the
// adb prefix that names the device) has ended, and returns at once. `done`, if
// given, gets the output (stdout and stderr merged) and whether the command
// started and exited with code 0.
void queueDeviceInput(const QString &device, const QString &commandLine,
                      std::function<void(const QString &output, bool exitedOk)> done = {});

} // namespace vantrel
