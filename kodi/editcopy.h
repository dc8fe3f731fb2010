#pragma once
// The local copy of one edit (Edit XML, and the file manager's Edit text and
// New text): a folder of its own in the scripts folder, made afresh for each
// edit, that holds the file under its own name (a push names the device file
// after it) with its backup beside it. No other edit, window, device or
// running copy of the program reaches it, whatever they edit at the same time.

#include <QString>

class EditCopy
{
public:
    // Makes the folder for a file called `name`; false when it cannot be made.
    bool make(const QString &scriptsDir, const QString &name);

    QString folder() const { return m_folder; }
    QString path() const { return m_folder + QLatin1Char('/') + m_name; }
    QString backup() const { return path() + QStringLiteral(".bak"); }

    // The folder and everything in it.
    void remove();

private:
    QString m_folder;
    QString m_name;
};

// Every edit's folder in the scripts folder (the quit's clean-up); anything
// else there stays.
void removeEditCopies(const QString &scriptsDir);
// Leaves every edit's folder in place and names each in the log.
void keepEditCopies(const QString &scriptsDir);
