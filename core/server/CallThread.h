#pragma once
// The thread that serves one calculation object's calls, in the order they arrive: a call
// that waits (for a database that does not answer) holds only the client that made it.

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class CCallThread
{
public:
    // Check Started: a thread the system refuses (too many threads or processes) serves nothing.
    CCallThread();
    // Ends after the work already posted, and waits for that.
    ~CCallThread();
    CCallThread(const CCallThread&) = delete;
    CCallThread& operator=(const CCallThread&) = delete;

    // Runs the work there after everything posted before. Not after Finish.
    void Post(std::function<void()> work);
    // Ends after the work already posted, without waiting for it.
    void Finish();
    // The work posted and not yet begun is dropped (its client has left); the work running
    // now ends as it would.
    void DropPosted() { *m_dropped = true; }
    // Runs done in context's thread once the thread has ended. Before Finish.
    void WhenFinished(QObject* context, std::function<void()> done);
    bool IsFinished() const { return !m_started || m_thread.isFinished(); }
    bool Started() const { return m_started; }

private:
    QThread m_thread;
    // Lives in the thread and goes with it.
    QObject* m_receiver;
    bool m_started = false;
    bool m_finishing = false;
    // Shared with the work posted, which may run after the object is gone.
    std::shared_ptr<std::atomic<bool>> m_dropped = std::make_shared<std::atomic<bool>>(false);
};
