/*
 * Registers itself as the http and https handler while it lives, so each QDesktopServices::openUrl
 * call for those schemes lands in open() and is appended to opened.
 */
#include "browserrecorder.h"

#include <QDesktopServices>
#include <QUrl>

BrowserRecorder::BrowserRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

BrowserRecorder::~BrowserRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void BrowserRecorder::open(const QUrl &url)
{
    opened << url.toString();
}
