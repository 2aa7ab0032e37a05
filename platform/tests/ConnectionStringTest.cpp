/*
 * Tests that CConnectionString reads key=value pairs with quoting and blanks, refuses malformed
 * text, and writes text it can read back.
 */
#include <gtest/gtest.h>

#include "ConnectionString.h"

TEST(ConnectionStringTest, ParsesPairsQuotesAndBlanks)
{
    // Keys match without regard to case, and a later "provider=Other" replaces the first Provider;
    // blanks around keys and values are dropped. The empty ";;" segment is skipped. A
    // double-quoted value keeps its ';', and in single quotes the doubled '' becomes one quote.
    CConnectionString settings(QStringLiteral(
        " Provider = SQLite ;Data Source=\"/tmp/a;b.db\"; password='it''s' ;;Mode=Read|Share Deny Write;provider=Other"));
    EXPECT_EQ(settings.Value("PROVIDER"), "Other");
    EXPECT_EQ(settings.Value("data source"), "/tmp/a;b.db");
    EXPECT_EQ(settings.Value("Password"), "it's");
    EXPECT_EQ(settings.Value("Mode"), "Read|Share Deny Write");
    EXPECT_FALSE(settings.Has("Port"));
    EXPECT_EQ(settings.Value("Port", "5432"), "5432");
}

TEST(ConnectionStringTest, RefusesBrokenText)
{
    // In order: a key with no '=', an unterminated quote, an empty key, and text after a closing
    // quote.
    const char* broken[] = {"Provider", "Data Source=\"unterminated", "=value", "Password=\"a\" b;"};
    for (const char* text : broken)
        EXPECT_FALSE(CConnectionString().Parse(QString::fromLatin1(text))) << text;
}

TEST(ConnectionStringTest, WritesWhatItReadsBack)
{
    CConnectionString settings;
    settings.Set("Provider", "Microsoft.Jet.OLEDB.4.0");
    settings.Set("Data Source", "/opt/osr/OSR32DB.mdb");
    settings.Set("Jet OLEDB:Database Password", "pa;ss\"word");
    // A value holding ';' or '"' is written in double quotes with inner quotes doubled, and every
    // pair ends with ';'.
    EXPECT_EQ(settings.ToString(), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/osr/OSR32DB.mdb;"
                                   "Jet OLEDB:Database Password=\"pa;ss\"\"word\";");
    EXPECT_EQ(CConnectionString(settings.ToString()).Value("jet oledb:database password"), "pa;ss\"word");
}
