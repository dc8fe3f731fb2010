/*
 * Shows a device's Kodi log in a dialog by running the device shell's cat through adb and putting
 * the answer in a plain-text browser. showLog must run first: it stores the adb prefix and the log
 * folder that catCommand builds every later command from, then shows the current log. Swap toggles
 * between the current and former log names, reads again and drops any answer that a later Swap has
 * overtaken. Copy puts the last shown text on the clipboard and closes the dialog as accepted.
 */
#include "mainwindow/klogDialog.h"

#include "core/process.h"
#include "core/quoting.h"
#include "mainwindow/logviewerparts.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

QString shownLogText(const QByteArray &output)
{
    QByteArray bytes = output;
    // Every zero byte is dropped before the UTF-8 conversion, so the text after a crash's run of
    // zeros still reaches the viewer.
    bytes.replace(QByteArray(1, '\0'), QByteArray());
    return QString::fromUtf8(bytes);
}

QString shownLogTail(const QByteArray &tail, qint64 total)
{
    // A tail at least as long as the total is the whole log, so it is shown with no notice; for
    // example a total of 1000 bytes with a 1000-byte tail.
    if (total <= tail.size())
        return shownLogText(tail);
    // A cut tail usually starts inside a line, so everything up to and including the first newline
    // goes; a tail with no newline at all is kept whole.
    const int lineEnd = tail.indexOf('\n');
    const QByteArray lines = lineEnd < 0 ? tail : tail.mid(lineEnd + 1);
    // The second number is the size of the lines actually shown, which can be a little under the
    // read limit after the partial first line is cut.
    return QStringLiteral("[This log holds %1 bytes, too many to show: only its last %2 bytes are shown.]\n")
               .arg(total)
               .arg(lines.size())
        + shownLogText(lines);
}

// The answer is compared trimmed, so a trailing newline from cat does not stop a match, but a
// match has to be the whole answer: a log that merely contains the missing-file phrase is still
// shown.
QString swappedLogText(const QString &output, bool exitedOk, const QString &path)
{
    const QString answer = output.trimmed();
    const QString missing = QStringLiteral(": No such file or directory");
    // The device's own cat, or busybox's.
    if (!exitedOk || answer == QStringLiteral("cat: ") + path + missing
        || answer == QStringLiteral("cat: can't open '") + path + QLatin1Char('\'') + missing)
        return QString();
    return output;
}

klogDialog::klogDialog(QWidget *parent)
    : QDialog(parent)
{
    // The object names must match the slot names on_kswapButton_clicked and
    // on_kcopyButton_clicked, or connectSlotsByName below wires nothing; false asks for plain
    // tooltips.
    const LogViewerParts parts = buildLogViewer(
        this, {"klogfileName", "klogBrowser", "kcopyButton", "kswapButton", "kquitButton",
               "Switch between current and former logs.", false});
    klogfileName = parts.label;
    klogBrowser = parts.browser;
    kcopyButton = parts.copyButton;
    kswapButton = parts.swapButton;
    kquitButton = parts.quitButton;
    klogBrowser->setMinimumSize(570, 490);
    setWindowTitle(QStringLiteral("Logfile viewer"));
    setMinimumSize(615, 595);
    resize(615, 595);
    // Quit has no on_..._clicked slot, so it is connected by hand to reject.
    connect(kquitButton, &QPushButton::clicked, this, &QDialog::reject);
    // This runs after buildLogViewer has set the object names, which it needs to find the buttons.
    QMetaObject::connectSlotsByName(this);
}

klogDialog::~klogDialog() = default;

QString klogDialog::catCommand(const QString &fileName) const
{
    // folder ends with "/", so folder plus a file name is the log's full device path.
    return adbPrefix + QStringLiteral(" shell cat ") + vantrel::shellWord(folder + fileName);
}

void klogDialog::showLog(const QString &adb, const QString &logFolder)
{
    adbPrefix = adb;
    folder = logFolder;
    // The label is set before the read, which may wait on the device.
    klogfileName->setText(currentLogName);
    // Shown as it comes: a missing file shows the device's own message.
    qint64 total = 0;
    // total receives the log's full size, which shownLogTail compares with the tail's length to
    // decide whether to add the notice.
    const QByteArray tail = runProcessTail(catCommand(currentLogName), klogShownLimit, &total);
    shownText = shownLogTail(tail, total);
    klogBrowser->setPlainText(shownText);
}

void klogDialog::on_kswapButton_clicked()
{
    // showingCurrent starts true, so the first Swap asks for the former log.
    showingCurrent = !showingCurrent;
    const QString name = showingCurrent ? currentLogName : formerLogName;
    klogfileName->setText(name);
    // A Swap pressed while this one waits for the device asks for the other
    // log and is answered first: this answer would show under its name.
    const int swap = ++swapsStarted;
    bool exitedOk = false;
    qint64 total = 0;
    const QByteArray tail = runProcessTail(catCommand(name), klogShownLimit, &total, &exitedOk);
    const QString output = shownLogTail(tail, total);
    if (swap != swapsStarted)
        return;
    // Unlike showLog, a failed read here shows an empty browser rather than cat's message.
    shownText = swappedLogText(output, exitedOk, folder + name);
    klogBrowser->setPlainText(shownText);
}

void klogDialog::on_kcopyButton_clicked()
{
    // shownText is the text last put in the browser, so Copy copies exactly what is on screen.
    copyPlainText(shownText);
    accept();
}
