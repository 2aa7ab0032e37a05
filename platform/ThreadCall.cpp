#include "ThreadCall.h"

#include <QObject>
#include <QThread>

void RunInThread(QThread* thread, const std::function<void()>& work)
{
    if (thread == nullptr || thread == QThread::currentThread()) {
        work();
        return;
    }
    // Only a call to the context happens there; it is gone by the time the context is.
    QObject context;
    context.moveToThread(thread);
    QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
}
