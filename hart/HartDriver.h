#pragma once
// The HART protocol driver. It knows the commands of a device only from driver
// description files: per command number the typed fields of request and response, the
// response codes, and the message texts through which every text it shows or logs goes.

#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "HartCommand.h"
#include "HartFrame.h"
#include "WinTypes.h"

class CHartLogSink;
class CHartPort;
class QObject;
class TiXmlElement;

// A message text with the one argument in place of its first "%s" (or "%d" for a number),
// every other "%" left as it stands, and the argument appended when the text has no place for
// it. Texts come from description files and never reach a printf-style function.
QString InsertHartArgument(const QString& text, const QString& argument,
                           const QString& conversion = QStringLiteral("%s"));

class CHartDriver
{
public:
    // Command numbers 0 to 254 have a slot; 255 has none.
    static constexpr int kCommandSlots = 255;

    // With startThread a thread polls the cyclic command every 500 ms (HartCyclic.cpp); the
    // gate is closed until StartCyclic opens it.
    explicit CHartDriver(CHartPort* port = nullptr, BOOL startThread = FALSE);
    virtual ~CHartDriver();
    CHartDriver(const CHartDriver&) = delete;
    CHartDriver& operator=(const CHartDriver&) = delete;

    virtual void Log(const QString& text);
    // A line that reports a failure (CHartLogSink::LogFailure).
    void LogFailure(const QString& text);
    // The message text of the key, or the key itself.
    virtual QString Translate(const QString& key) const;

    void SetNotifySink(CHartLogSink* sink);
    CHartLogSink* NotifySink() const { return notifySink; }
    // What the sink threw while it was given a line: kept, not passed on to the exchange (or the
    // poll thread) that logged, and the sink gets no line until it is taken. A driver with a
    // poll thread then posts "HART_LOG_FAILED" to the sink's window.
    std::exception_ptr TakeSinkFault();
    CHartPort* Port() const { return port; }
    // The device this driver works with, by the unique id (long address) its command 0 answered:
    // from now on a long frame goes out only while the port's device found last is that one, and
    // a poll that identifies another device in its place sends that one nothing but command 0
    // and reports it once. Without it a driver sends to whatever device was found last.
    void SetDevice(const std::uint8_t (&address)[5]);
    // Whether a long frame may go out now: no device set, or the port's device is that one.
    bool IsDeviceOnLine() const;

    void FreeCommands();
    // merge FALSE replaces the whole table (the first description of a number wins);
    // merge TRUE replaces per number (the last wins) and overwrites message texts.
    // A file that cannot be read or parsed changes nothing.
    BOOL LoadDriverData(const QString& path, BOOL merge);
    BOOL ParseDriverData(const TiXmlElement* root, BOOL merge);
    // An independent copy of the template with its own buffer.
    BOOL GetCommand(int number, CHartCommand& command) const;

    // Frames and execution. An execution holds the line lock only while it writes and while
    // it receives, and a reception lasts at most rwTimeout plus the time of the longest frame
    // at the line's rate; each step's failure is logged with its translated key.
    int BuildShortFrame(std::uint8_t command);
    int BuildLongFrame(std::uint8_t command);
    std::uint8_t Checksum(int end) const;
    int AppendChecksum(int end);
    int WriteFrame(int length);
    int ReceiveBytes(BOOL logErrors);
    int ReadResponse(std::uint8_t command);
    BOOL CheckStatus(CHartCommand& record, std::uint8_t status1, std::uint8_t status2, BOOL log);
    BOOL DeviceStatusText(std::uint8_t status2, BOOL log);
    BOOL ExecuteCommand(CHartCommand& record, BOOL shortFrame, int pollingAddress, int retries);

    const std::uint8_t* SendBuffer() const { return sendBuffer; }
    const std::uint8_t* ReceiveBuffer() const { return receiveBuffer; }
    std::uint8_t StatusByte1() const { return statusByte1; }
    std::uint8_t StatusByte2() const { return statusByte2; }
    const QString& RawTrace() const { return rawTrace; }

    // The cyclic poll. The gate ("HartCyclic_LoopMutex") is one for all drivers of the
    // process; the poll runs only while the window thread does not hold it. The record is
    // written by the thread only behind the gate, so a page reads it under LockCyclic.
    // StartCyclic: false when either is null; otherwise polls the record for the window.
    BOOL StartCyclic(CHartCommand* command, QObject* window);
    // Closes the gate (waiting for a poll in flight) and forgets the record and window.
    void StopCyclic();
    // Nests; each off gives back one on of this driver.
    void LockCyclic(BOOL on);
    BOOL HasCyclicThread() const { return m_thread.joinable(); }
    // Ends the poll thread for good and gives back every hold of the gate this driver has, as
    // its destruction does: for a driver whose owner failed, so that it neither polls the port
    // nor keeps other drivers from polling. What the thread posted and was not yet delivered
    // (a lost or found device) is dropped with it.
    void Halt();
    // The poll threads of the process that were started and not yet halted.
    static int PollThreads();

    int errorCount = 0;

protected:
    CHartPort* port = nullptr;
    // Read by the cyclic thread's log lines, set on the window thread.
    std::atomic<CHartLogSink*> notifySink{nullptr};

private:
    class CPostBox;
    void ToSink(const std::function<void(CHartLogSink&)>& write);
    void ReportSinkFault();
    void CyclicThread();
    void CloseGate();
    void OpenGate();
    // Queues the message to the window through the post box: it reaches the window only
    // while both the window and this driver exist.
    void PostFromThread(const QPointer<QObject>& window, UINT message, WPARAM wParam, LPARAM lParam);

    // What a poll's command 0 found: whether to report it (a device found that is the driver's
    // own, or another one not reported before).
    bool NoteIdentified(const std::uint8_t (&address)[5]);
    void NoteNoneFound();
    bool AnotherDeviceFound() const;

    int BuildFrame(bool longFrame, std::uint8_t command);
    void Fail(CHartCommand& record, const char* key);
    QString SystemText(const char* key, int error) const;

    std::uint8_t sendBuffer[kHartBufferSize] = {};
    std::uint8_t receiveBuffer[kHartBufferSize] = {};
    std::uint8_t statusByte1 = 0;
    std::uint8_t statusByte2 = 0;
    QString rawTrace;
    // Where the access code of the record being executed lies in its request and answer data.
    int m_requestPasswordFrom = -1, m_requestPasswordCount = 0;
    int m_responsePasswordFrom = -1, m_responsePasswordCount = 0;
    int m_dataIndex = 0; // index of the first request data byte in sendBuffer
    // The command whose answer a reception waits for (-1: none); the reception ends once the
    // answer is complete.
    int m_awaitedCommand = -1;

    std::array<std::unique_ptr<CHartCommand>, kCommandSlots> commands;
    std::map<QString, QString> messages;

    // The cyclic poll. cyclicCommand is touched only behind the gate.
    CHartCommand* cyclicCommand = nullptr;
    std::mutex m_windowsMutex;
    QPointer<QObject> notifyWindow;
    QPointer<QObject> m_sinkWindow; // the sink's parent window
    bool m_gateClosed = false;      // the start/stop hold of the window thread
    int m_gateLocks = 0;            // LockCyclic holds of the window thread
    std::atomic<bool> stopFlag{true};
    std::mutex m_pauseMutex;
    std::condition_variable m_pause;
    CPostBox* m_postBox = nullptr;
    std::thread m_thread;
    std::mutex m_sinkFaultMutex;
    std::exception_ptr m_sinkFault;
    // The device set, and another one the poll found in its place (the last it found, when it
    // was known).
    mutable std::mutex m_deviceMutex;
    bool m_hasDevice = false;
    std::array<std::uint8_t, 5> m_device{};
    bool m_anotherDevice = false;
    bool m_anotherKnown = false;
    std::array<std::uint8_t, 5> m_another{};
};
