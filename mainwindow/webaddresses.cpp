/*
 * Builds the update and web addresses from two host strings and reads version replies under a size
 * cap. limitVersionReply keeps per-reply state in three dynamic properties on the QNetworkReply,
 * filling them through keepVersionBytes on each readyRead and aborting once enough has arrived.
 * versionRequestFailed and versionReplyText read the same properties after the reply finishes, so
 * limitVersionReply must be attached before data is delivered. The label and message box helpers
 * force plain text.
 */
#include "mainwindow/webaddresses.h"

#include "core/process.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

namespace vantrel {

namespace {
// Read on each URL call, so setHostsForTesting affects every address built after it.
QString updateHost = QStringLiteral(VANTREL_UPDATE_HOST);
QString webHost = QStringLiteral(VANTREL_WEB_HOST);

// Property names on the reply: bytes kept so far, blank bytes skipped, and whether the transfer
// was cut.
const char replyBody[] = "vantrelVersionBody";
const char replySkipped[] = "vantrelVersionSkipped";
const char replyCut[] = "vantrelVersionCut";
} // namespace

void setHostsForTesting(const QString &update, const QString &web)
{
    if (!update.isEmpty())
        updateHost = update;
    if (!web.isEmpty())
        webHost = web;
}

QString startupVersionUrl()
{
    return QStringLiteral("http://") + updateHost + QStringLiteral("/version.txt");
}

QString preferencesVersionUrl()
{
    return QStringLiteral("https://") + updateHost + QStringLiteral("/version.txt");
}

QString webSiteUrl()
{
    return QStringLiteral("https://") + webHost + QStringLiteral("/");
}

QString aboutLinkUrl()
{
    return QStringLiteral("http://") + webHost + QStringLiteral("/");
}

QString changelogUrl()
{
    return QStringLiteral("https://") + webHost + QStringLiteral("/changelog.txt");
}

QString kodiDownloadUrl()
{
    return QStringLiteral("https://") + webHost + QStringLiteral("/download");
}

QString serverVersionText(const QByteArray &body)
{
    // Trimmed first: blank lines before the text are no part of it.
    return decodeOutput(body).trimmed().left(versionTextLimit);
}

bool isVersionText(const QString &serverVersion)
{
    static const QRegularExpression notInAVersion(QStringLiteral("[<>\\r\\n]"));
    return !serverVersion.isEmpty() && !serverVersion.contains(notInAVersion);
}

bool isFinalReply(const QNetworkReply *reply)
{
    // A reply without an HTTP status gives 0 and counts as final; 301 gives false, 404 true.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status < 300 || status >= 400;
}

QString newVersionMessage(const QString &serverVersion)
{
    return QStringLiteral("vantrel version ") + serverVersion + QStringLiteral(" is ready. Download?");
}

bool keepVersionBytes(QByteArray &kept, qint64 &skipped, const QByteArray &chunk)
{
    int start = 0;
    // Leading blanks are dropped only while nothing is kept, so a chunk of only blanks leaves kept
    // empty and the next chunk skips again.
    if (kept.isEmpty()) {
        static const QByteArray blanks(" \t\n\r\v\f");
        while (start < chunk.size() && blanks.contains(chunk.at(start)))
            ++start;
        skipped += start;
    }
    // Keeps at most versionBodyLimit + 1, 129 bytes in all; the extra byte marks overflow. With
    // 120 kept, a 50-byte chunk adds 9 and the function returns true.
    kept += chunk.mid(start, versionBodyLimit + 1 - kept.size());
    return kept.size() > versionBodyLimit || skipped > versionBlankLimit;
}

void limitVersionReply(QNetworkReply *reply)
{
    // The network layer stops fetching while this much waits unread.
    reply->setReadBufferSize(versionBodyLimit + 1);
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply] {
        if (reply->property(replyCut).toBool())
            return;
        // An error page is dropped as it comes: the failure is the answer.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
            // Read and thrown away: with the small read buffer, unread bytes would hold up the
            // transfer and its finished signal.
            reply->read(reply->bytesAvailable());
            return;
        }
        QByteArray kept = reply->property(replyBody).toByteArray();
        qint64 skipped = reply->property(replySkipped).toLongLong();
        const bool enough = keepVersionBytes(kept, skipped, reply->read(reply->bytesAvailable()));
        reply->setProperty(replyBody, kept);
        reply->setProperty(replySkipped, skipped);
        if (enough) {
            reply->setProperty(replyCut, true);
            // From the event loop, so that the finished handler does not run
            // inside the delivery of this data.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
}

bool versionRequestFailed(const QNetworkReply *reply)
{
    // The abort after a cut sets an error, which the cut flag excuses.
    return reply->error() != QNetworkReply::NoError && !reply->property(replyCut).toBool();
}

QString versionReplyText(QNetworkReply *reply)
{
    QByteArray kept = reply->property(replyBody).toByteArray();
    // A reply that was not cut may end with bytes no readyRead took; they go through the same
    // keeping rules.
    if (!reply->property(replyCut).toBool()) {
        qint64 skipped = reply->property(replySkipped).toLongLong();
        keepVersionBytes(kept, skipped, reply->read(reply->bytesAvailable()));
    }
    // left drops the 129th byte, which was kept only to detect overflow.
    return serverVersionText(kept.left(versionBodyLimit));
}

QLabel *newVersionLabel(const QString &serverVersion, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(newVersionMessage(serverVersion));
    return label;
}

void showRequestError(QWidget *parent, const QString &title, const QString &text,
                      QMessageBox::StandardButton button)
{
    // The error text carries the server's status phrase.
    QMessageBox box(QMessageBox::Critical, title, text, button, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void openInBrowser(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace vantrel
