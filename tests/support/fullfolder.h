#pragma once
// A folder on which no file can grow, for the life of the object: what a
// program meets when the disk holding its settings is full.
//
// Where mounting is permitted (the tests run as root), the folder becomes a
// small tmpfs in a mount namespace of this test program only, with the files it
// held copied in; fill() then takes every free byte, so writes fail with "no
// space left". Elsewhere fill() sets a file-size limit of 0 for this process and
// the processes it starts (SIGXFSZ ignored), so writes that grow a file fail too. Both are undone by
// the destructor, and neither outlives the test program.

#include <QString>

class FullFolder
{
public:
    explicit FullFolder(const QString &folder);
    ~FullFolder();
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    // From now on no file in the folder can be written beyond what it holds.
    bool fill();
    // Set when the files could not be copied onto the new filesystem.
    QString error() const { return m_error; }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    QString m_error;
};

// A folder that cannot be renamed or removed for the life of the object while
// the files in it can be read, written and removed: what a program meets on
// Windows when another program (a virus scanner) holds one of those files open.
// A mount point of its own, in the same mount namespace as FullFolder; needs
// the right to mount (the tests run as root).
class PinnedFolder
{
public:
    explicit PinnedFolder(const QString &folder);
    ~PinnedFolder();
    PinnedFolder(const PinnedFolder &) = delete;
    PinnedFolder &operator=(const PinnedFolder &) = delete;

    bool isPinned() const { return m_pinned; }

private:
    QString m_folder;
    bool m_pinned = false;
};
