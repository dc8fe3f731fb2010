#include "mainwindow/webaddresses.h"

#include "core/process.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkReply>
#include <QUrl>

namespace vantrel {

namespace {
const QString updateHost = QStringLiteral(VANTREL_UPDATE_HOST);
const QString webHost = QStringLiteral(VANTREL_WEB_HOST);

const char replyBody[] = "vantrelVersionBody";
const char replyCut[] = "vantrelVersionCut";
} // namespace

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

QString serverVersionText(const QByteArray &body)
{
    return decodeOutput(body).trimmed();
}

QString newVersionMessage(const QString &serverVersion)
{
    return QStringLiteral("vantrel version ") + serverVersion + QStringLiteral(" is ready. Download?");
}

void limitVersionReply(QNetworkReply *reply)
{
    // The network layer stops fetching while this much waits unread.
    reply->setReadBufferSize(versionReplyLimit + 1);
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply] {
        if (reply->property(replyCut).toBool())
            return;
        // An error page is dropped as it comes: the failure is the answer.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
            reply->read(reply->bytesAvailable());
            return;
        }
        QByteArray body = reply->property(replyBody).toByteArray();
        body += reply->read(versionReplyLimit + 1 - body.size());
        if (body.size() > versionReplyLimit) {
            body.truncate(versionReplyLimit);
            reply->setProperty(replyCut, true);
            // From the event loop, so that the finished handler does not run
            // inside the delivery of this data.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        reply->setProperty(replyBody, body);
    });
}

bool versionRequestFailed(const QNetworkReply *reply)
{
    return reply->error() != QNetworkReply::NoError && !reply->property(replyCut).toBool();
}

QString versionReplyText(QNetworkReply *reply)
{
    QByteArray body = reply->property(replyBody).toByteArray();
    if (!reply->property(replyCut).toBool())
        body += reply->read(versionReplyLimit - body.size());
    return serverVersionText(body);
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
