#pragma once
// Every production database test runs on both engines: an SQLite file, and a database of its
// own on the PostgreSQL server the test script starts (OSR_TEST_PG_* variables). Without
// those variables the PostgreSQL cases are skipped.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "DatabaseConnection.h"
#include "OsrProductionDb.h"
#include "TestSupport.h"

enum class TestEngine { SQLite, PostgreSQL };

// A fresh, empty database and a data link file naming it; the server database is dropped
// again at the end.
class CTestProductionDatabase
{
public:
    CTestProductionDatabase(TestEngine engine, const CTestFolder& folder);
    ~CTestProductionDatabase();

    // Empty when the database is ready; else why it is not.
    const QString& Error() const { return m_error; }
    bool IsServerMissing() const { return m_serverMissing; }
    const QString& DataLinkPath() const { return m_dataLinkPath; }
    // The connection string of the database, with another password when one is given.
    QString ConnectionString(const QString& password = {}) const;

private:
    TestEngine m_engine;
    QString m_error;
    bool m_serverMissing = false;
    QString m_dataLinkPath;
    QString m_sqlitePath;
    std::unique_ptr<CTestServerDatabase> m_server;
};

class ProductionDbTest : public testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens m_db on the test database (and creates the tables).
    void OpenDatabase(bool createTables = true);
    // Statements run on a connection of their own, beside m_db.
    void Exec(const QString& statement);
    void ExecAll(const QStringList& statements);
    int CountRows(const QString& table, const QString& serialNo = {});
    // The trace log so far.
    QByteArray LogText() const;

    CTestFolder m_folder;
    std::unique_ptr<CTestProductionDatabase> m_database;
    CDatabaseConnection m_direct;
    OsrProductionDb m_db;
};

std::string EngineName(const testing::TestParamInfo<TestEngine>& info);
