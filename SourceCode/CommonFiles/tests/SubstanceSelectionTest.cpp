/*
 * Tests the selection model behind the substance dialog without any widgets: search of the
 * substance list, interpolation of density, viscosity and compressibility from the property
 * tables, and the status texts that stop a calculation. Each selection runs on a database owned by
 * the fixture and opened from the bin folder. Open sets the aggregate, search column and text,
 * then loads the German list, as the substance page does. Expected values are built from sample
 * table rows with a linear helper, so every case shows its interpolation weight. The display
 * language is English during each test and is set back to German in TearDown.
 */
#include <gtest/gtest.h>

#include "DatabaseStrings.h"
#include "DatabaseTestSupport.h"
#include "NumberFormatting.h"
#include "SubstanceSelection.h"

namespace {

constexpr int kCelsius = 1, kKelvin = 2, kBar = 2, kPsi = 5;
constexpr int kGauge = 1, kAbsolute = 2;

class SubstanceSelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveInBinFolder();
        RegisterSubstanceSelectionStrings();
        SetDisplayLanguage(QStringLiteral("en"));
        ASSERT_EQ(m_database.Open(), S_OK);
    }
    void TearDown() override { SetDisplayLanguage(QStringLiteral("de")); }

    // A selection as the substance page opens it.
    CSubstanceSelection Open(int aggregate, const QString& column, const QString& text)
    {
        CSubstanceSelection selection(m_database);
        selection.Aggregate = aggregate;
        selection.SearchColumn = column;
        selection.SearchText = text;
        QString status;
        // A failed load fails the test with its status text, but the selection is still returned.
        EXPECT_TRUE(selection.LoadSubstances(QStringLiteral("de"), &status)) << status.toStdString();
        return selection;
    }

    static double Number(const QString& text) { return QString(text).replace(',', '.').toDouble(); }

    CSubstanceDb m_database;
};

// Rows of the sample tables the interpolation is checked against.
struct Row
{
    double density, viscosity, compressibility;
};
// Viscosity is the same at 5 and at 10 bar for each nitrogen temperature, so viscosity depends on
// temperature alone.
constexpr Row kWater20 = {998.21, 1.002, 1.0}, kWater30 = {995.65, 0.797, 1.0};
constexpr Row kNitrogen20At5 = {5.7544, 0.01747, 0.9986}, kNitrogen20At10 = {11.5246, 0.01747, 0.9973};
constexpr Row kNitrogen50At5 = {5.2148, 0.01882, 0.9997}, kNitrogen50At10 = {10.4330, 0.01882, 0.9993};
constexpr Row kNitrogen20At2 = {2.2999, 0.01747, 0.9995};

// With t = 0 the result is a, with t = 1 it is b. For example, Line(998.21, 995.65, 0.5) = 996.93.
double Line(double a, double b, double t)
{
    return a + t * (b - a);
}

} // namespace

TEST_F(SubstanceSelectionTest, SearchFindsTheLongestBeginningInListOrder)
{
    const struct
    {
        const char* label;
        int aggregate;
        const char* column;
        const char* text;
        const char* name;    // empty: nothing found
        const char* formula; // what the dialog keeps
    } cases[] = {
        {"a liquid name", 1, "Medium", "wa", "Wasser", "H2O"},
        {"case and a longer text", 1, "Medium", "WASSERX", "Wasser", "H2O"},
        {"only gases are listed for a gas", 2, "Medium", "Wasser", "", ""},
        {"a gas name", 2, "Medium", "sti", "Stickstoff", "N2"},
        {"two formulas begin alike: the first", 2, "Chem_Formel", "c", "Methan", "CH4"},
        {"the longer text only the second begins with", 2, "Chem_Formel", "co", "Kohlendioxid", "CO2"},
        {"no first character matches: the text stays the formula", 2, "Chem_Formel", "xy", "", "xy"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        const CSubstanceSelection selection = Open(row.aggregate, row.column, row.text);
        if (*row.name == 0) {
            // Nothing found leaves FoundRow at -1. The search text then becomes the name when
            // searching by medium, and the formula when searching by formula.
            EXPECT_EQ(selection.FoundRow, -1);
            EXPECT_EQ(selection.Name, QLatin1String(row.column) == "Medium" ? QString(row.text) : QString());
            EXPECT_EQ(selection.Formula, QString(row.formula));
            continue;
        }
        ASSERT_GE(selection.FoundRow, 0);
        EXPECT_EQ(selection.Substances[selection.FoundRow].Medium, row.name);
        EXPECT_EQ(selection.Name, row.name);
        EXPECT_EQ(selection.Formula, row.formula);
        // A hit replaces the search text with the full name.
        EXPECT_EQ(selection.SearchText, row.name);
        // The list holds only substances of the requested aggregate.
        for (const SubstanceListEntry& entry : selection.Substances)
            EXPECT_EQ(CSubstanceSelection::IsLiquidAggregateId(entry.AggregateId), row.aggregate == 1);
    }
}

TEST_F(SubstanceSelectionTest, InterpolatesWaterAndNitrogenBetweenTheTableRows)
{
    const struct
    {
        const char* label;
        int aggregate;
        const char* name;
        double temperature;
        int temperatureUnit;
        double pressure;
        int pressureUnit;
        int reference;
        Row expected;
    } cases[] = {
        {"water at 25 C, 1 bar gauge",
         1,
         "Wasser",
         25,
         kCelsius,
         1,
         kBar,
         kGauge,
         {Line(kWater20.density, kWater30.density, 0.5), Line(kWater20.viscosity, kWater30.viscosity, 0.5), 1.0}},
        {"water at 293 K lies on the 20 C row", 1, "Wasser", 293, kKelvin, 3, kBar, kAbsolute, kWater20},
        {"nitrogen at 35 C, 7.5 bar abs.",
         2,
         "Stickstoff",
         35,
         kCelsius,
         7.5,
         kBar,
         kAbsolute,
         {Line(Line(kNitrogen20At5.density, kNitrogen50At5.density, 0.5),
               Line(kNitrogen20At10.density, kNitrogen50At10.density, 0.5), 0.5),
          Line(kNitrogen20At5.viscosity, kNitrogen50At5.viscosity, 0.5),
          Line(Line(kNitrogen20At5.compressibility, kNitrogen50At5.compressibility, 0.5),
               Line(kNitrogen20At10.compressibility, kNitrogen50At10.compressibility, 0.5), 0.5)}},
        {"nitrogen at 20 C, 1 bar gauge is 2.013 bar abs.",
         2,
         "Stickstoff",
         20,
         kCelsius,
         1,
         kBar,
         kGauge,
         {Line(kNitrogen20At2.density, kNitrogen20At5.density, 0.013 / 3), kNitrogen20At2.viscosity,
          Line(kNitrogen20At2.compressibility, kNitrogen20At5.compressibility, 0.013 / 3)}},
        {"nitrogen at 20 C and 72.5189 psi abs. (5 bar)", 2, "Stickstoff", 20, kCelsius, 5.0 / 0.0689476, kPsi,
         kAbsolute, kNitrogen20At5},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        CSubstanceSelection selection = Open(row.aggregate, "Medium", row.name);
        selection.Concentration = 100.0;
        selection.Temperature = row.temperature;
        selection.TemperatureUnitId = row.temperatureUnit;
        selection.Pressure = row.pressure;
        selection.PressureUnitId = row.pressureUnit;
        selection.PressureReference = row.reference;
        // Both flags state that temperature and pressure were entered.
        EXPECT_EQ(selection.Calculate(true, true), "Berechnung erfolgreich");
        EXPECT_TRUE(selection.Accepted);
        EXPECT_NEAR(Number(selection.DensityText), row.expected.density, 1e-5);
        EXPECT_NEAR(Number(selection.ViscosityText), row.expected.viscosity, 1e-6);
        EXPECT_NEAR(Number(selection.CompressibilityText), row.expected.compressibility, 1e-6);
    }
}

TEST_F(SubstanceSelectionTest, ReportsWhatKeepsItFromCalculating)
{
    const struct
    {
        const char* label;
        const char* search;
        bool temperatureEntered, pressureEntered;
        double temperature, pressure, concentration;
        int temperatureUnit;
        const char* status;
    } cases[] = {
        {"no temperature", "Wasser", false, true, 20, 1, 100, kCelsius,
         "Bitte geben Sie einen Wert für die Temperatur ein."},
        {"neither", "Wasser", false, false, 20, 1, 100, kCelsius,
         "Bitte geben Sie einen Wert für die Temperatur ein.\nBitte geben Sie einen Wert für den Druck ein."},
        {"no substance", "", true, true, 20, 1, 100, kCelsius, "Bitte wählen Sie einen Messstoff aus."},
        {"an unknown substance", "Quecksilber", true, true, 20, 1, 100, kCelsius,
         "Der Messstoff konnte nicht gefunden werden."},
        {"a unit the table does not hold", "Wasser", true, true, 20, 1, 100, 4,
         "Die Einheit konnte in der Datenbank nicht gefunden werden."},
        {"pressure range", "Wasser", true, true, 20, 150, 100, kCelsius,
         "Der Druck ist ausserhalb des gültigen Bereiches.\nMin. 0.00 bar abs. bis Max. 100.00 bar abs.  (akt. 151.01 "
         "bar abs.)"},
        {"concentration range", "Wasser", true, true, 20, 1, 50, kCelsius,
         "Die Konzentration ist ausserhalb des gültigen Bereiches.\nMin. 100.00 % bis Max. 100.00 %"},
        {"temperature range", "Wasser", true, true, 120, 1, 100, kCelsius,
         "Die Temperatur ist ausserhalb des gültigen Bereiches.\nMin. 0.00 °C bis Max. 100.00 °C (akt. 120.00 °C)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // The list is loaded with an empty search, and SearchText is set afterwards, so the
        // calculation itself has to find the substance.
        CSubstanceSelection selection = Open(1, "Medium", "");
        selection.SearchText = row.search;
        selection.Temperature = row.temperature;
        selection.TemperatureUnitId = row.temperatureUnit;
        selection.Pressure = row.pressure;
        selection.PressureUnitId = kBar;
        selection.PressureReference = kGauge;
        selection.Concentration = row.concentration;
        // DensityText is preset so the check below can see that every refusal clears it.
        selection.DensityText = "1";
        EXPECT_EQ(selection.Calculate(row.temperatureEntered, row.pressureEntered), QString::fromUtf8(row.status));
        EXPECT_TRUE(selection.DensityText.isEmpty());
        // Only a calculation that ran to its checks keeps the take-over refused.
        EXPECT_EQ(selection.Accepted, !(row.temperatureEntered && row.pressureEntered));
    }
}

// A value outside the keys of the property table is reported, never mixed with zeros;
// a table name that is not in the schema never reaches a statement.
TEST_F(SubstanceSelectionTest, InterpolationRefusesValuesOutsideTheTable)
{
    const CSubstanceSelection selection(m_database);
    // The arguments are table, liquid, concentration, temperature and pressure. 120 °C lies above
    // the table's top temperature row.
    EXPECT_EQ(selection.Interpolate("MDB_Wasser", true, 100, 120, 2).failure,
              QString::fromUtf8("Die Temperatur liegt ausserhalb der Stoffwerttabelle.\n(akt. 120.00 °C)"));
    EXPECT_EQ(selection.Interpolate("MDB_Wasser", true, 50, 20, 2).failure,
              QString::fromUtf8("Die Konzentration liegt ausserhalb der Stoffwerttabelle.\n(akt. 50.00 %)"));
    // Nitrogen is read as a gas, and 0.5 bar abs. lies below its lowest pressure row.
    EXPECT_EQ(selection.Interpolate("MDB_Stickstoff", false, 100, 20, 0.5).failure,
              QString::fromUtf8("Der Druck liegt ausserhalb der Stoffwerttabelle.\n(akt. 0.50 bar abs.)"));
    // A table name carrying SQL is not in the schema, so the table cannot be opened and no
    // statement runs.
    EXPECT_EQ(selection.Interpolate("MDB_Wasser]; DROP TABLE MDB_Wasser; --", true, 100, 20, 2).failure,
              QString::fromUtf8("Die Messstoff-Tabelle konnte nicht geöffnet werden."));
    const auto water = selection.Interpolate("mdb_wasser", true, 100, 20, 2); // names compare without case
    EXPECT_TRUE(water.failure.isEmpty());
    // At 100 %, 20 °C and 2 bar the result is exactly the 20 °C water row.
    EXPECT_DOUBLE_EQ(water.values.Density, kWater20.density);
}
