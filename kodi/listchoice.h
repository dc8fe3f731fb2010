#pragma once
// The rule the Kodi choosers share for a list without a current entry.

class QListWidget;
class QWidget;

// Makes the first entry current when none is; with an empty list tells the
// user (box on `dialog`) and returns false.
bool ensureCurrentEntry(QListWidget *list, QWidget *dialog);
