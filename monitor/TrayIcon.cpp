/*
 * Wraps one QSystemTrayIcon that Create builds, owns in m_icon and shows, and that Remove
 * destroys; SetToolTip acts only while an icon exists. A null icon makes Create return false
 * before anything is built, and a second Create replaces the first icon.
 */
#include "TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "TraceLog.h"

CSystemTrayIcon::CSystemTrayIcon() = default;
CSystemTrayIcon::~CSystemTrayIcon() = default;

bool CSystemTrayIcon::Create(const QIcon& icon, const QString& toolTip, QMenu* menu,
                             std::function<void()> onDoubleClick)
{
    if (icon.isNull())
        return false;
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(toolTip);
    m_icon->setContextMenu(menu);
    // The icon is both sender and context, so the connection ends with it; the lambda keeps its
    // own copy of the callback and skips an empty one.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                     [onDoubleClick](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::DoubleClick && onDoubleClick)
                             onDoubleClick();
                     });
    // Without a notification area now the icon appears when one starts; the monitor runs on.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        OSR_WARNING("no notification area available for the tray icon");
    m_icon->show();
    return true;
}

void CSystemTrayIcon::SetToolTip(const QString& toolTip)
{
    if (m_icon)
        m_icon->setToolTip(toolTip);
}

void CSystemTrayIcon::Remove()
{
    m_icon.reset();
}
