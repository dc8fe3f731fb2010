#include "mainwindow/webaddresses.h"

#include "core/process.h"

#include <QDesktopServices>
#include <QUrl>

namespace vantrel {

namespace {
QString updateHost = QStringLiteral(VANTREL_UPDATE_HOST);
QString webHost = QStringLiteral(VANTREL_WEB_HOST);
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
