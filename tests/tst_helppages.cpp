// The help pages in the resource bundle, read the way the help window reads them:
// a QTextBrowser that starts at qrc:/assets/menu.html and follows relative links.

#include "mainwindow/startup.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <QtTest>

namespace {

// Every help page by base name; the tests below build file names, URLs and data rows from it, so a
// page added to the bundle must also be added here, and the count in bundleHoldsExactlyThePages
// raised to match.
const QStringList pageNames = {
    "about", "adbserver", "adbshell", "adbwifi", "android11", "atvsetup", "authorize",
    "backup", "busybox", "buttons", "cache", "change", "console", "createkodi", "delthumb",
    "download", "editor", "erase", "fabout", "fileman", "generalpref", "installapk",
    "keyboard", "klog", "kodi", "kodidata", "kodifolders", "logcat", "main", "menu",
    "mvdata", "nonandroid", "offline", "path2clip", "perms", "preferences", "quest",
    "rbreco", "reboot", "reload", "remote", "restore", "scrcpy", "screen", "shieldsetup",
    "shortcuts", "showarch", "splash", "startstop", "stext", "switch", "timers", "uninapk",
    "vlog", "xapk"};

QUrl pageUrl(const QString &name)
{
    // For example, "about" gives qrc:/assets/about.html, the same scheme and folder as the menu
    // the help window starts at.
    return QUrl(QStringLiteral("qrc:/assets/%1.html").arg(name));
}

// What the user can click on the page, as the browser parsed it.
QStringList anchorsOf(const QTextDocument *doc)
{
    QStringList hrefs;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // A named target such as <a name=...> also counts as an anchor but carries no href, so
            // it is skipped.
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                hrefs << format.anchorHref();
        }
    }
    // One link split into differently formatted fragments yields its href once per fragment, so
    // duplicates are dropped, keeping first-seen order.
    hrefs.removeDuplicates();
    return hrefs;
}

bool hasImage(const QTextDocument *doc)
{
    // An <img> becomes a fragment whose character format is an image format, and the first one
    // found ends the scan.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return true;
    return false;
}

} // namespace

class TstHelpPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bundleHoldsExactlyThePages();
    void everyLinkOpensAPage_data();
    void everyLinkOpensAPage();
    void contentsListsEveryOtherPage();
};

void TstHelpPages::initTestCase()
{
    // QtTest calls this once before the first test function, so what it sets up holds for every
    // test and data row below.
    initVantrelResources();
}

void TstHelpPages::bundleHoldsExactlyThePages()
{
    QStringList expected;
    for (const QString &name : pageNames)
        expected << name + ".html";
    expected.sort();
    // Pins the length of pageNames: QStringList keeps duplicates, so a name listed twice gives 56
    // and fails here.
    QCOMPARE(expected.size(), 55);
    // QDir::Name sorts the listing the way sort() sorted expected, so the two lists match element
    // by element only when the bundle holds exactly these 55 files, no more and no fewer.
    QCOMPARE(QDir(":/assets").entryList({"*.html"}, QDir::Files, QDir::Name), expected);
}

void TstHelpPages::everyLinkOpensAPage_data()
{
    QTest::addColumn<QString>("page");
    // One row per page, named after the page, so a failure names the page that broke.
    for (const QString &name : pageNames)
        QTest::newRow(qPrintable(name)) << name;
}

void TstHelpPages::everyLinkOpensAPage()
{
    QFETCH(QString, page);
    QTextBrowser browser;
    browser.setSource(pageUrl(page));
    const QTextDocument *doc = browser.document();
    // An empty text here covers both a page with no words and one the browser could not load.
    QVERIFY2(!doc->toPlainText().trimmed().isEmpty(), "page is empty or did not load");
    // documentTitle() comes from the page's <title> element.
    QVERIFY2(!browser.documentTitle().isEmpty(), "page has no title");
    // Images would need files or a network the help window does not have.
    QVERIFY(!hasImage(doc));

    const QStringList hrefs = anchorsOf(doc);
    for (const QString &href : hrefs) {
        const QUrl link(href);
        QVERIFY2(link.isRelative() && !href.contains('/') && !href.contains('#'),
                 qPrintable("not a bare page name: " + href));
        // Clicking resolves the link against the page shown, as the browser does.
        const QUrl target = browser.source().resolved(link);
        // From qrc:/assets/about.html the link menu.html resolves to qrc:/assets/menu.html, whose
        // path /assets/menu.html with ':' in front is the resource file name QFile looks up.
        QVERIFY2(QFile::exists(":" + target.path()), qPrintable("no such page: " + href));
        // chopped(5) drops the five characters of ".html", so "menu.html" is looked up as "menu";
        // a resource page not in pageNames fails here.
        QVERIFY2(pageNames.contains(target.fileName().chopped(5)),
                 qPrintable("not a help page: " + href));
    }
    // The contents page is the one page exempt from linking to menu.html.
    if (page != "menu")
        QVERIFY2(hrefs.contains("menu.html"), "no link back to menu.html");
}

void TstHelpPages::contentsListsEveryOtherPage()
{
    QTextBrowser browser;
    browser.setSource(pageUrl("menu"));
    const QStringList hrefs = anchorsOf(browser.document());
    // A set gives quick lookups for the 54 names checked below.
    const QSet<QString> linked(hrefs.begin(), hrefs.end());
    QStringList missing;
    for (const QString &name : pageNames)
        if (name != "menu" && !linked.contains(name + ".html"))
            missing << name;
    QVERIFY2(missing.isEmpty(), qPrintable("menu.html lacks: " + missing.join(", ")));

    // Following a link from the contents shows that page in the same browser.
    browser.setSource(browser.source().resolved(QUrl("generalpref.html")));
    // Resolving generalpref.html against qrc:/assets/menu.html must give exactly
    // qrc:/assets/generalpref.html.
    QCOMPARE(browser.source(), pageUrl("generalpref"));
    // The title shows the browser now holds generalpref.html, whose title reads "Preferences", and
    // no longer the menu.
    QCOMPARE(browser.documentTitle(), QStringLiteral("Preferences"));
}

QTEST_MAIN(TstHelpPages)
#include "tst_helppages.moc"
