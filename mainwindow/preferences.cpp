// The program preferences: which widget carries which key of vantrel.json.
#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/platform.h"
#include "mainwindow/vanprefDialog.h"

#include <QJsonObject>
#include <QJsonValue>

namespace {

// Only JSON true counts as checked.
bool readFlag(const QJsonObject &config, const QString &key)
{
    const QJsonValue value = config.value(key);
    return value.isBool() && value.toBool();
}

// A number with an integral value that names an item of a combo box of
// `count` items; anything else is the first item.
int integralIndex(const QJsonValue &value, int count)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number < 0 || number >= count || number != static_cast<int>(number))
        return 0;
    return static_cast<int>(number);
}

// The terminal choice is stored as text ("0" by default); the other kinds of
// the build write it back as a number, which reads the same.
int readTerminalIndex(const QJsonValue &value, int count)
{
    if (value.isDouble())
        return integralIndex(value, count);
    bool ok = false;
    const int index = value.toString().toInt(&ok);
    return ok && index >= 0 && index < count ? index : 0;
}

QString readText(const QJsonObject &config, const QString &key)
{
    const QJsonValue value = config.value(key);
    return value.isString() ? value.toString() : QString();
}

} // namespace

void MainWindow::on_actionPreferences_triggered()
{
    vanprefDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setVersionString(versionString);

    const QJsonObject config = readConfigObject(configFilePath(settingsDir));
    dialog.setVersioncheck(readFlag(config, QStringLiteral("checkversion")));
    dialog.setScrcpyargs(readFlag(config, QStringLiteral("scrcpy")));
    dialog.setStartview(readFlag(config, QStringLiteral("startview")));
    dialog.setDefaultwindow(integralIndex(config.value(QStringLiteral("defaultwindow")), 3));
    const QJsonValue terminal = config.value(QStringLiteral("dropdown"));
    dialog.setMacTerm(readTerminalIndex(terminal, 2));
    dialog.setLinTerm(readTerminalIndex(terminal, 3));
    dialog.setDfilepath(readText(config, QStringLiteral("download")));
    dialog.setIfilepath(readText(config, QStringLiteral("install")));
    dialog.setBfilepath(readText(config, QStringLiteral("backup")));
    dialog.setLocaladb(readText(config, QStringLiteral("localadb")));

    if (dialog.exec() != QDialog::Accepted)
        return;

    // Read again: the file may have changed while the dialog was open.
    updateConfig([&dialog](QJsonObject &config) {
        if (vantrel::buildOs == vantrel::OsKind::Linux)
            config.insert(QStringLiteral("dropdown"), dialog.getLinTerm());
        else if (vantrel::buildOs == vantrel::OsKind::MacOS)
            config.insert(QStringLiteral("dropdown"), dialog.getMacTerm());
        config.insert(QStringLiteral("checkversion"), dialog.getVersioncheck());
        config.insert(QStringLiteral("scrcpy"), dialog.getScrcpyargs());
        config.insert(QStringLiteral("startview"), dialog.getStartview());
        config.insert(QStringLiteral("defaultwindow"), dialog.getDefaultwindow());
        config.insert(QStringLiteral("download"), dialog.getDfilepath());
        config.insert(QStringLiteral("install"), dialog.getIfilepath());
        config.insert(QStringLiteral("backup"), dialog.getBfilepath());
        config.insert(QStringLiteral("localadb"), dialog.getLocaladb());
    });
    setWindowSize();
}
