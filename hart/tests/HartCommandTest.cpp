/*
 * Checks a command record whose field list decides the layout of one byte buffer: request and
 * response parts, copying to and from frames, typed getters and setters, selectors that reach
 * single bytes and bits, text, packed ASCII, date and number conversion, and bounds on writes.
 * Most tests build records with MakeCommand from Field descriptions, so the buffer exists before
 * any setter runs. Results are compared through CommandBytes, which exposes the whole buffer in
 * field order. The number tests fix the display language with CScopedDisplayLanguage, because
 * number text depends on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HartCommand.h"
#include "NumberFormatting.h"

namespace {

// The field list must be set before AllocateBuffer, which sizes the buffer from it. A record that
// never runs this call has no buffer, as the unallocated case in the first test shows.
CHartCommand MakeCommand(const std::vector<CHartField>& fields)
{
    CHartCommand command;
    command.fields = fields;
    command.AllocateBuffer();
    return command;
}

// Fields take part in both request and response unless told otherwise. The size is narrowed to one
// byte, so a size above 255 would wrap.
CHartField Field(const char* name, HartFieldType type, int size, bool inRequest = true, bool inResponse = true)
{
    return CHartField{type, QString::fromLatin1(name), static_cast<std::uint8_t>(size), inRequest, inResponse};
}

// Copies GetTotalSize bytes from Data(), so the vector holds the full buffer: request and response
// parts alike.
std::vector<std::uint8_t> CommandBytes(const CHartCommand& command)
{
    return {command.Data(), command.Data() + command.GetTotalSize()};
}

// Restores the language that was active at construction, so a test that fails partway still hands
// the previous language to the next test.
class CScopedDisplayLanguage
{
public:
    explicit CScopedDisplayLanguage(const char* language) : m_previous(DisplayLanguage())
    {
        SetDisplayLanguage(QString::fromLatin1(language));
    }
    ~CScopedDisplayLanguage() { SetDisplayLanguage(m_previous); }

private:
    QString m_previous;
};

} // namespace

TEST(HartCommandTest, BuffersFollowTheFieldList)
{
    CHartCommand command = MakeCommand({Field("A", HART_TYPE_INT8, 1, true, false), Field("B", HART_TYPE_INT16, 2),
                                        Field("C", HART_TYPE_IEEE754, 4, false, true)});
    // Fields lie in list order: A at byte 0, B at bytes 1–2, C at bytes 3–6. The total counts all
    // three (1+2+4=7), the request only A and B (1+2=3), and the response only B and C (2+4=6).
    EXPECT_EQ(command.GetTotalSize(), 7);
    EXPECT_EQ(command.GetRequestSize(), 3);
    EXPECT_EQ(command.GetResponseSize(), 6);
    EXPECT_EQ(CommandBytes(command), std::vector<std::uint8_t>(7, 0));

    ASSERT_TRUE(command.SetInt8("A", 0x11));
    ASSERT_TRUE(command.SetInt16("B", 0x2233));
    std::uint8_t frame[8] = {};
    int room = 2;
    // With room 2 the three request bytes do not fit and the call fails. With room 8 it succeeds,
    // and room comes back as the byte count written, 3. INT16 is written high byte first, so
    // 0x2233 gives 0x22, 0x33.
    EXPECT_FALSE(command.CopyRequestOut(frame, room));
    room = 8;
    ASSERT_TRUE(command.CopyRequestOut(frame, room));
    EXPECT_EQ(room, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(frame, frame + 3), (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));

    // A short answer leaves the data as they were.
    const std::uint8_t answer[6] = {0x44, 0x55, 0x3F, 0x80, 0x00, 0x00};
    EXPECT_FALSE(command.CopyResponseIn(answer, 5));
    EXPECT_EQ(CommandBytes(command), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0, 0, 0, 0}));
    // The six answer bytes fill the response part in order: B becomes 0x4455 and C takes 3F 80 00
    // 00, the IEEE 754 pattern of 1.0f. A lies outside the response and keeps 0x11.
    ASSERT_TRUE(command.CopyResponseIn(answer, 6));
    EXPECT_EQ(CommandBytes(command), (std::vector<std::uint8_t>{0x11, 0x44, 0x55, 0x3F, 0x80, 0x00, 0x00}));
    float value = 0;
    ASSERT_TRUE(command.GetFloat("C", value));
    EXPECT_EQ(value, 1.0f);

    // A record without fields still has a buffer: a command without data can be sent.
    CHartCommand empty = MakeCommand({});
    room = 8;
    // A record with no fields copies zero bytes and reports success. One that never ran
    // AllocateBuffer fails even with room to spare.
    EXPECT_TRUE(empty.CopyRequestOut(frame, room));
    EXPECT_EQ(room, 0);
    CHartCommand unallocated;
    EXPECT_FALSE(unallocated.CopyRequestOut(frame, room));
}

TEST(HartCommandTest, CopiesAreIndependentAndTakeTheSmallerBuffer)
{
    CHartCommand source = MakeCommand({Field("A", HART_TYPE_INT16, 2), Field("B", HART_TYPE_INT16, 2)});
    source.number = 7;
    source.description = QStringLiteral("Seven");
    source.executionPriority = 3;
    source.responses[5] = HartResponse{HART_RESPONSE_WARNING, QStringLiteral("Key")};
    source.SetInt16("A", 0x0102);
    source.SetInt16("B", 0x0304);

    // The copy takes the number, description, priority, response table and bytes. Changing its
    // field A afterwards leaves the source at 0x0102, so the two buffers are not shared.
    CHartCommand copy(source);
    EXPECT_EQ(copy.number, 7);
    EXPECT_EQ(copy.description, QStringLiteral("Seven"));
    EXPECT_EQ(copy.executionPriority, 3);
    EXPECT_EQ(copy.responses.at(5).text, QStringLiteral("Key"));
    EXPECT_EQ(CommandBytes(copy), CommandBytes(source));
    copy.SetInt16("A", 0xFFFF);
    std::uint16_t value = 0;
    source.GetInt16("A", value);
    EXPECT_EQ(value, 0x0102);

    // Assigning a record with a longer buffer copies only the bytes that both have.
    CHartCommand shorter = MakeCommand({Field("A", HART_TYPE_INT16, 2)});
    CHartCommand target = source;
    // After the two-byte record is assigned, target reports size 2 and that record's zero bytes.
    // Assigning the four-byte source to shorter then shows all four source bytes: 1, 2, 3, 4.
    target = shorter;
    EXPECT_EQ(target.GetTotalSize(), 2);
    EXPECT_EQ(CommandBytes(target), (std::vector<std::uint8_t>{0, 0}));
    shorter = source;
    EXPECT_EQ(CommandBytes(shorter), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(HartCommandTest, SelectorsAddressBytesAndBits)
{
    CHartCommand command = MakeCommand(
        {Field("Word", HART_TYPE_INT16, 2), Field("Flags", HART_TYPE_INT8, 1), Field("Status", HART_TYPE_INT8, 3)});
    // Layout: Word at bytes 0–1 (0x12, 0x34), Flags at byte 2 (0x09), Status at bytes 3–5 (00 80
    // 00).
    command.SetInt16("Word", 0x1234);
    command.SetInt8("Flags", 0x09);
    const std::uint8_t status[3] = {0x00, 0x80, 0x00};
    command.SetFieldData("Status", status, 3);

    // A byte of an INT16 is neither an INT8 nor two bytes.
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    EXPECT_FALSE(command.GetInt8("Word.Byte1", byte));
    EXPECT_FALSE(command.GetInt16("Word.Byte1", word));
    QString text;
    // Text access does not fail on a byte selector of an INT16: it yields "?", where both typed
    // getters refuse.
    EXPECT_TRUE(command.GetValueText("Word.Byte1", text));
    EXPECT_EQ(text, QStringLiteral("?"));

    // 0x09 is binary 1001, so bit 3 reads 1; clearing it leaves 0x01.
    EXPECT_TRUE(command.GetValueText("Flags.Bit3", text));
    EXPECT_EQ(text, QStringLiteral("1"));
    ASSERT_TRUE(command.SetValueText("Flags.Bit3", QStringLiteral("0")));
    ASSERT_TRUE(command.GetInt8("Flags", byte));
    EXPECT_EQ(byte, 0x01);

    struct Case
    {
        const char* name;
        bool found;
        int size;
        std::uint8_t value;
    };
    // A bit selector yields one byte holding 0 or 1. A bit without a byte means byte 0, so
    // Status.Bit7 reads bit 7 of 0x00, which is 0. Byte3 lies past the three bytes of Status and
    // is not found. "Byte" with no number, or followed by a non-digit, selects the whole
    // three-byte field.
    const Case cases[] = {
        {"Status.Byte1", true, 1, 0x80}, {"Status.Byte1Bit7", true, 1, 1}, {"Status.Byte1.Bit7", true, 1, 1},
        {"Status.Bit7", true, 1, 0},     {"Status.Byte3", false, 0, 0},    {"Missing.Byte0", false, 0, 0},
        {"Flags.Bit0", true, 1, 1},      {"Status.Byte", true, 3, 0x00},   {"Status.Byte/", true, 3, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint8_t* pointer = nullptr;
        int size = 0;
        ASSERT_EQ(command.GetFieldData(QString::fromLatin1(c.name), pointer, size) != 0, c.found);
        if (c.found) {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(*pointer, c.value);
        }
    }

    // Bits 8 and 9 do not exist: the selector selects nothing, so the whole field is meant.
    const std::uint8_t* pointer = nullptr;
    int size = 0;
    ASSERT_TRUE(command.GetFieldData("Status.Bit9", pointer, size));
    EXPECT_EQ(size, 3);
}

TEST(HartCommandTest, TextFieldsAreCutAndPadded)
{
    CHartCommand command = MakeCommand({Field("Text", HART_TYPE_ASCII, 8), Field("Tag", HART_TYPE_PACKED_ASCII, 6)});
    // Ten characters are cut to the field's eight. A shorter text is padded with blanks in the
    // buffer, and GetString returns it without the padding.
    ASSERT_TRUE(command.SetValueText("Text", QStringLiteral("ABCDEFGHIJ")));
    QString text;
    command.GetString("Text", text);
    EXPECT_EQ(text, QStringLiteral("ABCDEFGH"));
    ASSERT_TRUE(command.SetValueText("Text", QStringLiteral("AB")));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(command.Data()), 8), QByteArray("AB      "));
    command.GetString("Text", text);
    EXPECT_EQ(text, QStringLiteral("AB"));
    // A character without a Windows-1252 byte is refused, not sent as "?".
    EXPECT_TRUE(command.SetValueText("Text", QString::fromUtf8("\u00d6L")));
    // The refused text leaves the earlier "ÖL" in place.
    EXPECT_FALSE(command.SetValueText("Text", QString::fromUtf8("\u00d6L \u0661")));
    command.GetString("Text", text);
    EXPECT_EQ(text, QString::fromUtf8("\u00d6L"));

    // Six packed bytes hold eight characters; the text is padded with blanks.
    ASSERT_TRUE(command.SetValueText("Tag", QStringLiteral("ABC")));
    // Tag starts at byte 8, after the eight bytes of Text.
    EXPECT_EQ(UnpackAscii(command.Data() + 8, 6), QStringLiteral("ABC     "));
    command.GetValueText("Tag", text);
    EXPECT_EQ(text, QStringLiteral("ABC"));
    // A tag typed in lower case reaches the device as typed, not as other characters.
    ASSERT_TRUE(command.SetValueText("Tag", QStringLiteral("ft-101")));
    command.GetValueText("Tag", text);
    // SetValueText upper-cases the tag before packing it. PackAscii alone does not do this, as the
    // lower-case case in the next test shows.
    EXPECT_EQ(text, QStringLiteral("FT-101"));
    // Characters packed ASCII cannot carry are refused and change nothing, also those that
    // have no ASCII code at all (Arabic-Indic digits, umlauts).
    for (const char* refused : {"FT~1", "\u0661\u0662\u0663", "M\u00dcHLE"}) {
        EXPECT_FALSE(command.SetValueText("Tag", QString::fromUtf8(refused))) << refused;
        command.GetValueText("Tag", text);
        EXPECT_EQ(text, QStringLiteral("FT-101"));
    }
}

TEST(HartCommandTest, PackedAsciiKeepsTheLowSixBits)
{
    // Packing keeps the low six bits of each character. A, B, C and D give 000001 000010 000011
    // 000100, which regroup into eight-bit bytes as 0x04 0x20 0xC4.
    const std::uint8_t abcd[3] = {0x04, 0x20, 0xC4};
    EXPECT_EQ(UnpackAscii(abcd, 3), QStringLiteral("ABCD"));
    std::uint8_t out[3] = {};
    ASSERT_TRUE(PackAscii("ABCD", out, 3));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 3), std::vector<std::uint8_t>(abcd, abcd + 3));
    // Lower case is packed as it stands: 'a' is 0x61, whose low six bits are 100001. So "abcd"
    // packs to 0x86 0x28 0xE4, not to the bytes of "ABCD".
    ASSERT_TRUE(PackAscii("abcd", out, 3));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 3), (std::vector<std::uint8_t>{0x86, 0x28, 0xE4}));
    // Three bytes hold four characters; a fifth does not fit, and the call fails.
    EXPECT_FALSE(PackAscii("ABCDE", out, 3));
    // A started group gives four characters; missing bytes count as 0 ("@").
    EXPECT_EQ(UnpackAscii(abcd, 1), QStringLiteral("A@@@"));
    // A separator of 0 means no separator, and zero bytes give an empty string.
    EXPECT_EQ(HexDump(abcd, 3, ' '), QStringLiteral("04 20 C4"));
    EXPECT_EQ(HexDump(abcd, 3, 0), QStringLiteral("0420C4"));
    EXPECT_EQ(HexDump(abcd, 0, ' '), QString());
}

TEST(HartCommandTest, DateTexts)
{
    struct Case
    {
        const char* text;
        bool accepted;
        std::uint8_t day, month, year;
    };
    // The year is stored as an offset from 1900 in one byte, so only 1900 to 2155 fit: 2005 gives
    // 105, and 2155 gives 255. A two-digit year is read as 20yy, so 05 gives 105 and 00 gives 100.
    // Day and month need two digits each, the year two or four. The day must exist in its month,
    // so 29.02 is refused in 1900 and 2027 but accepted in 2000 and 2028.
    const Case cases[] = {
        {"24.12.2005", true, 24, 12, 105}, {"24.12.05", true, 24, 12, 105}, {"01.01.1900", true, 1, 1, 0},
        {"31.12.2155", true, 31, 12, 255}, {"1.1.2005", false, 0, 0, 0},    {"24.12.205", false, 0, 0, 0},
        {"32.12.2005", false, 0, 0, 0},    {"24.13.2005", false, 0, 0, 0},  {"00.12.2005", false, 0, 0, 0},
        {"24.12.1899", false, 0, 0, 0},    {"24.12.2156", false, 0, 0, 0},  {"24.12.20a5", false, 0, 0, 0},
        {"31.02.2026", false, 0, 0, 0},    {"31.04.2026", false, 0, 0, 0},  {"29.02.2027", false, 0, 0, 0},
        {"29.02.2028", true, 29, 2, 128},  {"29.02.00", true, 29, 2, 100},  {"29.02.1900", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CHartCommand command = MakeCommand({Field("Date", HART_TYPE_DATE, 3)});
        // Presetting 9, 9, 9 lets a refused text be seen to leave the field unchanged.
        command.SetDate("Date", 9, 9, 9);
        EXPECT_EQ(command.SetValueText("Date", QString::fromLatin1(c.text)) != 0, c.accepted);
        std::uint8_t day = 0, month = 0, year = 0;
        command.GetDate("Date", day, month, year);
        if (c.accepted)
            EXPECT_EQ(std::vector<std::uint8_t>({day, month, year}),
                      std::vector<std::uint8_t>({c.day, c.month, c.year}));
        else
            EXPECT_EQ(std::vector<std::uint8_t>({day, month, year}), std::vector<std::uint8_t>({9, 9, 9}));
    }
    CHartCommand command = MakeCommand({Field("Date", HART_TYPE_DATE, 3)});
    command.SetDate("Date", 24, 12, 105);
    QString text;
    command.GetValueText("Date", text);
    // The text form always shows four year digits, so 105 becomes 2005.
    EXPECT_EQ(text, QStringLiteral("24.12.2005"));
}

TEST(HartCommandTest, NumbersAsText)
{
    // English is fixed so that the float case reads back with a decimal point.
    CScopedDisplayLanguage english("en");
    CHartCommand command = MakeCommand({Field("U8", HART_TYPE_INT8, 1), Field("U16", HART_TYPE_INT16, 2),
                                        Field("R16", HART_TYPE_REV_INT16, 2), Field("U24", HART_TYPE_INT24, 3),
                                        Field("S32", HART_TYPE_INT32, 4), Field("R32", HART_TYPE_REV_INT32, 4),
                                        Field("F", HART_TYPE_IEEE754, 4), Field("None", HART_TYPE_NONE, 2)});
    const std::uint8_t int24[3] = {0x01, 0x02, 0x03};
    ASSERT_TRUE(command.SetInt24Bytes("U24", int24));
    int value24 = 0;
    ASSERT_TRUE(command.GetInt24("U24", value24));
    // INT24 is read high byte first, so 0x010203 is 66051.
    EXPECT_EQ(value24, 66051);

    struct Case
    {
        const char* name;
        const char* written;
        const char* read;
    };
    // R32 accepts the unsigned text 4294967295 but reads it back as the signed value -1. The
    // blanks around " 12 " are ignored.
    const Case cases[] = {
        {"U8", "255", "255"}, {"U16", "65535", "65535"},   {"R16", "258", "258"},   {"U24", "16777215", "16777215"},
        {"S32", "-5", "-5"},  {"R32", "4294967295", "-1"}, {"F", "7.891", "7.891"}, {"U8", " 12 ", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(command.SetValueText(QString::fromLatin1(c.name), QString::fromLatin1(c.written)));
        QString text;
        ASSERT_TRUE(command.GetValueText(QString::fromLatin1(c.name), text));
        EXPECT_EQ(text, QString::fromLatin1(c.read));
    }
    // A text that is no number, or a number the field cannot hold, sets nothing.
    const Case refused[] = {
        {"U8", "300", "12"},    {"U16", "-1", "65535"},      {"U24", "16777216", "16777215"}, {"U8", "12abc", "12"},
        {"S32", "", "-5"},      {"R32", "4294967296", "-1"}, {"F", "abc", "7.891"},           {"F", "1e999", "7.891"},
        {"F", "1e39", "7.891"}, {"U8", "1.5", "12"},         {"R16", "zwei", "258"},
    };
    // The limits are these: 300 exceeds a byte, 16777216 is 2 to the 24th, 4294967296 is 2 to the
    // 32nd, 1e39 exceeds the largest float, and 1e999 exceeds the largest double. Fractions,
    // trailing letters and empty text are refused for integers. Each expected read-back is the
    // value the accepted cases left.
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.name) + " " + c.written);
        EXPECT_FALSE(command.SetValueText(QString::fromLatin1(c.name), QString::fromLatin1(c.written)));
        QString text;
        ASSERT_TRUE(command.GetValueText(QString::fromLatin1(c.name), text));
        EXPECT_EQ(text, QString::fromLatin1(c.read));
    }
    // REV_INT16 stores the low byte first, so 0x0102 lands as 02 01.
    command.SetRevInt16("R16", 0x0102);
    const std::uint8_t* pointer = nullptr;
    int size = 0;
    command.GetFieldData("R16", pointer, size);
    EXPECT_EQ(std::vector<std::uint8_t>(pointer, pointer + 2), (std::vector<std::uint8_t>{0x02, 0x01}));

    // A field without a known type has no text.
    QString text = QStringLiteral("kept");
    // The failed call leaves the text it was given unchanged.
    EXPECT_FALSE(command.GetValueText("None", text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_FALSE(command.SetValueText("None", QStringLiteral("1")));
    EXPECT_FALSE(command.GetValueText("Missing", text));
}

TEST(HartCommandTest, FloatTextsUseTheProgramLanguage)
{
    CHartCommand command = MakeCommand({Field("F", HART_TYPE_IEEE754, 4)});
    float value = 0;
    {
        CScopedDisplayLanguage german("de");
        // German uses the comma as decimal separator, so "12,5" gives 12.5, and the text form uses
        // a comma again.
        ASSERT_TRUE(command.SetValueText("F", QStringLiteral("12,5")));
        command.GetFloat("F", value);
        EXPECT_EQ(value, 12.5f);
        QString text;
        command.GetValueText("F", text);
        EXPECT_EQ(text, QStringLiteral("12,5"));
        // In German "3.75" is no number: it sets nothing.
        EXPECT_FALSE(command.SetValueText("F", QStringLiteral("3.75")));
        command.GetFloat("F", value);
        EXPECT_EQ(value, 12.5f);
    }
    // The German scope has ended and restored the earlier language before English is set here.
    CScopedDisplayLanguage english("en");
    // In English the comma form is refused and the point form accepted.
    EXPECT_FALSE(command.SetValueText("F", QStringLiteral("3,75")));
    ASSERT_TRUE(command.SetValueText("F", QStringLiteral("3.75")));
    command.GetFloat("F", value);
    EXPECT_EQ(value, 3.75f);
    QString text;
    command.GetValueText("F", text);
    EXPECT_EQ(text, QStringLiteral("3.75"));
}

// Every setter on a field described smaller than its type, placed last so that a write of
// the type's size would leave the buffer (AddressSanitizer builds report that).
TEST(HartCommandTest, SettersNeverWritePastASmallerField)
{
    // Each size is smaller than its type needs. Field X lies last, so any write of the type's full
    // size would run past the end of the buffer.
    const std::vector<std::pair<HartFieldType, int>> shortFields = {
        {HART_TYPE_INT8, 0},  {HART_TYPE_INT16, 1},     {HART_TYPE_REV_INT16, 1}, {HART_TYPE_INT24, 2},
        {HART_TYPE_INT32, 2}, {HART_TYPE_REV_INT32, 3}, {HART_TYPE_IEEE754, 3},   {HART_TYPE_DATE, 2},
    };
    for (const auto& [type, size] : shortFields) {
        SCOPED_TRACE(static_cast<int>(type));
        // Pad is set to 0xAA before the snapshot, so the final comparison also covers the byte in
        // front of X.
        CHartCommand command = MakeCommand({Field("Pad", HART_TYPE_INT8, 1), Field("X", type, size)});
        command.SetInt8("Pad", 0xAA);
        const std::vector<std::uint8_t> before = CommandBytes(command);
        const std::uint8_t three[3] = {1, 2, 3};
        // Every setter, the text setter included, must refuse. The buffer is then compared with
        // its state before the calls.
        EXPECT_FALSE(command.SetInt8("X", 1));
        EXPECT_FALSE(command.SetInt16("X", 1));
        EXPECT_FALSE(command.SetRevInt16("X", 1));
        EXPECT_FALSE(command.SetInt24("X", 1));
        EXPECT_FALSE(command.SetInt24Bytes("X", three));
        EXPECT_FALSE(command.SetInt32("X", 1));
        EXPECT_FALSE(command.SetRevInt32("X", 1));
        EXPECT_FALSE(command.SetFloat("X", 1.0f));
        EXPECT_FALSE(command.SetDate("X", 1, 1, 1));
        EXPECT_FALSE(command.SetValueText("X", QStringLiteral("01.01.2000")));
        EXPECT_EQ(CommandBytes(command), before);
    }
    // Raw access copies no more than the field holds.
    CHartCommand command = MakeCommand({Field("Pad", HART_TYPE_INT8, 1), Field("X", HART_TYPE_INT32, 2)});
    const std::uint8_t many[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes are offered to a two-byte field. The call succeeds but takes only 1 and 2, and
    // the unset Pad stays 0.
    ASSERT_TRUE(command.SetFieldData("X", many, 8));
    EXPECT_EQ(CommandBytes(command), (std::vector<std::uint8_t>{0, 1, 2}));
    // Text setters write the field's size, also for an empty text field.
    CHartCommand texts = MakeCommand({Field("A", HART_TYPE_ASCII, 0), Field("P", HART_TYPE_PACKED_ASCII, 2)});
    // The buffer is 0 + 2 bytes. Both setters report success, and the buffer is expected to stay
    // all zero.
    EXPECT_TRUE(texts.SetString("A", QStringLiteral("long text")));
    EXPECT_TRUE(texts.SetPackedString("P", QStringLiteral("LONG")));
    EXPECT_EQ(CommandBytes(texts), (std::vector<std::uint8_t>{0, 0}));
}
