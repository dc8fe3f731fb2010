#pragma once
// File and folder choosers. Every chooser of the program goes through these, so
// that a test can answer them without a real dialog (setChooserHookForTesting).

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class ChooserKind { OpenFile, OpenFiles, SaveFile, Directory };

struct ChooserRequest {
    ChooserKind kind;
    QString caption;
    QString dir;
    QString filter;
    QFileDialog::Options options;
};

// Returns the chosen paths (empty when cancelled).
using ChooserHook = std::function<QStringList(const ChooserRequest &)>;
void setChooserHookForTesting(ChooserHook hook);

QString chooseOpenFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                           const QString &filter = QString(), QFileDialog::Options options = {});
QStringList chooseOpenFileNames(QWidget *parent, const QString &caption, const QString &dir = QString(),
                                const QString &filter = QString(), QFileDialog::Options options = {});
QString chooseSaveFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                           const QString &filter = QString(), QFileDialog::Options options = {});
QString chooseExistingDirectory(QWidget *parent, const QString &caption, const QString &dir = QString(),
                                QFileDialog::Options options = QFileDialog::ShowDirsOnly);
