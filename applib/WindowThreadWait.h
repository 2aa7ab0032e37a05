#pragma once
// Work the user waits for on the window thread (a calculation in the core, a device search,
// another program's answer). While one lives, clicks and keys given meanwhile are dropped,
// however late the window system hands them over; only a box the work itself shows takes its
// own. The wait cursor shows that the work runs.

#include <QObject>

#include "UserInputDrop.h"
#include "WaitCursor.h"

class CWindowThreadWait
{
public:
    CWindowThreadWait();
    CWindowThreadWait(const CWindowThreadWait&) = delete;
    CWindowThreadWait& operator=(const CWindowThreadWait&) = delete;

    // Input for the receiver goes to the box shown now (the modal window): a window hands its
    // input on to its widgets, which are asked then; a widget takes it only in that window.
    static bool ReachesTheModalWindow(QObject* receiver);

private:
    CUserInputDrop m_drop;
    CWaitCursor m_cursor;
};
