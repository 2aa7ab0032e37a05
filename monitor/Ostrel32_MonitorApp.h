#pragma once
// The monitor's application object: one copy per user, the bus, the icon, the settings and
// the hidden main frame at start; the frame destroyed and the settings saved at the end.

#include <QIcon>
#include <memory>

#include "MainFrame.h"
#include "MonitorSchedule.h"
#include "NamedMutex.h"

class IMonitorClock;
class ITrayIcon;

class COstrel32_MonitorApp
{
public:
    COstrel32_MonitorApp(IOstrel32_CoreCreator& creator, ITrayIcon& tray, const IMonitorClock& clock);
    ~COstrel32_MonitorApp();

    // False ends the program (a second copy silently, else after a box).
    bool InitInstance();
    // Destroys the frame (releasing the core), then saves the settings if they were loaded;
    // the exit code: 1 when the start failed after a box, else 0.
    int ExitInstance();

    void LoadSettings();
    void SaveSettings();

    CMonitorSchedule& Schedule() { return m_schedule; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    // The per-user lock that keeps a second copy from starting.
    static QString InstanceLockName() { return QStringLiteral("Ostrel32_Monitor"); }

private:
    IOstrel32_CoreCreator& m_creator;
    ITrayIcon& m_tray;
    const IMonitorClock& m_clock;
    CMonitorSchedule m_schedule;
    CNamedMutex m_instanceLock;
    bool m_settingsLoaded = false;
    bool m_startFailed = false;
    std::unique_ptr<CMainFrame> m_frame;
};
