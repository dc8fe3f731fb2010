/*
 * Builds Kodi's advancedsettings.xml text from a mode index, a size and a read factor, and runs
 * the dialog that edits those values. The caller fills the fields through the setters, runs the
 * dialog, and reads them back once writeFlag is 2. Presets and reset fill all three fields at once
 * through setValues, and the copy button puts the same text on the clipboard.
 */
#include "kodi/cacheDialog.h"
#include "ui_cacheDialog.h"

#include <QClipboard>
#include <QGuiApplication>

// Example: index 2, "104857600", "1", new form gives a cache section with buffermode 1, memorysize
// 104857600 and readfactor 1. The old form uses a network section with cachemembuffersize and
// readbufferfactor. Values are inserted as given.
QString cacheSettingsText(int modeIndex, const QString &size, const QString &factor, bool oldForm)
{
    const QString section = oldForm ? QStringLiteral("network") : QStringLiteral("cache");
    const QString sizeTag = oldForm ? QStringLiteral("cachemembuffersize") : QStringLiteral("memorysize");
    const QString factorTag = oldForm ? QStringLiteral("readbufferfactor") : QStringLiteral("readfactor");
    const auto element = [](const QString &tag, const QString &value) {
        return QStringLiteral("    <%1>%2</%1>\n").arg(tag, value);
    };
    return QStringLiteral("<advancedsettings>\n  <%1>\n").arg(section)
           + element(QStringLiteral("buffermode"), QString::number(modeIndex - 1)) + element(sizeTag, size)
           + element(factorTag, factor) + QStringLiteral("  </%1>\n</advancedsettings>\n").arg(section);
}

cacheDialog::cacheDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::cacheDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

cacheDialog::~cacheDialog()
{
    delete ui;
}

void cacheDialog::setOldXml(bool old)
{
    ui->xmlcheck->setChecked(old);
}

void cacheDialog::setBufferMode(int index)
{
    ui->buffermode->setCurrentIndex(index);
}

void cacheDialog::setBufferSize(const QString &size)
{
    ui->buffersize->setText(size);
}

void cacheDialog::setReadFactor(const QString &factor)
{
    ui->bufferfactor->setText(factor);
}

int cacheDialog::getWriteFlag() const
{
    return writeFlag;
}

int cacheDialog::getBufferMode() const
{
    return ui->buffermode->currentIndex();
}

QString cacheDialog::getBufferSize() const
{
    return ui->buffersize->text();
}

QString cacheDialog::getReadFactor() const
{
    return ui->bufferfactor->text();
}

bool cacheDialog::isOldXml() const
{
    return ui->xmlcheck->isChecked();
}

void cacheDialog::setValues(int modeIndex, const QString &size, const QString &factor)
{
    ui->buffermode->setCurrentIndex(modeIndex);
    ui->buffersize->setText(size);
    ui->bufferfactor->setText(factor);
}

void cacheDialog::on_cpreset1_clicked()
{
    // Index 1 writes buffermode 0; presets 2 and 3 both write buffermode 1 and differ only in
    // size.
    setValues(1, QStringLiteral("0"), QStringLiteral("10"));
}

void cacheDialog::on_cpreset2_clicked()
{
    setValues(2, QStringLiteral("104857600"), QStringLiteral("1"));
}

void cacheDialog::on_cpreset3_clicked()
{
    setValues(2, QStringLiteral("52428800"), QStringLiteral("1"));
}

void cacheDialog::on_writecxml_clicked()
{
    // The only place the flag becomes 2, the value cacheButton_clicked requires before it writes.
    writeFlag = 2;
    accept();
}

void cacheDialog::on_resetcxml_clicked()
{
    setValues(2, QStringLiteral("20971520"), QStringLiteral("1"));
    // An exclusive group keeps one button checked; switch that off to clear all.
    for (QRadioButton *preset : {ui->cpreset1, ui->cpreset2, ui->cpreset3}) {
        // With auto-exclusive on, the checked button cannot be unchecked; it is switched back on
        // so the group acts as one again.
        preset->setAutoExclusive(false);
        preset->setChecked(false);
        preset->setAutoExclusive(true);
    }
}

void cacheDialog::on_copyxml_clicked()
{
    // Straight to the clipboard: a work file in the working folder would
    // overwrite a file of the user's of that name.
    QGuiApplication::clipboard()->setText(
        cacheSettingsText(getBufferMode(), getBufferSize(), getReadFactor(), isOldXml()));
}
