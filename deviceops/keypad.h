#pragma once
// Pieces of the keypad, text and screenshot actions that need no window.

#include <QDateTime>
#include <QString>

// The argument that makes the device's "input text" receive `text` unchanged:
// blanks become "%s" (input turns them back into blanks) and the whole is one
// literal shell word.
QString inputTextWord(const QString &text);

// The file name of a screenshot taken at `when`: "yyyyMMdd_HHmmss.png".
QString screenshotName(const QDateTime &when);
