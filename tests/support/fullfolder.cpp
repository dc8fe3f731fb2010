#include "fullfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

namespace {

// Mounts made after this are seen by this program and its children only, and
// vanish with it, whatever becomes of the test.
bool ownMountNamespace()
{
    static const bool done =
        unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

rlimit savedLimit;

} // namespace

FullFolder::FullFolder(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{
    // Without a mount of our own, fill() falls back to the file-size limit.
    if (!ownMountNamespace())
        return;
    QMap<QString, QByteArray> files;
    QDirIterator it(m_folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(m_folder).relativeFilePath(it.filePath()), file.readAll());
    }
    if (mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
        return;
    m_mounted = true;
    for (auto f = files.begin(); f != files.end(); ++f) {
        const QString path = m_folder + QLatin1Char('/') + f.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(f.value()) != f.value().size())
            m_error = QStringLiteral("cannot copy ") + f.key();
    }
}

FullFolder::~FullFolder()
{
    if (m_mounted)
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    if (m_limited) {
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, SIG_DFL);
    }
}

bool FullFolder::fill()
{
    if (!m_mounted) {
        // No mount: no file of this process (or of its children) may grow.
        std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &savedLimit) != 0)
            return false;
        rlimit none = savedLimit;
        none.rlim_cur = 0;
        m_limited = setrlimit(RLIMIT_FSIZE, &none) == 0;
        return m_limited;
    }
    QFile filler(m_folder + QStringLiteral("/.filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    // Full when not even a new file of one byte fits.
    QFile probe(m_folder + QStringLiteral("/.probe"));
    const bool full = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) != 1;
    probe.close();
    probe.remove();
    return full;
}

PinnedFolder::PinnedFolder(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{
    const QByteArray path = QFile::encodeName(m_folder);
    m_pinned = ownMountNamespace() && mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
}

PinnedFolder::~PinnedFolder()
{
    if (m_pinned)
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
