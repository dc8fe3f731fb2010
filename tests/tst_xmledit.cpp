// The XML editor: the text editor and its Find/Replace, the file list, and an
// edit from the device listing to the backup and replace pushes.
#include "core/platform.h"
#include "kodi/editordialog.h"
#include "kodi/listfileDialog.h"
#include "tests/kodifilesfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kodifixture;

namespace {

// Device folder that the fake busybox find lists, that every pull reads from and that every push
// targets; sources is the entry the tests pick as row 0.
const QString userdata = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/");
const QString sources = userdata + QStringLiteral("sources.xml");
// Markup, a non-ASCII letter and a non-breaking space, all of which must come back unchanged.
const QString original = QStringLiteral("<html><b>cache</b> Cache \u00e9\u00a0x</html>\n<video>cache</video>\n");
const QString added = QStringLiteral("<!-- caf\u00e9 -->\n");
// Fixture compares its argument with this exact string: only this text gets exit code 0 and a
// device file to pull, so any other pull output stands for a failed pull.
const QString pulled = QStringLiteral("%1: 1 file pulled, 0 skipped. (62 bytes in 0.002s)\n").arg(sources);
// Success summary given to pushes; its path differs from the pushed file, as the tests judge a
// push by exit code and kept bytes, not by this text.
const QString pushedOk = QStringLiteral("/tmp/x: 1 file pushed, 0 skipped. (62 bytes in 0.003s)\n");
// adb's summary follows a refused push too, "bytes" and all.
const QString pushFailed = QStringLiteral("adb: error: failed to copy 'sources.xml' to '%1': remote couldn't create file: "
                                          "Read-only file system\nsources.xml: 0 files pushed, 0 skipped. 0.1 MB/s "
                                          "(62 bytes in 0.001s)\n")
                               .arg(userdata);

// Searches all descendants by object name and returns null when none matches, so a misspelt name
// crashes at the click instead of failing a comparison.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Queued rather than called at once: the click runs from the event loop after the calling callback
// has returned, not inside it.
void clickLater(QWidget *dialog, const char *name)
{
    QMetaObject::invokeMethod(button(dialog, name), "click", Qt::QueuedConnection);
}

// The fake adb answers but writes nothing; this wrapper pulls the device file
// (when there is one) to the local path the pull names, and keeps a copy of
// every file pushed, so that a test can compare the bytes that reached the device.
void pullAndKeepPushedFiles(const TestEnv &env)
{
    // The script reads $3 as the adb command word and $4, $5 as its source and target. Pushed
    // files keep only their base name under pushed/, so a later push of the same name overwrites
    // the earlier copy.
    env.wrapFakeAdb("if [ \"$3\" = pull ] && [ -f \"$FAKEADB_DIR/device-file\" ]; then\n"
                    "  cp \"$FAKEADB_DIR/device-file\" \"$5\"\n"
                    "fi\n"
                    "if [ \"$3\" = push ] && [ -f \"$4\" ]; then\n"
                    "  mkdir -p \"$FAKEADB_DIR/pushed\" && cp \"$4\" \"$FAKEADB_DIR/pushed/\"\n"
                    "fi");
}

// Reads the kept copy by base name; the "<not pushed>" marker makes a comparison with expected
// bytes fail with a readable value, not an empty array.
QByteArray pushedBytes(const TestEnv &env, const QString &name)
{
    QFile file(env.fakeAdbDir() + "/pushed/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not pushed>");
}

// Everything the editor showed when it was answered.
struct EditorSeen {
    QString label;
    QString text;
    // Sentinel that no real parent pointer equals, so a check for nullptr fails when the answerer
    // never ran.
    QWidget *parent = reinterpret_cast<QWidget *>(1);
};

struct ListSeen {
    QString title;
    QStringList items;
    // NonModal by default, so the WindowModal check passes only if the list dialog really set that
    // modality.
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
};

// Picks `row` of the file list (-1: none) and presses `name`.
ModalAnswerer::Action answerList(int row, const char *name, ListSeen &seen)
{
    // Title, modality, parent and every item text are noted before the selection changes; with row
    // -1 the list keeps whatever selection it opened with.
    return ModalAnswerer::run([row, name, &seen](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("flistWidget"));
        seen.title = dialog->windowTitle();
        seen.modality = dialog->windowModality();
        seen.parent = dialog->parentWidget();
        for (int i = 0; i < list->count(); ++i)
            seen.items << list->item(i)->text();
        if (row >= 0)
            list->setCurrentRow(row);
        clickLater(dialog, name);
    });
}

// Notes what the editor shows, lets `edit` work on its text area, then presses `name`.
ModalAnswerer::Action answerEditor(EditorSeen &seen, const char *name,
                                   std::function<void(QWidget *, QPlainTextEdit *)> edit = {})
{
    // seen is captured by reference and must outlive the dialog; edit is copied. The text is read
    // with getText before edit runs, so seen.text holds what the editor first showed, not the
    // edited text.
    return ModalAnswerer::run([&seen, name, edit](QWidget *dialog) {
        auto *browser = dialog->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
        seen.label = dialog->findChild<QLabel *>(QStringLiteral("editorfilename"))->text();
        seen.text = qobject_cast<editorDialog *>(dialog)->getText();
        seen.parent = dialog->parentWidget();
        if (edit)
            edit(dialog, browser);
        clickLater(dialog, name);
    });
}

// Moving to the end first puts added after the last newline, so the saved file is exactly original
// followed by added.
void appendText(QWidget *, QPlainTextEdit *browser)
{
    browser->moveCursor(QTextCursor::End);
    browser->insertPlainText(added);
}

struct Fixture : WindowFixture {
    // Takes the fake adb's pull output. With the default the device file is written and the
    // wrapper copies it to the pull target; with any other text the exit code is 1 and no device
    // file exists, so the pull leaves nothing locally.
    explicit Fixture(const QString &pullOutput = pulled)
        : WindowFixture([](TestEnv &env) {
              // CR LF endings, as a device shell prints them; editFromListingToBothPushes expects
              // the list items without the CR.
              env.addRule(lit("busybox find"), userdata + "sources.xml\r\n" + userdata + "guisettings.xml\r\n");
              setBusyboxPresent(env);
          })
    {
        FakeAdbRule pull;
        pull.match = lit(" pull ");
        pull.output = pullOutput;
        pull.exitCode = pullOutput == pulled ? 0 : 1;
        if (pull.exitCode == 0)
            env.writeFile(env.fakeAdbDir() + "/device-file", original.toUtf8());
        env.addRule(pull);
        pullAndKeepPushedFiles(env);
    }
    void run() { WindowFixture::run("on_actionEdit_XML_triggered"); }
    QList<QStringList> runsWith(const QString &word) const { return kodifixture::runsWith(env, word); }
    // The local copy the edit pulled to, and its backup.
    QString localCopy() const { return runsWith("pull").value(0).value(4); }
    QString localBackup() const { return localCopy() + ".bak"; }
    // Where it was kept once Yes started the save: the backup goes first.
    QString savedCopy() const
    {
        // Argument 3 of the first push is its local source. A source "…/sources.xml.bak" gives
        // "…/sources.xml"; one without .bak comes back unchanged, and no push gives an empty
        // string.
        QString backup = runsWith("push").value(0).value(3);
        return backup.endsWith(".bak") ? backup.chopped(4) : backup;
    }
    // Plain concatenation, so settingsDir must already end with a separator.
    QString scripts() const { return env.settingsDir() + "scripts"; }
};

} // namespace

class TstXmlEdit : public QObject
{
    Q_OBJECT

private slots:
    void editorForm();
    void searchReplaces_data();
    void searchReplaces();
    void searchCancelledChangesNothing();
    void copyPutsTheTextOnTheClipboard();
    void shiftEnterIsALineFeed();
    void listDoubleClickChooses();

    void editFromListingToBothPushes();
    void backingOut_data();
    void backingOut();
    void nothingSelected();
    void noFilesFound_data();
    void noFilesFound();
    void failures_data();
    void failures();
    void localCopyNotWritable();
};

// Checks the form as built: title, size, minimum size, no help button, placeholder label, an
// editable text area, button order, and which button accepts or rejects.
void TstXmlEdit::editorForm()
{
    TestEnv env;
    editorDialog editor;
    QCOMPARE(editor.windowTitle(), QStringLiteral("editor"));
    QCOMPARE(editor.size(), QSize(580, 610));
    QCOMPARE(editor.minimumSize(), QSize(300, 200));
    QVERIFY(!(editor.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("editorfilename"))->text(), QStringLiteral("filename"));
    QVERIFY(!editor.findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"))->isReadOnly());
    editor.show();
    QStringList order;
    int lastX = -1;
    // Positions are read after show() so the layout has placed the buttons; each x must exceed the
    // last, starting from -1, which makes the name list the left-to-right order.
    for (const char *name : {"editquitButton", "copyButton", "searchButton", "saveButton"}) {
        QPushButton *b = button(&editor, name);
        QVERIFY(b->x() > lastX);
        lastX = b->x();
        order << b->text();
    }
    QCOMPARE(order, (QStringList{"Cancel", "Copy", "Search", "Save"}));

    button(&editor, "saveButton")->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // Shown again after Save closed it, so Cancel acts on an open dialog and replaces the Accepted
    // result with Rejected.
    editor.show();
    button(&editor, "editquitButton")->click();
    QCOMPARE(editor.result(), int(QDialog::Rejected));
}

void TstXmlEdit::searchReplaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("replaced");  // else the cursor stays at the end

    // replaced marks rows where a replacement happened; in those the cursor is expected back at 0.
    QTest::newRow("every occurrence, case-sensitive")
        << "cache Cache cache\n<cache/>" << "cache" << "buffer" << "buffer Cache buffer\n<buffer/>" << true;
    QTest::newRow("literal, no pattern") << "a.c abc a.c" << "a.c" << "x" << "x abc x" << true;
    // An empty find matches before each character and at the end: "ab" has three such places,
    // giving "-a-b-".
    QTest::newRow("empty find puts the text around every character") << "ab" << "" << "-" << "-a-b-" << true;
    // Nothing to find and nothing to put: text unchanged, cursor left at the end where the test
    // put it.
    QTest::newRow("both empty") << "ab" << "" << "" << "ab" << false;
    QTest::newRow("markup replaced as text") << "<b>bold</b>" << "<b>" << "<i>" << "<i>bold</b>" << true;
    // CR LF counts as one place: no "-" lands between \r and \n, and the last "-" follows the
    // final \r\n.
    QTest::newRow("empty find keeps each CR LF whole") << "ab\r\ncd\r\n" << "" << "-" << "-a-b-\r\n-c-d-\r\n-" << true;
}

void TstXmlEdit::searchReplaces()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(QString, expected);
    QFETCH(bool, replaced);

    TestEnv env;
    editorDialog editor;
    editor.setText(text);
    auto *browser = editor.findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
    // Cursor put at the end so a search that replaced nothing is seen by the cursor staying at
    // text.size().
    browser->moveCursor(QTextCursor::End);

    ModalAnswerer answers;
    QWidget *parent = &editor;
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        parent = dialog->parentWidget();
        dialog->findChild<QLineEdit *>(QStringLiteral("fstring"))->setText(find);
        dialog->findChild<QLineEdit *>(QStringLiteral("rstring"))->setText(replace);
        // Pressing pushButton_2 is what applies the replacement in these rows, as opposed to
        // scancelButton in the next test.
        clickLater(dialog, "pushButton_2");
    }));
    button(&editor, "searchButton")->click();

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().className, QStringLiteral("searchDialog"));
    QCOMPARE(answers.shown().first().title, QStringLiteral("Find/Replace"));
    // The Find/Replace dialog is expected with no parent widget.
    QCOMPARE(parent, nullptr);
    QCOMPARE(editor.getText(), expected);
    QCOMPARE(browser->textCursor().position(), replaced ? 0 : text.size());
}

void TstXmlEdit::searchCancelledChangesNothing()
{
    TestEnv env;
    editorDialog editor;
    editor.setText(QStringLiteral("cache cache"));
    auto *browser = editor.findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
    QTextCursor cursor = browser->textCursor();
    // Cursor set inside the first "cache", so any replace or cursor move would show in either
    // comparison.
    cursor.setPosition(3);
    browser->setTextCursor(cursor);

    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fstring"))->setText(QStringLiteral("cache"));
        dialog->findChild<QLineEdit *>(QStringLiteral("rstring"))->setText(QStringLiteral("x"));
        clickLater(dialog, "scancelButton");
    }));
    button(&editor, "searchButton")->click();
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(editor.getText(), QStringLiteral("cache cache"));
    QCOMPARE(browser->textCursor().position(), 3);
}

void TstXmlEdit::copyPutsTheTextOnTheClipboard()
{
    TestEnv env;
    editorDialog editor;
    editor.setText(original);
    editor.setFileName(QStringLiteral("sources.xml"));
    editor.show();
    // Seeded with other text so a Copy that did nothing would leave "earlier" and fail.
    QApplication::clipboard()->setText(QStringLiteral("earlier"));
    button(&editor, "copyButton")->click();
    QCOMPARE(QApplication::clipboard()->text(), original);
    QCOMPARE(editor.getText(), original);
    QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("editorfilename"))->text(), QStringLiteral("sources.xml"));
    // Copy leaves the dialog open, unlike Save and Cancel.
    QVERIFY(editor.isVisible());
}

void TstXmlEdit::shiftEnterIsALineFeed()
{
    TestEnv env;
    editorDialog editor;
    editor.setText(QStringLiteral("ab\ncd"));
    auto *browser = editor.findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
    QTextCursor cursor = browser->textCursor();
    cursor.setPosition(1);
    browser->setTextCursor(cursor);
    // From position 1 in "ab\ncd" the break goes between a and b, giving "a\nb\ncd" through
    // getText.
    QTest::keyClick(browser, Qt::Key_Return, Qt::ShiftModifier);
    // Not the line separator the document would keep there, which Save would write as it is.
    QVERIFY(!browser->document()->toRawText().contains(QChar::LineSeparator));
    QCOMPARE(editor.getText(), QStringLiteral("a\nb\ncd"));
}

void TstXmlEdit::listDoubleClickChooses()
{
    TestEnv env;
    listfileDialog chooser;
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(chooser.size(), QSize(344, 299));
    // Items are expected in the order given, not sorted: b.xml stays first.
    chooser.setFiles({QStringLiteral("b.xml"), QStringLiteral("a.xml")});
    chooser.show();
    auto *list = chooser.findChild<QListWidget *>(QStringLiteral("flistWidget"));
    QCOMPARE(list->item(0)->text(), QStringLiteral("b.xml"));
    // Nothing is chosen until a selection or double-click; getFile is empty before that.
    QCOMPARE(chooser.getFile(), QString());
    // Emitting the signal for row 1 directly both accepts the dialog and chooses that row's file.
    emit list->doubleClicked(list->model()->index(1, 0));
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QCOMPARE(chooser.getFile(), QStringLiteral("a.xml"));
}

void TstXmlEdit::editFromListingToBothPushes()
{
    // The full path: pick row 0, append text in the editor, Save, answer Yes, then expect the
    // backup push and the replace push.
    Fixture f;
    // Every push gets the success answer; the wrapper still keeps each pushed file for the byte
    // checks.
    f.env.addRule(lit(" push "), pushedOk);
    // Files of an earlier edit in the scripts folder never reach the device.
    f.env.writeFile(f.scripts() + "/sources.xml.bak", "stale");
    f.env.writeFile(f.scripts() + "/sources.xml", "stale");

    ModalAnswerer answers;
    ListSeen list;
    EditorSeen editor;
    answers.expect(answerList(0, "selectButton", list));
    answers.expect(answerEditor(editor, "saveButton", appendText));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    f.run();

    QCOMPARE(list.title, QStringLiteral("XML Files"));
    // Items appear in find's output order, with the CR LF of each line removed.
    QCOMPARE(list.items, (QStringList{sources, userdata + "guisettings.xml"}));
    QCOMPARE(list.modality, Qt::WindowModal);
    // The list is parented to the main window, while the editor (checked below) has no parent.
    QCOMPARE(list.parent, f.window.data());
    QCOMPARE(editor.label, QStringLiteral("sources.xml"));
    QCOMPARE(editor.text, original);
    QCOMPARE(editor.parent, nullptr);

    const QList<ShownDialog> shown = answers.shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[2].title, QStringLiteral("Save"));
    QCOMPARE(shown[2].text, "Save " + sources + "?");
    QCOMPARE(shown[2].icon, QMessageBox::Question);
    QCOMPARE(shown[2].buttons, (QStringList{"Yes", "No"}));

    // find is run through the busybox the fixture marks as present, on the userdata folder only,
    // one level deep, for *.xml.
    QCOMPARE(deviceWords(f.env, "busybox find"),
             (QStringList{"/data/local/tmp/vantrel/busybox", "find", userdata, "-maxdepth", "1", "-name", "*.xml"}));
    // The edit's own folder in the scripts folder, the file under its own name.
    const QFileInfo copy(f.localCopy());
    QCOMPARE(copy.fileName(), QStringLiteral("sources.xml"));
    // The copy's folder is a direct child of scripts: its absolute path equals scripts joined with
    // the folder's own name.
    QCOMPARE(copy.dir().absolutePath(), QDir(f.scripts()).absoluteFilePath(copy.dir().dirName()));
    QCOMPARE(f.runsWith("pull"), QList<QStringList>{adbArgs({"pull", sources, f.localCopy()})});
    // Backup first, then the edited file, both into the userdata folder; the replace never
    // precedes the backup.
    QCOMPARE(f.runsWith("push"), (QList<QStringList>{adbArgs({"push", f.savedCopy() + ".bak", userdata}),
                                                      adbArgs({"push", f.savedCopy(), userdata})}));
    QCOMPARE(QFileInfo(f.savedCopy()).fileName(), QStringLiteral("sources.xml"));
    // The backup carries the pulled bytes untouched, including the UTF-8 accented letter and the
    // non-breaking space.
    QCOMPARE(pushedBytes(f.env, "sources.xml.bak"), original.toUtf8());
    QCOMPARE(pushedBytes(f.env, "sources.xml"), (original + added).toUtf8());
    // After both pushes succeed the edit's folder is gone.
    QVERIFY(!QFileInfo::exists(copy.path()));
    // The stale .bak left in scripts is neither pushed nor removed.
    QCOMPARE(f.env.readFile(f.scripts() + "/sources.xml.bak"), QStringLiteral("stale"));
}

void TstXmlEdit::backingOut_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("copyStays");

    // copyStays is true only for No to Save, where the copy remains until the program quits.
    QTest::newRow("list cancelled") << "list" << false;
    QTest::newRow("editor cancelled") << "editor" << false;
    QTest::newRow("No to Save") << "save" << true;
}

void TstXmlEdit::backingOut()
{
    QFETCH(QString, stage);
    QFETCH(bool, copyStays);

    Fixture f;
    ModalAnswerer answers;
    ListSeen list;
    EditorSeen editor;
    if (stage == QLatin1String("list")) {
        answers.expect(answerList(0, "cancelButton", list));
    } else {
        answers.expect(answerList(0, "selectButton", list));
        answers.expect(answerEditor(editor, stage == QLatin1String("editor") ? "editquitButton" : "saveButton", appendText));
        if (stage == QLatin1String("save"))
            answers.expect(ModalAnswerer::press(QMessageBox::No));
    }
    f.run();

    QCOMPARE(answers.pending(), 0);
    // One dialog per stage reached: list only, list and editor, or list, editor and the Save
    // question.
    QCOMPARE(answers.shown().size(), stage == QLatin1String("save") ? 3 : stage == QLatin1String("editor") ? 2 : 1);
    QVERIFY(f.runsWith("push").isEmpty());
    // A pull happens only once a file was chosen; no row ever pushes.
    QCOMPARE(f.runsWith("pull").size(), stage == QLatin1String("list") ? 0 : 1);
    if (stage != QLatin1String("list")) {
        QCOMPARE(editor.label, QStringLiteral("sources.xml"));
        // The editor's Cancel clears the edit's folder; after No the copy waits for the quit.
        QCOMPARE(QFile::exists(f.localCopy()), copyStays);
        QCOMPARE(QFileInfo::exists(QFileInfo(f.localCopy()).path()), copyStays);
        // No local backup exists in any row, since none reaches the save.
        QVERIFY(!QFile::exists(f.localBackup()));
    }
}

void TstXmlEdit::nothingSelected()
{
    Fixture f;
    ModalAnswerer answers;
    ListSeen list;
    // Row -1 leaves the list without a selection; the test expects a Critical box with no title,
    // one log line and no pull.
    answers.expect(answerList(-1, "selectButton", list));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    QCOMPARE(answers.shown().size(), 2);
    QCOMPARE(answers.shown()[1].text, QStringLiteral("No file selected"));
    QCOMPARE(answers.shown()[1].title, QString());
    QCOMPARE(answers.shown()[1].icon, QMessageBox::Critical);
    QCOMPARE(f.newLog(), QStringList{"no file selected"});
    QVERIFY(f.runsWith("pull").isEmpty());
}

void TstXmlEdit::noFilesFound_data()
{
    QTest::addColumn<QString>("findOutput");
    QTest::addColumn<QStringList>("log");

    // Empty output exits 0; the log gets an empty line, then the message.
    QTest::newRow("empty folder") << QString() << QStringList{"", "no files found!"};
    // The find error exits 1; its line is logged first, then an empty line and the message.
    QTest::newRow("no userdata folder") << "find: " + userdata + ": No such file or directory\n"
                                        << QStringList{"find: " + userdata + ": No such file or directory", "",
                                                       "no files found!"};
}

void TstXmlEdit::noFilesFound()
{
    QFETCH(QString, findOutput);
    QFETCH(QStringList, log);

    WindowFixture f([&findOutput](TestEnv &env) {
        // Exit code follows the output: 0 for empty output, 1 for any error text.
        env.addRule(lit("busybox find"), findOutput, findOutput.isEmpty() ? 0 : 1);
        setBusyboxPresent(env);
    });
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run("on_actionEdit_XML_triggered");

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].text, QStringLiteral("No files found"));
    QCOMPARE(answers.shown()[0].title, QString());
    QCOMPARE(answers.shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(f.newLog(), log);
}

void TstXmlEdit::failures_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("pushes");

    // The box text is "Edit failed " plus adb's output; failures() strips that prefix and feeds
    // the rest to the fixture as the pull output, so both stay the same text.
    const QString pullError = "adb: error: failed to stat remote object '" + sources + "': No such file or directory\n";
    QTest::newRow("pull") << "pull" << "Edit failed " + pullError
                          << QStringList{"edit failed", pullError.trimmed(), ""} << 0;
    // The summary's "bytes" is no proof: adb's exit code and error line tell.
    const QString pullCut = sources + ": 1 file pulled, 0 skipped. (62 bytes in 0.002s)\nadb: error: closed\n";
    // Each line of the output is logged on its own, then an empty line.
    QTest::newRow("pull with a summary") << "pull" << "Edit failed " + pullCut
                                         << QStringList{"edit failed", pullCut.section('\n', 0, 0),
                                                        pullCut.section('\n', 1, 1), ""}
                                         << 0;
    // The edit stays on the PC, and the box says where.
    const QStringList refused = pushFailed.trimmed().split('\n');
    // %1 is replaced in failures() by the saved copy's path in native separators.
    const QString kept = "Your edit is kept in %1.";
    // Only the backup push is made; the replace never starts, hence one push.
    QTest::newRow("backup push") << "backup" << "Backup of sources.xmlfailed. Edit abandoned.\n" + kept
                                 << refused + QStringList{"", "Backup of sources.xmlfailed", kept} << 1;
    QTest::newRow("replace push") << "replace" << "Problem replacing sources.xml. Edit abandoned.\n" + kept
                                  << QStringList{pushedOk.trimmed(), ""} + refused
                                         + QStringList{"", "Problem replacing sources.xml. Edit abandoned.", kept}
                                  << 2;
    // The answer to whether the file still stands is lost: the box says it may be gone.
    const QString unknown = "The device did not answer: " + sources + " may be missing. Its earlier content is in "
                            + sources + ".bak on the device.";
    // No ls rule is added for this row, so the check after the failed push gets no text and its
    // log line ends after the colon.
    QTest::newRow("replace push, check cut") << "replace, check cut"
                                             << "Problem replacing sources.xml. Edit abandoned.\n" + unknown + "\n" + kept
                                             << QStringList{pushedOk.trimmed(), ""} + refused
                                                    + QStringList{"", sources + " not checked after the failed push: ",
                                                                  "Problem replacing sources.xml. Edit abandoned.", kept}
                                             << 2;
    // adb removed the device file before the push failed: the backup just pushed takes its place.
    QTest::newRow("replace push, file gone") << "replace, gone" << "Problem replacing sources.xml. Edit abandoned.\n" + kept
                                             << QStringList{pushedOk.trimmed(), ""} + refused
                                                    + QStringList{"", sources + " put back from " + sources + ".bak",
                                                                  "Problem replacing sources.xml. Edit abandoned.", kept}
                                             << 2;
}

void TstXmlEdit::failures()
{
    QFETCH(QString, stage);
    QFETCH(QString, box);
    QFETCH(QStringList, log);
    QFETCH(int, pushes);

    const bool pullFails = stage == QLatin1String("pull");
    // For pull rows the box minus "Edit failed " becomes the pull output; other rows get the
    // successful pull.
    Fixture f(pullFails ? box.mid(QStringLiteral("Edit failed ").size()) : pulled);
    if (stage == QLatin1String("replace, gone")) {
        f.env.addRule(lit("shell ls '" + sources + "'"), "ls: " + sources + ": No such file or directory\n", 1);
        f.env.addRule(lit("shell cp '" + sources + ".bak'"), QStringLiteral("vantrel.step.finished\n"));
    } else if (stage == QLatin1String("replace")) {
        // ls finds the file, so after the failed replace nothing is copied back from the backup.
        f.env.addRule(lit("shell ls '" + sources + "'"), sources + "\n");
    }
    if (stage.startsWith(QLatin1String("replace"))) {
        // Limited to one use: the backup push gets the success answer and the replace push meets
        // pushFailed below, as the two-push rows expect.
        FakeAdbRule backupPushed;
        backupPushed.match = lit(" push ");
        backupPushed.output = pushedOk;
        backupPushed.times = 1;
        f.env.addRule(backupPushed);
    }
    f.env.addRule(lit(" push "), pushFailed, 1);

    ModalAnswerer answers;
    ListSeen list;
    EditorSeen editor;
    answers.expect(answerList(0, "selectButton", list));
    if (!pullFails) {
        answers.expect(answerEditor(editor, "saveButton", appendText));
        answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    }
    // Every row ends with the Critical box and its OK.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    // The saved copy's path is known only after the run, so the %1 in the box and the log is
    // filled now.
    box.replace(QStringLiteral("%1"), QDir::toNativeSeparators(f.savedCopy()));
    log.replaceInStrings(QStringLiteral("%1"), QDir::toNativeSeparators(f.savedCopy()));
    QCOMPARE(answers.pending(), 0);
    const ShownDialog last = answers.shown().last();
    QCOMPARE(last.text, box);
    QCOMPARE(last.title, QString());
    QCOMPARE(last.icon, QMessageBox::Critical);
    QCOMPARE(last.buttons, QStringList{"OK"});
    QCOMPARE(f.newLog(), log);
    QCOMPARE(f.runsWith("push").size(), pushes);
    // The restore from .bak on the device runs only in the row where ls found the file gone.
    QCOMPARE(f.deviceCommands().contains(cmd("shell cp '" + sources + ".bak' '" + sources
                                             + "' && echo vantrel.step.finished")),
             stage == QLatin1String("replace, gone"));
    // After a failed push both local files stay for the user to look at, in
    // a folder that no quit removes; after a failed pull nothing is left.
    QCOMPARE(QFileInfo::exists(QFileInfo(f.localCopy()).path()), false);
    QCOMPARE(QFile::exists(f.savedCopy()), !pullFails);
    QCOMPARE(QFile::exists(f.savedCopy() + ".bak"), !pullFails);
    // After a push failure the copies sit in a folder whose name starts with "kept-"; after a
    // failed pull there is no push, so savedCopy is empty and nothing exists.
    QCOMPARE(QFileInfo(QFileInfo(f.savedCopy()).path()).fileName().startsWith("kept-"), !pullFails);
    if (!pullFails)
        QCOMPARE(f.env.readFile(f.savedCopy()), original + added);
}

// The save must stop before any push when the local copy can no longer be written.
void TstXmlEdit::localCopyNotWritable()
{
    Fixture f;
    f.env.addRule(lit(" push "), pushedOk);
    ModalAnswerer answers;
    ListSeen list;
    EditorSeen editor;
    answers.expect(answerList(0, "selectButton", list));
    // The local copy turns into a folder while the editor is open.
    answers.expect(answerEditor(editor, "saveButton", [&f](QWidget *, QPlainTextEdit *browser) {
        appendText(nullptr, browser);
        // The file is replaced by a folder of the same path, so writing the edited text there
        // fails.
        QFile::remove(f.localCopy());
        QDir().mkpath(f.localCopy());
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    f.run();

    QCOMPARE(answers.pending(), 0);
    // This box has no sentence about where the edit is kept.
    QCOMPARE(answers.shown().last().text, QStringLiteral("Problem replacing sources.xml. Edit abandoned."));
    QCOMPARE(answers.shown().last().icon, QMessageBox::Critical);
    // Pushing now would put the old file back and report nothing: the device stays untouched.
    QVERIFY(f.runsWith("push").isEmpty());
}

QTEST_MAIN(TstXmlEdit)
#include "tst_xmledit.moc"
