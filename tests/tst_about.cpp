// The About box and the help browser. The changelog entry is tested with the
// update question, whose Changelog button opens the same address.

#include "mainwindow/helpDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startup.h"
#include "mainwindow/webaddresses.h"
#include "modalanswerer.h"
#include "testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Clicks the link to `href` in the browser as the user would.
bool clickLink(QTextBrowser *browser, const QString &href)
{
    // Walks every block and every fragment in it for the first fragment whose anchor target equals
    // `href` exactly, and returns false when no fragment has that target.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // Aims at the middle of the fragment so the cursor rectangle lies inside the link text
            // rather than on its edge; for example, a fragment at position 10 with length 8 gives
            // position 14.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            // Scrolls the link into view first, because cursorRect gives viewport coordinates and
            // a point outside the visible area would not land on the link.
            browser->ensureCursorVisible();
            const QPoint point = browser->cursorRect(cursor).center();
            // A real mouse press and release on the viewport goes through the browser's own anchor
            // handling, so source() changes exactly as it does for a user's click.
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
            return true;
        }
    }
    return false;
}

} // namespace

class TstAbout : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, so every window built below has the resources
    // available.
    void initTestCase() { initVantrelResources(); }
    void aboutBox();
    void helpOpensContentsAndFollowsLinks();
};

void TstAbout::aboutBox()
{
    TestEnv env;
    // Sets a fixed test host so that the link label's href and its visible text can be compared
    // against a known address.
    vantrel::setHostsForTesting(QString(), QStringLiteral("www.vantrel.test"));
    MainWindow window;
    window.show();

    // Gathers the dialog's properties inside the answerer's callback while the dialog is still
    // open, so the checks can run after it has closed. The defaults for `hasHelpButton` and
    // `opensLinks` are chosen so that a callback that never ran fails those checks.
    struct Seen {
        QString title, version, linkText, button;
        QRect versionRect, linkRect, buttonRect;
        QSize size, minimum, maximum;
        QString fontFamily;
        int fontSize = 0;
        Qt::TextFormat versionFormat = Qt::AutoText;
        bool opensLinks = false;
        bool modalToWindow = false;
        bool hasHelpButton = true;
    } seen;
    ModalAnswerer answers;
    answers.expect(ModalAnswerer::run([&seen](QWidget *dialog) {
        auto *alabel = dialog->findChild<QLabel *>(QStringLiteral("alabel"));
        auto *link = dialog->findChild<QLabel *>(QStringLiteral("linkLabel"));
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
        seen.title = dialog->windowTitle();
        seen.size = dialog->size();
        seen.minimum = dialog->minimumSize();
        seen.maximum = dialog->maximumSize();
        seen.modalToWindow = dialog->windowModality() == Qt::WindowModal;
        seen.hasHelpButton = dialog->windowFlags() & Qt::WindowContextHelpButtonHint;
        seen.version = alabel->text();
        seen.versionRect = alabel->geometry();
        seen.versionFormat = alabel->textFormat();
        seen.fontFamily = alabel->font().family();
        seen.fontSize = alabel->font().pointSize();
        seen.linkText = link->text();
        seen.linkRect = link->geometry();
        seen.opensLinks = link->openExternalLinks();
        seen.button = close->text();
        seen.buttonRect = close->geometry();
        // Queued rather than called directly, so the Close click is delivered by the dialog's
        // event loop after this callback has returned.
        QMetaObject::invokeMethod(close, "click", Qt::QueuedConnection);
    }));
    // Called directly, so the dialog and the answerer's callback have come and gone by the time
    // the checks below read `answers` and `seen`.
    QMetaObject::invokeMethod(&window, "on_actionAbout_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().className, QStringLiteral("Dialog2"));
    QVERIFY(!answers.sawStuck());
    QCOMPARE(seen.title, QStringLiteral("About"));
    QCOMPARE(seen.version, QStringLiteral("vantrel BETA 6.7"));
    // With plain text format, the version string is shown literally and never parsed as markup.
    QCOMPARE(seen.versionFormat, Qt::PlainText);
    QCOMPARE(seen.fontFamily, QStringLiteral("Arial"));
    QCOMPARE(seen.fontSize, 16);
    QCOMPARE(seen.versionRect, QRect(10, 20, 280, 50));
    QCOMPARE(seen.linkRect, QRect(10, 50, 280, 50));
    QCOMPARE(seen.buttonRect, QRect(110, 200, 80, 30));
    QCOMPARE(seen.button, QStringLiteral("Close"));
    QCOMPARE(seen.size, QSize(300, 250));
    QCOMPARE(seen.minimum, QSize(300, 250));
    QCOMPARE(seen.maximum, QSize(300, 250));
    QVERIFY(seen.modalToWindow);
    QVERIFY(!seen.hasHelpButton);
    QVERIFY(seen.opensLinks);
    // The raw label text must carry the test host as its href. The check prints that text when it
    // fails.
    QVERIFY2(seen.linkText.contains(QLatin1String("href=\"http://www.vantrel.test/\"")), qPrintable(seen.linkText));
    QTextDocument shownLink;
    // Parses the label's HTML the way the label renders it, so the visible text can be compared.
    // That text must be the address itself.
    shownLink.setHtml(seen.linkText);
    QCOMPARE(shownLink.toPlainText(), QStringLiteral("http://www.vantrel.test/"));
}

void TstAbout::helpOpensContentsAndFollowsLinks()
{
    TestEnv env;
    MainWindow window;

    QString title;
    QUrl firstPage, linkedPage, backPage;
    QString firstTitle, linkedTitle;
    bool clicked = false, clickedBack = false, hasHelpButton = true;
    QSize size;
    ModalAnswerer answers;
    // The browser is read before and after each click, which shows that the clicks really moved it
    // between pages.
    answers.expect(ModalAnswerer::run([&](QWidget *dialog) {
        auto *browser = dialog->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
        title = dialog->windowTitle();
        size = dialog->size();
        hasHelpButton = dialog->windowFlags() & Qt::WindowContextHelpButtonHint;
        firstPage = browser->source();
        firstTitle = browser->documentTitle();
        clicked = clickLink(browser, QStringLiteral("generalpref.html"));
        linkedPage = browser->source();
        linkedTitle = browser->documentTitle();
        clickedBack = clickLink(browser, QStringLiteral("menu.html"));
        backPage = browser->source();
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
        QMetaObject::invokeMethod(close, "click", Qt::QueuedConnection);
    }));
    QMetaObject::invokeMethod(&window, "on_actionHelp_triggered", Qt::DirectConnection);

    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().className, QStringLiteral("helpDialog"));
    QVERIFY(!answers.sawStuck());
    QCOMPARE(title, QStringLiteral("Help"));
    QCOMPARE(size, QSize(450, 420));
    QVERIFY(!hasHelpButton);
    QCOMPARE(firstPage, QUrl(QStringLiteral("qrc:/assets/menu.html")));
    // A page that failed to load leaves the document title empty, so a non-empty title shows that
    // the resource was found.
    QVERIFY2(!firstTitle.isEmpty(), "menu.html did not load");
    QVERIFY(clicked);
    QCOMPARE(linkedPage, QUrl(QStringLiteral("qrc:/assets/generalpref.html")));
    // Different titles show that another document was actually loaded, not just that source()
    // changed.
    QVERIFY(linkedTitle != firstTitle);
    QVERIFY(clickedBack);
    QCOMPARE(backPage, QUrl(QStringLiteral("qrc:/assets/menu.html")));
}

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
