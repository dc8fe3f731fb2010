/*
 * Produces the quoted forms that carry a text whole through the runner's split and the device
 * shell, and splits command lines the same way the runner does. shellWord nests singleQuoted
 * inside quoteArg, so a text survives both the split and adb's unquoted joining.
 */
#include "core/quoting.h"

namespace vantrel {

QString quoteArg(const QString &text)
{
    QString inner = text;
    // Example: a"b becomes "a"""b", which splitCommandLine reads back as the one argument a"b.
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString plainOrQuotedArg(const QString &text)
{
    for (const QChar c : text)
        if (c.isSpace() || c == QLatin1Char('"'))
            return quoteArg(text);
    // The empty text is quoted, so it reaches the runner as "" and stays one argument.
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
    // QProcess::splitCommand's rules, except that a quoted empty text ("") is
    // kept as an argument: dropping it would shift every argument after it.
    QStringList args;
    QString current;
    bool started = false;
    int quoteCount = 0;
    bool inQuote = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char('"')) {
            started = true;
            if (++quoteCount == 3) {
                quoteCount = 0;
                current += c;
            }
            continue;
        }
        // One quote before another character toggles quoting. Two in a row, as in an empty "",
        // toggle nothing but still mark an argument as started.
        if (quoteCount) {
            if (quoteCount == 1)
                inQuote = !inQuote;
            quoteCount = 0;
        }
        if (!inQuote && c.isSpace()) {
            if (started || !current.isEmpty())
                args += current;
            current.clear();
            started = false;
        } else {
            current += c;
        }
    }
    if (started || !current.isEmpty())
        args += current;
    return args;
}

} // namespace vantrel
