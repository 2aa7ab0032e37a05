#pragma once
// Requests to end the program that come from outside while the main window runs: SIGTERM,
// SIGHUP and SIGINT (a shutdown, a closed terminal, Ctrl+C) and the desktop's log-out. The
// signal handler only writes the signal's number to a pipe; the window thread reads it and
// calls the callback, where anything may be done. One object at a time; the handlers that
// were set before come back when it goes, unless CountUntilExit was asked for.

#include <QObject>
#include <QString>
#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

class CEndRequests : public QObject
{
    Q_OBJECT
public:
    // why: a short text naming the request, for the trace log.
    explicit CEndRequests(std::function<void(const QString& why)> onEnd);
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

private:
    void ReadSignals();

    std::function<void(const QString&)> m_onEnd;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    std::array<struct sigaction, kSignals.size()> m_previous{};
    bool m_installed = false;
    bool m_countUntilExit = false;
};
