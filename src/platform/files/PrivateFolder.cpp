#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

// Sets the mode when it grants anything beyond `wanted`; true when changed.
// A symbolic link is left alone: its target may be anywhere.
bool tighten(const QString& path, mode_t wanted)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    if ((info.st_mode & 07777 & ~wanted) == 0)
        return false;
    return ::chmod(native.constData(), info.st_mode & wanted) == 0;
}

} // namespace

PrivateFolder::PrivateFolder(QString directory) : m_directory(std::move(directory)) {}

QStringList PrivateFolder::secure(bool* ok) const
{
    const QByteArray native = QFile::encodeName(m_directory);
    // Made with its final mode, so it is never open even for a moment;
    // parents that are missing are ordinary folders of the user's.
    if (::mkdir(native.constData(), folderMode) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(m_directory).absolutePath());
        ::mkdir(native.constData(), folderMode);
    }
    const bool made = QFileInfo(m_directory).isDir();
    if (ok)
        *ok = made;
    QStringList changed;
    if (!made)
        return changed;
    if (tighten(m_directory, folderMode))
        changed << m_directory;
    QDirIterator it(m_directory,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (tighten(path, info.isDir() ? folderMode : fileMode))
            changed << path;
    }
    return changed;
}

bool PrivateFolder::createFile(const QString& name) const
{
    const QString path = QDir(m_directory).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking: a FIFO put in the file's place must not stall the start.
    const int fd = ::open(native.constData(),
                          O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, fileMode);
    if (fd < 0)
        return false;
    // The umask may have taken bits away, never added them; an existing
    // file keeps its owner's bits.
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 07777 & ~fileMode) != 0)
        ::fchmod(fd, info.st_mode & fileMode);
    ::close(fd);
    return true;
}
