#pragma once
// State that all calculation objects of the process share: the lock, the count of active
// device calculations, the count of running database updates and the database status.
// The counters change only under the lock; the two getters read them without it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CCoreModuleState
{
public:
    // Answers of BeginCalculation; the non-zero values are the row error codes to set.
    enum CalculationStart : int {
        CalculationCounted = 0,
        DatabaseNotInitialized = 1,
        DatabaseUpdateInProgress = 2,
    };

    // The state of this process.
    static CCoreModuleState& Instance();

    // Under the lock: an update running gives DatabaseUpdateInProgress, the status 0 gives
    // DatabaseNotInitialized; otherwise the calculation counts itself active
    // (CalculationCounted) and must call EndCalculation when done.
    CalculationStart BeginCalculation();
    void EndCalculation();

    // Under the lock: false while this thread counts a calculation of its own or an update
    // runs. Calculations of other threads (other clients) that run now are waited for, up to
    // waitForOthers; no calculation starts meanwhile. false when they still run then;
    // otherwise the update counts itself running and the status becomes 0.
    bool BeginUpdate(std::chrono::milliseconds waitForOthers = std::chrono::milliseconds(0));
    // Whether the calling thread counts a calculation now.
    static bool CountsOwnCalculation();
    // Under the lock: the update no longer runs; the status becomes 1 when it was complete,
    // else stays 0.
    void EndUpdate(bool complete);

    int ActiveCalculationsCount() const { return m_activeCalculations.load(); }
    int UpdateRunningCount() const { return m_updateRunning.load(); }
    int DatabaseStatus() const { return m_databaseStatus.load(); }

    // The process-wide lock itself, for callers that need more than the above.
    std::mutex& Lock() { return m_lock; }

    // Back to the state at start: no calculation, no update, status 0 (and none counted by
    // the calling thread).
    void ResetForTesting();

private:
    std::mutex m_lock;
    std::condition_variable m_calculationsEnded;
    std::atomic<int> m_activeCalculations{0};
    std::atomic<int> m_updateRunning{0};
    std::atomic<int> m_databaseStatus{0};
};
