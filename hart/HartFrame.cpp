#include "HartFrame.h"

#include "HartPort.h"

namespace {

constexpr std::uint8_t kShortDelimiter = 0x02;
constexpr std::uint8_t kLongDelimiter = 0x82;
constexpr std::uint8_t kAnswerBits = 0x06;
constexpr std::uint8_t kLongAddressBit = 0x80;

std::uint8_t MasterBits(const CHartPort& port)
{
    return static_cast<std::uint8_t>((port.primaryMaster ? 0x80 : 0) | (port.burstMode ? 0x40 : 0));
}

} // namespace

int BuildHartFrameHead(std::uint8_t* buffer, int room, const CHartPort& port, bool longFrame, std::uint8_t command)
{
    const int addressLength = longFrame ? 5 : 1;
    if (port.preambleCount < 0 || port.preambleCount > room - addressLength - 3)
        return -1;
    int at = 0;
    for (int i = 0; i < port.preambleCount; ++i)
        buffer[at++] = port.preambleByte;
    if (longFrame) {
        buffer[at++] = kLongDelimiter;
        buffer[at++] = static_cast<std::uint8_t>(MasterBits(port) | (port.longAddress[0] & 0x3F));
        for (int i = 1; i < 5; ++i)
            buffer[at++] = port.longAddress[i];
    } else {
        buffer[at++] = kShortDelimiter;
        buffer[at++] = static_cast<std::uint8_t>(MasterBits(port) | (port.pollingAddress & 0x0F));
    }
    buffer[at++] = command;
    return at;
}

std::uint8_t HartChecksum(const std::uint8_t* bytes, int from, int end)
{
    std::uint8_t sum = 0;
    for (int i = from; i < end; ++i)
        sum ^= bytes[i];
    return sum;
}

const char* HartAnswerErrorKey(HartAnswerError error)
{
    switch (error) {
    case HartAnswerError::NumPreambles:
        return "ERROR_READ_NUM_PREAMBLES";
    case HartAnswerError::WrongDelimiter:
        return "ERROR_WRONG_DELIMITER";
    case HartAnswerError::WrongDeviceId:
        return "ERROR_READ_DEVICEID";
    case HartAnswerError::WrongCommand:
        return "ERROR_WRONG_COMMAND";
    case HartAnswerError::BadChecksum:
        return "ERROR_BAD_CHECKSUM";
    default:
        return nullptr;
    }
}

HartAnswer ParseHartAnswer(const std::uint8_t* received, int count, const CHartPort& port, std::uint8_t command)
{
    HartAnswer answer;
    const bool keepEverything = port.showPreambles;
    int at = 0;
    int preambles = 0;
    int delimiterInFrame = -1;
    while (at < count) {
        const std::uint8_t byte = received[at++];
        if (keepEverything)
            answer.frame.push_back(byte);
        if (byte == port.preambleByte) {
            ++preambles;
            continue;
        }
        if (preambles < 2)
            continue;
        if (!keepEverything)
            answer.frame.push_back(byte);
        delimiterInFrame = static_cast<int>(answer.frame.size()) - 1;
        break;
    }
    if (delimiterInFrame < 0) {
        answer.error = count > 0 && preambles < 2 ? HartAnswerError::NumPreambles : HartAnswerError::Incomplete;
        return answer;
    }
    const std::uint8_t delimiter = answer.frame[static_cast<std::size_t>(delimiterInFrame)];
    if ((delimiter & kAnswerBits) != kAnswerBits) {
        answer.error = HartAnswerError::WrongDelimiter;
        return answer;
    }
    auto next = [&](std::uint8_t& byte) {
        if (at >= count)
            return false;
        byte = received[at++];
        answer.frame.push_back(byte);
        return true;
    };
    const int addressLength = delimiter & kLongAddressBit ? 5 : 1;
    std::uint8_t address[5] = {};
    for (int i = 0; i < addressLength; ++i) {
        if (!next(address[i]))
            return answer;
    }
    // The device is not known yet when command 0 asks who it is.
    if (addressLength == 5 && command != 0) {
        bool same = (address[0] & 0x3F) == (port.longAddress[0] & 0x3F);
        for (int i = 1; i < 5 && same; ++i)
            same = address[i] == port.longAddress[i];
        if (!same) {
            answer.error = HartAnswerError::WrongDeviceId;
            return answer;
        }
    }
    std::uint8_t answered = 0, byteCount = 0;
    if (!next(answered))
        return answer;
    if (answered != command) {
        answer.error = HartAnswerError::WrongCommand;
        return answer;
    }
    if (!next(byteCount))
        return answer;
    if (byteCount < 2) {
        answer.error = HartAnswerError::BadCount;
        return answer;
    }
    if (!next(answer.status1) || !next(answer.status2))
        return answer;
    answer.dataInFrame = static_cast<int>(answer.frame.size());
    for (int i = 0; i < byteCount - 2; ++i) {
        std::uint8_t byte = 0;
        if (!next(byte))
            return answer;
        answer.data.push_back(byte);
    }
    const int end = static_cast<int>(answer.frame.size());
    if (at >= count)
        return answer;
    const std::uint8_t checksum = received[at++];
    if (keepEverything)
        answer.frame.push_back(checksum);
    if (checksum != HartChecksum(answer.frame.data(), delimiterInFrame, end)) {
        answer.error = HartAnswerError::BadChecksum;
        return answer;
    }
    answer.error = HartAnswerError::None;
    return answer;
}
