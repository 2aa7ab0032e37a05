#pragma once
// Small helpers the tests of every module share.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder whose path ends in "/".
class CTestFolder
{
public:
    CTestFolder();
    QString Path() const;
    QString File(const QString& name) const { return Path() + name; }
    void Write(const QString& name, const QByteArray& content) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// A file under the module's tests/data folder.
QString TestDataPath(const char* dataDir, const QString& name);

// A database of its own on the PostgreSQL server the test script starts (the OSR_TEST_PG_*
// variables), dropped again at the end. Without those variables IsServerMissing() holds and
// tests skip their PostgreSQL cases.
class CTestServerDatabase
{
public:
    CTestServerDatabase();
    ~CTestServerDatabase();
    CTestServerDatabase(const CTestServerDatabase&) = delete;
    CTestServerDatabase& operator=(const CTestServerDatabase&) = delete;

    bool IsServerMissing() const { return m_serverMissing; }
    // Empty when the database is ready; else why it is not.
    const QString& Error() const { return m_error; }
    const QString& Name() const { return m_name; }
    // The connection string naming it, with another password when one is given.
    QString ConnectionString(const QString& password = {}) const;

    // Loads the sample device and substance databases from the SQL scripts in data/ into this
    // database, the way an installation holds them: one data link reaches both, so each has
    // a schema of its own ("osr32db", "messstoffdatenbank") and the database's search path
    // names both. Then writes a read-only data link file naming it at dataLinkPath. The
    // error text, or empty.
    QString LoadSampleDatabases(const QString& dataLinkPath) const;

    // Runs one statement on the test script's own database; the error text, or empty.
    static QString RunOnServer(const QString& statement);

private:
    bool m_serverMissing = false;
    QString m_error;
    QString m_name;
};
