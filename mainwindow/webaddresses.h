#pragma once
// Addresses of the update server and of the web site. Their hosts are build
// settings (VANTREL_UPDATE_HOST, VANTREL_WEB_HOST); schemes and paths are fixed.

#include <QByteArray>
#include <QMessageBox>
#include <QString>

class QLabel;
class QNetworkReply;
class QWidget;

namespace vantrel {

QString preferencesVersionUrl();  // https:// update host /version.txt
QString webSiteUrl();             // https:// web host /  (opened by Yes)
QString aboutLinkUrl();           // http://  web host /  (the About box's link)
QString changelogUrl();           // https:// web host /changelog.txt

// The server's version text: UTF-8 up to the first zero byte, trimmed.
QString serverVersionText(const QByteArray &body);

// "vantrel version X is ready. Download?"
QString newVersionMessage(const QString &serverVersion);

// A version text is a few characters ("BETA 6.7"); no more of a reply than
// this is read or shown.
constexpr int versionReplyLimit = 32;

// Collects the body of a version reply as it arrives and ends the transfer
// once more than versionReplyLimit bytes came, so that a wrong page of
// megabytes is neither read nor shown. To be called when the request is sent.
void limitVersionReply(QNetworkReply *reply);
// Whether the request failed; a reply ended at the limit has not.
bool versionRequestFailed(const QNetworkReply *reply);
// The server's version text from what was read (at most the limit).
QString versionReplyText(QNetworkReply *reply);

// The reply is whatever the server, or a page on the way, sent: shown only as
// plain text, never as rich text.
QLabel *newVersionLabel(const QString &serverVersion, QWidget *parent);
void showRequestError(QWidget *parent, const QString &title, const QString &text,
                      QMessageBox::StandardButton button);

// Hands an address to the default browser; the outcome is not examined.
void openInBrowser(const QString &address);

} // namespace vantrel
