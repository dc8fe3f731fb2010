#pragma once
// The two forms that keep a text whole on its way to adb and the device shell.
//
// A command line is split by the runner at blanks; a run in double quotes is one
// argument and three double quotes stand for one literal double quote.
// adb then joins the arguments after "shell" with single blanks and no quoting,
// so whatever must reach the device shell as one word needs its own quotes.

#include <QString>
#include <QStringList>

namespace vantrel {

// One runner argument: the text in double quotes, inner double quotes tripled.
// For PC paths and for device paths handed to adb push and pull.
QString quoteArg(const QString &text);

// The text as one runner argument, quoted only when it needs it (a blank, a
// double quote, or nothing at all); plain ids and addresses stay as they are.
QString plainOrQuotedArg(const QString &text);

// One device-shell word as the shell must read it: the text in single quotes,
// each inner single quote written as '\''.
QString singleQuoted(const QString &text);

// A device-shell word passed as one runner argument: quoteArg(singleQuoted(text)).
// For every device path, package name or user text inside a " shell " command.
QString shellWord(const QString &text);

// Splits a command line the way the runner does.
QStringList splitCommandLine(const QString &commandLine);

} // namespace vantrel
