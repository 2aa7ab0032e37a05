/*
 * Tests of the selection database and its neighbours, each run against the shipped files that
 * OSR_BIN_DIR holds, or against copies of them in a temporary folder. Every test first points the
 * executable path to a folder, because CSelectionDatabase and CDeviceDatabase look for their files
 * there. The cases cover the family rowset and single-family reads, the family pictures and
 * information pages, message lookup by key and language, and logging through the global trace log.
 * The open tests cover a missing file, connection strings, views, a file renamed into place while
 * the program runs, unescaping and the password. Tests that change g_traceLog, g_dnmDb, the
 * registry or the path override set them back at their end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>

#include "DeviceDatabase.h"
#include "MediumCheck.h"
#include "OrderDocument.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "Registry.h"
#include "ResourceStrings.h"
#include "ResultTable.h"
#include "SelectionDatabase.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

// LookupMessage returns this text on every failure, whether no row matched or the database was
// closed. Comparing against it tells a found text from a failed lookup.
const QString kNoText = QStringLiteral("kein Statustext verfügbar");

// The program lies in bin/, so the databases open the way the program opens them.
void LiveInBinFolder()
{
    // OSR_BIN_DIR holds the shipped Dunmere.mdb and the device database, so an executable path
    // there makes Open(QString()) find them.
    OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/dunmere"));
}

// The trace log at the error level into a file of its own, for one test.
class CLogCapture
{
public:
    CLogCapture()
    {
        // The level stays off while the log file is switched, and becomes error only after Open.
        // The entries the test body logs then land in this capture's own file.
        g_traceLog.SetLevel(LOGLEVEL_OFF);
        g_traceLog.Open(m_folder.File("dunmere.log").toLocal8Bit().constData());
        g_traceLog.SetLevel(LOGLEVEL_ERROR);
    }
    // Calling Stop here closes the log even when an ASSERT leaves the test early. After an
    // explicit Stop it runs a second time on the already closed log.
    ~CLogCapture() { Stop(); }
    QString Stop()
    {
        // Closing before the read makes the entries reach the file, and the level goes back to off
        // so later code logs nothing into the closed log.
        g_traceLog.Close();
        g_traceLog.SetLevel(LOGLEVEL_OFF);
        return QString::fromLatin1(m_folder.Read("dunmere.log"));
    }

private:
    // The temporary folder that holds the log file lives exactly as long as the capture.
    CTestFolder m_folder;
};

class SelectionDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LiveInBinFolder();
        // An empty connection string opens the file in the program folder. A failed ASSERT in
        // SetUp skips the test body.
        ASSERT_EQ(m_database.Open(QString()), S_OK);
    }

    CSelectionDatabase m_database;
};

} // namespace

TEST_F(SelectionDatabaseTest, OpensTheShippedFileReadOnlyWithItsFamilies)
{
    EXPECT_TRUE(m_database.IsOpen());
    EXPECT_TRUE(m_database.Families().IsOpen());
    EXPECT_EQ(QFileInfo(m_database.GetSession().databaseName()).fileName(), "Dunmere.mdb");
    QSqlQuery query(m_database.GetSession());
    // The session is read-only, so a write must fail. finish releases the query before the
    // database is closed beneath it.
    EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM Messages")));
    query.finish();
    m_database.Close();
    EXPECT_FALSE(m_database.IsOpen());
    EXPECT_FALSE(m_database.Families().IsOpen());
    // A second Close on a database that is already closed must do no harm.
    m_database.Close();
}

TEST_F(SelectionDatabaseTest, FamiliesComeInTheirOrderAndEveryReaderStartsAtTheFirst)
{
    // Family 7 joins several masks with ';' and '/', and its names follow the same order.
    const struct
    {
        int id;
        const char* mask;
        VARIANT_BOOL electricOutput;
        const char* germanName;
        const char* englishName;
    } expected[] = {
        {1, "GA15*", VARIANT_FALSE, "GA15 Glasmessrohr", "GA15 glass tube"},
        {2, "MA25*", VARIANT_TRUE, "MA25 Metallmessrohr", "MA25 metal tube"},
        {3, "MG50*", VARIANT_TRUE, "MG50 für Gase", "MG50 for gases"},
        {4, "MX*", VARIANT_TRUE, "MX Mehrbereich", "MX multi-range"},
        {5, "SB80*", VARIANT_TRUE, "SB80 Bypass", "SB80 bypass"},
        {6, "MT2*", VARIANT_TRUE, "MT25 Tieftemperatur", "MT25 low temperature"},
        {7, "GA15*;MA25*/MT2*", VARIANT_FALSE, "GA15 Labor;MA25 Labor/MT25 Labor", "GA15 lab;MA25 lab/MT25 lab"},
    };
    CDeviceFamiliesAccessor& families = m_database.Families();
    // The second pass proves that MoveFirst rewinds a reader that the previous pass left in the
    // middle.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        HRESULT hr = families.MoveFirst();
        for (const auto& family : expected) {
            SCOPED_TRACE(family.id);
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(families.Id, family.id);
            EXPECT_EQ(families.VNumberMask, QString::fromUtf8(family.mask));
            EXPECT_EQ(families.EL_output, family.electricOutput);
            EXPECT_EQ(families.Name("de"), QString::fromUtf8(family.germanName));
            EXPECT_EQ(families.Name("en"), QString::fromUtf8(family.englishName));
            EXPECT_TRUE(families.Description("de").startsWith("%DNM_DATA%")) << families.de_desc.toStdString();
            hr = families.MoveNext();
        }
        // After the last row, MoveNext reports the end of the rowset and clears the fields to 0
        // and empty.
        EXPECT_EQ(hr, DB_S_ENDOFROWSET);
        EXPECT_EQ(families.Id, 0);
        EXPECT_TRUE(families.VNumberMask.isEmpty());
        // The first reader stops in the middle; the next one still starts at the first family.
        ASSERT_EQ(families.MoveFirst(), S_OK);
        ASSERT_EQ(families.MoveNext(), S_OK);
    }
}

TEST_F(SelectionDatabaseTest, OneFamilyIsReadByItsKey)
{
    EXPECT_TRUE(CDeviceFamiliesAccessor::CommandText().contains("FROM DeviceFamilies"));
    CDeviceFamiliesAccessor family;
    ASSERT_EQ(family.OpenFamily(m_database.GetSession(), 6), S_OK);
    ASSERT_EQ(family.MoveFirst(), S_OK);
    EXPECT_EQ(family.Id, 6);
    EXPECT_EQ(family.VNumberMask, "MT2*");
    EXPECT_EQ(family.Description("en"), "%DNM_DATA%/MT25_en.htm");
    // A language with no column of its own, such as "fr", gets the English description.
    EXPECT_EQ(family.Description("fr"), family.en_desc);
    EXPECT_EQ(family.MoveNext(), DB_S_ENDOFROWSET);

    // An unknown key still opens without error and simply yields no row.
    ASSERT_EQ(family.OpenFamily(m_database.GetSession(), 99), S_OK);
    EXPECT_EQ(family.MoveFirst(), DB_S_ENDOFROWSET);
    family.Close();
    // Once the accessor is closed, MoveFirst returns E_UNEXPECTED instead of stale data.
    EXPECT_EQ(family.MoveFirst(), E_UNEXPECTED);

    m_database.Close();
    // With the database closed its session cannot run the command, so OpenFamily fails and the
    // accessor stays closed.
    EXPECT_TRUE(FAILED(family.OpenFamily(m_database.GetSession(), 1)));
    EXPECT_FALSE(family.IsOpen());
}

TEST_F(SelectionDatabaseTest, PicturesAreBitmapsPlainOrBehindAHeader)
{
    CDeviceFamiliesAccessor& families = m_database.Families();
    int plain = 0;
    int behindHeader = 0;
    for (HRESULT hr = families.MoveFirst(); hr == S_OK; hr = families.MoveNext()) {
        SCOPED_TRACE(families.Id);
        // "BM" is the BMP signature. The bytes before it, if any, are a header that must be
        // skipped before decoding.
        const qsizetype start = families.Picture.indexOf("BM");
        ASSERT_GE(start, 0);
        ++(start == 0 ? plain : behindHeader);
        const QImage picture = QImage::fromData(families.Picture.mid(start), "BMP");
        EXPECT_EQ(picture.size(), QSize(40, 72));
    }
    // The shipped data must keep at least two pictures of each form, so both paths stay tested.
    EXPECT_GE(plain, 2);
    EXPECT_GE(behindHeader, 2);
}

TEST_F(SelectionDatabaseTest, EveryInformationPageShipsInTheDataFolder)
{
    CDeviceFamiliesAccessor& families = m_database.Families();
    for (HRESULT hr = families.MoveFirst(); hr == S_OK; hr = families.MoveNext()) {
        for (const QString& path : {families.de_desc, families.en_desc}) {
            QString file = path;
            // Worked example: "%DNM_DATA%\MT25_en.htm" becomes "%DNM_DATA%/MT25_en.htm", then
            // "%DNM_DATA%MT25_en.htm", then OSR_BIN_DIR "/Data/MT25_en.htm". The placeholder
            // resolves with or without a separator after it.
            file.replace('\\', '/').replace("%DNM_DATA%/", "%DNM_DATA%").replace("%DNM_DATA%", OSR_BIN_DIR "/Data/");
            EXPECT_TRUE(QFile::exists(file)) << path.toStdString();
        }
    }
}

TEST_F(SelectionDatabaseTest, MessagesComeWithTheirLineBreaksInTheirLanguageOnly)
{
    // The stored key holds both double and single quotes and must still be found. This works
    // because the key goes to the query as a bound value, as the logged '?' placeholders show.
    const QString quotedKey = QStringLiteral("Service_\"Hotline\"'s_Hours");
    const struct
    {
        QString key;
        const char* language;
        // "...x" means the text must contain x, and "x..." means it must start with x; any other
        // value must match whole.
        QString expected; // the whole text, or a part of it after "..."
    } cases[] = {
        {"Email_Body", "de", "...\n\n<DNM_DATA>\n\nMit freundlichen Grüßen"},
        {"Email_Body", "en", "Dear Sir or Madam,\n\n..."},
        {"Contact_for_out_of_range_data", "en", "...advise you:\n\tPhone "},
        {"Legal_Notice", "de", "Alle Angaben ohne Gewähr.\r\nTechnische Änderungen vorbehalten."},
        // Stored in German only: English gets the default text, never the German one.
        {"Legal_Notice", "en", kNoText},
        {quotedKey, "en", "The service hotline answers on working days from 8 am to 5 pm."},
        // Quotes in a key are part of the key: this one matches no row, not every row.
        {"Service_\" OR \"1\"=\"1", "de", kNoText},
        {"Service_' OR '1'='1", "de", kNoText},
        {"No_Device_found", "fr", kNoText},
        {"", "de", kNoText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.language);
        const QString text = m_database.LookupMessage(c.key, QString::fromLatin1(c.language));
        // For "...\n\n<DNM_DATA>\n\nMit freundlichen Grüßen", mid(3) drops the three dots and the
        // remainder must occur somewhere in the text.
        if (c.expected.startsWith("..."))
            EXPECT_TRUE(text.contains(c.expected.mid(3))) << text.toStdString();
        else if (c.expected.endsWith("..."))
            EXPECT_TRUE(text.startsWith(c.expected.chopped(3))) << text.toStdString();
        else
            EXPECT_EQ(text, c.expected);
        // No backslash may remain, because escapes such as \n are turned into real characters
        // during lookup.
        EXPECT_FALSE(text.contains('\\'));
    }
}

TEST_F(SelectionDatabaseTest, EveryKeyTheProgramUsesHasATextInBothLanguages)
{
    // These keys must have a stored text in both German and English; a missing row would show the
    // default text.
    for (const char* key :
         {"Email_Recipient", "Email_Subject", "Email_Body", "No_Device_found", "No_1-10_Flowrange", "Choose_Max_Flow",
          "Temperature_out_of_range", "Pressure_out_of_range", "Contact_for_out_of_range_data"}) {
        for (const char* language : {"de", "en"}) {
            const QString text = m_database.LookupMessage(QString::fromLatin1(key), QString::fromLatin1(language));
            EXPECT_NE(text, kNoText) << key << " " << language;
            EXPECT_FALSE(text.isEmpty()) << key << " " << language;
        }
    }
    // The English mail body keeps its <DNM_DATA> placeholder as stored.
    EXPECT_TRUE(m_database.LookupMessage("Email_Body", "en").contains("<DNM_DATA>"));
}

TEST_F(SelectionDatabaseTest, FailedLookupsGiveTheDefaultTextAndAreLogged)
{
    CLogCapture capture;
    // A lookup with no matching row is logged with its SQL and bound values, for example
    // ['Legal_Notice', 'en'].
    EXPECT_EQ(m_database.LookupMessage("Legal_Notice", "en"), kNoText);
    m_database.Close();
    // Once the database is closed, the query itself fails. It is logged as an OpenSql entry whose
    // result begins 0x8, the failure bit of an HRESULT.
    EXPECT_EQ(m_database.LookupMessage("Email_Body", "de"), kNoText);
    const QString log = capture.Stop();
    // Each log entry names its source file followed by '['.
    EXPECT_TRUE(log.contains("SelectionDatabase.cpp[")) << log.toStdString();
    EXPECT_TRUE(log.contains("g_dnmDb query is empty SELECT [Messages].[Message] FROM [Messages] WHERE "
                             "(([Messages].[Key]=?) AND ([Messages].[Language]=?)) ['Legal_Notice', 'en']"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("g_dnmDb OpenSql=SELECT [Messages].[Message]")) << log.toStdString();
    EXPECT_TRUE(log.contains("['Email_Body', 'de'] result=0x8")) << log.toStdString();
}

TEST(FloatMaterialNameTest, NamesComeFromTheDeviceDatabaseInTheLanguage)
{
    LiveInBinFolder();
    CDeviceDatabase devices;
    ASSERT_EQ(devices.Open(), S_OK);
    CLogCapture capture;
    const struct
    {
        int key;
        const char* language;
        const char* name;
    } cases[] = {
        {1, "de", "Edelstahl 1.4404"},
        {1, "en", "Stainless steel 1.4404"},
        {4, "en", "Hastelloy C22"},
        {2, "DE", "PTFE"},
        {99, "de", "?"},
        {1, "fr", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFloatMaterialName(devices, c.key, QString::fromLatin1(c.language)), QString::fromUtf8(c.name))
            << c.key << " " << c.language;
    devices.Close();
    // With the device database closed, the name falls back to "?" and the failed query is logged.
    EXPECT_EQ(GetFloatMaterialName(devices, 1, "de"), "?");
    const QString log = capture.Stop();
    EXPECT_TRUE(log.contains("g_osrDb is empty SELECT Mas_FloatMaterial.Description")) << log.toStdString();
    EXPECT_TRUE(log.contains("['DE', '99']")) << log.toStdString();
    EXPECT_TRUE(log.contains("g_osrDb OpenSql=SELECT Mas_FloatMaterial.Description")) << log.toStdString();
}

TEST(SelectionDatabaseOpenTest, AMissingFileFailsAndCreatesNothing)
{
    CTestFolder folder;
    // For an executable in a release subfolder, DatabasePath points to the file in the parent
    // folder.
    OverrideExecutablePathForTesting(folder.File("release/dunmere"));
    QDir().mkpath(folder.File("release"));
    EXPECT_EQ(CSelectionDatabase::DatabasePath(), folder.File("Dunmere.mdb"));
    CSelectionDatabase database;
    const HRESULT hr = database.Open(QString());
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_FALSE(database.IsOpen());
    EXPECT_FALSE(database.Families().IsOpen());
    // A failed Open must not create an empty database file in either folder.
    EXPECT_FALSE(QFile::exists(folder.File("Dunmere.mdb")));
    EXPECT_FALSE(QFile::exists(folder.File("release/Dunmere.mdb")));
}

// An update program installs the selection database by a rename while the program runs: the
// next range message and result tip are the new file's, and the family rowset is the new one.
TEST(SelectionDatabaseOpenTest, TheMessagesAndFamiliesFollowTheFileInstalledMeanwhile)
{
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Dunmere.mdb"), folder.File("Dunmere.mdb")));
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    ASSERT_EQ(g_dnmDb.Open(QString()), S_OK);
    SubstanceData hot;
    // A temperature of 900 lies outside the range, so RangeProblems reports the German temperature
    // message.
    hot.Temperature.NormValue = 900.0;
    SelectionRow narrow;
    narrow.MinFlow = 100.0;
    // A flow range of 100 to 500 spans 500/100 = 5, which is below 1:10, so TipText adds the
    // flow-range message.
    narrow.MaxFlow = 500.0;
    ASSERT_TRUE(CMediumCheck::RangeProblems(hot, "de").startsWith("Die Betriebstemperatur liegt außerhalb"));
    ASSERT_TRUE(CResultTable::TipText(narrow, "de").contains("kleiner als 1:10"));

    // InstallChangedCopy returns an empty string on success, after the changed copy has been
    // renamed over the open file.
    ASSERT_EQ(InstallChangedCopy(folder.File("Dunmere.mdb"),
                                 "UPDATE Messages SET Message = 'Temperatur 2027' WHERE Key = "
                                 "'Temperature_out_of_range' AND Language = 'de'; UPDATE Messages SET Message = "
                                 "'Messbereich 2027' WHERE Key = 'No_1-10_Flowrange' AND Language = 'de'; UPDATE "
                                 "DeviceFamilies SET de_name = 'GA15 2027' WHERE Id = 1;"),
              QString());
    // The next range check reads the new file's text, and that text is followed by a blank line.
    EXPECT_TRUE(CMediumCheck::RangeProblems(hot, "de").startsWith("Temperatur 2027\n\n"));
    EXPECT_TRUE(CResultTable::TipText(narrow, "de").endsWith("Messbereich 2027"));
    ASSERT_TRUE(g_dnmDb.Families().IsOpen());
    ASSERT_EQ(g_dnmDb.Families().MoveFirst(), S_OK);
    // The family rowset was reopened on the new file, so the first family shows the changed name.
    EXPECT_EQ(g_dnmDb.Families().de_name, "GA15 2027");
    // Followed once: the same file is not opened again.
    EXPECT_FALSE(g_dnmDb.FollowInstalledFile());
    g_dnmDb.Close();
    // The empty path drops the override, so later tests do not look in this temporary folder.
    OverrideExecutablePathForTesting(QString());
}

TEST(SelectionDatabaseOpenTest, AConnectionStringIsTriedFirstAndADatabaseWithoutFamiliesFails)
{
    CTestFolder folder;
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Dunmere.mdb"), folder.File("selection.db")));
    CSelectionDatabase database;
    // A SQLite connection string may name any file, not only Dunmere.mdb.
    EXPECT_EQ(database.Open("Provider=SQLite;Data Source=" + folder.File("selection.db") + ";Mode=Read;"), S_OK);
    EXPECT_EQ(database.LookupMessage("Email_Subject", "en"), "Enquiry about a device selection");

    // A connection string that fails falls back to the program folder's file: here the
    // device database under the selection database's name, which has no family table.
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), folder.File("Dunmere.mdb")));
    // The failed connection string falls back to the program folder's Dunmere.mdb. That file is
    // the device database here, which has no family table, so Open returns DB_E_NOTABLE and stays
    // closed.
    EXPECT_EQ(database.Open("Provider=SQLite;Data Source=" + folder.File("missing.db") + ";Mode=Read;"), DB_E_NOTABLE);
    EXPECT_FALSE(database.IsOpen());
    EXPECT_FALSE(QFile::exists(folder.File("missing.db")));
}

// Views in place of the tables of a crafted file could compute rows without end or huge
// pictures: the tables must hold their rows.
TEST(SelectionDatabaseOpenTest, ViewsInPlaceOfTheTablesAreRefused)
{
    CTestFolder folder;
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    const struct
    {
        const char* label;
        const char* sql;
    } cases[] = {
        {"endless messages",
         "ALTER TABLE Messages RENAME TO Stored; CREATE VIEW Messages AS WITH RECURSIVE r(n) AS "
         "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT 'No_Device_found' AS Key, 'en' AS Language, 'x' AS Message FROM r;"},
        {"huge pictures",
         "ALTER TABLE DeviceFamilies RENAME TO Stored; CREATE VIEW DeviceFamilies AS SELECT Id, VNumberMask, "
         "zeroblob(1000000000) AS Picture, EL_output, en_name, en_desc, de_name, de_desc FROM Stored;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // QFile::copy does not overwrite an existing file, so the previous case's copy is removed
        // first.
        QFile::remove(folder.File("crafted.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Dunmere.mdb"), folder.File("crafted.db")));
        // Owner write permission lets sqlite3 alter the copy even if the shipped file is
        // read-only.
        QFile::setPermissions(folder.File("crafted.db"), QFile::ReadOwner | QFile::WriteOwner);
        // The sqlite3 command-line tool applies the SQL, with a limit of 30000 ms.
        const ProcessOutcome made = RunProcess("sqlite3", {folder.File("crafted.db"), c.sql}, 30000);
        ASSERT_EQ(made.exitCode, 0) << made.output.constData();
        CSelectionDatabase database;
        EXPECT_EQ(database.Open("Provider=SQLite;Data Source=" + folder.File("crafted.db") + ";Mode=Read;"),
                  DB_E_NOTABLE);
        EXPECT_FALSE(database.IsOpen());
    }
    OverrideExecutablePathForTesting(QString());
}

TEST(SelectionDatabaseOpenTest, MessagesAreUnescapedOnceAndBounded)
{
    EXPECT_EQ(UnescapeMessage("a\\nb\\tc\\rd"), "a\nb\tc\rd");
    // The backslash of an escape is not taken for the start of another.
    EXPECT_EQ(UnescapeMessage("\\\\n"), "\\\n");
    // A backslash at the very end has nothing to escape and is kept.
    EXPECT_EQ(UnescapeMessage("end\\"), "end\\");
    // The output is capped at 64 × 1024 = 65536 characters. Both 200000 plain characters and
    // 100000 escapes, each yielding one character, are cut to that size.
    EXPECT_EQ(UnescapeMessage(QString(200000, 'x')).size(), 64 * 1024);
    EXPECT_EQ(UnescapeMessage(QString("\\n").repeated(100000)).size(), 64 * 1024);
}

TEST(SelectionDatabaseOpenTest, ThePasswordIsAMachineSettingAndNeverLogged)
{
    const QString key = QStringLiteral("SOFTWARE\\DORWIG\\OSR32-Core");
    // With no registry value set, Password returns the built-in default.
    EXPECT_EQ(CSelectionDatabase::Password(), "pmd%torvanel");
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, key, "SelectionDatabasePassword", "tr0ub4dor"));
    EXPECT_EQ(CSelectionDatabase::Password(), "tr0ub4dor");
    // The value is deleted again so other tests see the default.
    CRegistry::DeleteValue(RegistryRoot::LocalMachine, key, "SelectionDatabasePassword");

    CTestFolder folder;
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    CLogCapture capture;
    // Trace level captures the most detailed entries, so the check below covers everything Open
    // might log.
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    CSelectionDatabase database;
    // The empty temporary folder holds no database, so Open fails and logs the failure. The log
    // must not contain the password.
    EXPECT_TRUE(FAILED(database.Open(QString())));
    const QString log = capture.Stop();
    EXPECT_TRUE(log.contains("CSelectionDatabase::Open failed")) << log.toStdString();
    EXPECT_FALSE(log.contains("pmd%torvanel")) << log.toStdString();
}
