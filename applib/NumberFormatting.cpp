/*
 * Converts between doubles and screen text using a process-wide display language whose only effect
 * is the decimal separator: "de" gives a comma and any other code a point. Formatting uses the
 * fixed-point text helpers and then swaps in the separator. Parsing first checks the shape of the
 * whole text, then turns the separator back into a point before converting.
 */
#include "NumberFormatting.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "NumberText.h"

namespace {
// Until SetDisplayLanguage runs, the screen uses the comma.
QString g_displayLanguage = QStringLiteral("de");
}

void SetDisplayLanguage(const QString& languageCode)
{
    g_displayLanguage = languageCode;
}

QString DisplayLanguage()
{
    return g_displayLanguage;
}

char DecimalSeparatorOf(const QString& languageCode)
{
    return languageCode == QLatin1String("de") ? ',' : '.';
}

QString FormatFixedForScreen(double value, int decimals)
{
    return FormatFixedForScreen(value, decimals, DecimalSeparatorOf(g_displayLanguage));
}

QString FormatFixedForScreen(double value, int decimals, char decimalSeparator)
{
    return QString::fromStdString(WithDecimalSeparator(FormatFixed(value, decimals), decimalSeparator));
}

double ReadScreenNumber(const QString& text)
{
    QString number = text;
    // Either separator is read here, whatever the display language is.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    return LeadingDouble(number.toStdString());
}

std::optional<double> ParseScreenNumber(const QString& text)
{
    return ParseScreenNumber(text, DecimalSeparatorOf(g_displayLanguage));
}

std::optional<double> ParseScreenNumber(const QString& text, char decimalSeparator)
{
    const QString number = text.trimmed();
    qsizetype at = 0;
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < number.size() && number.at(at).isDigit() && number.at(at).unicode() < 128)
            ++at;
        return at - from;
    };
    const auto sign = [&] {
        if (at < number.size() && (number.at(at) == QLatin1Char('+') || number.at(at) == QLatin1Char('-')))
            ++at;
    };
    sign();
    // Digits before and after the separator are counted together, so "5" and ",5" pass but a lone
    // sign or a lone separator does not.
    qsizetype mantissa = digits();
    if (at < number.size() && number.at(at) == QLatin1Char(decimalSeparator)) {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (at < number.size() && (number.at(at) == QLatin1Char('e') || number.at(at) == QLatin1Char('E'))) {
        ++at;
        sign();
        if (digits() == 0)
            return std::nullopt;
    }
    // Anything left over rejects the text. With ',' as the separator, "1.5" stops at the point and
    // fails, while "1,5e3" passes, becomes "1.5e3" and gives 1500.
    if (at != number.size())
        return std::nullopt;
    QString plain = number;
    plain.replace(QLatin1Char(decimalSeparator), QLatin1Char('.'));
    const std::optional<double> value = ParseDouble(plain.toStdString());
    // Infinite results are refused as well as failed conversions.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<long long> ParseScreenInteger(const QString& text)
{
    const QString number = text.trimmed();
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        // A sign is allowed only as the first character; whatever passes this check goes on to
        // ParseInteger.
        const bool isSign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        if (!isSign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    return ParseInteger(number.toStdString());
}

QString FormatDouble(double value)
{
    return FormatDouble(value, DecimalSeparatorOf(g_displayLanguage));
}

QString FormatDouble(double value, char decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    std::string text = WithDecimalSeparator(FormatFixed(value, 6), decimalSeparator);
    // Example: 2.5 gives "2.500000" and then "2.5"; 3 gives "3." after stripping, and the missing
    // digit is put back to make "3.0".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back())))
        text.push_back('0');
    return QString::fromLatin1(text.c_str());
}

double RoundSignificant(double value, int digits, double* step)
{
    if (step)
        *step = 0.0;
    if (value == 0.0)
        return 0.0;
    if (!std::isfinite(value))
        return value;
    const double sign = value < 0 ? -1.0 : 1.0;
    double magnitude = std::fabs(value);

    // limit is 10 to the power digits-1; the loops scale the magnitude into [limit, 10*limit] and
    // count the powers of ten in exponent.
    double limit = 1.0;
    for (int i = 1; i <= digits - 1; ++i)
        limit *= 10.0;

    int exponent = 0;
    while (magnitude < limit) {
        magnitude *= 10.0;
        ++exponent;
    }
    while (10.0 * limit < magnitude) {
        magnitude /= 10.0;
        --exponent;
    }

    // Adding just over a half before truncating makes halves round up in magnitude.
    const double integerPart = std::trunc(magnitude + 0.5000000000001);

    // Example: 0.012345 to 3 digits scales to 123.45 with exponent 4, keeps 123, and the factor
    // 0.0001 gives 0.0123, which is also the step.
    double factor = 1.0;
    for (; exponent < 0; ++exponent)
        factor *= 10.0;
    for (; exponent > 0; --exponent)
        factor /= 10.0;
    if (step)
        *step = factor;
    return integerPart * factor * sign;
}

QString FormatDoubleField(double value)
{
    // Only the point is replaced; an exponent such as "1e+20" passes unchanged.
    return QString::number(value, 'g', 15)
        .replace(QLatin1Char('.'), QLatin1Char(DecimalSeparatorOf(DisplayLanguage())));
}
