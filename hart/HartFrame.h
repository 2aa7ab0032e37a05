#pragma once
// The HART frame codec: master request frames as sent and slave answers as accepted, with
// the port's settings and the identity of the device it found. No device is needed.

#include <cstdint>
#include <vector>

class CHartPort;

inline constexpr int kHartBufferSize = 2048;

// Preambles, delimiter (0x02 short, 0x82 long), address and command into buffer; the index
// of the byte-count byte, or -1 when the head does not fit room.
int BuildHartFrameHead(std::uint8_t* buffer, int room, const CHartPort& port, bool longFrame, std::uint8_t command);
// XOR of bytes[from] up to, not including, bytes[end].
std::uint8_t HartChecksum(const std::uint8_t* bytes, int from, int end);

enum class HartAnswerError {
    None,
    Incomplete, // the bytes ended before the frame did
    NumPreambles,
    WrongDelimiter,
    WrongDeviceId,
    WrongCommand,
    BadCount,
    BadChecksum,
};
// The message key of an error, or nullptr for those without one.
const char* HartAnswerErrorKey(HartAnswerError error);

struct HartAnswer
{
    HartAnswerError error = HartAnswerError::Incomplete;
    // The answer frame as the log shows it: with the port's showPreambles every scanned byte
    // (preambles, skipped bytes, checksum), otherwise delimiter through the last data byte.
    std::vector<std::uint8_t> frame;
    int dataInFrame = 0; // index of the first data byte in frame
    std::uint8_t status1 = 0;
    std::uint8_t status2 = 0;
    std::vector<std::uint8_t> data;
    // The received bytes ended before the frame did: more may complete it.
    bool needMore = false;
    // A whole frame with a right checksum that is not the answer (a burst frame, an answer to
    // another command or from another device).
    bool skippable = false;
    int consumed = 0; // received bytes read up to the end of the frame (or of the bytes)
};

// Scans received bytes for the answer to command; the address is checked against the
// port's long address except for command 0.
HartAnswer ParseHartAnswer(const std::uint8_t* received, int count, const CHartPort& port, std::uint8_t command);
// The same, passing over whole frames that are not the answer (a device in burst mode sends
// its own frames in between); when only such frames came, the error of the last one.
HartAnswer FindHartAnswer(const std::uint8_t* received, int count, const CHartPort& port, std::uint8_t command);
