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
