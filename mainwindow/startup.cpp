#include "mainwindow/startup.h"

#include "core/messageboxes.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>
#include <QSysInfo>

void initVantrelResources()
{
    Q_INIT_RESOURCE(vantrel);
}

void applyApplicationLook(QApplication &app)
{
    initVantrelResources();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/DejaVuSans.ttf"));
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            QApplication::setFont(QFont(families.first(), 12));
    }
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

namespace {
bool refuseSecondInstance(const QString &programName)
{
    Boxes::critical(nullptr, QString(), programName + QStringLiteral(" is already running."),
                          QMessageBox::Cancel);
    return false;
}
} // namespace

bool takeInstanceLock(QLockFile &lock, const QString &path, const QString &programName)
{
    // Left by a process of this machine that no longer runs: taken over.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError)
        return true;

    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application)) {
        // Empty or unreadable: a start that never finished writing it (the
        // power went). A holder that runs keeps the file locked, and then
        // it is not removed.
        if (lock.removeStaleLockFile() && lock.tryLock(0))
            return true;
        return refuseSecondInstance(programName);
    }
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        return refuseSecondInstance(programName);

    // Written under another host name: a renamed computer, or a settings
    // folder that roams; only the user knows whether it still runs there.
    QMessageBox box(QMessageBox::Warning, QString(),
                    QStringLiteral("%1 may be running on the computer \"%2\" (process %3): the file %4 says so.\n\n"
                                   "Start anyway if %1 is not running there.")
                        .arg(programName, host, QString::number(pid), QDir::toNativeSeparators(path)));
    box.setTextFormat(Qt::PlainText);
    QPushButton *start = box.addButton(QStringLiteral("Start anyway"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() != start)
        return false;
    if (lock.removeStaleLockFile() && lock.tryLock(0))
        return true;
    return refuseSecondInstance(programName);
}
