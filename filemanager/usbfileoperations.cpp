// The file manager's operations: delete, copy, move, pull, new folder, rename,
// editing, new text files and the push of files dropped from the desktop.
#include "filemanager/usbfiledialog.h"
#include "ui_usbfileDialog.h"

#include "core/devicepaths.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "filemanager/fmshared.h"
#include "kodi/editcopy.h"
#include "kodi/editordialog.h"
#include "kodi/location.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <QRegularExpression>

using vantrel::quoteArg;
using vantrel::shellWord;

namespace {
const QString separatorLine = QStringLiteral("----------");

// A name typed for a new file: one plain file name in the scripts folder.
bool isNewFileName(const QString &name)
{
    return isLocalFileName(name) && !name.contains(QLatin1String(".."));
}

void refuseFileName(QWidget *parent, const QString &name)
{
    const QString text = QStringLiteral("Cannot use \"") + name
                         + QStringLiteral("\" as a file name. A name may not be empty or hold \"/\", \"\\\" or \"..\".");
    logfile(text);
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
}

// A name typed for a new folder: mkdir -p makes every part of it, so a ".."
// part would make the folder outside the one shown.
bool staysInFolder(const QString &name)
{
    return !name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

void refuseFolderName(QWidget *parent, const QString &name)
{
    const QString text = QStringLiteral("Cannot use \"") + name
                         + QStringLiteral("\" as a folder name. A name may not hold a \"..\" part.");
    logfile(text);
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
}

// adb's error lines echo both paths, so "pulled" may come from a name: its
// own count line tells.
bool pullSucceeded(const QString &output, bool exitedOk)
{
    return adbFolderTransferred(output, exitedOk, AdbTransfer::Pull);
}

// Why an entry may not take the place of another of its name: neither a file
// nor a folder replaces the other (mv and adb push would put it inside the folder).
QString kindClash(const QString &target, bool targetIsFolder)
{
    return target + (targetIsFolder ? QStringLiteral(" already exists and is a folder.")
                                    : QStringLiteral(" already exists and is a file."));
}

// A device entry whose name cannot be a file on this PC: written under it, the
// copy would land elsewhere (a "\" on Windows climbs out of its folder) or be lost.
QString notAHostFileName(const QString &path)
{
    return path + QStringLiteral(" cannot be copied to this PC: it cannot hold a file named \"") + baseName(path)
           + QStringLiteral("\".");
}

// A new name for an entry of the folder shown: mv would take "/" or ".." as a
// path and move the entry into another folder.
bool isEntryName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

void refuseNewName(QWidget *parent, const QString &name)
{
    const QString text = QStringLiteral("Cannot use \"") + name
                         + QStringLiteral("\" as a new name. A name may not hold \"/\" or be \".\" or \"..\".");
    logfile(text);
    Boxes::critical(parent, QString(), text, QMessageBox::Ok);
}

const QString notConfirmed = QStringLiteral("The device did not confirm that the command finished.");
// What a write beside a file says when the name it was to take holds something.
const QString nameTaken = QStringLiteral("vantrel.name.taken");
// What the undo of a write beside says when the file beside is gone.
const QString replacedWord = QStringLiteral("vantrel.replaced");

// The undo of a write beside a file, for when the move over it lost its answer:
// run only while the file beside is there. Once it is gone, the move over went
// through, and the device says so instead.
QString unlessMovedOver(const QString &beside, const QString &undo)
{
    return QStringLiteral(" if test -e ") + shellWord(beside) + QStringLiteral(" -o -L ") + shellWord(beside)
           + QStringLiteral(" ; then") + undo + QStringLiteral(" ; else echo ") + replacedWord + QStringLiteral(" ; fi");
}

// Whether the undo of unlessMovedOver found the move over done.
bool movedOver(const QString &undone)
{
    return undone.trimmed() == replacedWord;
}

// Where the entry is when the device did not tell whether the move over went through.
QString eitherPlace(const QString &target, const QString &beside, const QString &item)
{
    return QStringLiteral("Either ") + target + QStringLiteral(" now holds ") + item
           + QStringLiteral(", or it was kept as it was and ") + beside + QStringLiteral(" holds ") + item
           + QLatin1Char('.');
}

// A name of the program's own for a file written beside the one it replaces.
QString nameBeside(const QString &folder)
{
    return folder + QStringLiteral(".vantrel-") + QString::number(QRandomGenerator::global()->generate(), 16)
           + QStringLiteral(".part");
}

// Such a name in a PC folder that nothing there holds yet.
QString freeLocalNameBeside(const QString &folder)
{
    QString name;
    do
        name = nameBeside(folder);
    while (QFileInfo::exists(name) || QFileInfo(name).isSymLink());
    return name;
}

// A device path and a name inside it, as bytes of the device's own form.
QByteArray joined(const QByteArray &folder, const QString &name)
{
    return (folder.endsWith('/') ? folder : folder + '/') + name.toUtf8();
}

bool isWithin(const QByteArray &path, const QByteArray &folder)
{
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// The program's own place for the readable copy of a pull's retry: a new
// folder beside its tool folder, removed whole afterwards whatever the copy's name.
const QString pullTemplate = QStringLiteral("/data/local/tmp/vantrel.pull.XXXXXX");

QString askText(QWidget *parent, const QString &label, bool *ok)
{
    return QInputDialog::getText(parent, QString(), label, QLineEdit::Normal, QString(), ok);
}

bool askSave(QWidget *parent, const QString &what)
{
    return Boxes::question(parent, QStringLiteral("Save"), QStringLiteral("Save ") + what + QLatin1Char('?'),
                                 QMessageBox::Yes | QMessageBox::No)
           != QMessageBox::No;
}
} // namespace

QStringList linksBelow(const QString &folder)
{
    QStringList links;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).isSymLink())
            links << path;
    }
    links.sort();
    return links;
}

namespace {
QString copyFollowing(const QString &from, const QString &to, QStringList &chain)
{
    const QFileInfo info(from);
    if (!info.exists())
        return from + QStringLiteral(" leads nowhere");
    if (!info.isDir()) {
        QFile::remove(to);
        return QFile::copy(from, to) ? QString() : QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") + to;
    }
    // A link to a folder that holds it would be copied without end.
    const QString real = info.canonicalFilePath();
    if (chain.contains(real))
        return from + QStringLiteral(" leads back into a folder that holds it");
    if (!QDir().mkpath(to))
        return QStringLiteral("cannot make ") + to;
    chain << real;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString error = copyFollowing(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, chain);
        if (!error.isEmpty())
            return error;
    }
    chain.removeLast();
    return QString();
}
} // namespace

QString copyFollowingLinks(const QString &from, const QString &to)
{
    QStringList chain;
    return copyFollowing(from, to, chain);
}

bool isLocalFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

bool usbfileDialog::runStep(const QString &deviceCommand, QString *printed, bool *silentEnd, bool withProgress)
{
    const QString command = withFinishProof(shellCommand(deviceCommand));
    bool ok = false;
    const QString output = withProgress ? runWithProgress(command, &ok) : runProcess(command, &ok);
    QString before;
    const bool proven = ok && finishProven(output, &before);
    // As a cut shell ends: nothing that tells what happened.
    if (silentEnd)
        *silentEnd = ok && !proven && output.trimmed().isEmpty();
    if (printed)
        *printed = proven ? before : output;
    // The commands print nothing when they succeed, also where the shell always exits 0.
    return proven && before.isEmpty();
}

bool usbfileDialog::realPaths(const QStringList &paths, QList<QByteArray> &real, QString &output)
{
    // Each path canonical, as hex (a name may hold any byte), then a line of its own.
    QString command;
    for (const QString &path : paths) {
        command += QStringLiteral(" /data/local/tmp/vantrel/busybox readlink -fn ") + shellWord(path)
                   + QStringLiteral(" 2>/dev/null | /data/local/tmp/vantrel/busybox od -An -v -tx1 ; echo . ;");
    }
    command.chop(2);
    output = runProcess(shellCommand(command));
    real.clear();
    QByteArray current;
    for (QString line : output.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line == QLatin1String(".")) {
            real << current;
            current.clear();
        } else if (isHexLine(line)) {
            current += QByteArray::fromHex(line.toLatin1());
        } else if (!line.isEmpty()) {
            return false;
        }
    }
    // One answer for each path; an empty one: the path did not resolve.
    return real.size() == paths.size();
}

QString usbfileDialog::placeClash(const QString &item, const QString &targetFolder, EntryKind itemKind,
                                  EntryKind targetKind, bool move, QString &output)
{
    const QString name = baseName(item);
    const QString target = targetFolder + name;
    const QStringList paths = {folderPart(item), targetFolder, item, target};
    QList<QByteArray> real;
    if (!realPaths(paths, real, output) || real.at(0).isEmpty() || real.at(1).isEmpty())
        return QStringLiteral("The device did not tell where ") + item + QStringLiteral(" and ") + targetFolder
               + QStringLiteral(" lie.");
    const QByteArray itemFolder = real.at(0);
    const QByteArray intoFolder = real.at(1);
    // Not a link: the item's own place.
    const bool plainItem = real.at(2) == joined(itemFolder, name);
    const QString verb = move ? QStringLiteral("move ") : QStringLiteral("copy ");
    // The same folder under another path (a link): the entry onto itself.
    if (itemFolder == intoFolder)
        return item + QStringLiteral(" is already in ") + targetFolder + QLatin1Char('.');
    if (targetKind != EntryKind::None && !real.at(3).isEmpty()) {
        const QByteArray there = real.at(3);
        // Written over, a folder that holds the item would lose it: cp writes onto
        // the item itself, and a move then removes it. So would a link to the item.
        if (targetKind == EntryKind::Folder && isWithin(itemFolder, there))
            return QStringLiteral("Cannot ") + verb + item + QStringLiteral(" onto ") + target
                   + QStringLiteral(": that folder holds it.");
        // The target is the item, or the entry a link item leads to: written
        // over, it would become a link to itself.
        if ((plainItem && there == real.at(2)) || real.at(2) == joined(intoFolder, name))
            return QStringLiteral("Cannot ") + verb + item + QStringLiteral(" onto ") + target
                   + QStringLiteral(": that is ") + item + QStringLiteral(" itself.");
    }
    // A folder (not a link to one) into its own inside never ends.
    if (itemKind == EntryKind::Folder && plainItem && isWithin(intoFolder, real.at(2)))
        return QStringLiteral("Cannot ") + verb + item + QStringLiteral(" into ") + targetFolder
               + QStringLiteral(": that folder is inside it.");
    return QString();
}

QMessageBox::StandardButton usbfileDialog::askOverwrite(const QString &name, const QString &kept,
                                                        QMessageBox::StandardButtons buttons)
{
    const auto answer = Boxes::question(
        this, QString(), QStringLiteral("File %1 already exists. Overwrite?").arg(name), buttons);
    if (answer == QMessageBox::No)
        logfile(kept + QStringLiteral(" not overwritten."));
    return answer;
}

QString usbfileDialog::goneFolder(const QString &folder, const QString &verb)
{
    bool ok = false;
    const QString answer =
        runProcess(shellCommand(QStringLiteral(" [ -d ") + shellWord(folder) + QStringLiteral(" ] && echo folder || echo gone")),
                   &ok)
            .trimmed();
    if (ok && answer == QLatin1String("folder"))
        return QString();
    const QString why = QStringLiteral("Cannot ") + verb + QStringLiteral(" into ") + folder
                        + (ok && answer == QLatin1String("gone")
                               ? QStringLiteral(": that folder no longer exists.")
                               : QStringLiteral(": the device did not tell whether that folder is there."));
    logfile(answer);
    logfile(why);
    return why;
}

bool usbfileDialog::freeNameBeside(const QString &folder, QString &beside, QString &output)
{
    beside = nameBeside(folder);
    QList<EntryKind> kinds;
    return entryKinds({beside}, kinds, output) && kinds.at(0) == EntryKind::None;
}

void usbfileDialog::reportRefusal(const QString &what, const QString &output, const QString &unlisted)
{
    logfile(what);
    const QString said = output.trimmed();
    tellEnd(true, said.isEmpty() ? what : what + QLatin1Char('\n') + said, unlisted);
}

void usbfileDialog::reportTextKept(const QString &devicePath, const QString &localCopy, const QString &output,
                                   const QString &localBackup)
{
    logfile(QStringLiteral("edit push failed: ") + devicePath);
    logfile(output);
    QString text = QStringLiteral("Saving ") + devicePath + QStringLiteral(" failed. Your edited text is kept in ")
                   + localCopy + QStringLiteral(".\n");
    if (!localBackup.isEmpty())
        text += QStringLiteral("The text from before the edit is kept in ") + localBackup + QStringLiteral(".\n");
    Boxes::critical(this, QString(), text + output, QMessageBox::Ok);
}

QString usbfileDialog::deviceFileMode(const QString &path)
{
    // -L: a link's own mode is no file's; chmod changes the file it leads to.
    const QString said = runProcess(shellCommand(QStringLiteral("stat -L -c %a ") + shellWord(path))).trimmed();
    static const QRegularExpression octal(QStringLiteral("^[0-7]{3,4}$"));
    return octal.match(said).hasMatch() ? said : QString();
}

bool usbfileDialog::setModeBack(const QString &path, const QString &mode, QString *printed)
{
    if (mode.isEmpty())
        return false;
    // Shared storage gives every file the same mode and refuses a change.
    if (deviceFileMode(path) == mode)
        return true;
    return runStep(QStringLiteral("chmod ") + mode + QLatin1Char(' ') + shellWord(path), printed, nullptr, false);
}

QString usbfileDialog::putBackWithMode(const QString &path, const QString &mode, const QString &localBackup)
{
    const QString missing = putBackAfterFailedPush(adbCommand, path, QString(), localBackup);
    // A file put back from this PC has the mode of the PC's copy.
    QString printed;
    if (!missing.isEmpty() || mode.isEmpty() || setModeBack(path, mode, &printed))
        return missing;
    logfile(printed);
    return path + QStringLiteral(" is back as it was, but its permissions could not be set back to ") + mode
           + QLatin1Char('.');
}

void usbfileDialog::restoreMode(const QString &path, const QString &mode)
{
    QString printed;
    if (setModeBack(path, mode, &printed))
        return;
    const QString text = mode.isEmpty()
                             ? path + QStringLiteral(" was saved, but the device did not tell its permissions before "
                                                     "the edit: they may have changed.")
                             : path + QStringLiteral(" was saved, but its permissions could not be set back to ") + mode
                                   + QLatin1Char('.');
    logfile(text);
    logfile(printed);
    Boxes::warning(this, QString(), text, QMessageBox::Ok);
}

bool usbfileDialog::collectSelection(QStringList &paths)
{
    paths.clear();
    const QList<QListWidgetItem *> selected = activeList()->selectedItems();
    for (const QListWidgetItem *item : selected) {
        if (item->text() == QLatin1String(".."))
            return false;
        paths << item->text();
    }
    return !refuseInexact(selected);
}

void usbfileDialog::on_delButton_clicked()
{
    QStringList paths;
    if (!collectSelection(paths))
        return;
    if (!paths.isEmpty())
        activeDirectory() = folderPart(paths.first());
    if (Boxes::question(this, QString(), QStringLiteral("Delete files(s)?"), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;

    logfile(QStringLiteral("Delete Files"));
    logfile(separatorLine);
    FailureList failures;
    for (const QString &path : qAsConst(paths)) {
        // -f: without it rm asks before removing what it may not write, and a
        // device without shell_v2 (a terminal that never sends an answer) waits for ever.
        QString output;
        bool silentEnd = false;
        const bool removed = runStep(QStringLiteral(" rm -rf  ") + shellWord(path), &output, &silentEnd);
        logfile(output);
        if (!removed) {
            if (silentEnd)
                logfile(notConfirmed);
            logfile(QStringLiteral("Deletion failed"));
            failures.add(path + QStringLiteral(":deletion failed"));
        } else {
            logfile(path + QStringLiteral(":deletion succeeded"));
        }
    }
    const QString unlisted = relistPanes();
    if (!failures.isEmpty())
        failures.show(this, QStringLiteral("Delete(s) failed. See log."), unlisted);
    else
        tellEnd(false, QString(), unlisted);
}

void usbfileDialog::on_copyButton_clicked()
{
    copyOrMove(false);
}

void usbfileDialog::on_moveButton_clicked()
{
    copyOrMove(true);
}

void usbfileDialog::copyOrMove(bool move)
{
    QStringList paths;
    if (!collectSelection(paths) || paths.isEmpty())
        return;
    const QString target = activePane ? current_directory2 : current_directory1;
    activeDirectory() = folderPart(paths.first());
    const QString verb = move ? QStringLiteral("Move") : QStringLiteral("Copy");
    if (Boxes::question(this, QString(), verb + QStringLiteral(" item(s)?"), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;
    transferItems(paths, target, move, true);
}

bool usbfileDialog::entryKinds(const QStringList &paths, QList<EntryKind> &kinds, QString &output)
{
    QString command;
    for (const QString &path : paths) {
        command += QStringLiteral(" if test -d ") + shellWord(path) + QStringLiteral(" ; then echo folder ; elif test -e ")
                   + shellWord(path) + QStringLiteral(" -o -L ") + shellWord(path)
                   + QStringLiteral(" ; then echo file ; else echo none ; fi ;");
    }
    command.chop(2);
    bool ok = false;
    output = runProcess(shellCommand(command), &ok);
    // A legacy shell ends its lines with CR LF. Anything but one known word per
    // path (an error of adb, a dropped connection) tells nothing.
    kinds.clear();
    for (QString answer : output.split(QLatin1Char('\n'))) {
        answer = answer.trimmed();
        if (answer.isEmpty())
            continue;
        if (answer == QLatin1String("folder"))
            kinds << EntryKind::Folder;
        else if (answer == QLatin1String("file"))
            kinds << EntryKind::File;
        else if (answer == QLatin1String("none"))
            kinds << EntryKind::None;
        else
            return false;
    }
    return ok && kinds.size() == paths.size();
}

// The device prints nothing when cp, mv or rm succeed, so any output is a
// failure, as is an adb that did not start or exited non-zero.
void usbfileDialog::transferItems(const QStringList &items, const QString &targetFolder, bool move,
                                  bool logEmptyOutput)
{
    const QString verb = move ? QStringLiteral("Move") : QStringLiteral("Copy");
    logfile(verb + QStringLiteral(" files"));
    logfile(separatorLine);
    // mv and cp given a folder that is gone write the entry under its name.
    const QString gone = goneFolder(targetFolder, move ? QStringLiteral("move") : QStringLiteral("copy"));
    if (!gone.isEmpty()) {
        tellEnd(true, gone, relistPanes());
        return;
    }
    FailureList failures;
    bool notOverwritten = false;
    bool cancelled = false;
    for (const QString &item : items) {
        const auto failed = [&](const QString &output, const QString &why = QString()) {
            logfile(output);
            logfile(verb + QStringLiteral(" failed"));
            QString text = item + QLatin1Char(' ') + verb + QStringLiteral(" failed");
            if (!why.isEmpty())
                text += QLatin1Char('\n') + why;
            failures.add(text);
        };

        const QString name = baseName(item);
        const QString target = targetFolder + name;
        if (target == item) {
            // Asked to overwrite itself, a folder move would copy it onto itself
            // and then remove it.
            const QString why = item + QStringLiteral(" is already in ") + targetFolder + QLatin1Char('.');
            failed(why, why);
            continue;
        }
        QList<EntryKind> kinds;
        QString checked;
        if (!entryKinds({item, target}, kinds, checked)) {
            failed(checked);
            continue;
        }
        const QString clash = placeClash(item, targetFolder, kinds.at(0), kinds.at(1), move, checked);
        if (!clash.isEmpty()) {
            logfile(checked);
            failed(clash, clash);
            continue;
        }
        const bool itemIsFolder = kinds.at(0) == EntryKind::Folder;
        bool overFolder = false;
        if (kinds.at(1) != EntryKind::None) {
            overFolder = kinds.at(1) == EntryKind::Folder;
            // Neither replaces the other: cp and mv would refuse or, on some
            // devices, remove one of them.
            if (overFolder != itemIsFolder) {
                const QString why = kindClash(target, overFolder);
                failed(why, why);
                continue;
            }
            const auto answer = askOverwrite(name, target, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel) {
                cancelled = true;
                break;
            }
            if (answer == QMessageBox::No) {
                notOverwritten = true;
                continue;
            }
        }
        const bool overFile = kinds.at(1) == EntryKind::File;
        const QString beside = overFile ? nameBeside(targetFolder) : QString();

        // Both given the target folder: cp writes a folder's content over the one
        // of that name there. mv cannot replace a folder that is not empty, so
        // such a move copies, and removes its source only once the copy is done.
        // A file goes whole beside the one it replaces first: cp and a move to
        // another volume cut short on a full card would leave half of each.
        QStringList commands;
        if (overFile) {
            // The name beside is looked at by the write itself: what holds it is not the program's.
            commands << QStringLiteral(" if test -e ") + shellWord(beside) + QStringLiteral(" -o -L ") + shellWord(beside)
                            + QStringLiteral(" ; then echo ") + nameTaken + QStringLiteral(" ; else")
                            + (move ? QStringLiteral(" mv -f ") : QStringLiteral(" cp -R ")) + shellWord(item)
                            + QLatin1Char(' ') + shellWord(beside) + QStringLiteral(" ; fi")
                     << QStringLiteral(" mv -f ") + shellWord(beside) + QLatin1Char(' ') + shellWord(target);
        } else if (move && overFolder) {
            commands << QStringLiteral(" cp -R ") + shellWord(item) + QLatin1Char(' ') + shellWord(targetFolder)
                     << QStringLiteral(" rm -rf ") + shellWord(item);
        } else {
            commands << (move ? QStringLiteral(" mv -f ") : QStringLiteral(" cp -R ")) + shellWord(item)
                            + QLatin1Char(' ') + shellWord(targetFolder);
        }
        // Each step counts only once the device confirms it finished: a cut
        // copy leaves part of the entry, and the removal must not follow it.
        QString output;
        bool silentEnd = false;
        int done = 0;
        for (const QString &deviceCommand : qAsConst(commands)) {
            logfile(withFinishProof(shellCommand(deviceCommand)));
            if (!runStep(deviceCommand, &output, &silentEnd))
                break;
            ++done;
        }
        const QString unconfirmed = silentEnd ? notConfirmed : QString();
        if (done == commands.size()) {
            if (logEmptyOutput)
                logfile(output);
            logfile(item + QLatin1Char(' ') + verb + QStringLiteral(" succeeded"));
        } else if (overFile && done == 0 && output.trimmed() == nameTaken) {
            failed(beside + QStringLiteral(" is taken: no free name beside ") + target,
                   target + QStringLiteral(" was kept as it was."));
        } else if (overFile) {
            // A copy's part goes. A moved item that left its place (also by a
            // move whose answer was lost) goes back there; one still there
            // leaves only a part behind.
            QString undo =
                move ? QStringLiteral(" if test -e ") + shellWord(item) + QStringLiteral(" -o -L ") + shellWord(item)
                           + QStringLiteral(" ; then rm -f ") + shellWord(beside) + QStringLiteral(" ; else mv -f ")
                           + shellWord(beside) + QLatin1Char(' ') + shellWord(item) + QStringLiteral(" ; fi")
                     : QStringLiteral(" rm -f ") + shellWord(beside);
            // The move over may have gone through without its answer.
            const bool mayBeOver = done == 1 && silentEnd;
            if (mayBeOver)
                undo = unlessMovedOver(beside, undo);
            logfile(withFinishProof(shellCommand(undo)));
            QString undone;
            const bool clean = runStep(undo, &undone, nullptr, false);
            if (mayBeOver && movedOver(undone)) {
                logfile(beside + QStringLiteral(" is gone: it took the place of ") + target + QLatin1Char('.'));
                logfile(item + QLatin1Char(' ') + verb + QStringLiteral(" succeeded"));
                continue;
            }
            QString why = target + QStringLiteral(" was kept as it was.");
            if (!clean) {
                logfile(undone);
                why = mayBeOver ? eitherPlace(target, beside, item)
                                : why + QLatin1Char(' ') + beside + QStringLiteral(" may still hold ") + item
                                      + QLatin1Char('.');
            }
            failed(output, unconfirmed.isEmpty() ? why : unconfirmed + QLatin1Char('\n') + why);
        } else if (done == 0) {
            failed(output, unconfirmed);
        } else {
            failed(output, item + QStringLiteral(" was copied into ") + targetFolder
                               + QStringLiteral(" but could not be removed.")
                               + (silentEnd ? QLatin1Char(' ') + notConfirmed : QString()));
        }
    }
    const QString unlisted = relistPanes();
    if (!failures.isEmpty())
        failures.show(this, verb + QStringLiteral("(s) failed. See log."), unlisted);
    else
        tellEnd(false,
                notOverwritten && !cancelled
                    ? verb + QStringLiteral(" complete. Some files were not overwritten. See log.")
                    : QString(),
                unlisted);
}

bool usbfileDialog::everyFolderRead(const QString &folder)
{
    // find says which folders the shell may not read; the paths it prints go
    // nowhere, and the word tells that the walk went to its end. Its complaints
    // take the word's way out, so that they always come before it. -H: adb
    // pulls the folder a link names, so the walk goes through such a link too,
    // and through each link inside that leads to a folder (adb follows those
    // as well): the links come after a line ":" as find's hex. A folder walked
    // once (by its place, links followed) is not walked again, so a link back
    // up ends the walk instead of repeating it.
    static const QString findPrefix = QStringLiteral("find: ");
    static const QString denied = QStringLiteral(": Permission denied");
    QStringList queue{folder};
    QList<QByteArray> walked;
    bool allRead = true;
    while (!queue.isEmpty()) {
        const QString next = queue.takeFirst();
        const QString walk = withFinishProof(shellCommand(
            QStringLiteral(" /data/local/tmp/vantrel/busybox find -H ") + shellWord(next)
            + QStringLiteral(" 2>&1 >/dev/null ; echo : ; /data/local/tmp/vantrel/busybox find -H ") + shellWord(next)
            + QStringLiteral(" -mindepth 1 -type l -print0 2>/dev/null | /data/local/tmp/vantrel/busybox od -An -v -tx1")));
        bool ok = false;
        const QString output = runWithProgress(walk, &ok);
        QString said;
        const int marker = output.lastIndexOf(QRegularExpression(QStringLiteral("(^|\\n):\\r?\\n")));
        if (!ok || !finishProven(output, &said)) {
            logfile(QStringLiteral("Pull incomplete: the device did not tell whether every folder of ") + next
                    + QStringLiteral(" could be read."));
            logfile(output);
            return false;
        }
        for (QString line : (marker < 0 ? said : said.left(marker)).split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty())
                continue;
            if (line.startsWith(findPrefix) && line.endsWith(denied))
                line = line.mid(findPrefix.size(), line.size() - findPrefix.size() - denied.size())
                       + QStringLiteral(" could not be read on the device: not pulled.");
            logfile(QStringLiteral("Pull incomplete: ") + line);
            allRead = false;
        }
        QStringList links;
        for (const QByteArray &name : namesFromHex(marker < 0 ? QString() : said.mid(marker)))
            links << QString::fromUtf8(name);
        if (links.isEmpty())
            continue;
        if (walked.isEmpty()) {
            QList<QByteArray> here;
            QString placeAnswer;
            if (!realPaths({folder}, here, placeAnswer) || here.first().isEmpty()) {
                logfile(QStringLiteral("Pull incomplete: the device did not tell where ") + folder
                        + QStringLiteral(" lies."));
                logfile(placeAnswer);
                return false;
            }
            walked << here.first();
        }
        QList<QByteArray> places;
        QList<EntryKind> kinds;
        QString answer;
        if (!realPaths(links, places, answer) || !entryKinds(links, kinds, answer)) {
            logfile(QStringLiteral("Pull incomplete: the device did not tell where the links of ") + next
                    + QStringLiteral(" lead."));
            logfile(answer);
            return false;
        }
        for (int i = 0; i < links.size(); ++i) {
            const QByteArray &place = places.at(i);
            if (kinds.at(i) != EntryKind::Folder || place.isEmpty())
                continue;
            const bool seen = std::any_of(walked.cbegin(), walked.cend(),
                                          [&](const QByteArray &done) { return isWithin(place, done); });
            if (!seen) {
                queue << links.at(i);
                walked << place;
            }
        }
    }
    return allRead;
}

void usbfileDialog::on_pullButton_clicked()
{
    if (pullFolder.isEmpty() || !QFileInfo(pullFolder).isDir()) {
        Boxes::critical(this, QString(), QStringLiteral("Pull destination does not exist"), QMessageBox::Ok);
        return;
    }
    if (Boxes::question(this, QString(), QStringLiteral("Pull file(s)?"), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;
    QStringList paths;
    if (!collectSelection(paths) || paths.isEmpty())
        return;

    logfile(QStringLiteral("Pull Files"));
    logfile(separatorLine);
    int errors = 0;
    QStringList kept;  // PC files left as they were after a failed pull over them
    bool notOverwritten = false;
    bool incomplete = false;
    for (const QString &path : qAsConst(paths)) {
        const QString base = baseName(path);
        if (!vantrel::hostAcceptsFileName(base)) {
            logfile(notAHostFileName(path));
            ++errors;
            continue;
        }
        const QString localPath = pullFolder + QLatin1Char('/') + base;
        const bool existsLocally = QFileInfo::exists(localPath) || QFileInfo(localPath).isSymLink();
        if (existsLocally) {
            const auto answer =
                askOverwrite(base, localPath, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel)
                return;
            if (answer == QMessageBox::No) {
                notOverwritten = true;
                continue;
            }
        }

        const QString kind = runWithProgress(shellCommand(QStringLiteral(" test -d ") + shellWord(path)
                                                          + QStringLiteral(" && echo true || echo false")));
        const bool isFolder = kind.contains(QLatin1String("true"));
        // An answer lost on the way may hide a folder: its walk below tells.
        const bool mayBeFolder = isFolder || !kind.contains(QLatin1String("false"));
        // adb pulls a folder into a destination folder that already exists (Music/Music):
        // one the user agreed to overwrite is given the pull folder, where adb
        // writes the device folder's content over it.
        // A file over a PC file goes beside it first: adb removes what it writes
        // over before it knows it can read the device file or write the PC disk.
        const bool replaceLocal =
            existsLocally && kind.contains(QLatin1String("false")) && !QFileInfo(localPath).isDir();
        const QString localBeside = replaceLocal ? freeLocalNameBeside(pullFolder + QLatin1Char('/')) : QString();
        const QString destination = replaceLocal ? localBeside
                                    : isFolder && !existsLocally ? pullFolder + fix_directory(QLatin1Char('/') + base)
                                                                 : pullFolder;
        // True when the pulled file took the place of the old one, or none was to be replaced.
        const auto putInPlace = [&] {
            if (!replaceLocal)
                return true;
            if (vantrel::replaceFile(localBeside, localPath))
                return true;
            logfile(QStringLiteral("pull failed:") + path + QStringLiteral(": cannot replace ") + localPath);
            return false;
        };
        const auto keepOld = [&] {
            if (!replaceLocal)
                return;
            QFile::remove(localBeside);
            kept << localPath;
        };
        const QString pullCommand = adbCommand + QStringLiteral(" pull ") + quoteArg(path) + QLatin1Char(' ')
                                    + quoteArg(destination);
        bool pulledOk = false;
        const QString pulled = runWithProgress(pullCommand, &pulledOk);
        if (pullSucceeded(pulled, pulledOk) && !putInPlace()) {
            keepOld();
            ++errors;
            continue;
        }
        if (pullSucceeded(pulled, pulledOk)) {
            logfile(QStringLiteral("Destination: ") + pullFolder + QLatin1Char('\n') + path);
            // adb passes over a folder it cannot read as if it were empty.
            if (mayBeFolder && !everyFolderRead(path))
                incomplete = true;
            continue;
        }

        // Retry from a readable copy in a new folder of the program's own under
        // the device's temporary folder; it goes whole afterwards, whatever
        // happened. The copy keeps its name, so its pull into the pull folder
        // lands where the first attempt would have, over what that one left.
        const QString made = runProcess(
            shellCommand(QStringLiteral(" /data/local/tmp/vantrel/busybox mktemp -d ") + shellWord(pullTemplate)));
        const QString tmpFolder = made.trimmed();
        static const QRegularExpression madeForm(QStringLiteral("^/data/local/tmp/vantrel\\.pull\\.[A-Za-z0-9]+$"));
        if (!madeForm.match(tmpFolder).hasMatch()) {
            logfile(QStringLiteral("pull failed:") + path);
            logfile(pullCommand);
            logfile(pulled);
            logfile(QStringLiteral("Error: no temporary folder: ") + made);
            keepOld();
            reportPullErrors(kept);
            return;
        }
        const QString tmpPath = tmpFolder + QLatin1Char('/') + base;
        const auto removeTmp = [&] {
            const vantrel::DeviceRemoval cleaned =
                vantrel::removeDeviceTree(adbCommand, tmpFolder, [](const QString &command, bool *ok) {
                    const QString output = runProcess(withFinishProof(command), ok);
                    QString before;
                    *ok = *ok && finishProven(output, &before);
                    return *ok ? before : output;
                });
            if (cleaned.removed())
                return true;
            logfile(QStringLiteral("Temporary copy not removed: ") + tmpFolder + QLatin1Char(' ')
                    + (cleaned.refused() ? cleaned.refusal : cleaned.output));
            return false;
        };
        QString copied;
        bool silentEnd = false;
        if (!runStep(QStringLiteral(" cp -R ") + shellWord(path) + QLatin1Char(' ') + shellWord(tmpFolder), &copied,
                     &silentEnd)) {
            logfile(QStringLiteral("Error: ") + (silentEnd ? notConfirmed : copied));
            removeTmp();
            keepOld();
            reportPullErrors(kept);
            return;
        }
        // On the program's own folder: chmod follows no link below it, so a
        // copied link leaves the file it names as it was.
        runProcess(shellCommand(QStringLiteral(" chmod -R 755 ") + shellWord(tmpFolder)));
        const QString retryCommand =
            adbCommand + QStringLiteral(" pull ") + quoteArg(tmpPath) + QLatin1Char(' ')
            + quoteArg(replaceLocal ? localBeside : pullFolder);
        bool retriedOk = false;
        const QString retried = runWithProgress(retryCommand, &retriedOk);
        if (!pullSucceeded(retried, retriedOk)) {
            logfile(QStringLiteral("pull failed:") + path);
            logfile(retryCommand);
            logfile(retried);
            keepOld();
            ++errors;
        } else if (!putInPlace()) {
            keepOld();
            ++errors;
        }
        if (!removeTmp())
            ++errors;
    }

    ui->usblistWidget1->clearSelection();
    ui->usblistWidget2->clearSelection();
    const QString unlisted = relistPanes();
    if (errors > 0)
        reportPullErrors(kept, unlisted);
    else
        tellEnd(incomplete,
                incomplete       ? QStringLiteral("Pull(s) incomplete: some folders could not be read. See log.")
                : notOverwritten ? QStringLiteral("Pull(s) complete. Some files were not overwritten. See log.")
                                 : QStringLiteral("Pull(s) complete. See log."),
                unlisted);
}

void usbfileDialog::reportPullErrors(const QStringList &kept, const QString &unlisted)
{
    QString text = QStringLiteral("Error(s). See log");
    if (!kept.isEmpty())
        text += QStringLiteral("\nThe file(s) already there were kept as they were: ") + kept.join(QStringLiteral(", "));
    tellEnd(true, text, unlisted);
}

void usbfileDialog::on_mkdirButton_clicked()
{
    bool ok = false;
    const QString name = askText(this, QStringLiteral("New Directory"), &ok);
    if (name.isEmpty())
        return;
    if (!staysInFolder(name)) {
        refuseFolderName(this, name);
        return;
    }
    const QString folder = activeDirectory() + name;
    const QString command = shellCommand(QStringLiteral(" mkdir -p ") + shellWord(folder));
    const QString made = runProcess(command, &ok);
    const QString unlisted = relistPanes();
    if (!ok || !made.isEmpty()) {
        logfile(command);
        logfile(made);
        reportRefusal(folder + QStringLiteral(" Mkdir failed"), made, unlisted);
    } else {
        tellEnd(false, QString(), unlisted);
    }
}

void usbfileDialog::on_renameButton_clicked()
{
    QStringList paths;
    if (!collectSelection(paths))
        return;
    if (paths.count() != 1) {
        Boxes::critical(this, QString(), QStringLiteral("Must select 1 item only"), QMessageBox::Ok);
        return;
    }
    bool ok = false;
    const QString name = askText(this, QStringLiteral("New name"), &ok);
    if (name.isEmpty())
        return;
    if (!isEntryName(name)) {
        refuseNewName(this, name);
        return;
    }
    // Taken now: the checks below wait, and a click meanwhile changes the active pane.
    const QString folder = activeDirectory();
    const QString target = folder + name;
    const QString failedText = paths.first() + QStringLiteral(" Rename failed");
    QList<EntryKind> kinds;
    QString checked;
    if (!entryKinds({paths.first(), target}, kinds, checked)) {
        // Without an answer that tells, nothing is moved over what may be there.
        logfile(checked);
        reportRefusal(failedText, checked);
        return;
    }
    if (kinds.at(1) != EntryKind::None) {
        // Only a file takes the place of a file: mv puts an entry inside a folder
        // (or the folder a link names) of the new name, and a folder cannot
        // replace a file.
        const bool overFolder = kinds.at(1) == EntryKind::Folder;
        if (overFolder || kinds.at(0) == EntryKind::Folder) {
            const QString why = kindClash(target, overFolder);
            logfile(why);
            reportRefusal(failedText, why);
            return;
        }
        // A link given the name of the file it leads to would take its place
        // and lead to itself.
        QList<QByteArray> real;
        if (!realPaths({paths.first(), folder}, real, checked) || real.at(1).isEmpty()) {
            logfile(checked);
            reportRefusal(failedText, QStringLiteral("The device did not tell where ") + target
                                          + QStringLiteral(" lies."));
            return;
        }
        if (real.at(0) == joined(real.at(1), name)) {
            const QString why = QStringLiteral("Cannot rename ") + paths.first() + QStringLiteral(" onto ") + target
                                + QStringLiteral(": that is ") + paths.first() + QStringLiteral(" itself.");
            logfile(why);
            reportRefusal(failedText, why);
            return;
        }
        if (askOverwrite(name, target, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    const QString deviceCommand = QStringLiteral(" mv -f ") + shellWord(paths.first()) + QLatin1Char(' ') + shellWord(target);
    logfile(withFinishProof(shellCommand(deviceCommand)));
    QString moved;
    bool silentEnd = false;
    const bool renamed = runStep(deviceCommand, &moved, &silentEnd, false);
    logfile(moved);
    const QString unlisted = relistPanes();
    if (!renamed)
        reportRefusal(failedText, silentEnd ? notConfirmed : moved, unlisted);
    else
        tellEnd(false, QString(), unlisted);
}

void usbfileDialog::on_editButton_clicked()
{
    if (activeList()->selectedItems().count() != 1)
        return;
    QStringList paths;
    if (!collectSelection(paths))
        return;
    const bool pane1 = activePane;
    // The folder the file is pulled from, whatever the pane shows by the save.
    const QString folder = activeDirectory();
    editRemoteFile(paths.first(), folder);
    if (pane1)
        setPath1(current_directory1);
    else
        setPath2(current_directory2);
}

void usbfileDialog::editRemoteFile(const QString &path, const QString &folder)
{
    const QString folderTest = runProcess(
        shellCommand(QStringLiteral("if test -d ") + shellWord(path) + QStringLiteral(" ; then echo 'true' ; fi")));
    if (folderTest.contains(QLatin1String("true"))) {
        Boxes::critical(this, QString(), QStringLiteral("Can't edit directory ") + path, QMessageBox::Ok);
        return;
    }

    const QString base = baseName(path);
    if (!isLocalFileName(base)) {
        refuseFileName(this, base);
        return;
    }
    if (!vantrel::hostAcceptsFileName(base)) {
        const QString refused = notAHostFileName(path);
        logfile(refused);
        Boxes::critical(this, QString(), refused, QMessageBox::Ok);
        return;
    }
    DeviceFileClaim claim;
    if (!claim.claim(this, adbCommand, path))
        return;
    EditCopy copy;
    if (!copy.make(fmScriptsDir, base)) {
        const QString why = QStringLiteral("Cannot create a folder for the edit in ") + fmScriptsDir;
        logfile(QStringLiteral("edit failed"));
        logfile(why);
        Boxes::critical(this, QString(), QStringLiteral("Exit failed ") + why, QMessageBox::Ok);
        return;
    }
    // A push gives the file the mode of the PC's copy: a script would no longer run.
    const QString mode = deviceFileMode(path);
    bool ok = false;
    const QString pulled =
        runProcess(adbCommand + QStringLiteral(" pull ") + quoteArg(path) + QLatin1Char(' ') + quoteArg(copy.path()), &ok);
    if (!adbOneFileTransferred(pulled, ok, AdbTransfer::Pull)) {
        logfile(QStringLiteral("edit failed"));
        logfile(pulled);
        Boxes::critical(this, QString(), QStringLiteral("Exit failed ") + pulled, QMessageBox::Ok);
        copy.remove();
        return;
    }

    editorDialog editor;
    if (!editor.readFile(copy.path())) {
        copy.remove();
        return;
    }
    editor.setFileName(base);
    if (editor.exec() != QDialog::Accepted) {
        reloadPanes();
        return;
    }
    if (!askSave(this, path))
        return;

    copy.keep();
    const QString localCopy = copy.path();
    const QString localBackup = copy.backup();
    // The device's file is replaced before its backup goes: without the copy
    // here, the text from before the edit would be nowhere.
    const bool oldTextKept = QFile::copy(localCopy, localBackup);
    if (!oldTextKept || !editor.writeFile(localCopy)) {
        // Pushing now would put back a partial file or the old text.
        QString problem = QStringLiteral("Problem replacing ") + base + QStringLiteral(". Edit abandoned.");
        if (!oldTextKept)
            problem += QStringLiteral("\nThe text from before the edit could not be kept in ") + localBackup
                       + QLatin1Char('.');
        logfile(problem);
        Boxes::critical(this, QString(), problem, QMessageBox::Ok);
        reloadPanes();
        return;
    }
    const QString saved =
        runProcess(adbCommand + QStringLiteral(" push ") + quoteArg(localCopy) + QLatin1Char(' ') + quoteArg(folder), &ok);
    if (!adbTransferOk(saved, ok)) {
        // Keep both texts: a device that fails a push may already have removed
        // the file it was to replace. The backup is not pushed either; the
        // text from before the edit goes back when the file is gone.
        const QString missing = putBackWithMode(path, mode, localBackup);
        reportTextKept(path, localCopy, missing.isEmpty() ? saved : missing + QLatin1Char('\n') + saved, localBackup);
        reloadPanes();
        return;
    }
    QFile::remove(localCopy);
    restoreMode(path, mode);
    const QString command =
        adbCommand + QStringLiteral(" push ") + quoteArg(localBackup) + QLatin1Char(' ') + quoteArg(folder);
    const QString backedUp = runProcess(command, &ok);
    if (!adbTransferOk(backedUp, ok)) {
        // The text from before the edit is now only on the PC: keep it there.
        logfile(QStringLiteral("edit backup push failed: ") + path + QStringLiteral(".bak"));
        logfile(command);
        logfile(backedUp);
        Boxes::critical(this, QString(),
                              base + QStringLiteral(" saved; its backup ") + base
                                  + QStringLiteral(".bak was not written. The text from before the edit is kept in ")
                                  + localBackup + QStringLiteral(". See log."),
                              QMessageBox::Ok);
    } else {
        copy.remove();
    }
    reloadPanes();
}

void usbfileDialog::newTextFile()
{
    const QString folder = activeDirectory();
    bool ok = false;
    const QString name = askText(this, QStringLiteral("Filename"), &ok);
    if (!ok)
        return;
    // The name becomes a path in the scripts folder: it may not lead out of it.
    if (!isNewFileName(name)) {
        refuseFileName(this, name);
        return;
    }
    const QString devicePath = folder + name;
    DeviceFileClaim claim;
    if (!claim.claim(this, adbCommand, devicePath))
        return;
    // Asked before the editor opens, so that a refusal loses nothing typed. No
    // answer (a cut connection) is no sign that the name is free.
    QList<EntryKind> kinds;
    QString checked;
    if (!entryKinds({devicePath}, kinds, checked) || kinds.at(0) == EntryKind::Folder) {
        const QString why = kinds.value(0) == EntryKind::Folder
                                ? kindClash(devicePath, true)
                                : QStringLiteral("The device did not tell what lies at ") + devicePath
                                      + QStringLiteral(". Nothing was written.");
        logfile(why);
        logfile(checked);
        Boxes::critical(this, QString(), why, QMessageBox::Ok);
        return;
    }
    if (kinds.at(0) == EntryKind::File
        && askOverwrite(name, devicePath, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    editorDialog editor;
    editor.setText(QString());
    editor.setFileName(name);
    if (editor.exec() != QDialog::Accepted) {
        reloadPanes();
        return;
    }
    if (!askSave(this, name))
        return;
    EditCopy copy;
    const bool made = copy.make(fmScriptsDir, name) && copy.keep();
    const QString localCopy = made ? copy.path() : fmScriptsDir + name;
    if (!made || !editor.writeFile(localCopy)) {
        const QString problem = QStringLiteral("Problem writing ") + localCopy + QStringLiteral(". Nothing was pushed.");
        logfile(problem);
        Boxes::critical(this, QString(), problem, QMessageBox::Ok);
        copy.remove();
        return;
    }
    // adb removes the file it replaces before the new one is whole: the old
    // text goes back when the push fails.
    const bool replacing = kinds.at(0) == EntryKind::File;
    const QString mode = replacing ? deviceFileMode(devicePath) : QString();
    if (replacing) {
        const QString pulled = runProcess(adbCommand + QStringLiteral(" pull ") + quoteArg(devicePath) + QLatin1Char(' ')
                                              + quoteArg(copy.backup()),
                                          &ok);
        if (!adbOneFileTransferred(pulled, ok, AdbTransfer::Pull)) {
            const QString why = devicePath + QStringLiteral(" could not be copied to this PC first, so it was not "
                                                            "replaced. Your text is kept in ")
                                + localCopy + QLatin1Char('.');
            logfile(why);
            logfile(pulled);
            Boxes::critical(this, QString(), why + QLatin1Char('\n') + pulled, QMessageBox::Ok);
            reloadPanes();
            return;
        }
    }
    const QString output =
        runProcess(adbCommand + QStringLiteral(" push ") + quoteArg(localCopy) + QLatin1Char(' ') + quoteArg(folder), &ok);
    if (!adbTransferOk(output, ok)) {
        const QString missing = replacing ? putBackWithMode(devicePath, mode, copy.backup()) : QString();
        reportTextKept(devicePath, localCopy, missing.isEmpty() ? output : missing + QLatin1Char('\n') + output,
                       replacing ? copy.backup() : QString());
        reloadPanes();
        return;
    }
    copy.remove();
    reloadPanes();
}

void usbfileDialog::userpush(QStringList filenames)
{
    logfile(QStringLiteral("userpush started"));
    if (filenames.isEmpty())
        return;
    const QString targetFolder = activeDirectory();
    // adb makes a folder that is gone anew, under the name it had.
    const QString gone = goneFolder(targetFolder, QStringLiteral("push"));
    if (!gone.isEmpty()) {
        tellEnd(true, gone, relistPanes());
        return;
    }
    bool anyFailed = false;
    QStringList kept;  // device files left as they were after a failed push over them
    QStringList unknown;  // device files that may or may not have been replaced
    for (const QString &local : qAsConst(filenames)) {
        const QFileInfo info(local);
        const QString deviceTarget = (targetFolder + info.fileName()).trimmed();
        QList<EntryKind> kinds;
        QString checked;
        if (!entryKinds({deviceTarget}, kinds, checked)) {
            // Without an answer that tells, nothing is pushed over what may be there.
            logfile(deviceTarget + QStringLiteral(" not pushed: the device did not tell what lies there."));
            logfile(checked);
            anyFailed = true;
            continue;
        }
        const bool exists = kinds.at(0) != EntryKind::None;
        if (exists) {
            const bool overFolder = kinds.at(0) == EntryKind::Folder;
            if (overFolder != info.isDir()) {
                const QString why = kindClash(deviceTarget, overFolder);
                logfile(why);
                Boxes::critical(this, QString(), why, QMessageBox::Ok);
                anyFailed = true;
                continue;
            }
            const auto answer = askOverwrite(info.fileName(), deviceTarget,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer == QMessageBox::Cancel)
                break;
            if (answer == QMessageBox::No)
                continue;
        }
        // adb pushes a link as a link, which on the device leads to a PC path:
        // a folder that holds links goes as a copy with what they lead to, if the user agrees.
        QTemporaryDir resolved(fmScriptsDir + QStringLiteral("push-XXXXXX"));
        QString source = info.absoluteFilePath();
        // adb follows a dropped link to a folder, but none of the links inside it.
        const QStringList links = info.isDir() ? linksBelow(source) : QStringList();
        if (!links.isEmpty()) {
            for (const QString &link : links)
                logfile(source + QStringLiteral(" holds the link ") + link);
            QStringList named = links.mid(0, FailureList::named);
            if (links.size() > named.size())
                named << QStringLiteral("... %1 in all, see log.").arg(links.size());
            if (Boxes::question(this, QString(),
                                source + QStringLiteral(" holds links:\n") + named.join(QLatin1Char('\n'))
                                    + QStringLiteral("\nPush what they lead to in their place?"),
                                QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
                logfile(source + QStringLiteral(" not pushed: it holds links."));
                continue;
            }
            const QString copy = resolved.path() + QLatin1Char('/') + info.fileName();
            const QString error = resolved.isValid() ? copyFollowingLinks(source, copy)
                                                     : QStringLiteral("no folder for a copy in ") + fmScriptsDir;
            if (!error.isEmpty()) {
                logfile(source + QStringLiteral(" not pushed: ") + error);
                anyFailed = true;
                continue;
            }
            source = copy;
        }
        // A file over a file goes beside it first and takes its place once it
        // is whole: adb removes the file it writes over before the push can fail.
        QString beside;
        const bool overFile = exists && !info.isDir();
        if (overFile && !freeNameBeside(targetFolder, beside, checked)) {
            logfile(deviceTarget + QStringLiteral(" not pushed: no free name beside it."));
            logfile(checked);
            kept << deviceTarget;
            anyFailed = true;
            continue;
        }
        // adb pushes a folder into a device folder that already exists (Music/Music):
        // one the user agreed to overwrite is pushed into the pane's folder, where
        // adb writes the PC folder's content over it.
        const QString pushTarget = overFile ? beside : exists && info.isDir() ? targetFolder : deviceTarget;
        const QString command = adbCommand + QStringLiteral(" push ") + quoteArg(source) + QStringLiteral("  ")
                                + quoteArg(pushTarget);
        bool ok = false;
        const QString output = runWithProgress(command, &ok);
        logfile(command);
        logfile(output);
        bool pushed = overFile ? adbOneFileTransferred(output, ok, AdbTransfer::Push) : adbTransferOk(output, ok);
        if (overFile) {
            QString moved;
            bool silentEnd = false;
            const QString replace = QStringLiteral(" mv -f ") + shellWord(beside) + QLatin1Char(' ') + shellWord(deviceTarget);
            bool mayBeOver = false;
            if (pushed) {
                logfile(withFinishProof(shellCommand(replace)));
                pushed = runStep(replace, &moved, &silentEnd, false);
                logfile(silentEnd ? notConfirmed : moved);
                mayBeOver = !pushed && silentEnd;
            }
            if (!pushed) {
                const QString remove = QStringLiteral(" rm -f ") + shellWord(beside);
                QString removed;
                if (runStep(mayBeOver ? unlessMovedOver(beside, remove) : remove, &removed, nullptr, false)) {
                    kept << deviceTarget;
                } else if (mayBeOver && movedOver(removed)) {
                    logfile(beside + QStringLiteral(" is gone: it took the place of ") + deviceTarget + QLatin1Char('.'));
                    pushed = true;
                } else {
                    logfile(beside + QStringLiteral(" not removed: ") + removed);
                    if (mayBeOver) {
                        logfile(eitherPlace(deviceTarget, beside, local));
                        unknown << deviceTarget;
                    } else {
                        kept << deviceTarget;
                    }
                }
            }
        }
        if (!pushed)
            anyFailed = true;
    }
    QString text;
    if (anyFailed) {
        text = QStringLiteral("File(s) not pushed. See log.");
        if (!kept.isEmpty())
            text += QStringLiteral("\nThe file(s) already there were kept as they were: ") + kept.join(QStringLiteral(", "));
        if (!unknown.isEmpty())
            text += QStringLiteral("\nThe device did not tell whether these were replaced: ")
                    + unknown.join(QStringLiteral(", "));
    }
    tellEnd(anyFailed, text, relistPanes());
}
