#pragma once
// While one lives, the user's clicks and keys are dropped before any window sees them.
// Excluding input from the event loop instead would only hold it back and carry it out
// afterwards, when it may no longer mean what the user meant.
//
// Input given while the window thread waited can still be on its way when the wait ends, in the
// window system's connection. What the user gave before the end stays dropped however late the
// program reads it (on X: all the display sent before a mark the end sends through it), and so
// does a key held down across the end until it is let go.

#include <QObject>
#include <functional>

class CUserInputDrop final : public QObject
{
public:
    // passes: input for this receiver goes through (e.g. a box the waiting work shows).
    // dropWindowCloses: a window's close button is dropped too; the program's own closes go.
    explicit CUserInputDrop(std::function<bool(QObject* receiver)> passes = {}, bool dropWindowCloses = true);
    ~CUserInputDrop() override;
    CUserInputDrop(const CUserInputDrop&) = delete;
    CUserInputDrop& operator=(const CUserInputDrop&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    std::function<bool(QObject*)> m_passes;
    bool m_dropWindowCloses;
};
