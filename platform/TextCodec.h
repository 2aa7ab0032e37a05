#pragma once
// The suite's files are single-byte Windows-1252 text; convert only at the boundaries
// (widgets, database bindings, file names).

#include <QString>
#include <string>
#include <string_view>

QString FromCp1252(std::string_view bytes);
// Characters without a Windows-1252 byte become "?".
std::string ToCp1252(const QString& text);
// Whether every character of the text has a Windows-1252 byte, so that it reads back unchanged.
bool FitsCp1252(const QString& text);
// Cuts Windows-1252 text to at most maxBytes bytes (one byte per character).
std::string CutToWidth(const QString& text, std::size_t maxBytes);
