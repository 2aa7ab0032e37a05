// The device and substance databases on the test script's PostgreSQL server, loaded from the
// same scripts as the shipped SQLite files and reached through one data link: every look-up
// returns the same texts and values as on the files.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "DatabaseStrings.h"
#include "DatabaseTestSupport.h"
#include "TestSupport.h"

namespace {

// Formats with 17 significant digits, enough to round-trip any double, so even the smallest
// difference between the two engines shows up in the compared text.
QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

// An empty optional becomes the text "none", so a key that one engine finds and the other does not
// still compares as a plain string mismatch.
QString Optional(const std::optional<double>& value)
{
    return value ? Number(*value) : QStringLiteral("none");
}

// The program living in a folder while the object lives.
class CProgramIn
{
public:
    // Appends "ostrel" straight to the folder, so the folder must already end in a separator;
    // while the override is set, opening or reading a database resolves its files or data link
    // from that folder.
    explicit CProgramIn(const QString& programFolder) { OverrideExecutablePathForTesting(programFolder + "ostrel"); }
    // Clears the override when the object goes out of scope. Copying is deleted so that exactly
    // one reset happens for each override.
    ~CProgramIn() { OverrideExecutablePathForTesting({}); }
    CProgramIn(const CProgramIn&) = delete;
    CProgramIn& operator=(const CProgramIn&) = delete;
};

// Both databases of one program folder; each read follows the database its folder names.
struct Databases
{
    CDeviceDatabase device;
    CSubstanceDb substance;
    // The folder is kept because every later look-up sets the program path again. The test
    // switches between the file folder and the server folder, and a read must not follow whichever
    // folder was set last.
    QString folder;

    // The ASSERTs return from this void function only, which is why the fixture wraps each call in
    // ASSERT_NO_FATAL_FAILURE.
    void Open(const QString& programFolder)
    {
        folder = programFolder;
        const CProgramIn program(folder);
        ASSERT_EQ(device.Open(), S_OK);
        ASSERT_EQ(substance.Open(), S_OK);
    }

    // Collects every answer into one flat list in a fixed order, so two engines can be compared
    // entry by entry. The count is 7 tables × (61 ids × 3 languages + 2) = 1295 texts, plus 56
    // strings of allowed units.
    QStringList DeviceLookUps() const
    {
        const CProgramIn program(folder);
        const char* const tables[] = {
            "Type", "Pipesize", "Cone", "Float", "FloatMaterial", "Indicator", "ElectricOutputSignal"};
        QStringList found;
        for (const char* table : tables) {
            const QString entries = QStringLiteral("OSR_") + table;
            const QString texts = QStringLiteral("Mas_") + table;
            // Ids run past the rows the tables hold, so the answers for missing ids must match on
            // both engines as well. The "?" checked at the end of the test has to appear somewhere
            // in these answers.
            for (int id = 0; id <= 60; ++id) {
                for (const char* language : {"de", "EN", "fr"})
                    found << device.GetTranslation(entries, texts, id, language);
            }
            // The tables' names in another case, and names that are no table.
            found << device.GetTranslation(entries.toUpper(), texts.toLower(), 1, "de")
                  << device.GetTranslation(entries + " --", texts, 1, "de");
        }
        // 7 output signals × 8 kinds give 56 strings. Each string has one character per unit
        // 0..80, so 81 characters, with '1' where the unit is allowed.
        for (int outputSignal = 0; outputSignal <= 6; ++outputSignal) {
            for (int kind = 0; kind <= 7; ++kind) {
                QString allowed;
                for (int unit = 0; unit <= 80; ++unit)
                    allowed += device.IsUnitAllowed(outputSignal, kind, unit, false) ? '1' : '0';
                found << allowed;
            }
        }
        return found;
    }

    QStringList SubstanceLookUps()
    {
        const CProgramIn program(folder);
        QStringList found{substance.GetRevision()};
        for (int kind = 1; kind <= 6; ++kind) {
            std::vector<UnitFactorRecord> units;
            // Records the return code of ListUnits, then appends the LookupUnit result for every
            // id from 0 to 80 to the same vector. Listed units and looked-up units are therefore
            // compared as one sequence.
            found << QString::number(substance.ListUnits(static_cast<QuantityKind>(kind), &units));
            for (int id = 0; id <= 80; ++id) {
                if (const auto unit = substance.LookupUnit(static_cast<QuantityKind>(kind), id))
                    units.push_back(*unit);
            }
            for (const UnitFactorRecord& unit : units) {
                found << QStringList{QString::number(unit.Id),
                                     QString::number(unit.Offset),
                                     Number(unit.Factor),
                                     unit.Dimension,
                                     unit.Aggregate,
                                     QString::number(unit.MultiDensity),
                                     unit.FlowType}
                             .join('|');
            }
        }
        // Gathers every listed medium from 3 languages × 2 search columns, duplicates included.
        // The lowercase "wasser" and "Nothing" are then added to check case handling and a name
        // with no match.
        QStringList names;
        for (const char* language : {"de", "EN", "fr"}) {
            for (const char* column : {"Medium", "Chem_Formel"}) {
                std::vector<SubstanceListEntry> substances;
                found << QString::number(substance.ListSubstances(language, column, &substances));
                for (const SubstanceListEntry& entry : substances) {
                    found << entry.Medium + '|' + entry.Formula + '|' + QString::number(entry.AggregateId);
                    names << entry.Medium;
                }
            }
        }
        names << "wasser"
              << "Nothing";
        for (const QString& name : names) {
            SubstanceLimits limits;
            // The return code is recorded and the limits are printed even when the search fails,
            // so failure results must match too.
            found << QString::number(substance.FindSubstanceLimits(name, &limits));
            found << QStringList{QString::number(limits.AggregateId),
                                 Number(limits.MinPress),
                                 Number(limits.MaxPress),
                                 Number(limits.MinCon),
                                 Number(limits.MaxCon),
                                 Number(limits.MinTemp),
                                 Number(limits.MaxTemp),
                                 limits.TableName}
                         .join('|');
            // A substance with no property table has no keys to look up.
            if (limits.TableName.isEmpty())
                continue;
            // Aggregates 3 and 6 use concentration ("gew_vol") and temperature as the grid axes.
            // Every other aggregate uses temperature and pressure ("druck").
            const bool liquid = limits.AggregateId == 3 || limits.AggregateId == 6;
            const QString x = liquid ? "gew_vol" : "temp";
            const QString y = liquid ? "temp" : "druck";
            for (double value : {-50.0, 0.0, 12.5, 20.0, 55.5, 1000.0}) {
                const auto lowerX = substance.FindLowerKey(limits.TableName, x, value);
                // The upper key is asked for with the table name in lower case, so both engines
                // must accept a table name regardless of its case.
                const auto upperY = substance.FindUpperKey(limits.TableName.toLower(), y, value);
                found << Optional(lowerX) << Optional(upperY)
                      << Optional(substance.FindUpperKey(limits.TableName, x, value))
                      << Optional(substance.FindLowerKey(limits.TableName, y, value));
                // A grid point is read only when both keys exist. It is read at the lower x key
                // and the upper y key.
                if (lowerX && upperY) {
                    const auto point = substance.ReadGridPoint(limits.TableName, x, *lowerX, y, *upperY);
                    found << (point ? Number(point->Density) + '|' + Number(point->Viscosity) + '|' +
                                          Number(point->Compressibility)
                                    : QStringLiteral("none"));
                }
            }
            // Asks with "dichte", which the property-table tests treat as no key column, and with
            // a table name that has an extra underscore. Both engines must answer these alike.
            found << Optional(substance.FindLowerKey(limits.TableName, "dichte", 1.0))
                  << Optional(substance.FindLowerKey(limits.TableName + "_", x, 1.0));
        }
        return found;
    }
};

class LookUpsOnBothEnginesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterDatabaseStrings();
        m_server = std::make_unique<CTestServerDatabase>();
        // Without a reachable server the test is skipped rather than failed. Any other setup error
        // fails the test.
        if (m_server->IsServerMissing())
            GTEST_SKIP() << m_server->Error().toStdString();
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        // No database files beside it: both databases must come through the data link.
        const QString error = m_server->LoadSampleDatabases(m_folder.File("OSR32DB.udl"));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The trailing slash is needed because CProgramIn appends the program name directly to the
        // folder.
        ASSERT_NO_FATAL_FAILURE(m_inFiles.Open(QStringLiteral(OSR_BIN_DIR "/")));
        ASSERT_NO_FATAL_FAILURE(m_onServer.Open(m_folder.Path()));
    }

    std::unique_ptr<CTestServerDatabase> m_server;
    CTestFolder m_folder;
    Databases m_inFiles;
    Databases m_onServer;
};

} // namespace

TEST_F(LookUpsOnBothEnginesTest, DeviceLookUpsGiveTheSameTexts)
{
    // The file answers serve as the reference. The size is asserted before the loop so the
    // indexing cannot run past either list, and each mismatch prints its index.
    const QStringList expected = m_inFiles.DeviceLookUps();
    const QStringList found = m_onServer.DeviceLookUps();
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(found[i], expected[i]) << i;
    // This check guards against both engines agreeing on empty or failed answers: the reference
    // must hold a real device text and the "?" answer.
    EXPECT_TRUE(expected.contains(QString::fromUtf8("Glas-Schwebekörper-Durchflussmesser GA")));
    EXPECT_TRUE(expected.contains("?"));
}

TEST_F(LookUpsOnBothEnginesTest, SubstanceLookUpsGiveTheSameValues)
{
    const QStringList expected = m_inFiles.SubstanceLookUps();
    const QStringList found = m_onServer.SubstanceLookUps();
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(found[i], expected[i]) << i;
    // The listed line is medium|formula|aggregate, as built in SubstanceLookUps; the revision text
    // is the first entry of the list.
    EXPECT_TRUE(expected.contains(QString::fromUtf8("Heizöl 'EL'|CnHm|3")));
    EXPECT_TRUE(expected.contains("MDB 2026.3"));
}
