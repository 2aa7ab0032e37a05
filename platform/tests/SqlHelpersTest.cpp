// The SQL helpers on both engines: an SQLite file and a database of its own on the test
// script's PostgreSQL server.

#include <gtest/gtest.h>

#include <QSqlError>
#include <cstring>
#include <memory>

#include "DataLink.h"
#include "Process.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

namespace {

// ODBC runs on the SQLite ODBC driver, where one is installed.
enum class Engine { SQLite, PostgreSQL, ODBC };

std::string EngineName(const testing::TestParamInfo<Engine>& info)
{
    switch (info.param) {
    case Engine::SQLite:
        return "SQLite";
    case Engine::PostgreSQL:
        return "PostgreSQL";
    default:
        return "ODBC";
    }
}

QString OdbcConnectionString(const QString& file)
{
    return "Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Database=" + file + "\";";
}

class SqlHelpersTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        DataLinkOptions create;
        create.createMissingFile = true;
        if (GetParam() == Engine::SQLite) {
            ASSERT_EQ(
                CDataLink::Open("Provider=SQLite;Data Source=" + m_folder.File("test.sqlite"), m_connection, create),
                S_OK);
            return;
        }
        if (GetParam() == Engine::ODBC) {
            if (FAILED(CDataLink::Open(OdbcConnectionString(m_folder.File("test.sqlite")), m_connection, create)))
                GTEST_SKIP() << "no SQLite ODBC driver";
            return;
        }
        m_server = std::make_unique<CTestServerDatabase>();
        if (m_server->IsServerMissing())
            GTEST_SKIP() << m_server->Error().toStdString();
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        ASSERT_EQ(CDataLink::Open(m_server->ConnectionString(), m_connection, create), S_OK);
    }
    void TearDown() override { m_connection.Close(); }

    QSqlDatabase Database() const { return m_connection.Database(); }
    SqlEngine Engine() const { return EngineOf(Database()); }
    void Exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query(Database());
        ASSERT_TRUE(ExecuteBound(query, statement, values))
            << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }

    CTestFolder m_folder;
    std::unique_ptr<CTestServerDatabase> m_server;
    CDatabaseConnection m_connection;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothEngines, SqlHelpersTest, testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::ODBC),
                         EngineName);

// Every name a table can have becomes a table and a column through the quoting, is found
// again whatever case the caller writes, and reads back its row.
TEST_P(SqlHelpersTest, QuotedNamesMakeTablesThatAreFoundAgain)
{
    const QString names[] = {
        "plain",
        "MixedCase",
        "with blank",
        "with \"double\" quotes",
        "it's",
        "semi;colon -- dash",
        "bracket]s[",
        "Umlaut äöü",
        "x\" ; DROP TABLE plain; --",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString quoted = QuoteIdentifier(Database(), name);
        ASSERT_FALSE(quoted.isEmpty());
        Exec(QString("CREATE TABLE %1 (%1 INTEGER)").arg(quoted));
        Exec(QString("INSERT INTO %1 (%1) VALUES (?)").arg(quoted), {name.size()});
    }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (const QString& asked : {name, name.toUpper(), name.toLower()}) {
            EXPECT_EQ(FindSchemaTable(Database(), asked), name);
            EXPECT_EQ(FindSchemaColumn(Database(), name, asked), name);
        }
        const QString table = QuotedSchemaTable(Database(), name.toUpper());
        const QString column = QuotedSchemaColumn(Database(), name, name.toLower());
        EXPECT_EQ(FirstInteger(Database(), QString("SELECT %1 FROM %2").arg(column, table)), name.size());
    }
    EXPECT_EQ(FirstInteger(Database(), "SELECT count(*) FROM plain"), 1);
}

TEST_P(SqlHelpersTest, NamesNotInTheSchemaAreNotFound)
{
    Exec("CREATE TABLE Items (Id INTEGER, Name TEXT)");
    Exec("CREATE VIEW ItemNames AS SELECT Name FROM Items");
    const char* missing[] = {"",        "Item",     "Items2",        "Items;",   "\"Items\"",
                             "[Items]", "Items Id", "sqlite_master", "pg_class", "information_schema.tables"};
    for (const char* name : missing) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FindSchemaTable(Database(), name).isEmpty());
        EXPECT_TRUE(QuotedSchemaTable(Database(), name).isEmpty());
        EXPECT_TRUE(FindSchemaColumn(Database(), FindSchemaTable(Database(), "items"), name).isEmpty());
    }
    EXPECT_TRUE(FindSchemaColumn(Database(), "Nothing", "Id").isEmpty());
    // A plain name is spelled as the engine keeps unquoted names; views count as tables.
    EXPECT_EQ(FindSchemaTable(Database(), "ITEMS"), UnquotedSpelling(Engine(), "Items"));
    EXPECT_EQ(FindSchemaTable(Database(), "itemnames"), UnquotedSpelling(Engine(), "ItemNames"));
    Exec("CREATE TABLE Ölfass_Items (Id INTEGER)");
    EXPECT_EQ(FindSchemaTable(Database(), "ÖLFASS_ITEMS"), UnquotedSpelling(Engine(), "Ölfass_Items"));
    EXPECT_EQ(FindSchemaColumn(Database(), FindSchemaTable(Database(), "items"), "NAME"),
              UnquotedSpelling(Engine(), "Name"));
}

// Only PostgreSQL can hold two tables whose names differ only in case: the exact one wins.
TEST_P(SqlHelpersTest, ExactSpellingWinsOverCase)
{
    if (Engine() != SqlEngine::PostgreSQL)
        GTEST_SKIP() << "SQLite names ignore case";
    Exec("CREATE TABLE \"Twin\" (\"Value\" INTEGER, value INTEGER)");
    Exec("CREATE TABLE twin (value INTEGER)");
    EXPECT_EQ(FindSchemaTable(Database(), "Twin"), "Twin");
    EXPECT_EQ(FindSchemaTable(Database(), "twin"), "twin");
    EXPECT_EQ(FindSchemaTable(Database(), "TWIN"), "Twin");
    EXPECT_EQ(FindSchemaColumn(Database(), "Twin", "Value"), "Value");
    EXPECT_EQ(FindSchemaColumn(Database(), "Twin", "value"), "value");
}

TEST_P(SqlHelpersTest, IdentifiersThatCannotBeNamesAreRefused)
{
    EXPECT_TRUE(QuoteIdentifier(Database(), "").isEmpty());
    EXPECT_TRUE(QuoteIdentifier(Database(), QString("a") + QChar(0) + "b").isEmpty());
    // PostgreSQL would cut a longer name to another one.
    const QString longest(63, 'n');
    const QString tooLong(64, 'n');
    EXPECT_EQ(QuoteIdentifier(Database(), longest), '"' + longest + '"');
    EXPECT_EQ(QuoteIdentifier(Database(), tooLong).isEmpty(), Engine() == SqlEngine::PostgreSQL);
    EXPECT_EQ(QuoteIdentifier(Database(), QString(32, QChar(0xE4))).isEmpty(), Engine() == SqlEngine::PostgreSQL);
}

// Statements written as SQLite reads them give the same rows on the server.
TEST_P(SqlHelpersTest, SqliteWordingRunsOnBothEngines)
{
    Exec("CREATE TABLE Items (Id INTEGER, Name TEXT, Flag BOOLEAN, [Order] INTEGER)");
    for (const char* name : {"Alpha", "alpine", "ALPS", "beta", "Ölfass"})
        Exec("INSERT INTO Items (Id, Name, Flag, [Order]) VALUES (?, ?, TRUE, 1)",
             {int(std::strlen(name)), QString::fromUtf8(name)});
    const QString statement = "SELECT [Items].[Name] AS [Found Name] FROM [Items] WHERE 1 AND [Items].Name LIKE ? "
                              "AND Flag=TRUE AND [Order]=1 ORDER BY Id, [Name]";
    QSqlQuery query(Database());
    ASSERT_TRUE(ExecuteBound(query, statement, {"alp%"})) << query.lastError().text().toStdString();
    QStringList found;
    while (query.next())
        found << query.value("Found Name").toString();
    EXPECT_EQ(found, QStringList({"ALPS", "Alpha", "alpine"}));

    EXPECT_EQ(FirstInteger(Database(), "SELECT count(*) FROM Items WHERE 0"), 0);
    EXPECT_EQ(FirstText(Database(), "SELECT Name FROM Items WHERE Name NOT LIKE ? ORDER BY Name", {"A%"}), "beta");
    EXPECT_FALSE(FirstRow(Database(), "SELECT Name FROM Items WHERE Id = ?", {99}));
    EXPECT_EQ(FirstInteger(Database(), "SELECT Id FROM Items WHERE Id = ?", {99}), -1);
    EXPECT_EQ(FirstText(Database(), "SELECT Name FROM Missing"), "");
    QSqlQuery failing(Database());
    EXPECT_FALSE(ExecuteBound(failing, "SELECT * FROM Missing WHERE Id = ?", {1}));
    EXPECT_EQ(FailureOf(failing), DB_E_NOTABLE);
}

TEST_P(SqlHelpersTest, ColumnReadersOfTheTableLoading)
{
    Exec("CREATE TABLE Row (i INTEGER, d DOUBLE PRECISION, b INTEGER, t TEXT, n INTEGER)");
    Exec("INSERT INTO Row VALUES (?, ?, ?, ?, NULL)", {-7, 0.2960, -1, "Messkonus K25-1"});
    QSqlQuery row(Database());
    ASSERT_TRUE(ExecuteBound(row, "SELECT i, d, b, t, n FROM Row") && row.next());
    EXPECT_EQ(ColumnInt(row, 0), -7);
    EXPECT_EQ(ColumnDouble(row, 1), 0.2960);
    EXPECT_EQ(ColumnBoolean(row, 2), -1);
    EXPECT_EQ(ColumnBoolean(row, 4), 0);
    EXPECT_EQ(ColumnBoolean(row, 0), -1);
    EXPECT_EQ(ColumnText(row, 3, 9), "Messkonus");
    EXPECT_EQ(ColumnText(row, 4, 9), "");
    EXPECT_EQ(ColumnInt(row, 4), 0);
}

// A script as sqlite3 reads it: rows numbered by INTEGER PRIMARY KEY, blobs, exact doubles,
// texts sorted by their bytes.
TEST_P(SqlHelpersTest, ScriptWrittenForSqliteLoadsOnBothEngines)
{
    m_folder.Write("script.sql",
                   "-- a table; with comments\n"
                   "CREATE TABLE Items (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL, Value REAL, Picture BLOB);\n"
                   "INSERT INTO Items (Name, Value) VALUES ('b', 0.2960), ('B', 1e-3), ('\xC3\xA4;', -1);\n"
                   "UPDATE Items SET Picture = X'424D00FF' WHERE Name = 'B';\n");
    QString failure;
    ASSERT_EQ(RunSqlScript(Database(), m_folder.File("script.sql"), &failure), S_OK) << failure.toStdString();
    QSqlQuery query(Database());
    ASSERT_TRUE(ExecuteBound(query, "SELECT ID, Name, Value, Picture FROM Items ORDER BY Name"));
    QStringList rows;
    while (query.next())
        rows << QString("%1 %2 %3 %4")
                    .arg(ColumnInt(query, 0))
                    .arg(ColumnText(query, 1, 9))
                    .arg(ColumnDouble(query, 2), 0, 'g', 17)
                    .arg(QString(query.value(3).toByteArray().toHex()));
    EXPECT_EQ(rows,
              QStringList({"2 B 0.001 424d00ff", "1 b 0.29599999999999999 ", QString::fromUtf8("3 \xC3\xA4; -1 ")}));

    m_folder.Write(
        "broken.sql",
        "CREATE TABLE Fine (a INTEGER);\nINSERT INTO Nowhere VALUES (1);\nCREATE TABLE Never (a INTEGER);\n");
    EXPECT_EQ(RunSqlScript(Database(), m_folder.File("broken.sql"), &failure), DB_E_NOTABLE);
    EXPECT_TRUE(failure.startsWith("INSERT INTO Nowhere")) << failure.toStdString();
    EXPECT_TRUE(FindSchemaTable(Database(), "Never").isEmpty());
    EXPECT_EQ(RunSqlScript(Database(), m_folder.File("missing.sql")), STG_E_FILENOTFOUND);
}

// The loading tool: scripts into the database a data link names; on PostgreSQL into a schema
// that later connections reach by the database's search path.
TEST_P(SqlHelpersTest, LoadingToolPutsScriptsWhereANewConnectionFindsThem)
{
    const QString dataLink = m_folder.File("target.udl");
    const QString target = GetParam() == Engine::SQLite ? "Provider=SQLite;Data Source=loaded.sqlite;"
                           : GetParam() == Engine::ODBC ? OdbcConnectionString(m_folder.File("loaded.sqlite"))
                                                        : m_server->ConnectionString();
    ASSERT_TRUE(CDataLink::WriteFile(dataLink, target));
    m_folder.Write("first.sql", "CREATE TABLE Mas_Language (ID INTEGER PRIMARY KEY, Description TEXT);\n"
                                "INSERT INTO Mas_Language (Description) VALUES ('DE'), ('EN');\n");
    m_folder.Write("second.sql", "CREATE TABLE OSR_REVISIONS (Revision TEXT, RevisionDate TEXT);\n"
                                 "INSERT INTO OSR_REVISIONS VALUES ('2026.2', '2026-06-30');\n");
    const ProcessOutcome outcome = RunProcess(
        OSR_LOAD_SQL, {dataLink, "--schema", "loaded schema", m_folder.File("first.sql"), m_folder.File("second.sql")},
        60000);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();

    CDatabaseConnection reader;
    DataLinkOptions readOnly;
    readOnly.readOnly = true;
    ASSERT_EQ(CDataLink::OpenFile(dataLink, reader, readOnly), S_OK);
    EXPECT_EQ(FirstText(reader.Database(), "SELECT [Description] FROM [Mas_Language] WHERE [ID] = ?", {2}), "EN");
    EXPECT_EQ(FirstText(reader.Database(), "SELECT Revision FROM OSR_REVISIONS"), "2026.2");

    // A failure names the statement, never the connection string.
    m_folder.Write("broken.sql", "INSERT INTO Nowhere VALUES (1);\n");
    const ProcessOutcome failed = RunProcess(OSR_LOAD_SQL, {dataLink, m_folder.File("broken.sql")}, 60000);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.output.contains("INSERT INTO Nowhere")) << failed.output.toStdString();
    EXPECT_FALSE(failed.output.contains("Password")) << failed.output.toStdString();
}
