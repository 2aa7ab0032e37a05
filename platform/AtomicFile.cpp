/*
 * Writes whole files by filling a temporary file that mkstemp creates beside the target, giving it
 * the chosen mode, flushing it with fsync and renaming it over the target. A reader then sees
 * either the old content or the complete new one. WriteFileAtomically and CopyFileAtomically
 * differ only in the fill callback they hand ReplaceAtomically. On each failure the temporary file
 * is removed, and a message built from strerror goes into error when that is not null. The readers
 * open the file with QFile, and the bounded form refuses files over a size limit.
 */
#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Always returns false so callers can return it directly. It reads errno, so it must run before
// any other call that may change errno.
bool Fail(QString* error, const QString& what)
{
    if (error)
        *error = what + ": " + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Maps only the Owner, Group and Other flags to POSIX bits; for example, ReadOwner|WriteOwner
// gives 0600.
mode_t ModeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    if (permissions & QFileDevice::ReadOwner)
        mode |= S_IRUSR;
    if (permissions & QFileDevice::WriteOwner)
        mode |= S_IWUSR;
    if (permissions & QFileDevice::ExeOwner)
        mode |= S_IXUSR;
    if (permissions & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (permissions & QFileDevice::WriteGroup)
        mode |= S_IWGRP;
    if (permissions & QFileDevice::ExeGroup)
        mode |= S_IXGRP;
    if (permissions & QFileDevice::ReadOther)
        mode |= S_IROTH;
    if (permissions & QFileDevice::WriteOther)
        mode |= S_IWOTH;
    if (permissions & QFileDevice::ExeOther)
        mode |= S_IXOTH;
    return mode;
}

} // namespace

namespace {

// A single write may take fewer bytes than asked, so this loops until all are written; EINTR is
// retried. Any other error returns false with errno left for Fail.
bool WriteAll(int fd, const char* at, qsizetype left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// Writes a temporary file beside path with fill, then renames it over path.
bool ReplaceAtomically(const QString& path, const std::function<bool(int fd, QString* error)>& fill, QString* error,
                       std::optional<QFileDevice::Permissions> permissions)
{
    // The absolute path puts the temporary file in the target's folder, on the same file system,
    // which rename needs.
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArray temporary = target + ".XXXXXX";
    // mkstemp replaces the six X's in place with a unique suffix and creates the file exclusively,
    // which is why the buffer must be writable.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Fail(error, "cannot create a temporary file beside " + path);

    auto discard = [&](const QString& what) {
        // An empty what means the fill callback already set error, so it is not overwritten; false
        // is returned either way.
        const bool result = what.isEmpty() ? false : Fail(error, what);
        ::close(fd);
        ::unlink(temporary.constData());
        return result;
    };

    // An explicit mode wins. Otherwise the existing target's bits are kept, special bits included
    // via 07777. For a new file it is 0666 less the umask, e.g. umask 022 gives 0644. The umask
    // can only be read by setting it, so it is set to 0 and put back.
    mode_t mode = 0644;
    struct stat existing
    {
    };
    if (permissions)
        mode = ModeOf(*permissions);
    else if (::stat(target.constData(), &existing) == 0)
        mode = existing.st_mode & 07777;
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // mkstemp creates the file owner-only, so the mode must be set explicitly.
    if (::fchmod(fd, mode) != 0)
        return discard("cannot set the permissions of " + path);
    if (!fill(fd, error))
        return discard(QString());
    // The data must reach the disk before the rename makes it visible under the target's name.
    if (::fsync(fd) != 0)
        return discard("cannot write " + path);
    // The descriptor is released even when close fails, so only the file is removed here.
    if (::close(fd) != 0) {
        ::unlink(temporary.constData());
        return Fail(error, "cannot write " + path);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        // Fail runs first because unlink may change errno.
        const bool result = Fail(error, "cannot replace " + path);
        ::unlink(temporary.constData());
        return result;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         std::optional<QFileDevice::Permissions> permissions)
{
    return ReplaceAtomically(
        path,
        [&](int fd, QString* fillError) {
            // Fail runs only when WriteAll fails, through the short-circuit of ||.
            return WriteAll(fd, data.constData(), data.size()) || Fail(fillError, "cannot write " + path);
        },
        error, permissions);
}

bool CopyFileAtomically(const QString& source, const QString& path, qint64 maxBytes, QString* error,
                        std::optional<QFileDevice::Permissions> permissions)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "cannot read " + source + ": " + input.errorString();
        return false;
    }
    return ReplaceAtomically(
        path,
        [&](int fd, QString* fillError) {
            // A 64 KiB buffer streams the source. total counts the bytes read so far, and passing
            // maxBytes stops before that chunk is written. With maxBytes 100000 and a 100001-byte
            // source, the second read brings total to 100001 and fails, and the temporary file is
            // discarded.
            char buffer[65536];
            qint64 total = 0;
            for (;;) {
                const qint64 read = input.read(buffer, sizeof buffer);
                if (read < 0) {
                    if (fillError)
                        *fillError = "cannot read " + source + ": " + input.errorString();
                    return false;
                }
                // A read of zero is the end of the source, and the copy is complete.
                if (read == 0)
                    return true;
                total += read;
                if (total > maxBytes) {
                    if (fillError)
                        *fillError = source + " is larger than allowed";
                    return false;
                }
                if (!WriteAll(fd, buffer, read))
                    return Fail(fillError, "cannot write " + path);
            }
        },
        error, permissions);
}

std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte beyond the limit tells a file of exactly maxBytes from a longer one. With
    // maxBytes 10, an 11-byte result gives nullopt, and an endless device is never read further
    // than that.
    QByteArray content = file.read(maxBytes + 1);
    if (content.size() > maxBytes)
        return std::nullopt;
    return content;
}
