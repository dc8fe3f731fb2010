#pragma once
// The text area of the text editor: what it shows of a file's text, and the
// text its Save writes.
//
// The document of a plain-text widget turns every line end (LF, CR LF, a lone
// CR, U+2029) into the same paragraph break, and laying out one paragraph of a
// few megabytes holds the window for minutes. So a text is shown with each
// line end as a break and each longer line cut into pieces of at most
// editorPieceLength characters, and the form of every break is kept, one
// letter per break, in step with the user's edits, undo and redo: an untouched
// text comes back exactly as it was given, and an edit changes only what the
// user changed. A break the user types takes the form of the text's first line
// end, so that an edited file keeps its own line ends.
//
// A character that stands for a byte of the file (editorFileFromBytes) is
// marked in the document, so that Save writes that byte again in its place
// while the same character typed or pasted is written as typed.

#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>
#include <QVector>

// The longest piece of a line laid out as one paragraph.
constexpr int editorPieceLength = 4096;

// The form of one break of the shown text.
namespace editorbreak {
constexpr char lineFeed = 'n';
constexpr char carriageReturnLineFeed = 'w';
constexpr char carriageReturn = 'r';
constexpr char paragraphSeparator = 'p';  // U+2029
constexpr char frameStart = 'b';          // U+FDD0, which the document also takes for a break
constexpr char frameEnd = 'e';            // U+FDD1
constexpr char piece = 's';               // only shown: the line goes on
constexpr char typed = 't';               // entered or pasted in the editor
} // namespace editorbreak

struct ShownText {
    QString text;       // the breaks as "\n"
    QByteArray breaks;  // the form of each break, in order
    QVector<int> standIns;  // the positions of `standIns` in `text`
};

// `text` as the editor shows it; `standIns` are positions in `text`, in order.
ShownText editorShownText(const QString &text, const QVector<int> &standIns = {});

// What a typed break becomes in `text`: its first line end (LF, CR LF or a lone
// CR), or the platform's when it has none.
QString editorLineEnd(const QString &text);

// The text behind `shown` (the document's raw text: breaks as U+2029) with
// these breaks: every break in its own form, a piece break as nothing, a typed
// one as `typedBreak`. A line feed right after a lone carriage return would
// make one break of two, so one of them is written as CR LF: the typed one, or
// else the second.
QString editorFileText(const QString &shown, const QByteArray &breaks, const QString &typedBreak);

// The breaks of a typed text (CR LF, a lone CR, LF) as line feeds.
QString editorLineFeeds(const QString &text);

// A file's bytes as the editor's text, and back, so that every byte the user
// did not change goes back as it came. A UTF-8 byte-order mark is kept apart
// from the text; a zero byte is shown as U+2400, the symbol for null (as U+DC00
// when the file holds that symbol itself); a byte that is not part of UTF-8
// as the lone low surrogate U+DC00 + the byte, which no UTF-8 text decodes to
// and which the editor shows as the replacement character.
struct EditorFile {
    QString text;
    bool byteOrderMark = false;
    bool zeroAsSymbol = false;  // U+2400 stands for a zero byte
    QVector<int> standIns;      // where `text` holds a character for a byte, in order
};
EditorFile editorFileFromBytes(const QByteArray &bytes);
// `file.text` in the file's own form: its mark, and the byte of each stand-in;
// every other character as UTF-8, the symbol for null too.
QByteArray editorFileBytes(const EditorFile &file);

class EditorTextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit EditorTextArea(QWidget *parent = nullptr);

    // Replaces the whole content with `text`, whose characters at `standIns`
    // stand for bytes of the file.
    void load(const QString &text, const QVector<int> &standIns = {});
    // The loaded text with the user's edits: every break in its own form,
    // typed ones as editorLineEnd() of the loaded text. *standIns gets where
    // it holds the stand-ins that are left.
    QString text(QVector<int> *standIns = nullptr) const;
    QString loaded() const { return m_loaded; }

    // Replaces every occurrence of `find` with `replace` (literal,
    // case-sensitive), where a break in either stands for any break of the
    // text and one put in takes the form of a typed one. A match never takes
    // part of a character. An empty `find` puts `replace` before every
    // character and after the last. Returns how many it replaced; with none,
    // the text, its cursor and its undo stay as they were.
    int replaceAll(const QString &find, const QString &replace);

protected:
    // Copied, dragged and pasted text goes as the text it stands for: without
    // the breaks between pieces, and cut into pieces where it comes in.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Change {
        int at = 0;          // index of the first break
        QByteArray removed;  // the breaks it took away
        QByteArray added;    // and those it put there
    };

    void contentsChanged(int position, int charsRemoved, int charsAdded);
    // What the document holds, each break as U+2029, piece breaks included,
    // and where its marked stand-ins are.
    QString rawText(QVector<int> *standIns) const;
    // Sets the shown text, its stand-ins marked, as no edit.
    void showText(const ShownText &shown);
    // Text typed after a stand-in would take its mark.
    bool insertsMarked() const;
    int breaksBefore(int position) const;
    void record(const Change &change, int undoSteps);

    QString m_loaded;
    QString m_typedBreak;
    QByteArray m_breaks;
    bool m_marked = false;  // stand-ins were loaded
    // The forms of the breaks that the next change adds, when it is a paste.
    QByteArray m_pasted;
    // The changes of each command on the document's undo stack, by its index.
    QVector<QVector<Change>> m_commands;
    int m_undoSteps = 0;
    bool m_commandAdded = false;
    bool m_loading = false;
};
