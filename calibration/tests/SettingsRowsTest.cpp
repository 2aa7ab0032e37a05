/*
 * Tests CSettingsRows, which turns the settings page's text rows into user units and external
 * programs and back. ToUserUnits reads cells that use a German decimal comma. It puts a "* "
 * before each unit name, and it drops rows whose kind, numbers, name or cell count it cannot hold.
 * FromUserUnits writes numbers with a comma and six significant digits. NumberText lets a cell
 * that still shows its stored value hand that value back unchanged. External program rows are cut
 * to the lengths of their fields.
 */
#include <gtest/gtest.h>

#include "ExternalProgramList.h"
#include "FixedText.h"
#include "NumberFormatting.h"
#include "SettingsRows.h"
#include "UserUnits.h"

namespace {

class SettingsRowsTest : public testing::Test
{
protected:
    // The German display language is set before and after every test. The expected kind names
    // ("Volumendurchfluss") and comma numbers depend on it, and no language a test sets is left
    // for the next one.
    void SetUp() override { SetDisplayLanguage("de"); }
    void TearDown() override { SetDisplayLanguage("de"); }
};

} // namespace

TEST_F(SettingsRowsTest, UserUnitRowsKeepOnlyWhatTheUnitsCanHold)
{
    const struct
    {
        const char* label;
        QStringList row;
        // The unit name is expected with its "* " prefix.
        const char* name; // nullptr: the row is dropped
        double factor;
        double offset;
        int flags;
    } cases[] = {
        {"volume flow", {"l/min", "Volumendurchfluss", "60", "0", "0"}, "* l/min", 60.0, 0.0, 0},
        {"German decimal comma", {"* °F", "Temperatur", "0,5555", "255,37", "0"}, "* °F", 0.5555, 255.37, 0},
        {"point typed", {"cSt", "Viskosität", "1.5", "0", "1"}, "* cSt", 1.5, 0.0, 1},
        {"name cut to its field", {"abcdefghijklmnopqrst", "Druck", "1", "0", "0"}, "* abcdefghijklm", 1.0, 0.0, 0},
        {"kind cleared", {"kg/s", "", "3600", "0", "0"}, nullptr, 0, 0, 0},
        {"kind of another text", {"kg/s", "Masse", "3600", "0", "0"}, nullptr, 0, 0, 0},
        {"factor and offset both 0", {"nix", "Dichte", "0", "0,0", "0"}, nullptr, 0, 0, 0},
        // NaN and infinity are no number: 0, as in any cell that holds none.
        {"factor NaN", {"nan", "Dichte", "nan", "0", "0"}, nullptr, 0, 0, 0},
        {"offset infinite", {"K", "Temperatur", "1", "-inf", "0"}, "* K", 1.0, 0.0, 0},
        {"factor beyond a double", {"x", "Druck", "1e999", "1", "0"}, "* x", 0.0, 1.0, 0},
        {"name of one blank", {" ", "Druck", "1", "0", "0"}, nullptr, 0, 0, 0},
        {"cells missing", {"t"}, nullptr, 0, 0, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        CUserUnits units;
        // The unit added first is gone after every case, which ends with zero or one unit.
        // ToUserUnits therefore replaces the list's content rather than adding to it.
        units.AddUnit("old", QuantityKind::Density, 1.0, 0.0, 0);
        CSettingsRows::ToUserUnits({entry.row}, units);
        // A null name means the only row was dropped.
        if (!entry.name) {
            EXPECT_EQ(units.GetCount(), 0);
            continue;
        }
        ASSERT_EQ(units.GetCount(), 1);
        const UserUnitEntry unit = units.GetAt(0);
        EXPECT_EQ(GetFixedText(unit.UnitName), QString::fromUtf8(entry.name));
        EXPECT_DOUBLE_EQ(unit.ConversionFactor, entry.factor);
        EXPECT_DOUBLE_EQ(unit.ConversionOffset, entry.offset);
        EXPECT_EQ(unit.ConversionFlags, entry.flags);
    }
}

TEST_F(SettingsRowsTest, UserUnitsGoThroughTheRowsUnchangedUnlessEdited)
{
    CUserUnits units;
    units.AddUnit("m3/s", QuantityKind::VolumeFlow, 3600000.0, 0.0, 0);
    units.AddUnit("kg/min", QuantityKind::MassFlow, 60.0, 0.0, 0);
    units.AddUnit("x", QuantityKind::Pressure, 1.0 / 3.6, 1e-7, 2);

    const QList<QStringList> rows = CSettingsRows::FromUserUnits(units);
    ASSERT_EQ(rows.size(), 3);
    // The name gains its "* " prefix, and 60 is written as "60,0".
    EXPECT_EQ(rows[1], (QStringList{"* kg/min", "Massendurchfluss", "60,0", "0,0", "0"}));
    // 1/3.6 is shown to six significant digits, so reading this text back alone would not give the
    // stored factor.
    EXPECT_EQ(rows[2][CSettingsRows::UNIT_FACTOR], "0,277778");

    // The page hands back the stored numbers of cells that still show them.
    QList<QStringList> back = rows;
    for (int row = 0; row < back.size(); ++row) {
        const UserUnitEntry unit = units.GetAt(row);
        // NumberText gets each cell's text together with the stored number. The equality check
        // after ToUserUnits passes only because a cell that still shows its stored value yields
        // that exact value.
        back[row][CSettingsRows::UNIT_FACTOR] = CSettingsRows::NumberText(back[row][2], unit.ConversionFactor);
        back[row][CSettingsRows::UNIT_OFFSET] = CSettingsRows::NumberText(back[row][3], unit.ConversionOffset);
    }
    CUserUnits read;
    CSettingsRows::ToUserUnits(back, read);
    ASSERT_EQ(read.GetCount(), 3);
    // Whole entries are compared, flags included: 2 for the third unit and the tiny offset 1e-7.
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(read.GetAt(index) == units.GetAt(index)) << index;

    // An edited cell counts as typed.
    EXPECT_EQ(CSettingsRows::NumberText("0,25", 1.0 / 3.6), "0,25");
}

TEST_F(SettingsRowsTest, ExternalProgramRowsAreCutToTheirFields)
{
    CExternalProgramList programs;
    // Flags 3 come out as the text "3" in the fourth cell.
    programs.Add("Editor", "/usr/bin/editor %1%", "/tmp", 3);
    const QList<QStringList> rows = CSettingsRows::FromExternalPrograms(programs);
    EXPECT_EQ(rows, (QList<QStringList>{{"Editor", "/usr/bin/editor %1%", "/tmp", "3"}}));

    const QString longName = QString(40, 'n');
    const QString longCommand = QString(1100, 'c');
    // The name is cut to 31 characters and the command to 1023. "7x" reads as flags 7. The blank
    // row with no command is dropped, and the two-cell row gets flags 0. A count of 2 shows that
    // the earlier "Editor" entry was replaced.
    CSettingsRows::ToExternalPrograms({{longName, longCommand, "", "7x"},
                                       {" ", "", "", ""}, // a row only added: no command
                                       {"Kopie", "/bin/cp %1% /tmp/k.xml"}},
                                      programs);
    ASSERT_EQ(programs.GetCount(), 2);
    EXPECT_EQ(GetFixedText(programs.GetAt(0).Name), QString(31, 'n'));
    EXPECT_EQ(GetFixedText(programs.GetAt(0).Command), QString(1023, 'c'));
    EXPECT_EQ(programs.GetAt(0).Flags, 7);
    EXPECT_EQ(GetFixedText(programs.GetAt(1).Name), "Kopie");
    EXPECT_EQ(programs.GetAt(1).Flags, 0);
}
