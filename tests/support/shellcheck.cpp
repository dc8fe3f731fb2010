/*
 * Runs printf under /bin/sh -c with the command text after it, so the shell splits, expands and
 * unquotes the text and printf writes each resulting word followed by a NUL byte. The sentinel
 * goes first, so the output always has a first word to check. shellRoundTrip() joins the words
 * with blanks.
 */
#include "shellcheck.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {
// Leads the printed words so that an empty command line still prints something
// that is not a word of its own.
const QByteArray sentinel = "vantrel-shellcheck";
} // namespace

QStringList shellWords(const QString &commandText)
{
    QTemporaryDir scratch;
    QProcess sh;
    sh.setWorkingDirectory(scratch.path());
    sh.setProcessChannelMode(QProcess::SeparateChannels);
    sh.start("/bin/sh", {"-c", "printf '%s\\0' " + QString::fromLatin1(sentinel) + ' ' + commandText});
    sh.closeWriteChannel();
    if (!sh.waitForFinished(10000)) {
        sh.kill();
        sh.waitForFinished();
        qWarning("shellWords: /bin/sh did not finish for: %s", qPrintable(commandText));
        return {};
    }
    const QByteArray err = sh.readAllStandardError();
    // A failing exit or output on stderr only warns; the words printed are still returned.
    if (sh.exitCode() != 0 || !err.isEmpty()) {
        qWarning("shellWords: /bin/sh exit %d for: %s\n%s", sh.exitCode(), qPrintable(commandText),
                 err.constData());
    }

    // Output "s\0a\0" splits into {"s", "a", ""}: the sentinel comes off the front and the empty
    // piece off the back.
    QList<QByteArray> parts = sh.readAllStandardOutput().split('\0');
    if (parts.isEmpty() || parts.first() != sentinel) {
        qWarning("shellWords: unexpected output for: %s", qPrintable(commandText));
        return {};
    }
    parts.removeFirst();
    parts.removeLast();  // what follows the final NUL
    QStringList words;
    for (const QByteArray &part : parts)
        words << QString::fromUtf8(part);
    return words;
}

QString shellRoundTrip(const QString &word)
{
    return shellWords(word).join(' ');
}
