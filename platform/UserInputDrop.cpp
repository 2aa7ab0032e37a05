#include "UserInputDrop.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

bool IsUserInput(const QEvent* event, bool dropWindowCloses)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        // The window's close button; the program's own closes (an end request) go through.
        return dropWindowCloses && event->spontaneous();
    default:
        return false;
    }
}

} // namespace

CUserInputDrop::CUserInputDrop(std::function<bool(QObject*)> passes, bool dropWindowCloses)
    : m_passes(std::move(passes)), m_dropWindowCloses(dropWindowCloses)
{
    QCoreApplication::instance()->installEventFilter(this);
}

CUserInputDrop::~CUserInputDrop()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CUserInputDrop::eventFilter(QObject* receiver, QEvent* event)
{
    return IsUserInput(event, m_dropWindowCloses) && !(m_passes && m_passes(receiver));
}
