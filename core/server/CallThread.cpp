#include "CallThread.h"

CCallThread::CCallThread() : m_receiver(new QObject)
{
    m_thread.setObjectName(QStringLiteral("core calls"));
    m_receiver->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_receiver, &QObject::deleteLater);
    m_thread.start();
}

CCallThread::~CCallThread()
{
    Finish();
    m_thread.wait();
}

void CCallThread::Post(std::function<void()> work)
{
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
