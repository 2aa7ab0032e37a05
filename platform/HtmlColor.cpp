/*
 * Turns "#rrggbb" text into a COLORREF by stripping its surroundings, checking the length and
 * reading three hex pairs.
 */
#include "HtmlColor.h"

#include <cctype>

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

COLORREF ParseHtmlColor(std::string_view text)
{
    // Any mix of '#', spaces and tabs is dropped at the front, so " ##ff0000" parses, while "#fff"
    // leaves three characters and gives 0.
    while (!text.empty() && (text.front() == '#' || text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.size() != 6)
        return 0;
    BYTE parts[3];
    for (int i = 0; i < 3; ++i) {
        const char high = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2 * i])));
        const char low = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2 * i + 1])));
        // "FF8000" gives 255, 128 and 0, each as high*16+low after lowering the case.
        parts[i] = static_cast<BYTE>(HexDigitValue(high) * 16 + HexDigitValue(low));
    }
    return RGB(parts[0], parts[1], parts[2]);
}
