/*
 * Builds the serial number from the order fields, and checks a typed number against what the
 * order's fixed-size field and Windows-1252 text can hold. CheckSerialNumber reports one fault,
 * the first in a fixed order, and SerialNumberFaultText turns it into the string-table message.
 */
#include "SerialNumber.h"

#include "CommonFilesStringIds.h"
#include "OrderRecords.h"
#include "ResourceStrings.h"
#include "TextCodec.h"

namespace {

constexpr int kPositionDigits = 3;
// One character less than the size in bytes of the order's SerialNo field.
constexpr qsizetype kSerialNumberWidth = sizeof(OrderHeader::SerialNo) - 1;

} // namespace

QString PadPositionNumber(const QString& positionNo)
{
    // rightJustified pads but never truncates: "7" becomes "007", while "1234" stays as it is.
    return positionNo.rightJustified(kPositionDigits, QLatin1Char('0'));
}

QString ComposeSerialNumber(const QString& comissionNo, const QString& positionNo, const QString& subPositionNo,
                            const QString& revisionIndex)
{
    return subPositionNo + comissionNo + PadPositionNumber(positionNo) + revisionIndex;
}

SerialNumberFault CheckSerialNumber(const QString& serialNo)
{
    // Checks run in order and the first fault wins: empty, blank at an end, characters lost in a
    // round trip through Windows-1252, then length. The length is checked only after the encoding
    // check, when every character stands for one byte.
    if (serialNo.isEmpty())
        return SerialNumberFault::Empty;
    if (serialNo.front().isSpace() || serialNo.back().isSpace())
        return SerialNumberFault::OuterBlank;
    if (FromCp1252(ToCp1252(serialNo)) != serialNo)
        return SerialNumberFault::ForeignCharacter;
    if (serialNo.size() > kSerialNumberWidth)
        return SerialNumberFault::TooLong;
    return SerialNumberFault::None;
}

QString SerialNumberFaultText(SerialNumberFault fault, const QString& serialNo)
{
    switch (fault) {
    case SerialNumberFault::None:
        return {};
    case SerialNumberFault::Empty:
        return LoadResString(IDS_SERIAL_EMPTY);
    case SerialNumberFault::OuterBlank:
        return LoadResString(IDS_SERIAL_OUTER_BLANK).arg(serialNo);
    case SerialNumberFault::ForeignCharacter:
        return LoadResString(IDS_SERIAL_FOREIGN_CHARACTER).arg(serialNo);
    case SerialNumberFault::TooLong:
        // The message receives both the number and the maximum width.
        return LoadResString(IDS_SERIAL_TOO_LONG).arg(serialNo, QString::number(kSerialNumberWidth));
    }
    return {};
}
