/*
 * Runs posted work, in order, on one QThread through a receiver QObject moved into it. Post queues
 * a lambda on the receiver, Finish queues a quit behind all posted work, and the shared dropped
 * flag makes queued lambdas skip themselves. If the thread fails to start, the receiver is
 * deleted, Post and Finish do nothing, and WhenFinished queues its callback at once.
 */
#include "CallThread.h"

CCallThread::CCallThread() : m_receiver(new QObject)
{
    m_thread.setObjectName(QStringLiteral("core calls"));
    m_thread.start();
    m_started = m_thread.isRunning();
    if (!m_started) {
        delete m_receiver;
        m_receiver = nullptr;
        return;
    }
    m_receiver->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_receiver, &QObject::deleteLater);
}

CCallThread::~CCallThread()
{
    Finish();
    // Finish has queued the quit behind any posted work, so this wait returns only after that work
    // has run.
    m_thread.wait();
}

void CCallThread::Post(std::function<void()> work)
{
    if (!m_started)
        return;
    QMetaObject::invokeMethod(
        m_receiver,
        [dropped = m_dropped, work = std::move(work)] {
            if (!*dropped)
                work();
        },
        Qt::QueuedConnection);
}

void CCallThread::WhenFinished(QObject* context, std::function<void()> done)
{
    if (!m_started) {
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        return;
    }
    QObject::connect(&m_thread, &QThread::finished, context, std::move(done), Qt::QueuedConnection);
}

void CCallThread::Finish()
{
    // A second Finish, such as the destructor's after an explicit one, queues no second quit.
    if (m_finishing)
        return;
    m_finishing = true;
    if (!m_started)
        return;
    // Posted work runs in order, so the end comes after every call taken before.
    QMetaObject::invokeMethod(
        m_receiver, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
}
