/*
 * Tests CHartCodeTable against a hand-written sample and against failed loads with and without
 * append. They also check appending and every table under data/config that the transmitter's pages
 * load. CErrorLog sends trace-log errors to a file in a temporary folder for as long as it lives,
 * so a test can check that a failed load names its path.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <set>

#include "HartCodeTable.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

// The tables the transmitter's pages load.
const char* const kShippedTables[] = {
    "Aggregates",        "ConeSizes",      "ConeTypes",        "CounterUnitsMass", "CounterUnitsVolume",
    "DensityReference",  "DensityUnits",   "DeviceTypes",      "DisplayTypes",     "FloatMaterials",
    "FloatShapes",       "FlowReference",  "FlowType",         "FlowUnitsMass",    "FlowUnitsVolume",
    "HartDeviceTypes",   "LearningPhases", "LimitSwitchTypes", "MagneticFields",   "Manufacturers",
    "PressureReference", "PressureUnits",  "TemperatureUnits", "ViscosityUnits",   "WriteProtect",
};

// Path of a shipped table: the source's data/config folder plus "N6_<name>.xml".
QString Shipped(const char* name)
{
    return QStringLiteral(OSR_SOURCE_DIR "/data/config/") + CHartCodeTable::FileName(QString::fromLatin1(name));
}

// The codes of the table in file order, duplicates included.
std::vector<int> Codes(const CHartCodeTable& table)
{
    std::vector<int> codes;
    for (const HartCodeTableEntry& entry : table.Entries())
        codes.push_back(entry.code);
    return codes;
}

// Error lines of the trace log while it lives.
class CErrorLog
{
public:
    CErrorLog()
    {
        g_traceLog.SetLevel(LOGLEVEL_OFF);
        g_traceLog.Open(m_folder.File(QStringLiteral("trace.log")).toLocal8Bit().constData());
        // The level is raised to ERROR only after the log file is open.
        g_traceLog.SetLevel(LOGLEVEL_ERROR);
    }
    ~CErrorLog()
    {
        // The log is closed and silenced again, so later tests write no lines into a removed
        // folder.
        g_traceLog.Close();
        g_traceLog.SetLevel(LOGLEVEL_OFF);
    }
    QString Text() const { return QString::fromLatin1(m_folder.Read(QStringLiteral("trace.log"))); }

private:
    CTestFolder m_folder;
};

} // namespace

TEST(HartCodeTableTest, EntriesKeepTheFileOrderWithTheTextsOfTheLanguage)
{
    CTestFolder folder;
    // The sample has a repeated code 3, an entry without German text, a non-entry element, a
    // non-numeric idx, and a windows-1252 byte in a text.
    folder.Write(QStringLiteral("N6_Sample.xml"), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                                                  "<harttable>\n"
                                                  "  <entry idx=\"3\" de=\"Stahl\" en=\"steel\"/>\n"
                                                  "  <entry idx=\"7\" en=\"only English\"/>\n"
                                                  "  <comment idx=\"9\" de=\"skipped\"/>\n"
                                                  "  <entry idx=\"3\" de=\"zweite Drei\" en=\"second three\"/>\n"
                                                  "  <entry idx=\"x1\" de=\"M\xFCll\"/>\n"
                                                  "</harttable>\n");
    CHartCodeTable table;
    // The language code is compared in lower case.
    ASSERT_TRUE(table.LoadFromFile(folder.File(QStringLiteral("N6_Sample.xml")), QStringLiteral("DE"), FALSE));
    // The "comment" element is not read, so 4 of the 5 elements become entries. The idx "x1"
    // yields code 0.
    ASSERT_EQ(table.Entries().size(), 4u);
    EXPECT_EQ(Codes(table), (std::vector<int>{3, 7, 3, 0}));
    EXPECT_EQ(table.Entries()[0].text, QStringLiteral("Stahl"));
    EXPECT_EQ(table.Entries()[1].text, QString()); // no German text: an empty line with its code
    EXPECT_EQ(table.Entries()[3].text, QStringLiteral("Müll"));

    QComboBox comboBox;
    // The left-over item shows that FillComboBox clears the box before adding the entries.
    comboBox.addItem(QStringLiteral("left over"), 99);
    table.FillComboBox(&comboBox);
    ASSERT_EQ(comboBox.count(), 4);
    EXPECT_EQ(comboBox.itemText(1), QString());
    EXPECT_EQ(comboBox.itemData(1).toInt(), 7);
    // Both threes are listed; a value read from the device selects the first.
    EXPECT_EQ(comboBox.findData(3), 0);
    EXPECT_EQ(comboBox.itemText(2), QStringLiteral("zweite Drei"));
    // A null combo box is ignored and must not crash.
    table.FillComboBox(nullptr);
}

TEST(HartCodeTableTest, AFailedLoadEmptiesTheTableUnlessItAppends)
{
    CTestFolder folder;
    folder.Write(QStringLiteral("good.xml"), "<harttable><entry idx=\"1\" de=\"eins\"/></harttable>");
    folder.Write(QStringLiteral("other_root.xml"), "<table><entry idx=\"2\" de=\"zwei\"/></table>");
    folder.Write(QStringLiteral("broken.xml"), "<harttable><entry idx=\"2\" de=\"zwei\"></harttable>");
    struct Case
    {
        const char* file;
        BOOL append;
        std::size_t entriesAfter;
    };
    // Each case first loads good.xml, which has one entry. A failed load then leaves 0 entries
    // without append and 1 with append.
    const Case cases[] = {
        {"other_root.xml", FALSE, 0}, {"other_root.xml", TRUE, 1}, {"broken.xml", FALSE, 0},
        {"broken.xml", TRUE, 1},      {"missing.xml", FALSE, 0},   {"missing.xml", TRUE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.append ? " appended" : ""));
        CErrorLog log;
        CHartCodeTable table;
        ASSERT_TRUE(table.LoadFromFile(folder.File(QStringLiteral("good.xml")), QStringLiteral("de"), FALSE));
        const QString path = folder.File(QString::fromLatin1(c.file));
        EXPECT_FALSE(table.LoadFromFile(path, QStringLiteral("de"), c.append));
        EXPECT_EQ(table.Entries().size(), c.entriesAfter);
        // Every kind of failure is logged with the file's path.
        EXPECT_TRUE(log.Text().contains(path)) << log.Text().toStdString();
    }
}

// One scratch table fills several boxes in turn. The failed load clears it, so the second box
// stays empty instead of repeating the cone sizes.
TEST(HartCodeTableTest, AMissingTableLeavesTheNextComboBoxEmpty)
{
    CTestFolder folder;
    CHartCodeTable scratch;
    QComboBox sizes, types;
    ASSERT_TRUE(scratch.LoadFromFile(Shipped("ConeSizes"), QStringLiteral("de"), FALSE));
    scratch.FillComboBox(&sizes);
    EXPECT_FALSE(scratch.LoadFromFile(folder.File(CHartCodeTable::FileName(QStringLiteral("ConeTypes"))),
                                      QStringLiteral("de"), FALSE));
    scratch.FillComboBox(&types);
    EXPECT_GT(sizes.count(), 0);
    EXPECT_EQ(types.count(), 0);
}

// Appending gives the volume codes followed by the mass codes, each in file order.
TEST(HartCodeTableTest, MassFlowUnitsAppendBehindTheVolumeUnits)
{
    CHartCodeTable volume, mass, both;
    ASSERT_TRUE(volume.LoadFromFile(Shipped("FlowUnitsVolume"), QStringLiteral("en"), FALSE));
    ASSERT_TRUE(mass.LoadFromFile(Shipped("FlowUnitsMass"), QStringLiteral("en"), FALSE));
    ASSERT_TRUE(both.LoadFromFile(Shipped("FlowUnitsVolume"), QStringLiteral("en"), FALSE));
    ASSERT_TRUE(both.LoadFromFile(Shipped("FlowUnitsMass"), QStringLiteral("en"), TRUE));
    std::vector<int> expected = Codes(volume);
    const std::vector<int> massCodes = Codes(mass);
    expected.insert(expected.end(), massCodes.begin(), massCodes.end());
    EXPECT_EQ(Codes(both), expected);
    EXPECT_EQ(both.Entries().front().text, volume.Entries().front().text);
    EXPECT_EQ(both.Entries().back().text, mass.Entries().back().text);
}

// Each shipped table must have at least 2 entries, a non-blank text for every entry in both
// languages, and no code twice.
TEST(HartCodeTableTest, EveryShippedTableHasDistinctCodesAndBothLanguages)
{
    for (const char* name : kShippedTables) {
        SCOPED_TRACE(name);
        for (const char* language : {"de", "en"}) {
            CHartCodeTable table;
            ASSERT_TRUE(table.LoadFromFile(Shipped(name), QString::fromLatin1(language), FALSE));
            EXPECT_GE(table.Entries().size(), 2u);
            std::set<int> codes;
            for (const HartCodeTableEntry& entry : table.Entries()) {
                EXPECT_FALSE(entry.text.trimmed().isEmpty()) << language << " " << entry.code;
                EXPECT_TRUE(codes.insert(entry.code).second) << "code " << entry.code << " twice";
            }
        }
    }
    // The unit the simulated transmitter reports by default has a text.
    CHartCodeTable volume;
    ASSERT_TRUE(volume.LoadFromFile(Shipped("FlowUnitsVolume"), QStringLiteral("de"), FALSE));
    const std::vector<int> codes = Codes(volume);
    // Code 19 must be among the volume-flow units.
    EXPECT_NE(std::find(codes.begin(), codes.end(), 19), codes.end());
}
