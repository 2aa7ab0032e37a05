#pragma once
// Requests to end the program that come from outside: SIGTERM, SIGHUP and SIGINT (a shutdown, a
// closed terminal, Ctrl+C) and the desktop's log-out. The signal handler only writes the signal's
// number to a pipe; a thread of the object's own reads it and hands the request to the window
// thread, where the callback may do anything. From the request on, the end has a grace of its
// own that no event of the window thread carries: when the window thread has not ended the
// program by then (code on it that never returns, also code that handles no events), the
// held-up end ends it. One object at a time; the handlers that were set before come back when it
// goes, unless CountUntilExit was asked for.

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

class CEndRequests : public QObject
{
    Q_OBJECT
public:
    // How long an end may be held up before the program ends without what holds it.
    static constexpr int kEndGraceMs = 5000;
    // The last part of the grace, in which the window thread is asked to end the program itself.
    static constexpr int kHandOverMs = kEndGraceMs / 5;

    // What ends the program once its end was held up for the grace. Neither returns.
    struct HeldUpEnd
    {
        // Asked on the window thread in the last part of the grace, while it still handles events.
        std::function<void()> onWindowThread;
        // Otherwise on the object's own thread: only what needs no window thread; then the
        // process ends with status 0.
        std::function<void()> withoutWindowThread;
    };

    // why: a short text naming the request, for the trace log. Without a held-up end no grace
    // runs.
    explicit CEndRequests(std::function<void(const QString& why)> onEnd, HeldUpEnd heldUp = {});
    ~CEndRequests() override;
    CEndRequests(const CEndRequests&) = delete;
    CEndRequests& operator=(const CEndRequests&) = delete;

    // The signals that ask the program to end.
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

    // Once the end is under way: when the object goes, the signals are only counted until the
    // process ends, so the end runs whole (the extensions returned, the databases closed, the
    // temporary files removed) and the exit status stays the program's.
    void CountUntilExit() { m_countUntilExit = true; }
    // The requests counted after a watch went (CountUntilExit).
    static int CountedAfterwards();

    // The grace of the object that watches, from the window thread: started by an end that
    // began there (a further start does not put it off; a signal starts it itself), stopped once
    // nothing holds the end up any more.
    static void StartGrace();
    static void StopGrace();

private:
    void Watch();
    // The signals' names read from the pipe, handed to the window thread.
    void Request(const QStringList& names);
    void DeliverRequests();
    void StartOwnGrace();
    void StopOwnGrace();
    void Wake();

    std::function<void(const QString&)> m_onEnd;
    HeldUpEnd m_heldUp;
    int m_pipe[2] = {-1, -1};
    std::array<struct sigaction, kSignals.size()> m_previous{};
    bool m_installed = false;
    bool m_countUntilExit = false;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // When the grace ends, in milliseconds of the steady clock; 0 while none runs.
    std::atomic<long long> m_graceEnd{0};
    // The window thread was asked to end the program.
    std::atomic<bool> m_handedOver{false};
    // The held-up end began, on one thread or the other.
    std::atomic<bool> m_heldUpEndTaken{false};
    std::mutex m_pendingLock;
    QStringList m_pending;
    bool m_delivering = false;
};
