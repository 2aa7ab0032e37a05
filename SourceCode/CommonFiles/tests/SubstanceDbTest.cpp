/*
 * Tests the substance database opened from the program's bin folder: unit factors looked up by
 * quantity kind and id, unit and substance lists, the revision text and how it is cached, literal
 * name search, validity ranges, and key and grid-point reads from the property tables. The fixture
 * moves the executable path to the bin folder before Open. One test instead builds its own SQLite
 * file in a temporary folder and writes to it while a database object stays open, to see what
 * GetRevision reads again and what it keeps. Several cases pass SQL-shaped names and text to show
 * that names the database does not hold only produce failure results.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "DatabaseTestSupport.h"
#include "FixedText.h"
#include "TestSupport.h"

namespace {

class SubstanceDbTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveInBinFolder();
        ASSERT_EQ(m_database.Open(), S_OK);
    }

    CSubstanceDb m_database;
};

} // namespace

// Each case gives the unit name, factor, offset and flags that ApplyUnit must copy into the value.
TEST_F(SubstanceDbTest, UnitFactorLookupsForEachKind)
{
    const struct
    {
        QuantityKind kind;
        int id;
        const char* name;
        double factor;
        double offset;
        int flags;
    } cases[] = {
        {QuantityKind::Temperature, 1, "C", 1.0, 273.0, 0},    {QuantityKind::Temperature, 2, "K", 1.0, 0.0, 0},
        {QuantityKind::Pressure, 2, "bar", 1.0, 0.0, 0},       {QuantityKind::Pressure, 1, "mbar", 0.001, 0.0, 0},
        {QuantityKind::Density, 27, "kg/l", 1.0, 0.0, 0},      {QuantityKind::Density, 29, "kg/m³", 0.001, 0.0, 0},
        {QuantityKind::Viscosity, 1, "mPa.s", 1.0, 0.0, 0},    {QuantityKind::Viscosity, 4, "cSt", 1.0, 0.0, 1},
        {QuantityKind::VolumeFlow, 2, "m³/h", 1000.0, 0.0, 0}, {QuantityKind::VolumeFlow, 7, "m³/h", 1000.0, 0.0, 0},
        {QuantityKind::MassFlow, 74, "kg/h", 1.0, 0.0, 0},     {QuantityKind::MassFlow, 27, "kg/h", 1.0, 0.0, 0},
        {QuantityKind::VolumeFlow, 74, "kg/h", 1.0, 0.0, 0}, // both flow kinds read one table
    };
    for (const auto& c : cases) {
        PhysicalValue value;
        value.Value = 2.0;
        m_database.ApplyUnit(c.kind, c.id, &value);
        EXPECT_EQ(value.UnitIndex, c.id);
        // GetFixedText decodes the stored bytes, so the superscript compares equal to a UTF-8
        // literal. The raw check at the end of the test looks at the bytes themselves.
        EXPECT_EQ(GetFixedText(value.UnitName), QString::fromUtf8(c.name)) << c.id;
        EXPECT_DOUBLE_EQ(value.ConversionFactor, c.factor) << c.id;
        EXPECT_DOUBLE_EQ(value.ConversionOffset, c.offset) << c.id;
        EXPECT_EQ(value.ConversionFlags, c.flags) << c.id;
    }
    // The stored name is Windows-1252: the superscript three is one byte.
    PhysicalValue density;
    m_database.ApplyUnit(QuantityKind::Density, 29, &density);
    EXPECT_EQ(FixedTextBytes(density.UnitName), std::string_view("kg/m\xB3"));
}

// A unit the table does not hold (any more) is no unit of factor 0: the value keeps the unit
// it had, and the answer says it was not found.
TEST_F(SubstanceDbTest, UnitsNotHeldForThisProductLeaveTheValueAsItWas)
{
    for (const auto& [kind, id] : {std::pair{QuantityKind::Temperature, 4}, std::pair{QuantityKind::Pressure, 9},
                                   std::pair{QuantityKind::Density, 32}, std::pair{QuantityKind::Density, 1000},
                                   std::pair{QuantityKind::VolumeFlow, 76}}) {
        // Every field starts with a value no unit would set, so any overwrite by a failed look-up
        // would show.
        PhysicalValue value;
        value.ConversionFactor = 5.0;
        value.ConversionOffset = 3.0;
        value.ConversionFlags = 1;
        CopyFixedText(value.UnitName, "old");
        value.UnitIndex = 2;
        // Ids the table does not hold, including 1000, give S_FALSE and leave every field
        // untouched.
        EXPECT_EQ(m_database.ApplyUnit(kind, id, &value), S_FALSE) << id;
        EXPECT_EQ(value.UnitIndex, 2) << id;
        EXPECT_EQ(value.ConversionFactor, 5.0) << id;
        EXPECT_EQ(value.ConversionOffset, 3.0) << id;
        EXPECT_EQ(value.ConversionFlags, 1) << id;
        EXPECT_STREQ(value.UnitName, "old") << id;
    }
}

TEST_F(SubstanceDbTest, UnitListsInTableOrder)
{
    // The same vector is passed to every call. The size checks of 15 and 5 hold only if each call
    // replaces the vector's contents instead of appending to them.
    std::vector<UnitFactorRecord> units;
    ASSERT_EQ(m_database.ListUnits(QuantityKind::Temperature, &units), S_OK);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].Dimension, "C");
    EXPECT_EQ(units[2].Dimension, "F");
    ASSERT_EQ(m_database.ListUnits(QuantityKind::Pressure, &units), S_OK);
    EXPECT_EQ(units.front().Id, 2); // bar first
    ASSERT_EQ(m_database.ListUnits(QuantityKind::MassFlow, &units), S_OK);
    EXPECT_EQ(units.size(), 15u);
    for (const UnitFactorRecord& unit : units) {
        // Every mass-flow unit carries an aggregate and a flow type of "M" or "V".
        EXPECT_FALSE(unit.Aggregate.isEmpty()) << unit.Id;
        EXPECT_TRUE(unit.FlowType == "M" || unit.FlowType == "V") << unit.Id;
    }
    ASSERT_EQ(m_database.ListUnits(QuantityKind::Viscosity, &units), S_OK);
    EXPECT_EQ(units.size(), 5u);
}

TEST_F(SubstanceDbTest, RevisionIsTheNewest)
{
    EXPECT_EQ(m_database.GetRevision(), "MDB 2026.3");
    // A second call must give the same text, whether it comes from the database or from the cache.
    EXPECT_EQ(m_database.GetRevision(), "MDB 2026.3");
}

TEST(SubstanceDbRevisionTest, AFailedQueryIsNotCached)
{
    CTestFolder folder;
    const QString file = folder.File("Messstoffdatenbank.mdb");
    {
        // The file gets an unrelated table but no revision table, so the revision query fails.
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "revision-writer");
        writer.setDatabaseName(file);
        ASSERT_TRUE(writer.open());
        QSqlQuery(writer).exec("CREATE TABLE Mas_Language (ID INTEGER)");
        writer.close();
    }
    // The connection is removed only after its QSqlDatabase handle has left scope, because Qt
    // keeps the connection while a handle to it exists.
    QSqlDatabase::removeDatabase("revision-writer");
    OverrideExecutablePathForTesting(folder.File("ostrel"));
    CSubstanceDb database;
    ASSERT_EQ(database.Open(), S_OK);
    // "?" stands for a failed revision query.
    EXPECT_EQ(database.GetRevision(), "?");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "revision-writer");
        writer.setDatabaseName(file);
        ASSERT_TRUE(writer.open());
        QSqlQuery query(writer);
        ASSERT_TRUE(query.exec("CREATE TABLE MDB_REVISIONS (Revision TEXT, RevisionDate TEXT)"));
        ASSERT_TRUE(
            query.exec("INSERT INTO MDB_REVISIONS VALUES ('R-0123456789ABCDEF', '2026-05-01'), ('R1', '2025-01-01')"));
        // The table now exists and holds a revision, so this call must query again. This shows
        // that the earlier "?" was not cached.
        EXPECT_EQ(database.GetRevision(), "R-0123456789ABCDEF");
        ASSERT_TRUE(query.exec("DELETE FROM MDB_REVISIONS"));
        // With the rows deleted, the answer comes from the cache: the first 15 characters of
        // "R-0123456789ABCDEF", which is 18 characters long.
        EXPECT_EQ(database.GetRevision(), "R-0123456789ABC"); // the cache holds 15 characters
        writer.close();
    }
    QSqlDatabase::removeDatabase("revision-writer");
}

TEST_F(SubstanceDbTest, SubstancesPerLanguageInSearchOrder)
{
    std::vector<SubstanceListEntry> substances;
    ASSERT_EQ(m_database.ListSubstances("de", "Medium", &substances), S_OK);
    // The German list holds 8 substances sorted by name, from Ethanol to Wasser.
    ASSERT_EQ(substances.size(), 8u);
    EXPECT_EQ(substances[0].Medium, "Ethanol");
    EXPECT_EQ(substances[7].Medium, "Wasser");
    EXPECT_EQ(substances[7].Formula, "H2O");
    EXPECT_EQ(substances[7].AggregateId, 3);

    ASSERT_EQ(m_database.ListSubstances("EN", "Chem_Formel", &substances), S_OK);
    ASSERT_EQ(substances.size(), 8u);
    EXPECT_EQ(substances[0].Medium, "Air"); // no formula sorts first
    ASSERT_EQ(m_database.ListSubstances("fr", "Medium", &substances), S_OK);
    // No substances in this language still counts as success, with an empty list.
    EXPECT_TRUE(substances.empty());
    // A column that is not a plain column name is refused with E_INVALIDARG.
    EXPECT_EQ(m_database.ListSubstances("de", "Medium; DROP TABLE Mas_Language", &substances), E_INVALIDARG);
}

TEST_F(SubstanceDbTest, SearchTextsFindOnlyWhatTheyLiterallyName)
{
    SubstanceLimits limits;
    // The "%" here belongs to the stored name and is matched literally.
    EXPECT_EQ(m_database.FindSubstanceLimits(QString::fromUtf8("Glykol-Wasser 34%"), &limits), S_OK);
    EXPECT_EQ(limits.TableName, "MDB_Glykol34");
    EXPECT_EQ(m_database.FindSubstanceLimits(QString::fromUtf8("Heizöl 'EL'"), &limits), S_OK);
    EXPECT_EQ(limits.TableName, "MDB_Heizoel_EL");
    EXPECT_EQ(m_database.FindSubstanceLimits("Fuel oil 'EL'", &limits), S_OK);
    // The wildcards % and _, quotes doubled as in SQL, a truncated quote and OR-clauses all match
    // no stored name literally. Each one gives S_FALSE and no table.
    for (const char* text : {"%", "Wasser%", "Glykol%", "_asser", "Heizöl ''EL''", "Heizöl 'EL", "x' OR '1'='1",
                             "Wasser\" OR \"1\"=\"1"}) {
        EXPECT_EQ(m_database.FindSubstanceLimits(QString::fromUtf8(text), &limits), S_FALSE) << text;
        EXPECT_TRUE(limits.TableName.isEmpty()) << text;
    }
}

TEST_F(SubstanceDbTest, ValidityRangesOfASubstance)
{
    SubstanceLimits limits;
    ASSERT_EQ(m_database.FindSubstanceLimits("Kohlendioxid", &limits), S_OK);
    // Aggregate 4 is the gas case, as in the plausibility test below.
    EXPECT_EQ(limits.AggregateId, 4);
    EXPECT_EQ(limits.MinPress, 1.0);
    EXPECT_EQ(limits.MaxPress, 20.0);
    EXPECT_EQ(limits.MinCon, 0.0); // no concentration check for gases
    EXPECT_EQ(limits.MaxCon, 0.0);
    EXPECT_EQ(limits.MaxTemp, 200.0);
    EXPECT_EQ(limits.TableName, "MDB_Kohlendioxid");
}

TEST_F(SubstanceDbTest, PropertyTablesGiveTheGridAroundAPoint)
{
    // A value between rows gives the rows around it, so 25 gives 20 and 30. A value on a row gives
    // that row for both keys. A value above the top row has no upper key.
    EXPECT_EQ(m_database.FindLowerKey("MDB_Wasser", "temp", 25.0), 20.0);
    EXPECT_EQ(m_database.FindUpperKey("MDB_Wasser", "temp", 25.0), 30.0);
    EXPECT_EQ(m_database.FindLowerKey("MDB_Wasser", "temp", 20.0), 20.0);
    EXPECT_EQ(m_database.FindUpperKey("MDB_Wasser", "temp", 20.0), 20.0);
    EXPECT_EQ(m_database.FindUpperKey("MDB_Wasser", "temp", 120.0), std::nullopt);
    EXPECT_EQ(m_database.FindLowerKey("MDB_Ethanol", "gew_vol", 50.0), 40.0);
    EXPECT_EQ(m_database.FindUpperKey("MDB_Luft", "druck", 3.0), 5.0);

    const auto water = m_database.ReadGridPoint("MDB_Wasser", "gew_vol", 100.0, "temp", 20.0);
    ASSERT_TRUE(water);
    EXPECT_DOUBLE_EQ(water->Density, 998.21);
    EXPECT_DOUBLE_EQ(water->Viscosity, 1.002);
    EXPECT_DOUBLE_EQ(water->Compressibility, 1.0);
    // ReadGridPoint needs exact keys: 25 lies between rows, so no point exists there.
    EXPECT_EQ(m_database.ReadGridPoint("MDB_Wasser", "gew_vol", 100.0, "temp", 25.0), std::nullopt);

    // Names that are not the database's own never reach a statement.
    EXPECT_EQ(m_database.FindLowerKey("MDB_Nothing", "temp", 1.0), std::nullopt);
    // "dichte" is a value column, not a key, so no key look-up answers for it.
    EXPECT_EQ(m_database.FindLowerKey("MDB_Wasser", "dichte", 1.0), std::nullopt);
    EXPECT_EQ(m_database.FindLowerKey("MDB_Wasser WHERE 1=1 --", "temp", 1.0), std::nullopt);
    EXPECT_EQ(m_database.ReadGridPoint("MDB_Wasser", "temp) OR (1=1", 1.0, "temp", 20.0), std::nullopt);
}

TEST_F(SubstanceDbTest, SampleValuesArePlausible)
{
    // Every substance's property table exists and covers its validity ranges.
    QSqlQuery query(m_database.GetSession());
    // Reads the validity table directly through the session. DISTINCT applies to all six columns
    // together.
    ASSERT_TRUE(query.exec("SELECT DISTINCT Table_Name, MinTemp, MaxTemp, MinPress, MaxPress, FK_Aggregate FROM "
                           "Key_MDB_MinMaxValues"));
    int tables = 0;
    while (query.next()) {
        ++tables;
        const QString table = query.value(0).toString();
        const bool gas = query.value(5).toInt() == 4;
        EXPECT_TRUE(m_database.FindLowerKey(table, "temp", query.value(1).toDouble())) << qPrintable(table);
        EXPECT_TRUE(m_database.FindUpperKey(table, "temp", query.value(2).toDouble())) << qPrintable(table);
        // Only gases are checked on their pressure range. Liquids use concentration as their
        // second key.
        if (gas) {
            EXPECT_TRUE(m_database.FindLowerKey(table, "druck", query.value(3).toDouble())) << qPrintable(table);
            EXPECT_TRUE(m_database.FindUpperKey(table, "druck", query.value(4).toDouble())) << qPrintable(table);
        }
    }
    // Exactly 8 distinct rows are expected, one for each of the 8 listed substances.
    EXPECT_EQ(tables, 8);

    // Water is densest near 4 degrees and thins with heat; air at normal conditions.
    const auto cold = m_database.ReadGridPoint("MDB_Wasser", "gew_vol", 100, "temp", 10);
    const auto hot = m_database.ReadGridPoint("MDB_Wasser", "gew_vol", 100, "temp", 80);
    ASSERT_TRUE(cold && hot);
    EXPECT_GT(cold->Density, hot->Density);
    EXPECT_GT(cold->Viscosity, 3 * hot->Viscosity);
    const auto air = m_database.ReadGridPoint("MDB_Luft", "temp", 0, "druck", 1);
    ASSERT_TRUE(air);
    EXPECT_NEAR(air->Density, 1.275, 0.01);
    EXPECT_NEAR(air->Viscosity, 0.0172, 0.0005);
    EXPECT_NEAR(air->Compressibility, 1.0, 0.002);
    const auto carbonDioxide = m_database.ReadGridPoint("MDB_Kohlendioxid", "temp", 20, "druck", 20);
    ASSERT_TRUE(carbonDioxide);
    EXPECT_LT(carbonDioxide->Compressibility, 0.95);
}
