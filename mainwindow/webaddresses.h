#pragma once
// Addresses of the update server and of the web site. Their hosts are build
// settings (VANTREL_UPDATE_HOST, VANTREL_WEB_HOST); schemes and paths are fixed.

#include <QByteArray>
#include <QString>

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

// The server's version text: UTF-8 up to the first zero byte, trimmed.
QString serverVersionText(const QByteArray &body);

// "vantrel version X is ready. Download?"
QString newVersionMessage(const QString &serverVersion);

// Hands an address to the default browser; the outcome is not examined.
void openInBrowser(const QString &address);

} // namespace vantrel
