// CHartDriver: frames on the line and the execution of one command.

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "HartDriver.h"
#include "HartPort.h"

namespace {

struct StatusBit
{
    std::uint8_t bit;
    const char* key;
};

// Status byte 1 with bit 7 set: the communication errors the device saw.
constexpr StatusBit kCommunicationErrors[] = {
    {0x40, "Vertical_Parity_Error"},     {0x20, "Overrun_Error"},   {0x10, "Framing_Error"},
    {0x08, "Longitudinal_Parity_Error"}, {0x02, "Buffer_Overflow"}, {0x01, "Not_defined"},
};

// Status byte 2: the device status.
constexpr StatusBit kDeviceStatus[] = {
    {0x80, "Field_Device_Malfunction"},
    {0x40, "Configuration_Changed"},
    {0x20, "Cold_Start"},
    {0x10, "More_Status_Availble"},
    {0x08, "Primary_Variable_Analog_Output_Fixed"},
    {0x04, "Primary_Variable_Analog_Output_Saturated"},
    {0x02, "Non-Primary_Variable_Out_of_Limits"},
    {0x01, "Primary_Variable_Out_of_Limits"},
};

constexpr std::uint8_t kMalfunctionBit = 0x80;
constexpr std::uint8_t kCommunicationErrorBit = 0x80;
constexpr int kErrorLevel = HART_RESPONSE_ERROR;
// The device login; its raw answer may carry the access code.
constexpr std::uint8_t kLoginCommand = 166;

QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

} // namespace

QString InsertHartArgument(const QString& text, const QString& argument, const QString& conversion)
{
    const qsizetype at = text.indexOf(conversion);
    if (at < 0)
        return text + QLatin1Char(' ') + argument;
    return text.left(at) + argument + text.mid(at + conversion.size());
}

QString CHartDriver::SystemText(const char* key, int error) const
{
    return InsertHartArgument(Translate(Key(key)), qt_error_string(error));
}

void CHartDriver::Fail(CHartCommand& record, const char* key)
{
    record.errorFlag = TRUE;
    record.errorText = Translate(Key(key));
    LogFailure(record.errorText);
    ++errorCount;
}

int CHartDriver::BuildFrame(bool longFrame, std::uint8_t command)
{
    std::memset(sendBuffer, 0, sizeof sendBuffer);
    std::memset(receiveBuffer, 0, sizeof receiveBuffer);
    rawTrace.clear();
    if (!port)
        return -1;
    return BuildHartFrameHead(sendBuffer, kHartBufferSize, *port, longFrame, command);
}

int CHartDriver::BuildShortFrame(std::uint8_t command)
{
    return BuildFrame(false, command);
}

int CHartDriver::BuildLongFrame(std::uint8_t command)
{
    return BuildFrame(true, command);
}

std::uint8_t CHartDriver::Checksum(int end) const
{
    return HartChecksum(sendBuffer, port ? port->preambleCount : 0, end);
}

int CHartDriver::AppendChecksum(int end)
{
    sendBuffer[end] = Checksum(end);
    if (port && !port->isWindowsNT) {
        sendBuffer[end + 1] = 0xFF;
        return end + 2;
    }
    return end + 1;
}

int CHartDriver::WriteFrame(int length)
{
    if (!port || !port->Lock(kHartPortLockTimeoutMs)) {
        LogFailure(Translate(Key("ERROR_PORT_IN_USE")));
        return 0;
    }
    const int trailer = port->isWindowsNT ? 0 : 1;
    const int from = port->showPreambles ? 0 : port->preambleCount;
    const int shownEnd = port->showPreambles ? length : length - 1 - trailer;
    const int maskFrom = m_requestPasswordFrom < 0 ? -1 : m_dataIndex - from + m_requestPasswordFrom;
    // The checksum is the XOR of every byte, the code's too: shown, it would tell part of the code.
    const int checksumAt = m_requestPasswordFrom < 0 ? -1 : length - 1 - trailer - from;
    Log(QStringLiteral("TX: ") +
        MaskedHexDump(sendBuffer + from, std::max(shownEnd - from, 0), maskFrom, m_requestPasswordCount, checksumAt));

    if (!port->PurgeTransmit())
        LogFailure(Translate(Key("ERROR_PURGE_COMM")));
    port->ClearBreak();
    // Modems that need it get RTS from the driver, with each failure logged; otherwise the port
    // raises RTS around the write, and a line without the signal (a pseudo-terminal) just goes on.
    const bool manualRts = !port->isWindowsNT;
    if (manualRts) {
        if (!port->SetRts(TRUE))
            LogFailure(SystemText("ERROR_SET_RTS", errno));
        if (!port->SetDtr(FALSE))
            LogFailure(SystemText("ERROR_SET_RTS", errno));
    } else {
        port->SetRts(TRUE);
    }

    int written = 0;
    const CHartPort::IoResult result = port->Write(sendBuffer, length, port->rwTimeout, written);
    if (result != CHartPort::IoResult::Done) {
        const int error = errno;
        if (result == CHartPort::IoResult::TimedOut) {
            port->Purge();
            LogFailure(Translate(Key("WRITE_TIMEOUT")));
        } else {
            LogFailure(
                InsertHartArgument(Translate(Key("ERROR_IO_WRITE")) + QStringLiteral(":\n%s"), qt_error_string(error)));
        }
        port->SetRts(FALSE);
        port->Unlock();
        return 0;
    }

    const CHartPort::IoResult drained = port->WaitTransmitEmpty(port->delayAfterSend);
    if (drained == CHartPort::IoResult::TimedOut)
        port->Purge();
    else if (drained == CHartPort::IoResult::Failed)
        QThread::msleep(static_cast<unsigned long>(std::max(port->delayAfterSend, 0)));

    if (manualRts) {
        if (!port->SetRts(FALSE))
            LogFailure(SystemText("ERROR_CLR_RTS", errno));
        if (!port->SetDtr(TRUE))
            LogFailure(SystemText("ERROR_SET_RTS", errno));
    } else {
        port->SetRts(FALSE);
    }
    port->Unlock();
    if (written != length) {
        LogFailure(Translate(Key("ERROR_WRITE_WRONG_SIZE")));
        return 0;
    }
    return length;
}

namespace {

// The longest answer frame (20 preambles, a long address, 255 bytes of count) on the line at
// its rate, 11 bits a character, in milliseconds.
int LongestFrameMs(const CHartPort& port)
{
    constexpr int kLongestFrameBytes = 20 + 1 + 5 + 1 + 1 + 255 + 1;
    return static_cast<int>(kLongestFrameBytes * 11LL * 1000 / std::max(port.baud, 300));
}

} // namespace

int CHartDriver::ReceiveBytes(BOOL logErrors)
{
    if (!port || !port->Lock(kHartPortLockTimeoutMs)) {
        LogFailure(Translate(Key("ERROR_PORT_IN_USE")));
        return 0;
    }
    int total = 0;
    // Everything the device sends until it is silent for rwTimeout or the awaited answer is
    // complete, but never longer than a whole answer can take: a device that keeps sending
    // must not hold the line.
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 limitMs = qint64(port->rwTimeout) + LongestFrameMs(*port);
    while (total < kHartBufferSize) {
        const qint64 leftMs = limitMs - elapsed.elapsed();
        if (leftMs <= 0) {
            port->Purge();
            if (logErrors)
                LogFailure(Translate(Key("READ_TIMEOUT")));
            break;
        }
        const bool lastWait = leftMs < port->rwTimeout;
        const CHartPort::IoResult waited = port->WaitReadable(static_cast<int>(lastWait ? leftMs : port->rwTimeout));
        if (waited == CHartPort::IoResult::TimedOut) {
            port->Purge();
            if ((total == 0 || lastWait) && logErrors)
                LogFailure(Translate(Key("READ_TIMEOUT")));
            break;
        }
        if (waited == CHartPort::IoResult::Failed) {
            if (logErrors)
                LogFailure(Translate(Key("ERROR_READ")) + QStringLiteral(": ") + qt_error_string(errno));
            break;
        }
        const int n = port->ReadAvailable(receiveBuffer + total, kHartBufferSize - total);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            if (logErrors)
                LogFailure(Translate(Key("ERROR_IO_READ")));
            break;
        }
        if (n == 0) {
            // The line was hung up.
            port->Unlock();
            return 0;
        }
        for (int i = 0; i < n; ++i)
            rawTrace += HexDump(receiveBuffer + total + i, 1, 0) + QLatin1Char(' ');
        total += n;
        if (m_awaitedCommand >= 0 &&
            !FindHartAnswer(receiveBuffer, total, *port, static_cast<std::uint8_t>(m_awaitedCommand)).needMore)
            break;
    }
    port->Unlock();
    return total;
}

int CHartDriver::ReadResponse(std::uint8_t command)
{
    std::memset(sendBuffer, 0, sizeof sendBuffer);
    std::memset(receiveBuffer, 0, sizeof receiveBuffer);
    rawTrace.clear();
    m_awaitedCommand = command;
    const int received = ReceiveBytes(TRUE);
    m_awaitedCommand = -1;
    if (port) {
        const HartAnswer answer = FindHartAnswer(receiveBuffer, received, *port, command);
        statusByte1 = answer.status1;
        statusByte2 = answer.status2;
        if (answer.error == HartAnswerError::None) {
            std::copy(answer.data.begin(), answer.data.end(), receiveBuffer);
            std::copy(answer.frame.begin(), answer.frame.end(), sendBuffer);
            const int maskFrom = m_responsePasswordFrom < 0 ? -1 : answer.dataInFrame + m_responsePasswordFrom;
            // With the preambles the frame shown ends in its checksum, which tells part of the code too.
            const int checksumAt =
                maskFrom >= 0 && port->showPreambles ? static_cast<int>(answer.frame.size()) - 1 : -1;
            Log(QStringLiteral("RD: ") + MaskedHexDump(answer.frame.data(), static_cast<int>(answer.frame.size()),
                                                       maskFrom, m_responsePasswordCount, checksumAt));
            return static_cast<int>(answer.data.size());
        }
        if (const char* key = HartAnswerErrorKey(answer.error))
            LogFailure(Translate(Key(key)));
    }
    // The raw bytes may carry an access code wherever the record has one.
    const bool secret = command == kLoginCommand || m_requestPasswordFrom >= 0 || m_responsePasswordFrom >= 0;
    Log(secret ? QStringLiteral("RD: ") : QStringLiteral("RD: ") + rawTrace);
    std::memset(sendBuffer, 0, sizeof sendBuffer);
    std::memset(receiveBuffer, 0, sizeof receiveBuffer);
    return -1;
}

BOOL CHartDriver::CheckStatus(CHartCommand& record, std::uint8_t status1, std::uint8_t status2, BOOL log)
{
    if (status1 & kCommunicationErrorBit) {
        QString text;
        for (const StatusBit& entry : kCommunicationErrors) {
            if (status1 & entry.bit)
                text += Translate(Key(entry.key)) + QStringLiteral("; ");
        }
        if (log) {
            if (text.endsWith(QStringLiteral("; ")))
                text.chop(2);
            LogFailure(text);
        }
        record.errorFlag = TRUE;
        record.errorText = text;
        return FALSE;
    }
    if (status1 != 0) {
        const auto found = record.responses.find(status1);
        // A code the description does not know is a warning.
        const int level = found == record.responses.end() ? int(HART_RESPONSE_WARNING) : int(found->second.level);
        const QString text = found == record.responses.end()
                                 ? InsertHartArgument(Translate(Key("Undefined_Response")), QString::number(status1),
                                                      QStringLiteral("%d"))
                                 : Translate(found->second.text);
        if (log)
            Log(text);
        record.errorFlag = TRUE;
        record.errorText = text;
        return level != kErrorLevel;
    }
    return DeviceStatusText(status2, log);
}

BOOL CHartDriver::DeviceStatusText(std::uint8_t status2, BOOL log)
{
    if (log) {
        QString text;
        for (const StatusBit& entry : kDeviceStatus) {
            if (status2 & entry.bit)
                text += Translate(Key(entry.key)) + QStringLiteral("; ");
        }
        if (text.endsWith(QStringLiteral("; ")))
            text.chop(2);
        Log(text);
    }
    return (status2 & kMalfunctionBit) == 0;
}

BOOL CHartDriver::ExecuteCommand(CHartCommand& record, BOOL shortFrame, int pollingAddress, int retries)
{
    record.ClearError();
    Log(QString::asprintf("Command %03d ", record.number) + record.description);
    // A command meant for the driver's device never reaches another one found in its place.
    if (!shortFrame && !IsDeviceOnLine()) {
        Fail(record, "ERROR_OTHER_DEVICE");
        return FALSE;
    }
    FindPasswordField(record, true, m_requestPasswordFrom, m_requestPasswordCount);
    FindPasswordField(record, false, m_responsePasswordFrom, m_responsePasswordCount);

    int index = -1;
    if (shortFrame && port) {
        const std::uint8_t saved = port->pollingAddress;
        port->pollingAddress = static_cast<std::uint8_t>(pollingAddress);
        index = BuildShortFrame(record.number);
        port->pollingAddress = saved;
    } else if (!shortFrame) {
        index = BuildLongFrame(record.number);
    }
    // Room for the data between the byte count and the checksum (and trailer); the byte count
    // is one byte.
    const int trailer = port && !port->isWindowsNT ? 1 : 0;
    int room = index < 0 ? -1 : kHartBufferSize - (index + 1) - 1 - trailer;
    if (room < 0 || !record.CopyRequestOut(sendBuffer + index + 1, room) || room > 255) {
        Fail(record, "ERROR_PREPARE_REQUEST");
        return FALSE;
    }
    sendBuffer[index] = static_cast<std::uint8_t>(room);
    m_dataIndex = index + 1;
    const int length = AppendChecksum(index + 1 + room);

    // The line stays locked from the request until its answer is in: a close or another
    // thread's exchange in between would take the answer away.
    bool sent = false;
    for (int attempt = 0; attempt <= std::max(retries, 0) && !sent; ++attempt) {
        if (!port || !port->Lock(kHartPortLockTimeoutMs)) {
            LogFailure(Translate(Key("ERROR_PORT_IN_USE")));
            continue;
        }
        sent = WriteFrame(length) == length;
        if (!sent)
            port->Unlock();
        // A line hung up takes no frame however often it is tried.
        if (!sent && port->IsHungUp())
            break;
    }
    if (!sent) {
        Fail(record, "ERROR_WRITE_RETRY");
        return FALSE;
    }
    const int received = ReadResponse(record.number);
    port->Unlock();
    if (received < 0) {
        Fail(record, "ERROR_READ_NO_DATA");
        return FALSE;
    }
    if (!CheckStatus(record, statusByte1, statusByte2, TRUE)) {
        ++errorCount;
        return FALSE;
    }
    if (received != record.GetResponseSize()) {
        Fail(record, "ERROR_READ_WRONG_SIZE");
        return FALSE;
    }
    if (record.number == 0) {
        const int identity[5] = {1, 2, 9, 10, 11};
        for (int i = 0; i < 5; ++i)
            port->longAddress[i] = receiveBuffer[identity[i]];
    }
    record.CopyResponseIn(receiveBuffer, received);
    Log(QStringLiteral(" "));
    errorCount = 0;
    return TRUE;
}
