#pragma once
// The object through which the calibration program drives one transmitter model: pages,
// the program's HART port once a device was found, reading and writing all values, and the
// device types it serves. A plug-in implements the pure operations; this base holds the
// host's pointers, writes "Hart.log" and runs the command queue.

#include <QFile>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "HartLogSink.h"
#include "PageModule.h"
#include "WinTypes.h"

class CDeviceDatabase;
class CHartCommand;
class CHartDriver;
class CHartPort;
class CSubstanceDb;
class COrderDocument;

inline constexpr const char* kHartLogFileName = "Hart.log";
// "Hart.log" is kept under this size; the lines before it are in "Hart.log.1".
inline constexpr qint64 kHartLogSizeLimit = 4 * 1024 * 1024;
// How long a failure line that repeats is only counted before it is written again.
inline constexpr qint64 kHartLogRepeatMs = 60 * 60 * 1000;

class CTransmitterModule : public CPageModule, public CHartLogSink
{
public:
    // Creates or empties "Hart.log" in the current folder; without it the module works on. A
    // link or anything but a plain file of that name is left alone (a trace line says so).
    CTransmitterModule();
    CTransmitterModule(const CTransmitterModule&) = delete;
    CTransmitterModule& operator=(const CTransmitterModule&) = delete;

    // The program's port, lent, with a device the module serves; the result is not used.
    virtual int Connect(CHartPort* port) = 0;
    // The port's device is none the module serves: what the module holds of the device before
    // goes, and nothing goes out (no poll, read or write) until Connect names a device again.
    virtual void DeviceNotServed() {}
    // The program ends without its windows (its display went): what the module still does with
    // the device and the device would keep doing by itself ends on the device (a loop test).
    // Nothing is destroyed and no window shows: the toolkit's own objects may be gone already.
    virtual void EndDeviceWork() {}
    virtual void Logout() = 0;
    virtual void ReadAll(QWidget* page) = 0;
    virtual void WriteAll(QWidget* page) = 0;
    // The HART device types the module serves; the array belongs to the module.
    virtual BOOL GetSupportedDeviceTypes(const std::uint8_t** types, int* count) = 0;
    // One whole line, flushed at once; called from the window thread and the poll thread.
    // When the line would take the log past its size, the log becomes "Hart.log.1" (the one
    // before is replaced) and a new "Hart.log" begins.
    void Log(const QString& text) override;
    // A failure line is written once; the same line again within kHartLogRepeatMs is only
    // counted, and written with its count when it comes after that time, and when the module
    // ends.
    void LogFailure(const QString& text) override;
    void SetLogSizeLimit(qint64 bytes) { m_logSizeLimit = bytes; }
    // The clock of the repeat counts, in milliseconds; a test sets its own.
    void SetLogClock(std::function<qint64()> clock) { m_logClock = std::move(clock); }

    QObject* ParentWindow() const override;

    void SetOrderDocument(COrderDocument* document) { orderDocument = document; }
    void SetDeviceDatabase(CDeviceDatabase* database) { deviceDatabase = database; }
    void SetSubstanceDatabase(CSubstanceDb* database) { substanceDatabase = database; }

    // Runs the queued records by priority, highest first, with the poll kept out; the
    // number of failed records (those not run after a cancel or a hung-up line count as
    // failed). Without a driver nothing runs and every record counts, and so does a call
    // made while a run is under way (from a message its progress window let through). A
    // record the run did not reach ends with the error flag and no error text, so that
    // nothing takes its data for an answer. The caller empties the queue.
    int RunCommandQueue(BOOL showProgress);
    // How many records of the last run were not run at all.
    int NotRunCount() const { return m_notRun; }
    // Whether the last run stopped because the line to the device was hung up: the records
    // after the one that met it were not run.
    bool LostLine() const { return m_lostLine; }

    // While one lives, the actions given to AfterQueueWork wait: a read or write of all pages
    // is one piece of work with its runs. Queue runs hold one themselves.
    class CQueueWork
    {
    public:
        explicit CQueueWork(CTransmitterModule& module) : m_module(module) { ++m_module.m_queueWork; }
        ~CQueueWork() { m_module.EndQueueWork(); }
        CQueueWork(const CQueueWork&) = delete;
        CQueueWork& operator=(const CQueueWork&) = delete;

    private:
        CTransmitterModule& m_module;
    };
    // Whether queue work is under way.
    bool IsQueueWorking() const { return m_queueWork > 0; }
    // Runs the action once no queue work is under way: at once, or when the work ends. What
    // would start other runs or bind the pages anew (a device search, a login) waits so.
    void AfterQueueWork(std::function<void()> action);
    // Quicksort of commandQueue[first..last] by executionPriority.
    void SortQueue(int first, int last, BOOL ascending);

    CHartPort* port = nullptr;
    CHartDriver* driver = nullptr;
    COrderDocument* orderDocument = nullptr;
    CDeviceDatabase* deviceDatabase = nullptr;
    CSubstanceDb* substanceDatabase = nullptr;
    QFile logFile;
    QString logFileName = QString::fromLatin1(kHartLogFileName);
    std::vector<CHartCommand*> commandQueue;

protected:
    ~CTransmitterModule() override;

private:
    bool OpenLogFile();
    void WriteLogLine(const QString& text);
    static QString RepeatedLine(const QString& text, int repeats);

    struct RepeatedFailure
    {
        qint64 writtenAt = 0;
        int repeats = 0;
    };

    std::mutex m_logMutex;
    int m_notRun = 0;
    bool m_lostLine = false;
    qint64 m_logSize = 0;
    qint64 m_logSizeLimit = kHartLogSizeLimit;
    std::function<qint64()> m_logClock;
    std::map<QString, RepeatedFailure> m_failures;

    void EndQueueWork();

    int m_queueWork = 0;
    bool m_running = false;
    std::vector<std::function<void()>> m_afterWork;
};
