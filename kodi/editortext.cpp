#include "kodi/editortext.h"

#include "core/platform.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Returns the form of the break at i, or 0 when there is none. For a CR followed by an LF it moves
// i onto the LF, so the caller's loop passes both characters. Example: in "a\r\nb", i=1 gives
// carriageReturnLineFeed and leaves i at 2.
char breakAt(const QString &text, int &i)
{
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r')) {
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
            return editorbreak::carriageReturnLineFeed;
        }
        return editorbreak::carriageReturn;
    }
    if (c == QLatin1Char('\n'))
        return editorbreak::lineFeed;
    if (c == QChar::ParagraphSeparator)
        return editorbreak::paragraphSeparator;
    if (c.unicode() == 0xfdd0)
        return editorbreak::frameStart;
    if (c.unicode() == 0xfdd1)
        return editorbreak::frameEnd;
    return 0;
}

// Where a line that grew past the piece length is cut: after a blank or the
// end of a tag in its second half, so that the cut looks like a wrap, else at
// the full length; never inside a surrogate pair.
int pieceEnd(const QStringRef &line)
{
    // `line` must hold editorPieceLength+1 characters because line.at(end) is read;
    // editorShownText passes exactly that many.
    int end = editorPieceLength;
    for (int i = editorPieceLength; i > editorPieceLength / 2; --i) {
        const QChar c = line.at(i - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('>')) {
            end = i;
            break;
        }
    }
    // When the cut would fall between a high and a low surrogate, it moves back one so the pair
    // stays whole at the start of the next piece.
    if (line.at(end - 1).isHighSurrogate() && line.at(end).isLowSurrogate())
        --end;
    return end;
}

// Marks text copied or dragged from this text area.
const QString draggedFormat = QStringLiteral("application/x-vantrel-editor-text");

// File writes each break back in its own form; Copied writes every real break as one LF and drops
// piece cuts, so a long line copies as one line.
enum class Form { File, Copied };

QString breakText(char form, Form as, const QString &typedBreak)
{
    if (as == Form::Copied)
        return form == editorbreak::piece ? QString() : QStringLiteral("\n");
    switch (form) {
    case editorbreak::lineFeed:
        return QStringLiteral("\n");
    case editorbreak::carriageReturnLineFeed:
        return QStringLiteral("\r\n");
    case editorbreak::carriageReturn:
        return QStringLiteral("\r");
    case editorbreak::paragraphSeparator:
        return QString(QChar::ParagraphSeparator);
    case editorbreak::frameStart:
        return QString(QChar(0xfdd0));
    case editorbreak::frameEnd:
        return QString(QChar(0xfdd1));
    case editorbreak::piece:
        return QString();
    default:
        return typedBreak;
    }
}

} // namespace

ShownText editorShownText(const QString &text, const QVector<int> &standIns)
{
    ShownText shown;
    // The extra room covers one line feed for each piece cut.
    shown.text.reserve(text.size() + text.size() / editorPieceLength + 1);
    int mark = 0;
    const auto append = [&](int from, int to) {
        for (; mark < standIns.size() && standIns.at(mark) < to; ++mark) {
            if (standIns.at(mark) >= from)
                shown.standIns.append(shown.text.size() + standIns.at(mark) - from);
        }
        shown.text += text.midRef(from, to - from);
    };
    int lineStart = 0;
    for (int i = 0; i < text.size(); ++i) {
        // `at` keeps the break's start, because breakAt moves i past a CRLF.
        const int at = i;
        if (const char form = breakAt(text, i)) {
            append(lineStart, at);
            shown.text += QLatin1Char('\n');
            shown.breaks += form;
            lineStart = i + 1;
        } else if (i - lineStart == editorPieceLength) {
            const int end = lineStart + pieceEnd(text.midRef(lineStart, editorPieceLength + 1));
            append(lineStart, end);
            shown.text += QLatin1Char('\n');
            shown.breaks += editorbreak::piece;
            lineStart = end;
        }
    }
    // The last line has no break after it and may be empty.
    append(lineStart, text.size());
    return shown;
}

QString editorLineEnd(const QString &text)
{
    // The first line end in the text decides how typed breaks are written; a text with none uses
    // vantrel::lineEnd(). Example: in "a\rb\nc" the CR at 1 comes before the LF at 3 and is not
    // directly followed by it, so the result is "\r".
    const int lineFeed = text.indexOf(QLatin1Char('\n'));
    const int carriageReturn = text.indexOf(QLatin1Char('\r'));
    if (carriageReturn >= 0 && (lineFeed < 0 || carriageReturn < lineFeed))
        return carriageReturn + 1 == lineFeed ? QStringLiteral("\r\n") : QStringLiteral("\r");
    return lineFeed >= 0 ? QStringLiteral("\n") : vantrel::lineEnd();
}

namespace {
// marksIn: positions in `shown`, in order; *marksOut gets them in the text made.
QString textOf(const QString &shown, const QByteArray &breaks, Form as, const QString &typedBreak = QString(),
               const QVector<int> *marksIn = nullptr, QVector<int> *marksOut = nullptr)
{
    // In `shown` each U+2029 is one break and matches the next entry of `breaks`; breaks past the
    // end of `breaks` count as typed.
    QString text;
    text.reserve(shown.size() + breaks.size());
    int mark = 0;
    const auto append = [&](int from, int to) {
        for (; marksIn && mark < marksIn->size() && marksIn->at(mark) < to; ++mark) {
            if (marksIn->at(mark) >= from)
                marksOut->append(text.size() + marksIn->at(mark) - from);
        }
        text += shown.midRef(from, to - from);
    };
    // The text so far ends in a lone CR, and whether that break was typed.
    bool afterCarriageReturn = false;
    bool carriageReturnTyped = false;
    int from = 0;
    int index = 0;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != QChar::ParagraphSeparator)
            continue;
        // Any character between two breaks means the text no longer ends in a lone CR.
        if (i > from)
            afterCarriageReturn = false;
        append(from, i);
        const char form = index < breaks.size() ? breaks.at(index) : editorbreak::typed;
        QString written = breakText(form, as, typedBreak);
        // An LF written straight after a lone CR would be read back as a single CRLF break and
        // lose a line. If the CR was typed and this break came from the file, an LF finishes the
        // typed CR as CRLF; otherwise this break is written as CRLF. Example: file breaks CR then
        // LF, with the line between them deleted, become "\r\r\n".
        if (as == Form::File && afterCarriageReturn && written.startsWith(QLatin1Char('\n'))) {
            if (carriageReturnTyped && form != editorbreak::typed)
                text += QLatin1Char('\n');
            else
                written.prepend(QLatin1Char('\r'));
        }
        text += written;
        // A piece writes nothing and leaves the state of the break before it as it was.
        if (!written.isEmpty()) {
            afterCarriageReturn = written.endsWith(QLatin1Char('\r'));
            carriageReturnTyped = form == editorbreak::typed;
        }
        ++index;
        from = i + 1;
    }
    append(from, shown.size());
    return text;
}

} // namespace

QString editorFileText(const QString &shown, const QByteArray &breaks, const QString &typedBreak)
{
    return textOf(shown, breaks, Form::File, typedBreak);
}

QString editorLineFeeds(const QString &text)
{
    QString lineFeeds = text;
    // CRLF is replaced first so that it becomes one LF, not two.
    lineFeeds.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lineFeeds.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lineFeeds;
}

namespace {
constexpr ushort nullSymbol = 0x2400;
// Marks a character of the document that stands for a byte of the file.
constexpr int standInProperty = QTextFormat::UserProperty + 1;
// A byte b that is not valid UTF-8 shows as escapeBase+b, a lone low surrogate. Decoded UTF-8
// never yields one, because utf8Sequence rejects surrogates.
constexpr ushort escapeBase = 0xdc00;
const QByteArray byteOrderMark("\xef\xbb\xbf");

// The length of the UTF-8 sequence at p[0] and its code point; 0 when the
// bytes there are not one (overlong forms and surrogates included).
int utf8Sequence(const uchar *p, int left, uint *codePoint)
{
    const uchar b = p[0];
    int length = 0;
    // The limits follow the UTF-8 well-formed table: after E0 the second byte starts at A0 (no
    // overlong forms), after ED it stops at 9F (no surrogates), after F0 it starts at 90, and
    // after F4 it stops at 8F (nothing past U+10FFFF).
    uchar low = 0x80, high = 0xbf;
    uint value = 0;
    if (b >= 0xc2 && b <= 0xdf) {
        length = 2;
        value = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
        length = 3;
        value = b & 0x0f;
        if (b == 0xe0)
            low = 0xa0;
        else if (b == 0xed)
            high = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        length = 4;
        value = b & 0x07;
        if (b == 0xf0)
            low = 0x90;
        else if (b == 0xf4)
            high = 0x8f;
    }
    if (length == 0 || length > left)
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar c = p[k];
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
            return 0;
        value = (value << 6) | (c & 0x3f);
    }
    *codePoint = value;
    return length;
}
} // namespace

EditorFile editorFileFromBytes(const QByteArray &bytes)
{
    EditorFile file;
    // The byte-order mark is left out of the text and remembered, and editorFileBytes writes it
    // back.
    file.byteOrderMark = bytes.startsWith(byteOrderMark);
    const QByteArray body = QByteArray::fromRawData(bytes.constData() + (file.byteOrderMark ? 3 : 0),
                                                    bytes.size() - (file.byteOrderMark ? 3 : 0));
    const bool zeros = body.contains('\0');
    if (!zeros) {
        // Most files are plain UTF-8, which the fast decoder takes as it is
        // (it would drop a second mark at the start and replace bad bytes).
        QString text = QString::fromUtf8(body.constData(), body.size());
        // The round trip shows whether the decoder kept every byte; any difference sends the file
        // to the byte-by-byte loop below.
        if (text.toUtf8() == body) {
            file.text = text;
            return file;
        }
    }
    // Zeros show as nullSymbol only when the body has zeros and does not already hold the tested
    // sequence; otherwise they take escapeBase, like other bytes that are not valid UTF-8.
    file.zeroAsSymbol = zeros && !body.contains("\xe2\x90\x80");
    const auto *p = reinterpret_cast<const uchar *>(body.constData());
    const int size = body.size();
    file.text.reserve(size);
    for (int i = 0; i < size;) {
        const uchar b = p[i];
        uint codePoint = 0;
        if (b == 0) {
            file.standIns.append(file.text.size());
            file.text += QChar(file.zeroAsSymbol ? nullSymbol : escapeBase);
            ++i;
        } else if (b < 0x80) {
            file.text += QLatin1Char(char(b));
            ++i;
        } else if (const int length = utf8Sequence(p + i, size - i, &codePoint)) {
            // Code points above U+FFFF take a surrogate pair, as QString stores UTF-16.
            if (QChar::requiresSurrogates(codePoint)) {
                file.text += QChar(QChar::highSurrogate(codePoint));
                file.text += QChar(QChar::lowSurrogate(codePoint));
            } else {
                file.text += QChar(ushort(codePoint));
            }
            i += length;
        } else {
            // Example: a lone byte 0xff becomes U+DCFF, and its position goes into standIns.
            file.standIns.append(file.text.size());
            file.text += QChar(ushort(escapeBase + b));
            ++i;
        }
    }
    return file;
}

namespace {
bool isStandIn(QChar c)
{
    const ushort u = c.unicode();
    // Covers nullSymbol and escapeBase through escapeBase+0xff, including escapeBase itself for a
    // zero byte.
    return u == nullSymbol || (u >= escapeBase && u <= escapeBase + 0xff);
}
} // namespace

QByteArray editorFileBytes(const EditorFile &file)
{
    const QString &text = file.text;
    QByteArray bytes;
    if (file.byteOrderMark)
        bytes += byteOrderMark;
    int from = 0;
    for (const int at : file.standIns) {
        if (at < from || at >= text.size() || !isStandIn(text.at(at)))
            continue;
        const ushort u = text.at(at).unicode();
        bytes += text.midRef(from, at - from).toUtf8();
        // nullSymbol gives a zero byte; U+DC00 through U+DCFF give bytes 0 through 255.
        bytes += char(u == nullSymbol ? 0 : u - escapeBase);
        from = at + 1;
    }
    bytes += text.midRef(from).toUtf8();
    return bytes;
}

EditorTextArea::EditorTextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // contentsChange drives the tracking of break forms; undoCommandAdded lets contentsChanged
    // tell a new edit from an undo or redo.
    connect(document(), &QTextDocument::contentsChange, this, &EditorTextArea::contentsChanged);
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { m_commandAdded = true; });
}

void EditorTextArea::showText(const ShownText &shown)
{
    // m_loading makes contentsChanged ignore the load and the marking, which are not edits.
    m_loading = true;
    setPlainText(shown.text);
    m_marked = !shown.standIns.isEmpty();
    if (m_marked) {
        QTextDocument *doc = document();
        // Marking runs with undo off, so the load leaves no step that would undo back to unmarked
        // text.
        doc->setUndoRedoEnabled(false);
        QTextCharFormat mark;
        mark.setProperty(standInProperty, true);
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        const QVector<int> &at = shown.standIns;
        for (int i = 0; i < at.size();) {
            int last = i;
            while (last + 1 < at.size() && at.at(last + 1) == at.at(last) + 1)
                ++last;
            cursor.setPosition(at.at(i));
            cursor.setPosition(at.at(last) + 1, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(mark);
            i = last + 1;
        }
        cursor.endEditBlock();
        doc->setUndoRedoEnabled(true);
    }
    m_loading = false;
}

void EditorTextArea::load(const QString &text, const QVector<int> &standIns)
{
    // Every piece of tracking starts over here: the break forms come from the shown text, pasted
    // forms and recorded commands are cleared, and m_undoSteps is taken from the document so the
    // next change is measured from this point.
    const ShownText shown = editorShownText(text, standIns);
    showText(shown);
    m_loaded = text;
    m_typedBreak = editorLineEnd(text);
    m_breaks = shown.breaks;
    m_pasted.clear();
    m_commands.clear();
    m_undoSteps = document()->availableUndoSteps();
    m_commandAdded = false;
}

QString EditorTextArea::rawText(QVector<int> *standIns) const
{
    // Raw text keeps each block boundary as U+2029 at its document position, so fragment positions
    // index it directly.
    const QString raw = document()->toRawText();
    if (!standIns || !m_marked)
        return raw;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().hasProperty(standInProperty))
                continue;
            for (int at = fragment.position(); at < fragment.position() + fragment.length(); ++at) {
                if (at < raw.size() && isStandIn(raw.at(at)))
                    standIns->append(at);
            }
        }
    }
    return raw;
}

QString EditorTextArea::text(QVector<int> *standIns) const
{
    QVector<int> marks;
    const QString raw = rawText(standIns ? &marks : nullptr);
    return textOf(raw, m_breaks, Form::File, m_typedBreak, &marks, standIns);
}

namespace {
bool splitsPair(const QString &text, int at)
{
    return at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate();
}
} // namespace

int EditorTextArea::replaceAll(const QString &find, const QString &replace)
{
    if (find.isEmpty() && replace.isEmpty())
        return 0;
    // The text as the user reads it: one line feed for each break, none
    // between pieces; the form of each break and the stand-ins beside it.
    QVector<int> rawMarks;
    const QString raw = rawText(&rawMarks);
    QString lines;
    lines.reserve(raw.size());
    QByteArray forms;
    QVector<int> marks;
    int mark = 0;
    int index = 0;
    // Running to raw.size() handles the last line, even an empty one. Piece cuts add no line feed,
    // so a long line is searched whole and a match may cross a cut.
    for (int from = 0; from <= raw.size();) {
        int end = raw.indexOf(QChar::ParagraphSeparator, from);
        if (end < 0)
            end = raw.size();
        for (; mark < rawMarks.size() && rawMarks.at(mark) < end; ++mark)
            marks.append(lines.size() + rawMarks.at(mark) - from);
        lines += raw.midRef(from, end - from);
        if (end < raw.size()) {
            const char form = index < m_breaks.size() ? m_breaks.at(index) : editorbreak::typed;
            ++index;
            if (form != editorbreak::piece) {
                lines += QLatin1Char('\n');
                forms += form;
            }
        }
        from = end + 1;
    }

    // Both strings use LF only, so a find containing CRLF matches a break of any form.
    const QString found = editorLineFeeds(find);
    const QString put = editorLineFeeds(replace);
    const int putBreaks = put.count(QLatin1Char('\n'));
    QString result;
    QByteArray resultForms;
    QVector<int> resultMarks;
    int form = 0;
    mark = 0;
    int kept = 0;  // lines up to here are in the result or replaced
    const auto keep = [&](int to) {
        for (; mark < marks.size() && marks.at(mark) < to; ++mark)
            resultMarks.append(result.size() + marks.at(mark) - kept);
        const QStringRef part = lines.midRef(kept, to - kept);
        const int breaks = part.count(QLatin1Char('\n'));
        resultForms += forms.mid(form, breaks);
        form += breaks;
        result += part;
        kept = to;
    };
    // The lines from `kept` to `to` go, with their breaks and stand-ins.
    const auto putIn = [&](int to) {
        while (mark < marks.size() && marks.at(mark) < to)
            ++mark;
        form += lines.midRef(kept, to - kept).count(QLatin1Char('\n'));
        kept = to;
        result += put;
        // Every break the replacement brings in is written as a typed one.
        resultForms += QByteArray(putBreaks, editorbreak::typed);
    };
    int count = 0;
    // An empty find inserts the replacement at every position, except inside a surrogate pair.
    // Example: "ab" with "-" gives "-a-b-" and a count of 3.
    if (found.isEmpty()) {
        for (int at = 0; at <= lines.size(); ++at) {
            if (splitsPair(lines, at))
                continue;
            keep(at);
            putIn(at);
            ++count;
        }
    } else {
        // A match whose edge would split a surrogate pair is passed over, and the search resumes
        // one character later. After a match the search resumes at its end, so matches never
        // overlap: "aaa" with the find "aa" has one.
        for (int at = lines.indexOf(found); at >= 0; at = lines.indexOf(found, at)) {
            const int end = at + found.size();
            if (splitsPair(lines, at) || splitsPair(lines, end)) {
                ++at;
                continue;
            }
            keep(at);
            putIn(end);
            ++count;
            at = end;
        }
    }
    // With no match, the document, its break forms and its undo history stay as they were.
    if (count == 0)
        return 0;
    keep(lines.size());

    // textOf expects U+2029 for breaks, as raw document text has them.
    result.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    QVector<int> standIns;
    const QString text = textOf(result, resultForms, Form::File, m_typedBreak, &resultMarks, &standIns);
    // Breaks typed later keep the form they had.
    const QString typedBreak = m_typedBreak;
    load(text, standIns);
    m_typedBreak = typedBreak;
    return count;
}

bool EditorTextArea::insertsMarked() const
{
    return m_marked && textCursor().charFormat().hasProperty(standInProperty);
}

QMimeData *EditorTextArea::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    // The selection with its breaks as U+2029 and every other character as it is.
    const QString shown = cursor.selectedText();
    // The block number of the selection start is the index of the first break inside the
    // selection.
    const QByteArray breaks =
        m_breaks.mid(breaksBefore(cursor.selectionStart()), shown.count(QChar::ParagraphSeparator));
    auto *data = new QMimeData;
    data->setText(textOf(shown, breaks, Form::Copied));
    // The widget's address tells a later drop whether the drag started in this same text area.
    data->setData(draggedFormat, QByteArray::number(quintptr(this)));
    return data;
}

void EditorTextArea::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    // The pasted text goes through editorShownText, so its line ends become LFs and long lines are
    // cut into pieces. m_pasted then tells contentsChanged the forms of the breaks that this
    // insertion adds.
    const ShownText shown = editorShownText(source->text());
    if (shown.text.isEmpty())
        return;
    // Its line ends count as typed ones.
    m_pasted = shown.breaks;
    for (char &form : m_pasted) {
        if (form != editorbreak::piece)
            form = editorbreak::typed;
    }
    if (insertsMarked()) {
        // Pasted, a stand-in's character is text.
        QTextCursor cursor = textCursor();
        QTextCharFormat plain = cursor.charFormat();
        plain.clearProperty(standInProperty);
        cursor.insertText(shown.text, plain);
        setTextCursor(cursor);
    } else {
        insertPlainText(shown.text);
    }
    ensureCursorVisible();
}

void EditorTextArea::dropEvent(QDropEvent *event)
{
    // A move within the text is one edit at two places, whose breaks in between
    // could not be told from new ones: it is done as a copy to the target, then
    // the removal of the text where it was.
    QTextCursor dragged = textCursor();
    const bool fromHere = event->mimeData()->data(draggedFormat) == QByteArray::number(quintptr(this));
    if (fromHere && event->dropAction() == Qt::MoveAction && dragged.hasSelection()) {
        const int target = cursorForPosition(event->pos()).position();
        // A drop inside the dragged selection is left to the default handling.
        if (target < dragged.selectionStart() || target > dragged.selectionEnd()) {
            event->setDropAction(Qt::CopyAction);
            QPlainTextEdit::dropEvent(event);
            // `dragged` follows its selection through the insertion, so it removes the original
            // text wherever the copy landed.
            dragged.removeSelectedText();
            return;
        }
    }
    QPlainTextEdit::dropEvent(event);
}

void EditorTextArea::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would put U+2028 into the text, which a file may hold as a
    // character of its own: typed, it is a line end.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        insertPlainText(QStringLiteral("\n"));
        ensureCursorVisible();
        return;
    }
    const QString typed = event->text();
    // Only printable characters and tab are handled here; Enter, Backspace and other keys take the
    // default path.
    if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\t')) && insertsMarked()) {
        // Typed next to a stand-in, a character would take its mark.
        QTextCursor cursor = textCursor();
        QTextCharFormat plain = cursor.charFormat();
        plain.clearProperty(standInProperty);
        cursor.insertText(typed, plain);
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

int EditorTextArea::breaksBefore(int position) const
{
    // Each block boundary is one break, so the block number at a position is the count of breaks
    // before it. The position is clamped to the last valid one because position+charsAdded can
    // reach the end.
    const int last = document()->characterCount() - 1;
    return document()->findBlock(qBound(0, position, last)).blockNumber();
}

void EditorTextArea::contentsChanged(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    if (m_loading)
        return;
    QTextDocument *doc = document();
    // Undo and redo move along the stack and add no command to it. (The
    // document's count of redo steps is one short, so it is not used.)
    const int undoSteps = doc->availableUndoSteps();
    // An undo leaves fewer steps without adding a command. The changes of each undone command are
    // reversed, newest first, which puts the removed forms back in place of the added ones.
    if (undoSteps < m_undoSteps && !m_commandAdded && doc->isRedoAvailable()) {
        for (int c = qMin(m_undoSteps, m_commands.size()) - 1; c >= undoSteps; --c) {
            const QVector<Change> &changes = m_commands.at(c);
            for (int i = changes.size() - 1; i >= 0; --i)
                m_breaks.replace(changes.at(i).at, changes.at(i).added.size(), changes.at(i).removed);
        }
    } else if (undoSteps > m_undoSteps && !m_commandAdded) {
        // A redo replays the recorded changes of the commands it restores, in their order.
        for (int c = m_undoSteps; c < qMin(undoSteps, m_commands.size()); ++c) {
            for (const Change &change : m_commands.at(c))
                m_breaks.replace(change.at, change.removed.size(), change.added);
        }
    } else {
        // A new edit: the breaks before `position` stay, those it removed go,
        // and those in what it put there are typed or pasted.
        Change change;
        change.at = breaksBefore(position);
        const int added = breaksBefore(position + charsAdded) - change.at;
        // The breaks now present are the kept old ones plus the added ones. Example: with 5 forms
        // and 6 breaks after an edit that added 2, 4 were kept and 1 was removed.
        const int removed = m_breaks.size() - (doc->blockCount() - 1 - added);
        if (removed >= 0 && change.at + removed <= m_breaks.size()) {
            change.removed = m_breaks.mid(change.at, removed);
            // The pasted forms apply only when their count matches the breaks that were added.
            change.added = m_pasted.size() == added ? m_pasted : QByteArray(added, editorbreak::typed);
            m_breaks.replace(change.at, removed, change.added);
            record(change, undoSteps);
        }
    }
    // Pasted forms serve only the change that follows the paste.
    m_pasted.clear();
    m_undoSteps = undoSteps;
    m_commandAdded = false;
    // Never more or fewer forms than breaks.
    const int breaks = doc->blockCount() - 1;
    if (m_breaks.size() != breaks) {
        qWarning("editor: lost track of its line ends");
        // When the forms and the breaks disagree, all forms are reset to typed so that their count
        // matches the breaks again.
        m_breaks = QByteArray(breaks, editorbreak::typed);
    }
}

void EditorTextArea::record(const Change &change, int undoSteps)
{
    if (undoSteps == 0 || undoSteps < m_undoSteps) {
        // Nothing to undo it with, or the stack was cleared.
        m_commands.clear();
        if (undoSteps == 0)
            return;
    }
    // What could be redone is gone; the change belongs to the newest command.
    m_commands.resize(qMin(m_commands.size(), m_undoSteps));
    m_commands.resize(undoSteps);
    m_commands[undoSteps - 1].append(change);
}
