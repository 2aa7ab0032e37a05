/*
 * Formats doubles with std::to_chars, independent of the process locale. Numbers are parsed
 * through two helpers that report how many characters they took. The Parse functions demand the
 * whole trimmed text, while the Leading functions take any prefix and give 0 when there is none.
 */
#include "NumberText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

std::string FormatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string FormatRoundTrip(double value)
{
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back to the same double, so
    // 0.1 gives "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string WithDecimalSeparator(std::string text, char separator)
{
    // Every '.' is replaced, not only the first: "1.5" with ',' becomes "1,5".
    if (separator != '.')
        for (char& c : text)
            if (c == '.')
                c = separator;
    return text;
}

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// from_chars takes no leading "+" and only "."; returns the parsed length, 0 for none.
std::size_t ParseLeadingDouble(std::string_view text, double* value, bool acceptComma)
{
    // strtod under a C locale object: atof's grammar, never the process locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string copy(text);
    // Commas become points first, so "1,5" parses as 1.5; only ParseDouble asks for this.
    if (acceptComma)
        for (char& c : copy)
            if (c == ',')
                c = '.';
    char* end = nullptr;
    const double parsed = strtod_l(copy.c_str(), &end, cLocale);
    if (end == copy.c_str())
        return 0;
    *value = parsed;
    // The length consumed: "12.5abc" gives 4 and the value 12.5.
    return static_cast<std::size_t>(end - copy.c_str());
}

// A sign, then digits, as strtoll reads them: beyond the range of long long the value is cut
// to it and *overflow tells so. Returns the parsed length, 0 for none.
std::size_t ParseLeadingInteger(std::string_view text, long long* value, bool* overflow = nullptr)
{
    std::size_t offset = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        offset = 1;
    }
    // A digit must follow the one sign: from_chars would read "--5" as -5.
    if (offset >= text.size() || !std::isdigit(static_cast<unsigned char>(text[offset])))
        return 0;
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(text.data() + offset, text.data() + text.size(), magnitude);
    // The negative limit is 9223372036854775808, one more than LLONG_MAX, so
    // "-9223372036854775808" fits while "9223372036854775808" is cut to LLONG_MAX with overflow
    // set.
    const unsigned long long limit = negative ? 0ULL - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
    const bool tooLarge = result.ec == std::errc::result_out_of_range || magnitude > limit;
    if (overflow)
        *overflow = tooLarge;
    if (tooLarge)
        *value = negative ? LLONG_MIN : LLONG_MAX;
    else
        *value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
    // The length includes the sign.
    return static_cast<std::size_t>(result.ptr - text.data());
}

} // namespace

std::optional<double> ParseDouble(std::string_view text)
{
    text = Trim(text);
    double value = 0.0;
    // The whole trimmed text must be consumed: "1.5 x" gives nullopt.
    if (text.empty() || ParseLeadingDouble(text, &value, true) != text.size())
        return std::nullopt;
    return value;
}

std::optional<long long> ParseInteger(std::string_view text)
{
    text = Trim(text);
    long long value = 0;
    bool overflow = false;
    // An out-of-range value is refused here, where LeadingInteger would cut it to the range
    // instead.
    if (text.empty() || ParseLeadingInteger(text, &value, &overflow) != text.size() || overflow)
        return std::nullopt;
    return value;
}

double LeadingDouble(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    double value = 0.0;
    // Commas are not accepted here: "1,5" gives 1.
    return ParseLeadingDouble(text, &value, false) ? value : 0.0;
}

long long LeadingInteger(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    long long value = 0;
    // No overflow flag is asked for, so an out-of-range value comes back cut to LLONG_MIN or
    // LLONG_MAX.
    return ParseLeadingInteger(text, &value) ? value : 0;
}

void ResetNumericLocale()
{
    // This sets the numeric locale for the whole process; the parsers above use their own C locale
    // and do not depend on it.
    std::setlocale(LC_NUMERIC, "C");
}

int LeadingInt(std::string_view text)
{
    const long long value = LeadingInteger(text);
    // The value is cut to the range twice: "3000000000" gives INT_MAX, and "99999999999999999999"
    // first becomes LLONG_MAX and then INT_MAX.
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}
