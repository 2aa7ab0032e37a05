/*
 * Tests for CDataLink: reading and writing data link files, opening databases from connection
 * strings, and mapping failures to HRESULT codes. Databases are SQLite files made through the
 * layer's own read-write open. CDatabaseConnection wraps a named Qt SQL connection that Close
 * removes from Qt's registry. Server tests need a PostgreSQL server named by environment
 * variables, or an ODBC driver, and are skipped without them.
 */
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include "DataLink.h"
#include "Process.h"
#include "TestSupport.h"

namespace {

// A small SQLite database made through the layer's own read-write open.
void MakeDatabase(const QString& path)
{
    // Inside this void helper, ASSERT failures return only from the helper, so callers continue
    // even when the database was not made.
    CDatabaseConnection connection;
    DataLinkOptions create;
    create.createMissingFile = true;
    ASSERT_EQ(CDataLink::Open("Provider=SQLite;Data Source=" + path, connection, create), S_OK);
    QSqlQuery query(connection.Database());
    ASSERT_TRUE(query.exec("CREATE TABLE Items (Id INTEGER, Name TEXT)"));
    ASSERT_TRUE(query.exec("INSERT INTO Items VALUES (1, 'one')"));
}

// Returns -1 when the query fails, so a missing table differs from an empty one.
int CountItems(const CDatabaseConnection& connection)
{
    QSqlQuery query(connection.Database());
    if (!query.exec("SELECT count(*) FROM Items") || !query.next())
        return -1;
    return query.value(0).toInt();
}

// The bytes FF FE are the little-endian UTF-16 byte order mark put before the encoded text.
QByteArray Utf16WithBom(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

} // namespace

TEST(DataLinkTest, ReadsDataLinkFilesInBothEncodings)
{
    CTestFolder folder;
    // "Geräte" is given as UTF-8 bytes, so every encoding below must carry the same non-ASCII
    // letter.
    const QString text = QString::fromUtf8("Provider=SQLite;Data Source=Ger\xC3\xA4te.db");
    const QString header = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n";
    folder.Write("windows.udl", Utf16WithBom(header + text + "\r\n"));
    folder.Write("utf8.udl", (header + text + "\n").toUtf8());
    // This file has no [oledb] header and is in a single-byte encoding; it must still give the
    // same string.
    folder.Write("cp1252.udl", (text + "\n").toLatin1());
    ASSERT_TRUE(CDataLink::WriteFile(folder.File("written.udl"), text));
    // WriteFile writes UTF-16 with a byte order mark, and with no read permission for group or
    // others.
    EXPECT_TRUE(folder.Read("written.udl").startsWith("\xFF\xFE"));
    EXPECT_EQ(QFile::permissions(folder.File("written.udl")) & (QFile::ReadOther | QFile::ReadGroup), 0);

    for (const char* name : {"windows.udl", "utf8.udl", "cp1252.udl", "written.udl"}) {
        QString connectionString;
        EXPECT_EQ(CDataLink::ReadFile(folder.File(name), &connectionString), S_OK) << name;
        EXPECT_EQ(connectionString, text) << name;
    }

    // A header with no connection string line gives E_FAIL, while a missing file gives
    // STG_E_FILENOTFOUND.
    folder.Write("empty.udl", Utf16WithBom("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"));
    QString unused;
    EXPECT_EQ(CDataLink::ReadFile(folder.File("empty.udl"), &unused), E_FAIL);
    EXPECT_EQ(CDataLink::ReadFile(folder.File("missing.udl"), &unused), STG_E_FILENOTFOUND);
}

TEST(DataLinkTest, OpensSqliteReadOnlyFromADataLinkFile)
{
    CTestFolder folder;
    MakeDatabase(folder.File("items.db"));
    // A relative name counts from the data link file's folder.
    ASSERT_TRUE(CDataLink::WriteFile(folder.File("items.udl"), "Provider=SQLite;Data Source=items.db;Mode=Read"));

    CDatabaseConnection connection;
    ASSERT_EQ(CDataLink::OpenFile(folder.File("items.udl"), connection), S_OK);
    // Mode=Read in the string makes the connection read-only, and the INSERT below must fail.
    EXPECT_TRUE(connection.IsReadOnly());
    EXPECT_EQ(CountItems(connection), 1);
    QSqlQuery insert(connection.Database());
    EXPECT_FALSE(insert.exec("INSERT INTO Items VALUES (2, 'two')"));
    // The query is released before Close, so no query still refers to the connection that Close
    // removes.
    insert = QSqlQuery();

    const QString name = connection.ConnectionName();
    EXPECT_TRUE(QSqlDatabase::contains(name));
    connection.Close();
    // Close removes the named connection from Qt SQL's list, not only closing it.
    EXPECT_FALSE(QSqlDatabase::contains(name));
    EXPECT_FALSE(connection.IsOpen());
}

TEST(DataLinkTest, EachOpenHasAConnectionOfItsOwn)
{
    CTestFolder folder;
    MakeDatabase(folder.File("items.db"));
    CDatabaseConnection first;
    CDatabaseConnection second;
    // A string with only Data Source opens the SQLite file.
    ASSERT_EQ(CDataLink::Open("Data Source=" + folder.File("items.db"), first), S_OK);
    ASSERT_EQ(CDataLink::Open("Data Source=" + folder.File("items.db"), second), S_OK);
    EXPECT_NE(first.ConnectionName(), second.ConnectionName());
    // Closing the first connection leaves the second usable, because each open has its own name.
    first.Close();
    EXPECT_EQ(CountItems(second), 1);
}

TEST(DataLinkTest, FailuresMapToProviderCodes)
{
    CTestFolder folder;
    folder.Write("text.db", QByteArray(4096, 'x'));
    folder.Write("nostring.udl", "[oledb]\n");
    const QString missing = folder.File("missing.db");
    DataLinkOptions readOnly;
    readOnly.readOnly = true;
    struct Case
    {
        QString connectionString;
        DataLinkOptions options;
        HRESULT expected;
    };
    // Traced in order: a missing file is not found whether read-only or not, and is never created.
    // The same holds with the Jet provider. An empty Data Source or a folder is also not found. A
    // text file is an invalid header, SQLOLEDB is an unregistered class, and an unterminated quote
    // or a non-numeric Port is an invalid argument.
    const Case cases[] = {
        {"Provider=SQLite;Data Source=" + missing, readOnly, STG_E_FILENOTFOUND},
        {"Provider=SQLite;Data Source=" + missing, {}, STG_E_FILENOTFOUND},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + missing + ";Mode=Read;", {}, STG_E_FILENOTFOUND},
        {"Provider=SQLite;Data Source=", {}, STG_E_FILENOTFOUND},
        {"Provider=SQLite;Data Source=" + folder.Path(), {}, STG_E_FILENOTFOUND},
        {"Provider=SQLite;Data Source=" + folder.File("text.db"), readOnly, STG_E_INVALIDHEADER},
        {"Provider=SQLOLEDB;Data Source=server", {}, REGDB_E_CLASSNOTREG},
        {"Provider=\"SQLite", {}, E_INVALIDARG},
        {"Provider=PostgreSQL;Data Source=127.0.0.1;Port=none", {}, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        CDatabaseConnection connection;
        EXPECT_EQ(CDataLink::Open(c.connectionString, connection, c.options), c.expected)
            << c.connectionString.toStdString();
        // Each failed open leaves the connection closed.
        EXPECT_FALSE(connection.IsOpen());
    }
    // A failed read-only open never leaves an empty database behind.
    EXPECT_FALSE(QFile::exists(missing));

    CDatabaseConnection connection;
    EXPECT_EQ(CDataLink::OpenFile(folder.File("nostring.udl"), connection), E_FAIL);
}

// A data link is a line of text: a file larger than any link is refused as unreadable without
// being read, also behind a symbolic link, and a link with long comments is still read.
TEST(DataLinkTest, AFileTooLargeForADataLinkIsRefusedUnread)
{
    CTestFolder folder;
    MakeDatabase(folder.File("items.db"));
    // encodeName gives the file name in the local 8-bit encoding the raw file bytes need.
    const QByteArray line = "Provider=SQLite;Data Source=" + QFile::encodeName(folder.File("items.db")) + "\n";
    const QByteArray comments = "; " + QByteArray(1000, 'x') + "\n";
    // Each comment line is 1003 bytes: 60 of them (about 60 KB) are still read, 70 (about 70 KB)
    // are refused. The size limit therefore lies between the two.
    folder.Write("commented.udl", "[oledb]\n" + comments.repeated(60) + line);
    folder.Write("padded.udl", "[oledb]\n" + comments.repeated(70) + line);
    {
        QFile sparse(folder.File("sparse.udl"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Resizing to 512 MiB after a valid first line leaves a sparse file: cheap on disk but
        // huge to read, so only a size check before reading stops it.
        ASSERT_TRUE(sparse.write(line) == line.size() && sparse.resize(qint64(512) << 20));
    }
    // The symbolic link makes sure the size check follows the link to the large file.
    ASSERT_TRUE(QFile::link(folder.File("sparse.udl"), folder.File("linked.udl")));

    CDatabaseConnection connection;
    EXPECT_EQ(CDataLink::OpenFile(folder.File("commented.udl"), connection), S_OK);
    EXPECT_EQ(CountItems(connection), 1);
    for (const char* name : {"padded.udl", "sparse.udl", "linked.udl"}) {
        SCOPED_TRACE(name);
        // ReadFile also accepts a null output pointer here.
        EXPECT_EQ(CDataLink::ReadFile(folder.File(name), nullptr), E_ACCESSDENIED);
        EXPECT_EQ(CDataLink::OpenFile(folder.File(name), connection), E_ACCESSDENIED);
        // The connection was opened from commented.udl above, so a refused OpenFile also leaves a
        // reused connection closed.
        EXPECT_FALSE(connection.IsOpen());
    }
}

TEST(DataLinkTest, SqlErrorsMapToProviderCodes)
{
    CTestFolder folder;
    MakeDatabase(folder.File("items.db"));
    CDatabaseConnection connection;
    ASSERT_EQ(CDataLink::Open("Data Source=" + folder.File("items.db"), connection), S_OK);
    // Each SQL error maps to its own provider code: unknown table, unknown column, and a syntax
    // error.
    const std::pair<const char*, HRESULT> cases[] = {
        {"SELECT * FROM Missing", DB_E_NOTABLE},
        {"SELECT Unknown FROM Items", DB_E_PARAMNOTOPTIONAL},
        {"SELEKT * FROM Items", DB_E_ERRORSINCOMMAND},
    };
    for (const auto& [sql, expected] : cases) {
        QSqlQuery query(connection.Database());
        EXPECT_FALSE(query.exec(QString::fromLatin1(sql)));
        EXPECT_EQ(CDataLink::HResultFromSqlError(query.lastError()), expected) << sql;
    }
}

TEST(DataLinkTest, ReadOnlyOpenFallsBackToTheJetFile)
{
    CTestFolder folder;
    MakeDatabase(folder.File("OSR32DB.mdb"));
    const QString password = "secret;pass";
    // The password holds ';', so it is written in double quotes.
    const QString jet = CDataLink::JetConnectionString(folder.File("OSR32DB.mdb"), "Read", password);
    EXPECT_EQ(jet, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.File("OSR32DB.mdb") +
                       ";Mode=Read;Persist Security Info=False;Jet OLEDB:Database Password=\"secret;pass\";");

    CDatabaseConnection connection;
    // With no data link file the call falls back to the database file itself, opened read-only.
    EXPECT_EQ(CDataLink::OpenReadOnlyWithJetFallback(folder.File("none.udl"), folder.File("OSR32DB.mdb"), password,
                                                     connection),
              S_OK);
    EXPECT_TRUE(connection.IsReadOnly());
    EXPECT_EQ(CountItems(connection), 1);

    // With neither file present the result is not-found, and the read-only open creates no empty
    // file.
    EXPECT_EQ(
        CDataLink::OpenReadOnlyWithJetFallback(folder.File("none.udl"), folder.File("none.mdb"), password, connection),
        STG_E_FILENOTFOUND);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(QFile::exists(folder.File("none.mdb")));
}

// Runs beside the PostgreSQL server that scripts/test starts.
TEST(DataLinkTest, OpensPostgreSql)
{
    // Skipped unless a server host is set and Qt SQL has the QPSQL driver.
    const QString host = qEnvironmentVariable("OSR_TEST_PG_HOST");
    if (host.isEmpty() || !QSqlDatabase::isDriverAvailable("QPSQL"))
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    const QString base = "Provider=PostgreSQL;Data Source=" + host +
                         ";Port=" + qEnvironmentVariable("OSR_TEST_PG_PORT") +
                         ";Initial Catalog=" + qEnvironmentVariable("OSR_TEST_PG_DATABASE") +
                         ";User ID=" + qEnvironmentVariable("OSR_TEST_PG_USER") + ";Connect Timeout=10;";

    CDatabaseConnection connection;
    // The password is double-quoted, so any ';' in it stays part of the value.
    ASSERT_EQ(CDataLink::Open(base + "Password=\"" + qEnvironmentVariable("OSR_TEST_PG_PASSWORD") + "\";Mode=Read",
                              connection),
              S_OK);
    EXPECT_EQ(connection.DriverName(), "QPSQL");
    {
        QSqlQuery query(connection.Database());
        ASSERT_TRUE(query.exec("SELECT 1") && query.next());
        // Mode=Read makes CREATE TABLE fail on the server as well.
        EXPECT_FALSE(query.exec("CREATE TABLE osr_datalink_probe (id integer)"));
    }
    // Reusing the same connection object, a wrong password maps to DB_SEC_E_AUTH_FAILED.
    EXPECT_EQ(CDataLink::Open(base + "Password=wrong", connection), DB_SEC_E_AUTH_FAILED);
}

// A data link names ODBC drivers only as the system registered them: a library given by its
// path is never loaded, and a data link that fails is reported rather than replaced by the
// local database file.
TEST(DataLinkTest, OdbcDriversOnlyByRegisteredName)
{
    CTestFolder folder;
    MakeDatabase(folder.File("OSR32DB.mdb"));
    // A library that would leave a mark if the driver manager loaded it.
    const QString mark = folder.File("loaded.txt");
    // The constructor attribute runs when the library is loaded, so the file at "mark" exists only
    // if something loaded evil.so.
    folder.Write("evil.c", QStringLiteral("#include <stdio.h>\n__attribute__((constructor)) static void mark(void)"
                                          "{ FILE* f = fopen(\"%1\", \"w\"); if (f) fclose(f); }\n")
                               .arg(mark)
                               .toUtf8());
    const ProcessOutcome compiled =
        RunProcess("cc", {"-shared", "-fPIC", "-o", folder.File("evil.so"), folder.File("evil.c")}, 60000);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.output.constData();

    // A driver given by path, with or without braces, a driver name that is not registered, and a
    // file DSN are each refused.
    const struct
    {
        const char* label;
        QString extended;
    } refused[] = {
        {"driver by path", "DRIVER=" + folder.File("evil.so") + ";Database=" + folder.File("OSR32DB.mdb")},
        {"driver by path in braces", "Driver={" + folder.File("evil.so") + "};Database=" + folder.File("OSR32DB.mdb")},
        {"driver not registered", "DRIVER=evil;Database=" + folder.File("OSR32DB.mdb")},
        {"file DSN", "FILEDSN=" + folder.File("x.dsn")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        // Extended Properties is double-quoted because its value holds ';'.
        ASSERT_TRUE(CDataLink::WriteFile(folder.File("OSR32DB.udl"),
                                         "Provider=MSDASQL;Extended Properties=\"" + c.extended + "\";"));
        CDatabaseConnection connection;
        // Refusal is E_ACCESSDENIED even though the local database file exists and could have been
        // opened instead.
        EXPECT_EQ(CDataLink::OpenReadOnlyWithJetFallback(folder.File("OSR32DB.udl"), folder.File("OSR32DB.mdb"), "",
                                                         connection),
                  E_ACCESSDENIED);
        EXPECT_FALSE(connection.IsOpen()) << "no silent fall back to the local file";
        // No mark file shows the library was never loaded.
        EXPECT_FALSE(QFile::exists(mark));
    }

    // The registered driver by its name still reaches the database.
    if (!QSqlDatabase::isDriverAvailable("QODBC"))
        GTEST_SKIP() << "no ODBC driver for Qt SQL";
    // "{SQLite3}" names the driver as registered, so this open is expected to succeed.
    ASSERT_TRUE(CDataLink::WriteFile(
        folder.File("OSR32DB.udl"),
        "Provider=MSDASQL;Extended Properties=\"Driver={SQLite3};Database=" + folder.File("OSR32DB.mdb") + "\";"));
    CDatabaseConnection connection;
    EXPECT_EQ(
        CDataLink::OpenReadOnlyWithJetFallback(folder.File("OSR32DB.udl"), folder.File("OSR32DB.mdb"), "", connection),
        S_OK);
    EXPECT_EQ(CountItems(connection), 1);
}
