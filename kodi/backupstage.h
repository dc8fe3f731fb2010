#pragma once
// A backup into a folder that already holds one (the last backup, which the
// chooser offers again) is pulled into a folder of its own inside it first: a
// pull cut short must not leave the older backup part old and part new. Only
// once the pull went through do its entries take the place of the old ones.

#include <QString>

// The folder the pull goes into: `folder` itself when it holds nothing, else a
// new hidden folder inside it. Empty, with *why set, when that cannot be made.
QString makeBackupStage(const QString &folder, QString *why);

// Moves the stage's entries into `folder`. An entry of the same name there is
// set aside first and removed only once every new entry is in place; when a
// move fails, what was moved goes back and the set-aside entries return, so
// the folder holds its older backup whole. The stage is removed on success.
bool moveBackupStage(const QString &stage, const QString &folder, QString *why);

// A failed backup's stage, removed with what the pull left in it.
void dropBackupStage(const QString &stage, const QString &folder);
