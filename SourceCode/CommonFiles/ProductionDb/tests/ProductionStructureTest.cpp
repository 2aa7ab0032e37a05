/*
 * Checks how OsrProductionDb builds, checks and opens its tables, on SQLite and on PostgreSQL.
 * CreateTables must make all schema tables or none. CheckStructure compares each table's columns
 * in order by name, type and width, and logs a line for each mismatch. Open must fail closed
 * without the password reaching the log. An older database without the Added columns is either
 * given them by the check, or stays usable without them when the user may not alter tables. Tests
 * change the database directly through Exec, call the object's methods and then inspect only the
 * part of the log written since.
 */
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "ConnectionString.h"
#include "DataLink.h"
#include "FixedText.h"
#include "ProductionDbFixture.h"
#include "ProductionDbTestSupport.h"
#include "RecordingNotifier.h"

namespace {

using ProductionStructureTest = ProductionDbTest;

// Closes a Security column list: the raw string adds the key and the final parenthesis of the
// CREATE TABLE.
const char* const SECURITY_KEY = R"(, PRIMARY KEY ("SerialNo")))";
// Closes a Revisions column list; this key spans both leading columns.
const char* const REVISIONS_KEY = R"(, PRIMARY KEY ("SerialNo", "RevisionNo")))";

// Restricts a structure case to one engine's column types; Nothing runs the case on both engines.
enum class Only { Nothing, SQLite, PostgreSQL };

struct StructureCase
{
    // Shown through SCOPED_TRACE so a failure names its case.
    const char* Name;
    // A case for one engine's own types.
    Only Engine;
    const char* Table;
    // The table's replacement; empty: the table is dropped.
    QString Definition;
    // The result CheckStructure must return for this case.
    bool Passes;
    // The text expected right after "] " in the new part of the log; empty means the check must
    // log nothing at all.
    const char* LogLine;
};

// Builds a replacement osr_orders_security with SerialNo fixed as column 1, so a case chooses only
// the columns after it.
QString Security(const char* columns)
{
    return QString(R"(CREATE TABLE "osr_orders_security" ("SerialNo" CHAR(64) NOT NULL, %1)").arg(columns) +
           SECURITY_KEY;
}

// Same for osr_orders_revisions, with SerialNo and RevisionNo fixed as columns 1 and 2.
QString Revisions(const char* columns)
{
    return QString(
               R"(CREATE TABLE "osr_orders_revisions" ("SerialNo" CHAR(64) NOT NULL, "RevisionNo" INT NOT NULL, %1)")
               .arg(columns) +
           REVISIONS_KEY;
}

// Columns are counted from 1 with SerialNo as column 1. MissingColumn leaves out column 4, so the
// line reads "Wrong Name 4" with nothing after "found:". ColumnsSwapped puts OverrideRuMax at 2
// where OverrideRuMin belongs. Extra trailing columns, wider text, VARCHAR and DATE pass; wider
// text still logs "(continuing)". MissingTable has an empty Definition, so its table is only
// dropped.
const StructureCase STRUCTURE_CASES[] = {
    {"MissingColumn", Only::Nothing, "osr_orders_security", Security(R"("OverrideRuMin" INT, "OverrideRuMax" INT)"),
     false, "Wrong Name 4 osr_orders_security expected:OverrideRuTableMin found:\r\n"},
    {"ColumnsSwapped", Only::Nothing, "osr_orders_security",
     Security(R"("OverrideRuMax" INT, "OverrideRuMin" INT, "OverrideRuTableMin" INT)"), false,
     "Wrong Name 2 osr_orders_security expected:OverrideRuMin found:OverrideRuMax\r\n"},
    {"ColumnAddedAfterTheDefinedOnes", Only::Nothing, "osr_orders_security",
     Security(R"("OverrideRuMin" INT, "OverrideRuMax" INT, "OverrideRuTableMin" INT, "Extra" CHAR(3))"), true, ""},
    {"SmallIntForInt", Only::Nothing, "osr_orders_security",
     Security(R"("OverrideRuMin" SMALLINT, "OverrideRuMax" INT, "OverrideRuTableMin" INT)"), false,
     "Wrong Type Field:OverrideRuMin Table:osr_orders_security Type:2 Expected:3\r\n"},
    {"DoubleForInt", Only::Nothing, "osr_orders_security",
     Security(R"("OverrideRuMin" INT, "OverrideRuMax" DOUBLE PRECISION, "OverrideRuTableMin" INT)"), false,
     "Wrong Type Field:OverrideRuMax Table:osr_orders_security Type:5 Expected:3\r\n"},
    {"WiderTextPassesWithAWarning", Only::Nothing, "osr_orders_revisions",
     Revisions(R"("RevisionName" CHAR(80), "RevisionDate" TIMESTAMP, "RevisionVersion" CHAR(32))"), true,
     "Wrong Length Field:RevisionName Table:osr_orders_revisions Length:80 Expected:64 (continuing)\r\n"},
    {"NarrowerTextFails", Only::Nothing, "osr_orders_revisions",
     Revisions(R"("RevisionName" CHAR(40), "RevisionDate" TIMESTAMP, "RevisionVersion" CHAR(32))"), false,
     "Wrong Length Field:RevisionName Table:osr_orders_revisions Length:40 Expected:64\r\n"},
    {"VaryingTextAndDateOnlyPass", Only::Nothing, "osr_orders_revisions",
     Revisions(R"("RevisionName" VARCHAR(64), "RevisionDate" DATE, "RevisionVersion" CHAR(32))"), true, ""},
    {"DateWithTimeZoneFails", Only::PostgreSQL, "osr_orders_revisions",
     Revisions(R"("RevisionName" CHAR(64), "RevisionDate" TIMESTAMP WITH TIME ZONE, "RevisionVersion" CHAR(32))"),
     false, "Wrong Type Field:RevisionDate Table:osr_orders_revisions Type:135 Expected:7\r\n"},
    {"NamesFoldedToLowerCaseFail", Only::PostgreSQL, "osr_orders_security",
     R"(CREATE TABLE osr_orders_security (SerialNo CHAR(64) NOT NULL, OverrideRuMin INT, OverrideRuMax INT,
        OverrideRuTableMin INT, PRIMARY KEY (SerialNo)))",
     false, "Wrong Name 1 osr_orders_security expected:SerialNo found:serialno\r\n"},
    {"WideTextPasses", Only::SQLite, "osr_orders_revisions",
     Revisions(R"("RevisionName" NVARCHAR(64), "RevisionDate" DATETIME, "RevisionVersion" NCHAR(32))"), true, ""},
    {"UntypedColumnFails", Only::SQLite, "osr_orders_security",
     Security(R"("OverrideRuMin" INT, "OverrideRuMax", "OverrideRuTableMin" INT)"), false,
     "Wrong Type Field:OverrideRuMax Table:osr_orders_security Type:0 Expected:3\r\n"},
    {"MissingTable", Only::Nothing, "osr_orders_result_values", QString(), false,
     "Open FAILED 0x80040E37 osr_orders_result_values\r\n"},
};

// Freshly created tables pass the check and are empty, and the log holds no FAILED or Wrong line.
TEST_P(ProductionStructureTest, TablesMadeByCreateTablesPassTheCheck)
{
    OpenDatabase();
    EXPECT_TRUE(m_db.CheckStructure());
    for (const ProductionTableDef& table : m_db.Schema())
        EXPECT_EQ(CountRows(table.Name), 0) << table.Name.toStdString();
    EXPECT_FALSE(LogText().contains("FAILED")) << LogText().toStdString();
    EXPECT_FALSE(LogText().contains("Wrong")) << LogText().toStdString();
}

TEST_P(ProductionStructureTest, CheckComparesNamesTypesAndWidthsInOrder)
{
    // Each case makes the tables itself with CreateTables, so every case starts from the full
    // schema.
    OpenDatabase(false);
    for (const StructureCase& c : STRUCTURE_CASES) {
        SCOPED_TRACE(c.Name);
        // Skips cases written for the other engine's types.
        if ((c.Engine == Only::SQLite && GetParam() != TestEngine::SQLite) ||
            (c.Engine == Only::PostgreSQL && GetParam() != TestEngine::PostgreSQL))
            continue;
        ASSERT_TRUE(m_db.CreateTables());
        // The table is dropped first, so a case with an empty Definition leaves it missing.
        Exec(QString("DROP TABLE \"%1\"").arg(c.Table));
        if (!c.Definition.isEmpty())
            Exec(c.Definition);
        // The log length is remembered so that only the lines written by this check are compared.
        const qsizetype logged = LogText().size();
        EXPECT_EQ(m_db.CheckStructure(), c.Passes);
        const QByteArray lines = LogText().mid(logged);
        // LogLine is never null in the table, so its first character tells an expected line from
        // none.
        if (*c.LogLine) {
            // Requiring the preceding "] " makes the expected text match only where it follows a
            // bracket, not at any point inside a line.
            EXPECT_TRUE(lines.contains(QByteArray("] ") + c.LogLine)) << lines.toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.toStdString();
        }
        // Back to the schema's tables for the next case.
        for (const ProductionTableDef& table : m_db.Schema())
            Exec(QString("DROP TABLE IF EXISTS \"%1\"").arg(table.Name));
    }
}

// A leftover one-column table makes CreateTables fail. No other table may be left behind, and a
// second CreateTables over complete tables fails without harming them.
TEST_P(ProductionStructureTest, CreateTablesMakesAllTablesOrNone)
{
    OpenDatabase(false);
    Exec(R"(CREATE TABLE "osr_orders_security" ("SerialNo" CHAR(64) NOT NULL))");
    EXPECT_FALSE(m_db.CreateTables());
    // The failing statement's text is logged along with the failure code.
    EXPECT_TRUE(LogText().contains("Open FAILED 0x")) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("CREATE TABLE \"osr_orders_security\""));
    // Lists the tables through the direct connection; sorting keeps the comparison independent of
    // the driver's order.
    QStringList tables = m_direct.Database().tables();
    tables.sort();
    EXPECT_EQ(tables, QStringList{"osr_orders_security"});
    EXPECT_FALSE(m_db.CheckStructure());

    Exec(R"(DROP TABLE "osr_orders_security")");
    EXPECT_TRUE(m_db.CreateTables());
    EXPECT_TRUE(m_db.CheckStructure());
    EXPECT_FALSE(m_db.CreateTables()) << "the tables exist already";
    EXPECT_TRUE(m_db.CheckStructure());
}

TEST_P(ProductionStructureTest, OpenFailuresLeaveTheObjectClosedAndNeverLogThePassword)
{
    // A missing data link file gives STG_E_FILENOTFOUND, and the object stays closed.
    EXPECT_EQ(m_db.Open(m_folder.File("Missing.udl")), STG_E_FILENOTFOUND);
    EXPECT_FALSE(m_db.IsOpen());
    // A 2100-character file name is refused with E_INVALIDARG instead.
    EXPECT_EQ(m_db.Open(m_folder.File(QString(2100, 'x') + ".udl")), E_INVALIDARG);
    EXPECT_FALSE(m_db.IsOpen());

    // The password holds a quote and a semicolon, so it sits in the connection string as more than
    // plain text.
    const QString secret = "Geheim'Wort;42";
    QString connection = m_database->ConnectionString(secret);
    // For SQLite the database file is replaced by its folder so that the open fails.
    if (GetParam() == TestEngine::SQLite)
        connection.replace(m_folder.File("production.sqlite"), m_folder.Path()); // a folder is no database
    const QString path = m_folder.File("Secret.udl");
    ASSERT_TRUE(CDataLink::WriteFile(path, connection));
    // The data link written with the password must carry no group or other read or write bits.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(FAILED(m_db.Open(path)));
    EXPECT_FALSE(m_db.IsOpen());
    EXPECT_TRUE(LogText().contains("Open FAILED")) << LogText().toStdString();
    // Searching for the first word catches the password in the log whether it appears whole or cut
    // at the quote.
    EXPECT_FALSE(LogText().contains("Geheim")) << LogText().toStdString();

    OpenDatabase();
    // A second Close on a closed object is accepted, and CheckStructure on a closed object fails.
    m_db.Close();
    m_db.Close();
    EXPECT_FALSE(m_db.IsOpen());
    EXPECT_FALSE(m_db.CheckStructure());
}

// A database made before the results kept the core's codes and floats, holding an order: the
// check adds the columns, the order reads as before (no codes: its values tell its refusals; no
// float), and the next save keeps them.
TEST_P(ProductionStructureTest, ADatabaseMadeBeforeTheCodesIsUpgradedAndKeepsItsOrders)
{
    OpenDatabase();
    const COrderDocument order = MakeSampleOrder("SN-OLD", 1, 2, 4);
    ASSERT_TRUE(m_db.SaveOrder(&order));
    // Dropping every column marked Added turns the saved database into the older layout; the rest
    // of the order stays in place.
    for (const ProductionTableDef& table : m_db.Schema())
        for (const ProductionColumnDef& column : table.Columns)
            if (column.Added)
                Exec(QString(R"(ALTER TABLE "%1" DROP COLUMN "%2")").arg(table.Name, column.Name));
    // Another column a site added after the defined ones stays where it is.
    Exec(R"(ALTER TABLE "osr_orders_result_values" ADD COLUMN "Remark" CHAR(10))");

    COrderDocument loaded;
    CopyFixedText(loaded.Header.SerialNo, "SN-OLD");
    // The check adds the dropped columns back and logs each addition.
    ASSERT_TRUE(m_db.CheckStructure()) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Adding column ErrorSubstance to osr_orders_result_values"));
    EXPECT_FALSE(LogText().contains("FAILED")) << LogText().toStdString();
    ASSERT_TRUE(m_db.LoadOrder(&loaded));
    // The expected read-back is the saved order with floats, error and warning codes and per-point
    // errors zeroed, since those values were dropped with the columns.
    COrderDocument withoutCodes = order;
    for (CalculationRecord& record : withoutCodes.Calculations) {
        record.Float = CalculatedFloat{};
        record.Results.ErrorCode = record.Results.WarningCode = 0;
        for (std::vector<int>& errors : record.Results.PointErrors)
            std::fill(errors.begin(), errors.end(), 0);
    }
    EXPECT_EQ(StoredOrderDifference(withoutCodes, loaded), "");

    // A second check on the upgraded tables must log nothing.
    const qsizetype logged = LogText().size();
    EXPECT_TRUE(m_db.CheckStructure());
    EXPECT_TRUE(LogText().mid(logged).isEmpty()) << LogText().mid(logged).toStdString();
    // Saving again fills the re-added columns, so the whole order, codes included, reads back.
    ASSERT_TRUE(m_db.SaveOrder(&order));
    ASSERT_TRUE(m_db.LoadOrder(&loaded));
    EXPECT_EQ(StoredOrderDifference(order, loaded), "");
}

// A site whose database user has the rights on the data only (no ALTER TABLE) and a database
// made before the codes: the database stays in use without the code columns, the trace log
// says so and the user is told once, and orders are saved and read (their codes and floats not
// kept, as in orders stored before).
TEST_P(ProductionStructureTest, AUserWhoMayNotAlterTheTablesSavesAndReadsWithoutTheCodes)
{
    // Only a server database has user rights to withhold.
    if (GetParam() != TestEngine::PostgreSQL)
        GTEST_SKIP() << "the rights of a server's user";
    OpenDatabase();
    for (const ProductionTableDef& table : m_db.Schema())
        for (const ProductionColumnDef& column : table.Columns)
            if (column.Added)
                Exec(QString(R"(ALTER TABLE "%1" DROP COLUMN "%2")").arg(table.Name, column.Name));
    m_db.Close();
    // The process id in the role name keeps runs on one server from sharing a role.
    const QString role = "osr_data_only_" + QString::number(QCoreApplication::applicationPid());
    const QString password = "Daten1";
    Exec(QString("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
    // Rights on rows only; the role cannot ALTER TABLE.
    Exec(QString("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role));
    // Runs at scope exit even when an ASSERT returns early. DROP OWNED removes the role's grants
    // first, since PostgreSQL will not drop a role that still holds privileges.
    const auto dropRole = qScopeGuard([&] {
        QSqlQuery(m_direct.Database()).exec(QString("DROP OWNED BY %1").arg(role));
        QSqlQuery(m_direct.Database()).exec(QString("DROP ROLE %1").arg(role));
    });
    // Copies the fixture's connection settings and swaps in the restricted user and password.
    CConnectionString settings(m_database->ConnectionString());
    settings.Set("User ID", role);
    settings.Set("Password", password);
    const QString link = m_folder.File("DataOnly.udl");
    ASSERT_TRUE(CDataLink::WriteFile(link, settings.ToString()));

    CRecordingNotifier notifier;
    // notifier.boxes collects the message boxes checked below.
    CScopedNotifier scoped(&notifier);
    OsrProductionDb dataOnly;
    ASSERT_EQ(dataOnly.Open(link), S_OK);
    // The check passes although it cannot add the columns, and logs each missing column.
    ASSERT_TRUE(dataOnly.CheckStructure()) << LogText().toStdString();
    for (const char* line : {"Column ErrorCode missing in osr_orders_result_data: its values are not kept",
                             "Column ErrorSubstance missing in osr_orders_result_values: its values are not kept",
                             "Column FloatMass missing in osr_orders_calculations: its values are not kept"})
        EXPECT_TRUE(LogText().contains(line)) << line << "\n" << LogText().toStdString();
    // A single box names every missing column as table.column.
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_TRUE(notifier.boxes.front().text.contains("osr_orders_result_data.ErrorCode"))
        << notifier.boxes.front().text.toStdString();
    EXPECT_TRUE(notifier.boxes.front().text.contains("osr_orders_calculations.FloatMass"));
    // Once: the checks of later saves and reads say nothing more.
    ASSERT_TRUE(dataOnly.CheckStructure());
    EXPECT_EQ(notifier.boxes.size(), 1u);

    const COrderDocument order = MakeSampleOrder("SN-DATA", 1, 2, 4);
    ASSERT_TRUE(dataOnly.SaveOrder(&order)) << LogText().toStdString();
    COrderDocument loaded;
    CopyFixedText(loaded.Header.SerialNo, "SN-DATA");
    ASSERT_TRUE(dataOnly.LoadOrder(&loaded)) << LogText().toStdString();
    // As for an old database, codes and floats come back zeroed because their columns are missing.
    COrderDocument withoutCodes = order;
    for (CalculationRecord& record : withoutCodes.Calculations) {
        record.Float = CalculatedFloat{};
        record.Results.ErrorCode = record.Results.WarningCode = 0;
        for (std::vector<int>& errors : record.Results.PointErrors)
            std::fill(errors.begin(), errors.end(), 0);
    }
    EXPECT_EQ(StoredOrderDifference(withoutCodes, loaded), "");
    // Saved again over itself, and deleted.
    ASSERT_TRUE(dataOnly.SaveOrder(&order));
    EXPECT_EQ(CountRows("osr_orders", "SN-DATA"), 1);
    ASSERT_TRUE(dataOnly.DeleteOrder(&order));
    EXPECT_EQ(CountRows("osr_orders", "SN-DATA"), 0);
    dataOnly.Close();
}

// Runs each test once per engine; EngineName names each instantiation.
INSTANTIATE_TEST_SUITE_P(Engines, ProductionStructureTest, testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         EngineName);

} // namespace
