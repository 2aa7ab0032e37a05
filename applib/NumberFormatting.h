#pragma once
// Numbers as the user interface shows them.

#include <QString>
#include <optional>

// The language whose decimal separator the screen shows: "de" (",") or "en" (".").
// Set by the application base when the program language changes; the process-wide C
// locale is never switched.
void SetDisplayLanguage(const QString& languageCode);
QString DisplayLanguage();
char DecimalSeparatorOf(const QString& languageCode);

// "NaN", "INF", "-INF", otherwise "%0.6f" with trailing zeros removed down to one decimal.
QString FormatDouble(double value);
QString FormatDouble(double value, char decimalSeparator);

// "%.<decimals>f" with the screen's (or the given) decimal separator.
QString FormatFixedForScreen(double value, int decimals);
QString FormatFixedForScreen(double value, int decimals, char decimalSeparator);
// The leading number of a text typed on the screen, with "," or "." as the separator; 0 when
// there is none.
double ReadScreenNumber(const QString& text);
// The number a field holds when its whole text (blanks around it allowed) is one in the
// screen's format: a sign, digits with at most one decimal separator of the screen's (or the
// given) language, an exponent. Empty text, the other separator, trailing text, NaN and
// numbers beyond the range of a double are none.
std::optional<double> ParseScreenNumber(const QString& text);
std::optional<double> ParseScreenNumber(const QString& text, char decimalSeparator);
// The same for a whole number: a sign and digits only.
std::optional<long long> ParseScreenInteger(const QString& text);

// A number as an edit field exchanges it: "%.15g" (no trailing zeros) with the screen's
// decimal separator.
QString FormatDoubleField(double value);

// Rounds to a number of significant digits; halves round away from zero. A step given
// receives one unit of the last kept digit (1 for 123.4 to 3 digits; 0 where nothing was
// rounded: 0, NaN, infinities).
double RoundSignificant(double value, int digits, double* step = nullptr);
