/*
 * Fills and reads back the widgets of the device-record editor, and keeps dependent fields in step
 * as the user clicks. Each setter and getter moves a value to or from one widget. The click slots
 * overwrite package, file path, port, address and data root with preset values. The OS-type slot
 * switches between a device layout (index 0) and a PC layout (indexes 1 to 3) through enable_ui
 * and disable_ui. The file-scope pcHomeDir and pcKodiDataDir are shared by every dialog instance.
 */
#include "core/preferencesdialog.h"

#include "core/choosers.h"
#include "core/process.h"

#include "ui_preferencesDialog.h"

#include <QDir>
#include <QListWidgetItem>

namespace {
// Preset values written by the radio-button, wsa, scoped and OS-type slots. setPackage also
// compares against the two package names to choose a radio button.
const QString kodiPackage = QStringLiteral("org.xbmc.kodi");
const QString spmcPackage = QStringLiteral("com.semperpax.spmc16");
const QString defaultPort = QStringLiteral("5555");
const QString sdcardRoot = QStringLiteral("/sdcard/");
const QString kodiFilePath = QStringLiteral("/files/.kodi");
const QString scopedFilePath = QStringLiteral("kodi_data/files/.kodi");

// Formed by the last operating-system choice of a PC Kodi.
QString pcHomeDir;
// Written only by on_ostypeBox_currentIndexChanged for indexes 1 to 3; pcKodiDataDir is the home
// folder plus the folder for that index.
QString pcKodiDataDir;
} // namespace

preferencesDialog::preferencesDialog(QWidget *parent, bool kodiFields)
    : QDialog(parent)
    , ui(new Ui::preferencesDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The wider width makes room for the widgets in kodiWidgets. The height is fixed either way,
    // so controls placed below it stay out of sight.
    setFixedSize(kodiFields ? 540 : 275, 425);

    QWidget *const kodiWidgets[] = {ui->ostypeBox, ui->filepath, ui->filepathButton, ui->kodi2,
                                     ui->kodi3, ui->packagename, ui->data_root};
    for (QWidget *widget : kodiWidgets)
        widget->setVisible(kodiFields);

    // Brings the port field in line with the box's starting state: empty for USB, the default port
    // otherwise.
    on_isusb_clicked(ui->isusb->isChecked());

    // Enter saves, wherever the typing is (Qt would pick the first button, the
    // pull folder chooser).
    ui->saveButton->setDefault(true);
    // Controls below the visible area are set and read like the others, but the
    // user cannot see them: a Tab must not lead there, nor an arrow key change them.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // mapTo gives the widget's top edge in dialog coordinates. A top at or below the fixed
        // height means the widget starts outside the visible area.
        if (widget->mapTo(this, QPoint(0, 0)).y() >= height())
            widget->setFocusPolicy(Qt::NoFocus);
    }
}

preferencesDialog::~preferencesDialog()
{
    delete ui;
}

void preferencesDialog::setVersion(const QString &version)
{
    ui->versionLabel->setText(QStringLiteral("vantrel version: ") + version);
}

void preferencesDialog::setDeviceList(const QStringList &devices)
{
    ui->listDevicesp->addItems(devices);
}

void preferencesDialog::setPackage(const QString &package)
{
    ui->packagename->setText(package);
    // Any package other than the two known names selects the other button, while the text field
    // keeps the value as given.
    if (package == kodiPackage)
        ui->kodiButton->setChecked(true);
    else if (package == spmcPackage)
        ui->spmcButton->setChecked(true);
    else
        ui->otherButton->setChecked(true);
}

void preferencesDialog::setPullDir(const QString &dir)
{
    ui->pulldir->setText(dir);
}

void preferencesDialog::setFilePath(const QString &path)
{
    ui->filepath->setText(path);
}

void preferencesDialog::setScrcpy(const QString &arguments)
{
    ui->scrcpy->setText(arguments);
}

void preferencesDialog::setDataRoot(const QString &root)
{
    ui->data_root->setText(root);
}

void preferencesDialog::setOsType(const QString &index)
{
    bool ok = false;
    const int number = index.toInt(&ok, 10);
    // A value that does not parse as a decimal number, for example an empty string, selects index
    // 0.
    ui->ostypeBox->setCurrentIndex(ok ? number : 0);
}

void preferencesDialog::setDescription(const QString &description)
{
    ui->description->setText(description);
}

void preferencesDialog::setDisableRoot(bool disable)
{
    ui->disableroot->setChecked(disable);
}

void preferencesDialog::setPort(const QString &port)
{
    ui->port->setText(port);
}

void preferencesDialog::setScoped(bool scoped)
{
    ui->scoped->setChecked(scoped);
}

void preferencesDialog::setWsa(bool wsa)
{
    ui->wsa->setChecked(wsa);
}

void preferencesDialog::setAddress(const QString &address)
{
    ui->daddr->setText(address);
}

void preferencesDialog::setIsUsb(bool usb)
{
    ui->isusb->setChecked(usb);
}

QString preferencesDialog::getDescription() const
{
    return ui->description->text();
}

QString preferencesDialog::getAddress() const
{
    return ui->daddr->text();
}

QString preferencesDialog::getPort() const
{
    return ui->port->text();
}

QString preferencesDialog::getPackage() const
{
    return ui->packagename->text();
}

QString preferencesDialog::getDataRoot() const
{
    return ui->data_root->text();
}

QString preferencesDialog::getFilePath() const
{
    return ui->filepath->text();
}

QString preferencesDialog::getPullDir() const
{
    return ui->pulldir->text();
}

QString preferencesDialog::getScrcpy() const
{
    return ui->scrcpy->text();
}

bool preferencesDialog::getIsUsb() const
{
    return ui->isusb->isChecked();
}

bool preferencesDialog::getDisableRoot() const
{
    return ui->disableroot->isChecked();
}

QString preferencesDialog::getOsType() const
{
    return QString::number(ui->ostypeBox->currentIndex());
}

// Reverses disable_ui: enables the device-side controls again and refills the port with the
// default, overwriting whatever it held.
void preferencesDialog::enable_ui()
{
    ui->port->setEnabled(true);
    ui->port->setText(defaultPort);
    QWidget *const widgets[] = {ui->isusb, ui->scoped, ui->wsa, ui->listkodirootBox,
                                ui->daddr, ui->packagename, ui->data_root, ui->mediaBox};
    for (QWidget *widget : widgets)
        widget->setEnabled(true);
}

void preferencesDialog::disable_ui()
{
    // The values are cleared before disabling, so the getters return empty text for address, port,
    // package and data root in the PC layout.
    ui->port->clear();
    ui->daddr->clear();
    ui->packagename->clear();
    ui->data_root->clear();
    QWidget *const widgets[] = {ui->port, ui->isusb, ui->scoped, ui->wsa, ui->listkodirootBox,
                                ui->daddr, ui->packagename, ui->data_root, ui->mediaBox};
    for (QWidget *widget : widgets)
        widget->setEnabled(false);
}

void preferencesDialog::on_pfolderButton_clicked()
{
    const QString dir = chooseExistingDirectory(this, QStringLiteral("Choose pull folder"), ui->pulldir->text(),
                                                QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!dir.isEmpty())
        ui->pulldir->setText(dir);
}

void preferencesDialog::on_filepathButton_clicked()
{
    const QString dir = chooseExistingDirectory(this, QStringLiteral("Choose file path"), ui->filepath->text(),
                                                QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!dir.isEmpty())
        ui->filepath->setText(dir);
}

void preferencesDialog::on_listDevicesp_doubleClicked(const QModelIndex &index)
{
    // adb names a network device address:port; the record keeps the two apart.
    const QString device = index.data().toString();
    const int colon = device.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && isPlainPort(device.mid(colon + 1))) {
        ui->daddr->setText(device.left(colon));
        ui->port->setText(device.mid(colon + 1));
    } else {
        ui->daddr->setText(device);
    }
}

void preferencesDialog::on_isusb_clicked(bool checked)
{
    // A USB device is addressed without a port, so the field is emptied; otherwise it gets the
    // default port, replacing any port typed before.
    ui->port->setText(checked ? QString() : defaultPort);
}

void preferencesDialog::on_kodiButton_clicked()
{
    ui->packagename->setText(kodiPackage);
    ui->filepath->setText(kodiFilePath);
}

void preferencesDialog::on_spmcButton_clicked()
{
    ui->packagename->setText(spmcPackage);
    ui->filepath->setText(QStringLiteral("/files/.spmc"));
}

void preferencesDialog::on_otherButton_clicked()
{
    ui->packagename->clear();
    ui->filepath->clear();
}

void preferencesDialog::on_wsa_clicked(bool checked)
{
    // enable_ui runs first in both states, so the port is reset to the default and the controls
    // are enabled before the wsa values are written.
    enable_ui();
    if (checked) {
        // Checked: a fixed loopback address and port, with the scoped file path and the scoped box
        // set to match.
        ui->daddr->setText(QStringLiteral("127.0.0.1"));
        ui->port->setText(QStringLiteral("58526"));
        ui->data_root->setText(sdcardRoot);
        ui->filepath->setText(scopedFilePath);
        ui->scoped->setChecked(true);
    } else {
        ui->daddr->clear();
        ui->filepath->setText(kodiFilePath);
        ui->port->setText(defaultPort);
        ui->data_root->setText(sdcardRoot);
    }
}

void preferencesDialog::on_scoped_clicked(bool checked)
{
    // Both states reset the data root to /sdcard/ and switch the file path between the scoped form
    // and the plain form.
    ui->data_root->setText(sdcardRoot);
    ui->filepath->setText(checked ? scopedFilePath : kodiFilePath);
}

void preferencesDialog::on_ostypeBox_currentIndexChanged(int index)
{
    // Index 0 is the device layout. Controls come back, and the package and file path are derived
    // again from whichever radio button is checked.
    if (index == 0) {
        enable_ui();
        if (ui->kodiButton->isChecked())
            on_kodiButton_clicked();
        if (ui->spmcButton->isChecked())
            on_spmcButton_clicked();
        if (ui->otherButton->isChecked())
            on_otherButton_clicked();
        if (ui->data_root->text().isEmpty())
            ui->data_root->setText(sdcardRoot);
        ui->daddr->clear();
        return;
    }
    static const char *const kodiFolders[] = {"/AppData/Roaming/Kodi", "/Library/Application Support/Kodi",
                                              "/.kodi"};
    // Indexes outside 1 to 3, such as -1 when the combo is emptied, change nothing.
    if (index < 1 || index > 3)
        return;
    ui->daddr->clear();
    ui->packagename->clear();
    ui->data_root->clear();
    pcHomeDir = QDir::homePath();
    // The folder is picked by index minus one; index 3 gives the home folder plus /.kodi.
    pcKodiDataDir = pcHomeDir + QLatin1String(kodiFolders[index - 1]);
    ui->filepath->setText(pcKodiDataDir);
    // disable_ui runs after the file path is set. It clears and disables the device fields but
    // leaves the file path alone.
    disable_ui();
}

void preferencesDialog::on_listkodirootBox_clicked()
{
    // Without a current item, the data root stays as it was.
    if (const QListWidgetItem *item = ui->listkodirootBox->currentItem())
        ui->data_root->setText(item->text());
}
