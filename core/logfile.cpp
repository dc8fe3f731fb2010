#include "core/logfile.h"

#include "core/platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace {
// The log forms its own settings path, always in the Windows form.
const QString logDirectory = QDir::homePath() + QStringLiteral("/AppData/Roaming/.morvik/");

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

QString logFilePath()
{
    return logDirectory + QStringLiteral("vantrel.log");
}

void logfile(const QString &line)
{
    QMutexLocker locker(&logMutex());
    QFile file(logFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qDebug() << "Can't create logfile:" << logFilePath();
        return;
    }
    QTextStream out(&file);
    QString text = line;
    // Text mode on the Windows kind: every line end becomes CR LF.
    if (vantrel::lineEnd() != QLatin1String("\n"))
        text.replace(QLatin1Char('\n'), vantrel::lineEnd());
    out << text << vantrel::lineEnd();
    out.flush();
}
