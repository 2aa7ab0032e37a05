#pragma once
// The device's serial number, the key of the production database: composed from four
// fields of the order data, and checked before it is kept, because the production
// database must store exactly what the order holds (a key stored otherwise would silently
// overwrite another order).

#include <QString>

// The position number padded with "0" in front to at least three characters.
QString PadPositionNumber(const QString& positionNo);
// Year code (sub-position), commission number, padded position number and revision
// index, joined without separators: 4, 123456, 7, 0 give "41234560070".
QString ComposeSerialNumber(const QString& comissionNo, const QString& positionNo, const QString& subPositionNo,
                            const QString& revisionIndex);

enum class SerialNumberFault {
    None,
    Empty,
    // Blanks at either end are lost when the number is stored and read back.
    OuterBlank,
    // A character that Windows-1252 (the order's and the database's text) cannot hold.
    ForeignCharacter,
    // Longer than the order's serial number field.
    TooLong,
};

// Whether the production database would store the serial number as it is typed.
SerialNumberFault CheckSerialNumber(const QString& serialNo);
// The text that tells the user what is wrong (string table); empty for None.
QString SerialNumberFaultText(SerialNumberFault fault, const QString& serialNo);
