#pragma once
// State that all calculation objects of the process share: the lock, the count of active
// device calculations, the count of running database updates and the database status.
// The counters change only under the lock; the two getters read them without it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class CCoreModuleState
{
public:
    // Answers of BeginCalculation; the non-zero values are the row error codes to set.
    enum CalculationStart : int {
        CalculationCounted = 0,
        DatabaseNotInitialized = 1,
        DatabaseUpdateInProgress = 2,
    };

    // How long a calculation waits for an update that waits or loads when it comes: longer
    // than an update waits for other clients and loads a large database, shorter than a
    // client waits for its answer.
    static constexpr std::chrono::milliseconds DefaultUpdateWait{15000};

    // The state of this process.
    static CCoreModuleState& Instance();

    // Under the lock: a calculation nested in one the calling thread counts is counted at
    // once (an update waits for the outer one). While an update waits for calculations or
    // loads, the calculation waits for its end, up to the update wait, and is counted with
    // the tables it loaded; DatabaseUpdateInProgress when it still runs then (at once in the
    // thread that runs the update). The status 0 gives DatabaseNotInitialized. Counted
    // (CalculationCounted), it must call EndCalculation when done.
    CalculationStart BeginCalculation();
    void EndCalculation();

    // Under the lock: false while this thread counts a calculation of its own or an update
    // runs. Calculations of other threads (other clients) that run now are waited for, up to
    // waitForOthers; none starts meanwhile. false when they still run then;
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

    void SetUpdateWait(std::chrono::milliseconds wait);

    // The process-wide lock itself, for callers that need more than the above.
    std::mutex& Lock() { return m_lock; }

    // Back to the state at start: no calculation, no update, status 0 (and none counted by
    // the calling thread), the default update wait.
    void ResetForTesting();

private:
    // A calculation that waits for the end of an update.
    struct Waiting
    {
        bool ended = false;
        bool counted = false;
    };
    // Under the lock, when an update ended or gave up: the calculations that waited for it
    // are counted at once when the tables are loaded (so that no next update comes between),
    // and learn that they are not otherwise.
    void ReleaseWaiting();

    std::mutex m_lock;
    std::condition_variable m_calculationsEnded;
    std::condition_variable m_updateEnded;
    std::vector<Waiting*> m_waiting;
    std::chrono::milliseconds m_updateWait = DefaultUpdateWait;
    std::atomic<int> m_activeCalculations{0};
    std::atomic<int> m_updateRunning{0};
    std::atomic<int> m_databaseStatus{0};
};
