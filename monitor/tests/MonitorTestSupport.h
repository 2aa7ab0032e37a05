#pragma once
// What the monitor's tests share: a clock the test moves, a stand-in for the tray icon, the
// answering of modal dialogs and screenshots.

#include <QDateTime>
#include <QDialog>
#include <QMenu>
#include <functional>

#include "MonitorClock.h"
#include "MonitorSchedule.h"
#include "TrayIcon.h"

// Where the tests' clock starts, and a day in the schedule's seconds.
inline const QDateTime kStart(QDate(2026, 3, 2), QTime(8, 30, 0));
constexpr qint64 kDay = CMonitorSchedule::kSecondsPerDay;

class CFakeClock : public IMonitorClock
{
public:
    explicit CFakeClock(const QDateTime& now = kStart) : m_now(now) {}
    QDateTime Now() const override { return m_now; }
    void Set(const QDateTime& now) { m_now = now; }
    void Advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

// Keeps what the frame hands the icon.
class CTrayIconStandIn : public ITrayIcon
{
public:
    bool Create(const QIcon& icon, const QString& toolTip, QMenu* menu, std::function<void()> onDoubleClick) override;
    void SetToolTip(const QString& toolTip) override { this->toolTip = toolTip; }
    void Remove() override { shown = false; }

    // The user double-clicks the icon.
    void DoubleClick() { onDoubleClick(); }

    bool refuse = false;
    bool shown = false;
    QIcon icon;
    QString toolTip;
    QMenu* menu = nullptr;
    std::function<void()> onDoubleClick;
};

// Runs action, which opens a modal dialog; while it is open, inspect(dialog) is called and
// the dialog is then closed. The dialog's class name, empty when none opened.
QString RunModal(const std::function<void()>& action, const std::function<void(QDialog&)>& inspect = {});

// Saves a widget's picture as a test artifact; the path.
QString SaveScreenshot(QWidget& widget, const QString& name);
