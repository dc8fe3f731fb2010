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

QString startupVersionUrl();      // http://  update host /version.txt (the check at start)
QString preferencesVersionUrl();  // https:// update host /version.txt
QString webSiteUrl();             // https:// web host /  (opened by Yes)
QString aboutLinkUrl();           // http://  web host /  (the About box's link)
QString changelogUrl();           // https:// web host /changelog.txt
QString kodiDownloadUrl();        // https:// web host /download

// Replaces the build's hosts for this process, so that each test run serves
// them on a port of its own. An empty text keeps the host as it is.
void setHostsForTesting(const QString &updateHost, const QString &webHost);

// A version text is a few characters ("BETA 6.7"); no more of a reply than
// this is shown.
constexpr int versionTextLimit = 32;
// What is kept of a reply after the white space before its text: enough
// bytes for versionTextLimit characters. A reply of more white space than
// versionBlankLimit has no text worth waiting for.
constexpr int versionBodyLimit = 4 * versionTextLimit;
constexpr int versionBlankLimit = 16 * 1024;

// The server's version text: UTF-8 up to the first zero byte, trimmed, then
// its first versionTextLimit characters. Empty: the server named no version.
QString serverVersionText(const QByteArray &body);

// Whether a server's text can be a version ("BETA 6.8"): one line without
// markup. A redirect page or a captive portal's page on the way is none.
bool isVersionText(const QString &serverVersion);
// Whether the reply is the server's own answer, not a redirect to elsewhere.
bool isFinalReply(const QNetworkReply *reply);

// "vantrel version X is ready. Download?"
QString newVersionMessage(const QString &serverVersion);

// Adds a piece of a reply to what is kept of it: white space before the text
// is counted in `skipped`, not kept. True once the rest need not be read.
bool keepVersionBytes(QByteArray &kept, qint64 &skipped, const QByteArray &chunk);

// Collects the body of a version reply as it arrives and ends the transfer
// once enough came, so that a wrong page of megabytes is neither read nor
// shown. To be called when the request is sent.
void limitVersionReply(QNetworkReply *reply);
// Whether the request failed; a reply ended at the limit has not.
bool versionRequestFailed(const QNetworkReply *reply);
// The server's version text from what was read.
QString versionReplyText(QNetworkReply *reply);

// The reply is whatever the server, or a page on the way, sent: shown only as
// plain text, never as rich text.
QLabel *newVersionLabel(const QString &serverVersion, QWidget *parent);
void showRequestError(QWidget *parent, const QString &title, const QString &text,
                      QMessageBox::StandardButton button);

// Hands an address to the default browser; the outcome is not examined.
void openInBrowser(const QString &address);

} // namespace vantrel
