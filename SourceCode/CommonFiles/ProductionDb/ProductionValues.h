#pragma once
// How values travel between the order document and the production tables, the same on every
// database engine.
//
// Doubles are stored as they are: an order read back holds the numbers it was saved with
// (a factor of 1/24000, a density of 0.0000899). Values that are not finite numbers
// follow one rule on every engine: NaN is bound as NULL and a NULL reads back as NaN;
// +/-infinity are bound and read back as themselves. No order holds one: its writers refuse
// it before they write (COrderDocument::CheckStorable) and an order read so is refused.
//
// Texts are Windows-1252 bytes in the document and Unicode in the database; a text longer
// than its column is cut to the column's width before it is bound.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <string>
#include <string_view>

QVariant StoredDouble(double value);
double LoadedDouble(const QVariant& value);

// Whole seconds of the value's own date and time, written as "yyyy-MM-dd hh:mm:ss" (a text
// every engine converts into its date-and-time column without a time zone).
QVariant StoredDate(const QDateTime& value);
// The stored date and time as they stand, in UTC, whatever form the driver returns; an
// invalid QDateTime for NULL or an unreadable value.
QDateTime LoadedDate(const QVariant& value);

// Windows-1252 bytes as Unicode, cut to width characters (width 0: no limit). cut tells
// whether anything was removed.
QString StoredText(std::string_view bytes, int width, bool* cut = nullptr);
// Windows-1252 bytes without trailing blanks; NULL reads as an empty text.
std::string LoadedText(const QVariant& value);

int LoadedInt(const QVariant& value);
