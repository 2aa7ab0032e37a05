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
    m_thread.wait();
}

void CCallThread::Post(std::function<void()> work)
{
    if (!m_started)
        return;
    QMetaObject::invokeMethod(m_receiver, std::move(work), Qt::QueuedConnection);
}

void CCallThread::Finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    // Posted work runs in order, so the end comes after every call taken before.
    Post([] { QThread::currentThread()->quit(); });
}
