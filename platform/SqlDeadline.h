#pragma once
// A deadline for the statements of one connection while the object lives: an SQLite
// statement still running when it has passed is interrupted (it then fails like any failed
// statement). Other engines are not bounded here. For loading whole databases whose files may
// come from outside.

#include <QElapsedTimer>
#include <QSqlDatabase>

class CSqlDeadline
{
public:
    CSqlDeadline(const QSqlDatabase& database, int milliseconds);
    ~CSqlDeadline();
    CSqlDeadline(const CSqlDeadline&) = delete;
    CSqlDeadline& operator=(const CSqlDeadline&) = delete;

    bool Passed() const { return m_timer.elapsed() >= m_milliseconds; }

private:
    void* m_handle = nullptr; // the SQLite connection, when it is one
    QElapsedTimer m_timer;
    qint64 m_milliseconds;
};
