/*
 * Guards a per-user lock file with two locks: an in-process timed mutex and flock. Lock takes them
 * in that order and Unlock releases them in reverse.
 */
#include "NamedMutex.h"

#include <QDir>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

QString CNamedMutex::LockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + "/ostrel-locks";
    // Without a usable runtime folder, a /tmp folder named with the user id keeps different users'
    // locks apart.
    return QStringLiteral("/tmp/ostrel-locks-%1").arg(getuid());
}

CNamedMutex::CNamedMutex(const QString& name) : m_name(name)
{
    const QString folder = LockFolder();
    QDir().mkpath(folder);
    QString fileName = name;
    // Slashes in the name become '_', so "a/b" and "a_b" share one lock file.
    fileName.replace('/', '_');
    fileName.replace('\\', '_');
    const QByteArray path = QFile::encodeName(folder + "/" + fileName + ".lock");
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

CNamedMutex::~CNamedMutex()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CNamedMutex::Lock(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // A negative timeout waits forever, since its deadline is never checked; a timeout of 0 makes
    // a single try at each lock.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    if (timeoutMs < 0)
        m_threads.lock();
    else if (!m_threads.try_lock_until(deadline))
        return false;
    if (m_fd < 0)
        return true; // no lock file could be made: only the threads of this object are held apart
    for (;;) {
        // flock is tried without blocking and retried every millisecond, so the deadline can still
        // end the wait.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (timeoutMs >= 0 && Clock::now() >= deadline) {
            // The thread lock is given back on timeout, so a failed Lock leaves nothing held.
            m_threads.unlock();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CNamedMutex::Unlock()
{
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
    m_threads.unlock();
}
