/*
 * Tests how CProgramConfig reads and writes its XML settings file, and how DbConnection becomes a
 * data link file name. Each test gets a fresh temporary folder and a default-constructed
 * CProgramConfig from the fixture. Load returns false and restores the defaults for a missing
 * file, a foreign root element or unparsable XML. A readable file fills each element's fields from
 * its attributes, and Save writes a fixed layout that Load reads back. The connection checks call
 * static members, so registering a no-connection text affects every later check in the process.
 */
#include <QLocale>
#include <gtest/gtest.h>

#include "ProgramConfig.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

namespace {

// m_folder supplies the files that Load and Save use, and it is created anew for each test.
class ProgramConfig : public testing::Test
{
protected:
    CTestFolder m_folder;
    CProgramConfig m_config;
};

// These are the values after a failed Load. Language depends on the system locale: German gives
// "de" and anything else gives "en".
void ExpectDefaults(const CProgramConfig& config)
{
    EXPECT_EQ(config.DbConnection, "keine Datenbankverbindung");
    EXPECT_EQ(config.Language, QLocale::system().language() == QLocale::German ? "de" : "en");
    EXPECT_EQ(config.FobaXOffset, -8750);
    EXPECT_EQ(config.FobaYOffset, -8750);
    EXPECT_EQ(config.FobaXSize, 17500);
    EXPECT_EQ(config.FobaYSize, 17500);
    EXPECT_EQ(config.FobaXAlign, ALIGN_LEFT);
    EXPECT_EQ(config.FobaYAlign, ALIGN_BOTTOM);
    EXPECT_EQ(config.GdiXOffset, 0);
    EXPECT_EQ(config.GdiYOffset, 0);
}

} // namespace

TEST_F(ProgramConfig, MissingOrForeignFileGivesTheDefaults)
{
    // FobaXSize is set to 1 first, so ExpectDefaults proves that Load reset it instead of leaving
    // it untouched.
    m_config.FobaXSize = 1;
    EXPECT_FALSE(m_config.Load(m_folder.File("Ostrel32.cfg")));
    ExpectDefaults(m_config);
    // The XML parses, but the root element is not the expected one, so the file is rejected as if
    // it were missing.
    m_folder.Write("other.cfg", "<dunmere-settings><osr language=\"xx\"/></dunmere-settings>");
    EXPECT_FALSE(m_config.Load(m_folder.File("other.cfg")));
    ExpectDefaults(m_config);
    // An unclosed root element is a parse failure and also gives the defaults.
    m_folder.Write("broken.cfg", "<ostrel32-settings>");
    EXPECT_FALSE(m_config.Load(m_folder.File("broken.cfg")));
    ExpectDefaults(m_config);
}

TEST_F(ProgramConfig, ReadsAlignWordsAndMissingAttributes)
{
    m_folder.Write("Ostrel32.cfg",
                   "<ostrel32-settings>\r\n"
                   "<fobarenderer xoffset=\"-100\" yoffset=\"250\" xalign=\"center\" yalign=\"Top\" ysize=\"9\"/>\r\n"
                   "</ostrel32-settings>\r\n");
    ASSERT_TRUE(m_config.Load(m_folder.File("Ostrel32.cfg")));
    EXPECT_EQ(m_config.FobaXOffset, -100);
    EXPECT_EQ(m_config.FobaYOffset, 250);
    EXPECT_EQ(m_config.FobaXAlign, ALIGN_CENTER);
    EXPECT_EQ(m_config.FobaYAlign, ALIGN_TOP);
    EXPECT_EQ(m_config.FobaXSize, 0); // missing attribute: 0, not the default
    EXPECT_EQ(m_config.FobaYSize, 9);
    EXPECT_EQ(m_config.DbConnection, "keine Datenbankverbindung"); // missing "osr": defaults
    EXPECT_EQ(m_config.GdiXOffset, 0);

    // Words are matched without regard to case. x accepts LEFT, CENTER and RIGHT, and y accepts
    // TOP, CENTER and BOTTOM. A word of the other axis or an empty word falls back to ALIGN_LEFT
    // for x and ALIGN_BOTTOM for y.
    const struct
    {
        const char* x;
        const char* y;
        AlignCode xAlign;
        AlignCode yAlign;
    } words[] = {
        {"RIGHT", "BOTTOM", ALIGN_RIGHT, ALIGN_BOTTOM},
        {"TOP", "LEFT", ALIGN_LEFT, ALIGN_BOTTOM},
        {"", "center", ALIGN_LEFT, ALIGN_CENTER},
    };
    for (const auto& word : words) {
        // Each file carries an empty osr element. Language and DbConnection then become empty,
        // whereas a missing osr element keeps the defaults.
        m_folder.Write("Ostrel32.cfg", QByteArray("<ostrel32-settings><osr/><fobarenderer xalign=\"") + word.x +
                                           "\" yalign=\"" + word.y + "\"/></ostrel32-settings>");
        ASSERT_TRUE(m_config.Load(m_folder.File("Ostrel32.cfg")));
        EXPECT_EQ(m_config.FobaXAlign, word.xAlign) << word.x;
        EXPECT_EQ(m_config.FobaYAlign, word.yAlign) << word.y;
        EXPECT_EQ(m_config.Language, ""); // "osr" without attributes
        EXPECT_EQ(m_config.DbConnection, "");
    }
}

TEST_F(ProgramConfig, SaveAndLoadRoundTrip)
{
    m_config.Language = "en";
    m_config.DbConnection = QString::fromUtf8("Produktion Bühl");
    m_config.FobaXOffset = -1;
    m_config.FobaYOffset = 2;
    m_config.FobaXAlign = ALIGN_RIGHT;
    m_config.FobaYAlign = ALIGN_LEFT; // not a y alignment: written as BOTTOM
    m_config.FobaXSize = 3;
    m_config.FobaYSize = 4;
    m_config.GdiXOffset = 5;
    m_config.GdiYOffset = -6;
    ASSERT_TRUE(m_config.Save(m_folder.File("Ostrel32.cfg")));
    // The saved text is compared byte for byte: four-space indent, "\n" line ends, this attribute
    // order, and a space before each "/>".
    EXPECT_EQ(
        m_folder.Read("Ostrel32.cfg").toStdString(),
        std::string(
            "<ostrel32-settings>\n"
            "    <osr language=\"en\" dbconnection=\"Produktion B\xFChl\" />\n"
            "    <fobarenderer xoffset=\"-1\" yoffset=\"2\" xalign=\"RIGHT\" yalign=\"BOTTOM\" xsize=\"3\" ysize=\"4\" />\n"
            "    <gdirenderer xoffset=\"5\" yoffset=\"-6\" />\n"
            "</ostrel32-settings>\n"));

    // A fresh object proves that the values come from the file and not from m_config.
    CProgramConfig loaded;
    ASSERT_TRUE(loaded.Load(m_folder.File("Ostrel32.cfg")));
    EXPECT_EQ(loaded.Language, "en");
    EXPECT_EQ(loaded.DbConnection, m_config.DbConnection);
    EXPECT_EQ(loaded.FobaXAlign, ALIGN_RIGHT);
    EXPECT_EQ(loaded.FobaYAlign, ALIGN_BOTTOM);
    EXPECT_EQ(loaded.FobaYSize, 4);
    EXPECT_EQ(loaded.GdiYOffset, -6);
}

TEST_F(ProgramConfig, OnlyAPlainConnectionNameBecomesADataLinkFile)
{
    // A plain name yields the executable folder plus the name plus ".udl".
    m_config.DbConnection = "Produktion";
    EXPECT_EQ(m_config.GetDbConnectionFile(), GetExecutableFolder() + "Produktion.udl");
    // The empty name, the no-connection text, any separator, a leading dot, "..", a control
    // character and an absolute path all give an empty QString.
    for (const char* name :
         {"", "keine Datenbankverbindung", "../secret", "a/b", "a\\b", ".hidden", "x..y", "tab\tname", "/etc/passwd"}) {
        m_config.DbConnection = QString::fromUtf8(name);
        EXPECT_EQ(m_config.GetDbConnectionFile(), QString()) << name;
    }
    // Letters outside ASCII, a space and a single dot between characters still count as plain.
    EXPECT_TRUE(CProgramConfig::IsPlainConnectionName(QString::fromUtf8("Größe 2.0")));
}

TEST_F(ProgramConfig, NoConnectionIsRecognisedInEveryLanguageItWasStoredIn)
{
    // The English marker is known once the English module's text was registered, whichever
    // language is running.
    m_config.DbConnection = "no database connection";
    // Before registration the English text is just a connection name, so a file path comes back.
    EXPECT_FALSE(m_config.GetDbConnectionFile().isEmpty()) << "an unknown text is a connection name";
    // Once registered, the text joins the empty name and the German text as ways of saying "no
    // connection".
    CProgramConfig::AddNoConnectionText("no database connection");
    for (const char* name : {"", "keine Datenbankverbindung", "no database connection"}) {
        m_config.DbConnection = QString::fromUtf8(name);
        EXPECT_TRUE(CProgramConfig::IsNoConnection(m_config.DbConnection)) << name;
        EXPECT_EQ(m_config.GetDbConnectionFile(), QString()) << name;
    }
    EXPECT_FALSE(CProgramConfig::IsNoConnection("Produktion"));
}
