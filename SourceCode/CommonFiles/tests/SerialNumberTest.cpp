/*
 * Checks how serial numbers are composed and which typed numbers are refused. A serial is the
 * year, the commission number as given, the position padded to three digits and the revision: "4",
 * "123456", "007" and "0" give "41234560070". The check names a fault for empty, blank-edged,
 * overlong numbers and those with characters outside Windows-1252, and every fault text must
 * contain the number as typed with no unfilled place left in it.
 */
#include <gtest/gtest.h>

#include "CommonFilesStrings.h"
#include "SerialNumber.h"

namespace {

TEST(SerialNumberTest, ComposesYearCommissionPaddedPositionAndRevision)
{
    const struct
    {
        const char* label;
        const char* comission;
        const char* position;
        const char* year;
        const char* revision;
        const char* serial;
    } cases[] = {
        {"the order data example", "123456", "7", "4", "0", "41234560070"},
        {"a position of three digits stays", "123456", "123", "4", "0", "41234561230"},
        {"an empty position becomes 000", "123456", "", "4", "0", "41234560000"},
        {"the commission number is not padded", "12", "7", "4", "0", "4120070"},
        {"a new order before a commission number", "", "001", "6", "0", "60010"},
    };
    // Tags a failing row with its label.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ComposeSerialNumber(row.comission, row.position, row.year, row.revision), row.serial);
    }
    // Padding only lengthens: a position of four digits stays as it is.
    EXPECT_EQ(PadPositionNumber(""), "000");
    EXPECT_EQ(PadPositionNumber("1234"), "1234");
}

// The production database and the order page refuse the same numbers: those it would
// store otherwise than typed, so that a save never overwrites another order's key.
TEST(SerialNumberTest, RefusesNumbersTheDatabaseWouldStoreDifferently)
{
    // The fault texts come from the registered strings, so they must be registered before use.
    RegisterCommonFilesStrings();
    const struct
    {
        QString serial;
        SerialNumberFault fault;
    } cases[] = {
        {"41234560070", SerialNumberFault::None},
        {"D", SerialNumberFault::None},
        {QString::fromUtf8("Ä-ß-€"), SerialNumberFault::None}, // Windows-1252 holds them
        {"", SerialNumberFault::Empty},
        {"D ", SerialNumberFault::OuterBlank},
        {" D", SerialNumberFault::OuterBlank},
        {"D\t", SerialNumberFault::OuterBlank},
        {QString::fromUtf8("Ж-1"), SerialNumberFault::ForeignCharacter},
        {QString::fromUtf8("Д-1"), SerialNumberFault::ForeignCharacter},
        {QString::fromUtf8("1-\U0001F600"), SerialNumberFault::ForeignCharacter},
        {QString(63, '1'), SerialNumberFault::None},
        {QString(64, '1'), SerialNumberFault::TooLong},
    };
    // Each row must give its fault, a text only when there is a fault, and no place marker left
    // unfilled.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.serial.toStdString());
        EXPECT_EQ(CheckSerialNumber(row.serial), row.fault);
        const QString text = SerialNumberFaultText(row.fault, row.serial);
        EXPECT_EQ(text.isEmpty(), row.fault == SerialNumberFault::None);
        EXPECT_FALSE(text.contains("%1"));
    }
    // The German text quotes the number.
    EXPECT_EQ(SerialNumberFaultText(SerialNumberFault::ForeignCharacter, QString::fromUtf8("Ж-1")),
              QString::fromUtf8("Die Seriennummer \"Ж-1\" enthält Zeichen, die die Datenbank nicht speichern kann."));
    // A typed number that looks like a place of the text is shown as typed.
    const QString placeLike = QStringLiteral("%2") + QString(62, '1');
    // "%2" plus 62 digits is 64 characters long, so it is too long; the "%2" must appear literally
    // in the text rather than being treated as a place to fill.
    EXPECT_TRUE(SerialNumberFaultText(SerialNumberFault::TooLong, placeLike).contains("\"" + placeLike + "\""));
}

} // namespace
