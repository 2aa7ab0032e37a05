/*
 * Builds the head of HART request frames from a port's settings, and takes slave answers apart
 * from raw received bytes. BuildHartFrameHead writes the preambles, delimiter, address and
 * command, and returns the index where the byte count goes next; HartChecksum XORs a byte range.
 * ParseHartAnswer skips preambles up to the delimiter, then reads the address, command, byte
 * count, two status bytes, data and checksum, keeping the first mismatch it finds and noting
 * whether the frame was whole. FindHartAnswer calls ParseHartAnswer again and again over one
 * buffer, stepping past each skippable frame.
 */
#include "HartFrame.h"

#include "HartPort.h"

#include <utility>

namespace {

constexpr std::uint8_t kShortDelimiter = 0x02;
constexpr std::uint8_t kLongDelimiter = 0x82;
// Both bits must be set in an accepted answer's delimiter; the request delimiters 0x02 and 0x82
// lack one, so an echoed request ends as WrongDelimiter.
constexpr std::uint8_t kAnswerBits = 0x06;
constexpr std::uint8_t kLongAddressBit = 0x80;

std::uint8_t MasterBits(const CHartPort& port)
{
    // These two bits fill the top of the first address byte; both callers mask the address so it
    // cannot reach them.
    return static_cast<std::uint8_t>((port.primaryMaster ? 0x80 : 0) | (port.burstMode ? 0x40 : 0));
}

} // namespace

int BuildHartFrameHead(std::uint8_t* buffer, int room, const CHartPort& port, bool longFrame, std::uint8_t command)
{
    const int addressLength = longFrame ? 5 : 1;
    // Leaves one byte of room after the head for the byte count: with room 10 and a long frame at
    // most 2 preambles fit, and the head is 2+1+5+1 = 9 bytes, so the function returns 9.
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
    // An empty range (from >= end) gives 0.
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
    // None, Incomplete and BadCount have no key.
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
    // The delimiter is the first non-preamble byte once two preambles have been seen; stray bytes
    // before then are dropped without resetting the count, so FF 00 FF 86 still takes 86 as the
    // delimiter.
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
        // With showPreambles the frame starts with the preambles, so this index, not 0, is where
        // the checksum range begins.
        delimiterInFrame = static_cast<int>(answer.frame.size()) - 1;
        break;
    }
    answer.consumed = at;
    if (delimiterInFrame < 0) {
        // NumPreambles only when bytes came but fewer than two were preambles; no bytes at all, or
        // preambles without a delimiter yet, count as Incomplete.
        answer.error = count > 0 && preambles < 2 ? HartAnswerError::NumPreambles : HartAnswerError::Incomplete;
        answer.needMore = true;
        return answer;
    }
    // A frame that is not the answer (a burst frame, another command, another device) is
    // still read to its end, so that the bytes after it can be searched.
    HartAnswerError mismatch = HartAnswerError::None;
    const std::uint8_t delimiter = answer.frame[static_cast<std::size_t>(delimiterInFrame)];
    if ((delimiter & kAnswerBits) != kAnswerBits)
        mismatch = HartAnswerError::WrongDelimiter;
    // A frame cut short reports the mismatch already found, else Incomplete, and is never
    // skippable because its checksum was not seen.
    auto ranOut = [&] {
        answer.error = mismatch != HartAnswerError::None ? mismatch : HartAnswerError::Incomplete;
        answer.needMore = true;
        answer.consumed = at;
        return answer;
    };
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
            return ranOut();
    }
    // The device is not known yet when command 0 asks who it is.
    if (mismatch == HartAnswerError::None && addressLength == 5 && command != 0) {
        // Only the low six bits are compared, since the top two carry the master and burst bits.
        bool same = (address[0] & 0x3F) == (port.longAddress[0] & 0x3F);
        for (int i = 1; i < 5 && same; ++i)
            same = address[i] == port.longAddress[i];
        if (!same)
            mismatch = HartAnswerError::WrongDeviceId;
    }
    std::uint8_t answered = 0, byteCount = 0;
    if (!next(answered))
        return ranOut();
    if (mismatch == HartAnswerError::None && answered != command)
        mismatch = HartAnswerError::WrongCommand;
    if (!next(byteCount))
        return ranOut();
    // A count below 2 cannot hold the two status bytes, so reading stops here without a checksum;
    // such a frame is never skippable.
    if (byteCount < 2) {
        answer.error = mismatch != HartAnswerError::None ? mismatch : HartAnswerError::BadCount;
        answer.consumed = at;
        return answer;
    }
    if (!next(answer.status1) || !next(answer.status2))
        return ranOut();
    answer.dataInFrame = static_cast<int>(answer.frame.size());
    for (int i = 0; i < byteCount - 2; ++i) {
        std::uint8_t byte = 0;
        if (!next(byte))
            return ranOut();
        answer.data.push_back(byte);
    }
    // end excludes the checksum byte, which with showPreambles is appended after it.
    const int end = static_cast<int>(answer.frame.size());
    if (at >= count)
        return ranOut();
    const std::uint8_t checksum = received[at++];
    answer.consumed = at;
    if (keepEverything)
        answer.frame.push_back(checksum);
    // For a short answer 06 80 01 02 00 00 the XOR is 06^80^01^02 = 0x85, which must match the
    // received checksum.
    const bool checksumHolds = checksum == HartChecksum(answer.frame.data(), delimiterInFrame, end);
    if (mismatch != HartAnswerError::None) {
        answer.error = mismatch;
        // Only a whole frame with a right checksum may be passed over; a damaged one stops the
        // search.
        answer.skippable = checksumHolds;
        return answer;
    }
    answer.error = checksumHolds ? HartAnswerError::None : HartAnswerError::BadChecksum;
    return answer;
}

HartAnswer FindHartAnswer(const std::uint8_t* received, int count, const CHartPort& port, std::uint8_t command)
{
    int offset = 0;
    HartAnswer skipped;
    bool anySkipped = false;
    for (;;) {
        HartAnswer answer = ParseHartAnswer(received + offset, count - offset, port, command);
        // Each pass starts at the byte after the last skipped frame, and the check on consumed
        // keeps the offset moving.
        if (answer.skippable && answer.consumed > 0) {
            skipped = std::move(answer);
            anySkipped = true;
            offset += skipped.consumed;
            continue;
        }
        // Nothing after the frames that were not the answer: those tell what went wrong.
        if (anySkipped &&
            (answer.error == HartAnswerError::Incomplete || answer.error == HartAnswerError::NumPreambles)) {
            // The last skipped frame's error is reported, and consumed stops at its end so the
            // trailing bytes can be read again once more arrive.
            skipped.needMore = answer.needMore;
            skipped.skippable = false;
            skipped.consumed = offset;
            return skipped;
        }
        // consumed counts from the start of received, not from offset.
        answer.consumed += offset;
        return answer;
    }
}
