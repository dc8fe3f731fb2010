#include "mainwindow/webaddresses.h"

#include "core/process.h"

#include <QDesktopServices>
#include <QUrl>

namespace vantrel {

namespace {
const QString updateHost = QStringLiteral(VANTREL_UPDATE_HOST);
const QString webHost = QStringLiteral(VANTREL_WEB_HOST);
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

void openInBrowser(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace vantrel
