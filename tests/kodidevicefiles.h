#pragma once
// Kodi's data on an emulated device, seen from this machine: device paths in
// the device root, files written there as the device's storage owns them, whole
// trees compared byte for byte, and the choosers and dialogs of the Kodi actions
// answered. Shared by the end-to-end Kodi test and the backup benchmark.

#include "core/choosers.h"
#include "emulateddevice.h"
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMap>
#include <QQueue>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

namespace kodidevice {

// Storage files belong to root and the group sdcard_rw, as the device makes them.
constexpr gid_t sdcardGroup = 1015;

// Where the device's /sdcard really lies: it is a chain of links whose absolute
// targets mean paths inside the device, so it is followed here by hand.
inline QString internalStorage(const QString &deviceRoot)
{
    QString path = QStringLiteral("/sdcard");
    for (int hop = 0; hop < 8; ++hop) {
        char target[4096];
        const ssize_t size = ::readlink(QFile::encodeName(deviceRoot + path).constData(), target, sizeof target - 1);
        if (size <= 0)
            break;
        path = QFile::decodeName(QByteArray(target, int(size)));
    }
    return path;
}

// The device path `devicePath` in the device root.
inline QString onHost(const QString &deviceRoot, const QString &devicePath)
{
    QString path = devicePath;
    if (path == QLatin1String("/sdcard") || path.startsWith(QLatin1String("/sdcard/")))
        path = internalStorage(deviceRoot) + path.mid(7);
    return deviceRoot + path;
}

inline QString onHost(const EmulatedDevice &device, const QString &devicePath)
{
    return onHost(device.deviceRoot(), devicePath);
}

// The same path as the device itself sees it: a small volume (the emulator's
// --small-volume) is mounted where only the emulator's processes see it.
inline QString inDeviceView(const EmulatedDevice &device, const QString &devicePath)
{
    return QStringLiteral("/proc/") + QString::number(device.facts().value(QStringLiteral("emulator_pid")).toInt())
           + QStringLiteral("/root") + onHost(device, devicePath);
}

inline void ownAsStorage(const QString &hostPath, mode_t mode)
{
    const QByteArray native = QFile::encodeName(hostPath);
    if (::chown(native.constData(), 0, sdcardGroup) != 0 || ::chmod(native.constData(), mode) != 0)
        qWarning("cannot give %s to the device's storage", native.constData());
}

// Creates the folder and its missing parents, each owned like device storage.
inline void makeDeviceFolder(const QString &hostPath)
{
    if (QFileInfo(hostPath).isDir())
        return;
    makeDeviceFolder(QFileInfo(hostPath).path());
    QDir().mkdir(hostPath);
    ownAsStorage(hostPath, 0771);
}

inline bool writeDeviceFile(const QString &hostPath, const QByteArray &bytes)
{
    makeDeviceFolder(QFileInfo(hostPath).path());
    QFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    ownAsStorage(hostPath, 0660);
    return true;
}

// `size` bytes that look random and are the same for the same seed.
inline QByteArray binaryBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

// Every file and folder below `root`: relative path -> content; folders end in
// "/" and have no content, a symbolic link holds "-> " and its target (the
// device's links point into the device, not into this machine).
inline QMap<QString, QByteArray> treeOf(const QString &root)
{
    QMap<QString, QByteArray> tree;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        if (it.fileInfo().isSymLink()) {
            tree.insert(relative, "-> " + QFile::encodeName(it.fileInfo().symLinkTarget()));
        } else if (it.fileInfo().isDir()) {
            tree.insert(relative + QLatin1Char('/'), QByteArray());
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            tree.insert(relative, file.readAll());
        }
    }
    return tree;
}

// Empty when both trees hold the same names with the same bytes, else the
// first difference.
inline QString treeDifference(const QMap<QString, QByteArray> &expected, const QMap<QString, QByteArray> &actual)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            return it.key() + QStringLiteral(" is missing");
        if (actual.value(it.key()) != it.value())
            return it.key() + QStringLiteral(" differs");
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            return it.key() + QStringLiteral(" is extra");
    }
    return {};
}

// The same for two folders.
inline QString treeDifference(const QString &expectedRoot, const QString &actualRoot)
{
    const QMap<QString, QByteArray> expected = treeOf(expectedRoot);
    if (expected.isEmpty())
        return QStringLiteral("nothing at all in ") + expectedRoot;
    const QString difference = treeDifference(expected, treeOf(actualRoot));
    return difference.isEmpty() ? difference : difference + QStringLiteral(" in ") + actualRoot;
}

// Answers the file and folder choosers in order with the paths given and keeps
// what each one asked.
struct ChooserAnswers {
    ChooserAnswers()
    {
        setChooserHookForTesting([this](const ChooserRequest &request) {
            requests << request;
            return answers.isEmpty() ? QStringList() : QStringList{answers.dequeue()};
        });
    }
    ~ChooserAnswers() { setChooserHookForTesting({}); }
    ChooserAnswers(const ChooserAnswers &) = delete;
    ChooserAnswers &operator=(const ChooserAnswers &) = delete;
    void answer(const QString &path) { answers.enqueue(path); }

    QQueue<QString> answers;
    QList<ChooserRequest> requests;
};

inline void clickLater(QWidget *dialog, const QString &name)
{
    QMetaObject::invokeMethod(dialog->findChild<QAbstractButton *>(name), "click", Qt::QueuedConnection);
}

// Makes `row` of the dialog's list `listName` current, then presses each button named.
inline ModalAnswerer::Action pickRow(const QString &listName, int row, const QStringList &buttons,
                                     QStringList *entries = nullptr)
{
    return ModalAnswerer::run([=](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(listName);
        for (int i = 0; entries && list && i < list->count(); ++i)
            *entries << list->item(i)->text();
        if (list && row >= 0)
            list->setCurrentRow(row);
        for (const QString &button : buttons)
            clickLater(dialog, button);
    });
}

// Makes the entry of the dialog's list `listName` that reads `text` current
// (notes them all in `entries`), then presses each button named.
inline ModalAnswerer::Action pickEntry(const QString &listName, const QString &text, const QStringList &buttons,
                                       QStringList *entries = nullptr)
{
    return ModalAnswerer::run([=](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>(listName);
        for (int i = 0; list && i < list->count(); ++i) {
            if (entries)
                *entries << list->item(i)->text();
            if (list->item(i)->text() == text)
                list->setCurrentRow(i);
        }
        for (const QString &button : buttons)
            clickLater(dialog, button);
    });
}

} // namespace kodidevice
