#pragma once
// Pieces of the keypad, text and screenshot actions that need no window.

#include <QDateTime>
#include <QString>

#include <functional>

// The argument that makes the device's "input text" receive `text` unchanged:
// blanks become "%s" (input turns them back into blanks) and the whole is one
// literal shell word.
QString inputTextWord(const QString &text);

// The file name of a screenshot taken at `when`: "yyyyMMdd_HHmmss.png".
QString screenshotName(const QDateTime &when);

// `name` when isFree says so, else the first free of NAME_2.png, NAME_3.png ...
QString freeScreenshotName(const QString &name, const std::function<bool(const QString &)> &isFree);

// Why a screenshot cannot be copied into `folder` (it is not set, is a file or
// does not exist), or empty when it can.
QString screenshotFolderProblem(const QString &folder);
