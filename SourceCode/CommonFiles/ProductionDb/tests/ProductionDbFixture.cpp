/*
 * Sets up a fresh production database for each test on either engine and wraps it in a gtest
 * fixture. The CTestProductionDatabase constructor picks an SQLite file in the test folder or a
 * server database, then writes a data link file holding its connection string. SetUp opens the
 * trace log, builds that database, skips the case when the server is missing, and opens m_direct
 * through the data link. Tests open m_db on the same link with OpenDatabase and inspect rows over
 * m_direct. TearDown closes both connections before the database object goes, and the log last.
 */
#include "ProductionDbFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "CommonFilesStrings.h"
#include "ConnectionString.h"
#include "DataLink.h"
#include "TraceLog.h"

CTestProductionDatabase::CTestProductionDatabase(TestEngine engine, const CTestFolder& folder) : m_engine(engine)
{
    m_dataLinkPath = folder.File("Production.udl");
    if (engine == TestEngine::SQLite) {
        m_sqlitePath = folder.File("production.sqlite");
    } else {
        m_server = std::make_unique<CTestServerDatabase>();
        // The missing-server state is recorded before the early return, so SetUp can skip the case
        // instead of failing it.
        m_serverMissing = m_server->IsServerMissing();
        m_error = m_server->Error();
        if (!m_error.isEmpty())
            return;
    }
    // ConnectionString() needs m_server for the server engine, so the link is written only after
    // the server database was made without error.
    if (!CDataLink::WriteFile(m_dataLinkPath, ConnectionString()))
        m_error = "cannot write " + m_dataLinkPath;
}

CTestProductionDatabase::~CTestProductionDatabase() = default;

QString CTestProductionDatabase::ConnectionString(const QString& password) const
{
    CConnectionString settings;
    if (m_engine == TestEngine::SQLite) {
        settings.Set("Provider", "SQLite");
        settings.Set("Data Source", m_sqlitePath);
        if (!password.isEmpty())
            settings.Set("Password", password);
        return settings.ToString();
    }
    return m_server->ConnectionString(password);
}

void ProductionDbTest::SetUp()
{
    RegisterCommonFilesStrings();
    // Logging is off while the log is opened. The trace level then lets tests search LogText for
    // entries such as "FAILED".
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(m_folder.File("test.log").toLocal8Bit().constData()));
    g_traceLog.SetLevel(LOGLEVEL_TRACE);

    m_database = std::make_unique<CTestProductionDatabase>(GetParam(), m_folder);
    if (m_database->IsServerMissing())
        GTEST_SKIP() << m_database->Error().toStdString();
    ASSERT_TRUE(m_database->Error().isEmpty()) << m_database->Error().toStdString();
    DataLinkOptions options;
    options.createMissingFile = true;
    ASSERT_EQ(CDataLink::OpenFile(m_database->DataLinkPath(), m_direct, options), S_OK);
}

void ProductionDbTest::TearDown()
{
    // Both connections close before the database object is reset, because resetting it drops the
    // server database.
    m_db.Close();
    m_direct.Close();
    m_database.reset();
    g_traceLog.Close();
}

void ProductionDbTest::OpenDatabase(bool createTables)
{
    ASSERT_EQ(m_db.Open(m_database->DataLinkPath()), S_OK);
    if (createTables) {
        ASSERT_TRUE(m_db.CreateTables()) << LogText().toStdString();
    }
}

void ProductionDbTest::Exec(const QString& statement)
{
    QSqlQuery query(m_direct.Database());
    ASSERT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
}

void ProductionDbTest::ExecAll(const QStringList& statements)
{
    for (const QString& statement : statements)
        Exec(statement);
}

int ProductionDbTest::CountRows(const QString& table, const QString& serialNo)
{
    QSqlQuery query(m_direct.Database());
    QString statement = QString("SELECT COUNT(*) FROM \"%1\"").arg(table);
    // An empty serialNo counts every row of the table.
    if (!serialNo.isEmpty())
        statement += " WHERE \"SerialNo\" = ?";
    query.prepare(statement);
    if (!serialNo.isEmpty())
        query.addBindValue(serialNo);
    // A failed query marks the case failed and returns -1, which no expected count matches.
    if (!query.exec() || !query.next()) {
        ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
        return -1;
    }
    return query.value(0).toInt();
}

QByteArray ProductionDbTest::LogText() const
{
    return m_folder.Read("test.log");
}

std::string EngineName(const testing::TestParamInfo<TestEngine>& info)
{
    // Gives the name suffix of each instantiated case.
    return info.param == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}
