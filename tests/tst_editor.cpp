// The text editor's text: what it shows of a file and what Save writes back.
// An untouched text comes back byte for byte whatever its line ends and bytes,
// lines of any length are shown in pieces the layout can take, and an edit
// changes nothing but what the user changed: typed line ends take the form of
// the file's first one, every other break and byte keeps its own through
// edits, undo and redo.
#include "core/platform.h"
#include "kodi/editordialog.h"
#include "kodi/editortext.h"
#include "tests/kodifilesfixture.h"
#include "tests/tst_filemanagerfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>

#include <functional>

using Edit = std::function<void(QPlainTextEdit *)>;
// Needed so Edit can be a QTest data column, for addColumn<Edit> and QFETCH.
Q_DECLARE_METATYPE(Edit)

namespace {

// A line of `length` characters with a blank every 50, so that pieces end after one.
QString longLine(int length, QChar fill = QLatin1Char('x'))
{
    // Blanks sit at indices 49, 99, 149 and on; a line of length 120 has blanks at 49 and 99, and
    // one shorter than 50 has none.
    QString line(length, fill);
    for (int i = 49; i < length; i += 50)
        line[i] = QLatin1Char(' ');
    return line;
}

// Every kind of line end a file may hold, non-ASCII text and a line longer than a piece.
QByteArray mixedFile()
{
    // Block count traced in the first row: 5 blocks before the long line, its 4 pieces, the empty
    // line, the "end" line and the empty block after the last LF make 12. U+2028 joins "line sep"
    // and "para sep" into one block.
    return QString(QStringLiteral("lf\ncrlf\r\nlone cr\rline sep\u2028para sep\u2029caf\u00e9 \u65e5\u672c \U0001F600\n")
                   + longLine(3 * editorPieceLength + 7) + QStringLiteral("\r\n\r\nend\u00a0\ttab\n"))
        .toUtf8();
}

// Returns null when the widget has no such child; the XML test relies on this to tell the editor
// apart from other dialogs.
QPlainTextEdit *textArea(QWidget *editor)
{
    return editor->findChild<QPlainTextEdit *>(QStringLiteral("editorBrowser"));
}

// With no anchor the cursor just moves. Otherwise the selection runs from anchor to position, and
// the cursor ends at position. placeCursor(area, 2, 1) selects the one character at 1.
void placeCursor(QPlainTextEdit *area, int position, int anchor = -1)
{
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

// The position in the shown text of the start of block `number`.
int blockStart(QPlainTextEdit *area, int number)
{
    // Positions count one per block break, piece breaks included. Block 1 of a long line therefore
    // starts just after the first piece's own break.
    return area->document()->findBlockByNumber(number).position();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // "<missing>" keeps a missing file from comparing equal to an expected empty byte array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A literal with its zero bytes.
template <int size>
QByteArray withZeros(const char (&literal)[size])
{
    // size - 1 drops only the literal's closing zero, keeping the ones inside. withZeros("a\0b")
    // is 3 bytes; a plain char pointer constructor would stop after "a".
    return QByteArray(literal, size - 1);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The shown text and its breaks after random edits, computed without the editor.
struct Model {
    // Invariant: breaks holds one form byte for each '\n' in shown, in the same order.
    QString shown;  // breaks as "\n"
    QByteArray breaks;

    // Counts the breaks before the range, which is the index into breaks. For shown "a\nb\nc",
    // breaksIn(0, 3) is 1.
    int breaksIn(int from, int to) const { return shown.midRef(from, to - from).count(QLatin1Char('\n')); }
    // Pieces stay pieces, every other break comes in as a typed one.
    void insert(int position, const QString &text, QByteArray forms = {})
    {
        // Without forms every break comes in typed. Given forms keep their piece breaks, and any
        // other form becomes typed, so a pasted line end takes the typed form.
        if (forms.isNull())
            forms = QByteArray(text.count(QLatin1Char('\n')), editorbreak::typed);
        for (char &form : forms) {
            if (form != editorbreak::piece)
                form = editorbreak::typed;
        }
        // The new forms go in at the index of the breaks before position, keeping breaks in step
        // with shown.
        breaks.insert(breaksIn(0, position), forms);
        shown.insert(position, text);
    }
    // What a copy of the shown text from `from` to `to` puts on the clipboard.
    QString copied(int from, int to) const
    {
        QString text;
        // A piece break adds nothing to the copy, and every other break adds a line feed. Shown
        // "ab\ncd", with a piece break, copies as "abcd".
        int index = breaksIn(0, from);
        for (int i = from; i < to; ++i) {
            if (shown.at(i) != QLatin1Char('\n'))
                text += shown.at(i);
            else if (breaks.at(index++) != editorbreak::piece)
                text += QLatin1Char('\n');
        }
        return text;
    }
    void remove(int from, int to)
    {
        // Removes exactly the forms of the breaks inside the removed range.
        breaks.remove(breaksIn(0, from), breaksIn(from, to));
        shown.remove(from, to - from);
    }
};

// A key that types `text`, as a keyboard layout or an input method gives it.
void typeText(QPlainTextEdit *area, const QString &text)
{
    // Key 0 with only text: the widget gets characters without a key code, as from an input
    // method. This is how U+2400 is typed, since no key gives it.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(area, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(area, &release);
}

// Search, with these texts in Find and Replace with, and OK.
ModalAnswerer::Action findAndReplace(const QString &find, const QString &replace)
{
    // The click is queued so it runs inside the Search dialog's own event loop, after this action
    // returns.
    return ModalAnswerer::run([find, replace](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fstring"))->setText(find);
        dialog->findChild<QLineEdit *>(QStringLiteral("rstring"))->setText(replace);
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2")), "click",
                                  Qt::QueuedConnection);
    });
}

const QString nullSymbol = QStringLiteral("\u2400");

// The fake adb's pull leaves the bytes of `source` in the local copy, its push
// keeps what it sent in `pushed`.
void pullFromAndKeepPushes(const TestEnv &env, const QString &source, const QString &pushed)
{
    QDir().mkpath(pushed);
    // In the wrapper, $3 is the adb command. A pull copies source to the local path $5; a push
    // copies the local file $4 into pushed.
    env.wrapFakeAdb(QStringLiteral("if [ \"$3\" = pull ]; then cp \"%1\" \"$5\"; fi\n"
                                   "if [ \"$3\" = push ]; then cp \"$4\" \"%2/\"; fi")
                        .arg(source, pushed)
                        .toUtf8());
}

} // namespace

class TstEditor : public QObject
{
    Q_OBJECT

private slots:
    void untouchedRoundTrip_data();
    void untouchedRoundTrip();
    void untouchedThroughXmlEditAndFileManager_data();
    void untouchedThroughXmlEditAndFileManager();
    void editedFileKeepsItsBytesAndLineEnds_data();
    void editedFileKeepsItsBytesAndLineEnds();
    void longLinesShownInPieces();
    void editsChangeOnlyWhatWasEdited_data();
    void editsChangeOnlyWhatWasEdited();
    void findReplaceKeepsLineEnds();
    void findReplaceOnCharactersAndLineEnds_data();
    void findReplaceOnCharactersAndLineEnds();
    void breaksFollowEditsUndoAndRedo_data();
    void breaksFollowEditsUndoAndRedo();
};

void TstEditor::untouchedRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("shownLines");
    QTest::addColumn<QString>("text");  // what the editor holds

    // The text column defaults to the bytes decoded as UTF-8; rows whose bytes decode otherwise
    // give it explicitly.
    const auto row = [](const char *name, const QByteArray &bytes, int lines, const QString &text = QString()) {
        QTest::newRow(name) << bytes << lines << (text.isNull() ? QString::fromUtf8(bytes) : text);
    };
    // A byte that is not part of valid UTF-8 is held as the lone surrogate 0xDC00 plus the byte;
    // 0xE9 becomes U+DCE9.
    const auto escaped = [](uchar byte) { return QString(QChar(ushort(0xdc00 + byte))); };
    row("every line end, UTF-8, a long line", mixedFile(), 12);
    row("lone CRs only", "old\rmac\rfile\r", 4);
    row("CR LF only", "<a>\r\n<b/>\r\n</a>\r\n", 4);
    row("LF only, no last line end", "<a>\n<b/>\n</a>", 3);
    row("separators", QString(QStringLiteral("a\u2028b\u2029c\ufdd0d\ufdd1e")).toUtf8(), 4);
    // 2^20 characters, with no line end, must come out as 259 shown lines.
    row("one line of a megabyte", longLine(1 << 20, QLatin1Char('<')).toUtf8(), 259);
    // The first emoji's two halves straddle the end of the first piece, yet there are 2 blocks and
    // the bytes come back whole.
    row("a pair of surrogates across a piece's end",
        (QString(editorPieceLength - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600\U0001F600")).toUtf8(), 2);
    // An empty file shows one empty block and writes back zero bytes.
    row("empty", QByteArray(), 1);
    // Bytes that are not UTF-8 each stand for themselves, shown as the replacement character.
    row("not UTF-8", "caf\xe9 cr\xe8me\n", 2,
        QStringLiteral("caf") + escaped(0xe9) + QStringLiteral(" cr") + escaped(0xe8) + QStringLiteral("me\n"));
    row("surrogates in UTF-8, an overlong form, a sequence cut at the end", "a\xed\xa0\x80" "b\xc0\xaf" "c\xe2\x82", 1,
        QStringLiteral("a") + escaped(0xed) + escaped(0xa0) + escaped(0x80) + QStringLiteral("b") + escaped(0xc0)
            + escaped(0xaf) + QStringLiteral("c") + escaped(0xe2) + escaped(0x82));
    // A zero byte is shown as the symbol for null, and everything after it.
    row("zero bytes", withZeros("shopping list\nbread\n\0milk\neggs\0\n"), 5,
        QStringLiteral("shopping list\nbread\n\u2400milk\neggs\u2400\n"));
    // When the file already holds U+2400 as text, the zero byte is held as escaped(0) rather than
    // U+2400, so the two stay apart on save.
    row("zero bytes and the symbol for null itself", withZeros("a\0b\xe2\x90\x80"), 1,
        QStringLiteral("a") + escaped(0) + QStringLiteral("b\u2400"));
    // The byte-order mark is kept apart from the text; a second one is text.
    row("a byte-order mark", "\xef\xbb\xbf<a>\r\n</a>", 2, QStringLiteral("<a>\r\n</a>"));
    row("two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbfx", 1, QStringLiteral("\ufeffx"));
}

void TstEditor::untouchedRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, shownLines);
    QFETCH(QString, text);

    TestEnv env;
    const QString in = env.home() + QStringLiteral("/in.txt");
    const QString out = env.home() + QStringLiteral("/out.txt");
    QVERIFY(writeBytes(in, bytes));
    editorDialog editor;
    QVERIFY(editor.readFile(in));
    editor.show();
    QPlainTextEdit *area = textArea(&editor);
    // Looked at from top to bottom, the cursor moved through it, nothing typed.
    area->moveCursor(QTextCursor::End);
    // Moving to the end and scrolling back lays out every block without changing the text, so
    // layout alone must not alter the saved bytes.
    area->verticalScrollBar()->setValue(0);

    QCOMPARE(area->blockCount(), shownLines);
    QCOMPARE(editor.getText(), text);
    QVERIFY(editor.writeFile(out));
    QCOMPARE(bytesOf(out), bytes);
    // What an edit writes of the same text.
    QCOMPARE(editorFileBytes(editorFileFromBytes(bytes)), bytes);
}

void TstEditor::untouchedThroughXmlEditAndFileManager_data()
{
    QTest::addColumn<bool>("xmlEdit");
    QTest::newRow("Edit XML") << true;
    QTest::newRow("file manager, Edit text") << false;
}

// Runs the full path in both entries, from pull through editor and save question to push, with
// mixedFile on the fake device. Both pushes must carry the original bytes unchanged.
void TstEditor::untouchedThroughXmlEditAndFileManager()
{
    QFETCH(bool, xmlEdit);

    const QString userdata = QStringLiteral("/sdcard/Android/data/org.xbmc.kodi/files/.kodi/userdata/");
    const QString deviceFile = (xmlEdit ? userdata : QStringLiteral("/sdcard/Download/")) + QStringLiteral("sources.xml");
    kodifixture::WindowFixture f([&](TestEnv &env) {
        if (xmlEdit)
            env.addRule(kodifixture::lit(QStringLiteral("busybox find")), deviceFile + QStringLiteral("\n"));
        kodifixture::setBusyboxPresent(env);
    });
    const QString source = f.env.home() + QStringLiteral("/device-copy");
    const QString pushed = f.env.home() + QStringLiteral("/pushed");
    QVERIFY(writeBytes(source, mixedFile()));
    pullFromAndKeepPushes(f.env, source, pushed);
    f.env.addRule(kodifixture::lit(QStringLiteral(" pull ")), deviceFile + QStringLiteral(": 1 file pulled. (99 bytes in 0.001s)\n"));
    f.env.addRule(kodifixture::lit(QStringLiteral(" push ")), QStringLiteral("/tmp/x: 1 file pushed. (99 bytes in 0.001s)\n"));

    QString shown;
    ModalAnswerer answers;
    if (xmlEdit) {
        answers.expect(ModalAnswerer::run([](QWidget *list) {
            list->findChild<QListWidget *>(QStringLiteral("flistWidget"))->setCurrentRow(0);
            QMetaObject::invokeMethod(list->findChild<QPushButton *>(QStringLiteral("selectButton")), "click",
                                      Qt::QueuedConnection);
        }));
    }
    answers.expect(ModalAnswerer::run([&shown](QWidget *editor) {
        // A dialog without the text area is rejected and shown stays empty, so the startsWith
        // check below fails.
        if (!textArea(editor)) {
            QMetaObject::invokeMethod(editor, "reject", Qt::QueuedConnection);
            return;
        }
        shown = textArea(editor)->document()->toRawText();
        QMetaObject::invokeMethod(editor->findChild<QPushButton *>(QStringLiteral("saveButton")), "click",
                                  Qt::QueuedConnection);
    }));
    answers.expect(ModalAnswerer::press(QMessageBox::Yes));
    std::unique_ptr<fmfixture::Manager> manager;
    if (xmlEdit) {
        f.run("on_actionEdit_XML_triggered");
    } else {
        fmfixture::setFolder(f.env, QStringLiteral("/sdcard/Download/"), {}, {}, {deviceFile});
        fmfixture::setFolder(f.env, QStringLiteral("/sdcard/Music/"), {});
        manager.reset(new fmfixture::Manager(f.env, QStringLiteral("/sdcard/Download/"), QStringLiteral("/sdcard/Music/")));
        manager->selectIn(1, {deviceFile});
        invoke(manager->dialog, "on_editButton_clicked");
    }

    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.shown().last().text, QStringLiteral("Save ") + deviceFile + QStringLiteral("?"));
    // Each line end a break of its own, U+2028 a character of the text.
    QVERIFY(shown.startsWith(QStringLiteral("lf\u2029crlf\u2029lone cr\u2029line sep\u2028para sep\u2029caf\u00e9")));
    QCOMPARE(bytesOf(pushed + QStringLiteral("/sources.xml")), mixedFile());
    // The .bak push carries the same untouched bytes as the file.
    QCOMPARE(bytesOf(pushed + QStringLiteral("/sources.xml.bak")), mixedFile());
}

void TstEditor::editedFileKeepsItsBytesAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QByteArray>("saved");

    // A line typed at the end, with the keys.
    const Edit typeLine([](QPlainTextEdit *area) {
        area->moveCursor(QTextCursor::End);
        QTest::keyClicks(area, QStringLiteral("ls"));
        QTest::keyClick(area, Qt::Key_Return);
    });
    // The platform's line end is used only when the file has none of its own.
    const QByteArray le = vantrel::lineEnd().toUtf8();
    QTest::newRow("LF") << QByteArray("cd /sdcard/Download\necho here\n") << typeLine
                        << QByteArray("cd /sdcard/Download\necho here\nls\n");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << typeLine << QByteArray("a\r\nb\r\nls\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << typeLine << QByteArray("a\rb\rls\r");
    // The first line end is CR LF, so the typed one is too, while the lone LF after b keeps its
    // form.
    QTest::newRow("mixed: the first line end's form") << QByteArray("a\r\nb\nc") << typeLine
                                                      << QByteArray("a\r\nb\ncls\r\n");
    QTest::newRow("no line end: the platform's") << QByteArray("abc") << typeLine << "abcls" + le;
    QTest::newRow("zero byte") << withZeros("shopping list\nbread\n\0milk\neggs\n") << typeLine
                               << withZeros("shopping list\nbread\n\0milk\neggs\nls\n");
    // The Latin-1 bytes stay as they are, and the typed line end takes the file's LF.
    QTest::newRow("not UTF-8, also in the line typed in")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<name>M\xfasica</name>\n<path>M\xfasica</path>")
        << typeLine
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<name>M\xfasica</name>\n<path>M\xfasica</path>ls\n");
    QTest::newRow("a byte-order mark") << QByteArray("\xef\xbb\xbf<a>\n</a>\n") << typeLine
                                       << QByteArray("\xef\xbb\xbf<a>\n</a>\nls\n");
    // The blank line the editor shows stays: a line feed after the lone CR would join it.
    QTest::newRow("Enter right after a lone CR") << QByteArray("a\nb\rc\n") << Edit([](QPlainTextEdit *area) {
        placeCursor(area, blockStart(area, 2));
        QTest::keyClick(area, Qt::Key_Return);
    }) << QByteArray("a\nb\r\r\nc\n");
    QTest::newRow("a byte-order mark, all text typed over")
        << QByteArray("\xef\xbb\xbf<a>\n</a>\n") << Edit([](QPlainTextEdit *area) {
               area->selectAll();
               QTest::keyClick(area, Qt::Key_X);
           })
        << QByteArray("\xef\xbb\xbfx");
    // Shown as "a\u2400b\n\u2400c": the zero bytes stand for themselves, the
    // symbol the user puts in is text.
    const QByteArray zeros = withZeros("a\0b\n\0c");
    const QByteArray symbol = "\xe2\x90\x80";
    // Shown positions: 0 is "a", 1 the zero byte, 2 "b". The typed U+2400 is written as its three
    // UTF-8 bytes while the zero byte stays a zero.
    QTest::newRow("typed after a zero byte") << zeros << Edit([](QPlainTextEdit *area) {
        placeCursor(area, 2);
        typeText(area, nullSymbol);
    }) << withZeros("a\0") + symbol + withZeros("b\n\0c");
    QTest::newRow("typed before a zero byte at a line's start") << zeros << Edit([](QPlainTextEdit *area) {
        placeCursor(area, blockStart(area, 1));
        typeText(area, nullSymbol);
    }) << withZeros("a\0b\n") + symbol + withZeros("\0c");
    // The selection 1 to 2 covers only the zero byte, so it alone is replaced.
    QTest::newRow("typed over a zero byte") << zeros << Edit([](QPlainTextEdit *area) {
        placeCursor(area, 2, 1);
        typeText(area, nullSymbol);
    }) << "a" + symbol + withZeros("b\n\0c");
    QTest::newRow("pasted after a zero byte") << zeros << Edit([](QPlainTextEdit *area) {
        QApplication::clipboard()->setText(nullSymbol + QStringLiteral("x"));
        placeCursor(area, 2);
        area->paste();
    }) << withZeros("a\0") + symbol + withZeros("xb\n\0c");
    // Inside the Edit the answerer lives only while the search runs, so its Find/Replace action is
    // the only box it answers.
    QTest::newRow("put in by Replace with") << zeros << Edit([](QPlainTextEdit *area) {
        ModalAnswerer answers;
        answers.expect(findAndReplace(QStringLiteral("b"), nullSymbol));
        area->window()->findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
    }) << withZeros("a\0") + symbol + withZeros("\n\0c");
    // Undo brings back a zero byte, not the U+2400 it is shown as.
    QTest::newRow("a zero byte removed, and the removal undone") << zeros << Edit([](QPlainTextEdit *area) {
        placeCursor(area, 2, 1);
        QTest::keyClick(area, Qt::Key_Delete);
        area->undo();
    }) << zeros;
}

// Read from the local copy, edited with the keys, written back.
void TstEditor::editedFileKeepsItsBytesAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Edit, edit);
    QFETCH(QByteArray, saved);

    TestEnv env;
    const QString path = env.home() + QStringLiteral("/copy.txt");
    QVERIFY(writeBytes(path, bytes));
    editorDialog editor;
    QVERIFY(editor.readFile(path));
    editor.show();
    // Waiting until exposed makes the key events of the edit reach a shown, laid-out widget.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    edit(textArea(&editor));
    QVERIFY(editor.writeFile(path));
    QCOMPARE(bytesOf(path), saved);
}

void TstEditor::longLinesShownInPieces()
{
    // A tag every 300 characters, a blank nowhere: pieces end after a tag.
    QString line;
    // Each unit is 3 + 294 + 4 = 301 characters, repeated until the line reaches five pieces.
    while (line.size() < 5 * editorPieceLength)
        line += QStringLiteral("<v>") + QString(294, QLatin1Char('a')) + QStringLiteral("</v>");
    const ShownText shown = editorShownText(line + QStringLiteral("\nshort\n") + QString(3 * editorPieceLength, QLatin1Char('b')));

    const QStringList pieces = shown.text.split(QLatin1Char('\n'));
    // Every '\n' in the shown text has a form, so there is one more piece than breaks.
    QCOMPARE(pieces.size(), shown.breaks.size() + 1);
    QString joined;
    for (int i = 0; i < pieces.size(); ++i) {
        QVERIFY(pieces.at(i).size() <= editorPieceLength);
        joined += pieces.at(i);
        // Dropping piece breaks and keeping the others rebuilds the input exactly.
        if (i < shown.breaks.size() && shown.breaks.at(i) != editorbreak::piece)
            joined += QLatin1Char('\n');
    }
    QCOMPARE(joined, line + QStringLiteral("\nshort\n") + QString(3 * editorPieceLength, QLatin1Char('b')));
    const int lineFeeds = shown.breaks.count(editorbreak::lineFeed);
    // The two line feeds follow the long line and "short"; all other breaks are pieces.
    QCOMPARE(lineFeeds, 2);
    QVERIFY(pieces.first().endsWith(QLatin1Char('>')));
    // Without a blank or a tag the piece takes the whole length.
    QCOMPARE(pieces.last().size(), editorPieceLength);
    // 3 pieces' worth of b's splits into exactly 3 full pieces, joined by 2 piece breaks.
    QCOMPARE(shown.breaks.right(2), QByteArray(2, editorbreak::piece));
}

void TstEditor::editsChangeOnlyWhatWasEdited_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("saved");

    const QString le = vantrel::lineEnd();
    // Breaks in order: CR, U+2029, CR LF, then LF. U+2028 stays a character between d and e. The
    // first form, CR, is the one typed breaks take.
    const QString mixed = QStringLiteral("a\rb\u2029c\r\nd\u2028e\nf");
    const QString lineOf = longLine(10000);

    QTest::newRow("a letter typed: every break keeps its form")
        << mixed << Edit([](QPlainTextEdit *area) {
               area->moveCursor(QTextCursor::End);
               QTest::keyClick(area, Qt::Key_X);
           })
        << mixed + QStringLiteral("x");
    // A 10,000-character line has no line end of its own, so Enter writes the platform's, and no
    // piece break reaches the file.
    QTest::newRow("Enter in a long line without line ends: the platform's, no other")
        << lineOf << Edit([](QPlainTextEdit *area) {
               placeCursor(area, 3000);
               QTest::keyClick(area, Qt::Key_Return);
           })
        << lineOf.left(3000) + le + lineOf.mid(3000);
    // Shift+Enter is written as the first line end's form, CR, at the very start.
    QTest::newRow("Shift+Enter is a line end, in the form of the first")
        << mixed << Edit([](QPlainTextEdit *area) {
               placeCursor(area, 0);
               QTest::keyClick(area, Qt::Key_Return, Qt::ShiftModifier);
           })
        << QStringLiteral("\r") + mixed;
    // Backspace at the start of block 1 removes only the piece break, so the written text stays
    // the same.
    QTest::newRow("the break between two pieces removed: the same text")
        << lineOf << Edit([](QPlainTextEdit *area) {
               placeCursor(area, blockStart(area, 1));
               QTest::keyClick(area, Qt::Key_Backspace);
           })
        << lineOf;
    QTest::newRow("a letter typed and taken back")
        << mixed << Edit([](QPlainTextEdit *area) {
               placeCursor(area, 3);
               QTest::keyClick(area, Qt::Key_X);
               QTest::keyClick(area, Qt::Key_Backspace);
           })
        << mixed;
    // Shown positions 100 to 9000 span several pieces; after undo every piece break is back as a
    // piece.
    QTest::newRow("text across pieces removed, then undone")
        << lineOf + QStringLiteral("\r") << Edit([](QPlainTextEdit *area) {
               placeCursor(area, 9000, 100);
               QTest::keyClick(area, Qt::Key_Delete);
               area->undo();
           })
        << lineOf + QStringLiteral("\r");
    QTest::newRow("removed, undone, redone")
        << lineOf + QStringLiteral("\r") << Edit([](QPlainTextEdit *area) {
               placeCursor(area, 9000, 100);
               QTest::keyClick(area, Qt::Key_Delete);
               area->undo();
               area->redo();
           })
        << lineOf.left(100) + lineOf.mid(8998) + QStringLiteral("\r");
    QTest::newRow("lines pasted into a long line")
        << lineOf << Edit([](QPlainTextEdit *area) {
               QApplication::clipboard()->setText(QStringLiteral("1\n2\r\n3"));
               placeCursor(area, 2000);
               area->paste();
           })
        << lineOf.left(2000) + QStringLiteral("1") + le + QStringLiteral("2") + le + QStringLiteral("3") + lineOf.mid(2000);
    QTest::newRow("text dragged to another place of a long line")
        << lineOf + QStringLiteral("\rtail") << Edit([](QPlainTextEdit *area) {
               placeCursor(area, 6010, 6000);
               area->copy();
               QTextCursor target(area->document());
               target.setPosition(500);
               const QPoint at = area->cursorRect(target).center();
               QDragEnterEvent enter(at, Qt::MoveAction, QApplication::clipboard()->mimeData(), Qt::LeftButton, Qt::NoModifier);
               QApplication::sendEvent(area->viewport(), &enter);
               QDropEvent drop(at, Qt::MoveAction, QApplication::clipboard()->mimeData(), Qt::LeftButton, Qt::NoModifier);
               QApplication::sendEvent(area->viewport(), &drop);
           })
        << lineOf.left(500) + lineOf.mid(5999, 10) + lineOf.mid(500, 5499) + lineOf.mid(6009) + QStringLiteral("\rtail");
    // With "b" gone, the CR and LF would meet as one CR LF. The expected bytes keep two line ends,
    // the second written as CR LF.
    QTest::newRow("the line between a lone CR and an LF removed: both breaks stay")
        << QStringLiteral("a\rb\nc") << Edit([](QPlainTextEdit *area) {
               placeCursor(area, blockStart(area, 1) + 1, blockStart(area, 1));
               QTest::keyClick(area, Qt::Key_Delete);
           })
        << QStringLiteral("a\r\r\nc");
    QTest::newRow("the whole text replaced")
        << QStringLiteral("a\r\nb") << Edit([](QPlainTextEdit *area) { area->setPlainText(QStringLiteral("new\ntext\n")); })
        << QStringLiteral("new\r\ntext\r\n");
}

void TstEditor::editsChangeOnlyWhatWasEdited()
{
    QFETCH(QString, text);
    QFETCH(Edit, edit);
    QFETCH(QString, saved);

    TestEnv env;
    editorDialog editor;
    editor.setText(text);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    edit(textArea(&editor));
    // getText must match, and the saved bytes must be exactly its UTF-8.
    QCOMPARE(editor.getText(), saved);

    const QString path = env.home() + QStringLiteral("/saved.txt");
    QVERIFY(editor.writeFile(path));
    QCOMPARE(bytesOf(path), saved.toUtf8());
}

void TstEditor::findReplaceKeepsLineEnds()
{
    TestEnv env;
    editorDialog editor;
    // The last "cache" directly follows a line split into pieces, and longLine holds no "cache",
    // so every match is one of the five.
    const QString text = QStringLiteral("cache\rcache\r\ncache\ncache\u2029") + longLine(9000) + QStringLiteral("cache");
    editor.setText(text);
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fstring"))->setText(QStringLiteral("cache"));
        dialog->findChild<QLineEdit *>(QStringLiteral("rstring"))->setText(QStringLiteral("buffer"));
        QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2")), "click",
                                  Qt::QueuedConnection);
    }));
    editor.findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(editor.getText(), QString(text).replace(QStringLiteral("cache"), QStringLiteral("buffer")));
}

void TstEditor::findReplaceOnCharactersAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    // An empty saved value means the search finds nothing, and the bytes must come back unchanged.
    QTest::addColumn<QByteArray>("saved");  // empty: nothing found

    // The Latin-1 byte of "\u00a9" is shown as U+DCA9, the second half of the
    // pair that holds U+1F4A9.
    QTest::newRow("a byte that is not UTF-8, beside an emoji")
        << QByteArray("Fun \xf0\x9f\x92\xa9 pile\n\xa9 2024\n") << QString(QChar(0xdca9)) << QStringLiteral("\u00a9")
        << QByteArray("Fun \xf0\x9f\x92\xa9 pile\n\xc2\xa9 2024\n");
    QTest::newRow("half of an emoji is not found") << QByteArray("Fun \xf0\x9f\x92\xa9 pile\n")
                                                   << QString(QChar(0xdca9)) << QStringLiteral("x") << QByteArray();
    // Lines as the editor's own copy gives them, with LF.
    QTest::newRow("CR LF file, a break in Find and in Replace with")
        << QByteArray("<a>\r\n<b/>\r\n</a>\r\n") << QStringLiteral("<a>\n<b/>") << QStringLiteral("<a>\n<c/>\n<d/>")
        << QByteArray("<a>\r\n<c/>\r\n<d/>\r\n</a>\r\n");
    // CR LF in Find still matches the file's LF break, and the break put in is written as LF.
    QTest::newRow("LF file, CR LF pasted into Find") << QByteArray("one\ntwo\nthree\n") << QStringLiteral("one\r\ntwo")
                                                     << QStringLiteral("1\r\n2") << QByteArray("1\n2\nthree\n");
    // "b\nc" spans the LF, which goes with the match. Both put breaks take the first form, CR,
    // while the CR LF before d stays.
    QTest::newRow("mixed line ends: each found break keeps nothing, the put ones take the first's form")
        << QByteArray("a\rb\nc\r\nd") << QStringLiteral("b\nc") << QStringLiteral("x\ny")
        << QByteArray("a\rx\ry\r\nd");
    QTest::newRow("nothing found") << QByteArray("<a>\r\n</a>\r\n") << QStringLiteral("<b>") << QStringLiteral("<c>")
                                   << QByteArray();
}

void TstEditor::findReplaceOnCharactersAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(QByteArray, saved);

    TestEnv env;
    const QString path = env.home() + QStringLiteral("/copy.txt");
    QVERIFY(writeBytes(path, bytes));
    editorDialog editor;
    QVERIFY(editor.readFile(path));
    editor.show();
    QPlainTextEdit *area = textArea(&editor);
    // Typing and removing x leaves the cursor at 3 and an undo step, which the not-found branch
    // checks are untouched.
    placeCursor(area, 3);
    QTest::keyClick(area, Qt::Key_X);
    QTest::keyClick(area, Qt::Key_Backspace);
    ModalAnswerer answers;
    answers.expect(findAndReplace(find, replace));
    // The OK answers only the not-found box. When something is found, no box shows and seenBoxes
    // must be empty.
    answers.expect(ModalAnswerer::press(QMessageBox::Ok));
    editor.findChild<QPushButton *>(QStringLiteral("searchButton"))->click();

    QVERIFY(editor.writeFile(path));
    if (saved.isEmpty()) {
        // Said so, and the text, its cursor and its undo as they were.
        QCOMPARE(seenBoxes(answers), QStringList{QStringLiteral("information:  | \"") + find
                                                 + QStringLiteral("\" was not found. Nothing was replaced. [OK]")});
        QCOMPARE(bytesOf(path), bytes);
        QCOMPARE(area->textCursor().position(), 3);
        QVERIFY(area->document()->isUndoAvailable());
    } else {
        QCOMPARE(seenBoxes(answers), QStringList());
        QCOMPARE(bytesOf(path), saved);
    }
}

void TstEditor::breaksFollowEditsUndoAndRedo_data()
{
    QTest::addColumn<quint32>("seed");
    // 12 fixed seeds, so a failing row can be run again with the same edits.
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Random edits, undo and redo, each followed by a look at what Save would
// write: the editor's own record of its breaks against one kept here.
void TstEditor::breaksFollowEditsUndoAndRedo()
{
    QFETCH(quint32, seed);

    TestEnv env;
    QRandomGenerator random(seed);
    // The first line end is CR LF, which is why the expected file text below uses "\r\n" for typed
    // breaks.
    const QString text = QStringLiteral("ab\r\ncd\ref\u2029gh\n") + longLine(9000) + QStringLiteral("\nij\u2028kl\n\nmn\r")
                         + longLine(5000, QLatin1Char('y')) + QStringLiteral("\u2029end");
    editorDialog editor;
    editor.setText(text);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QPlainTextEdit *area = textArea(&editor);
    QTextDocument *document = area->document();

    const ShownText start = editorShownText(text);
    Model model{start.text, start.breaks};
    // The model as it was at each state of the document's undo stack.
    QMap<int, Model> states{{0, model}};
    const QStringList insertions{QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("p\nq"), QStringLiteral("\n\n")};
    int changes = 0;
    // Counting contentsChange tells whether an action changed the document. Backspace at 0 or
    // Delete at the end changes nothing and adds no undo step.
    connect(document, &QTextDocument::contentsChange, this, [&changes] { ++changes; });
    // After each edit: the model is the state the undo stack now stands at.
    const auto edited = [&] {
        // A new edit drops every state above the current undo count, as the document drops its
        // redo steps.
        const int undoSteps = document->availableUndoSteps();
        while (!states.isEmpty() && states.lastKey() > undoSteps)
            states.remove(states.lastKey());
        states.insert(undoSteps, model);
    };

    for (int step = 0; step < 250; ++step) {
        const int length = model.shown.size();
        const int at = random.bounded(length + 1);
        // The second end lies up to 12,000 away, clamped to the text, so selections often span
        // several pieces.
        const int other = qBound(0, at + random.bounded(-12000, 12000), length);
        // Kinds 0 and 1 undo, 2 redoes, and 3 to 7 edit. Kind 9 moves text when the range is not
        // empty; kind 8, and 9 with an empty range, paste "1\n2".
        const int kind = random.bounded(10);
        const int changesBefore = changes;
        QString done;
        if (kind == 0 || kind == 1) {
            area->undo();
            done = QStringLiteral("undo");
        } else if (kind == 2) {
            area->redo();
            done = QStringLiteral("redo");
        } else if (kind == 3) {
            const QString insertion = insertions.at(random.bounded(insertions.size()));
            QTextCursor cursor(document);
            cursor.setPosition(at);
            cursor.insertText(insertion);
            model.insert(at, insertion);
            done = QStringLiteral("insert at %1").arg(at);
        } else if (kind == 4) {
            placeCursor(area, qMax(at, other), qMin(at, other));
            QTest::keyClick(area, Qt::Key_Delete);
            // Delete removes the selection, or one character when there is none; at the very end
            // it removes nothing.
            if (at != other)
                model.remove(qMin(at, other), qMax(at, other));
            else if (at < length)
                model.remove(at, at + 1);
            done = QStringLiteral("delete %1-%2").arg(qMin(at, other)).arg(qMax(at, other));
        } else if (kind == 5) {
            placeCursor(area, at);
            QTest::keyClick(area, Qt::Key_Return);
            model.insert(at, QStringLiteral("\n"));
            done = QStringLiteral("return at %1").arg(at);
        } else if (kind == 6) {
            placeCursor(area, at);
            QTest::keyClick(area, Qt::Key_Backspace);
            if (at > 0)
                model.remove(at - 1, at);
            done = QStringLiteral("backspace at %1").arg(at);
        } else if (kind == 7) {
            placeCursor(area, qMax(at, other), qMin(at, other));
            QTest::keyClick(area, Qt::Key_Z);
            // Typing over an empty selection removes nothing and only puts in "z".
            model.remove(qMin(at, other), qMax(at, other));
            model.insert(qMin(at, other), QStringLiteral("z"));
            done = QStringLiteral("typed over %1-%2").arg(qMin(at, other)).arg(qMax(at, other));
        } else if (kind == 9 && at != other) {
            // Copied and pasted elsewhere, then removed where it was: what a drop
            // of text dragged within the editor does too.
            const int from = qMin(at, other), to = qMax(at, other);
            int target = random.bounded(length + 1);
            // A target inside the range moves to the end, so the paste never lands in the text
            // being moved.
            if (target >= from && target <= to)
                target = length;
            placeCursor(area, to, from);
            area->copy();
            // editorShownText splits the copied text as the editor would, and insert keeps those
            // piece breaks.
            const ShownText copied = editorShownText(model.copied(from, to));
            QCOMPARE(QApplication::clipboard()->text(), model.copied(from, to));
            placeCursor(area, target);
            area->paste();
            model.insert(target, copied.text, copied.breaks);
            // Recorded after the paste, because the paste and the removal are separate undo steps.
            edited();
            // A paste before the range shifts it right by the pasted length; one after it shifts
            // nothing.
            const int shift = target < from ? copied.text.size() : 0;
            placeCursor(area, to + shift, from + shift);
            QTest::keyClick(area, Qt::Key_Delete);
            model.remove(from + shift, to + shift);
            done = QStringLiteral("moved %1-%2 to %3").arg(from).arg(to).arg(target);
        } else {
            QApplication::clipboard()->setText(QStringLiteral("1\n2"));
            placeCursor(area, at);
            area->paste();
            model.insert(at, QStringLiteral("1\n2"));
            done = QStringLiteral("paste at %1").arg(at);
        }
        if (done == QLatin1String("undo") || done == QLatin1String("redo")) {
            // An undo or redo to a count never recorded fails here, naming the action.
            QVERIFY2(states.contains(document->availableUndoSteps()), qPrintable(done));
            model = states.value(document->availableUndoSteps());
        } else if (changes != changesBefore) {
            edited();
        }

        QString shown = document->toRawText();
        // toRawText shows block breaks as U+2029. Each becomes '\n' to match the model.
        shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        QVERIFY2(shown == model.shown, qPrintable(QStringLiteral("step %1, %2: the model went wrong").arg(step).arg(done)));
        QString raw = model.shown;
        raw.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        // Builds the expected file text from the model's breaks alone; the editor's getText must
        // match it after every step.
        const QString expected = editorFileText(raw, model.breaks, QStringLiteral("\r\n"));
        QVERIFY2(editor.getText() == expected, qPrintable(QStringLiteral("step %1, %2").arg(step).arg(done)));
    }
}

QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
