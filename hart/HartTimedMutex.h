#pragma once
// A recursive mutex with a time-out, built on a plain mutex and a condition variable, so that
// the thread sanitizer sees every take and give (the standard timed mutexes lock through a
// call it does not follow).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

class CHartTimedMutex
{
public:
    void lock()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        m_free.wait(guard, [&] { return m_depth == 0 || m_owner == self; });
        m_owner = self;
        ++m_depth;
    }

    bool try_lock() { return try_lock_for(std::chrono::milliseconds(0)); }

    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        if (!m_free.wait_for(guard, timeout, [&] { return m_depth == 0 || m_owner == self; }))
            return false;
        m_owner = self;
        ++m_depth;
        return true;
    }

    void unlock()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_depth == 0 || m_owner != std::this_thread::get_id())
            return;
        if (--m_depth == 0) {
            m_owner = std::thread::id();
            m_free.notify_all();
        }
    }

private:
    // Declared first, so it ends last: in the address-sanitizer build an ended lock is poisoned,
    // and a use after its end (by an exit hook that runs after it was destroyed) is reported
    // instead of working by chance.
    struct PoisonAtEnd
    {
        ~PoisonAtEnd()
        {
#if defined(__SANITIZE_ADDRESS__)
            ASAN_POISON_MEMORY_REGION(this, sizeof(CHartTimedMutex));
#endif
        }
    } m_poisonAtEnd;
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::thread::id m_owner;
    int m_depth = 0;
};
