#include "CoreModuleState.h"

namespace {

// The calculations the calling thread counts: an update asked for while its own calculation
// runs would wait for itself.
thread_local int t_ownCalculations = 0;

} // namespace

CCoreModuleState& CCoreModuleState::Instance()
{
    static CCoreModuleState state;
    return state;
}

CCoreModuleState::CalculationStart CCoreModuleState::BeginCalculation()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_updateRunning.load() > 0)
        return DatabaseUpdateInProgress;
    if (m_databaseStatus.load() == 0)
        return DatabaseNotInitialized;
    ++m_activeCalculations;
    ++t_ownCalculations;
    return CalculationCounted;
}

void CCoreModuleState::EndCalculation()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (t_ownCalculations > 0)
        --t_ownCalculations;
    if (m_activeCalculations.load() > 0 && --m_activeCalculations == 0 && m_updateRunning.load() > 0)
        m_calculationsEnded.notify_all();
}

bool CCoreModuleState::BeginUpdate(std::chrono::milliseconds waitForOthers)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (t_ownCalculations > 0 || m_updateRunning.load() > 0)
        return false;
    // Counted at once, so that the calculations that run now are the last before the update.
    ++m_updateRunning;
    if (!m_calculationsEnded.wait_for(lock, waitForOthers, [this] { return m_activeCalculations.load() == 0; })) {
        --m_updateRunning;
        return false;
    }
    m_databaseStatus = 0;
    return true;
}

bool CCoreModuleState::CountsOwnCalculation()
{
    return t_ownCalculations > 0;
}

void CCoreModuleState::EndUpdate(bool complete)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_updateRunning.load() > 0)
        --m_updateRunning;
    if (complete)
        m_databaseStatus = 1;
}

void CCoreModuleState::ResetForTesting()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeCalculations = 0;
    t_ownCalculations = 0;
    m_updateRunning = 0;
    m_databaseStatus = 0;
}
