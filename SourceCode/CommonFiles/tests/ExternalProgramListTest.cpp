/*
 * Tests the list of external programs: adding entries, saving to and loading from its XML file,
 * refusing bad files, and keeping the old file when a save fails. The fixture gives each test an
 * empty folder, an empty list and a recording notifier installed for the test's lifetime, so the
 * boxes the list shows can be counted. Entries hold fixed-size text fields, which the tests read
 * through FixedTextBytes and GetFixedText.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "CommonFilesTestSupport.h"
#include "ExternalProgramList.h"
#include "FixedText.h"
#include "RecordingNotifier.h"
#include "TestSupport.h"

namespace {

class ExternalProgramList : public testing::Test
{
protected:
    CTestFolder m_folder;
    CRecordingNotifier m_notifier;
    // Members are built in declaration order, so the recorder exists before it is installed, and
    // it stays installed until the fixture ends.
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CExternalProgramList m_list;
};

} // namespace

TEST_F(ExternalProgramList, AddRefusesEntriesWithoutNameOrCommand)
{
    // A name and a command are both required, while the path may be empty; the first accepted
    // entry gets index 0.
    EXPECT_EQ(m_list.Add("Editor", "", "", 0), -1);
    EXPECT_EQ(m_list.Add("", "kate %1%", "", 0), -1);
    EXPECT_EQ(m_list.Add(QString::fromUtf8("Ein sehr langer Menütext, der zu lang ist"), "kate %1%", "/tmp", 3), 0);
    EXPECT_EQ(m_list.GetCount(), 1);
    const ExternalProgram entry = m_list.GetAt(0);
    // The name is cut to 31 characters. Its byte count is also 31, so the ü takes one byte, as the
    // Latin-1 byte in the saved file below shows.
    EXPECT_EQ(GetFixedText(entry.Name), QString::fromUtf8("Ein sehr langer Menütext, der z"));
    EXPECT_EQ(FixedTextBytes(entry.Name).size(), 31u);
    EXPECT_EQ(entry.Flags, 3);
    // An index past the end or below zero yields an empty entry rather than failing.
    EXPECT_EQ(FixedTextBytes(m_list.GetAt(1).Name), "");
    EXPECT_EQ(m_list.GetAt(-1).Flags, 0);
}

TEST_F(ExternalProgramList, SaveAndLoadGiveTheSameList)
{
    m_list.Add(QString::fromUtf8("Prüfprotokoll"), QString::fromUtf8("/opt/prüf/bin/report \"%1%\" --copy=%1%"),
               QString::fromUtf8("/opt/prüf"), 7);
    m_list.Add("Rechner", "galculator", "", 0);
    ASSERT_TRUE(m_list.Save(m_folder.File("ExternalPrograms.xml")));
    // The file is Latin-1 (ü as byte FC). The command holds double quotes, so it is written
    // between single quotes with each double quote as &quot;.
    EXPECT_EQ(m_folder.Read("ExternalPrograms.xml").toStdString(),
              std::string("<Ostrel32-ExternalPrograms Version=\"0.1\">\n"
                          "    <ExternalProgram Name=\"Pr\xFC"
                          "fprotokoll\" Command='/opt/pr\xFC"
                          "f/bin/report &quot;%1%&quot; "
                          "--copy=%1%' Path=\"/opt/pr\xFC"
                          "f\" Flags=\"7\" />\n"
                          "    <ExternalProgram Name=\"Rechner\" Command=\"galculator\" Path=\"\" Flags=\"0\" />\n"
                          "</Ostrel32-ExternalPrograms>\n"));

    CExternalProgramList loaded;
    ASSERT_TRUE(loaded.Load(m_folder.File("ExternalPrograms.xml")));
    ASSERT_EQ(loaded.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const ExternalProgram a = m_list.GetAt(i);
        const ExternalProgram b = loaded.GetAt(i);
        EXPECT_EQ(FixedTextBytes(a.Name), FixedTextBytes(b.Name));
        EXPECT_EQ(FixedTextBytes(a.Command), FixedTextBytes(b.Command));
        EXPECT_EQ(FixedTextBytes(a.Path), FixedTextBytes(b.Path));
        EXPECT_EQ(a.Flags, b.Flags);
    }
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(ExternalProgramList, LoadRefusals)
{
    m_list.Add("Alt", "alt", "", 0);
    // No file exists yet, so the load fails with one error box, and the list keeps its entry.
    EXPECT_FALSE(m_list.Load(m_folder.File("ExternalPrograms.xml")));
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].caption, "Fehler");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(m_list.GetCount(), 1); // unchanged

    const struct
    {
        const char* version;
        bool loads;
    } versions[] = {{"0.1", true}, {"0.09", true}, {"0.2", false}, {"", false}, {nullptr, false}};
    for (const auto& test : versions) {
        const QByteArray version = test.version ? QByteArray(" Version=\"") + test.version + "\"" : QByteArray();
        m_folder.Write("list.xml",
                       "<Ostrel32-ExternalPrograms" + version +
                           "><ExternalProgram Name=\"ohne Befehl\" Flags=\"x\"/></Ostrel32-ExternalPrograms>");
        // A refused version clears the list but, unlike the missing file, shows no box, as the
        // final count of one proves. A non-numeric Flags value does not stop the load.
        EXPECT_EQ(m_list.Load(m_folder.File("list.xml")), test.loads) << version.constData();
        // Taken as it stands: an entry without a command shows in the menu.
        EXPECT_EQ(m_list.GetCount(), test.loads ? 1 : 0);
        EXPECT_EQ(FixedTextBytes(m_list.GetAt(0).Command), "");
    }
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
}

TEST_F(ExternalProgramList, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    m_list.Add("Rechner", "galculator", "", 0);
    ASSERT_TRUE(m_list.Save(m_folder.File("ExternalPrograms.xml")));
    const QByteArray before = m_folder.Read("ExternalPrograms.xml");
    // A command and a path of 900 characters each push the file well past the 256-byte limit
    // below.
    m_list.Add("Editor", QString(900, 'e'), QString(900, 'p'), 1);
    {
        // The inner scope restores the limit before the checks read the file back.
        CFileSizeLimit limit(256);
        EXPECT_FALSE(m_list.Save(m_folder.File("ExternalPrograms.xml")));
    }
    EXPECT_EQ(m_folder.Read("ExternalPrograms.xml"), before);
    // Only one file remains in the folder, so the failed save left nothing else behind.
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ExternalProgramList, TheShippedFileLoadsWithoutABox)
{
    ASSERT_TRUE(m_list.Load(QString::fromUtf8(OSR_BIN_DIR) + "/ExternalPrograms.xml"));
    // The shipped file holds no entries.
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
}
