#pragma once
// The update a program runs at its start when "Uplift.xml" of its folder says one is due.
// The splash window's first status line shows how far it got; a failure is told in a box
// and the start goes on. Each program brings its own string ids.

#include <QString>

class CWinAppEx;

struct StartUpdateTexts
{
    // Splash status line 0.
    unsigned running, succeeded, restarting;
    // Boxes; the caption is the program's error caption.
    unsigned initFailed, listFailed, filesFailed, restartFailed;
    // The splash window's cancel button and the box for a list without a valid signature.
    unsigned cancel, signatureRejected;
    // Boxes for a list signed more than a day ahead of the clock, for one signed before the
    // list installed from last, and for a clock that lies more than a day behind the time
    // recorded for the list installed last; and for that record when it cannot be read.
    unsigned signedAhead, signedEarlier, recordAhead, recordUnreadable;
};

// False when the program is to end so that the update program can replace its files.
bool RunUpdateAtStart(CWinAppEx& app, const StartUpdateTexts& texts, const QString& errorCaption);
