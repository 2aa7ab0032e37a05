#include "CoreModuleState.h"

#include <algorithm>

namespace {

// The calculations the calling thread counts: an update asked for while its own calculation
// runs would wait for itself.
thread_local int t_ownCalculations = 0;
// Whether the calling thread runs the update: its calculations cannot wait for it.
thread_local bool t_ownUpdate = false;

} // namespace

CCoreModuleState& CCoreModuleState::Instance()
{
    static CCoreModuleState state;
    return state;
}

CCoreModuleState::CalculationStart CCoreModuleState::BeginCalculation()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The outer calculation holds off any update, so the tables stay as they are.
    if (t_ownCalculations > 0) {
        ++m_activeCalculations;
        ++t_ownCalculations;
        return CalculationCounted;
    }
    if (m_updateRunning.load() > 0) {
        if (t_ownUpdate)
            return DatabaseUpdateInProgress;
        Waiting waiting;
        m_waiting.push_back(&waiting);
        if (!m_updateEnded.wait_for(lock, m_updateWait, [&waiting] { return waiting.ended; })) {
            std::erase(m_waiting, &waiting);
            return DatabaseUpdateInProgress;
        }
        if (!waiting.counted)
            return DatabaseNotInitialized;
        ++t_ownCalculations;
        return CalculationCounted;
    }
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
        // Nothing was loaded: those that waited meanwhile go on with the tables there are.
        ReleaseWaiting();
        return false;
    }
    m_databaseStatus = 0;
    t_ownUpdate = true;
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
    t_ownUpdate = false;
    ReleaseWaiting();
}

void CCoreModuleState::ReleaseWaiting()
{
    const bool loaded = m_databaseStatus.load() == 1;
    for (Waiting* waiting : m_waiting) {
        waiting->ended = true;
        waiting->counted = loaded;
        if (loaded)
            ++m_activeCalculations;
    }
    m_waiting.clear();
    m_updateEnded.notify_all();
}

void CCoreModuleState::SetUpdateWait(std::chrono::milliseconds wait)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_updateWait = wait;
}

void CCoreModuleState::ResetForTesting()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_activeCalculations = 0;
    t_ownCalculations = 0;
    t_ownUpdate = false;
    m_updateRunning = 0;
    m_databaseStatus = 0;
    m_updateWait = DefaultUpdateWait;
}
