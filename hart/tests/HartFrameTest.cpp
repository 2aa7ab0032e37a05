/*
 * Checks the HART framing code: the request frames the driver builds in its send buffer, the
 * answers ParseHartAnswer reads, the error each malformed answer gives, and how InsertHartArgument
 * puts an argument into a description text. A request is built in two calls. BuildShortFrame or
 * BuildLongFrame writes up to the byte count, then AppendChecksum finishes the frame, which is
 * read back through Frame. Answers come from the Answer helper as well-formed device frames, which
 * the tests then corrupt byte by byte. The CHartPort fields each test sets steer both building
 * (address, master and burst bits, preambles, RTS form) and parsing (expected address, preamble
 * display).
 */
#include <gtest/gtest.h>

#include <vector>

#include "HartDriver.h"
#include "HartFrame.h"
#include "HartPort.h"
#include "HartTestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the first length bytes of the driver's send buffer so a built frame can be compared
// whole; length is the value AppendChecksum returned.
Bytes Frame(const CHartDriver& driver, int length)
{
    return Bytes(driver.SendBuffer(), driver.SendBuffer() + length);
}

// An answer as a device sends it: preambles, delimiter, address, command, count, status, data, checksum.
Bytes Answer(const Bytes& address, std::uint8_t command, const Bytes& data, std::uint8_t status1 = 0,
             std::uint8_t status2 = 0)
{
    // Five 0xFF preambles, then the delimiter: 0x86 for a five-byte long address, 0x06 for a
    // one-byte short one.
    Bytes frame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, static_cast<std::uint8_t>(address.size() == 5 ? 0x86 : 0x06)};
    frame.insert(frame.end(), address.begin(), address.end());
    frame.push_back(command);
    // The count covers the two status bytes as well as the data, so an answer with no data has a
    // count of 2.
    frame.push_back(static_cast<std::uint8_t>(data.size() + 2));
    frame.push_back(status1);
    frame.push_back(status2);
    frame.insert(frame.end(), data.begin(), data.end());
    // The checksum runs from index 5, the delimiter, to the byte before it, leaving the preambles
    // out.
    frame.push_back(HartChecksum(frame.data(), 5, static_cast<int>(frame.size())));
    return frame;
}

// The long address as answers carry it. Its first byte is the one UseDeviceAddress stores with the
// 0x80 bit set, the same byte the driver writes into a primary master's long request in
// RequestFrames.
const Bytes kDeviceAddress = {0xA6, 0xE6, 0x01, 0x02, 0x03};
// Identity data for command 0; its bytes 1, 2, 9, 10 and 11 are the five bytes UseDeviceAddress
// stores, as AnswersGiveTheIdentityAndTheValues checks.
const Bytes kIdentity = {254, 0x26, 0xE6, 5, 5, 1, 1, 8, 0, 0x01, 0x02, 0x03};

void UseDeviceAddress(CHartPort& port)
{
    const std::uint8_t address[5] = {0x26, 0xE6, 0x01, 0x02, 0x03};
    std::copy(std::begin(address), std::end(address), port.longAddress);
}

} // namespace

TEST(HartFrameTest, RequestFrames)
{
    CHartPort port;
    port.isWindowsNT = TRUE;
    CHartDriver driver(&port);
    // The returned index is that of the last byte written, the count at 8 (preambles 0-4,
    // delimiter 5, address 6, command 7). AppendChecksum takes the next free index and returns the
    // frame length.
    int index = driver.BuildShortFrame(0);
    ASSERT_EQ(index, 8);
    // 0x82 = 0x02 ^ 0x80 ^ 0x00 ^ 0x00: the checksum XORs delimiter, address, command and count.
    EXPECT_EQ(driver.AppendChecksum(index + 1), 10);
    EXPECT_EQ(Frame(driver, 10), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}));

    // The form with RTS raised by the driver ends each frame with one more 0xFF.
    port.isWindowsNT = FALSE;
    index = driver.BuildShortFrame(0);
    EXPECT_EQ(driver.AppendChecksum(index + 1), 11);
    EXPECT_EQ(Frame(driver, 11), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82, 0xFF}));

    port.isWindowsNT = TRUE;
    UseDeviceAddress(port);
    // Long frame: address at 6-10, command 3 at 11, count at 12, so the checksum lands at 13 and
    // the length is 14.
    index = driver.BuildLongFrame(3);
    ASSERT_EQ(index, 12);
    const int length = driver.AppendChecksum(index + 1);
    const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6,
                            0xE6, 0x01, 0x02, 0x03, 0x03, 0x00, 0x82 ^ 0xA6 ^ 0xE6 ^ 0x01 ^ 0x02 ^ 0x03 ^ 0x03};
    EXPECT_EQ(Frame(driver, length), expected);

    // Burst and secondary master bits, and a polling address in a short frame.
    port.primaryMaster = FALSE;
    port.burstMode = TRUE;
    port.pollingAddress = 0x1F;
    index = driver.BuildShortFrame(0);
    // Index - 2 is the address byte. The primary master bit 0x80 is cleared and the burst bit 0x40
    // is set, so polling address 0x1F comes out as 0x4F: only its low four bits reach the frame.
    EXPECT_EQ(driver.SendBuffer()[index - 2], 0x4F);

    // Frames that do not fit the buffer are not built.
    port.preambleCount = 2045;
    // A count too large for the send buffer and a negative count both make the builders return -1
    // instead of an index.
    EXPECT_EQ(driver.BuildShortFrame(0), -1);
    port.preambleCount = -1;
    EXPECT_EQ(driver.BuildLongFrame(0), -1);
}

TEST(HartFrameTest, AnswersGiveTheIdentityAndTheValues)
{
    CHartPort port;
    // A short-address answer to command 0, parsed with the port's default address.
    const Bytes identify = Answer({0x80}, 0, kIdentity);
    HartAnswer answer = ParseHartAnswer(identify.data(), static_cast<int>(identify.size()), port, 0);
    ASSERT_EQ(answer.error, HartAnswerError::None);
    // answer.data holds only the data bytes; the two status bytes are not part of it.
    ASSERT_EQ(answer.data, kIdentity);
    EXPECT_EQ((Bytes{answer.data[1], answer.data[2], answer.data[9], answer.data[10], answer.data[11]}),
              (Bytes{0x26, 0xE6, 0x01, 0x02, 0x03}));
    // With preambles shown the frame holds every scanned byte, checksum included.
    EXPECT_EQ(answer.frame, identify);

    // From here on answers carry the long address, so the port must expect it.
    UseDeviceAddress(port);
    const Bytes read = Answer(kDeviceAddress, 3, {0x40, 0xFC, 0x83, 0x12, 39, 0x41, 0x45, 0x85, 0x1F});
    answer = ParseHartAnswer(read.data(), static_cast<int>(read.size()), port, 3);
    ASSERT_EQ(answer.error, HartAnswerError::None);
    CHartDriver driver;
    ASSERT_TRUE(driver.LoadDriverData(ShippedHartBase(), FALSE));
    CHartCommand command;
    ASSERT_TRUE(driver.GetCommand(3, command));
    // The data goes through the shipped base description of command 3, which reads it into named
    // float fields.
    ASSERT_TRUE(command.CopyResponseIn(answer.data.data(), static_cast<int>(answer.data.size())));
    float current = 0, value = 0;
    ASSERT_TRUE(command.GetFloat("PV Current", current));
    ASSERT_TRUE(command.GetFloat("PV Value", value));
    EXPECT_EQ(current, 7.891f);
    EXPECT_EQ(value, 12.345f);

    // Without preambles shown the frame runs from the delimiter through the last data byte.
    port.showPreambles = FALSE;
    answer = ParseHartAnswer(read.data(), static_cast<int>(read.size()), port, 3);
    // The preambles at 0-4 and the closing checksum are both dropped.
    EXPECT_EQ(answer.frame, Bytes(read.begin() + 5, read.end() - 1));
    // Offset of the first data byte in that frame: delimiter 0, address 1-5, command 6, count 7,
    // status 8 and 9, data from 10.
    EXPECT_EQ(answer.dataInFrame, 10);
}

TEST(HartFrameTest, AnswerChecks)
{
    CHartPort port;
    UseDeviceAddress(port);
    const Bytes good = Answer(kDeviceAddress, 1, {39, 0, 0, 0, 0});
    Bytes otherDevice = Answer({0xA6, 0xE6, 0x01, 0x02, 0x04}, 1, {39, 0, 0, 0, 0});
    Bytes otherIdentify = Answer({0xA6, 0xE6, 0x01, 0x02, 0x04}, 0, kIdentity);
    Bytes noise = {0x00, 0x13, 0xFF, 0x37};
    // Noise, then the last two preambles of good and everything after them; two preambles before
    // the delimiter are enough.
    noise.insert(noise.end(), good.begin() + 3, good.end());
    Bytes onePreamble = {0x13, 0x37, 0xFF};
    // Only a single 0xFF precedes the delimiter, which is too few preambles.
    onePreamble.insert(onePreamble.end(), good.begin() + 5, good.end());
    Bytes badDelimiter = good;
    badDelimiter[5] = 0x82;
    Bytes badChecksum = good;
    badChecksum.back() ^= 0x01;
    Bytes shortCount = Answer(kDeviceAddress, 1, {});
    // Index 12 is the count byte, after five preambles, the delimiter, five address bytes and the
    // command. A count of 1 cannot hold the two status bytes.
    shortCount[12] = 1;
    // Drops the last two data bytes and the checksum.
    const Bytes truncated(good.begin(), good.end() - 3);

    struct Case
    {
        const char* name;
        Bytes bytes;
        std::uint8_t command;
        HartAnswerError error;
    };
    // Answers to command 0 are accepted from any address, while other commands must come from the
    // port's long address, as the two "another device" cases show.
    const Case cases[] = {
        {"good", good, 1, HartAnswerError::None},
        {"noise, then two preambles", noise, 1, HartAnswerError::None},
        {"noise and one preamble", onePreamble, 1, HartAnswerError::NumPreambles},
        {"nothing", {}, 1, HartAnswerError::Incomplete},
        {"only preambles", {0xFF, 0xFF, 0xFF}, 1, HartAnswerError::Incomplete},
        {"another device", otherDevice, 1, HartAnswerError::WrongDeviceId},
        {"another device answering command 0", otherIdentify, 0, HartAnswerError::None},
        {"wrong command", good, 2, HartAnswerError::WrongCommand},
        {"delimiter of a request", badDelimiter, 1, HartAnswerError::WrongDelimiter},
        {"bad checksum", badChecksum, 1, HartAnswerError::BadChecksum},
        {"count below 2", shortCount, 1, HartAnswerError::BadCount},
        {"truncated", truncated, 1, HartAnswerError::Incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HartAnswer answer = ParseHartAnswer(c.bytes.data(), static_cast<int>(c.bytes.size()), port, c.command);
        EXPECT_EQ(answer.error, c.error);
    }
    EXPECT_STREQ(HartAnswerErrorKey(HartAnswerError::NumPreambles), "ERROR_READ_NUM_PREAMBLES");
    // Incomplete has no message key, so callers get nullptr for it.
    EXPECT_EQ(HartAnswerErrorKey(HartAnswerError::Incomplete), nullptr);
}

TEST(HartFrameTest, DescriptionTextsTakeTheirArgumentWithoutFormatting)
{
    struct Case
    {
        const char* text;
        const char* conversion;
        const char* result;
    };
    // Only the first occurrence of the given conversion is replaced, and every other % sequence
    // stays as text. A text without that conversion gets a space and the argument appended, as
    // "Ohne Platz" and "100%" show.
    const Case cases[] = {
        {"Fehler: %s", "%s", "Fehler: ARG"},    {"%s%s%n", "%s", "ARG%s%n"},
        {"Ohne Platz", "%s", "Ohne Platz ARG"}, {"Code %d", "%d", "Code ARG"},
        {"%s %n %d %d", "%d", "%s %n ARG %d"},  {"100%", "%s", "100% ARG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(
            InsertHartArgument(QString::fromLatin1(c.text), QStringLiteral("ARG"), QString::fromLatin1(c.conversion)),
            QString::fromLatin1(c.result));
    }
}
