// Installing and removing APKs, and the package name inside an APK file.
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include "core/choosers.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/process.h"
#include "core/quoting.h"
#include "deviceops/uninstallDialog.h"

#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>

namespace {
// pm answers "Success" on a line of its own; its exceptions name the package,
// and adb's lines the APK's path, either of which may hold the word.
bool pmAnsweredSuccess(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("Success"))
            return true;
    }
    return false;
}

// pm's refusal is a line of its own that starts "Failure" ("Failure
// [INSTALL_FAILED_...]"); adb's own line for it starts "adb: failed to
// install". The word elsewhere is a path or a name.
bool pmAnsweredFailure(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString answer = line.trimmed();
        if (answer.startsWith(QLatin1String("Failure")) || answer.startsWith(QLatin1String("adb: failed to install")))
            return true;
    }
    return false;
}

bool uninstallSucceeded(const QString &output, bool exitedOk)
{
    if (!exitedOk || output.contains(QLatin1String("error:")))
        return false;
    return pmAnsweredSuccess(output);
}

// pm's own refusals begin "Error:" ("Error: Could not access the Package
// Manager"); a device without exit codes gives 0 for them.
bool pmAnsweredError(const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("Error:")))
            return true;
    }
    return false;
}
} // namespace

bool MainWindow::installAPK(QString filename)
{
    logfile(QStringLiteral("Installing ") + filename);
    const QString cmd = getadb() + QStringLiteral(" install -r ") + vantrel::quoteArg(filename);
    bool exitedOk = false;
    const QString output = RunLongProcess(cmd, QStringLiteral("installing apk(s)"), &exitedOk);
    logfile(cmd);
    logfile(output);
    // A push install echoes the local path, which may hold "Success"; and adb
    // exits 0 even when the device answers "Failure [...]".
    if (adbTransferOk(output, exitedOk) && !pmAnsweredError(output) && pmAnsweredSuccess(output)
        && !pmAnsweredFailure(output))
        return true;
    Boxes::critical(this, QString(), filename + QStringLiteral(" install failed.\nSee log."), QMessageBox::Ok);
    return false;
}

void MainWindow::sideload_Button_clicked()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const QStringList files = chooseOpenFileNames(this, QString(), readInstall(settingsDir),
                                                  QStringLiteral("APK files (*.apk);;All files (*)"));
    if (files.isEmpty())
        return;
    if (Boxes::question(this, QStringLiteral("Install"), QStringLiteral("Install APKs?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    logfile(QStringLiteral("starting APK installation(s)"));
    bool lastInstalled = false;
    for (const QString &file : files)
        lastInstalled = installAPK(file);
    if (!lastInstalled)
        return;
    const QString &first = files.first();
    writeInstall(first.left(first.lastIndexOf(QLatin1Char('/'))));
    Boxes::information(this, QString(), QStringLiteral("APK(s) installed.\nSee log for details."),
                             QMessageBox::Ok);
}

void MainWindow::uninstall_Button_clicked()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    const DeviceRecord record = loadDeviceRecord(description);
    logfile(QStringLiteral("open uninstall dialog"));

    // The id every other command names the device by: two devices may share an
    // address, and blanks saved around it name no device at all.
    uninstallDialog dialog(deviceId(record), QString(), this);
    dialog.setWindowTitle(record.daddr.trimmed());
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString package = dialog.getPackage();
    const bool keep = dialog.keepData();
    qDebug() << package;

    if (package.isEmpty()) {
        Boxes::critical(this, QString(), QStringLiteral("No file selected"), QMessageBox::Ok);
        return;
    }
    if (!is_package(package)) {
        Boxes::critical(this, QString(), package + QStringLiteral(" not installed"), QMessageBox::Ok);
        return;
    }
    if (Boxes::question(this, QStringLiteral("Uninstall"), QStringLiteral("Uninstall ") + package + QLatin1Char('?'),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    const QString cmd = getadb() + (keep ? QStringLiteral(" shell pm uninstall -k ") : QStringLiteral(" shell pm uninstall "))
                        + vantrel::shellWord(package);
    logfile(QStringLiteral("uninstall: ") + cmd);
    bool exitedOk = false;
    const QString output = RunLongProcess(cmd, QStringLiteral("Uninstall APK"), &exitedOk);
    if (uninstallSucceeded(output, exitedOk)) {
        Boxes::information(this, QString(), QStringLiteral("Uninstalled"), QMessageBox::Ok);
        logfile(package + QStringLiteral(" uninstalled"));
    } else {
        Boxes::critical(this, QString(), QStringLiteral("Uninstall failed"), QMessageBox::Ok);
    }
}

void MainWindow::on_actionGet_UID_from_APK_file_triggered()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Open APK File"), QDir::homePath(),
                                            QStringLiteral("APK Files (*.apk);;All Files (*)"));
    if (file.isEmpty())
        return;
    const QString output = runProcess(aaptPath + QStringLiteral(" dump badging  ") + vantrel::quoteArg(file));
    static const QRegularExpression lineBreaks(QStringLiteral("[\t\n\r]"));
    const QStringList pieces = output.split(lineBreaks, Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (!piece.contains(QLatin1String("package")))
            continue;
        // package: name='org.example' versionCode='1' ...
        const QStringList parts = piece.split(QLatin1Char('\''));
        if (parts.size() > 1)
            Boxes::information(this, QString(), parts.at(1), QMessageBox::Ok);
    }
}
