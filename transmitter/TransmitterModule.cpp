/*
 * Writes a log file, sorts and runs a queue of HART command records through its driver, and holds
 * back actions until queue work ends. Log writes each line under m_logMutex. AfterQueueWork stores
 * actions while m_queueWork is above zero and EndQueueWork runs them once the count falls to zero;
 * RunCommandQueue holds a CQueueWork for its whole length. A run shows a progress window or a wait
 * cursor and reports how many records did not succeed.
 */
#include "TransmitterModule.h"

#include <QApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "HartCommand.h"
#include "HartDriver.h"
#include "TextCodec.h"

namespace {

// Shorter queues get a wait cursor instead of a progress window.
constexpr int kProgressFrom = 3;
// Retries handed to ExecuteCommand for each record.
constexpr int kRetries = 3;

// The progress of a long queue run: a modeless window of its own, centred on the screen,
// without a minimise button; its cancel button ends the run after the record in hand.
std::unique_ptr<QProgressDialog> MakeProgressDialog(const CHartDriver& driver, int count)
{
    auto dialog = std::make_unique<QProgressDialog>();
    // Title bar and close button only, with no minimise or maximise button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(driver.Translate(QStringLiteral("Progress Title")));
    dialog->setCancelButtonText(driver.Translate(QStringLiteral("Progress Cancel")));
    dialog->setLabelText(driver.Translate(QStringLiteral("Progress Text")));
    // With auto close and reset off, the window stays at its maximum and wasCanceled stays
    // readable.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, count);
    dialog->setValue(0);
    dialog->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // For a 1920 pixel wide screen and a 400 pixel wide dialog, x is (1920 - 400) / 2 = 760.
        dialog->move(desktop.x() + (desktop.width() - dialog->width()) / 2,
                     desktop.y() + (desktop.height() - dialog->height()) / 2);
    }
    dialog->show();
    // Lets the window paint before the first command blocks.
    QCoreApplication::processEvents();
    return dialog;
}

} // namespace

CTransmitterModule::CTransmitterModule()
{
    logFile.setFileName(logFileName);
    // With the name cleared the file stays closed, and Log then writes nothing.
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        logFile.setFileName(QString());
}

CTransmitterModule::~CTransmitterModule()
{
    // Closing under the lock keeps a Log call on another thread from writing to a closing file.
    std::lock_guard<std::mutex> lock(m_logMutex);
    logFile.close();
}

void CTransmitterModule::Log(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    if (!logFile.isOpen())
        return;
    std::string line = ToCp1252(text);
    line += '\n';
    logFile.write(line.data(), static_cast<qint64>(line.size()));
    // Each line is flushed as written, so the file is current at any moment.
    logFile.flush();
}

QObject* CTransmitterModule::ParentWindow() const
{
    return parentWindow;
}

// Quicksort on executionPriority over the inclusive range first to last; FALSE sorts highest
// first. Descending 1,5,3: the pivot is 5, one swap gives 5,1,3, and sorting the tail gives 5,3,1.
// Records of equal priority may change order.
void CTransmitterModule::SortQueue(int first, int last, BOOL ascending)
{
    if (first >= last)
        return;
    // The pivot is kept as a value, so swaps cannot move it.
    const int pivot = commandQueue[static_cast<std::size_t>((first + last) / 2)]->executionPriority;
    auto before = [&](const CHartCommand* record) {
        return ascending ? record->executionPriority < pivot : record->executionPriority > pivot;
    };
    auto after = [&](const CHartCommand* record) {
        return ascending ? record->executionPriority > pivot : record->executionPriority < pivot;
    };
    int i = first;
    int j = last;
    while (i <= j) {
        // Both scans stop at the pivot value at the latest, so they stay inside the range.
        while (before(commandQueue[static_cast<std::size_t>(i)]))
            ++i;
        while (after(commandQueue[static_cast<std::size_t>(j)]))
            --j;
        if (i <= j) {
            std::swap(commandQueue[static_cast<std::size_t>(i)], commandQueue[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    }
    SortQueue(first, j, ascending);
    SortQueue(i, last, ascending);
}

void CTransmitterModule::AfterQueueWork(std::function<void()> action)
{
    if (m_queueWork > 0)
        m_afterWork.push_back(std::move(action));
    else
        action();
}

void CTransmitterModule::EndQueueWork()
{
    // The list is moved out before running, so an action that calls back into these methods does
    // not change the list being walked.
    if (--m_queueWork > 0 || m_afterWork.empty())
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(m_afterWork);
    for (const std::function<void()>& action : actions)
        action();
}

// Returns the records that failed or were never run; with no driver, or during a run already
// going, that is the whole queue.
int CTransmitterModule::RunCommandQueue(BOOL showProgress)
{
    const int count = static_cast<int>(commandQueue.size());
    if (!driver || m_running)
        return count;
    const CQueueWork work(*this);
    m_running = true;
    // Highest execution priority runs first.
    if (count > 1)
        SortQueue(0, count - 1, FALSE);
    // The run keeps its own list: nothing done while it lets messages through changes it.
    const std::vector<CHartCommand*> sorted = commandQueue;
    std::unique_ptr<QProgressDialog> progress;
    // The progress window needs a QApplication; without one the cursor is set instead.
    if (showProgress && count >= kProgressFrom && qobject_cast<QApplication*>(QCoreApplication::instance()))
        progress = MakeProgressDialog(*driver, count);
    else
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    driver->LockCyclic(TRUE);
    int failed = 0;
    int executed = 0;
    bool cancelled = false;
    for (CHartCommand* record : sorted) {
        if (cancelled)
            break;
        ++executed;
        if (!driver->ExecuteCommand(*record, FALSE, 0, kRetries)) {
            ++failed;
            // A failing record marked abortOnFailure ends the run after itself.
            if (record->abortOnFailure)
                cancelled = true;
        }
        if (progress) {
            progress->setValue(executed);
            QCoreApplication::processEvents();
            if (progress->wasCanceled())
                cancelled = true;
        }
    }
    // Records never run count as failed: five records, cancelled after two with one failure, give
    // 1 + 5 - 2 = 4.
    failed += count - executed;
    driver->LockCyclic(FALSE);
    if (progress)
        progress.reset();
    else
        QGuiApplication::restoreOverrideCursor();
    // Cleared so the next call can run the queue again.
    m_running = false;
    return failed;
}
