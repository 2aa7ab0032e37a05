/*
 * Interrupts long SQLite statements. The constructor starts the timer and hooks SQLite's progress
 * handler to Passed. The destructor removes the hook. Other drivers only get the running timer.
 */
#include "SqlDeadline.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

// How many virtual machine steps SQLite runs between two looks at the clock.
constexpr int kStepsPerCheck = 10000;

int CheckDeadline(void* deadline)
{
    return static_cast<const CSqlDeadline*>(deadline)->Passed() ? 1 : 0;
}

} // namespace

CSqlDeadline::CSqlDeadline(const QSqlDatabase& database, int milliseconds) : m_milliseconds(milliseconds)
{
    m_timer.start();
    const QSqlDriver* driver = database.driver();
    if (!database.isOpen() || !driver || database.driverName() != QLatin1String("QSQLITE"))
        return;
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    m_handle = *static_cast<void* const*>(handle.data());
    // SQLite keeps one progress handler per connection, so this one replaces any other. When
    // CheckDeadline returns nonzero, the running statement fails as interrupted.
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), kStepsPerCheck, CheckDeadline, this);
}

CSqlDeadline::~CSqlDeadline()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_handle), 0, nullptr, nullptr);
}
