/*
 * Tests CDataLinkSettings against its file and its connection string. Save writes the file and
 * Load reads it back, while CDataLink::ReadFile shows that the raw text equals ToConnectionString.
 * FromConnectionString keeps keys no field covers and a provider's own spelling, and Check returns
 * a string id naming the first missing or bad field, or 0. Load answers S_FALSE for a missing or
 * empty file and E_INVALIDARG for a broken one, keeping what it parsed. Saving must leave the file
 * at mode 0600 with no temporary file, and no trace line may carry the password.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CalibrationStringIds.h"
#include "DataLinkSettings.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

// A password that needs every kind of quoting a connection string has.
const QString kAwkwardPassword = QStringLiteral(" Ge;he\"im'=42 ");

// Saves to the path and loads into a fresh object. Both steps are EXPECTs, so a failure is
// reported but the caller still compares whatever was read.
CDataLinkSettings Saved(const CDataLinkSettings& settings, const QString& path)
{
    EXPECT_TRUE(settings.Save(path));
    CDataLinkSettings read;
    EXPECT_EQ(read.Load(path), S_OK);
    return read;
}

// Returns the permission bits, e.g. 0600, or 0xFFFF when stat fails. 0xFFFF lies above any value
// the 07777 mask can give, so a failed stat never matches an expected mode.
unsigned FileMode(const QString& path)
{
    // The empty braces zero the struct before stat fills it.
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
}

} // namespace

TEST(DataLinkSettingsTest, EachEngineSurvivesTheFile)
{
    CTestFolder folder;
    const QString path = folder.File("Werk 2.udl");
    CDataLinkSettings sqlite = CDataLinkSettings::Defaults(path);
    // The semicolon and umlaut must survive the quoting of the Data Source value.
    sqlite.File = QStringLiteral("Aufträge; alt.db");
    CDataLinkSettings postgreSql;
    postgreSql.Engine = DataLinkEngine::PostgreSql;
    postgreSql.Host = QStringLiteral("db.werk2.local");
    postgreSql.Port = QStringLiteral("5433");
    postgreSql.Database = QStringLiteral("produktion");
    postgreSql.User = QStringLiteral("prüfer");
    postgreSql.Password = kAwkwardPassword;
    CDataLinkSettings odbc;
    odbc.Engine = DataLinkEngine::Odbc;
    odbc.DataSource = QStringLiteral("Produktion Werk 2");
    odbc.User = QStringLiteral("sa");
    odbc.Password = kAwkwardPassword;

    const struct
    {
        const char* label;
        // A reference, so the cases use the objects above in place; they live in the same scope as
        // the array.
        const CDataLinkSettings& settings;
        const char* provider;
    } cases[] = {{"sqlite", sqlite, "SQLite"}, {"postgresql", postgreSql, "PostgreSQL"}, {"odbc", odbc, "MSDASQL"}};
    // Every case writes the same path, so ReadFile sees only the current engine's file. All fields
    // are compared, including empty ones an engine does not use.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const CDataLinkSettings read = Saved(c.settings, path);
        EXPECT_EQ(read.Engine, c.settings.Engine);
        // ODBC is written under the provider name MSDASQL.
        EXPECT_EQ(read.Provider(), QString::fromLatin1(c.provider));
        EXPECT_EQ(read.File, c.settings.File);
        EXPECT_EQ(read.Host, c.settings.Host);
        EXPECT_EQ(read.Port, c.settings.Port);
        EXPECT_EQ(read.Database, c.settings.Database);
        EXPECT_EQ(read.DataSource, c.settings.DataSource);
        EXPECT_EQ(read.User, c.settings.User);
        EXPECT_EQ(read.Password, c.settings.Password);
        // The file is the layer's own: it reads the same string back.
        QString text;
        ASSERT_EQ(CDataLink::ReadFile(path, &text), S_OK);
        EXPECT_EQ(text, c.settings.ToConnectionString());
    }
}

TEST(DataLinkSettingsTest, KeysTheFieldsDoNotCoverAreKept)
{
    CDataLinkSettings settings;
    // Connect Timeout, Mode and Application Name match no field. The quotes keep the semicolon
    // inside the last value.
    ASSERT_TRUE(settings.FromConnectionString(
        "Provider=PostgreSQL;Data Source=alt;Port=5433;Initial Catalog=db;User ID=u;Password=p;"
        "Connect Timeout=20;Mode=ReadWrite;Application Name=\"Werk; 2\";"));
    settings.Host = QStringLiteral("neu");
    // Host is written back as Data Source in its old place, and the unknown keys follow unchanged
    // and still quoted.
    EXPECT_EQ(settings.ToConnectionString(),
              "Provider=PostgreSQL;Data Source=neu;Port=5433;Initial Catalog=db;User ID=u;Password=p;"
              "Connect Timeout=20;Mode=ReadWrite;Application Name=\"Werk; 2\";");

    // Another engine drops the server's fields (and its password) but keeps the rest.
    settings.Engine = DataLinkEngine::Sqlite;
    settings.File = QStringLiteral("Werk 2.db");
    // Port, Initial Catalog, User ID and Password go; Data Source now carries File.
    EXPECT_EQ(settings.ToConnectionString(),
              "Provider=SQLite;Data Source=Werk 2.db;Connect Timeout=20;Mode=ReadWrite;Application Name=\"Werk; 2\";");

    // A provider's own spelling stays while its engine does; one we cannot open stays too.
    const struct
    {
        const char* text;
        DataLinkEngine engine;
        const char* written;
    } kept[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=alt.mdb;Jet OLEDB:Database Password=x;", DataLinkEngine::Sqlite,
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=alt.mdb;Jet OLEDB:Database Password=x;"},
        {"Data Source=alt.db;", DataLinkEngine::Sqlite, "Data Source=alt.db;Provider=SQLite;"},
        {"Provider=ODBC;Data Source=Werk;User ID=sa;", DataLinkEngine::Odbc,
         "Provider=ODBC;Data Source=Werk;User ID=sa;"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=Werk;Trusted=1\";Data Source=x;", DataLinkEngine::Odbc,
         "Provider=MSDASQL;Extended Properties=\"DSN=Werk;Trusted=1\";Data Source=x;"},
        {"Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=db;Integrated Security=SSPI;", DataLinkEngine::Unknown,
         "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=db;Integrated Security=SSPI;"},
    };
    // Without a provider the text reads as SQLite, and Provider=SQLite is appended after the
    // existing key, not put first. SQLOLEDB.1 maps to Unknown, yet its text comes back byte for
    // byte.
    for (const auto& c : kept) {
        SCOPED_TRACE(c.text);
        CDataLinkSettings read;
        ASSERT_TRUE(read.FromConnectionString(QString::fromUtf8(c.text)));
        EXPECT_EQ(read.Engine, c.engine);
        EXPECT_EQ(read.ToConnectionString(), QString::fromUtf8(c.written));
    }

    // The ODBC source edits the connection string the layer uses in place of the name.
    CDataLinkSettings odbc;
    // When Extended Properties is present, DataSource is taken from it rather than from a Data
    // Source key.
    ASSERT_TRUE(odbc.FromConnectionString("Provider=MSDASQL;Extended Properties=\"DSN=Werk\";"));
    EXPECT_EQ(odbc.DataSource, "DSN=Werk");
    odbc.DataSource = QStringLiteral("DSN=Werk 3");
    // The edited value goes back into Extended Properties, written here without quotes.
    EXPECT_EQ(odbc.ToConnectionString(), "Provider=MSDASQL;Extended Properties=DSN=Werk 3;");
}

TEST(DataLinkSettingsTest, NewEmptyAndBrokenFiles)
{
    CTestFolder folder;
    const QString path = folder.File("Werk 2.udl");
    CDataLinkSettings settings;
    // With no file, Load gives S_FALSE and SQLite with a file named after the data link, "Werk
    // 2.udl" giving "Werk 2.db". AbsoluteFile resolves that name in the link's folder.
    EXPECT_EQ(settings.Load(path), S_FALSE);
    EXPECT_EQ(settings.Engine, DataLinkEngine::Sqlite);
    EXPECT_EQ(settings.File, "Werk 2.db");
    EXPECT_EQ(settings.AbsoluteFile(path), folder.File("Werk 2.db"));

    folder.Write("Werk 2.udl", QByteArray());
    // Engine is set to ODBC first, so the check below proves the empty file resets it.
    settings.Engine = DataLinkEngine::Odbc;
    EXPECT_EQ(settings.Load(path), S_FALSE);
    EXPECT_EQ(settings.Engine, DataLinkEngine::Sqlite);
    EXPECT_EQ(settings.File, "Werk 2.db");

    // What could be read is shown; the caller learns that the rest was lost.
    folder.Write("Werk 2.udl", "Provider=PostgreSQL;Data Source=srv;Password=\"offen");
    // The unterminated quote gives E_INVALIDARG. The keys before it are kept and the broken
    // Password stays empty.
    EXPECT_EQ(settings.Load(path), E_INVALIDARG);
    EXPECT_EQ(settings.Engine, DataLinkEngine::PostgreSql);
    EXPECT_EQ(settings.Host, "srv");
    EXPECT_TRUE(settings.Password.isEmpty());
}

TEST(DataLinkSettingsTest, CheckNamesWhatIsMissing)
{
    const struct
    {
        DataLinkEngine engine;
        const char* file;
        const char* host;
        const char* port;
        const char* database;
        const char* dataSource;
        // 0 means no fault; otherwise the string id Check must return.
        unsigned fault;
    } cases[] = {
        {DataLinkEngine::Sqlite, "a.db", "", "", "", "", 0},
        {DataLinkEngine::Sqlite, "  ", "srv", "", "db", "dsn", IDS_NO_FILE},
        {DataLinkEngine::PostgreSql, "", "srv", "", "db", "", 0},
        {DataLinkEngine::PostgreSql, "", "srv", "65535", "db", "", 0},
        {DataLinkEngine::PostgreSql, "a.db", "", "", "db", "", IDS_NO_SERVER},
        {DataLinkEngine::PostgreSql, "", "srv", "", " ", "", IDS_NO_SERVER},
        {DataLinkEngine::PostgreSql, "", "srv", "0", "db", "", IDS_BAD_PORT},
        {DataLinkEngine::PostgreSql, "", "srv", "65536", "db", "", IDS_BAD_PORT},
        {DataLinkEngine::PostgreSql, "", "srv", "54x", "db", "", IDS_BAD_PORT},
        {DataLinkEngine::Odbc, "", "", "", "", "dsn", 0},
        {DataLinkEngine::Odbc, "a.db", "srv", "", "db", "", IDS_NO_DATA_SOURCE},
    };
    // A value of spaces counts as missing, and a blank database also reports IDS_NO_SERVER. Fields
    // of other engines are ignored. An empty port passes, 65535 passes, while 0, 65536 and "54x"
    // fail.
    for (const auto& c : cases) {
        CDataLinkSettings settings;
        settings.Engine = c.engine;
        settings.File = c.file;
        settings.Host = c.host;
        settings.Port = c.port;
        settings.Database = c.database;
        settings.DataSource = c.dataSource;
        EXPECT_EQ(settings.Check(), c.fault)
            << static_cast<int>(c.engine) << " " << c.file << c.host << c.port << c.database << c.dataSource;
    }
}

TEST(DataLinkSettingsTest, TheFileIsPrivateAndThePasswordNeverLogged)
{
    CTestFolder folder;
    const QString path = folder.File("Werk 2.udl");
    // The new-connection step leaves an empty file with the usual permissions.
    folder.Write("Werk 2.udl", QByteArray());
    // The group and other read bits are set first, so the 0600 check shows that Save narrows an
    // existing file's mode.
    ASSERT_TRUE(
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(folder.File("trace.log").toLocal8Bit().constData()));
    // Trace level, so every line Load and Save write is captured.
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    CDataLinkSettings settings;
    settings.Load(path);
    settings.Engine = DataLinkEngine::PostgreSql;
    settings.Host = QStringLiteral("srv");
    settings.Database = QStringLiteral("db");
    settings.Password = QStringLiteral("Streng;Geheim");
    // The result is asserted only after the log is closed, since a failing ASSERT returns at once
    // and would leave the global log open at trace level.
    const bool saved = settings.Save(path);
    EXPECT_EQ(settings.Load(path), S_OK);
    // A failed save's line must not carry it either.
    EXPECT_FALSE(settings.Save(folder.File("missing/Werk 2.udl")));
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);

    ASSERT_TRUE(saved);
    EXPECT_EQ(FileMode(path), 0600u);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    const QByteArray log = folder.Read("trace.log");
    EXPECT_TRUE(log.contains("CDataLinkSettings::Save")) << log.toStdString();
    EXPECT_TRUE(log.contains("FAILED")) << log.toStdString();
    // Each half is searched for separately, in case a line splits the password at its semicolon.
    for (const char* secret : {"Streng", "Geheim"})
        EXPECT_FALSE(log.contains(secret)) << log.toStdString();
}

TEST(DataLinkSettingsTest, AChosenFileBesideTheDataLinkKeepsOnlyItsName)
{
    CTestFolder folder;
    const QString path = folder.File("Werk 2.udl");
    // A file beside the data link is stored by its bare name; one elsewhere keeps its absolute
    // path.
    EXPECT_EQ(CDataLinkSettings::FileNameFor(folder.File("Produktion.db"), path), "Produktion.db");
    EXPECT_EQ(CDataLinkSettings::FileNameFor("/srv/daten/Produktion.db", path), "/srv/daten/Produktion.db");
    CDataLinkSettings settings;
    settings.File = QStringLiteral("/srv/daten/Produktion.db");
    // An absolute File is returned unchanged, not joined to the link's folder.
    EXPECT_EQ(settings.AbsoluteFile(path), "/srv/daten/Produktion.db");
}
