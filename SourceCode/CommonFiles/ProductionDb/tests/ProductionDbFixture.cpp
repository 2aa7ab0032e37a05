#include "ProductionDbFixture.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ConnectionString.h"
#include "DataLink.h"
#include "TraceLog.h"

namespace {

QString Env(const char* name) { return qEnvironmentVariable(name); }

// Runs one statement on the server's maintenance database.
QString RunOnServer(const QString& statement)
{
    const QString name = CDatabaseConnection::NewConnectionName();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(Env("OSR_TEST_PG_HOST"));
        db.setPort(Env("OSR_TEST_PG_PORT").toInt());
        db.setUserName(Env("OSR_TEST_PG_USER"));
        db.setPassword(Env("OSR_TEST_PG_PASSWORD"));
        db.setDatabaseName(Env("OSR_TEST_PG_DATABASE"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(statement))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

CTestProductionDatabase::CTestProductionDatabase(TestEngine engine, const CTestFolder& folder) : m_engine(engine)
{
    m_dataLinkPath = folder.File("Production.udl");
    if (engine == TestEngine::SQLite) {
        m_sqlitePath = folder.File("production.sqlite");
    } else {
        if (Env("OSR_TEST_PG_HOST").isEmpty()) {
            m_serverMissing = true;
            m_error = "OSR_TEST_PG_HOST is not set: no PostgreSQL server for this run";
            return;
        }
        m_serverDatabase = QString("osr_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar('0'));
        m_error = RunOnServer(QString("CREATE DATABASE \"%1\"").arg(m_serverDatabase));
        if (!m_error.isEmpty()) {
            m_serverDatabase.clear();
            return;
        }
    }
    if (!CDataLink::WriteFile(m_dataLinkPath, ConnectionString()))
        m_error = "cannot write " + m_dataLinkPath;
}

CTestProductionDatabase::~CTestProductionDatabase()
{
    if (!m_serverDatabase.isEmpty())
        RunOnServer(QString("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_serverDatabase));
}

QString CTestProductionDatabase::ConnectionString(const QString& password) const
{
    CConnectionString settings;
    if (m_engine == TestEngine::SQLite) {
        settings.Set("Provider", "SQLite");
        settings.Set("Data Source", m_sqlitePath);
        if (!password.isEmpty())
            settings.Set("Password", password);
    } else {
        settings.Set("Provider", "PostgreSQL");
        settings.Set("Data Source", Env("OSR_TEST_PG_HOST"));
        settings.Set("Port", Env("OSR_TEST_PG_PORT"));
        settings.Set("Initial Catalog", m_serverDatabase);
        settings.Set("User ID", Env("OSR_TEST_PG_USER"));
        settings.Set("Password", password.isEmpty() ? Env("OSR_TEST_PG_PASSWORD") : password);
        settings.Set("Connect Timeout", "20");
    }
    return settings.ToString();
}

void ProductionDbTest::SetUp()
{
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
    if (!serialNo.isEmpty())
        statement += " WHERE \"SerialNo\" = ?";
    query.prepare(statement);
    if (!serialNo.isEmpty())
        query.addBindValue(serialNo);
    if (!query.exec() || !query.next()) {
        ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
        return -1;
    }
    return query.value(0).toInt();
}

QByteArray ProductionDbTest::LogText() const { return m_folder.Read("test.log"); }

std::string EngineName(const testing::TestParamInfo<TestEngine>& info)
{
    return info.param == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}
