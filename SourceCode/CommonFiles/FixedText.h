#pragma once
// The order document's text fields are fixed-size, zero-terminated arrays of Windows-1252
// bytes; their widths are shared with the plug-ins. Every copy into a field is cut to the
// field's width minus the terminator, at a byte (= character) boundary.

#include <QString>
#include <cstring>
#include <string>
#include <string_view>

#include "TextCodec.h"

// The bytes of a field up to its terminator (or its whole width when it has none).
template <std::size_t N>
std::string_view FixedTextBytes(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

// Copies Windows-1252 bytes into a field, cut to N - 1 bytes; the rest of the field is zeroed.
template <std::size_t N>
void CopyFixedText(char (&field)[N], std::string_view bytes)
{
    const std::size_t length = bytes.size() < N - 1 ? bytes.size() : N - 1;
    std::memcpy(field, bytes.data(), length);
    std::memset(field + length, 0, N - length);
}

template <std::size_t N>
void CopyFixedText(char (&field)[N], const char* bytes)
{
    CopyFixedText(field, std::string_view(bytes ? bytes : ""));
}

// The field as text (widgets, database bindings, file names).
template <std::size_t N>
QString GetFixedText(const char (&field)[N])
{
    return FromCp1252(FixedTextBytes(field));
}

// Stores text in the field as Windows-1252 bytes, cut to N - 1 characters.
template <std::size_t N>
void SetFixedText(char (&field)[N], const QString& text)
{
    CopyFixedText(field, CutToWidth(text, N - 1));
}
