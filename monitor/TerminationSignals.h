#pragma once
// Ends the event loop when the process is asked to stop (SIGTERM, SIGINT, SIGHUP: a session
// that ends, a service manager, a user), so that the program's end runs as after its own
// exit command. A signal that arrives while a box of the start-up is up closes it; the
// program asks ReceivedSignal before it enters the loop.

#include <QObject>
#include <memory>

class QSocketNotifier;

class CTerminationSignals : public QObject
{
    Q_OBJECT
public:
    CTerminationSignals();
    ~CTerminationSignals() override;

    // The last stop signal received, 0 when none came.
    int ReceivedSignal() const { return m_received; }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_received = 0;
};
