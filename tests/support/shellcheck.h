#pragma once
// What a POSIX shell makes of a command line. `commandText` is shell syntax as
// the device shell would receive it (for example the text after "adb shell");
// it is run by /bin/sh in an empty scratch folder, so unquoted globs stay as
// they are, and the words after expansion and quote removal are returned.
// Only pass harmless text: a command separator in it is executed.

#include <QString>
#include <QStringList>

QStringList shellWords(const QString &commandText);

// The words of `word` after the shell's parsing, joined by single blanks: for a
// correctly quoted word this gives back the original text.
QString shellRoundTrip(const QString &word);
