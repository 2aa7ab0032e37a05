/*
 * Checks the production database value helpers and the table schema. Doubles pass through
 * StoredDouble and LoadedDouble unchanged, except NaN, which is stored as null and read back as
 * NaN. Texts are cut at a column width when stored and lose trailing blanks when loaded. Dates
 * lose their milliseconds when stored and load as UTC with the same fields, whatever form the
 * driver returns. Declared column types map to type codes and widths for each engine, and the
 * schema's create and alter statements quote every name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProductionCatalog.h"
#include "ProductionTableDef.h"
#include "ProductionValues.h"

namespace {

// EXPECT_EQ compares the values exactly, so any rounding in the store or load step fails the test,
// including for the tiny and huge values and both infinities.
TEST(ProductionValues, DoublesAreBoundAsTheyAre)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double value :
         {0.12345678, -2.0000005, 1e-7, 1.0 / 24000.0, 0.0000899, 6e-7, 0.0, -0.0, 1e300, inf, -inf}) {
        EXPECT_EQ(StoredDouble(value).toDouble(), value) << value;
        EXPECT_EQ(LoadedDouble(StoredDouble(value)), value) << value;
    }
    // NaN has no stored form: it becomes a null QVariant, and a null loads as NaN.
    const QVariant nan = StoredDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(nan.isNull());
    EXPECT_TRUE(std::isnan(LoadedDouble(nan)));
    // LoadedDouble also parses text, both the infinity words and a decimal string that gives back
    // exactly 1/24000.
    EXPECT_EQ(LoadedDouble(QVariant(QString("-Infinity"))), -inf);
    EXPECT_EQ(LoadedDouble(QVariant(QString("Infinity"))), inf);
    EXPECT_EQ(LoadedDouble(QVariant(QString("4.1666666666666665e-05"))), 1.0 / 24000.0);
}

TEST(ProductionValues, TextsAreCutAtTheColumnWidthAndLoadedWithoutTrailingBlanks)
{
    // cut starts true, so the first check shows that StoredText clears it when nothing is cut.
    bool cut = true;
    EXPECT_EQ(StoredText("abc", 3, &cut), "abc");
    EXPECT_FALSE(cut);
    // Four input bytes become three characters here, so the width counts characters of the
    // converted text; the fourth one, "d", is dropped and cut is set.
    EXPECT_EQ(StoredText("ab\xB3"
                         "d",
                         3, &cut),
              QString::fromUtf8("ab³"));
    EXPECT_TRUE(cut);
    // The five-byte input stops at its zero byte, so only "ab" is kept even with width 0.
    EXPECT_EQ(StoredText(std::string_view("ab\0cd", 5), 0, &cut), "ab");
    // The trailing blanks go, and the result compares equal to a byte string, which is the reverse
    // of the conversion StoredText made above.
    EXPECT_EQ(LoadedText(QString::fromUtf8("m³/h   ")), "m\xB3/h");
    // A null value loads as empty text rather than failing.
    EXPECT_EQ(LoadedText(QVariant()), "");
}

TEST(ProductionValues, DatesKeepTheirFieldsWhateverTheDriverReturns)
{
    // The 890 milliseconds are dropped on store, so the text ends at whole seconds.
    const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    EXPECT_EQ(StoredDate(stamp).toString(), "2026-03-04 05:06:07");
    const QDateTime whole(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // A space or "T" separator, a fraction of zero, a UTC value and a value with no time spec all
    // give the same UTC fields. The local value is not shifted by the zone; it is only marked as
    // UTC.
    EXPECT_EQ(LoadedDate(QVariant("2026-03-04 05:06:07")), whole);
    EXPECT_EQ(LoadedDate(QVariant("2026-03-04T05:06:07.000")), whole);
    EXPECT_EQ(LoadedDate(QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC))), whole);
    EXPECT_EQ(LoadedDate(QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)))), whole);
    // A bare date loads as midnight UTC.
    EXPECT_EQ(LoadedDate(QVariant("2026-03-04")), QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::UTC));
    // A null value and text that is no date give an invalid QDateTime.
    EXPECT_FALSE(LoadedDate(QVariant()).isValid());
    EXPECT_FALSE(LoadedDate(QVariant("gestern")).isValid());
}

// Case and blanks inside the parentheses are ignored. TEXT and "character varying" without a size
// get UNLIMITED_WIDTH, an empty or unknown type gives PDB_TYPE_EMPTY, and types that are not
// strings have width 0. Only the PostgreSQL catalog yields separate codes for date and for
// timestamp with time zone.
TEST(ProductionCatalog, DeclaredTypesMapToTheCodesTheCheckCompares)
{
    struct Case
    {
        const char* Type;
        bool Postgres;
        std::uint16_t DbType;
        std::uint32_t Width;
    } cases[] = {
        {"CHAR(64)", false, PDB_TYPE_STR, 64},
        {"varchar ( 20 )", false, PDB_TYPE_STR, 20},
        {"NVARCHAR(10)", false, PDB_TYPE_WSTR, 10},
        {"TEXT", false, PDB_TYPE_STR, UNLIMITED_WIDTH},
        {"INT", false, PDB_TYPE_I4, 0},
        {"integer", false, PDB_TYPE_I4, 0},
        {"SMALLINT", false, PDB_TYPE_I2, 0},
        {"DOUBLE", false, PDB_TYPE_R8, 0},
        {"DOUBLE PRECISION", false, PDB_TYPE_R8, 0},
        {"DATE", false, PDB_TYPE_DATE, 0},
        {"TIMESTAMP", false, PDB_TYPE_DATE, 0},
        {"", false, PDB_TYPE_EMPTY, 0},
        {"BLOB", false, PDB_TYPE_EMPTY, 0},
        {"character(64)", true, PDB_TYPE_STR, 64},
        {"character varying", true, PDB_TYPE_STR, UNLIMITED_WIDTH},
        {"integer", true, PDB_TYPE_I4, 0},
        {"real", true, PDB_TYPE_R4, 0},
        {"double precision", true, PDB_TYPE_R8, 0},
        {"timestamp without time zone", true, PDB_TYPE_DATE, 0},
        {"date", true, PDB_TYPE_DBDATE, 0},
        {"timestamp with time zone", true, PDB_TYPE_DBTIMESTAMP, 0},
    };
    for (const Case& c : cases) {
        const CatalogColumn column = ClassifyColumnType(c.Type, c.Postgres);
        EXPECT_EQ(column.DbType, c.DbType) << c.Type;
        EXPECT_EQ(column.Width, c.Width) << c.Type;
    }
}

TEST(ProductionSchema, CreateStatementQuotesNamesAndFillsWidths)
{
    const std::vector<ProductionTableDef> schema = BuildProductionSchema();
    // The schema has ten tables, and the expected statement below is for the first one.
    ASSERT_EQ(schema.size(), 10u);
    // Every name is double-quoted, each string column gets CHAR of its width, and SerialNo is NOT
    // NULL and the primary key.
    EXPECT_EQ(CreateTableStatement(schema[0], SqlEngine::SQLite),
              R"(CREATE TABLE "osr_orders" ("ComissionNo" CHAR(32), "PosNo" CHAR(8), "SubPosNo" CHAR(8), )"
              R"("RevisionIdx" CHAR(8), "SerialNo" CHAR(64) NOT NULL, "TagNo" CHAR(16), "Remarks" CHAR(255), )"
              R"(PRIMARY KEY ("SerialNo")))");
    // SerialNo is in every table: at index 4 in osr_orders and first in each other table.
    for (const ProductionTableDef& table : schema) {
        EXPECT_GE(table.ColumnIndex("SerialNo"), 0) << table.Name.toStdString();
        EXPECT_EQ(table.ColumnIndex("SerialNo"), table.Name == "osr_orders" ? 4 : 0);
    }
    EXPECT_EQ(schema[9].Name, "osr_orders_result_values");
    // The point's codes came after the first layout: they follow its last column.
    const std::vector<ProductionColumnDef>& points = schema[9].Columns;
    // Eleven columns: MA at index 8 was there from the start, and the two error codes after it
    // carry Added, so AddColumnStatement gives an ALTER TABLE for them, here INT on PostgreSQL.
    ASSERT_EQ(points.size(), 11u);
    EXPECT_EQ(points[8].Name, "MA");
    EXPECT_FALSE(points[8].Added);
    EXPECT_EQ(points[9].Name, "ErrorSubstance");
    EXPECT_EQ(points[10].Name, "ErrorReference");
    EXPECT_TRUE(points[9].Added && points[10].Added);
    EXPECT_EQ(schema[9].AddColumnStatement(points[9], SqlEngine::PostgreSQL),
              R"(ALTER TABLE "osr_orders_result_values" ADD "ErrorSubstance" INT)");
}

} // namespace
