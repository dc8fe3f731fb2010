/*
 * A dialog that names the app to start or stop. The start flag, fixed at construction, picks the
 * captions and whether the preset buttons write a package name or a package/activity component.
 * The caller reads the field with getPackage after exec returns.
 */
#include "deviceops/forcequitDialog.h"

#include "ui_forcequitDialog.h"

namespace {
// For starting, a preset names its launch activity as package/class; for stopping, only its
// package.
const QString kodiPackage = QStringLiteral("org.xbmc.kodi");
const QString kodiActivity = QStringLiteral("org.xbmc.kodi/org.xbmc.kodi.Splash");
const QString spmcPackage = QStringLiteral("com.semperpax.spmc16");
const QString spmcActivity = QStringLiteral("com.semperpax.spmc16/com.semperpax.spmc16.Splash");
} // namespace

forcequitDialog::forcequitDialog(bool start, const QString &package, QWidget *parent)
    : QDialog(parent)
    , start(start)
    , ui(new Ui::forcequitDialog)
{
    // Drops the title bar's context help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->setupUi(this);
    ui->title->setText(start ? QStringLiteral("Start Application") : QStringLiteral("Stop Application"));
    ui->explainLabel->setText(start ? QStringLiteral("String: app starting activity")
                                    : QStringLiteral("String: app package name"));
    ui->packagename->setText(package);
}

forcequitDialog::~forcequitDialog()
{
    delete ui;
}

QString forcequitDialog::getPackage() const
{
    return ui->packagename->text();
}

void forcequitDialog::on_kodiButton_clicked()
{
    ui->packagename->setText(start ? kodiActivity : kodiPackage);
}

void forcequitDialog::on_spmcButton_clicked()
{
    ui->packagename->setText(start ? spmcActivity : spmcPackage);
}

void forcequitDialog::on_otherButton_clicked()
{
    // An empty field makes runAppAction refuse with "Invalid package name."
    ui->packagename->clear();
}

void forcequitDialog::on_pushButton_clicked()
{
    // Does the same as the kodi button.
    on_kodiButton_clicked();
}
