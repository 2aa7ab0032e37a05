#pragma once
// One HART command as a driver description declares it: typed fields over one data
// buffer, response codes, and the error of its last execution. Field values are read and
// written by field name; a name may carry a selector (".Byte1", ".Bit3", ".Byte1Bit3").

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "WinTypes.h"

enum HartFieldType : std::uint8_t {
    HART_TYPE_NONE = 0,
    HART_TYPE_INT8 = 1,
    HART_TYPE_INT16 = 2,
    HART_TYPE_REV_INT16 = 3,
    HART_TYPE_INT24 = 4,
    HART_TYPE_INT32 = 5,
    HART_TYPE_REV_INT32 = 6,
    HART_TYPE_ASCII = 7,
    HART_TYPE_PACKED_ASCII = 8,
    HART_TYPE_IEEE754 = 9,
    HART_TYPE_DATE = 10,
};

// The type named by a description's "type" text (already upper case), HART_TYPE_NONE when unknown.
HartFieldType HartFieldTypeFromText(const std::string& text);
// Bytes of a type when the description gives no size; 0 for the text types and no type.
std::uint8_t DefaultFieldSize(HartFieldType type);

struct CHartField
{
    std::uint8_t type = HART_TYPE_NONE;
    QString name;
    std::uint8_t size = 0;
    BOOL inRequest = FALSE;
    BOOL inResponse = FALSE;
};

enum HartResponseLevel : std::uint8_t {
    HART_RESPONSE_SUCCESS = 1,
    HART_RESPONSE_WARNING = 2,
    HART_RESPONSE_ERROR = 3,
};

struct HartResponse
{
    std::uint8_t level = HART_RESPONSE_ERROR;
    QString text; // message key
};

class CHartCommand
{
public:
    CHartCommand();
    CHartCommand(const CHartCommand& other);
    CHartCommand& operator=(const CHartCommand& other);
    ~CHartCommand() = default;

    void Reset();
    void ClearError();
    void FreeBuffer();
    void ClearData();
    // Sums the sizes from the field list and allocates a zeroed buffer.
    void AllocateBuffer();
    int GetResponseSize() const { return responseSize; }
    int GetRequestSize() const { return requestSize; }
    int GetTotalSize() const { return totalSize; }
    const std::uint8_t* Data() const { return m_hasBuffer ? m_data.data() : nullptr; }

    BOOL GetFieldInfo(const QString& name, CHartField& field, std::uint8_t typeFilter = HART_TYPE_NONE) const;
    BOOL GetFieldData(const QString& name, const std::uint8_t*& pointer, int& size,
                      std::uint8_t typeFilter = HART_TYPE_NONE);
    // Copies at most the accessed size (one byte with a selector); a bit selector sets or
    // clears the bit after the first given byte.
    BOOL SetFieldData(const QString& name, const std::uint8_t* bytes, int size,
                      std::uint8_t typeFilter = HART_TYPE_NONE);

    // room: in, the space in the frame buffer; out, the bytes copied.
    BOOL CopyRequestOut(std::uint8_t* frame, int& room) const;
    BOOL CopyResponseIn(const std::uint8_t* bytes, int length);

    // Getters and setters need the field's type and exactly the accessed size of their type.
    BOOL GetInt8(const QString& name, std::uint8_t& value);
    BOOL SetInt8(const QString& name, std::uint8_t value);
    BOOL GetInt16(const QString& name, std::uint16_t& value);
    BOOL SetInt16(const QString& name, std::uint16_t value);
    BOOL GetRevInt16(const QString& name, std::uint16_t& value);
    BOOL SetRevInt16(const QString& name, std::uint16_t value);
    BOOL GetInt24Bytes(const QString& name, std::uint8_t bytes[3]);
    BOOL SetInt24Bytes(const QString& name, const std::uint8_t bytes[3]);
    BOOL GetInt24(const QString& name, int& value);
    BOOL SetInt24(const QString& name, int value);
    BOOL GetInt32(const QString& name, std::int32_t& value);
    BOOL SetInt32(const QString& name, std::int32_t value);
    BOOL GetRevInt32(const QString& name, std::int32_t& value);
    BOOL SetRevInt32(const QString& name, std::int32_t value);
    BOOL GetFloat(const QString& name, float& value);
    BOOL SetFloat(const QString& name, float value);
    BOOL GetString(const QString& name, QString& value);
    // Fails for a character without a Windows-1252 byte.
    BOOL SetString(const QString& name, const QString& value);
    BOOL GetPackedString(const QString& name, QString& value);
    // Lower-case letters go upper case; characters outside packed ASCII (0x20 to 0x5F), and
    // any outside ASCII, fail.
    BOOL SetPackedString(const QString& name, const QString& value);
    BOOL GetDate(const QString& name, std::uint8_t& day, std::uint8_t& month, std::uint8_t& year);
    BOOL SetDate(const QString& name, std::uint8_t day, std::uint8_t month, std::uint8_t year);

    // Numbers with the decimal separator of the program language. A number field takes only
    // a text that is wholly a number in that form and fits the field; else FALSE, nothing set.
    BOOL GetValueText(const QString& name, QString& text);
    BOOL SetValueText(const QString& name, const QString& text);

    std::uint8_t number = 0;
    QString description;
    std::uint8_t minAccessLevel = 0;
    std::vector<CHartField> fields;
    std::map<int, HartResponse> responses;
    BOOL errorFlag = FALSE;
    QString errorText;
    BOOL abortOnFailure = FALSE;
    int executionPriority = 100;
    std::uint8_t bitScratch = 0;

private:
    struct Access
    {
        int offset = 0;
        int size = 0;
        int bit = -1; // the selected bit, or -1
        std::uint8_t type = HART_TYPE_NONE;
    };
    std::optional<Access> Locate(const QString& name, std::uint8_t typeFilter) const;
    // The accessed bytes when the field has the type and the accessed size is exactly size.
    const std::uint8_t* GetExact(const QString& name, std::uint8_t type, int size);
    BOOL SetExact(const QString& name, std::uint8_t type, const std::uint8_t* bytes, int size);

    std::vector<std::uint8_t> m_data;
    bool m_hasBuffer = false;
    int totalSize = 0;
    int requestSize = 0;
    int responseSize = 0;
};

BOOL IsBitSet(int bit, std::uint8_t byte);
void SetBit(int bit, std::uint8_t& byte, BOOL on);
// Only the low six bits of each character are packed; false when a byte would not fit room.
BOOL PackAscii(const std::string& text, std::uint8_t* output, int room);
QString UnpackAscii(const std::uint8_t* bytes, int length);
// "%02X" per byte, each followed by the separator (0: none); one trailing separator is removed.
QString HexDump(const std::uint8_t* bytes, int length, char separator);
// Where the "Password" field (the access code of a device login) lies in the request data,
// or in the answer data: from -1 and count 0 when the command has none.
void FindPasswordField(const CHartCommand& record, bool request, int& from, int& count);
// HexDump with a blank separator, the maskCount bytes from maskFrom and the byte at maskAlso
// written as "**", so that no access code is shown.
QString MaskedHexDump(const std::uint8_t* bytes, int length, int maskFrom, int maskCount, int maskAlso = -1);
