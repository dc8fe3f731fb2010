// The update check at start, and the start view it applies first.
#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/messageboxes.h"
#include "mainwindow/webaddresses.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

// The start view is applied first, whether or not the check runs. When startview is true it is
// page 0 with the Kodi menu and the system-info action shown; otherwise it is page 1 with both
// hidden.
void MainWindow::do_versioncheck()
{
    // Only JSON true counts: an unreadable file gives the plain view and no check.
    const QJsonObject config = readConfigObject(configFilePath(settingsDir));
    const QJsonValue checkValue = config.value(QStringLiteral("checkversion"));
    const QJsonValue viewValue = config.value(QStringLiteral("startview"));
    const bool checkversion = checkValue.isBool() && checkValue.toBool();
    const bool kodiView = viewValue.isBool() && viewValue.toBool();

    viewPage = kodiView ? 0 : 1;
    // Each widget is changed only when its pointer has been set.
    if (viewStack)
        viewStack->setCurrentIndex(viewPage);
    if (kodiMenu)
        kodiMenu->menuAction()->setVisible(kodiView);
    if (systemInfoAction) {
        systemInfoAction->setEnabled(kodiView);
        systemInfoAction->setVisible(kodiView);
    }

    if (!checkversion)
        return;
    // TolerantMode accepts small mistakes in the text. A URL that is still invalid stops the check
    // with a box and sends no request.
    const QUrl url(versionUrl, QUrl::TolerantMode);
    if (!url.isValid()) {
        Boxes::critical(this, QString(), QStringLiteral("Invalid URL for version check"), QMessageBox::Cancel);
        return;
    }
    QNetworkReply *reply = networkManager->get(QNetworkRequest(url));
    vantrel::limitVersionReply(reply);
    // onReqCompleted finds this reply through sender() when it finishes.
    connect(reply, &QNetworkReply::finished, this, &MainWindow::onReqCompleted);
}

void MainWindow::onReqCompleted()
{
    // When the slot is not called by a reply's finished signal, sender is no reply and nothing
    // happens.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (vantrel::versionRequestFailed(reply)) {
        vantrel::showRequestError(this, QString(), QStringLiteral("Network error: ") + reply->errorString(),
                                  QMessageBox::Cancel);
        // Every path past the sender check deletes the reply later, on both failure and success.
        reply->deleteLater();
        return;
    }
    const QString serverVersion = vantrel::versionReplyText(reply);
    // A reply without a version text names no version to offer: plain HTTP
    // meets redirects and the login pages of public networks.
    if (vantrel::isFinalReply(reply) && vantrel::isVersionText(serverVersion) && serverVersion != versionString) {
        QDialog offer(this);
        auto *layout = new QVBoxLayout(&offer);
        layout->addWidget(vantrel::newVersionLabel(serverVersion, &offer));
        auto *row = new QHBoxLayout();
        auto *yes = new QPushButton(QStringLiteral("Yes"), &offer);
        auto *no = new QPushButton(QStringLiteral("No"), &offer);
        auto *changelog = new QPushButton(QStringLiteral("Changelog"), &offer);
        row->addWidget(yes);
        row->addWidget(no);
        row->addWidget(changelog);
        layout->addLayout(row);
        // Yes opens the web site and then closes the offer; No only closes it. Either one ends
        // exec.
        connect(yes, &QPushButton::clicked, &offer, [&offer] {
            vantrel::openInBrowser(vantrel::webSiteUrl());
            offer.close();
        });
        connect(no, &QPushButton::clicked, &offer, &QDialog::close);
        // The changelog opens beside the question, which stays.
        connect(changelog, &QPushButton::clicked, this, &MainWindow::on_actionView_Changelog_triggered);
        offer.exec();
    }
    reply->deleteLater();
}
