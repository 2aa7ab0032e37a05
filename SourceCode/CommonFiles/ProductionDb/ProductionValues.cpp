/*
 * Converts single values between the order document's forms and what the SQL driver binds and
 * returns, so every engine stores and reads them alike. Each Stored* function makes a bind value
 * and its Loaded* partner turns the driver's value back: NaN becomes a NULL typed as double, dates
 * become fixed "yyyy-MM-dd hh:mm:ss" texts read back in UTC, Windows-1252 bytes become Unicode cut
 * to a column width, and NULL integers read as 0.
 */
#include "ProductionValues.h"

#include <cmath>
#include <limits>

#include "NumberText.h"
#include "TextCodec.h"

QVariant StoredDouble(double value)
{
    // NaN is bound as a NULL of type double; LoadedDouble turns that NULL back into NaN.
    if (std::isnan(value))
        return QVariant(QMetaType(QMetaType::Double));
    return value;
}

double LoadedDouble(const QVariant& value)
{
    if (value.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    // A number delivered as text is parsed here. The special words match without regard to case,
    // so "-INF" gives -infinity. Any other text goes through ParseDouble, and an unreadable one
    // gives NaN.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare("Infinity", Qt::CaseInsensitive) == 0 || text.compare("inf", Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::infinity();
        if (text.compare("-Infinity", Qt::CaseInsensitive) == 0 || text.compare("-inf", Qt::CaseInsensitive) == 0)
            return -std::numeric_limits<double>::infinity();
        if (text.compare("NaN", Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return ParseDouble(text.toStdString()).value_or(std::numeric_limits<double>::quiet_NaN());
    }
    return value.toDouble();
}

QVariant StoredDate(const QDateTime& value)
{
    // An invalid date binds a NULL typed as text, the same type the valid case binds.
    if (!value.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    // Only whole seconds are kept: 08:30:15.789 is stored as "08:30:15".
    return value.toString("yyyy-MM-dd hh:mm:ss");
}

QDateTime LoadedDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    // The fields as stored, held in UTC: no local time zone can refuse or move them.
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime stored = value.toDateTime();
        return QDateTime(stored.date(), stored.time(), Qt::UTC);
    }
    // For the text form, "2026-03-29T02:30:15.5" becomes "2026-03-29 02:30:15.5"; left(10) gives
    // the date and mid(11, 8) gives "02:30:15". A missing time gives midnight, and an unreadable
    // date gives an invalid QDateTime.
    QString text = value.toString().trimmed();
    text.replace('T', ' ');
    const QDate date = QDate::fromString(text.left(10), "yyyy-MM-dd");
    const QTime time = QTime::fromString(text.mid(11, 8), "hh:mm:ss");
    return date.isValid() ? QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC) : QDateTime();
}

QString StoredText(std::string_view bytes, int width, bool* cut)
{
    // The document's text ends at its first NUL, and bytes after it are ignored.
    const std::size_t end = bytes.find('\0');
    if (end != std::string_view::npos)
        bytes = bytes.substr(0, end);
    // Windows-1252 has one byte per character, so width counts bytes. For example, 511 bytes with
    // width 255 keep the first 255.
    const bool tooLong = width > 0 && bytes.size() > static_cast<std::size_t>(width);
    if (cut)
        *cut = tooLong;
    return FromCp1252(tooLong ? bytes.substr(0, static_cast<std::size_t>(width)) : bytes);
}

std::string LoadedText(const QVariant& value)
{
    std::string text = ToCp1252(value.toString());
    // Only spaces are dropped, not tabs; a blank-padded CHAR value reads back as its text.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

int LoadedInt(const QVariant& value)
{
    return value.isNull() ? 0 : value.toInt();
}
