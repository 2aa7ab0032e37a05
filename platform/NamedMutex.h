#pragma once
// A mutex shared by name across threads and processes. It is a lock on a file in the
// user's runtime folder, so the system frees it when its holder dies.

#include <QString>
#include <mutex>

class CNamedMutex
{
public:
    explicit CNamedMutex(const QString& name);
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Waits at most timeoutMs (negative: forever); false on timeout.
    bool Lock(int timeoutMs);
    void Unlock();

    const QString& Name() const { return m_name; }
    // The folder that holds the lock files.
    static QString LockFolder();

private:
    QString m_name;
    int m_fd = -1;
    std::timed_mutex m_threads; // flock does not separate threads that share one descriptor
};

class CNamedMutexLocker
{
public:
    CNamedMutexLocker(CNamedMutex& mutex, int timeoutMs) : m_mutex(mutex), m_locked(mutex.Lock(timeoutMs)) {}
    ~CNamedMutexLocker()
    {
        if (m_locked)
            m_mutex.Unlock();
    }
    bool IsLocked() const { return m_locked; }
    CNamedMutexLocker(const CNamedMutexLocker&) = delete;
    CNamedMutexLocker& operator=(const CNamedMutexLocker&) = delete;

private:
    CNamedMutex& m_mutex;
    bool m_locked;
};
