// The text editor on big files: the time from reading the local copy until
// the editor is shown and painted, and of one Find/Replace through its Search
// button, for 1 MB and 5 MB in many lines and in one line, and for 1 MB saved
// as UTF-16 (a zero byte in every other place, each a stand-in of its own), as
// a ratio to a bare plain-text widget holding the same text (shown, and the
// same replacement set as its text). A bare widget needs minutes for the 5 MB line.
// Run: bench_editor
#include "kodi/editordialog.h"
#include "kodi/editortext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

const QString plainFind = QStringLiteral("value");
const QString plainReplace = QStringLiteral("level");
// What is found and put in: the words as the editor shows the file's text.
QString find = plainFind;
QString replace = plainReplace;

// ASCII text saved as UTF-16 (little-endian), as the editor shows it: each
// character followed by the symbol that stands for its zero byte.
QString asUtf16Shown(const QString &text)
{
    QString shown;
    shown.reserve(text.size() * 2);
    for (const QChar c : text)
        shown += QString(c) + QChar(0x2400);
    return shown;
}

// Settings-file lines of about 60 characters, joined by line feeds or not at all.
QString sample(int bytes, bool oneLine)
{
    QString text;
    text.reserve(bytes + 100);
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral("<setting id=\"s%1\" value=\"%2\">on</setting>").arg(i).arg(i * 7);
        if (!oneLine)
            text += QLatin1Char('\n');
    }
    return text;
}

void paint(QWidget *widget)
{
    QApplication::processEvents();
    widget->repaint();
    QApplication::processEvents();
}

struct Times {
    double shown = 0;
    double replaced = 0;
};

Times editorTimes(const QString &path)
{
    Times times;
    QElapsedTimer clock;
    clock.start();
    editorDialog editor;
    editor.readFile(path);
    editor.show();
    paint(&editor);
    times.shown = clock.nsecsElapsed() / 1e6;

    // The Search button's question, answered as soon as it is up.
    QTimer::singleShot(0, [] {
        QWidget *search = QApplication::activeModalWidget();
        search->findChild<QLineEdit *>(QStringLiteral("fstring"))->setText(find);
        search->findChild<QLineEdit *>(QStringLiteral("rstring"))->setText(replace);
        search->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    });
    clock.restart();
    editor.findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
    paint(&editor);
    times.replaced = clock.nsecsElapsed() / 1e6;
    return times;
}

Times bareTimes(const QString &text)
{
    Times times;
    QElapsedTimer clock;
    clock.start();
    QPlainTextEdit bare;
    bare.resize(580, 610);
    bare.setPlainText(text);
    bare.show();
    paint(&bare);
    times.shown = clock.nsecsElapsed() / 1e6;

    clock.restart();
    bare.setPlainText(bare.toPlainText().replace(find, replace));
    paint(&bare);
    times.replaced = clock.nsecsElapsed() / 1e6;
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;

    out << "case                 editor shown  bare shown   ratio | editor F/R   bare F/R   ratio\n";
    struct Case {
        int megabytes;
        bool oneLine;
        bool utf16;
    };
    for (const Case &c : {Case{1, false, false}, Case{1, true, false}, Case{5, false, false}, Case{5, true, false},
                          Case{1, false, true}}) {
        const QString text = sample(c.megabytes * 1000 * 1000 / (c.utf16 ? 2 : 1), c.oneLine);
        const QByteArray bytes = c.utf16 ? QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                                         : text.toUtf8();
        const QString path = dir.path() + QStringLiteral("/sample.xml");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
            return 1;
        file.close();

        find = c.utf16 ? asUtf16Shown(plainFind) : plainFind;
        replace = c.utf16 ? asUtf16Shown(plainReplace) : plainReplace;
        const Times editor = editorTimes(path);
        // The bare widget holds what the editor shows.
        const Times bare = bareTimes(c.utf16 ? editorFileFromBytes(bytes).text : text);
        const QString name = QStringLiteral("%1 MB %2").arg(c.megabytes).arg(
            c.utf16 ? "in UTF-16" : c.oneLine ? "in one line " : "in lines    ");
        out << name.leftJustified(20) << QStringLiteral("%1 ms").arg(editor.shown, 9, 'f', 0)
            << QStringLiteral("%1 ms").arg(bare.shown, 10, 'f', 0)
            << QStringLiteral("%1").arg(editor.shown / bare.shown, 8, 'f', 3) << " |"
            << QStringLiteral("%1 ms").arg(editor.replaced, 9, 'f', 0)
            << QStringLiteral("%1 ms").arg(bare.replaced, 9, 'f', 0)
            << QStringLiteral("%1").arg(editor.replaced / bare.replaced, 8, 'f', 3) << "\n";
        out.flush();
    }
    return 0;
}
