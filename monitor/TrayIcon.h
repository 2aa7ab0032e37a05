#pragma once
// The monitor's icon in the notification area, behind a small interface so that tests run
// the monitor with a stand-in.

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

class ITrayIcon
{
public:
    virtual ~ITrayIcon() = default;
    // Shows the icon; the menu opens on the right button, a double click runs onDoubleClick.
    // False when the icon cannot be made.
    virtual bool Create(const QIcon& icon, const QString& toolTip, QMenu* menu,
                        std::function<void()> onDoubleClick) = 0;
    virtual void SetToolTip(const QString& toolTip) = 0;
    virtual void Remove() = 0;
};

// The real icon: QSystemTrayIcon.
class CSystemTrayIcon : public ITrayIcon
{
public:
    CSystemTrayIcon();
    ~CSystemTrayIcon() override;

    bool Create(const QIcon& icon, const QString& toolTip, QMenu* menu, std::function<void()> onDoubleClick) override;
    void SetToolTip(const QString& toolTip) override;
    void Remove() override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
