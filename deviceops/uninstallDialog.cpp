#include "deviceops/uninstallDialog.h"

#include "core/process.h"
#include "core/quitguard.h"
#include "core/quoting.h"
#include "ui_uninstallDialog.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// The last listing, shared by every dialog of a run.
QString packageListArguments;
QString packageListCommand;
QString packageListOutput;

// Made on first use: a process object must not outlive the application's
// event dispatcher by being built before it.
QProcess &packageListProcess()
{
    static QProcess process;
    return process;
}

QString listArguments(const QString &address, const QString &port)
{
    return QStringLiteral(" -s ") + vantrel::plainOrQuotedArg(address + (port.isEmpty() ? QString() : QLatin1Char(':') + port))
           + QStringLiteral(" shell pm list packages");
}

// A device that never answers must not freeze the window for good.
constexpr int listingTimeoutMs = 60000;

} // namespace

uninstallDialog::uninstallDialog(const QString &address, const QString &port, QWidget *parent)
    : QDialog(parent)
    , address(address)
    , port(port)
    , ui(new Ui::uninstallDialog)
{
    // setupUi connects Apply and Clear to their slots by name.
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(address);
    loadList();
    makeFile();
    loadBox();
}

uninstallDialog::~uninstallDialog()
{
    delete ui;
}

QString uninstallDialog::getPackage() const
{
    if (ui->unlistWidget->selectedItems().size() != 1 || !ui->unlistWidget->currentItem())
        return {};
    return ui->unlistWidget->currentItem()->text();
}

bool uninstallDialog::keepData() const
{
    return ui->keepBox->isChecked();
}

void uninstallDialog::loadList()
{
    packageListArguments = listArguments(address, port);
    packageListCommand = adbPath() + packageListArguments;
}

// Waits without processing events: nothing else may run while the list is read.
void uninstallDialog::makeFile()
{
    QProcess &process = packageListProcess();
    QStringList args = vantrel::splitCommandLine(packageListCommand);
    packageListOutput.clear();
    if (args.isEmpty() || vantrel::refusedAtQuit(packageListCommand))
        return;
    const QString program = args.takeFirst();
    process.start(program, args, QIODevice::ReadWrite);
    if (!process.waitForFinished(listingTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    packageListOutput = decodeOutput(process.readAllStandardOutput());
}

void uninstallDialog::loadBox()
{
    // Old devices run the shell on a terminal and end each line in CR LF; a
    // name that kept its CR would be no installed package.
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]"));
    const QStringList lines = packageListOutput.split(lineEnds, Qt::SkipEmptyParts);
    for (const QString &line : lines)
        ui->unlistWidget->addItem(line.mid(8)); // drop "package:"
}

void uninstallDialog::on_applyButton_clicked()
{
    ui->unlistWidget->clear();
    const QString filter = ui->lineEdit->text();
    if (filter.isEmpty()) {
        loadList();
    } else {
        // The device shell runs the pipe; the filter reaches grep as one word,
        // and after -e as its pattern even when it starts with "-".
        packageListArguments = listArguments(address, port) + QStringLiteral(" | grep -e ") + vantrel::shellWord(filter);
        packageListCommand = adbPath() + packageListArguments;
    }
    makeFile();
    loadBox();
}

void uninstallDialog::on_apkclearButton_clicked()
{
    ui->lineEdit->clear();
}
