#pragma once

class QApplication;
class QLockFile;
class QString;

// Loads the resource bundle: call once before any resource is used.
void initVantrelResources();

// The application font (":/assets/DejaVuSans.ttf" at 12 points) and the Fusion style.
void applyApplicationLook(QApplication &app);

// Takes the lock of the settings folder (the file at `path`) for this run;
// false, after telling the user, when the start must end. A lock whose holder
// no longer runs on this machine, or that holds nothing readable, is taken
// over; one written under another host name asks whether to start anyway.
bool takeInstanceLock(QLockFile &lock, const QString &path, const QString &programName);
