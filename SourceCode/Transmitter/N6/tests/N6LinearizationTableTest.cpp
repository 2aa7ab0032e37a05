// The conversions of the linearisation table between the screen and the device.

#include <gtest/gtest.h>

#include "N6LinearizationTable.h"
#include "NumberFormatting.h"

namespace {

using n6::CLinearizationTable;

// Every case expects German number text, with a comma as the decimal separator, so each test
// switches the display language to German and puts the one it found back afterwards.
class N6LinearizationTableTest : public testing::Test
{
protected:
    // The language is saved before it is changed, so TearDown can restore it and later tests do
    // not run in German.
    void SetUp() override
    {
        m_language = DisplayLanguage();
        SetDisplayLanguage(QStringLiteral("de"));
    }
    void TearDown() override { SetDisplayLanguage(m_language); }
    QString m_language;
};

// The expected currents fit 4 + 16 × flow / full scale, shown to two decimals: 25 of 50 gives 4 +
// 8 = 12,00, and 33,3 of 100 gives 9,328, shown as 9,33. An empty, zero, negative or NaN full
// scale, or an empty or negative flow, yields an empty text.
TEST_F(N6LinearizationTableTest, NominalCurrent)
{
    const struct
    {
        const char* fullScale;
        const char* flow;
        const char* current;
    } cases[] = {
        {"50", "25", "12,00"}, {"50", "0", "4,00"}, {"50,0", "50", "20,00"}, {"100", "33,3", "9,33"}, {"", "25", ""},
        {"0", "25", ""},       {"-5", "25", ""},    {"50", "", ""},          {"50", "-1", ""},        {"nan", "25", ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(
            CLinearizationTable::NominalCurrent(QString::fromLatin1(row.fullScale), QString::fromLatin1(row.flow)),
            QString::fromLatin1(row.current))
            << row.fullScale << " " << row.flow;
}

// Flow goes out as a percent of full scale (25 of 50 gives 50,0), and current as a percent of the
// 4 to 20 mA span. For example, 4,123456 is first cut to 4,1235, and 0,1235 / 16 × 100 = 0,7719.
TEST_F(N6LinearizationTableTest, DisplayToDevice)
{
    const struct
    {
        const char* fullScale;
        const char* flow;
        const char* current;
        const char* x;
        const char* y;
    } cases[] = {
        {"50", "25", "12,00", "50,0", "50,0"},
        {"100", "0", "4", "0,0", "0,0"},
        {"100", "100", "20", "100,0", "100,0"},
        // Five significant digits for Q, the current to five and its percent to four.
        {"3", "1", "4,123456", "33,333", "0,7719"},
        // An emptied cell is an unused point.
        {"50", "", "", "-1,0", "-1,0"},
        // What cannot be converted goes out as nothing (""): a flow without a full scale, a
        // text that is no number in the screen's format, a point below the table.
        {"", "25", "12", "", "50,0"},
        {"0", "25", "12", "", "50,0"},
        {"-5", "25", "12", "", "50,0"},
        {"NaN", "25", "12", "", "50,0"},
        {"50", "-3", "3,9", "", ""},
        {"50", "12.5", "10.5", "", ""},
        {"50", "zwei", "12abc", "", ""},
        {"50", "1e999", "1e999", "", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.fullScale) + " " + row.flow + " " + row.current);
        // A conversion that gives no value is compared as an empty text. An emptied flow cell
        // still gives the text -1,0, so it is a value, not a failed conversion.
        EXPECT_EQ(CLinearizationTable::FlowToDevice(QString::fromLatin1(row.flow), QString::fromLatin1(row.fullScale))
                      .value_or(QString()),
                  QString::fromLatin1(row.x));
        EXPECT_EQ(CLinearizationTable::CurrentToDevice(QString::fromUtf8(row.current)).value_or(QString()),
                  QString::fromLatin1(row.y));
    }
}

// This is the reverse path: device texts use a dot. Percent 50 of full scale 50 gives flow 25,0,
// and y 0,7688 gives 4 + 0,123 = 4,123 mA.
TEST_F(N6LinearizationTableTest, DeviceToDisplay)
{
    const struct
    {
        const char* fullScale;
        const char* x;
        const char* y;
        const char* flow;
        const char* current;
    } cases[] = {
        {"50", "50", "50", "25,0", "12,0"},
        {"100", "0", "0", "0,0", "4,0"},
        {"3", "33.333", "0.7688", "0,99999", "4,123"},
        // A point whose x is -1 shows nothing, whatever its y; also at full scale 0.
        {"50", "-1", "50", "", ""},
        {"0", "-1", "50", "", ""},
        {"50", "", "50", "", ""},
        {"50", "20", "", "10,0", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.x);
        const CLinearizationTable::DisplayRow shown = CLinearizationTable::FromDevice(
            QString::fromLatin1(row.x), QString::fromLatin1(row.y), QString::fromLatin1(row.fullScale));
        EXPECT_EQ(shown.flow, QString::fromLatin1(row.flow));
        EXPECT_EQ(shown.current, QString::fromLatin1(row.current));
    }
    // Normalising rounds to the device's precision, three decimals for flow and four for current,
    // and turns a dot into a comma.
    EXPECT_EQ(CLinearizationTable::NormalisedFlow(QStringLiteral("33,3333333")), QStringLiteral("33,333"));
    EXPECT_EQ(CLinearizationTable::NormalisedCurrent(QStringLiteral("0.76883")), QStringLiteral("0,7688"));
    EXPECT_EQ(CLinearizationTable::NormalisedFlow(QString()), QString());
}

// The index is that of the last row in use. With no row in use it is 0, the same as when only the
// first row is in use.
TEST_F(N6LinearizationTableTest, TableIndexIsTheLastUsedRow)
{
    const QString unused = QStringLiteral("-1,0");
    std::vector<QString> flows(CLinearizationTable::kRows, unused);
    EXPECT_EQ(CLinearizationTable::TableIndex(flows), 0);
    flows[0] = QStringLiteral("0,0");
    EXPECT_EQ(CLinearizationTable::TableIndex(flows), 0);
    for (int k = 1; k < 5; ++k)
        flows[static_cast<std::size_t>(k)] = QString::number(k * 10);
    EXPECT_EQ(CLinearizationTable::TableIndex(flows), 4);
    // The unused rows 5 to 11 between rows in use do not stop the index from reaching row 12.
    flows[12] = QStringLiteral("100,0");
    EXPECT_EQ(CLinearizationTable::TableIndex(flows), 12);
    // An empty cell counts as unused, just like -1,0.
    flows[12] = QString();
    EXPECT_EQ(CLinearizationTable::TableIndex(flows), 4);
}

// The mean of 4,0, 4,2 and 4,4 is 4,2. Reset starts the count again from zero. The record date
// pads the day and the month to two digits.
TEST_F(N6LinearizationTableTest, AverageAndRecordDate)
{
    CLinearizationTable::CAverage average;
    for (double value : {4.0, 4.2, 4.4})
        average.Add(value);
    EXPECT_EQ(average.Count(), 3);
    EXPECT_NEAR(average.Average(), 4.2, 1e-12);
    average.Reset();
    EXPECT_EQ(average.Count(), 0);
    EXPECT_EQ(CLinearizationTable::RecordDate(QDate(2026, 3, 7)), QStringLiteral("07.03.2026"));
}

} // namespace
