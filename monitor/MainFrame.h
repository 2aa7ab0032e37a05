#pragma once
// The monitor's hidden main frame: owns the one core object, the tray icon with its menu and
// the one-minute timer. It creates the core, reloads the database at once, then runs the
// timer step: a reload when the schedule says it is due, and the count of active
// calculations in the tooltip.

#include <QMenu>
#include <QObject>
#include <QTimer>
#include <memory>

#include "IOstrel32_CoreCreator.h"

class CMonitorSchedule;
class IMonitorClock;
class ITrayIcon;

class CMainFrame : public QObject
{
    Q_OBJECT
public:
    static constexpr int IDR_TRAYMENU = 128;
    static constexpr int IDI_TRAYICON = 129;
    static constexpr int ID_TIMER = 101;
    static constexpr int kTimerPeriodMs = 60000;
    static constexpr int ID_APP_ABOUT = 0xE140;
    static constexpr int ID_APP_EXIT = 0xE141;
    static constexpr int ID_CONSOLE = 40001;
    static constexpr int ID_OPTIONS = 40002;

    CMainFrame(CMonitorSchedule& schedule, const IMonitorClock& clock, ITrayIcon& tray, IOstrel32_CoreCreator& creator);
    ~CMainFrame() override;

    // The frame's creation; false ends the program (the box was shown).
    bool Create(const QIcon& icon);
    // Releases the core and removes the icon.
    void Destroy();

    void OnTimer(int timerId);
    // The menu commands; the dialogs open modal.
    void OnCommand(int commandId);

    IOstrel32_CoreBase* Core() const { return m_core.get(); }
    int ActiveCalculations() const { return m_activeCalculations; }
    int DatabaseStatus() const { return m_databaseStatus; }
    const QString& ToolTip() const { return m_toolTip; }
    QMenu* Menu() { return &m_menu; }
    bool IsTimerRunning() const { return m_timer.isActive(); }
    const QString& WindowTitle() const { return m_windowTitle; }

private:
    void BuildMenu();

    CMonitorSchedule& m_schedule;
    const IMonitorClock& m_clock;
    ITrayIcon& m_tray;
    IOstrel32_CoreCreator& m_creator;
    std::unique_ptr<IOstrel32_CoreBase> m_core;
    int m_activeCalculations = 0;
    int m_databaseStatus = 0;
    QString m_toolTip;
    QString m_windowTitle;
    QMenu m_menu;
    QTimer m_timer;
};
