/*
 * Converts between Windows-1252 bytes and QString one byte per character: bytes outside 0x80–0x9F
 * are their own code points, and those inside go through a 32-entry table. Encoding reverses that
 * table by search, and the fit check and the width cut both build on the encoder.
 */
#include "TextCodec.h"

#include <array>

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Identity for ASCII and for units 0xA0–0xFF; otherwise a linear search of the table gives 0x80
// plus the index, and zero entries never match.
char ToByte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == unit && unit != 0)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QString FromCp1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F) {
            const char16_t unit = kHighControls[byte - 0x80];
            // Undefined bytes map to the C1 control of the same value, as Windows does.
            text.append(QChar(unit != 0 ? unit : static_cast<char16_t>(byte)));
        } else {
            text.append(QChar(static_cast<char16_t>(byte)));
        }
    }
    return text;
}

std::string ToCp1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair is one character outside the code page, so it becomes a single '?' and
        // both units are consumed.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.push_back('?');
            ++i;
            continue;
        }
        const char16_t unit = ch.unicode();
        if (unit >= 0x80 && unit <= 0x9F) {
            bytes.push_back(static_cast<char>(unit)); // an undefined byte read back as itself
            continue;
        }
        bytes.push_back(ToByte(unit));
    }
    return bytes;
}

bool FitsCp1252(const QString& text)
{
    // True only when the round trip gives back the same text, so a C1 control fits only where the
    // table leaves its byte undefined.
    return FromCp1252(ToCp1252(text)) == text;
}

std::string CutToWidth(const QString& text, std::size_t maxBytes)
{
    std::string bytes = ToCp1252(text);
    // Each byte stands for one character, so cutting never splits one.
    if (bytes.size() > maxBytes)
        bytes.resize(maxBytes);
    return bytes;
}
