// Editing Kodi's XML settings files on the PC, with a backup left on the device.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "kodi/editcopy.h"
#include "kodi/editordialog.h"
#include "kodi/listfileDialog.h"
#include "kodi/location.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// adb prints its summary after a refused transfer too: its count line tells,
// also for an empty file, whose summary has no "bytes".
bool transferred(const QString &output, bool exited, AdbTransfer kind)
{
    // The pull and both pushes below are judged here, so an empty file counts the same way for
    // each of them.
    return adbOneFileTransferred(output, exited, kind);
}

// A push that did not go through leaves the edit on the PC only, in its kept
// folder: the box says where.
void reportKept(QWidget *parent, const QString &failure, const QString &logLine, const QString &localCopy)
{
    // The path is shown with the PC's own separators, so the user can find the folder in the
    // system's file manager.
    const QString kept = QStringLiteral("Your edit is kept in ") + vantrel::toNativeSeparators(localCopy)
                         + QLatin1Char('.');
    Boxes::critical(parent, QString(), failure + QLatin1Char('\n') + kept, QMessageBox::Ok);
    // The log gets the short line and then the kept path, not the box's full text.
    logfile(logLine);
    logfile(kept);
}

} // namespace

// Lists the XML files directly under userdata and pulls the chosen one into a fresh edit copy.
// After the edit and a confirmed Save, it pushes a backup of the pulled content and then the
// edited file. The copy is removed when the pull, the read or the edit ends early, and once more
// after a full success.
void MainWindow::on_actionEdit_XML_triggered()
{
    // Pins the selected row's device, so every command of this action reaches it even if the
    // selection changes while commands run.
    const ActionDevice device(this);
    DeviceRecord record;
    QString adb;
    if (!startKodiAction(this, record, adb))
        return;
    // The files are listed with the program's busybox, which a new device lacks.
    if (!is_busybox()) {
        Boxes::critical(this, QString(), QStringLiteral("Busybox installation failed."), QMessageBox::Ok);
        return;
    }
    busybox_permissions();
    KodiDataPlace place;
    if (!locateKodiData(this, adb, record, place))
        return;
    const QString userdata = place.dataDir + QStringLiteral("/userdata/");

    // -maxdepth 1 keeps the list to files directly in userdata. The pattern is quoted so that the
    // device shell passes it to find and does not expand it itself.
    const QString found = runProcess(adb + QStringLiteral(" shell ") + deviceToolDir + QStringLiteral("busybox find ")
                                     + vantrel::shellWord(userdata) + QStringLiteral(" -maxdepth 1 -name ")
                                     + vantrel::shellWord(QStringLiteral("*.xml")) + QLatin1Char(' '));
    if (found.isEmpty() || found.contains(QLatin1String("No such file or directory"))) {
        Boxes::critical(this, QString(), QStringLiteral("No files found"), QMessageBox::Ok);
        logfile(found);
        logfile(QStringLiteral("no files found!"));
        return;
    }
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    // Splitting on either break character and dropping empty parts reads LF and CRLF output alike.
    const QStringList files = found.split(lineBreaks, Qt::SkipEmptyParts);

    listfileDialog chooser(this);
    chooser.setWindowModality(Qt::WindowModal);
    chooser.setFiles(files);
    chooser.setTitle(QStringLiteral("XML Files"));
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString deviceFile = chooser.getFile();
    if (deviceFile.isEmpty()) {
        Boxes::critical(this, QString(), QStringLiteral("No file selected"), QMessageBox::Ok);
        logfile(QStringLiteral("no file selected"));
        return;
    }

    // The text after the last '/': "/x/userdata/guisettings.xml" gives "guisettings.xml". It names
    // the edit copy and the editor's title, and, with ".bak", the backup on the device.
    const QString name = deviceFile.mid(deviceFile.lastIndexOf(QLatin1Char('/')) + 1);
    DeviceFileClaim claim;
    // A refused claim ends the action before anything is pulled.
    if (!claim.claim(this, adb, deviceFile))
        return;
    EditCopy copy;
    if (!copy.make(scriptsDir, name)) {
        const QString why = QStringLiteral("Cannot create a folder for the edit in ") + scriptsDir;
        logfile(QStringLiteral("edit failed"));
        logfile(why);
        Boxes::critical(this, QString(), QStringLiteral("Edit failed ") + why, QMessageBox::Ok);
        return;
    }
    bool exited = false;
    const QString pulled = runProcess(adb + QStringLiteral(" pull ") + vantrel::quoteArg(deviceFile) + QLatin1Char(' ')
                                          + vantrel::quoteArg(copy.path()),
                                      &exited);
    if (!transferred(pulled, exited, AdbTransfer::Pull)) {
        logfile(QStringLiteral("edit failed"));
        logfile(pulled);
        Boxes::critical(this, QString(), QStringLiteral("Edit failed ") + pulled, QMessageBox::Ok);
        copy.remove();
        return;
    }

    editorDialog editor;
    // A file the editor cannot read ends the action, and its copy is removed.
    if (!editor.readFile(copy.path())) {
        copy.remove();
        return;
    }
    editor.setFileName(name);
    if (editor.exec() != QDialog::Accepted) {
        copy.remove();
        return;
    }
    if (Boxes::question(this, QStringLiteral("Save"), QStringLiteral("Save ") + deviceFile + QStringLiteral("?"),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;

    // From here on, the copy stays on the PC, and reportKept points the user to it when a push
    // fails.
    copy.keep();
    const QString localCopy = copy.path();
    const QString localBackup = copy.backup();
    // The backup is taken before writeFile, so it holds the content as it was pulled, not the
    // edit.
    QFile::copy(localCopy, localBackup);
    const QString replaceFailed = QStringLiteral("Problem replacing ") + name + QStringLiteral(". Edit abandoned.");
    if (!editor.writeFile(localCopy)) {
        // Pushing now would put the old content back and report success.
        Boxes::critical(this, QString(), replaceFailed, QMessageBox::Ok);
        logfile(replaceFailed);
        return;
    }

    // The backup goes to userdata before the edit does, so the device still holds the old content
    // if the replacement fails. The put-back below looks for it as userdata + name + ".bak".
    const QString backupPushed = runProcess(adb + QStringLiteral(" push ") + vantrel::quoteArg(localBackup)
                                                + QLatin1Char(' ') + vantrel::quoteArg(userdata),
                                            &exited);
    logfile(backupPushed);
    if (!transferred(backupPushed, exited, AdbTransfer::Push)) {
        reportKept(this, QStringLiteral("Backup of ") + name + QStringLiteral("failed. Edit abandoned."),
                   QStringLiteral("Backup of ") + name + QStringLiteral("failed"), localCopy);
        return;
    }

    const QString replaced = runProcess(adb + QStringLiteral(" push ") + vantrel::quoteArg(localCopy) + QLatin1Char(' ')
                                            + vantrel::quoteArg(userdata),
                                        &exited);
    logfile(replaced);
    if (!transferred(replaced, exited, AdbTransfer::Push)) {
        // adb removes the target before writing, so a failed push may leave no file at all. The
        // put-back restores it from the device backup, or else from the local one, and gives a
        // sentence when the file is still missing.
        const QString missing =
            putBackAfterFailedPush(adb, deviceFile, userdata + name + QStringLiteral(".bak"), localBackup);
        // The box adds that sentence only when there is one. The log gets only replaceFailed.
        reportKept(this, missing.isEmpty() ? replaceFailed : replaceFailed + QLatin1Char('\n') + missing, replaceFailed,
                   localCopy);
        return;
    }
    // Only a full success removes the kept copy.
    copy.remove();
}
