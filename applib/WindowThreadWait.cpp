/*
 * Holds an input drop and a wait cursor for its lifetime; the drop asks ReachesTheModalWindow
 * which input still goes through.
 */
#include "WindowThreadWait.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

CWindowThreadWait::CWindowThreadWait() : m_drop(ReachesTheModalWindow)
{
}

bool CWindowThreadWait::ReachesTheModalWindow(QObject* receiver)
{
    // Every QWindow qualifies.
    if (qobject_cast<QWindow*>(receiver))
        return true;
    QWidget* modal = QApplication::activeModalWidget();
    // Walks up the widget's parents; with no modal widget the loop does not run, so the answer is
    // false.
    for (auto* widget = qobject_cast<QWidget*>(receiver); widget && modal; widget = widget->parentWidget()) {
        if (widget == modal)
            return true;
    }
    return false;
}
