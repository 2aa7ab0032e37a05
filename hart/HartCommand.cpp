/*
 * Keeps the values of a HART command in one byte buffer laid out by its field list: each field
 * sits at the sum of the sizes before it, and AllocateBuffer must run after the list changes so
 * that sizes and buffer agree. Typed getters and setters resolve a name through Locate, which
 * splits off a ".ByteN"/".BitN" selector, walks the fields and checks bounds; GetExact and
 * SetExact then demand the type's exact size. CopyRequestOut and CopyResponseIn move the request
 * or response fields between that buffer and a packed frame. Text conversion, six-bit ASCII
 * packing and masked hex dumps are built on top.
 */
#include "HartCommand.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "NumberFormatting.h"
#include "TextCodec.h"

namespace {

// text is the description's type name matched by HartFieldTypeFromText; defaultSize is 0 for the
// text types, whose size must come from the description.
struct TypeInfo
{
    const char* text;
    std::uint8_t defaultSize;
};

// Indexed by HartFieldType.
constexpr std::array<TypeInfo, 11> kTypes = {{
    {"", 0},
    {"INT8", 1},
    {"INT16", 2},
    {"REV_INT16", 2},
    {"INT24", 3},
    {"INT32", 4},
    {"REV_INT32", 4},
    {"ASCII", 0},
    {"PACKED_ASCII", 0},
    {"IEEE754", 4},
    {"DATE", 3},
}};

// The parts of a field name: "Status.Byte1Bit3" gives fieldName "Status", byte 1, bit 3; -1 means
// no selector.
struct Selector
{
    QString fieldName;
    int byte = -1;
    int bit = -1;
};

// The one character after a keyword selects; a missing character or one below '0' selects nothing.
int SelectorDigit(const QString& rest, const QString& keyword)
{
    // The keyword may stand anywhere after the dot, so "Bit3Byte1" selects the same as
    // "Byte1Bit3".
    const qsizetype at = rest.indexOf(keyword);
    if (at < 0 || at + keyword.size() >= rest.size())
        return -1;
    // Only one character is read, so "Byte12" selects byte 1; a letter yields a number above 9
    // ('A' gives 17), and only the bit is clamped later.
    const int value = rest.at(at + keyword.size()).unicode() - '0';
    return value < 0 ? -1 : value;
}

Selector SplitSelector(const QString& name)
{
    Selector selector;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // No dot, or a dot as the first character: the whole name, dot included, is looked up as a
    // field name.
    if (dot < 1) {
        selector.fieldName = name;
        return selector;
    }
    selector.fieldName = name.left(dot);
    const QString rest = name.mid(dot + 1);
    selector.byte = SelectorDigit(rest, QStringLiteral("Byte"));
    selector.bit = SelectorDigit(rest, QStringLiteral("Bit"));
    // A byte has bits 0 to 7 only; any other digit must not reach a shift.
    if (selector.bit > 7)
        selector.bit = -1;
    return selector;
}

// Removes trailing whitespace only, so a text field padded with blanks reads back without its fill
// while leading blanks stay.
QString TrimRight(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// The caller must keep from + count within the text; SetValueText checks the length before
// calling.
bool IsDigits(const QString& text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The number a field takes from a text: the whole text is a number in the screen's format
// and fits the field's bits (unsigned up to 24 bits, signed or unsigned at 32).
std::optional<std::int64_t> FieldInteger(const QString& text, int bits)
{
    const std::optional<long long> value = ParseScreenInteger(text);
    // For 8 bits the range is 0 to 255, so -1 is refused; for 32 bits it runs from -2147483648 to
    // 4294967295, so both -1 and 4294967295 pass and later give the same bit pattern.
    const std::int64_t highest = (std::int64_t(1) << bits) - 1;
    const std::int64_t lowest = bits == 32 ? -(std::int64_t(1) << 31) : 0;
    if (!value || *value < lowest || *value > highest)
        return std::nullopt;
    return *value;
}

// Writes the low size bytes, most significant first; 0x01020304 with size 3 gives 02 03 04 and the
// top byte is dropped.
void PutBigEndian(std::uint8_t* out, std::uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

// Reverses PutBigEndian: 02 03 04 gives 0x020304.
std::uint32_t GetBigEndian(const std::uint8_t* in, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | in[i];
    return value;
}

// Least significant byte first: 0x1234 with size 2 gives 34 12.
void PutLittleEndian(std::uint8_t* out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        out[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

// Reads from the last byte down, so 34 12 gives 0x1234 again.
std::uint32_t GetLittleEndian(const std::uint8_t* in, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

} // namespace

HartFieldType HartFieldTypeFromText(const std::string& text)
{
    // Starts at 1 so HART_TYPE_NONE is only the fallback; the comparison is case-sensitive.
    for (std::size_t type = 1; type < kTypes.size(); ++type) {
        if (text == kTypes[type].text)
            return static_cast<HartFieldType>(type);
    }
    return HART_TYPE_NONE;
}

std::uint8_t DefaultFieldSize(HartFieldType type)
{
    // A type outside the table gives 0 instead of reading past its end.
    return type < kTypes.size() ? kTypes[type].defaultSize : 0;
}

CHartCommand::CHartCommand()
{
    Reset();
}

CHartCommand::CHartCommand(const CHartCommand& other)
{
    // Reset first gives every member a defined value before the assignment frees and rebuilds the
    // buffer.
    Reset();
    *this = other;
}

CHartCommand& CHartCommand::operator=(const CHartCommand& other)
{
    if (this == &other)
        return *this;
    FreeBuffer();
    // Fields must be copied before AllocateBuffer, which sizes the new buffer from them; a source
    // without a buffer still yields a copy with a zeroed buffer.
    fields = other.fields;
    AllocateBuffer();
    // The source's allocated size can differ from the sum of its current fields, so only the bytes
    // both buffers hold are copied.
    const int common = std::min(totalSize, other.totalSize);
    if (common > 0)
        std::memcpy(m_data.data(), other.m_data.data(), static_cast<std::size_t>(common));
    number = other.number;
    description = other.description;
    errorText = other.errorText;
    errorFlag = other.errorFlag;
    minAccessLevel = other.minAccessLevel;
    bitScratch = other.bitScratch;
    abortOnFailure = other.abortOnFailure;
    executionPriority = other.executionPriority;
    responses = other.responses;
    return *this;
}

void CHartCommand::Reset()
{
    // Leaves no buffer: every field access fails until fields are set and AllocateBuffer runs.
    FreeBuffer();
    ClearError();
    number = 0;
    description.clear();
    minAccessLevel = 0;
    fields.clear();
    responses.clear();
    bitScratch = 0;
    abortOnFailure = FALSE;
    executionPriority = 100;
}

void CHartCommand::ClearError()
{
    errorFlag = FALSE;
    errorText.clear();
}

void CHartCommand::FreeBuffer()
{
    m_data.clear();
    // Releases the memory; clearing m_hasBuffer also makes Data, Locate and both frame copies
    // fail.
    m_data.shrink_to_fit();
    m_hasBuffer = false;
    totalSize = requestSize = responseSize = 0;
}

void CHartCommand::ClearData()
{
    // Zeroes the values but keeps sizes and fields.
    std::fill(m_data.begin(), m_data.end(), std::uint8_t(0));
}

void CHartCommand::AllocateBuffer()
{
    // Frees first so the three sizes are summed from zero; fields of 1 byte request only, 4 bytes
    // response only and 2 bytes in both give total 7, request 3, response 6. A field in neither
    // direction still takes buffer space.
    FreeBuffer();
    for (const CHartField& field : fields) {
        totalSize += field.size;
        if (field.inRequest)
            requestSize += field.size;
        if (field.inResponse)
            responseSize += field.size;
    }
    m_data.assign(static_cast<std::size_t>(totalSize), 0);
    m_hasBuffer = true;
}

BOOL CHartCommand::GetFieldInfo(const QString& name, CHartField& field, std::uint8_t typeFilter) const
{
    const QString fieldName = SplitSelector(name).fieldName;
    for (const CHartField& candidate : fields) {
        // The first field of the name decides; a type mismatch there fails without searching
        // further, and no buffer is needed.
        if (candidate.name == fieldName) {
            if (typeFilter != HART_TYPE_NONE && typeFilter != candidate.type)
                return FALSE;
            field = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

std::optional<CHartCommand::Access> CHartCommand::Locate(const QString& name, std::uint8_t typeFilter) const
{
    if (!m_hasBuffer)
        return std::nullopt;
    const Selector selector = SplitSelector(name);
    int offset = 0;
    for (const CHartField& field : fields) {
        // Stops once the running offset reaches the allocated size, so fields added after
        // allocation, and a zero-size field at its very end, are not found.
        if (offset >= totalSize)
            return std::nullopt;
        if (field.name != selector.fieldName) {
            offset += field.size;
            continue;
        }
        if (typeFilter != HART_TYPE_NONE && typeFilter != field.type)
            return std::nullopt;
        Access access;
        access.type = field.type;
        access.offset = offset;
        access.size = field.size;
        // A field of size 4 at offset 6 with ".Byte2" gives offset 8, size 1; ".Byte4" is refused.
        if (selector.byte >= 0) {
            if (selector.byte >= field.size)
                return std::nullopt;
            access.offset += selector.byte;
            access.size = 1;
        }
        // A bit without a byte selects that bit of the field's first byte.
        if (selector.bit >= 0) {
            access.bit = selector.bit;
            access.size = 1;
        }
        // The field list may have changed since the buffer was allocated.
        if (access.offset + access.size > static_cast<int>(m_data.size()))
            return std::nullopt;
        return access;
    }
    return std::nullopt;
}

BOOL CHartCommand::GetFieldData(const QString& name, const std::uint8_t*& pointer, int& size, std::uint8_t typeFilter)
{
    const std::optional<Access> access = Locate(name, typeFilter);
    if (!access)
        return FALSE;
    size = access->size;
    // The pointer is into the buffer and stays valid only until it is freed or reallocated.
    pointer = m_data.data() + access->offset;
    if (access->bit >= 0) {
        // A bit read hands out bitScratch holding 0 or 1, which the next bit read overwrites.
        bitScratch = static_cast<std::uint8_t>(IsBitSet(access->bit, *pointer));
        pointer = &bitScratch;
    }
    return TRUE;
}

BOOL CHartCommand::SetFieldData(const QString& name, const std::uint8_t* bytes, int size, std::uint8_t typeFilter)
{
    const std::optional<Access> access = Locate(name, typeFilter);
    if (!access || !bytes)
        return FALSE;
    std::uint8_t* target = m_data.data() + access->offset;
    if (access->bit >= 0) {
        if (size < 1)
            return FALSE;
        // Only whether the first byte is nonzero matters; the other bits of the byte keep their
        // value.
        SetBit(access->bit, *target, bytes[0] != 0);
        return TRUE;
    }
    // Fewer bytes than the field leave its remaining bytes as they were.
    const int count = std::min(size, access->size);
    if (count > 0)
        std::memcpy(target, bytes, static_cast<std::size_t>(count));
    return TRUE;
}

// Request fields go out back to back in list order, skipping the others: fields A (1, request), B
// (4, response), C (2, request) give a frame of A then C, and room becomes 3.
BOOL CHartCommand::CopyRequestOut(std::uint8_t* frame, int& room) const
{
    if (!frame || !m_hasBuffer || room < requestSize)
        return FALSE;
    int copied = 0;
    int offset = 0;
    for (const CHartField& field : fields) {
        if (field.inRequest && field.size > 0) {
            std::memcpy(frame + copied, m_data.data() + offset, field.size);
            copied += field.size;
        }
        offset += field.size;
    }
    room = copied;
    return TRUE;
}

// Consecutive frame bytes land at each response field's place in the buffer; bytes after
// responseSize are ignored and request-only fields keep their values.
BOOL CHartCommand::CopyResponseIn(const std::uint8_t* bytes, int length)
{
    if (!bytes || !m_hasBuffer || length < responseSize)
        return FALSE;
    int read = 0;
    int offset = 0;
    for (const CHartField& field : fields) {
        if (field.inResponse && field.size > 0) {
            std::memcpy(m_data.data() + offset, bytes + read, field.size);
            read += field.size;
        }
        offset += field.size;
    }
    return TRUE;
}

const std::uint8_t* CHartCommand::GetExact(const QString& name, std::uint8_t type, int size)
{
    const std::uint8_t* pointer = nullptr;
    int accessed = 0;
    // The size check refuses a byte selector on a wider type; on an INT8 field a bit selector
    // keeps size 1, so GetInt8 then reads the bit as 0 or 1.
    if (!GetFieldData(name, pointer, accessed, type) || accessed != size)
        return nullptr;
    return pointer;
}

BOOL CHartCommand::SetExact(const QString& name, std::uint8_t type, const std::uint8_t* bytes, int size)
{
    const std::optional<Access> access = Locate(name, type);
    // Checked here because SetFieldData alone would silently copy only a prefix.
    if (!access || access->size != size)
        return FALSE;
    return SetFieldData(name, bytes, size, type);
}

BOOL CHartCommand::GetInt8(const QString& name, std::uint8_t& value)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_INT8, 1);
    if (!bytes)
        return FALSE;
    value = bytes[0];
    return TRUE;
}

BOOL CHartCommand::SetInt8(const QString& name, std::uint8_t value)
{
    return SetExact(name, HART_TYPE_INT8, &value, 1);
}

BOOL CHartCommand::GetInt16(const QString& name, std::uint16_t& value)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_INT16, 2);
    if (!bytes)
        return FALSE;
    // Bytes 12 34 give 0x1234.
    value = static_cast<std::uint16_t>(GetBigEndian(bytes, 2));
    return TRUE;
}

BOOL CHartCommand::SetInt16(const QString& name, std::uint16_t value)
{
    std::uint8_t bytes[2];
    PutBigEndian(bytes, value, 2);
    return SetExact(name, HART_TYPE_INT16, bytes, 2);
}

BOOL CHartCommand::GetRevInt16(const QString& name, std::uint16_t& value)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_REV_INT16, 2);
    if (!bytes)
        return FALSE;
    // The same bytes give 0x3412 here.
    value = static_cast<std::uint16_t>(GetLittleEndian(bytes, 2));
    return TRUE;
}

BOOL CHartCommand::SetRevInt16(const QString& name, std::uint16_t value)
{
    std::uint8_t bytes[2];
    PutLittleEndian(bytes, value, 2);
    return SetExact(name, HART_TYPE_REV_INT16, bytes, 2);
}

BOOL CHartCommand::GetInt24Bytes(const QString& name, std::uint8_t bytes[3])
{
    const std::uint8_t* data = GetExact(name, HART_TYPE_INT24, 3);
    if (!data)
        return FALSE;
    std::memcpy(bytes, data, 3);
    return TRUE;
}

BOOL CHartCommand::SetInt24Bytes(const QString& name, const std::uint8_t bytes[3])
{
    return SetExact(name, HART_TYPE_INT24, bytes, 3);
}

BOOL CHartCommand::GetInt24(const QString& name, int& value)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_INT24, 3);
    if (!bytes)
        return FALSE;
    // Read without sign: FF FF FF gives 16777215, never a negative number.
    value = static_cast<int>(GetBigEndian(bytes, 3));
    return TRUE;
}

BOOL CHartCommand::SetInt24(const QString& name, int value)
{
    std::uint8_t bytes[3];
    // Only the low 24 bits are kept; SetValueText limits the text to 0 to 16777215 first.
    PutBigEndian(bytes, static_cast<std::uint32_t>(value), 3);
    return SetExact(name, HART_TYPE_INT24, bytes, 3);
}

BOOL CHartCommand::GetInt32(const QString& name, std::int32_t& value)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_INT32, 4);
    if (!bytes)
        return FALSE;
    // FF FF FF FE gives -2.
    value = static_cast<std::int32_t>(GetBigEndian(bytes, 4));
    return TRUE;
}

BOOL CHartCommand::SetInt32(const QString& name, std::int32_t value)
{
    std::uint8_t bytes[4];
    PutBigEndian(bytes, static_cast<std::uint32_t>(value), 4);
    return SetExact(name, HART_TYPE_INT32, bytes, 4);
}

BOOL CHartCommand::GetRevInt32(const QString& name, std::int32_t& value)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_REV_INT32, 4);
    if (!bytes)
        return FALSE;
    value = static_cast<std::int32_t>(GetLittleEndian(bytes, 4));
    return TRUE;
}

BOOL CHartCommand::SetRevInt32(const QString& name, std::int32_t value)
{
    std::uint8_t bytes[4];
    PutLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
    return SetExact(name, HART_TYPE_REV_INT32, bytes, 4);
}

BOOL CHartCommand::GetFloat(const QString& name, float& value)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_IEEE754, 4);
    if (!bytes)
        return FALSE;
    // The bits are reinterpreted, not converted: 3F 80 00 00 gives 1.0f.
    value = std::bit_cast<float>(GetBigEndian(bytes, 4));
    return TRUE;
}

BOOL CHartCommand::SetFloat(const QString& name, float value)
{
    std::uint8_t bytes[4];
    PutBigEndian(bytes, std::bit_cast<std::uint32_t>(value), 4);
    return SetExact(name, HART_TYPE_IEEE754, bytes, 4);
}

BOOL CHartCommand::GetString(const QString& name, QString& value)
{
    const std::uint8_t* bytes = nullptr;
    int size = 0;
    if (!GetFieldData(name, bytes, size, HART_TYPE_ASCII))
        return FALSE;
    const auto* text = reinterpret_cast<const char*>(bytes);
    // strnlen stops at the first zero byte or at the field size, so a field filled to its end
    // without a terminator is read whole.
    value = TrimRight(FromCp1252(std::string_view(text, strnlen(text, static_cast<std::size_t>(size)))));
    return TRUE;
}

BOOL CHartCommand::SetString(const QString& name, const QString& value)
{
    const std::optional<Access> access = Locate(name, HART_TYPE_ASCII);
    if (!access)
        return FALSE;
    std::string bytes = ToCp1252(value);
    // A character without a byte of its own would go out as another one.
    if (FromCp1252(bytes) != value)
        return FALSE;
    // Pads with blanks to the field size and also cuts a longer text to it.
    bytes.resize(static_cast<std::size_t>(access->size), ' ');
    return SetFieldData(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), access->size, HART_TYPE_ASCII);
}

BOOL CHartCommand::GetPackedString(const QString& name, QString& value)
{
    const std::uint8_t* bytes = nullptr;
    int size = 0;
    if (!GetFieldData(name, bytes, size, HART_TYPE_PACKED_ASCII))
        return FALSE;
    value = TrimRight(UnpackAscii(bytes, size));
    return TRUE;
}

BOOL CHartCommand::SetPackedString(const QString& name, const QString& value)
{
    const std::optional<Access> access = Locate(name, HART_TYPE_PACKED_ASCII);
    if (!access)
        return FALSE;
    // A character outside ASCII has no packed code; it must not go out as another one.
    if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() > 0x7F; }))
        return FALSE;
    // A device shows lower-case letters typed for a tag as other characters ("ft" as "&4").
    std::string text = ToCp1252(value);
    // Three bytes hold four characters: a 6-byte field takes 8 characters, and an 8-byte field
    // also takes 8, filling only its first 6 bytes.
    text.resize(static_cast<std::size_t>(access->size / 3 * 4), ' ');
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // After upper-casing, only 0x20 to 0x5F may pass, because PackAscii keeps just the low six
        // bits and other characters would turn into these.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x5F)
            return FALSE;
    }
    // Starts from the field's current bytes, so bytes beyond the packed groups keep their value.
    std::vector<std::uint8_t> packed(m_data.begin() + access->offset, m_data.begin() + access->offset + access->size);
    if (!PackAscii(text, packed.data(), access->size))
        return FALSE;
    return SetFieldData(name, packed.data(), access->size, HART_TYPE_PACKED_ASCII);
}

BOOL CHartCommand::GetDate(const QString& name, std::uint8_t& day, std::uint8_t& month, std::uint8_t& year)
{
    const std::uint8_t* bytes = GetExact(name, HART_TYPE_DATE, 3);
    if (!bytes)
        return FALSE;
    day = bytes[0];
    month = bytes[1];
    year = bytes[2];
    return TRUE;
}

BOOL CHartCommand::SetDate(const QString& name, std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
    const std::uint8_t bytes[3] = {day, month, year};
    return SetExact(name, HART_TYPE_DATE, bytes, 3);
}

BOOL CHartCommand::GetValueText(const QString& name, QString& text)
{
    CHartField field;
    // Only an unknown field or type fails; otherwise the result is TRUE, with "?" when the typed
    // read fails, for example when no buffer is allocated.
    if (!GetFieldInfo(name, field) || field.type == HART_TYPE_NONE || field.type > HART_TYPE_DATE)
        return FALSE;
    bool read = false;
    switch (field.type) {
    case HART_TYPE_INT8: {
        std::uint8_t value = 0;
        if ((read = GetInt8(name, value)))
            text = QString::number(value);
        break;
    }
    case HART_TYPE_INT16:
    case HART_TYPE_REV_INT16: {
        std::uint16_t value = 0;
        if ((read = field.type == HART_TYPE_INT16 ? GetInt16(name, value) : GetRevInt16(name, value)))
            text = QString::number(value);
        break;
    }
    case HART_TYPE_INT24: {
        int value = 0;
        if ((read = GetInt24(name, value)))
            text = QString::number(value);
        break;
    }
    case HART_TYPE_INT32:
    case HART_TYPE_REV_INT32: {
        std::int32_t value = 0;
        if ((read = field.type == HART_TYPE_INT32 ? GetInt32(name, value) : GetRevInt32(name, value)))
            text = QString::number(value);
        break;
    }
    case HART_TYPE_ASCII:
        read = GetString(name, text);
        break;
    case HART_TYPE_PACKED_ASCII:
        read = GetPackedString(name, text);
        break;
    case HART_TYPE_IEEE754: {
        float value = 0;
        if ((read = GetFloat(name, value)))
            text = FormatDouble(value);
        break;
    }
    case HART_TYPE_DATE: {
        std::uint8_t day = 0, month = 0, year = 0;
        if ((read = GetDate(name, day, month, year)))
            text = QString::asprintf("%02d.%02d.%04d", day, month, year + 1900);
        break;
    }
    }
    if (!read)
        text = QStringLiteral("?");
    return TRUE;
}

BOOL CHartCommand::SetValueText(const QString& name, const QString& text)
{
    CHartField field;
    if (!GetFieldInfo(name, field))
        return FALSE;
    switch (field.type) {
    case HART_TYPE_INT8:
    case HART_TYPE_INT16:
    case HART_TYPE_REV_INT16:
    case HART_TYPE_INT24:
    case HART_TYPE_INT32:
    case HART_TYPE_REV_INT32: {
        // INT16 gets 16 bits, so 65535 is accepted while 65536 and -1 are refused; only the 32-bit
        // types take negative numbers.
        const int bits = field.type == HART_TYPE_INT8                                         ? 8
                         : field.type == HART_TYPE_INT24                                      ? 24
                         : field.type == HART_TYPE_INT32 || field.type == HART_TYPE_REV_INT32 ? 32
                                                                                              : 16;
        // A text that is no number, or one the field cannot hold, writes nothing.
        const std::optional<std::int64_t> value = FieldInteger(text, bits);
        if (!value)
            return FALSE;
        switch (field.type) {
        case HART_TYPE_INT8:
            return SetInt8(name, static_cast<std::uint8_t>(*value));
        case HART_TYPE_INT16:
            return SetInt16(name, static_cast<std::uint16_t>(*value));
        case HART_TYPE_REV_INT16:
            return SetRevInt16(name, static_cast<std::uint16_t>(*value));
        case HART_TYPE_INT24:
            return SetInt24(name, static_cast<int>(*value));
        case HART_TYPE_INT32:
            // Through the unsigned type, so 4294967295 is stored as FF FF FF FF, the same as -1.
            return SetInt32(name, static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)));
        default:
            return SetRevInt32(name, static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)));
        }
    }
    case HART_TYPE_ASCII:
        return SetString(name, text);
    case HART_TYPE_PACKED_ASCII:
        return SetPackedString(name, text);
    case HART_TYPE_IEEE754: {
        const std::optional<double> value = ParseScreenNumber(text);
        // A value beyond the float range is refused instead of being stored as infinity.
        if (!value || std::fabs(*value) > std::numeric_limits<float>::max())
            return FALSE;
        return SetFloat(name, static_cast<float>(*value));
    }
    case HART_TYPE_DATE: {
        // "dd.mm.yyyy" or "dd.mm.yy", read by position; a date the device cannot hold is refused.
        const qsizetype length = text.size();
        if (length != 10 && length != 8)
            return FALSE;
        const qsizetype yearDigits = length == 10 ? 4 : 2;
        if (!IsDigits(text, 0, 2) || !IsDigits(text, 3, 2) || !IsDigits(text, 6, yearDigits))
            return FALSE;
        const int day = text.mid(0, 2).toInt();
        const int month = text.mid(3, 2).toInt();
        // Two year digits mean 2000 onwards: "05.03.24" is the year 2024.
        const int year = length == 10 ? text.mid(6, 4).toInt() : text.mid(6, 2).toInt() + 2000;
        // Only a day of the calendar: 31.02. is none.
        if (!QDate::isValid(year, month, day) || year < 1900 || year > 2155)
            return FALSE;
        return SetDate(name, static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                       static_cast<std::uint8_t>(year - 1900));
    }
    default:
        // HART_TYPE_NONE and unknown types take no text.
        return FALSE;
    }
}

BOOL IsBitSet(int bit, std::uint8_t byte)
{
    // A bit outside 0 to 7 reads as clear.
    return bit >= 0 && bit < 8 && (byte >> bit) & 1;
}

void SetBit(int bit, std::uint8_t& byte, BOOL on)
{
    // A bit outside 0 to 7 leaves the byte unchanged.
    if (bit < 0 || bit >= 8)
        return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    byte = on ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

BOOL PackAscii(const std::string& text, std::uint8_t* output, int room)
{
    int written = 0;
    // Four six-bit codes make three bytes; "AB" gives codes 01 02 00 00 and bytes 04 20 00, and
    // the zero codes padding a short group unpack as '@'.
    for (std::size_t group = 0; group < text.size(); group += 4) {
        unsigned c[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < 4 && group + i < text.size(); ++i)
            c[i] = static_cast<unsigned char>(text[group + i]) & 0x3F;
        const std::uint8_t bytes[3] = {
            static_cast<std::uint8_t>((c[0] << 2) | (c[1] >> 4)),
            static_cast<std::uint8_t>((c[1] << 4) | (c[2] >> 2)),
            static_cast<std::uint8_t>((c[2] << 6) | c[3]),
        };
        for (std::uint8_t byte : bytes) {
            // Checked per byte, so on failure the bytes that fitted are already written.
            if (written >= room)
                return FALSE;
            output[written++] = byte;
        }
    }
    return TRUE;
}

QString UnpackAscii(const std::uint8_t* bytes, int length)
{
    QString text;
    // A trailing group shorter than three bytes is filled with zeros, so every group yields four
    // characters.
    for (int group = 0; group < length; group += 3) {
        unsigned b[3] = {0, 0, 0};
        for (int i = 0; i < 3 && group + i < length; ++i)
            b[i] = bytes[group + i];
        const unsigned codes[4] = {
            b[0] >> 2,
            ((b[0] & 0x03) << 4) | (b[1] >> 4),
            ((b[1] & 0x0F) << 2) | (b[2] >> 6),
            b[2] & 0x3F,
        };
        for (unsigned code : codes)
            text += QLatin1Char(static_cast<char>(code & 0x20 ? code : code | 0x40));
    }
    return text;
}

QString HexDump(const std::uint8_t* bytes, int length, char separator)
{
    static const char kDigits[] = "0123456789ABCDEF";
    QString text;
    // Two digits and one separator per byte: {0x0A, 0xFF} with ':' gives "0A:FF".
    text.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        text += QLatin1Char(kDigits[bytes[i] >> 4]);
        text += QLatin1Char(kDigits[bytes[i] & 0x0F]);
        if (separator)
            text += QLatin1Char(separator);
    }
    if (separator && !text.isEmpty())
        text.chop(1);
    return text;
}

void FindPasswordField(const CHartCommand& record, bool request, int& from, int& count)
{
    from = -1;
    count = 0;
    int offset = 0;
    for (const CHartField& field : record.fields) {
        // Offsets count only fields of the chosen direction, so they index the frame as
        // CopyRequestOut and CopyResponseIn lay it out, not the command's buffer.
        if (!(request ? field.inRequest : field.inResponse))
            continue;
        if (field.name == QLatin1String("Password")) {
            from = offset;
            count = field.size;
            return;
        }
        offset += field.size;
    }
}

QString MaskedHexDump(const std::uint8_t* bytes, int length, int maskFrom, int maskCount, int maskAlso)
{
    QStringList parts;
    parts.reserve(length);
    for (int i = 0; i < length; ++i) {
        // Bytes 0A 11 22 0B with maskFrom 1 and maskCount 2 give "0A ** ** 0B"; a negative
        // maskFrom masks no range, and maskAlso -1 no extra byte.
        if ((maskFrom >= 0 && i >= maskFrom && i < maskFrom + maskCount) || i == maskAlso)
            parts << QStringLiteral("**");
        else
            parts << HexDump(bytes + i, 1, 0);
    }
    return parts.join(QLatin1Char(' '));
}
