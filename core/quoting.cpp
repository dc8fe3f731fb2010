#include "core/quoting.h"

#include <QProcess>

namespace vantrel {

QString quoteArg(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString plainOrQuotedArg(const QString &text)
{
    for (const QChar c : text)
        if (c.isSpace() || c == QLatin1Char('"'))
            return quoteArg(text);
    return text.isEmpty() ? quoteArg(text) : text;
}

QString singleQuoted(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString shellWord(const QString &text)
{
    return quoteArg(singleQuoted(text));
}

QStringList splitCommandLine(const QString &commandLine)
{
    return QProcess::splitCommand(commandLine);
}

} // namespace vantrel
