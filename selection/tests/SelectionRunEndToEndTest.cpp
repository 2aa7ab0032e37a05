// The selection run from end to end: the real core program on a bus of the test's own,
// registered from the program folder, calculating every family of the shipped selection
// database over the sample device database.

#include <QDir>
#include <algorithm>
#include <set>

#include "CoreOnPrivateBus.h"
#include "SelectionRunFixture.h"

namespace {

class SelectionRunEndToEndTest : public CSelectionRunFixture
{
protected:
    void SetUp() override
    {
        CSelectionRunFixture::SetUp();
        m_core = std::make_unique<CCoreOnPrivateBus>();
        ASSERT_TRUE(m_core->IsReady());
    }
    void TearDown() override
    {
        m_core.reset();
        CSelectionRunFixture::TearDown();
    }

    QStringList ServiceFiles() const
    {
        return QDir(m_core->Bus().DataHome() + "/dbus-1/services").entryList(QDir::Files);
    }

    std::unique_ptr<CCoreOnPrivateBus> m_core;
};

TEST_F(SelectionRunEndToEndTest, WaterThroughEverySampleFamily)
{
    CSelectionRun run(m_core->Creator(), m_document);
    run.ConnectCore(m_core->ProgramFolder());
    ASSERT_NE(run.Core(), nullptr) << m_core->Creator().LastError().toStdString();
    EXPECT_TRUE(run.HasRegisteredCore()) << "a fresh bus knows no core until the program registers it";
    EXPECT_FALSE(ServiceFiles().isEmpty());
    EXPECT_EQ(run.CoreVersionText().count('.'), 3) << run.CoreVersionText().toStdString();
    EXPECT_FALSE(run.CoreVersionText().contains("OSR"));
    EXPECT_NE(run.DbVersionText(), "?");
    EXPECT_NE(run.DbVersionText(), "0.0.0.0");

    ASSERT_TRUE(TickSampleFamilies());
    SetWater(1200.0);
    ASSERT_TRUE(run.RunSelectionCalculation());
    EXPECT_EQ(BoxTexts(), QStringList());
    const std::vector<SelectionRow> rows = run.Rows();
    ASSERT_FALSE(rows.empty());
    std::set<SelectionRowClass> classes;
    for (const SelectionRow& row : rows) {
        SCOPED_TRACE(row.DeviceName.toStdString());
        classes.insert(ClassOf(row));
        EXPECT_FALSE(row.FamilyName.isEmpty());
        EXPECT_GT(row.DeviceId, 0);
        // Flows in l/h as the user entered them: a maximum above the minimum, a 1:10 range
        // at most, and a range text only where the wanted flow is not met.
        EXPECT_GT(row.MinFlow, 0.0);
        EXPECT_GT(row.MaxFlow, row.MinFlow);
        EXPECT_LE(row.MaxFlow / row.MinFlow, 100.0);
        EXPECT_EQ(row.FlowRangeText.isEmpty(), CSelectionRun::MeetsWantedFlow(row.MaxFlow, 1200.0));
        // The core keeps devices within 30 % of the wanted flow (a range's end may round further).
        EXPECT_NEAR(row.MaxFlow, 1200.0, 1200.0 * 0.31);
        EXPECT_GT(row.PressureDrop, 0.0);
        EXPECT_NEAR(row.OperatingDensity, 1.0, 0.01);
    }
    EXPECT_EQ(classes, (std::set<SelectionRowClass>{SelectionRowClass::Usable, SelectionRowClass::UsableAfterCheck,
                                                    SelectionRowClass::NotUsable}));

    // The same flow in m3/h: the devices calculated for the medium (not those calibrated
    // for water in l/h) come back with their flows in m3/h.
    SetFixedText(Calculation().Flows[0].MaxFlow.UnitName, QStringLiteral("m3/h"));
    Calculation().Flows[0].MaxFlow.ConversionFactor = 1000.0;
    Calculation().Flows[0].MaxFlow.Value = 1.2;
    ComputeMediumNormValues(Calculation().Media[0], Calculation().Flows[0]);
    ASSERT_TRUE(run.RunSelectionCalculation());
    EXPECT_EQ(run.QMaxHeader(), "Q-Max [m3/h]");
    int same = 0;
    for (const SelectionRow& row : run.Rows()) {
        const auto inLitres =
            std::find_if(rows.begin(), rows.end(), [&](const SelectionRow& r) { return r.DeviceId == row.DeviceId; });
        if (inLitres == rows.end())
            continue;
        SCOPED_TRACE(row.DeviceName.toStdString());
        ++same;
        EXPECT_NEAR(row.MaxFlow, inLitres->MaxFlow / 1000.0, inLitres->MaxFlow / 1000.0 * 0.01);
        EXPECT_NEAR(row.MinFlow, inLitres->MinFlow / 1000.0, inLitres->MinFlow / 1000.0 * 0.01);
    }
    EXPECT_GT(same, 0);

    // The program removes the registration it made.
    run.DisconnectCore();
    EXPECT_TRUE(ServiceFiles().isEmpty()) << ServiceFiles().join(", ").toStdString();
}

} // namespace
