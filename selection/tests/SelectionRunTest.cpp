// The selection run against the fake core in this process: the tokens of the family lists,
// the flow range rule, the inputs as the core receives them, a failure at every step with
// its message and whether the run goes on, and the runs that end before the core is asked.

#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

#include "CommonFilesStrings.h"
#include "DataLink.h"
#include "FakeCore.h"
#include "FakeCoreCreator.h"
#include "FixedText.h"
#include "MediumNormValues.h"
#include "NumberFormatting.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SelectionRunFixture.h"
#include "SelectionStringIds.h"
#include "TestSupport.h"

namespace {

// The program folder given to ConnectCore; the fake creator records it in its registration events,
// so the trailing slash is part of the texts expected at the end of the connection test.
const QString kFolder = QStringLiteral("/opt/dunmere/");

// Expectations load their texts through the same resource ids as the run, so they follow whatever
// display language the fixture or test has set.
QString Text(unsigned id)
{
    return LoadResString(id);
}

// QString::replace swaps every "%s" in the loaded text for the name, matching the boxes that name
// a refused input or result variable.
QString WithName(unsigned id, const QString& name)
{
    return LoadResString(id).replace("%s", name);
}

// Error boxes and the warning for the last input use this caption, the product text, a colon and a
// space, then the step's text; the other warnings carry the plain IDS_ACHTUNG text.
QString ProgramCaption(unsigned id)
{
    return Text(IDS_PRODUCT) + ": " + Text(id);
}

// GetToken takes a zero-based token number and answers false at the first empty token or past the
// end. So "V1;;V2" yields only V1, ";V1" yields nothing, and a trailing delimiter adds nothing.
// Any character of the delimiter set separates, so ";" and "/" split alike, and wildcards such as
// ? and * pass through untouched.
TEST(GetTokenTest, Table)
{
    struct Case
    {
        const char* text;
        QStringList tokens; // every token until GetToken first answers false
    };
    const Case cases[] = {
        {"V1;V2/V3", {"V1", "V2", "V3"}},
        {"V1;;V2", {"V1"}},
        {"V1", {"V1"}},
        {"V1;", {"V1"}},
        {";V1", {}},
        {"", {}},
        {"MA25-?/MA25-H*", {"MA25-?", "MA25-H*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList tokens;
        QString token;
        // The loop stops at the first false answer, so no token after an empty one is ever asked
        // for.
        for (int index = 0; GetToken(QString::fromUtf8(c.text), token, index, ";/"); ++index)
            tokens << token;
        EXPECT_EQ(tokens, c.tokens);
    }
    // Beyond the last delimiter there is nothing to find.
    QString token;
    // "A;B" holds two tokens (numbers 0 and 1), so number 5 lies past the end.
    EXPECT_FALSE(GetToken("A;B", token, 5, ";/"));
    // With only ";" as delimiter, "A/B" is a single token, so there is no token number 1.
    EXPECT_FALSE(GetToken("A/B", token, 1, ";"));
    // The order of the characters in the delimiter set does not matter: "/;" splits "A;B" like
    // ";/".
    EXPECT_TRUE(GetToken("A;B", token, 1, "/;"));
    EXPECT_EQ(token, "B");
}

TEST(FlowRangeRuleTest, Table)
{
    struct Case
    {
        double maxFlow;
        double wanted;
        bool meets;
    };
    const Case cases[] = {
        {100.4, 100.0, true},  {100.5, 100.0, true}, {99.5, 100.0, true},
        {101.0, 100.0, false}, {99.4, 100.0, false}, {0.0, 100.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSelectionRun::MeetsWantedFlow(c.maxFlow, c.wanted), c.meets) << c.maxFlow << " for " << c.wanted;

    // 23.456 rounds to 23.5, inside the range; 234.56 to 235, above it, so one step down.
    SetDisplayLanguage("de");
    // Arguments are the minimum flow, then the lower and upper ends of the range. The minimum
    // keeps three significant digits (12.345 to 12.3), and each end is rounded and then stepped
    // back inside the range by the last kept digit if rounding pushed it out.
    CSelectionRun::FlowRange range = CSelectionRun::RoundedFlowRange(12.345, 23.456, 234.56);
    // German display puts a decimal comma in both ends, and the upper end keeps one decimal even
    // as a whole number.
    EXPECT_EQ(range.Text, "23,5 ... 234,0");
    EXPECT_DOUBLE_EQ(range.MaxFlow, 234.0);
    EXPECT_DOUBLE_EQ(range.MinFlow, 12.3);
    // The same numbers under English display differ only in the decimal separator; German is set
    // again because the expectations that follow use commas.
    SetDisplayLanguage("en");
    EXPECT_EQ(CSelectionRun::RoundedFlowRange(12.345, 23.456, 234.56).Text, "23.5 ... 234.0");
    SetDisplayLanguage("de");
    // The other way round: 23.44 rounds down out of the range (one step up), 234.44 stays.
    range = CSelectionRun::RoundedFlowRange(0.0, 23.44, 234.44);
    // 23.44 rounds to 23.4, below the lower end, so it steps up by 0.1 to 23.5; 234.44 rounds to
    // 234, already inside, so it stays.
    EXPECT_EQ(range.Text, "23,5 ... 234,0");
    EXPECT_DOUBLE_EQ(range.MaxFlow, 234.0);
    // A minimum of 0 stays 0 rather than being rounded to anything else.
    EXPECT_EQ(range.MinFlow, 0.0);
}

// Each test starts with the fake core connected from kFolder. The calls made while connecting are
// cleared, so counts and orders in the tests see only their own runs.
class SelectionRunTest : public CSelectionRunFixture
{
protected:
    void SetUp() override
    {
        CSelectionRunFixture::SetUp();
        m_run.ConnectCore(kFolder);
        ASSERT_NE(m_run.Core(), nullptr);
        m_core.ClearCalls();
    }

    // Runs and counts how often the list was filled.
    bool Run()
    {
        // The callback runs when the result list is filled; m_fills lets tests tell a run that
        // filled the list once from one that ended before filling it.
        return m_run.RunSelectionCalculation([this] { ++m_fills; });
    }
    // Counts exact matches of the operation name among all recorded calls, across every mask of
    // the run.
    int CallCount(const QString& operation) const { return m_core.CallNames().count(operation); }
    // The inputs of the first mask as the core received them.
    std::vector<std::pair<QString, Variant>> Inputs() const
    {
        // Only SetInputVariable calls before the first InitCalculation are collected, so with
        // several masks just the first mask's inputs are returned; argument 0 is the variable name
        // and varIn its value.
        std::vector<std::pair<QString, Variant>> inputs;
        for (const FakeCoreCall& call : m_core.Calls()) {
            if (call.operation == "InitCalculation")
                break;
            if (call.operation == "SetInputVariable")
                inputs.emplace_back(call.arguments.value(0).toString(), call.varIn);
        }
        return inputs;
    }

    // Members are built in declaration order: the creator refers to m_core and the run to
    // m_creator, so these three must stay in this order.
    CFakeCore m_core;
    CFakeCoreCreator m_creator{m_core};
    CSelectionRun m_run{m_creator, m_document};
    int m_fills = 0;
};

TEST_F(SelectionRunTest, InputsInTheirOrderAndTypes)
{
    // The sixteen inputs of a run without a float material, in the order the core must receive
    // them.
    const QStringList names16 = {"DeviceId",
                                 "IsVolumeFlow",
                                 "IsStandardVolumeFlow",
                                 "IsLiquid",
                                 "QmaxTransformed",
                                 "rho",
                                 "IsRhoStandard",
                                 "eta",
                                 "QFactor",
                                 "p",
                                 "T",
                                 "kappa",
                                 "WantErrors",
                                 "Language",
                                 "MaxDeviation",
                                 "OverrideRuTableMin"};
    SetWater(2000.0);
    TickFamily("MA25*", "MA25", 2);
    m_run.SetLanguage("en");
    g_maxDeviation = 12.5;
    // 4: Hastelloy, the float material of MA25-K1-H.
    for (const int floatMaterial : {0, 4}) {
        SCOPED_TRACE(floatMaterial);
        m_document.Device.FloatMaterialId = floatMaterial;
        // Cleared per case, so Inputs and the order checks below see only this case's run.
        m_core.ClearCalls();
        ASSERT_TRUE(Run());
        const auto inputs = Inputs();
        QStringList names;
        for (const auto& [name, value] : inputs)
            names << name;
        QStringList expected = names16;
        if (floatMaterial > 0)
            expected.insert(1, "FloatMaterialDbId");
        // Once this passes, every name the value lambda looks up is present, so its find_if always
        // hits.
        ASSERT_EQ(names, expected);

        const auto value = [&](const QString& name) {
            return std::find_if(inputs.begin(), inputs.end(), [&](const auto& input) { return input.first == name; })
                ->second;
        };
        const CalculationRecord& calculation = Calculation();
        // DeviceId carries the mask text itself, wildcard included, as a string.
        EXPECT_EQ(value("DeviceId"), Variant::FromString("MA25*"));
        if (floatMaterial > 0) {
            EXPECT_EQ(value("FloatMaterialDbId"), Variant::FromI4(4));
        }
        // Booleans are 1 and 0, never -1.
        EXPECT_EQ(value("IsVolumeFlow"), Variant::FromBool(1));
        EXPECT_EQ(value("IsStandardVolumeFlow"), Variant::FromBool(0));
        EXPECT_EQ(value("IsLiquid"), Variant::FromBool(1));
        EXPECT_EQ(value("IsRhoStandard"), Variant::FromBool(0));
        EXPECT_EQ(value("WantErrors"), Variant::FromBool(1));
        EXPECT_EQ(value("OverrideRuTableMin"), Variant::FromBool(1));
        // Flow, density, viscosity, pressure and temperature go out as the calculation's NormValue
        // fields, not as the values in the user's units.
        EXPECT_EQ(value("QmaxTransformed"), Variant::FromDouble(calculation.Flows[0].MaxFlow.NormValue));
        EXPECT_EQ(value("rho"), Variant::FromDouble(calculation.Media[0].Density.NormValue));
        EXPECT_EQ(value("eta"), Variant::FromDouble(calculation.Media[0].Viscosity.NormValue));
        EXPECT_EQ(value("QFactor"), Variant::FromDouble(1.0));
        EXPECT_EQ(value("p"), Variant::FromDouble(calculation.Media[0].Pressure.NormValue));
        EXPECT_EQ(value("T"), Variant::FromDouble(calculation.Media[0].Temperature.NormValue));
        EXPECT_EQ(value("kappa"), Variant::FromDouble(1.0));
        EXPECT_EQ(value("Language"), Variant::FromString("en"));
        // MaxDeviation passes g_maxDeviation through unchanged.
        EXPECT_EQ(value("MaxDeviation"), Variant::FromDouble(12.5));
        EXPECT_EQ(value("IsVolumeFlow").vt(), VT_BOOL);
        EXPECT_EQ(value("QFactor").vt(), VT_R8);
        EXPECT_EQ(value("DeviceId").vt(), VT_BSTR);
    }
    // The state of the core's tables first (revision, content, whether it has any), then the steps of one mask,
    // in order.
    QStringList steps = m_core.CallNames();
    ASSERT_GT(steps.size(), 2);
    // The first three calls read the state of the core's tables. After them, ClearResults must
    // come first, then all inputs, then InitCalculation, CalculateRaw, ConvertToCustom and
    // RoundResults back to back, then the result reads. indexOf finds first occurrences, so these
    // checks concern the first mask.
    EXPECT_EQ(steps.takeFirst(), "GetResultVariable");
    EXPECT_EQ(steps.takeFirst(), "GetResultVariable");
    EXPECT_EQ(steps.takeFirst(), "GetDatabaseStatus");
    EXPECT_EQ(steps.indexOf("ClearResults"), 0);
    EXPECT_LT(steps.lastIndexOf("SetInputVariable"), steps.indexOf("InitCalculation"));
    EXPECT_EQ(steps.indexOf("CalculateRaw"), steps.indexOf("InitCalculation") + 1);
    EXPECT_EQ(steps.indexOf("ConvertToCustom"), steps.indexOf("CalculateRaw") + 1);
    EXPECT_EQ(steps.indexOf("RoundResults"), steps.indexOf("ConvertToCustom") + 1);
    EXPECT_EQ(steps.indexOf("GetResultVariable"), steps.indexOf("RoundResults") + 1);
    EXPECT_EQ(BoxTexts(), QStringList());
}

TEST_F(SelectionRunTest, EachMaskRunsOnceAndItsNameIsTheOneAtItsPosition)
{
    // g_maxDeviation is set below zero in several tests here; the test depends only on the row
    // order and names.
    g_maxDeviation = -1.0;
    // Three masks in one family.
    TickFamily("GA15*;MA25*/SB80*", "Glas;Metall/Sonder", 11);
    // A name list shorter than the masks; and a second delimiter in a row ends the masks.
    TickFamily("MA25*;SB80*", "Nur einer", 12);
    // In the third family the empty token ends the list, so only MA25* is searched: 3 + 2 + 1
    // gives the six ClearResults calls.
    TickFamily("MA25*;;SB80*", "X;;Y", 13);
    ASSERT_TRUE(Run());
    EXPECT_EQ(CallCount("ClearResults"), 6);
    // However many masks are run, the list is filled once per run.
    EXPECT_EQ(m_fills, 1);

    QStringList seen;
    for (const SelectionRow& row : m_run.Rows())
        seen << QString("%1 %2 %3").arg(row.FamilyName, row.DeviceName.left(4)).arg(row.FamilyId);
    // Each MA25* mask gives two rows in the fake core's data. A mask takes the name at its own
    // position, so SB80* in family 12 has no name and the row reads " SB80 12" with a leading
    // space.
    EXPECT_EQ(seen, QStringList({"Glas GA15 11", "Metall MA25 11", "Metall MA25 11", "Sonder SB80 11",
                                 "Nur einer MA25 12", "Nur einer MA25 12", " SB80 12", "X MA25 13", "X MA25 13"}));
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(SelectionRunTest, RowsCarryTheCoresFieldsAndTheFlowRangeRule)
{
    SetWater(250.0);
    // The device choice is set to nonzero ids so the run can be seen to clear them.
    m_document.Device = DeviceSelection{};
    m_document.Device.DeviceTypeId = 4;
    m_document.Device.FloatMaterialId = 0;
    m_document.Device.ConeSize = m_document.Device.ConeId = m_document.Device.FloatId = 5;
    m_document.Device.DeviceDataId = 101;
    // The mask names a family: all its devices are calculated.
    TickFamily("GA15-W250;MA25-K1-L", "Glas;Metall", 1);
    g_maxDeviation = -1.0;
    ASSERT_TRUE(Run());
    // A chosen device no longer belongs to the rows; the type stays the user's choice.
    EXPECT_EQ(m_document.Device.ConeSize, 0);
    EXPECT_EQ(m_document.Device.ConeId, 0);
    EXPECT_EQ(m_document.Device.FloatId, 0);
    EXPECT_EQ(m_document.Device.DeviceDataId, 0);
    EXPECT_EQ(m_document.Device.DeviceTypeId, 4);
    EXPECT_EQ(m_run.QMinHeader(), "Q-Min [l/h]");
    EXPECT_EQ(m_run.QMaxHeader(), "Q-Max [l/h]");

    // One row for GA15-W250 and two for the MA25-K1-L mask.
    ASSERT_EQ(m_run.Rows().size(), 3u);
    // GA15-W250 is made for 250 l/h of water: it meets the wanted flow.
    const SelectionRow& meets = m_run.Rows()[0];
    EXPECT_EQ(meets.DeviceId, 102);
    EXPECT_EQ(meets.DeviceName, "GA15-W250");
    EXPECT_EQ(meets.ConeId, 2);
    EXPECT_EQ(meets.FloatId, 11);
    EXPECT_EQ(meets.FloatMaterialId, 1);
    EXPECT_FALSE(meets.ConeName.isEmpty());
    EXPECT_FALSE(meets.FloatName.isEmpty());
    EXPECT_FALSE(meets.FloatMaterialName.isEmpty());
    EXPECT_GT(meets.DeviceTypeId, 0);
    EXPECT_GT(meets.ConeSizeId, 0);
    EXPECT_TRUE(meets.FlowRangeText.isEmpty());
    EXPECT_DOUBLE_EQ(meets.MaxFlow, 250.0);
    EXPECT_DOUBLE_EQ(meets.MinFlow, 25.0);
    EXPECT_DOUBLE_EQ(meets.PressureDrop, 18.0);
    EXPECT_NEAR(meets.OperatingDensity, 1.0, 0.01);
    // Preferred is taken from the core, and 1 is expected for this device.
    EXPECT_EQ(meets.Preferred, 1);
    // The MA25 devices cover larger flows only: their ranges, rounded inwards, instead.
    for (std::size_t i = 1; i < 3; ++i) {
        const SelectionRow& range = m_run.Rows()[i];
        SCOPED_TRACE(range.DeviceName.toStdString());
        EXPECT_TRUE(range.DeviceName.startsWith("MA25-"));
        EXPECT_EQ(range.FamilyName, "Metall");
        const QStringList ends = range.FlowRangeText.split(" ... ");
        ASSERT_EQ(ends.size(), 2);
        EXPECT_EQ(ends[1], FormatDouble(range.MaxFlow));
        // The maximum lies above 250 * 1.005, outside the band that meets the wanted flow, so each
        // MA25 row carries a range text.
        EXPECT_GT(range.MaxFlow, 250.0 * 1.005);
        // The minimum flow keeps three significant digits, as in RoundedFlowRange.
        EXPECT_EQ(range.MinFlow, RoundSignificant(range.MinFlow, 3));
    }
    // The German range text of the first MA25 row, with decimal commas.
    EXPECT_EQ(m_run.Rows()[1].FlowRangeText, "1160,0 ... 1350,0");
}

// Only a failed InitCalculation or CalculateRaw ends the run, with an error icon and the program
// caption. Every other failed step warns and the run goes on to fill the list.
TEST_F(SelectionRunTest, AFailureAtEachStepIsToldAndOnlyTheCalculationStepsEndTheRun)
{
    struct Case
    {
        const char* what;
        std::function<void(CFakeCore&)> fail;
        QString text;
        QString caption;
        unsigned icon;
        bool ends;
    };
    // Warnings carry the plain IDS_ACHTUNG text as caption; errors carry the product-prefixed
    // caption.
    const QString achtung = Text(IDS_ACHTUNG);
    const QString fehler = ProgramCaption(IDS_ERROR);
    const Case cases[] = {
        {"ClearResults", [](CFakeCore& c) { c.RefuseOperation("ClearResults", E_FAIL); }, Text(IDS_CLEAR_FAILED),
         achtung, MB_ICONWARNING, false},
        {"the first input", [](CFakeCore& c) { c.RefuseVariable("SetInputVariable", "DeviceId", E_INVALIDARG); },
         WithName(IDS_INPUT_NOT_SET, "DeviceId"), achtung, MB_ICONWARNING, false},
        {"an input in between", [](CFakeCore& c) { c.RefuseVariable("SetInputVariable", "kappa", E_INVALIDARG); },
         WithName(IDS_INPUT_NOT_SET, "kappa"), achtung, MB_ICONWARNING, false},
        {"the last input names the program",
         [](CFakeCore& c) { c.RefuseVariable("SetInputVariable", "OverrideRuTableMin", E_INVALIDARG); },
         WithName(IDS_INPUT_NOT_SET, "OverrideRuTableMin"), ProgramCaption(IDS_ACHTUNG), MB_ICONWARNING, false},
        {"InitCalculation", [](CFakeCore& c) { c.RefuseOperation("InitCalculation", E_FAIL); }, Text(IDS_INIT_FAILED),
         fehler, MB_ICONERROR, true},
        {"CalculateRaw", [](CFakeCore& c) { c.RefuseOperation("CalculateRaw", E_FAIL); },
         Text(IDS_CALCULATE_RAW_FAILED), fehler, MB_ICONERROR, true},
        {"ConvertToCustom", [](CFakeCore& c) { c.RefuseOperation("ConvertToCustom", E_FAIL); },
         Text(IDS_CONVERT_FAILED), achtung, MB_ICONWARNING, false},
        {"RoundResults", [](CFakeCore& c) { c.RefuseOperation("RoundResults", E_FAIL); }, Text(IDS_ROUND_FAILED),
         achtung, MB_ICONWARNING, false},
        {"a result field", [](CFakeCore& c) { c.RefuseVariable("GetResultVariable", "PressureDrop", E_INVALIDARG); },
         WithName(IDS_RESULT_NOT_READ, "PressureDrop"), achtung, MB_ICONWARNING, false},
    };
    SetWater(2000.0);
    TickFamily("MA25*", "Metall", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_notifier.boxes.clear();
        m_fills = 0;
        // Switches from the previous case are cleared before this case's failure is installed, and
        // calls after it, so only this case's refusal and calls count.
        m_core.ClearSwitches();
        c.fail(m_core);
        m_core.ClearCalls();
        EXPECT_EQ(Run(), !c.ends);
        ASSERT_FALSE(m_notifier.boxes.empty());
        // One box per failed call; each of them the step's.
        for (const CRecordingNotifier::Box& box : m_notifier.boxes) {
            EXPECT_EQ(box.text, c.text);
            EXPECT_EQ(box.caption, c.caption);
            // Only the icon bits of the flags are compared; other flag bits are left free.
            EXPECT_EQ(box.flags & (MB_ICONWARNING | MB_ICONERROR), c.icon);
        }
        if (c.ends) {
            // An ending failure gives exactly one box. No rows are left, the list is never filled,
            // and only the two table-state reads precede it.
            EXPECT_EQ(m_notifier.boxes.size(), 1u);
            EXPECT_TRUE(m_run.Rows().empty());
            EXPECT_EQ(m_fills, 0) << "the list stays empty";
            EXPECT_EQ(CallCount("GetResultVariable"), 2) << "the state of the core's tables only";
        } else {
            EXPECT_EQ(m_fills, 1);
            EXPECT_FALSE(m_run.Rows().empty());
        }
    }
    // A failed result field is 0, and the row is kept.
    m_core.ClearSwitches();
    m_core.RefuseVariable("GetResultVariable", "PressureDrop", E_INVALIDARG);
    ASSERT_TRUE(Run());
    for (const SelectionRow& row : m_run.Rows()) {
        EXPECT_EQ(row.PressureDrop, 0.0);
        EXPECT_FALSE(row.DeviceName.isEmpty());
    }
}

// A field that names a row's device, cone or float cannot be read (the core could not ask
// its database), or the device's preference (the core no longer finds the row's device in its
// tables): the run ends with that read's one box and no row, so no order gets ids the device
// database never held and no preferred device is hidden as one not preferred.
TEST_F(SelectionRunTest, ARowWhoseDeviceCannotBeNamedEndsTheRun)
{
    SetWater(2000.0);
    TickFamily("MA25*", "Metall", 2);
    for (const char* field :
         {"DeviceTypeDbId", "ConeName", "ConeSizeDbId", "FloatName", "FloatMaterialName", "Preferred"}) {
        // Each field that names the row's device type, cone, cone size, float or float material,
        // and the preference, is refused in turn.
        SCOPED_TRACE(field);
        m_core.ClearSwitches();
        m_core.RefuseVariable("GetResultVariable", field, E_FAIL);
        m_notifier.boxes.clear();
        m_fills = 0;
        // Unlike PressureDrop, a refused identifying field ends the run with a single box naming
        // that field.
        EXPECT_FALSE(Run());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text, WithName(IDS_RESULT_NOT_READ, field));
        EXPECT_TRUE(m_run.Rows().empty());
        EXPECT_EQ(m_fills, 0);
    }
    // Without the refusal the same run succeeds, so the refused field alone ended the previous
    // ones.
    m_core.ClearSwitches();
    ASSERT_TRUE(Run());
    EXPECT_FALSE(m_run.Rows().empty());
}

TEST_F(SelectionRunTest, RowsWhoseCodesCannotBeReadAreNotUsable)
{
    SetWater(2000.0);
    TickFamily("MA25*", "Metall", 2);
    for (const char* code : {"ErrorCode", "WarningCode"}) {
        SCOPED_TRACE(code);
        m_core.ClearSwitches();
        // A refused code read is told once per row; the row is kept but given kUnreadCodesError.
        m_core.RefuseVariable("GetResultVariable", code, E_INVALIDARG);
        m_notifier.boxes.clear();
        ASSERT_TRUE(Run());
        ASSERT_FALSE(m_run.Rows().empty());
        EXPECT_EQ(m_notifier.boxes.size(), m_run.Rows().size());
        for (const SelectionRow& row : m_run.Rows()) {
            EXPECT_EQ(row.ErrorCode, kUnreadCodesError);
            // kUnreadCodesError puts the row in the NotUsable class.
            EXPECT_EQ(ClassOf(row), SelectionRowClass::NotUsable);
        }
    }
    // Read, the same rows are usable.
    m_core.ClearSwitches();
    ASSERT_TRUE(Run());
    for (const SelectionRow& row : m_run.Rows())
        EXPECT_EQ(ClassOf(row), SelectionRowClass::Usable) << row.DeviceName.toStdString();
}

TEST_F(SelectionRunTest, ACoreThatStopsAnsweringEndsTheRunWithOneBox)
{
    SetWater(2000.0);
    // Two masks, each given its own name by position.
    TickFamily("MA25-K1-S;MA25-K1-H", "A;B", 2);
    // The first mask's rows come back, the second mask's calls fail on the way.
    ASSERT_TRUE(Run());
    // The first run's calls cover both masks plus the table-state reads, so half of them is
    // roughly one mask's calls.
    const int callsOfOneMask = static_cast<int>(m_core.Calls().size()) / 2;
    m_core.ClearCalls();
    // The transport is lost partway through the second mask's calls.
    m_core.LoseTransport(RPC_E_DISCONNECTED, callsOfOneMask + 3);
    m_fills = 0;
    EXPECT_FALSE(Run());
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, Text(IDS_CORE_NOT_INITIALISED));
    EXPECT_EQ(m_notifier.boxes[0].caption, ProgramCaption(IDS_ERROR));
    // A lost transport discards even the rows already read for the first mask, and the list is
    // never filled.
    EXPECT_TRUE(m_run.Rows().empty()) << "the first mask's rows are not shown either";
    EXPECT_EQ(m_fills, 0);
    // The recorded calls stop exactly at the count passed to LoseTransport: nothing more is sent
    // after the first call that found the transport lost.
    EXPECT_EQ(static_cast<int>(m_core.Calls().size()), callsOfOneMask + 3) << "no call after the first lost one";
}

TEST_F(SelectionRunTest, AnIncompleteMediumIsToldAndTheCoreIsNotAsked)
{
    // Each accessor yields one value a run needs; setting any one of them to 0 makes the medium
    // incomplete.
    const std::function<double&(CalculationRecord&)> values[] = {
        [](CalculationRecord& c) -> double& { return c.Media[0].Temperature.NormValue; },
        [](CalculationRecord& c) -> double& { return c.Media[0].Pressure.NormValue; },
        [](CalculationRecord& c) -> double& { return c.Media[0].Density.NormValue; },
        [](CalculationRecord& c) -> double& { return c.Media[0].Viscosity.NormValue; },
        [](CalculationRecord& c) -> double& { return c.Flows[0].MaxFlow.NormValue; },
        [](CalculationRecord& c) -> double& { return c.Flows[0].MaxFlow.ConversionFactor; },
    };
    TickFamily("MA25*", "Metall", 2);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        // Water is set again for each case, so only the one zeroed value is missing.
        SetWater(1000.0);
        values[i](Calculation()) = 0.0;
        m_notifier.boxes.clear();
        EXPECT_FALSE(Run());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text, Text(IDS_MEDIUM_INCOMPLETE));
        EXPECT_EQ(m_notifier.boxes[0].caption, ProgramCaption(IDS_ERROR));
        EXPECT_EQ(m_notifier.boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
        // The medium check runs before any call to the core, including the table-state reads.
        EXPECT_TRUE(m_core.Calls().empty());
        EXPECT_EQ(m_fills, 0);
    }
    // A document without a current calculation has no medium at all.
    m_document.CurrentCalculation = -1;
    m_notifier.boxes.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(BoxTexts(), QStringList{Text(IDS_MEDIUM_INCOMPLETE)});
}

// A medium no medium can be, as the results page gets it when the medium page was left towards
// another page (Messstoff, Geräte, Ergebnisse): named, no row, the core not asked.
TEST_F(SelectionRunTest, AnImpossibleMediumIsNamedAndTheCoreIsNotAsked)
{
    const struct
    {
        const char* field;
        void (*spoil)(SubstanceData&);
    } cases[] = {
        {"Substance / Temperature\" (-300", [](SubstanceData& m) { m.Temperature.Value = -300.0; }},
        {"Substance / Pressure\" (-2",
         [](SubstanceData& m) {
             m.Aggregate = AGGREGATE_GAS;
             m.Pressure.Value = -2.0;
             m.PressureReference = MediumReference::Gauge;
         }},
        {"Substance / CompressibilityFactor\" (0",
         [](SubstanceData& m) {
             m.Aggregate = AGGREGATE_GAS;
             m.CompressibilityFactor = 0.0;
         }},
    };
    // The common texts, which the program registers with its own.
    RegisterCommonFilesStrings();
    TickFamily("MA25*", "Metall", 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        SetWater(1000.0);
        c.spoil(Calculation().Media[0]);
        // Norm values are recomputed from the spoiled medium, since the run checks what it derives
        // from those values.
        ComputeMediumNormValues(Calculation().Media[0], Calculation().Flows[0]);
        m_notifier.boxes.clear();
        EXPECT_FALSE(Run());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        // The message names the calculation, then the field path and the bad value, after a fixed
        // German opening.
        EXPECT_TRUE(
            m_notifier.boxes[0].text.startsWith("Der Wert \"" + GetFixedText(Calculation().Name) + " / " + c.field))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_EQ(m_notifier.boxes[0].caption, ProgramCaption(IDS_ERROR));
        // No call to the core at all, not even the table-state reads, and no rows.
        EXPECT_TRUE(m_core.Calls().empty());
        EXPECT_EQ(m_fills, 0);
        EXPECT_TRUE(m_run.Rows().empty());
    }
}

TEST_F(SelectionRunTest, NoDeviceFoundIsToldAfterTheListIsFilled)
{
    struct Case
    {
        const char* what;
        QStringList masks;
        int clearCalls;
    };
    // With no ticked family the core is never asked (no ClearResults). A family without a device
    // for the default 1000 l/h of water runs its one mask and finds nothing.
    const Case cases[] = {
        {"no ticked family: the core is not asked", {}, 0},
        {"a family without devices for the flow", {"GA15-W100"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_candidateMasks.clear();
        g_candidateFamilies.clear();
        for (const QString& masks : c.masks)
            TickFamily(masks, "Glas", 1);
        m_notifier.boxes.clear();
        m_core.ClearCalls();
        int fillsAtTheBox = -1;
        m_notifier.answers.clear();
        // The fill callback records how many boxes exist at the moment the list is filled; 0 shows
        // the list is filled before the no-device box appears.
        ASSERT_TRUE(m_run.RunSelectionCalculation([&] { fillsAtTheBox = static_cast<int>(m_notifier.boxes.size()); }));
        EXPECT_EQ(fillsAtTheBox, 0) << "the list is filled before the box";
        EXPECT_TRUE(m_run.Rows().empty());
        EXPECT_EQ(CallCount("ClearResults"), c.clearCalls);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        // The text comes from g_dnmDb in German, and the check after it confirms the lookup found
        // a real message.
        EXPECT_EQ(m_notifier.boxes[0].text, g_dnmDb.LookupMessage("No_Device_found", "de"));
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Für die eingegebenen Daten"))
            << m_notifier.boxes[0].text.toStdString();
        EXPECT_EQ(m_notifier.boxes[0].caption, Text(IDS_ACHTUNG));
        EXPECT_EQ(m_notifier.boxes[0].flags & MB_ICONWARNING, unsigned(MB_ICONWARNING));
    }
}

TEST(SelectionRunConnectionTest, ACoreThatCannotBeHadIsToldOnceAndRunsEndAtOnce)
{
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CFakeCore core;
    // The creator fails every creation, so ConnectCore tries once, registers the program from the
    // folder, tries again and fails again.
    CFakeCoreCreator creator(core, CFakeCoreCreator::Registration::Fails);
    COrderDocument document;
    document.New();
    g_candidateMasks = QStringList{"MA25*"};
    g_candidateFamilies = {{"Metall", 2}};
    {
        CSelectionRun run(creator, document);
        run.ConnectCore(kFolder);
        EXPECT_EQ(run.Core(), nullptr);
        EXPECT_EQ(run.CoreVersionText(), "0.0.0.0");
        ASSERT_EQ(notifier.boxes.size(), 1u);
        EXPECT_EQ(notifier.boxes[0].text, Text(IDS_CORE_NOT_INITIALISED));
        EXPECT_EQ(notifier.boxes[0].caption, ProgramCaption(IDS_ERROR));
        EXPECT_EQ(notifier.boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
        // Without a core every run ends at once and says nothing; a chosen device is
        // forgotten all the same.
        document.Device.FloatId = 7;
        // With no core a run returns false at once and adds no box; the chosen float is still
        // cleared, as in runs that reach the core.
        EXPECT_FALSE(run.RunSelectionCalculation());
        EXPECT_EQ(notifier.boxes.size(), 1u);
        EXPECT_EQ(document.Device.FloatId, 0);
        EXPECT_TRUE(core.Calls().empty());
    }
    // The registration the program tried is taken back when the run goes.
    EXPECT_EQ(creator.Events(),
              QStringList({"Create failed", "-RegServer " + kFolder, "Create failed", "-UnregServer " + kFolder}));
    // This test has no fixture TearDown, so it clears the global candidate lists itself.
    g_candidateMasks.clear();
    g_candidateFamilies.clear();
}

} // namespace

using SelectionRunAtScaleTest = CSelectionRunFixture;

// 70,001 rows exceed the 65,535 that sixteen bits can count, so every row must still be read, the
// last one like the first.
TEST_F(SelectionRunAtScaleTest, MoreRowsThanSixteenBitsHoldAreAllRead)
{
    // The sample database with 70,000 more copies of the standard device GA15-W250, which
    // meets 250 l/h of water: one mask gives 70,001 rows.
    constexpr int kCopies = 70000;
    CTestFolder folder;
    const QString path = folder.File("OSR32DB.mdb");
    // The sample database is copied into a test folder and made writable by its owner so rows can
    // be inserted without touching the shared sample.
    ASSERT_TRUE(QFile::copy(CFakeCore::SampleDeviceDatabase(), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    {
        CDatabaseConnection connection;
        ASSERT_EQ(CDataLink::Open("Provider=SQLite;Data Source=" + path, connection, DataLinkOptions{}), S_OK);
        QSqlQuery query(connection.Database());
        // A recursive query yields the numbers 1 to kCopies; each copies the row with Id 102
        // (GA15-W250) under the new Id 1000000 + n.
        ASSERT_TRUE(query.exec(
            QStringLiteral(
                "INSERT INTO OSR_DEVICE_DATA SELECT 1000000 + n, Standard, Liquid, DeviceFamily, V_Number, ConeId, "
                "StandardVF, FloatId, FloatMaterialId, PressureDrop, ARU_Table, D_Max_Max_Percent, D_Max_Max, "
                "D_Max_Min_Percent, D_Max_Min, D_Min_Percent, D_Min, Ru_Min, Ru_Max, Prefer FROM OSR_DEVICE_DATA, "
                "(WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) SELECT n FROM c) "
                "WHERE Id = 102")
                .arg(kCopies)))
            << query.lastError().text().toStdString();
    }
    // The program reads the database the core loads.
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    // The scope guard clears the executable-path override when the test ends, even after a failed
    // assertion, so later tests read the shipped database again.
    const auto restored = qScopeGuard([] { OverrideExecutablePathForTesting(QString()); });
    g_osrDb.Close();
    // g_osrDb is reopened so the program reads the same copied database the fake core loads.
    ASSERT_EQ(g_osrDb.Open(), S_OK);
    CFakeCore core(path);
    // The tens of thousands of calls are not recorded; this test checks only the rows.
    core.RecordCalls(false);
    CFakeCoreCreator creator(core);
    CSelectionRun run(creator, m_document);
    run.ConnectCore(folder.Path());
    ASSERT_NE(run.Core(), nullptr);

    SetWater(250.0);
    g_maxDeviation = -1.0;
    TickFamily("GA15-W250", "Glas", 11);
    ASSERT_TRUE(run.RunSelectionCalculation());
    EXPECT_EQ(BoxTexts(), QStringList());
    ASSERT_EQ(run.Rows().size(), static_cast<std::size_t>(kCopies + 1));
    // The last row is read like the first.
    EXPECT_EQ(run.Rows().back().DeviceName, "GA15-W250");
    EXPECT_DOUBLE_EQ(run.Rows().back().MaxFlow, 250.0);
    // The last row is one of the inserted copies or the original, so its id is at least 102.
    EXPECT_GE(run.Rows().back().DeviceId, 102);
}
