#pragma once
// A bound on our own side for one call to a database server. A server whose processes are
// stopped, or a link that went half-open, still has its machine acknowledge what is sent, so
// neither keepalives nor the server's own timeouts end the wait. While the object lives, a
// call on a PostgreSQL connection still waiting when the bound has passed has the
// connection's socket shut down: the call returns with an error, and the connection counts as
// lost, so the next use opens it anew (CDatabaseOrigin). Every statement of the helpers in
// SqlHelpers.h runs under one; other engines are not cut (an SQLite file answers or fails on
// its own, and its lock waits end with the driver's busy timeout). A query prepared on a
// server frees its statement there when it goes: one that lives on after its call is only
// bounded where a bound is armed around its whole life (FirstRow does). Opening a connection
// is bounded too: the driver's own statements once it is connected are cut the same way.

#include <cstdint>

class QSqlDriver;

class CSqlCallBound
{
public:
    // For a call on the connection of the driver (a query's or a database's), with the
    // connection's own bound (BoundOf).
    explicit CSqlCallBound(const QSqlDriver* driver);
    // A bound of its own (the shorter one counts where two are armed).
    CSqlCallBound(const QSqlDriver* driver, int milliseconds);
    // For the open of the driver's connection (QSqlDatabase::open), with the driver's bound:
    // connecting ends with the client library's own timeout, and the statements the driver
    // runs once connected (date style, encoding, the server's version) are cut when the bound
    // has passed.
    struct Opening
    {
    };
    CSqlCallBound(const QSqlDriver* driver, Opening);
    ~CSqlCallBound();
    CSqlCallBound(const CSqlCallBound&) = delete;
    CSqlCallBound& operator=(const CSqlCallBound&) = delete;

    // The bound of every call on a connection, given when it was opened (CDataLink gives its
    // connect timeout); a connection given none waits as long as a link without one.
    static void SetBoundOf(QSqlDriver* driver, int milliseconds);
    static int BoundOf(const QSqlDriver* driver);

    // Ends the bound before the object goes; whether the call had outlasted it and its
    // connection was cut (an open that still reports success then holds a lost connection).
    bool Disarm();

    // How many bounds armed on this thread have passed so far: calls cut, and opens that
    // ended only with the client library's own timeout. A use that finds its server silent
    // asks it, so that it waits for that server once.
    static int PassedOnThisThread();

private:
    std::uint64_t m_id = 0; // 0: nothing armed (no server connection)
    // When an open's bound passes (an open still connecting then is not cut but waits for the
    // client library's timeout, which is the same time).
    std::int64_t m_openingDeadline = 0;
};
