#pragma once

#include <QString>

// Appends one line to the program log (the settings folder's "vantrel.log").
// Safe to call from any thread; a line that cannot be written goes to the
// debug output.
void logfile(const QString &line);

// Full path of the program log.
QString logFilePath();
