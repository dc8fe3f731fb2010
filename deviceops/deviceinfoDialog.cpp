/*
 * Fills the device information window from a list of answers given by position. The constructor
 * forces every label to plain text, and setInfo maps entries 0 to 5 onto the labels, choosing one
 * caption and one label's visibility from the answers.
 */
#include "deviceops/deviceinfoDialog.h"

#include "deviceops/sysinfo.h"

#include "ui_deviceinfoDialog.h"

#include <QLabel>

deviceinfoDialog::deviceinfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::deviceinfoDialog)
{
    ui->setupUi(this);
    // Every line shows what the device answered.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

deviceinfoDialog::~deviceinfoDialog()
{
    delete ui;
}

void deviceinfoDialog::setInfo(const QStringList &info)
{
    // QStringList::value gives an empty string for an index past the end, so a short list leaves
    // labels with only their captions.
    auto entry = [&info](int index) { return info.value(index); };

    ui->archilabel->setText(QStringLiteral("System architecture:   ") + entry(0));
    // A manufacturer such as "Amazon" (any case) switches the version caption to Fire OS.
    const bool fireOs = entry(3).contains(QLatin1String("amazon"), Qt::CaseInsensitive);
    ui->droidlabel->setText((fireOs ? QStringLiteral("Fire OS version:   ") : QStringLiteral("Android version:   "))
                            + entry(1));
    ui->devicelabel->setText(QStringLiteral("Device:   ") + entry(2));
    ui->manufactlabel->setText(QStringLiteral("Manufacturer:   ") + entry(3));
    ui->batterylabel->setText(QStringLiteral("Battery level: ") + entry(4));
    // A battery text holding "Unknown" hides the whole battery line.
    if (entry(4).contains(QLatin1String("Unknown")))
        ui->batterylabel->hide();
    // The version (entry 1) and the flag (entry 5) together make the scoped-storage sentence.
    ui->scoped->setText(scopedStorageSentence(entry(1), entry(5)));
}
