#include "Ostrel32_MonitorApp.h"

#include <QDBusConnection>

#include "MonitorClock.h"
#include "MonitorTexts.h"
#include "Notifier.h"
#include "TrayIcon.h"

COstrel32_MonitorApp::COstrel32_MonitorApp(IOstrel32_CoreCreator& creator, ITrayIcon& tray, const IMonitorClock& clock)
    : m_creator(creator), m_tray(tray), m_clock(clock), m_schedule(clock.Now()), m_instanceLock(InstanceLockName())
{
}

COstrel32_MonitorApp::~COstrel32_MonitorApp()
{
    m_frame.reset();
    m_instanceLock.Unlock();
}

bool COstrel32_MonitorApp::InitInstance()
{
    // The lock goes with the process, also when it dies.
    if (!m_instanceLock.Lock(0))
        return false;
    // Every other way out is a start that failed: a service manager or a script sees it.
    m_startFailed = true;
    if (!QDBusConnection::sessionBus().isConnected()) {
        GetNotifier().MessageBox(MonitorTexts::kNoBus, MonitorTexts::kCriticalError, MB_ICONERROR);
        return false;
    }
    const QIcon icon(QStringLiteral(":/icon/129"));
    if (icon.isNull() || icon.availableSizes().isEmpty()) {
        GetNotifier().MessageBox(MonitorTexts::kNoIcon, QString(), MB_OK);
        return false;
    }
    LoadSettings();
    m_frame = std::make_unique<CMainFrame>(m_schedule, m_clock, m_tray, m_creator);
    if (!m_frame->Create(icon)) {
        m_frame.reset();
        return false;
    }
    m_startFailed = false;
    return true;
}

int COstrel32_MonitorApp::ExitInstance()
{
    m_frame.reset();
    // A copy that ended before reading the settings must not overwrite them.
    if (m_settingsLoaded)
        SaveSettings();
    return m_startFailed ? 1 : 0;
}

void COstrel32_MonitorApp::LoadSettings()
{
    m_schedule.LoadSettings();
    m_settingsLoaded = true;
}

void COstrel32_MonitorApp::SaveSettings()
{
    m_schedule.SaveSettings();
}
