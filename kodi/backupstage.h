#pragma once
// A backup is pulled into a hidden folder of its own inside the chosen folder
// first: a pull cut short must leave the folder as it was, and two backups at
// once must not write into one another. Only once the pull went through do its
// files take the place of the files of the same path; nothing else in the
// folder (the user's own files, older entries the new backup lacks) is touched.

#include <QString>

// The folder the pull goes into: a new hidden folder inside `folder`. Empty,
// with *why set, when that cannot be made.
QString makeBackupStage(const QString &folder, QString *why);

// Moves the stage's files into `folder`, folder by folder: a folder the target
// lacks moves whole, one it has is merged, and a file (or an empty folder where
// the backup has a file) of the same path is set aside and removed only once
// every new file is in place; a folder that holds anything where the backup has
// a file fails the move. When a move fails, what was moved goes back and the
// set-aside entries return, so the folder holds what it held before. The stage
// is removed on success.
bool moveBackupStage(const QString &stage, const QString &folder, QString *why);

// A failed backup's stage, removed with what the pull left in it.
void dropBackupStage(const QString &stage);

// Whether a name is one of the program's own folders that a backup leaves in
// its folder (a stage, or what it set aside), which a restore never pushes.
bool isBackupWorkFolder(const QString &name);

// A backup folder held by the backup writing into it, so that a second one
// into the same folder is refused while the first runs.
class BackupFolderClaim
{
public:
    explicit BackupFolderClaim(const QString &folder);
    ~BackupFolderClaim();
    BackupFolderClaim(const BackupFolderClaim &) = delete;
    BackupFolderClaim &operator=(const BackupFolderClaim &) = delete;
    bool held() const { return !m_folder.isEmpty(); }

private:
    QString m_folder;
};
