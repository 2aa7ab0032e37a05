/*
 * Sets up the tray frame's behaviour. The constructor wires the timer and each menu action to
 * OnTimer and OnCommand by id. Create obtains the core and runs a first reload before showing the
 * icon. Each timer step then checks the schedule and reads the active-calculation count and the
 * database status into fields that the console dialog receives later. Destroy stops the timer
 * before releasing the core, and OnTimer returns early while m_core is null.
 */
#include "MainFrame.h"

#include <QCoreApplication>

#include "ConsoleDlg.h"
#include "MonitorAboutDlg.h"
#include "MonitorClock.h"
#include "MonitorSchedule.h"
#include "MonitorTexts.h"
#include "Notifier.h"
#include "OptionsDlg.h"
#include "ProgramFolder.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "TrayIcon.h"

CMainFrame::CMainFrame(CMonitorSchedule& schedule, const IMonitorClock& clock, ITrayIcon& tray,
                       IOstrel32_CoreCreator& creator)
    : m_schedule(schedule), m_clock(clock), m_tray(tray), m_creator(creator)
{
    m_timer.setInterval(kTimerPeriodMs);
    // The lambda passes ID_TIMER, so timer ticks go through the same id check as any other call of
    // OnTimer.
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(ID_TIMER); });
    BuildMenu();
}

CMainFrame::~CMainFrame()
{
    Destroy();
}

void CMainFrame::BuildMenu()
{
    const auto add = [this](const QString& text, int id) {
        QAction* action = m_menu.addAction(text);
        action->setData(id);
        // Each action captures its own id by value, and OnCommand switches on it; an id without a
        // case does nothing.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    // The default entry is About, the same command that the tray's activation callback in Create
    // sends.
    m_menu.setDefaultAction(add(QStringLiteral("&About Ostrel32-Monitor..."), ID_APP_ABOUT));
    m_menu.addSeparator();
    add(QStringLiteral("&Console"), ID_CONSOLE);
    add(QStringLiteral("&Options"), ID_OPTIONS);
    m_menu.addSeparator();
    add(QStringLiteral("&Exit"), ID_APP_EXIT);
}

bool CMainFrame::Create(const QIcon& icon)
{
    // The monitor never registers the core: it keeps the registered core's tables loaded.
    m_core = m_creator.Create();
    if (!m_core) {
        OSR_ERROR("no core object: %s", ToCp1252(m_creator.LastError()).c_str());
        // A running core that refused the object is registered: registering it again would stop
        // it for every other client, so the box names the core's reason instead.
        const QString reason = m_creator.RefusalReason();
        // When the creator gives no reason, the box shows the registration command built from the
        // program folder instead.
        GetNotifier().MessageBox(
            MonitorTexts::kNoCoreObject + QStringLiteral("\n\n") +
                (reason.isEmpty() ? MonitorTexts::kRegisterCore.arg(GetExecutableFolder()) : reason),
            MonitorTexts::kCriticalError, MB_ICONERROR);
        return false;
    }
    // Both counters start at zero; the OnTimer call at the end of Create fills them.
    m_activeCalculations = 0;
    m_databaseStatus = 0;

    Variant var;
    const HRESULT hr = m_core->UpdateDatabase(var);
    // A failed first reload is only reported; creation goes on with the core as it is.
    if (hr != S_OK)
        GetNotifier().MessageBox(MonitorTexts::kInitialUpdateError.arg(HResultHex(hr)), QString(), MB_ICONERROR);

    // If the tray icon cannot be created, Create returns false without a box of its own, and the
    // core stays held until Destroy runs from the destructor.
    if (!m_tray.Create(icon, QStringLiteral("Ostrel32-Monitor"), &m_menu, [this] { OnCommand(ID_APP_ABOUT); }))
        return false;
    // QTimer::start restarts a running timer, so the check keeps a second Create from resetting
    // the period.
    if (!m_timer.isActive())
        m_timer.start();
    // Runs the first step now rather than one period later, so the tooltip and the counters hold
    // real values from the start.
    OnTimer(ID_TIMER);
    m_windowTitle = MonitorTexts::kTitle;
    return true;
}

void CMainFrame::Destroy()
{
    m_timer.stop();
    m_core.reset();
    m_tray.Remove();
}

void CMainFrame::OnTimer(int timerId)
{
    if (timerId != ID_TIMER || !m_core)
        return;
    Variant var;
    if (m_schedule.IsDue(m_clock.Now())) {
        // A refused reload (calculations or another reload running) waits for the next due time.
        const HRESULT hr = m_core->UpdateDatabase(var);
        if (hr != S_OK)
            OSR_WARNING("scheduled database update answered %08x", static_cast<unsigned>(hr));
        // Clearing the variant lets the count read start from an empty value.
        var.Clear();
        // Reloaded runs whatever the reload answered, so the next try comes one interval after
        // now. For example, with a 7-day interval and a tick at 07:00, the next reload is due at
        // 07:00 a week later.
        m_schedule.Reloaded(m_clock.Now());
    }

    const HRESULT countResult = m_core->GetActiveCalculationsCount(var);
    if (SUCCEEDED(countResult)) {
        m_activeCalculations = var.i4();
        m_toolTip = MonitorTexts::kToolTipCount.arg(m_activeCalculations);
    } else {
        // -1 marks a failed count, which is distinct from a real count of 0.
        m_activeCalculations = -1;
        m_toolTip = MonitorTexts::kToolTipError.arg(HResultHex(countResult));
    }
    m_tray.SetToolTip(m_toolTip);
    var.Clear();

    const HRESULT statusResult = m_core->GetDatabaseStatus(var);
    // A failed status read is stored as 0, which DatabaseStatusText does not show as initialized
    // because it needs a value above 0.
    m_databaseStatus = SUCCEEDED(statusResult) ? var.i4() : 0;
}

void CMainFrame::OnCommand(int commandId)
{
    switch (commandId) {
    case ID_APP_ABOUT: {
        CMonitorAboutDlg dialog;
        dialog.exec();
        break;
    }
    case ID_CONSOLE: {
        // The dialog receives the counters from the last timer step, not freshly read ones.
        CConsoleDlg dialog(m_core.get(), m_activeCalculations, m_databaseStatus);
        dialog.exec();
        break;
    }
    case ID_OPTIONS: {
        // The dialog edits the shared schedule in place, so the next OnTimer sees an accepted
        // change.
        COptionsDlg dialog(m_schedule);
        dialog.exec();
        break;
    }
    case ID_APP_EXIT:
        QCoreApplication::quit();
        break;
    default:
        break;
    }
}
