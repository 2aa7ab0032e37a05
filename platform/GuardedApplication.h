#pragma once
// The program's application object: every event it delivers on the window thread runs under
// CReceiverGuard, so what a plug-in's code throws there (its pages' events, the slots of its
// controls' signals, its timers) reaches the keeper instead of ending the program. Base is
// QApplication in a program with windows.

#include <QByteArray>
#include <QEvent>
#include <QMetaEnum>
#include <QThread>

#include "ReceiverGuard.h"

template <typename Base>
class CGuardedApplication final : public Base
{
public:
    CGuardedApplication(int& argc, char** argv) : Base(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Other threads' objects are none of a plug-in's pages; the keeper is not theirs.
        if (!CReceiverGuard::Keeper() || QThread::currentThread() != this->thread())
            return Base::notify(receiver, event);
        bool handled = false;
        CReceiverGuard::Run(
            receiver,
            [event] {
                const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
                return QByteArray("event ") + (type ? QByteArray(type) : QByteArray::number(int(event->type())));
            },
            [&] { handled = Base::notify(receiver, event); });
        return handled;
    }
};
