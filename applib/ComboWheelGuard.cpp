#include "ComboWheelGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>

CComboWheelGuard::CComboWheelGuard(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

CComboWheelGuard::~CComboWheelGuard()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool CComboWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Polish && type != QEvent::Wheel)
        return false;
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo)
        return false;
    if (type == QEvent::Polish) {
        // Qt hands the focus to a wheel-focus widget before anyone sees the wheel.
        if (combo->focusPolicy() == Qt::WheelFocus)
            combo->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (combo->hasFocus())
        return false;
    // Not taken: Qt offers the wheel to the parents, so a scrolled page still scrolls.
    event->ignore();
    return true;
}
