// The file manager end to end on the Fire TV profile, through the real adb
// client and the installed busybox: a folder of awkward names listed, walked
// with double clicks, changed by every operation, and at the end the device's
// folders and the PC's pull folder compared byte for byte with what the steps
// should leave. The steps run in order on one device and one window.
#include "e2efixture.h"
#include "filemanager/customlistwidget.h"
#include "filemanager/usbfiledialog.h"
#include "tests/e2efilemanager.h"
#include "tests/kodidevicefiles.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>
#include <QUrl>

#include <memory>

using namespace kodidevice;
using namespace e2efm;

namespace {

// Device folders end in a slash, as the panes' currentDirectory does, so corpus + name gives an
// entry's full path.
const QString corpus = QStringLiteral("/sdcard/corpus/");
const QString target = QStringLiteral("/sdcard/target/");
// The only folder in the corpus, with a name outside ASCII; it holds the one nested file.
const QString unicodeFolder = QStringLiteral("Gr\u00fc\u00dfe \u00dcn\u00efcode \u041f\u0440\u0438\u0432\u0435\u0442");
// A name with a line feed inside, which a listing split on lines would turn into two entries.
const QString lineFeed = QStringLiteral("line\nfeed");
// The corpus file that editText opens; it starts with editedBefore instead of bytesOf.
const QString editedName = QStringLiteral("this&that");
const QString folderName = QStringLiteral("new folder's $(x)");
// Name of the file dropped from the PC, with double and single quotes and accented letters.
const QString dropped = QStringLiteral("dropped \"it's\" \u00e9t\u00e9.txt");

// Every name of the corpus but the folder one is a file whose bytes tell it apart.
const QStringList corpusFiles = {QStringLiteral("two words"), QStringLiteral("it's"), QStringLiteral("say \"hi\""),
                                 QStringLiteral("cost$HOME"), QStringLiteral("run`id`"), QStringLiteral("a;b"),
                                 editedName, QStringLiteral("star*"), lineFeed};

QByteArray bytesOf(const QString &name)
{
    // Each file's bytes begin with its own name, so no two corpus files match; the explicit length
    // 3 keeps the trailing bytes, which a char* constructor would cut at the zero byte.
    return QByteArray("content of ") + name.toUtf8() + QByteArray("\n\x00\xff", 3);
}

// editText checks that the editor shows this text and that it is kept as the .bak file.
const QByteArray editedBefore = QStringLiteral("caf\u00e9 au lait\nth\u00e9\n").toUtf8();
const QString editedText = QStringLiteral("caf\u00e9 cr\u00e8me\nth\u00e9 vert\n");

// Prefixes each name with folder, which must end in a slash.
QStringList paths(const QString &folder, const QStringList &names)
{
    QStringList result;
    for (const QString &name : names)
        result << folder + name;
    return result;
}

} // namespace

// The slots run in declaration order on one device and one window, so each step starts from what
// the last one left; expected follows the same changes on the PC.
class TstE2eFileManager : public QObject, private E2eRig
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listAndNavigate();
    void newFolder();
    void pushDroppedFile();
    void rename();
    void copyByDrag();
    void moveByDrag();
    void deleteEntries();
    void pullFolder();
    void editText();
    void treesAsTheStepsLeftThem();

private:
    CustomListWidget *pane(int number) const { return paneOf(window->fileManager, number); }
    // The pane's folder as a device path ending in a slash.
    QString folderOf(int number) const { return pane(number)->property("currentDirectory").toString(); }
    // The tree the steps should leave, built on the PC as they go.
    void expect(const QString &relative, const QByteArray &bytes)
    {
        // Makes the parent folders first, so nested relative paths work.
        QVERIFY(QDir().mkpath(QFileInfo(expected.path() + '/' + relative).path()));
        QFile file(expected.path() + '/' + relative);
        // Truncate lets a second expect() on the same path replace the bytes, as editText does for
        // the edited file.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void expectMove(const QString &from, const QString &to)
    {
        // Makes the destination's parent folder first, since QDir::rename does not create folders.
        QVERIFY(QFileInfo(expected.path() + '/' + to).dir().mkpath(QStringLiteral(".")));
        QVERIFY(QDir().rename(expected.path() + '/' + from, expected.path() + '/' + to));
    }

    // Removed along with its contents when the test object is destroyed.
    QTemporaryDir expected;  // "corpus", "target" and "pulls" as they should end
    // The PC folder that pulls land in, under the test environment's home.
    QString pulls;
};

void TstE2eFileManager::initTestCase()
{
    QVERIFY2(start(QStringLiteral("firetv"), {}, WithBusybox), qPrintable(failure));

    // The corpus folder on the device, with a folder inside it, and an empty target folder.
    for (const QString &name : corpusFiles) {
        // The device tree and the expected tree get the same bytes; only the edited file starts
        // with editedBefore.
        QVERIFY(writeDeviceFile(host(corpus + name), name == editedName ? editedBefore : bytesOf(name)));
        expect(QStringLiteral("corpus/") + name, name == editedName ? editedBefore : bytesOf(name));
    }
    // Two folder levels below the unicode folder, one named with a quote, so copies and pulls must
    // recurse.
    const QString inner = unicodeFolder + QStringLiteral("/inner it's/deep \u00e9.bin");
    QVERIFY(writeDeviceFile(host(corpus + inner), bytesOf(inner)));
    expect(QStringLiteral("corpus/") + inner, bytesOf(inner));
    // The target starts empty on both sides.
    makeDeviceFolder(host(target));
    QVERIFY(QDir().mkpath(expected.path() + QStringLiteral("/target")));
    pulls = env->home() + QStringLiteral("/pulls");
    QVERIFY(QDir().mkpath(pulls));
    QVERIFY(QDir().mkpath(expected.path() + QStringLiteral("/pulls")));

    // The pull folder is given with the connection record, and pullFolder checks that pulls land
    // there.
    QVERIFY2(connectRecord(QStringLiteral("Living room"), pulls), qPrintable(failure));
    QVERIFY2(busyboxInstalled(), qPrintable(failure));
    // The busybox the program placed on the device must match /bin/busybox byte for byte.
    QFile tool(host(QStringLiteral("/data/local/tmp/vantrel/busybox")));
    QFile source(QStringLiteral("/bin/busybox"));
    QVERIFY(tool.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QVERIFY(tool.readAll() == source.readAll());
}

void TstE2eFileManager::cleanupTestCase()
{
    stop();
}

void TstE2eFileManager::listAndNavigate()
{
    QVERIFY(QMetaObject::invokeMethod(window.get(), "fmButton_clicked", Qt::DirectConnection));
    usbfileDialog *dialog = window->fileManager;
    QVERIFY(dialog && dialog->isVisible());
    // Pane 1 opens at /sdcard/.
    QCOMPARE(folderOf(1), QStringLiteral("/sdcard/"));
    QVERIFY(entries(pane(1)).contains(QStringLiteral("/sdcard/corpus")));
    QVERIFY(entries(pane(2)).contains(QStringLiteral("/sdcard/target")));

    // Pane 1 into the corpus: the folder first, then the files in character order.
    QVERIFY(doubleClick(pane(1), QStringLiteral("/sdcard/corpus")));
    QCOMPARE(folderOf(1), corpus);
    QStringList files = corpusFiles;
    // The line-feed name is left out of the sorted list and checked on its own below.
    files.removeOne(lineFeed);
    std::sort(files.begin(), files.end());
    QStringList shown = entries(pane(1));
    // Only the first two entries are checked by position: "..", then the only folder; files are
    // checked by presence.
    QCOMPARE(shown.mid(0, 2), (QStringList{QStringLiteral(".."), corpus + unicodeFolder}));
    for (const QString &path : paths(corpus, files))
        QVERIFY2(shown.contains(path), qPrintable(path));
    // A name holding a line feed is one entry, not two.
    QVERIFY(shown.contains(corpus + lineFeed));
    // The line feed did not split the entry into a separate "feed" entry.
    QVERIFY(!shown.contains(QStringLiteral("feed")));

    // Pane 2 down two levels and back up with "..", then into the target folder.
    QVERIFY(doubleClick(pane(2), QStringLiteral("/sdcard/corpus")));
    QVERIFY(doubleClick(pane(2), corpus + unicodeFolder));
    QCOMPARE(folderOf(2), corpus + unicodeFolder + '/');
    // The unicode folder lists only its one subfolder.
    QCOMPARE(entries(pane(2)),
             (QStringList{QStringLiteral(".."), corpus + unicodeFolder + QStringLiteral("/inner it's")}));
    // Each ".." goes up one level, here back to the corpus and then to /sdcard/.
    QVERIFY(doubleClick(pane(2), QStringLiteral("..")));
    QCOMPARE(folderOf(2), corpus);
    QVERIFY(doubleClick(pane(2), QStringLiteral("..")));
    QCOMPARE(folderOf(2), QStringLiteral("/sdcard/"));
    QVERIFY(doubleClick(pane(2), QStringLiteral("/sdcard/target")));
    QCOMPARE(folderOf(2), target);
    // An empty folder lists only "..".
    QCOMPARE(entries(pane(2)), QStringList{QStringLiteral("..")});
}

void TstE2eFileManager::newFolder()
{
    // Nothing is selected in pane 2, so the new folder is made in pane 2's folder, the target.
    selectIn(window->fileManager, 2, {});
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::inputText(folderName));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_mkdirButton_clicked", Qt::DirectConnection));
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("New Directory"));
    QVERIFY(QFileInfo(host(target + folderName)).isDir());
    QCOMPARE(entries(pane(2)), (QStringList{QStringLiteral(".."), target + folderName}));
    // The same empty folder in the expected tree, for the final comparison.
    QVERIFY(QDir().mkpath(expected.path() + QStringLiteral("/target/") + folderName));
}

void TstE2eFileManager::pushDroppedFile()
{
    // The PC folder's name holds a blank as well.
    const QString local = env->home() + QStringLiteral("/desk top/") + dropped;
    // Holds a CR LF and a zero byte, so the pushed file must match byte for byte.
    const QByteArray bytes = QByteArray("dropped from the desktop \xc3\xa9\r\n\x00\x01", 30);
    QVERIFY(QDir().mkpath(QFileInfo(local).path()));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    auto *data = new QMimeData;
    // The PC file is carried as a local file URL, as a desktop drag would carry it.
    data->setUrls({QUrl::fromLocalFile(local)});
    ModalAnswerer answers;
    QVERIFY(drop(pane(1), data));
    // A drop from the PC pushes without asking, so no box is shown.
    QCOMPARE(answers.shown().size(), 0);
    QVERIFY(entries(pane(1)).contains(corpus + dropped));
    // The PC file stays; the device gets a copy.
    QVERIFY(QFile::exists(local));
    expect(QStringLiteral("corpus/") + dropped, bytes);
}

void TstE2eFileManager::rename()
{
    selectIn(window->fileManager, 1, {corpus + QStringLiteral("two words")});
    ModalAnswerer answers;
    // The new name holds backquotes, which a shell would run as a command.
    answers.expect(ModalAnswerer::inputText(QStringLiteral("two words `renamed`")));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_renameButton_clicked", Qt::DirectConnection));
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("New name"));
    QVERIFY(entries(pane(1)).contains(corpus + QStringLiteral("two words `renamed`")));
    QVERIFY(!entries(pane(1)).contains(corpus + QStringLiteral("two words")));
    // The expected tree renames the same file, with its bytes unchanged.
    expectMove(QStringLiteral("corpus/two words"), QStringLiteral("corpus/two words `renamed`"));
}

void TstE2eFileManager::copyByDrag()
{
    // One file and the folder, so the copy covers a nested tree.
    const QStringList names = {QStringLiteral("a;b"), unicodeFolder};
    selectIn(window->fileManager, 1, paths(corpus, names));
    ModalAnswerer answers;
    // The drop asks which operation to run; the answer presses the button whose text is Copy.
    answers.expect(ModalAnswerer::pressText(QStringLiteral("Copy")));
    QVERIFY(drop(pane(2), dragOf(pane(1), paths(corpus, names))));
    QCOMPARE(answers.shown().size(), 1);
    // The question names the number of dragged entries.
    QCOMPARE(answers.shown().at(0).text, QStringLiteral("Choose operation for 2 item(s):"));
    for (const QString &path : paths(target, names))
        QVERIFY2(entries(pane(2)).contains(path), qPrintable(path));
    // A copy leaves the corpus as it was, so only the target gains entries.
    expect(QStringLiteral("target/a;b"), bytesOf(QStringLiteral("a;b")));
    const QString inner = unicodeFolder + QStringLiteral("/inner it's/deep \u00e9.bin");
    expect(QStringLiteral("target/") + inner, bytesOf(inner));
}

void TstE2eFileManager::moveByDrag()
{
    // Names holding a star and backquotes.
    const QStringList names = {QStringLiteral("star*"), QStringLiteral("run`id`")};
    selectIn(window->fileManager, 1, paths(corpus, names));
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::pressText(QStringLiteral("Move")));
    QVERIFY(drop(pane(2), dragOf(pane(1), paths(corpus, names))));
    QCOMPARE(answers.shown().size(), 1);
    for (const QString &name : names) {
        QVERIFY2(entries(pane(2)).contains(target + name), qPrintable(name));
        QVERIFY2(!entries(pane(1)).contains(corpus + name), qPrintable(name));
        // Moved in the expected tree too, so the corpus side no longer has them.
        expectMove(QStringLiteral("corpus/") + name, QStringLiteral("target/") + name);
    }
}

void TstE2eFileManager::deleteEntries()
{
    const QStringList names = {QStringLiteral("cost$HOME"), QStringLiteral("say \"hi\"")};
    selectIn(window->fileManager, 1, paths(corpus, names));
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_delButton_clicked", Qt::DirectConnection));
    QCOMPARE(seenDialogs(answers), QStringList{QStringLiteral("question:  | Delete files(s)? [Yes,No]")});
    for (const QString &name : names) {
        QVERIFY2(!entries(pane(1)).contains(corpus + name), qPrintable(name));
        // Keeps the expected tree in step, and QVERIFY also proves the expected file was there.
        QVERIFY(QFile::remove(expected.path() + QStringLiteral("/corpus/") + name));
    }
}

void TstE2eFileManager::pullFolder()
{
    // The whole unicode folder is pulled into the pull folder.
    selectIn(window->fileManager, 1, {corpus + unicodeFolder});
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_pullButton_clicked", Qt::DirectConnection));
    QCOMPARE(seenDialogs(answers), (QStringList{QStringLiteral("question:  | Pull file(s)? [Yes,No]"),
                                         QStringLiteral("information:  | Pull(s) complete. See log. [OK]")}));
    const QString inner = unicodeFolder + QStringLiteral("/inner it's/deep \u00e9.bin");
    // Only the deep file is expected under pulls, at its path inside the pulled folder.
    expect(QStringLiteral("pulls/") + inner, bytesOf(inner));
}

void TstE2eFileManager::editText()
{
    selectIn(window->fileManager, 1, {corpus + editedName});
    QString shownText;
    QString shownName;
    ModalAnswerer answers;
    // The editor is a modal dialog: the answer reads what it shows, replaces the text and queues
    // accept, so accept runs once the dialog's own loop is running.
    answers.expect(ModalAnswerer::run([&](QWidget *editor) {
        auto *text = editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        shownText = text->toPlainText();
        shownName = editor->findChild<QLabel *>(QStringLiteral("editorfilename"))->text();
        text->setPlainText(editedText);
        QMetaObject::invokeMethod(editor, "accept", Qt::QueuedConnection);
    }));
    // Yes to the save question that follows the editor.
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    QVERIFY(QMetaObject::invokeMethod(window->fileManager, "on_editButton_clicked", Qt::DirectConnection));
    // The editor showed the file's old text, decoded as UTF-8, and its bare name.
    QCOMPARE(shownText, QString::fromUtf8(editedBefore));
    QCOMPARE(shownName, editedName);
    QCOMPARE(answers.shown().size(), 2);
    // The save question names the full device path.
    QCOMPARE(answers.shown().at(1).text, QStringLiteral("Save ") + corpus + editedName + '?');
    // The saved text in UTF-8 with the file's own line ends, and the old text kept beside it.
    expect(QStringLiteral("corpus/") + editedName, editedText.toUtf8());
    // The old bytes are kept as a .bak file beside the edited one.
    expect(QStringLiteral("corpus/") + editedName + QStringLiteral(".bak"), editedBefore);
}

void TstE2eFileManager::treesAsTheStepsLeftThem()
{
    // corpus and target are compared with the device's folders on this machine.
    for (const QString &folder : {QStringLiteral("corpus"), QStringLiteral("target")}) {
        const QString difference =
            treeDifference(expected.path() + '/' + folder, host(QStringLiteral("/sdcard/") + folder));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    // The PC pull folder must match its expected tree as well.
    const QString difference = treeDifference(expected.path() + QStringLiteral("/pulls"), pulls);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Nothing on the way was logged as failed.
    QCOMPARE(env->logLines().filter(QStringLiteral("failed"), Qt::CaseInsensitive), QStringList());
}

QTEST_MAIN(TstE2eFileManager)
#include "tst_e2e_filemanager.moc"
