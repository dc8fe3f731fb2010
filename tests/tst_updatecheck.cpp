// The version check at start and from the preferences, against a version
// server on 127.0.0.1 that this test runs (plain HTTP and TLS).

#include "mainwindow/mainwindow.h"
#include "mainwindow/vanprefDialog.h"
#include "mainwindow/webaddresses.h"
#include "browserrecorder.h"
#include "modalanswerer.h"
#include "testenv.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStackedWidget>
#include <QTcpServer>
#include <QtTest>

namespace {

// Only ever handed to the recording browser, never looked up.
const QString webHost = QStringLiteral("www.vantrel.test");
const QString webBase = QStringLiteral("https://") + webHost + QLatin1Char('/');

// A self-signed certificate for 127.0.0.1 (valid 2000 to 2199), trusted by this
// test process only. It protects nothing: the server it serves lives in the test.
const char testCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBaTCCAQ+gAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjE5OTEyMzEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABHVHdoqg/8Vbc3JU
cAo1ZzwlonTfM2tuEcY4VkTCiHT4vVblbtsUqddpV6u2vQik6LfEev1IQFo/T+/4
bkGOjaijUDBOMA8GA1UdEQQIMAaHBH8AAAEwDwYDVR0TAQH/BAUwAwEB/zALBgNV
HQ8EBAMCAoQwHQYDVR0OBBYEFJAZcyJCHbNfO7jOZla7YWNSzmrEMAoGCCqGSM49
BAMCA0gAMEUCIQC5sHt+k9HQSwKt2F+PoVyZn2zgLKsiLF4c1CYGLLkm4wIgMQef
WKkeOUOfN26hppE2YYHkkP+UMxYocBKIWy/VcrM=
-----END CERTIFICATE-----
)";
const char testKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgK7wE7U5Z60ZYdNYE
nWGfMncMAXQQ8LiBOESivfw8L0KhRANCAAR1R3aKoP/FW3NyVHAKNWc8JaJ03zNr
bhHGOFZEwoh0+L1W5W7bFKnXaVertr0IpOi3xHr9SEBaP0/v+G5Bjo2o
-----END PRIVATE KEY-----
)";

// Answers every request with one scripted response; with `hold` set the answer
// waits until release().
class VersionServer : public QTcpServer
{
public:
    explicit VersionServer(bool tls)
        : m_tls(tls)
    {
    }

    QByteArray status = "200 OK";
    QByteArray body;
    bool hold = false;
    QStringList requestLines;

    // Listens on a free port of this machine and makes it the update host.
    bool serveUpdateHost()
    {
        if (!listen(QHostAddress::LocalHost, 0))
            return false;
        vantrel::setHostsForTesting(QStringLiteral("127.0.0.1:%1").arg(serverPort()), webHost);
        return true;
    }

    // Sends a request of its own and waits for the answer: whatever the server
    // sent before it has reached this process by then.
    bool answersProbe()
    {
        QNetworkAccessManager probe;
        const QString url = QStringLiteral("%1://127.0.0.1:%2/probe").arg(m_tls ? "https" : "http").arg(serverPort());
        QNetworkReply *reply = probe.get(QNetworkRequest(QUrl(url)));
        return QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000);
    }

    void release()
    {
        hold = false;
        for (const QPointer<QTcpSocket> &socket : qAsConst(m_waiting))
            if (socket)
                answer(socket);
        m_waiting.clear();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket;
        if (m_tls) {
            auto *ssl = new QSslSocket(this);
            ssl->setSocketDescriptor(descriptor);
            ssl->setLocalCertificate(QSslCertificate(QByteArray(testCertificate)));
            ssl->setPrivateKey(QSslKey(QByteArray(testKey), QSsl::Ec));
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            m_received[socket] += socket->readAll();
            const QByteArray request = m_received.value(socket);
            if (!request.contains("\r\n\r\n"))
                return;
            requestLines << QString::fromLatin1(request.left(request.indexOf("\r\n")));
            if (hold)
                m_waiting << socket;
            else
                answer(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void answer(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    bool m_tls;
    QHash<QTcpSocket *, QByteArray> m_received;
    QList<QPointer<QTcpSocket>> m_waiting;
};


// What the new-version question showed and what became of it.
struct OfferSeen {
    QString label;
    QStringList buttons;
    bool openAfterChangelog = false;
};

// Reads the question's label, presses `first`; after a Changelog press, notes
// whether the question is still open and then presses No when it is.
ModalAnswerer::Action answerOffer(OfferSeen &seen, const QString &first)
{
    return ModalAnswerer::run([&seen, first](QWidget *dialog) {
        if (auto *label = dialog->findChild<QLabel *>())
            seen.label = label->text();
        QPushButton *target = nullptr;
        QPushButton *no = nullptr;
        const auto buttons = dialog->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            seen.buttons << button->text();
            if (button->text() == first)
                target = button;
            if (button->text() == QLatin1String("No"))
                no = button;
        }
        if (!target)
            return;
        QMetaObject::invokeMethod(target, "click", Qt::QueuedConnection);
        if (first != QLatin1String("Changelog"))
            return;
        QPointer<QWidget> guard(dialog);
        QMetaObject::invokeMethod(
            qApp,
            [&seen, guard, no] {
                seen.openAfterChangelog = guard && guard->isVisible();
                if (seen.openAfterChangelog && no)
                    no->click();
            },
            Qt::QueuedConnection);
    });
}

bool repliesPending(QNetworkAccessManager *manager)
{
    return !manager->findChildren<QNetworkReply *>().isEmpty();
}

// What a check showed of the server's text, and how.
struct ServerTextSeen {
    QString className;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
};

// Notes the question's label or the box's text, then closes the dialog.
ModalAnswerer::Action noteServerText(ServerTextSeen &seen)
{
    return ModalAnswerer::run([&seen](QWidget *dialog) {
        seen.className = QString::fromLatin1(dialog->metaObject()->className());
        seen.size = dialog->size();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            seen.text = box->text();
            seen.format = box->textFormat();
        } else if (auto *label = dialog->findChild<QLabel *>()) {
            seen.text = label->text();
            seen.format = label->textFormat();
        }
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
}

// Starts one check, at start or from the preferences, against `server`, and
// returns its manager once the request is on its way.
QNetworkAccessManager *startCheck(bool fromPreferences, std::unique_ptr<MainWindow> &window,
                                  std::unique_ptr<vanprefDialog> &dialog)
{
    window = std::make_unique<MainWindow>();
    if (!fromPreferences)
        return window->networkManager;
    dialog = std::make_unique<vanprefDialog>(window.get());
    dialog->setVersionString(window->versionString);
    dialog->show();
    dialog->findChild<QPushButton *>(QStringLiteral("checkButton"))->click();
    return dialog->findChild<QNetworkAccessManager *>();
}

} // namespace

class TstUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionTexts_data();
    void startupCheck_data();
    void startupCheck();
    void preferencesCheck_data() { versionTexts_data(); }
    void preferencesCheck();
    void offerButtons_data();
    void offerButtons();
    void startViewWithoutCheck_data();
    void startViewWithoutCheck();
    void invalidAddressIsReported();
    void replyAfterPreferencesClosedIsDropped();
    void serverTextShownAsPlainText_data();
    void serverTextShownAsPlainText();
    void largeReplyIsCut_data();
    void largeReplyIsCut();
};

void TstUpdateCheck::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "Qt Network has no TLS back end");
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(QSslCertificate(QByteArray(testCertificate)));
    QSslConfiguration::setDefaultConfiguration(config);
}

// status, body; expected: "none" (up to date), "offer" (question with label), "no text"
// (nothing offered), "error".
void TstUpdateCheck::versionTexts_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("label");

    QTest::newRow("same text, line break") << QByteArray("200 OK") << QByteArray("BETA 6.7\n") << "none" << "";
    QTest::newRow("same text, blanks and CRLF") << QByteArray("200 OK") << QByteArray("  BETA 6.7\r\n") << "none"
                                                << "";
    QTest::newRow("other letter case") << QByteArray("200 OK") << QByteArray("beta 6.7") << "offer"
                                       << "vantrel version beta 6.7 is ready. Download?";
    QTest::newRow("newer") << QByteArray("200 OK") << QByteArray("BETA 6.8\n") << "offer"
                           << "vantrel version BETA 6.8 is ready. Download?";
    // Blank lines are trimmed before the text is cut to its length.
    QTest::newRow("blank lines, then the same text")
        << QByteArray("200 OK") << QByteArray(200, '\n') + "BETA 6.7" << "none" << "";
    QTest::newRow("blank lines, then a newer text")
        << QByteArray("200 OK") << QByteArray("\r\n \t").repeated(100) + "BETA 6.8\r\n" << "offer"
        << "vantrel version BETA 6.8 is ready. Download?";
    QTest::newRow("blank lines, then a long text")
        << QByteArray("200 OK") << QByteArray(300, '\n') + QByteArray(40, 'B') << "offer"
        << "vantrel version " + QString(32, QLatin1Char('B')) + " is ready. Download?";
    // No text names no version: nothing is offered.
    QTest::newRow("empty body") << QByteArray("200 OK") << QByteArray() << "no text" << "";
    QTest::newRow("only blank lines") << QByteArray("200 OK") << QByteArray("\r\n").repeated(30) << "no text" << "";
    QTest::newRow("zero byte") << QByteArray("200 OK") << QByteArray("BETA 6.7\0BETA 9.9", 17) << "none" << "";
    QTest::newRow("error status") << QByteArray("404 Not Found") << QByteArray("BETA 6.7") << "error" << "";
}

void TstUpdateCheck::startupCheck_data()
{
    versionTexts_data();
    // Plain HTTP meets pages on the way: none of them names a version.
    QTest::newRow("redirect page") << QByteArray("301 Moved Permanently")
                                   << QByteArray("<html>\n<head><title>301 Moved Permanently</title></head>\n<body>\n"
                                                 "<center><h1>301 Moved Permanently</h1></center>\n</body>\n</html>\n")
                                   << "no text" << "";
    QTest::newRow("redirect with a text") << QByteArray("302 Found") << QByteArray("BETA 6.8\n") << "no text" << "";
    QTest::newRow("captive portal page")
        << QByteArray("200 OK") << QByteArray("<!DOCTYPE html><html><head><title>Sign in to the hotel Wi-Fi</title>")
        << "no text" << "";
    QTest::newRow("two lines") << QByteArray("200 OK") << QByteArray("Sign in first\nto use this network") << "no text"
                               << "";
}

void TstUpdateCheck::startupCheck()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(QString, label);

    TestEnv env;
    env.writeConfig(R"({"checkversion": true, "startview": true})");
    VersionServer server(false);
    server.status = status;
    server.body = body;
    QVERIFY(server.serveUpdateHost());
    BrowserRecorder browser;
    ModalAnswerer answers;
    OfferSeen seen;
    if (outcome == QLatin1String("offer"))
        answers.expect(answerOffer(seen, QStringLiteral("No")));
    else if (outcome == QLatin1String("error"))
        answers.expect(ModalAnswerer::press(QMessageBox::Cancel));

    MainWindow window;
    QTRY_VERIFY(!server.requestLines.isEmpty());
    QCOMPARE(server.requestLines.first(), QStringLiteral("GET /version.txt HTTP/1.1"));
    QTRY_VERIFY(!repliesPending(window.networkManager));

    const QList<ShownDialog> shown = answers.shown();
    if (outcome == QLatin1String("none") || outcome == QLatin1String("no text")) {
        QVERIFY(shown.isEmpty());
    } else if (outcome == QLatin1String("offer")) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(seen.label, label);
        QCOMPARE(seen.buttons, QStringList({"Yes", "No", "Changelog"}));
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].className, QStringLiteral("QMessageBox"));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].title, QString());
        QVERIFY2(shown[0].text.startsWith(QLatin1String("Network error: ")), qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(QLatin1String("Not Found")), qPrintable(shown[0].text));
        QCOMPARE(shown[0].buttons, QStringList({"Cancel"}));
    }
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(!answers.sawStuck());
}

void TstUpdateCheck::preferencesCheck()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(QString, label);

    TestEnv env;
    VersionServer server(true);
    server.status = status;
    server.body = body;
    QVERIFY(server.serveUpdateHost());
    BrowserRecorder browser;
    ModalAnswerer answers;
    OfferSeen seen;
    if (outcome == QLatin1String("offer"))
        answers.expect(answerOffer(seen, QStringLiteral("No")));
    else
        answers.expect(ModalAnswerer::press(QMessageBox::Ok));

    vanprefDialog dialog;
    dialog.setVersionString(QStringLiteral("BETA 6.7"));
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("checkButton"))->click();
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(server.requestLines.value(0), QStringLiteral("GET /version.txt HTTP/1.1"));

    const ShownDialog box = answers.shown().first();
    if (outcome == QLatin1String("none") || outcome == QLatin1String("no text")) {
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("Update"));
        QCOMPARE(box.text, outcome == QLatin1String("none") ? QStringLiteral("No vantrel update available")
                                                            : QStringLiteral("The update server sent no version text."));
        QCOMPARE(box.buttons, QStringList({"OK"}));
    } else if (outcome == QLatin1String("offer")) {
        QCOMPARE(seen.label, label);
        QCOMPARE(seen.buttons.size(), 3);
        QVERIFY(seen.buttons.contains("Yes") && seen.buttons.contains("No") && seen.buttons.contains("Changelog"));
    } else {
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Network error"));
        QVERIFY2(box.text.contains(QLatin1String("Not Found")), qPrintable(box.text));
        QVERIFY(!box.text.startsWith(QLatin1String("Network error")));
        QCOMPARE(box.buttons, QStringList({"OK"}));
    }
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(!answers.sawStuck());
}

// Which address each button of the two questions opens, and whether the
// question stays after Changelog.
void TstUpdateCheck::offerButtons_data()
{
    QTest::addColumn<bool>("fromPreferences");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("openAfterChangelog");

    for (bool prefs : {false, true}) {
        const QByteArray where = prefs ? "preferences: " : "start: ";
        QTest::newRow(where + "Yes") << prefs << "Yes" << QStringList{webBase} << false;
        QTest::newRow(where + "No") << prefs << "No" << QStringList() << false;
        QTest::newRow(where + "Changelog") << prefs << "Changelog"
                                           << QStringList{webBase + QStringLiteral("changelog.txt")} << !prefs;
    }
}

void TstUpdateCheck::offerButtons()
{
    QFETCH(bool, fromPreferences);
    QFETCH(QString, button);
    QFETCH(QStringList, opened);
    QFETCH(bool, openAfterChangelog);

    TestEnv env;
    env.writeConfig(fromPreferences ? R"({"checkversion": false})" : R"({"checkversion": true})");
    VersionServer server(fromPreferences);
    server.body = "BETA 7.0\n";
    QVERIFY(server.serveUpdateHost());
    BrowserRecorder browser;
    ModalAnswerer answers;
    OfferSeen seen;
    answers.expect(answerOffer(seen, button));

    MainWindow window;
    std::unique_ptr<vanprefDialog> dialog;
    if (fromPreferences) {
        dialog = std::make_unique<vanprefDialog>(&window);
        dialog->setVersionString(window.versionString);
        dialog->show();
        dialog->findChild<QPushButton *>(QStringLiteral("checkButton"))->click();
    }
    QTRY_COMPARE(answers.shown().size(), 1);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(seen.openAfterChangelog, openAfterChangelog);
    QCOMPARE(browser.opened, opened);
    QVERIFY(!answers.sawStuck());

    // The menu's "View changelog" opens the address the question's button opens.
    if (button == QLatin1String("Changelog")) {
        browser.opened.clear();
        QMetaObject::invokeMethod(&window, "on_View_Changelog_triggered", Qt::DirectConnection);
        QCOMPARE(browser.opened, opened);
    }
}

void TstUpdateCheck::startViewWithoutCheck_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("configIsFolder");
    QTest::addColumn<int>("page");

    QTest::newRow("Kodi view, no check") << QByteArray(R"({"checkversion": false, "startview": true})") << false
                                         << 0;
    QTest::newRow("plain view, no check") << QByteArray(R"({"checkversion": false, "startview": false})") << false
                                          << 1;
    QTest::newRow("check as text") << QByteArray(R"({"checkversion": "true", "startview": true})") << false << 0;
    QTest::newRow("invalid JSON") << QByteArray("{checkversion: true") << false << 1;
    QTest::newRow("unreadable file") << QByteArray() << true << 1;
}

void TstUpdateCheck::startViewWithoutCheck()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, configIsFolder);
    QFETCH(int, page);

    TestEnv env(TestEnv::Start::EmptyHome);
    if (configIsFolder)
        QVERIFY(QDir().mkpath(env.configPath()));
    else
        env.writeConfig(config);
    VersionServer server(false);
    QVERIFY(server.serveUpdateHost());
    ModalAnswerer answers;

    MainWindow window;
    // A request would live as a reply of the window's manager until answered.
    QVERIFY(!repliesPending(window.networkManager));
    QCOMPARE(window.viewPage, page);
    QCOMPARE(window.viewStack->currentIndex(), page);
    QCOMPARE(window.kodiMenu->menuAction()->isVisible(), page == 0);
    QCOMPARE(window.systemInfoAction->isEnabled(), page == 0);
    QCOMPARE(window.systemInfoAction->isVisible(), page == 0);
    // A version request from the start would have reached the server before the probe.
    QVERIFY(server.answersProbe());
    QCOMPARE(server.requestLines, QStringList{QStringLiteral("GET /probe HTTP/1.1")});
    QVERIFY(answers.shown().isEmpty());
}

void TstUpdateCheck::invalidAddressIsReported()
{
    TestEnv env;
    env.writeConfig(R"({"checkversion": false, "startview": true})");
    MainWindow window;
    env.writeConfig(R"({"checkversion": true, "startview": true})");
    window.versionUrl = QStringLiteral("http://[127.0.0.1/version.txt");
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::press(QMessageBox::Cancel));
    window.do_versioncheck();

    QCOMPARE(answers.shown().size(), 1);
    const ShownDialog box = answers.shown().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, QStringLiteral("Invalid URL for version check"));
    QCOMPARE(box.buttons, QStringList({"Cancel"}));
    QVERIFY(!repliesPending(window.networkManager));
}

void TstUpdateCheck::replyAfterPreferencesClosedIsDropped()
{
    TestEnv env;
    VersionServer server(true);
    server.body = "BETA 7.0";
    server.hold = true;
    QVERIFY(server.serveUpdateHost());
    ModalAnswerer answers;

    auto *dialog = new vanprefDialog;
    dialog->setVersionString(QStringLiteral("BETA 6.7"));
    dialog->show();
    dialog->findChild<QPushButton *>(QStringLiteral("checkButton"))->click();
    QTRY_VERIFY(!server.requestLines.isEmpty());
    delete dialog;
    server.release();
    // An answer to the dropped request would have arrived before the probe's.
    QVERIFY(server.answersProbe());
    QCOMPARE(server.requestLines.size(), 2);
    QVERIFY(answers.shown().isEmpty());
}

// Whatever the server or a page on the way sends is shown as text: a body or a
// status phrase holding tags shows the tags.
void TstUpdateCheck::serverTextShownAsPlainText_data()
{
    QTest::addColumn<bool>("fromPreferences");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text"); // the whole label, or a piece of the box text

    // At start such a body is no version text and offers nothing (startupCheck).
    QTest::newRow("preferences: body") << true << QByteArray("200 OK") << QStringLiteral("QDialog")
                                       << QStringLiteral("vantrel version <b>URGENT</b> install the fix is ready. "
                                                         "Download?");
    for (bool prefs : {false, true}) {
        const QByteArray where = prefs ? "preferences: " : "start: ";
        QTest::newRow(where + "status phrase") << prefs << QByteArray("500 <b>URGENT</b> install the fix")
                                               << QStringLiteral("QMessageBox")
                                               << QStringLiteral("<b>URGENT</b> install the fix");
    }
}

void TstUpdateCheck::serverTextShownAsPlainText()
{
    QFETCH(bool, fromPreferences);
    QFETCH(QByteArray, status);
    QFETCH(QString, className);
    QFETCH(QString, text);

    TestEnv env;
    env.writeConfig(fromPreferences ? R"({"checkversion": false})" : R"({"checkversion": true})");
    VersionServer server(fromPreferences);
    server.status = status;
    server.body = "<b>URGENT</b> install the fix";
    QVERIFY(server.serveUpdateHost());
    ModalAnswerer answers;
    ServerTextSeen seen;
    answers.expect(noteServerText(seen));

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<vanprefDialog> dialog;
    startCheck(fromPreferences, window, dialog);
    QTRY_COMPARE(answers.shown().size(), 1);

    QCOMPARE(seen.className, className);
    QCOMPARE(seen.format, Qt::PlainText);
    if (className == QLatin1String("QDialog"))
        QCOMPARE(seen.text, text);
    else
        QVERIFY2(seen.text.contains(text), qPrintable(seen.text));
    QVERIFY(!answers.sawStuck());
}

// A reply of megabytes is not a version text: only its first bytes are read,
// the transfer is ended, and the question that shows them has a normal size.
void TstUpdateCheck::largeReplyIsCut_data()
{
    QTest::addColumn<bool>("fromPreferences");
    QTest::newRow("start") << false;
    QTest::newRow("preferences") << true;
}

void TstUpdateCheck::largeReplyIsCut()
{
    QFETCH(bool, fromPreferences);

    TestEnv env;
    env.writeConfig(fromPreferences ? R"({"checkversion": false})" : R"({"checkversion": true})");
    VersionServer server(fromPreferences);
    server.body = QByteArray(8 * 1024 * 1024, 'A');
    QVERIFY(server.serveUpdateHost());
    ModalAnswerer answers;
    ServerTextSeen seen;
    answers.expect(noteServerText(seen));

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<vanprefDialog> dialog;
    QNetworkAccessManager *manager = startCheck(fromPreferences, window, dialog);
    QNetworkReply *reply = manager->findChild<QNetworkReply *>();
    QVERIFY(reply);
    qint64 received = 0;
    connect(reply, &QNetworkReply::downloadProgress, this, [&received](qint64 bytes) { received = bytes; });
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    connect(manager, &QNetworkAccessManager::finished, this, [&error](QNetworkReply *r) { error = r->error(); });

    QTRY_COMPARE(answers.shown().size(), 1);
    QTRY_VERIFY(!repliesPending(manager));

    QCOMPARE(error, QNetworkReply::OperationCanceledError);
    QVERIFY2(received <= 64 * 1024, qPrintable(QString::number(received)));
    QCOMPARE(seen.text, QStringLiteral("vantrel version ") + QString(32, QLatin1Char('A'))
                            + QStringLiteral(" is ready. Download?"));
    QVERIFY2(seen.size.width() < 1280 && seen.size.height() < 480,
             qPrintable(QStringLiteral("%1 x %2").arg(seen.size.width()).arg(seen.size.height())));
    QVERIFY(!answers.sawStuck());
}

QTEST_MAIN(TstUpdateCheck)
#include "tst_updatecheck.moc"
