#pragma once
// A relay on 127.0.0.1 between a client and a PostgreSQL server that stops forwarding, in both
// directions, on each connection once the server has said a chosen number of times that it is
// ready for a query (the first time ends connecting; 0 stalls it from the start): a server
// that goes silent or a link that goes half-open right there. The stalled connections stay open, so the system still takes
// what the client sends; they close when the relay ends or, as a guard against a client that
// would wait for good, when the guard's time has passed.

#include <QString>
#include <atomic>
#include <thread>

class CStallingRelay
{
public:
    CStallingRelay(const QString& serverHost, int serverPort, int readyMessagesBeforeStall, int guardMilliseconds);
    ~CStallingRelay();
    CStallingRelay(const CStallingRelay&) = delete;
    CStallingRelay& operator=(const CStallingRelay&) = delete;

    // 0 when no socket could be made.
    int Port() const { return m_port; }
    // How many connections have stalled so far.
    int StalledConnections() const { return m_stalled.load(); }

private:
    void Run();

    QString m_serverHost;
    int m_serverPort;
    int m_readyBeforeStall;
    int m_guardMilliseconds;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_stalled{0};
    std::thread m_thread;
};
