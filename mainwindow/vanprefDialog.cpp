/*
 * Builds the preferences dialog in code: a 10-point font set before any child exists, checkboxes,
 * combo boxes, and four fields each paired with a chooser button. The accessors only move values
 * into and out of widgets. Updates sends one GET through the owned QNetworkAccessManager, capped
 * by limitVersionReply. onRequestCompleted then compares the reply's text with versionString,
 * which must be set beforehand. The chooser buttons change their field only when something was
 * picked.
 */
#include "mainwindow/vanprefDialog.h"

#include "core/choosers.h"
#include "core/messageboxes.h"
#include "mainwindow/webaddresses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Shrinks a fixed-width button's font until its caption is not cut off.
void fitCaption(QPushButton *button)
{
    // Starts from the button's inherited font, the dialog's 10-point one, so the loop only ever
    // makes it smaller.
    QFont font = button->font();
    // Fourteen pixels are left for frame and padding; with the 80-pixel width set before the call,
    // the text gets 66 pixels.
    const int room = button->width() - 14;
    // Steps down one point at a time and stops at 7 points whether or not the caption then fits
    // within room.
    while (font.pointSize() > 7 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
        font.setPointSize(font.pointSize() - 1);
    button->setFont(font);
}
} // namespace

vanprefDialog::vanprefDialog(QWidget *parent)
    : QDialog(parent)
{
    // The application's 12-point font does not fit the longest caption into
    // the fixed width.
    QFont smaller = font();
    // Set before any child exists, so every widget made below inherits the 10-point size through
    // Qt's font propagation.
    smaller.setPointSize(10);
    setFont(smaller);

    versioncheck = new QCheckBox(QStringLiteral("Check for updates at program start"), this);
    versioncheck->setObjectName(QStringLiteral("versioncheck"));
    scrcpyargs = new QCheckBox(QStringLiteral("Ask for Scrcpy arguments"), this);
    scrcpyargs->setObjectName(QStringLiteral("scrcpyargs"));
    startview = new QCheckBox(QStringLiteral("Kodi view at startup"), this);
    startview->setObjectName(QStringLiteral("startview"));

    defaultwindow = new QComboBox(this);
    defaultwindow->setObjectName(QStringLiteral("defaultwindow"));
    defaultwindow->addItems({QStringLiteral("Small display"), QStringLiteral("Medium display"),
                             QStringLiteral("Large display")});
    macTerm = new QComboBox(this);
    macTerm->setObjectName(QStringLiteral("macTerm"));
    macTerm->addItems({QStringLiteral("macOS Terminal"), QStringLiteral("iTerm2 Terminal")});
    linTerm = new QComboBox(this);
    linTerm->setObjectName(QStringLiteral("linTerm"));
    linTerm->addItems({QStringLiteral("Gnome Terminal"), QStringLiteral("XFCE4 Terminal"),
                       QStringLiteral("KDE Konsole")});

    auto makeField = [this](const char *name, const QString &tooltip) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setToolTip(tooltip);
        return field;
    };
    dfilepath = makeField("dfilepath", QStringLiteral("Default folder for pulled files"));
    ifilepath = makeField("ifilepath", QStringLiteral("Default folder for APK files"));
    bfilepath = makeField("bfilepath", QStringLiteral("Default folder for backup sets"));
    localadb = makeField("localadb", QStringLiteral("Custom ADB. Leave blank to use vantrel's included adb"));

    auto makeButton = [this](const char *name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    cancelButton = makeButton("cancelButton", QStringLiteral("Cancel"));
    checkButton = makeButton("checkButton", QStringLiteral("Updates"));
    okButton = makeButton("okButton", QStringLiteral("OK"));
    downloadButton = makeButton("downloadButton", QStringLiteral("Pull"));
    installButton = makeButton("installButton", QStringLiteral("Install"));
    backupButton = makeButton("backupButton", QStringLiteral("Backup"));
    adbButton = makeButton("adbButton", QStringLiteral("External ADB"));

    // Owned by the dialog and parent of every reply it creates; the destructor finds replies still
    // in flight this way.
    manager = new QNetworkAccessManager(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    layout->addWidget(versioncheck);
    layout->addWidget(scrcpyargs);
    layout->addWidget(startview);
    layout->addWidget(defaultwindow);
    layout->addWidget(macTerm);
    layout->addWidget(linTerm);
    // Each pair is a chooser button and the field it fills; one loop gives them the same width,
    // caption fit and tooltip and lays them side by side.
    const QList<QPair<QPushButton *, QLineEdit *>> chooserRows = {
        {downloadButton, dfilepath}, {installButton, ifilepath}, {backupButton, bfilepath}, {adbButton, localadb}};
    for (const auto &row : chooserRows) {
        // Must come before fitCaption, which measures against button->width().
        row.first->setFixedWidth(80);
        fitCaption(row.first);
        row.first->setToolTip(row.second->toolTip());
        auto *rowLayout = new QHBoxLayout();
        rowLayout->addWidget(row.first);
        rowLayout->addWidget(row.second);
        layout->addLayout(rowLayout);
    }
    auto *buttonRow = new QHBoxLayout();
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(checkButton);
    buttonRow->addWidget(okButton);
    layout->addLayout(buttonRow);

    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(300, 500);
    // The terminal choice belongs to other kinds of the build.
    macTerm->hide();
    // Hidden and disabled, both still keep their index, so values given to setMacTerm and
    // setLinTerm come back unchanged from the getters.
    macTerm->setEnabled(false);
    linTerm->hide();
    linTerm->setEnabled(false);

    connect(downloadButton, &QPushButton::clicked, this, &vanprefDialog::on_downloadButton_clicked);
    connect(installButton, &QPushButton::clicked, this, &vanprefDialog::on_installButton_clicked);
    connect(backupButton, &QPushButton::clicked, this, &vanprefDialog::on_backupButton_clicked);
    connect(adbButton, &QPushButton::clicked, this, &vanprefDialog::on_adbButton_clicked);
    connect(checkButton, &QPushButton::clicked, this, &vanprefDialog::on_checkButton_clicked);
    // Neither Cancel nor OK touches the fields; the values stay in the widgets for the getters
    // either way.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Enter keeps what was typed; Qt would make the first button, Cancel, the default.
    okButton->setDefault(true);
}

vanprefDialog::~vanprefDialog()
{
    // A version reply still on its way dies with the dialog, unseen.
    const auto replies = manager->findChildren<QNetworkReply *>();
    // The QObject base deletes manager and its replies only after this class's part is gone, so a
    // finished signal from a reply torn down then must not reach onRequestCompleted; cutting each
    // reply's connections to this dialog first prevents that.
    for (QNetworkReply *reply : replies)
        reply->disconnect(this);
}

// Each accessor passes straight to its widget; nothing is cached, so a getter returns whatever the
// user left in the widget.
void vanprefDialog::setVersioncheck(bool checked) { versioncheck->setChecked(checked); }
bool vanprefDialog::getVersioncheck() const { return versioncheck->isChecked(); }
void vanprefDialog::setScrcpyargs(bool checked) { scrcpyargs->setChecked(checked); }
bool vanprefDialog::getScrcpyargs() const { return scrcpyargs->isChecked(); }
void vanprefDialog::setStartview(bool checked) { startview->setChecked(checked); }
bool vanprefDialog::getStartview() const { return startview->isChecked(); }
void vanprefDialog::setDefaultwindow(int index) { defaultwindow->setCurrentIndex(index); }
int vanprefDialog::getDefaultwindow() const { return defaultwindow->currentIndex(); }
void vanprefDialog::setMacTerm(int index) { macTerm->setCurrentIndex(index); }
int vanprefDialog::getMacTerm() const { return macTerm->currentIndex(); }
void vanprefDialog::setLinTerm(int index) { linTerm->setCurrentIndex(index); }
int vanprefDialog::getLinTerm() const { return linTerm->currentIndex(); }
void vanprefDialog::setDfilepath(const QString &text) { dfilepath->setText(text); }
QString vanprefDialog::getDfilepath() const { return dfilepath->text(); }
void vanprefDialog::setIfilepath(const QString &text) { ifilepath->setText(text); }
QString vanprefDialog::getIfilepath() const { return ifilepath->text(); }
void vanprefDialog::setBfilepath(const QString &text) { bfilepath->setText(text); }
QString vanprefDialog::getBfilepath() const { return bfilepath->text(); }
void vanprefDialog::setLocaladb(const QString &text) { localadb->setText(text); }
QString vanprefDialog::getLocaladb() const { return localadb->text(); }

void vanprefDialog::setVersionString(const QString &version)
{
    // Stored only; onRequestCompleted compares it with the server's text by exact string equality.
    versionString = version;
}

void vanprefDialog::on_checkButton_clicked()
{
    QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(vantrel::preferencesVersionUrl())));
    // Must run before the event loop delivers any data, so the body is collected and capped from
    // the first byte.
    vantrel::limitVersionReply(reply);
    connect(reply, &QNetworkReply::finished, this, &vanprefDialog::onRequestCompleted);
}

void vanprefDialog::onRequestCompleted()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // A reply aborted after enough bytes arrived reports an error but does not count as failed
    // here.
    if (vantrel::versionRequestFailed(reply)) {
        // The box is modal, so the reply lives until it closes, then is freed from the event loop.
        vantrel::showRequestError(this, QStringLiteral("Network error"), reply->errorString(), QMessageBox::Ok);
        reply->deleteLater();
        return;
    }
    // Trimmed and at most 32 characters; empty when the body held nothing or only white space.
    const QString serverVersion = vantrel::versionReplyText(reply);
    if (serverVersion.isEmpty()) {
        // Neither an update nor the lack of one: the check has no answer.
        Boxes::information(this, QStringLiteral("Update"),
                                 QStringLiteral("The update server sent no version text."), QMessageBox::Ok);
    } else if (serverVersion == versionString) {
        // Exact match only: "BETA 6.7" against "BETA 6.7" means no update, while any other text,
        // older or newer, takes the offer branch.
        Boxes::information(this, QStringLiteral("Update"), QStringLiteral("No vantrel update available"),
                                 QMessageBox::Ok);
    } else {
        // A local modal dialog; its lambdas capture it by reference, which holds because exec()
        // returns before offer leaves scope and the connections die with it.
        QDialog offer(this);
        auto *layout = new QVBoxLayout(&offer);
        layout->addWidget(vantrel::newVersionLabel(serverVersion, &offer));
        auto *buttons = new QDialogButtonBox(&offer);
        buttons->addButton(QStringLiteral("Yes"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("No"), QDialogButtonBox::RejectRole);
        QPushButton *changelog = buttons->addButton(QStringLiteral("Changelog"), QDialogButtonBox::ActionRole);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &offer, [&offer] {
            vantrel::openInBrowser(vantrel::webSiteUrl());
            offer.accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, &offer, &QDialog::reject);
        // QDialog turns close() into a rejection, so exec() returns after the changelog is opened.
        connect(changelog, &QPushButton::clicked, &offer, [&offer] {
            vantrel::openInBrowser(vantrel::changelogUrl());
            offer.close();
        });
        offer.exec();
    }
    // Freed from the event loop after every box has closed, on each path that reaches this far.
    reply->deleteLater();
}

void vanprefDialog::chooseFolder(QLineEdit *field, const QString &caption)
{
    const QString folder = chooseExistingDirectory(this, caption);
    if (!folder.isEmpty())
        field->setText(folder);
}

void vanprefDialog::on_downloadButton_clicked()
{
    chooseFolder(dfilepath, QStringLiteral("Select pull folder"));
}

void vanprefDialog::on_installButton_clicked()
{
    chooseFolder(ifilepath, QStringLiteral("Select install folder"));
}

void vanprefDialog::on_backupButton_clicked()
{
    chooseFolder(bfilepath, QStringLiteral("Select backup folder"));
}

void vanprefDialog::on_adbButton_clicked()
{
    // The reader of "localadb" appends the executable's name itself, so the
    // field holds the folder of the chosen file.
    const QString file = chooseOpenFileName(this, QStringLiteral("Select ADB executable"));
    // A cancelled chooser returns empty and keeps the field; otherwise a picked "dir/adb" stores
    // "dir" as an absolute path.
    if (!file.isEmpty())
        localadb->setText(QFileInfo(file).absolutePath());
}
