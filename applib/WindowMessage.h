#pragma once
// Window messages between widgets of one process. A message that is sent is a direct
// virtual call whose integer answer the sender reads; one that is posted is queued on the
// receiver's event loop, in the order posted. Registered names give ids that are the same
// everywhere in the process, also inside a plug-in that carries its own copy of this
// library.

#include <QEvent>
#include <QObject>
#include <QString>

#include "WinTypes.h"

// A receiver of window messages (pages, main windows, the splash window).
class CMessageTarget
{
public:
    virtual ~CMessageTarget() = default;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Ids from 0xC000 on; the same name always gives the same id. Call it once the
// application object exists.
UINT RegisterWindowMessage(const char* name);

// Gives a message id that is not registered a name, for what reports the message.
void NameWindowMessage(UINT message, const char* name);
// The registered or given name of the message, else its number.
QByteArray WindowMessageName(UINT message);

// Calls the target's WindowProc at once; 0 when the target is no message receiver. Both this
// and the delivery of a posted message run under CReceiverGuard: 0 also when the target's
// code failed.
LRESULT SendWindowMessage(QObject* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message; the receiver's event() hands it on with DeliverPostedMessage.
void PostWindowMessage(QObject* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message with a text: while the receiver handles it, lParam points to a
// const QString that the queued message owns.
void PostWindowMessage(QObject* target, UINT message, WPARAM wParam, const QString& text);

// For a receiver's event(): true when the event was a posted message (then handled).
bool DeliverPostedMessage(QObject* receiver, QEvent* event);
