/*
 * Routes each file and folder chooser either to a test hook or to the matching static QFileDialog
 * call. The hook is kept in one function-local static std::function, so setting it affects every
 * later chooser call in the process. While the hook is empty, the real dialogs run. The
 * single-path choosers take the first entry of the hook's list.
 */
#include "core/choosers.h"

namespace {
ChooserHook &hook()
{
    // A function-local static is built on first use, so the hook exists before any chooser asks
    // for it, whatever the order of static initialisation.
    static ChooserHook h;
    return h;
}

QStringList ask(const ChooserRequest &request)
{
    return hook()(request);
}
} // namespace

void setChooserHookForTesting(ChooserHook h)
{
    // Passing an empty ChooserHook turns the real dialogs back on for every later call.
    hook() = std::move(h);
}

QString chooseOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                           QFileDialog::Options options)
{
    if (hook())
        return ask({ChooserKind::OpenFile, caption, dir, filter, options}).value(0);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, options);
}

QStringList chooseOpenFileNames(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                QFileDialog::Options options)
{
    if (hook())
        return ask({ChooserKind::OpenFiles, caption, dir, filter, options});
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, nullptr, options);
}

QString chooseSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                           QFileDialog::Options options)
{
    if (hook())
        return ask({ChooserKind::SaveFile, caption, dir, filter, options}).value(0);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, options);
}

QString chooseExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                QFileDialog::Options options)
{
    if (hook())
        return ask({ChooserKind::Directory, caption, dir, QString(), options}).value(0);
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}
