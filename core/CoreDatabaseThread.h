#pragma once
// While it lives, the database's connection lives in a thread of its own, where every call
// that uses it runs: callers in several threads wait for it in turn, none uses the
// connection outside that thread.

#include <QThread>

class CCoreDatabase;

class CCoreDatabaseThread
{
public:
    // Before the database is opened.
    explicit CCoreDatabaseThread(CCoreDatabase& database);
    // After it was closed.
    ~CCoreDatabaseThread();
    CCoreDatabaseThread(const CCoreDatabaseThread&) = delete;
    CCoreDatabaseThread& operator=(const CCoreDatabaseThread&) = delete;

private:
    CCoreDatabase& m_database;
    QThread m_thread;
};
