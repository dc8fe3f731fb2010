// The file manager dialog: its panes, listing and navigation, and the drops.
#include "filemanager/usbfiledialog.h"
#include "ui_usbfileDialog.h"

#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "filemanager/fmshared.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QItemSelection>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(fileManagerLog, "vantrel.filemanager", QtInfoMsg)

// Pane 2 is active until the user clicks into a pane; one flag for every open file manager.
bool activePane = false;
QString fmScriptsDir;

namespace {
const QString fmShell = QStringLiteral(" shell ");
const QString busyboxFind = QStringLiteral("/data/local/tmp/vantrel/busybox find ");
const QString busyboxOd = QStringLiteral("/data/local/tmp/vantrel/busybox od -An -v -tx1");
const QString upEntry = QStringLiteral("..");
const QString sdcardFolder = QStringLiteral("/sdcard/");

// Selects exactly the rows whose text is one of `names`, as one selection:
// selected one by one, each row would cost as much as all before it.
void selectNamed(QListWidget *list, const QSet<QString> &names)
{
    QItemSelection selection;
    int first = -1;
    for (int row = 0; row <= list->count(); ++row) {
        const bool chosen = row < list->count() && names.contains(list->item(row)->text());
        if (chosen && first < 0)
            first = row;
        if (!chosen && first >= 0) {
            selection.select(list->model()->index(first, 0), list->model()->index(row - 1, 0));
            first = -1;
        }
    }
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The entries of a folder as find names them, in one command: each path ends
// in a zero byte, which no name holds, and goes through od as hex, so that a
// line feed, a carriage return or any other byte of a name arrives as it is.
// After each kind comes a line of its own (":d", ":l", ":f"); the shell's and
// find's error output is kept apart from the names and printed after the last
// of them, and the finish word tells a whole listing from a cut one.
QString listingCommand(const QString &path)
{
    return QStringLiteral(" exec 3>&1 ; e=$( { for t in d l f ; do ") + busyboxFind + vantrel::shellWord(path)
           + QStringLiteral(" -mindepth 1 -maxdepth 1 -type $t -print0 | ") + busyboxOd
           + QStringLiteral(" ; echo :$t ; done ; } 2>&1 >&3 ) ; [ -z \"\"\"$e\"\"\" ] || printf '%s\\n' \"\"\"$e\"\"\"");
}

using Listed = FolderListing::Entry;

// The entries of one kind, sorted by character codes (upper case first).
QList<Listed> sortedEntries(const QString &hexLines)
{
    QList<Listed> entries;
    for (const QByteArray &name : namesFromHex(hexLines)) {
        const QString path = QString::fromUtf8(name);
        entries.append({path, path.toUtf8() == name});
    }
    std::sort(entries.begin(), entries.end(), [](const Listed &a, const Listed &b) { return a.path < b.path; });
    return entries;
}
} // namespace

FolderListing parseListing(const QString &output, bool exitedOk)
{
    FolderListing listing;
    QString said;
    if (!exitedOk || !finishProven(output, &said)) {
        // adb's own words when it failed; a cut shell says nothing and exits 0.
        const QString adbSaid = exitedOk ? QString() : output.trimmed();
        listing.error = adbSaid.isEmpty() ? QStringLiteral("The device did not answer.") : adbSaid;
        return listing;
    }
    static const QStringList ends = {QStringLiteral(":d"), QStringLiteral(":l"), QStringLiteral(":f")};
    QString hex;
    QStringList errorLines;
    int kind = 0;
    for (QString line : said.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (kind < ends.size() && line == ends.at(kind)) {
            listing.entries += sortedEntries(hex);
            hex.clear();
            ++kind;
        } else if (kind < ends.size() && isHexLine(line)) {
            hex += line + QLatin1Char('\n');
        } else if ((!line.isEmpty() || kind == ends.size()) && !errorLines.contains(line)) {
            // Each kind's find says the same of a folder it cannot read.
            errorLines << line;
        }
    }
    while (!errorLines.isEmpty() && errorLines.last().isEmpty())
        errorLines.removeLast();
    if (kind < ends.size() && errorLines.isEmpty())
        errorLines << QStringLiteral("The listing was cut short.");
    listing.error = errorLines.join(QLatin1Char('\n'));
    if (!listing.error.isEmpty())
        listing.entries.clear();
    return listing;
}

bool isHexLine(const QString &line)
{
    // Pairs of hex digits apart from each other by white space: checked by
    // hand, as a listing holds a line of it for every sixteen bytes of names.
    int digits = 0;
    int pairs = 0;
    for (const QChar c : line) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))) {
            if (++digits > 2)
                return false;
        } else if (c.isSpace()) {
            if (digits == 1)
                return false;
            pairs += digits == 2;
            digits = 0;
        } else {
            return false;
        }
    }
    if (digits == 1)
        return false;
    return pairs + (digits == 2) > 0;
}

QList<QByteArray> namesFromHex(const QString &output)
{
    QByteArray bytes;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (isHexLine(line))
            bytes += QByteArray::fromHex(line.toLatin1());
    }
    QList<QByteArray> names = bytes.split('\0');
    // What follows the last zero byte is no whole name (a cut listing).
    names.removeLast();
    names.removeAll(QByteArray());
    return names;
}

void FailureList::show(QWidget *parent, const QString &summary, const QString &unlisted) const
{
    if (texts.size() == 1) {
        Boxes::critical(parent, QString(), texts.first(), QMessageBox::Ok);
        Boxes::critical(parent, QString(), withUnlisted(summary, unlisted), QMessageBox::Ok);
        return;
    }
    QString text = summary + QLatin1Char('\n') + QString::number(texts.size()) + QStringLiteral(" item(s) failed");
    text += texts.size() > named ? QStringLiteral(", the first %1:\n").arg(named) : QStringLiteral(":\n");
    text += QStringList(texts.mid(0, named)).join(QLatin1Char('\n'));
    Boxes::critical(parent, QString(), withUnlisted(text, unlisted), QMessageBox::Ok);
}

QString cannotList(const QString &folder, const QString &why)
{
    return QStringLiteral("Cannot list ") + folder + QStringLiteral(":\n") + why;
}

QString withUnlisted(const QString &text, const QString &unlisted)
{
    if (text.isEmpty() || unlisted.isEmpty())
        return text + unlisted;
    return text + QStringLiteral("\n\n") + unlisted;
}

QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('/');
}

QString baseName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

usbfileDialog::usbfileDialog(bool kodiEntries, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::usbfileDialog)
{
    ui->setupUi(this);
    current_directory1 = sdcardFolder;
    current_directory2 = sdcardFolder;
    ui->usblistWidget1->setProperty("currentDirectory", current_directory1);
    ui->usblistWidget2->setProperty("currentDirectory", current_directory2);

    for (CustomListWidget *list : {ui->usblistWidget1, ui->usblistWidget2}) {
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::DragDrop);
    }

    fmScriptsDir = vantrel::settingsFolder() + QStringLiteral("scripts/");

    ui->kodiDirs->clear();
    ui->kodiDirs->addItems({QStringLiteral("sdcard"), QStringLiteral("storage"), QStringLiteral("data/local/tmp")});
    if (kodiEntries)
        ui->kodiDirs->addItems({QStringLiteral("kodi"), QStringLiteral("userdata"), QStringLiteral("addons")});

    ui->usbprogressBar->hide();
    ui->usbprogressBar->setValue(0);

    connect(ui->usblistWidget1, &QListWidget::itemClicked, this, &usbfileDialog::assignWindow1);
    connect(ui->usblistWidget2, &QListWidget::itemClicked, this, &usbfileDialog::assignWindow2);
    for (CustomListWidget *list : {ui->usblistWidget1, ui->usblistWidget2}) {
        connect(list, &CustomListWidget::filesDropped, this, &usbfileDialog::handleFilesDropped);
        connect(list, &CustomListWidget::externalFilesDropped, this, &usbfileDialog::onExternalFilesDropped);
    }
    connect(ui->usblistWidget1, &CustomListWidget::focusRequested, this, &usbfileDialog::assignWindow1);
    connect(ui->usblistWidget2, &CustomListWidget::focusRequested, this, &usbfileDialog::assignWindow2);
}

usbfileDialog::~usbfileDialog()
{
    delete ui;
}

void usbfileDialog::setAdbCommand(const QString &command)
{
    adbCommand = command;
}

void usbfileDialog::setKodiDataPath(const QString &path)
{
    kodiDataPath = path;
}

void usbfileDialog::setPullFolder(const QString &folder)
{
    pullFolder = folder;
}

void usbfileDialog::setDeviceTitle(const QString &title)
{
    setWindowTitle(title);
}

bool usbfileDialog::pane1Active()
{
    return activePane;
}

QString usbfileDialog::shellCommand(const QString &deviceCommand) const
{
    return adbCommand + fmShell + deviceCommand;
}

QString usbfileDialog::fix_directory(QString dirname)
{
    if (!dirname.startsWith(QLatin1Char('/')))
        dirname.prepend(QLatin1Char('/'));
    if (!dirname.endsWith(QLatin1Char('/')))
        dirname.append(QLatin1Char('/'));
    return dirname;
}

bool usbfileDialog::is_directory(QString fdirectory)
{
    // find reads a word that begins with "-" as one of its own (-delete), and
    // any other relative path as one below the shell's working folder.
    if (!fdirectory.startsWith(QLatin1Char('/')))
        return false;
    const QString output =
        runProcess(shellCommand(busyboxFind + vantrel::shellWord(fdirectory) + QStringLiteral(" -type d -maxdepth 0")));
    return !output.contains(QLatin1String("No such file or directory"));
}

QString usbfileDialog::listFolder(int pane, const QString &path)
{
    CustomListWidget *list = pane == 1 ? ui->usblistWidget1 : ui->usblistWidget2;
    QString &currentDirectory = pane == 1 ? current_directory1 : current_directory2;
    int &listing = pane == 1 ? listing1 : listing2;
    const int mine = ++listing;
    qCDebug(fileManagerLog) << "listing" << path << "into pane" << pane;

    // The listing waits in an event loop, where the user may start another
    // listing of this pane: the newest one wins, and the pane's folder changes
    // together with its entries, so the two never name different folders.
    // With its "/", a folder that is a link (/sdcard, a Kodi data folder) is
    // the folder it leads to: find lists nothing inside a link itself.
    bool ok = false;
    const QString output = runProcess(withFinishProof(shellCommand(listingCommand(fix_directory(path)))), &ok);
    if (listing != mine) {
        qCDebug(fileManagerLog) << "listing" << path << "gave way to a newer one";
        return QString();
    }
    const FolderListing listed = parseListing(output, ok);

    currentDirectory = fix_directory(path);
    list->setProperty("currentDirectory", currentDirectory);
    list->setUpdatesEnabled(false);
    list->clear();
    for (const Listed &entry : listed.entries) {
        auto *item = new QListWidgetItem(entry.path);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        if (!entry.exact)
            item->setData(inexactNameRole, true);
        list->addItem(item);
        qCDebug(fileManagerLog) << "entry" << entry.path << item->flags() << (entry.exact ? "" : "(not UTF-8)");
    }
    auto *up = new QListWidgetItem(upEntry);
    up->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    list->insertItem(0, up);
    list->setUpdatesEnabled(true);
    qCDebug(fileManagerLog) << "entries shown" << list->count() << "for" << list->property("currentDirectory");
    // An empty pane would tell the user the folder is empty.
    if (!listed.error.isEmpty())
        logfile(cannotList(currentDirectory, listed.error));
    return listed.error;
}

void usbfileDialog::showFolder(int pane, const QString &path)
{
    const QString why = listFolder(pane, path);
    if (!why.isEmpty())
        tellEnd(true, QString(), cannotList(pane == 1 ? current_directory1 : current_directory2, why));
}

QString usbfileDialog::listBoth(const QString &path1, const QString &path2)
{
    const QString why1 = listFolder(1, path1);
    const QString why2 = listFolder(2, path2);
    if (why1.isEmpty() || why2.isEmpty())
        return why1.isEmpty() ? (why2.isEmpty() ? QString() : cannotList(current_directory2, why2))
                              : cannotList(current_directory1, why1);
    // One failed command usually fails both listings alike: said once.
    if (why1 != why2)
        return cannotList(current_directory1, why1) + QLatin1Char('\n') + cannotList(current_directory2, why2);
    return cannotList(current_directory1 == current_directory2
                          ? current_directory1
                          : current_directory1 + QStringLiteral(" and ") + current_directory2,
                      why1);
}

void usbfileDialog::setPath1(QString path)
{
    showFolder(1, path);
}

void usbfileDialog::setPath2(QString path)
{
    showFolder(2, path);
}

void usbfileDialog::setPaths(const QString &path1, const QString &path2)
{
    tellEnd(true, QString(), listBoth(path1, path2));
}

QString usbfileDialog::relistPanes()
{
    return listBoth(current_directory1, current_directory2);
}

void usbfileDialog::reloadPanes()
{
    setPaths(current_directory1, current_directory2);
}

void usbfileDialog::tellEnd(bool failed, const QString &text, const QString &unlisted)
{
    const QString shown = withUnlisted(text, unlisted);
    if (shown.isEmpty())
        return;
    if (failed || !unlisted.isEmpty())
        Boxes::critical(this, QString(), shown, QMessageBox::Ok);
    else
        Boxes::information(this, QString(), shown, QMessageBox::Ok);
}

void usbfileDialog::on_goButton_clicked()
{
    const QString typed = ui->customdir->text();
    if (!typed.isEmpty() && !typed.startsWith(QLatin1Char('/'))) {
        Boxes::critical(this, QString(), typed + QStringLiteral(" :Directory not found."), QMessageBox::Ok);
        return;
    }
    const bool kodiFound = !kodiDataPath.isEmpty() && is_directory(kodiDataPath);
    const QString kodi = kodiFound ? kodiDataPath : sdcardFolder;
    const QString userdata = kodiFound ? kodiDataPath + QStringLiteral("/userdata") : sdcardFolder;
    const QString addons = kodiFound ? kodiDataPath + QStringLiteral("/addons") : sdcardFolder;

    QString target = typed;
    if (target.isEmpty()) {
        switch (ui->kodiDirs->currentIndex()) {
        case 1: target = QStringLiteral("/storage/"); break;
        case 2: target = QStringLiteral("/data/local/tmp/"); break;
        case 3: target = kodi; break;
        case 4: target = userdata; break;
        case 5: target = addons; break;
        default: target = sdcardFolder; break;
        }
    }

    if (is_directory(target)) {
        if (ui->usblistWidget2->hasFocus())
            setPath2(target);
        else
            setPath1(target);
    } else {
        Boxes::critical(this, QString(), target + QStringLiteral(" :Directory not found."), QMessageBox::Ok);
    }
}

void usbfileDialog::on_customdir_returnPressed()
{
    on_goButton_clicked();
}

void usbfileDialog::on_clearButton_clicked()
{
    ui->customdir->clear();
}

void usbfileDialog::on_resetButton_clicked()
{
    setPaths(sdcardFolder, sdcardFolder);
    ui->customdir->clear();
}

void usbfileDialog::openEntry(int pane, const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text == upEntry) {
        QString parent = pane == 1 ? current_directory1 : current_directory2;
        if (parent.endsWith(QLatin1Char('/')))
            parent.chop(1);
        parent = parent.left(qMax(0, parent.lastIndexOf(QLatin1Char('/'))));
        showFolder(pane, fix_directory(parent));
        return;
    }
    QListWidget *list = pane == 1 ? ui->usblistWidget1 : ui->usblistWidget2;
    if (refuseInexact({list->item(index.row())}))
        return;
    QSet<QString> chosen;
    for (const QListWidgetItem *item : list->selectedItems())
        chosen.insert(item->text());
    chosen.insert(text);
    const QString answer = runProcess(
        shellCommand(QStringLiteral(" [ -d ") + vantrel::shellWord(text) + QStringLiteral(" ] && echo 'true'")));
    if (answer.contains(QLatin1String("true"))) {
        showFolder(pane, fix_directory(text));
        return;
    }
    // The wait let the user click elsewhere: the pull takes the selection of the
    // double click, in its pane, and nothing once that pane no longer shows the entry.
    if (list->findItems(text, Qt::MatchExactly).isEmpty())
        return;
    selectNamed(list, chosen);
    activePane = pane == 1;
    on_pullButton_clicked();
}

void usbfileDialog::on_usblistWidget1_doubleClicked(QModelIndex index)
{
    openEntry(1, index);
}

void usbfileDialog::on_usblistWidget2_doubleClicked(QModelIndex index)
{
    openEntry(2, index);
}

void usbfileDialog::assignWindow1()
{
    activePane = true;
}

void usbfileDialog::assignWindow2()
{
    activePane = false;
}

QString usbfileDialog::runWithProgress(QString command)
{
    return runWithProgress(command, nullptr);
}

QString usbfileDialog::runWithProgress(const QString &command, bool *ok)
{
    ui->usbprogressBar->show();
    ui->usbprogressBar->setValue(0);
    auto *ticker = new QTimer(this);
    connect(ticker, &QTimer::timeout, this, &usbfileDialog::usbTimerEvent);
    ticker->start(2000);

    const QString output = runProcess(command, ok);

    ticker->stop();
    delete ticker;
    ui->usbprogressBar->hide();
    ui->usbprogressBar->setValue(0);
    return output;
}

void usbfileDialog::usbTimerEvent()
{
    if (ui->usbprogressBar->value() > 99) {
        ui->usbprogressBar->reset();
        ui->usbprogressBar->setValue(1);
    } else {
        ui->usbprogressBar->setValue(ui->usbprogressBar->value() + 1);
    }
}

bool usbfileDialog::refuseInexact(const QList<QListWidgetItem *> &items)
{
    for (const QListWidgetItem *item : items) {
        if (!item || !item->data(inexactNameRole).toBool())
            continue;
        const QString text = item->text() + QStringLiteral(
            ": this name holds bytes that are not UTF-8 text. vantrel cannot give it to the device exactly, "
            "so it leaves this entry alone.");
        logfile(text);
        Boxes::critical(this, QString(), text, QMessageBox::Ok);
        return true;
    }
    return false;
}

CustomListWidget *usbfileDialog::activeList() const
{
    return activePane ? ui->usblistWidget1 : ui->usblistWidget2;
}

QString &usbfileDialog::activeDirectory()
{
    return activePane ? current_directory1 : current_directory2;
}

void usbfileDialog::handleFilesDropped(QStringList fileNames, QString targetDir)
{
    // The pane the entries landed on; called without a pane, the folder tells.
    const bool toPane1 = sender() == ui->usblistWidget1
                         || (sender() != ui->usblistWidget2 && targetDir == current_directory1);
    activePane = toPane1;
    fileNames.removeAll(upEntry);
    if (fileNames.isEmpty())
        return;

    // The pane never passes on entries dropped back onto it; what is copied or
    // moved must be entries the other pane shows, whatever path form its listing
    // gave them. Anything else (a pane of another file manager showing other
    // entries) would name sources the other pane does not show.
    CustomListWidget *source = toPane1 ? ui->usblistWidget2 : ui->usblistWidget1;
    QSet<QString> shown;
    for (int row = 0; row < source->count(); ++row)
        shown.insert(source->item(row)->text());
    for (const QString &name : qAsConst(fileNames)) {
        if (!shown.contains(name)) {
            qCDebug(fileManagerLog) << "drop of" << fileNames << "not from the other pane: ignored";
            return;
        }
    }

    (toPane1 ? current_directory1 : current_directory2) = targetDir;
    selectNamed(source, QSet<QString>(fileNames.cbegin(), fileNames.cend()));
    do_xcopy();
}

void usbfileDialog::do_xcopy()
{
    CustomListWidget *source = activePane ? ui->usblistWidget2 : ui->usblistWidget1;
    const QString target = activePane ? current_directory1 : current_directory2;
    QStringList items;
    QList<QListWidgetItem *> chosen;
    for (QListWidgetItem *item : source->selectedItems()) {
        if (item->text() != upEntry) {
            items << item->text();
            chosen << item;
        }
    }
    if (items.isEmpty() || refuseInexact(chosen))
        return;

    QMessageBox choice(this);
    choice.setWindowTitle(QString());
    choice.setIcon(QMessageBox::NoIcon);
    choice.setText(QStringLiteral("Choose operation for ") + QString::number(items.count())
                   + QStringLiteral(" item(s):"));
    QPushButton *moveButton = choice.addButton(QStringLiteral("Move"), QMessageBox::ActionRole);
    QPushButton *copyButton = choice.addButton(QStringLiteral("Copy"), QMessageBox::ActionRole);
    QPushButton *cancelButton = choice.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    choice.setEscapeButton(cancelButton);
    choice.exec();
    const bool move = choice.clickedButton() == moveButton;
    if (!move && choice.clickedButton() != copyButton)
        return;

    transferItems(items, target, move, false);
}

void usbfileDialog::onExternalFilesDropped(QStringList filePaths, QString targetDir)
{
    if (sender() == ui->usblistWidget1) {
        current_directory1 = targetDir;
        activePane = true;
    } else if (sender() == ui->usblistWidget2) {
        current_directory2 = targetDir;
        activePane = false;
    } else {
        return;
    }
    if (!filePaths.isEmpty())
        userpush(filePaths);
}
