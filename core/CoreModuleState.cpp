#include "CoreModuleState.h"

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
    return CalculationCounted;
}

void CCoreModuleState::EndCalculation()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_activeCalculations.load() > 0)
        --m_activeCalculations;
}

bool CCoreModuleState::BeginUpdate()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_activeCalculations.load() > 0 || m_updateRunning.load() > 0)
        return false;
    ++m_updateRunning;
    m_databaseStatus = 0;
    return true;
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
    m_updateRunning = 0;
    m_databaseStatus = 0;
}
