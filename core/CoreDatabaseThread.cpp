/*
 * Starts a named worker thread and hands it to the database, then on destruction takes it back
 * before quitting and joining the thread.
 */
#include "CoreDatabaseThread.h"

#include "CoreDatabase.h"

CCoreDatabaseThread::CCoreDatabaseThread(CCoreDatabase& database) : m_database(database)
{
    m_thread.setObjectName(QStringLiteral("device database"));
    m_thread.start();
    m_database.UseConnectionThread(&m_thread);
}

CCoreDatabaseThread::~CCoreDatabaseThread()
{
    m_database.UseConnectionThread(nullptr);
    m_thread.quit();
    m_thread.wait();
}
