#include "TransmitterModule.h"

#include <QApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "FileOwner.h"
#include "HartCommand.h"
#include "HartDriver.h"
#include "HartPort.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "UserInputDrop.h"
#include "WindowThreadWait.h"

namespace {

constexpr int kProgressFrom = 3;
constexpr int kRetries = 3;
// Distinct failure lines whose repeats are counted at a time.
constexpr std::size_t kMaxCountedFailures = 64;

qint64 SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The progress of a long queue run: a modeless window of its own, centred on the screen,
// without a minimise button; its cancel button ends the run after the record in hand.
std::unique_ptr<QProgressDialog> MakeProgressDialog(const CHartDriver& driver, int count)
{
    auto dialog = std::make_unique<QProgressDialog>();
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowTitle(driver.Translate(QStringLiteral("Progress Title")));
    dialog->setCancelButtonText(driver.Translate(QStringLiteral("Progress Cancel")));
    dialog->setLabelText(driver.Translate(QStringLiteral("Progress Text")));
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, count);
    dialog->setValue(0);
    dialog->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        dialog->move(desktop.x() + (desktop.width() - dialog->width()) / 2,
                     desktop.y() + (desktop.height() - dialog->height()) / 2);
    }
    dialog->show();
    QCoreApplication::processEvents();
    return dialog;
}

} // namespace

CTransmitterModule::CTransmitterModule() : m_logClock(SteadyMilliseconds)
{
    OpenLogFile();
}

CTransmitterModule::~CTransmitterModule()
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    for (const auto& [text, failure] : m_failures) {
        if (failure.repeats > 0)
            WriteLogLine(RepeatedLine(text, failure.repeats));
    }
    logFile.close();
}

bool CTransmitterModule::OpenLogFile()
{
    // The current folder may hold what someone else put there: the log is never written
    // through a link, and never into a device, a pipe or a file with a second name.
    const QByteArray name = QFile::encodeName(logFileName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        OSR_WARNING("CTransmitterModule '%s' not opened: %s", ToCp1252(logFileName).c_str(),
                    error == ELOOP ? "it is a link" : ToCp1252(qt_error_string(error)).c_str());
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        OSR_WARNING("CTransmitterModule '%s' not opened: not a plain file", ToCp1252(logFileName).c_str());
        ::close(fd);
        return false;
    }
    // Another user's log in a shared folder keeps its content: neither emptied nor written.
    if (!IsOwnFile(info)) {
        OSR_WARNING("CTransmitterModule '%s' not opened: owned by another user", ToCp1252(logFileName).c_str());
        ::close(fd);
        return false;
    }
    if (::ftruncate(fd, 0) != 0 || !logFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_logSize = 0;
    return true;
}

QString CTransmitterModule::RepeatedLine(const QString& text, int repeats)
{
    return text + QStringLiteral(" (repeated: %1)").arg(repeats);
}

void CTransmitterModule::WriteLogLine(const QString& text)
{
    if (!logFile.isOpen())
        return;
    std::string line = ToCp1252(text);
    line += '\n';
    const auto length = static_cast<qint64>(line.size());
    if (m_logSize > 0 && m_logSize + length > m_logSizeLimit) {
        // One older log is kept; the name it moves to is replaced, not followed.
        logFile.close();
        const QByteArray name = QFile::encodeName(logFileName);
        if (::rename(name.constData(), (name + ".1").constData()) != 0)
            OSR_WARNING("CTransmitterModule '%s' not moved: %s", ToCp1252(logFileName).c_str(),
                        ToCp1252(qt_error_string(errno)).c_str());
        if (!OpenLogFile())
            return;
    }
    logFile.write(line.data(), length);
    logFile.flush();
    m_logSize += length;
}

void CTransmitterModule::Log(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    WriteLogLine(text);
}

void CTransmitterModule::LogFailure(const QString& text)
{
    QString line = text;
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        const qint64 now = m_logClock();
        auto found = m_failures.find(text);
        if (found != m_failures.end() && now - found->second.writtenAt < kHartLogRepeatMs) {
            ++found->second.repeats;
            return;
        }
        if (found != m_failures.end()) {
            if (found->second.repeats > 0)
                line = RepeatedLine(text, found->second.repeats);
            found->second = {now, 0};
        } else {
            if (m_failures.size() >= kMaxCountedFailures) {
                for (const auto& [counted, failure] : m_failures) {
                    if (failure.repeats > 0)
                        WriteLogLine(RepeatedLine(counted, failure.repeats));
                }
                m_failures.clear();
            }
            m_failures.emplace(text, RepeatedFailure{now, 0});
        }
    }
    // Through Log, which a module may extend.
    Log(line);
}

QObject* CTransmitterModule::ParentWindow() const
{
    return parentWindow;
}

void CTransmitterModule::SortQueue(int first, int last, BOOL ascending)
{
    if (first >= last)
        return;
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
    if (--m_queueWork > 0 || m_afterWork.empty())
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(m_afterWork);
    for (const std::function<void()>& action : actions)
        action();
}

int CTransmitterModule::RunCommandQueue(BOOL showProgress)
{
    const int count = static_cast<int>(commandQueue.size());
    // A record not run keeps the data of an earlier run or of its template: it is marked.
    const auto notRun = [this](const std::vector<CHartCommand*>& records) {
        for (CHartCommand* record : records) {
            record->errorFlag = TRUE;
            record->errorText.clear();
        }
        m_notRun = static_cast<int>(records.size());
    };
    m_lostLine = false;
    if (!driver || m_running) {
        notRun(commandQueue);
        return count;
    }
    const CQueueWork work(*this);
    // The window thread waits for the device: what is clicked or typed meanwhile was given on
    // the page as it stood before the run, and is dropped however late it is read. The
    // progress window takes its own (its cancel); the window's close goes as it did.
    const CUserInputDrop drop(CWindowThreadWait::ReachesTheModalWindow, false);
    m_running = true;
    if (count > 1)
        SortQueue(0, count - 1, FALSE);
    // The run keeps its own list: nothing done while it lets messages through changes it.
    const std::vector<CHartCommand*> sorted = commandQueue;
    std::unique_ptr<QProgressDialog> progress;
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
            if (record->abortOnFailure)
                cancelled = true;
            // Nothing more goes through a hung-up line: the rest is not run, as after a cancel.
            if (const CHartPort* line = driver->Port(); line && line->IsHungUp())
                cancelled = m_lostLine = true;
        }
        if (progress) {
            progress->setValue(executed);
            QCoreApplication::processEvents();
            if (progress->wasCanceled())
                cancelled = true;
        }
    }
    failed += count - executed;
    notRun(std::vector<CHartCommand*>(sorted.begin() + executed, sorted.end()));
    driver->LockCyclic(FALSE);
    if (progress)
        progress.reset();
    else
        QGuiApplication::restoreOverrideCursor();
    m_running = false;
    return failed;
}
