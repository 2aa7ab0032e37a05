#pragma once
// Locale-independent number texts. Files, SQL and command texts always use "."; the
// screen chooses its separator from the program language. The process-wide C locale is
// never switched for this.

#include <optional>
#include <string>
#include <string_view>

// printf "%.<decimals>f" with "." whatever the process locale.
std::string FormatFixed(double value, int decimals);
// Shortest text that reads back as the same double, with ".".
std::string FormatRoundTrip(double value);
// Replaces the "." of a number text with the given separator.
std::string WithDecimalSeparator(std::string text, char separator);

// Reads a whole number text with "." (leading and trailing blanks allowed; "," is
// accepted as the separator too, since users type it).
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);
// Like atof/atoi in the C locale: the leading number of the text ("." only), 0 when
// there is none.
double LeadingDouble(std::string_view text);
long long LeadingInteger(std::string_view text);
// LeadingInteger cut to the range of an int, as atoi gives it.
int LeadingInt(std::string_view text);

// Qt switches LC_NUMERIC to the user's locale when an application object is created;
// the C library's number reading (TinyXML's among them) must keep ".".
void ResetNumericLocale();
