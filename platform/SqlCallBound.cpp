#include "SqlCallBound.h"

#include <QSqlDriver>
#include <QVariant>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>

#include "DataLink.h"
#include "SqlHelpers.h"

namespace {

const char* const kBoundProperty = "osrCallBoundMilliseconds";

using Clock = std::chrono::steady_clock;

// One thread for the process that cuts the connections whose calls outlast their bounds.
// Arming, disarming and cutting share one lock, so a socket is only ever shut down while the
// call that armed it still waits on it (and its descriptor cannot have been reused).
class CCallWatchdog
{
public:
    static CCallWatchdog& Instance()
    {
        // Never destroyed: a call may still be armed while the statics of the process go.
        static CCallWatchdog* const watchdog = new CCallWatchdog;
        return *watchdog;
    }

    std::uint64_t Arm(int socket, int milliseconds)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        const std::uint64_t id = ++m_lastId;
        m_calls.emplace(id, Call{socket, Clock::now() + std::chrono::milliseconds(milliseconds), false});
        m_wake.notify_one();
        return id;
    }

    void Disarm(std::uint64_t id)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_calls.erase(id);
    }

private:
    struct Call
    {
        int socket;
        Clock::time_point deadline;
        bool cut;
    };

    void Run()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            for (auto& [id, call] : m_calls) {
                if (call.cut)
                    continue;
                if (call.deadline <= now) {
                    // The blocked call sees the connection end and returns with an error.
                    ::shutdown(call.socket, SHUT_RDWR);
                    call.cut = true;
                } else if (call.deadline < next) {
                    next = call.deadline;
                }
            }
            if (next == Clock::time_point::max())
                m_wake.wait(guard);
            else
                m_wake.wait_until(guard, next);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::uint64_t m_lastId = 0;
    std::map<std::uint64_t, Call> m_calls;
};

// The socket of a PostgreSQL connection, -1 for any other.
int ServerSocket(const QSqlDriver* driver)
{
    if (!driver || !driver->isOpen() || EngineOf(driver) != SqlEngine::PostgreSQL)
        return -1;
    const QVariant handle = driver->handle();
    // The driver names the client library's connection by its structure's tag.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return -1;
    PGconn* connection = *static_cast<PGconn* const*>(handle.data());
    return connection ? PQsocket(connection) : -1;
}

} // namespace

CSqlCallBound::CSqlCallBound(const QSqlDriver* driver) : CSqlCallBound(driver, BoundOf(driver))
{
}

CSqlCallBound::CSqlCallBound(const QSqlDriver* driver, int milliseconds)
{
    const int socket = ServerSocket(driver);
    if (socket >= 0)
        m_id = CCallWatchdog::Instance().Arm(socket, milliseconds);
}

CSqlCallBound::~CSqlCallBound()
{
    if (m_id != 0)
        CCallWatchdog::Instance().Disarm(m_id);
}

void CSqlCallBound::SetBoundOf(QSqlDriver* driver, int milliseconds)
{
    if (driver)
        driver->setProperty(kBoundProperty, milliseconds);
}

int CSqlCallBound::BoundOf(const QSqlDriver* driver)
{
    const int bound = driver ? driver->property(kBoundProperty).toInt() : 0;
    return bound > 0 ? bound : CDataLink::kDefaultConnectTimeoutSeconds * 1000;
}
