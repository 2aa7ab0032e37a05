#include "FolderSource.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "UpdateList.h"

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The path an open descriptor stands for, for messages.
QString PathOf(int fd)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
}

QString Unverifiable(int fd, int error)
{
    return QStringLiteral("'%1' nicht lesbar: %2").arg(PathOf(fd), QString::fromLocal8Bit(std::strerror(error)));
}

// Why a user other than root and the running user may change this file or folder, or what
// lies in it at the name on the way to the opened file. The owner may change it and its mode;
// a group or others with write access may change the file or replace the folder's entries,
// except in a sticky folder, where only an entry's owner may rename or remove it: there the
// entry below, already found to be root's or ours, stays. A POSIX access list that lets
// another user write shows in the group write bit.
QString Exposure(const struct stat& info, int fd)
{
    const uid_t self = ::geteuid();
    if (info.st_uid != 0 && info.st_uid != self)
        return QStringLiteral("'%1' ist Eigentum von Benutzer %2").arg(PathOf(fd)).arg(info.st_uid);
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    if (othersWrite && !sticky)
        return QStringLiteral("'%1' ist von anderen Benutzern beschreibbar").arg(PathOf(fd));
    return QString();
}

// The exposure of an opened file and of every folder it lies in up to the root, found through
// the descriptors themselves ("..") and not through names that could change meanwhile.
QString ExposureUpToRoot(int file, int folder)
{
    struct stat info
    {
    };
    if (::fstat(file, &info) != 0)
        return Unverifiable(file, errno);
    if (QString exposure = Exposure(info, file); !exposure.isEmpty())
        return exposure;
    Descriptor current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (;;) {
        struct stat up
        {
        };
        if (current.Get() < 0 || ::fstat(current.Get(), &info) != 0)
            return Unverifiable(folder, errno);
        if (QString exposure = Exposure(info, current.Get()); !exposure.isEmpty())
            return exposure;
        Descriptor parent(::openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (parent.Get() < 0 || ::fstat(parent.Get(), &up) != 0)
            return Unverifiable(current.Get(), errno);
        // The root is its own parent.
        if (up.st_dev == info.st_dev && up.st_ino == info.st_ino)
            return QString();
        current = std::move(parent);
    }
}

// Why a user other than root and the running user may choose where the path leads: a link on
// it that such a user owns (in a sticky folder its owner may replace it) or that lies in a
// folder such a user may change. Followed as the system follows it, never cleaned as text
// first: ".." goes up from where the links before it led; nothing when it ends.
QString PathExposure(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + '/' + path;
    QStringList pending = absolute.split('/', Qt::SkipEmptyParts);
    QString current;
    for (int links = 0; !pending.isEmpty();) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = current.left(std::max<qsizetype>(0, current.lastIndexOf('/')));
            continue;
        }
        const QString next = current + '/' + part;
        struct stat info
        {
        };
        if (::lstat(QFile::encodeName(next).constData(), &info) != 0)
            return QString();
        if (!S_ISLNK(info.st_mode)) {
            current = next;
            continue;
        }
        if (++links > 40)
            return QStringLiteral("'%1' führt über zu viele Verweise").arg(path);
        const uid_t self = ::geteuid();
        if (info.st_uid != 0 && info.st_uid != self)
            return QStringLiteral("der Verweis '%1' ist Eigentum von Benutzer %2").arg(next).arg(info.st_uid);
        // The folders that hold the link, up to the root: whoever may change one may replace it.
        for (QString holder = current;; holder = holder.left(holder.lastIndexOf('/'))) {
            struct stat folder
            {
            };
            if (::stat(QFile::encodeName(holder.isEmpty() ? QStringLiteral("/") : holder).constData(), &folder) != 0)
                return QString();
            const bool othersWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
            const bool sticky = (folder.st_mode & S_ISVTX) != 0;
            if ((folder.st_uid != 0 && folder.st_uid != self) || (othersWrite && !sticky))
                return QStringLiteral("der Verweis '%1' liegt in einem Ordner, den andere Benutzer ändern können")
                    .arg(next);
            if (holder.isEmpty())
                break;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(QFile::encodeName(next).constData(), target.data(), target.size());
        if (length <= 0)
            return QString();
        const QString text = QFile::decodeName(target.left(length));
        if (text.startsWith('/'))
            current.clear();
        pending = text.split('/', Qt::SkipEmptyParts) + pending;
    }
    return QString();
}

CFolderSource::File Failed(CFolderSource::Failure failure, int error = 0)
{
    CFolderSource::File file;
    file.failure = failure;
    file.error = error;
    return file;
}

} // namespace

CFolderSource::CFolderSource(QString folder) : m_folder(std::move(folder))
{
}

CFolderSource::~CFolderSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFolderSource::OpenFolder()
{
    // The settings name the folder, links and all; once open it stays the folder of the run.
    if (m_fd < 0) {
        m_pathExposure = PathExposure(m_folder);
        m_fd = ::open(QFile::encodeName(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return m_fd >= 0;
}

QString CFolderSource::PathOf(const QString& name)
{
    // The folder the files come from, as the system found it, not the text of the settings.
    const QString folder = OpenFolder() ? ::PathOf(m_fd) : QString();
    return QDir::cleanPath((folder.isEmpty() ? m_folder : folder) + '/' + NormalisedEntryName(name));
}

CFolderSource::File CFolderSource::Open(const QString& name)
{
    const QString normalised = NormalisedEntryName(name);
    QStringList parts = normalised.split('/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    // A place inside the folder: no absolute path, no drive letter, no way up.
    if (normalised.startsWith('/') || (normalised.size() >= 2 && normalised[1] == ':') || parts.isEmpty() ||
        parts.contains(QStringLiteral("..")))
        return Failed(Failure::Outside);
    if (!OpenFolder())
        return Failed(Failure::Unreadable, errno);
    Descriptor folder(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
    if (folder.Get() < 0)
        return Failed(Failure::Unreadable, errno);
    const QString fileName = parts.takeLast();
    for (const QString& part : parts) {
        Descriptor next(
            ::openat(folder.Get(), QFile::encodeName(part).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0) {
            const int error = errno;
            struct stat info
            {
            };
            // A link is opened as itself with O_PATH and then is no folder.
            if (error == ENOTDIR &&
                ::fstatat(folder.Get(), QFile::encodeName(part).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode))
                return Failed(Failure::Link);
            return Failed(error == ENOTDIR ? Failure::NotRegular : Failure::Unreadable, error);
        }
        folder = std::move(next);
    }
    // Without blocking: a FIFO or a device would hold the program in the open.
    Descriptor file(::openat(folder.Get(), QFile::encodeName(fileName).constData(),
                             O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        return Failed(errno == ELOOP ? Failure::Link : Failure::Unreadable, errno);
    struct stat info
    {
    };
    if (::fstat(file.Get(), &info) != 0)
        return Failed(Failure::Unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return Failed(Failure::NotRegular);
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    struct stat holder
    {
    };
    if (::fstat(folder.Get(), &holder) != 0)
        return Failed(Failure::Unreadable, errno);
    File result;
    result.exposure = m_pathExposure.isEmpty() ? ExposureUpToRoot(file.Get(), folder.Get()) : m_pathExposure;
    // Whoever may write the folder may have linked any file they can name into it, a file
    // only root may read among them; a sticky folder keeps them from replacing our entries,
    // not from adding a name of their own.
    const bool othersWriteHolder = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (info.st_nlink > 1 && (othersWriteHolder || !result.exposure.isEmpty()))
        return Failed(Failure::HardLink);
    result.fd = file.Release();
    return result;
}
