#include "SqlCallBound.h"

#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <utility>

#include "DataLink.h"
#include "SqlHelpers.h"

namespace {

const char* const kBoundProperty = "osrCallBoundMilliseconds";

thread_local int t_passedBounds = 0;

using Clock = std::chrono::steady_clock;

// The socket of a PostgreSQL driver's connection, -1 for any other or while it has none. For
// an open, the watchdog asks while the opening thread waits inside it: the driver keeps the
// connection it made from the end of connecting until its statements after it have ended, and
// frees it there only when connecting failed (its socket then already closed, -1).
int ConnectionSocket(const QSqlDriver* driver)
{
    if (!driver || EngineOf(driver) != SqlEngine::PostgreSQL)
        return -1;
    const QVariant handle = driver->handle();
    // The driver names the client library's connection by its structure's tag.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return -1;
    PGconn* connection = *static_cast<PGconn* const*>(handle.data());
    return connection ? PQsocket(connection) : -1;
}

// The socket of an open PostgreSQL connection, -1 for any other.
int ServerSocket(const QSqlDriver* driver)
{
    return driver && driver->isOpen() ? ConnectionSocket(driver) : -1;
}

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

    // A call on a connection's socket, or (socket -1) the open of the driver's connection,
    // whose socket is there only once connecting has ended.
    std::uint64_t Arm(int socket, const QSqlDriver* opening, int milliseconds)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        const std::uint64_t id = ++m_lastId;
        m_calls.emplace(id,
                        Call{socket, opening, Clock::now() + std::chrono::milliseconds(milliseconds), false, false});
        m_wake.notify_one();
        return id;
    }

    // Whether the call's connection was cut; counted, whether this call's bound was the one
    // that cut it (calls armed one inside the other on a connection wait for it once).
    bool Disarm(std::uint64_t id, bool* counted)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto call = m_calls.find(id);
        if (call == m_calls.end())
            return false;
        const bool cut = call->second.cut;
        *counted = call->second.counted;
        m_calls.erase(call);
        return cut;
    }

private:
    // How often an open past its bound is looked at again while it is still connecting.
    static constexpr std::chrono::milliseconds kConnectingRecheck{100};

    struct Call
    {
        int socket;
        const QSqlDriver* opening;
        Clock::time_point deadline;
        bool cut;
        bool counted;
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
                if (call.deadline <= now && call.socket < 0)
                    call.socket = ConnectionSocket(call.opening);
                if (call.deadline <= now && call.socket >= 0) {
                    // The blocked call sees the connection end and returns with an error.
                    // A call armed inside another on the connection waits for it once.
                    call.counted = !IsCut(call.socket);
                    if (call.counted)
                        ::shutdown(call.socket, SHUT_RDWR);
                    call.cut = true;
                } else {
                    // An open still connecting ends with the client library's own timeout;
                    // the driver's statements after it are cut as soon as they start.
                    const Clock::time_point due = call.deadline <= now ? now + kConnectingRecheck : call.deadline;
                    next = std::min(next, due);
                }
            }
            if (next == Clock::time_point::max())
                m_wake.wait(guard);
            else
                m_wake.wait_until(guard, next);
        }
    }

    // Whether a call still armed on the socket has had it shut down.
    bool IsCut(int socket) const
    {
        return std::any_of(m_calls.begin(), m_calls.end(),
                           [socket](const auto& entry) { return entry.second.cut && entry.second.socket == socket; });
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::uint64_t m_lastId = 0;
    std::map<std::uint64_t, Call> m_calls;
};

} // namespace

CSqlCallBound::CSqlCallBound(const QSqlDriver* driver) : CSqlCallBound(driver, BoundOf(driver))
{
}

CSqlCallBound::CSqlCallBound(const QSqlDriver* driver, int milliseconds)
{
    const int socket = ServerSocket(driver);
    if (socket >= 0)
        m_id = CCallWatchdog::Instance().Arm(socket, nullptr, milliseconds);
}

CSqlCallBound::CSqlCallBound(const QSqlDriver* driver, Opening)
{
    if (driver && !driver->isOpen() && EngineOf(driver) == SqlEngine::PostgreSQL) {
        const int milliseconds = BoundOf(driver);
        m_id = CCallWatchdog::Instance().Arm(-1, driver, milliseconds);
        // The client library counts its timeout in whole seconds of the clock: it may end up to
        // one second before the bound.
        const auto passed = std::chrono::milliseconds(std::max(0, milliseconds - 1000));
        m_openingDeadline = (Clock::now() + passed).time_since_epoch().count();
    }
}

CSqlCallBound::~CSqlCallBound()
{
    Disarm();
}

bool CSqlCallBound::Disarm()
{
    const std::uint64_t id = std::exchange(m_id, 0);
    bool counted = false;
    const bool cut = id != 0 && CCallWatchdog::Instance().Disarm(id, &counted);
    const bool openPassed =
        id != 0 && m_openingDeadline != 0 && Clock::now().time_since_epoch().count() >= m_openingDeadline;
    if ((cut && counted) || (!cut && openPassed))
        ++t_passedBounds;
    return cut;
}

int CSqlCallBound::PassedOnThisThread()
{
    return t_passedBounds;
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
