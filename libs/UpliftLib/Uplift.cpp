/*
 * Drives one update run. Init stores the settings, starts the transfer and then the installer, and
 * connects. UpdateFiles lets the installer work, and reloads the settings when the run replaced
 * their file. On success it moves the next update time on by the schedule.
 */
#include "Uplift.h"

#include "FileVersion.h"
#include "ProgramFolder.h"
#include "TextCodec.h"

CUplift::CUplift()
{
    // The next update time stays never until Init brings settings.
    m_settings.nextUpdate = NeverUpdateTime();
}

CUplift::~CUplift()
{
    CloseConnections();
}

void CUplift::SetTraceLog(CTraceLog* traceLog)
{
    m_traceLog = traceLog;
    m_transfer.SetTraceLog(traceLog);
    m_installer.SetTraceLog(traceLog);
}

BOOL CUplift::Init(UpdateSettings settings)
{
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::Init");
    m_settings = std::move(settings);
    KeepLoginWithItsSource(&m_settings);
    m_transfer.Start(m_settings);
    // The key is read before the connection is made: a broken key ends the run first.
    if (!m_installer.Start(m_settings))
        return FALSE;
    return m_transfer.Connect() ? TRUE : FALSE;
}

UpdateResult CUplift::UpdateFiles()
{
    const UpdateResult result = m_installer.UpdateFiles();
    const QString settingsPath = GetProgramFolder() + kSettingsFileName;
    if (m_installer.Replaced(settingsPath)) {
        UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles neue Einstellungen %s", ToCp1252(settingsPath).c_str());
        // Settings read from the replaced file apply at once, so the next time comes from their
        // schedule.
        m_settings = LoadSettingsFromFile(settingsPath);
    }
    // After a failed run the next time stays as it was.
    if (result == UPDATE_RESULT_OK)
        m_settings.nextUpdate = ComputeNextUpdate(m_settings.schedule);
    return result;
}

QString CUplift::GetProgramFolder()
{
    return ::GetProgramFolder();
}

QString CUplift::GetFileVersionText(const QString& path)
{
    return FileVersionText(path);
}
