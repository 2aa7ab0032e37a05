// The Output limits page in the calibration program, with hartsim as the transmitter: the
// two switches as read, their status texts, what their function lets the user edit, and
// the one record a write-all sends per changed switch.

#include "HartComboBox.h"
#include "HartEdit.h"
#include "HartMultiLineEdit.h"
#include "N6PageFixture.h"
#include "Notifier.h"

namespace {

// The parameters each function opens, of B1 and of B2.
constexpr int kFlowParameters[2][3] = {{1172, 1209, 1176}, {1180, 1211, 1184}};
constexpr int kCounterParameters[2][2] = {{1122, 1126}, {1130, 1134}};
constexpr int kAlwaysReadOnly[2][4] = {{1170, 1174, 1120, 1124}, {1178, 1182, 1128, 1132}};

class N6PageOutputLimitsTest : public CN6PageFixture
{
protected:
    void SetUp() override
    {
        CN6PageFixture::SetUp();
        // B1 a flow limit, B2 a counter limit.
        SwitchValues(1, 1, 50.0f, 1000.0f);
        SwitchValues(2, 2, 60.0f, 2000.0f);
        simulator.SetPrimaryVariable(12.0f, 80.0f, 19);
        simulator.SetStoredValue(QStringLiteral("SV Value"), FloatBytes(1234.5f));
    }
    void SwitchValues(int row, char function, float flowLimit, float counterLimit)
    {
        simulator.SetStoredValue(QStringLiteral("Function"), QByteArray(1, function), row);
        simulator.SetStoredValue(QStringLiteral("Flow Limit Value"), FloatBytes(flowLimit), row);
        simulator.SetStoredValue(QStringLiteral("Flow Limit Unit"), QByteArray(1, 19), row);
        simulator.SetStoredValue(QStringLiteral("Hysteresis Value"), FloatBytes(2.0f), row);
        simulator.SetStoredValue(QStringLiteral("Counter Limit Value"), FloatBytes(counterLimit), row);
        simulator.SetStoredValue(QStringLiteral("Counter Limit Unit"), QByteArray(1, 41), row);
    }
    CHartEdit* Edit(int id) { return Control<CHartEdit>(id); }
    CHartComboBox* Combo(int id) { return Control<CHartComboBox>(id); }
    CHartMultiLineEdit* Status(int id) { return Control<CHartMultiLineEdit>(id); }
    bool Editable(int id)
    {
        return Child<QWidget>(m_page, id) && dynamic_cast<CHartControl*>(Child<QWidget>(m_page, id))->IsEditable();
    }
    // Which of the switch's parameters may be edited: flow's three, counter's two.
    void ExpectEditable(int k, bool flow, bool counter)
    {
        for (int id : kFlowParameters[k])
            EXPECT_EQ(Editable(id), flow) << id;
        for (int id : kCounterParameters[k])
            EXPECT_EQ(Editable(id), counter) << id;
        for (int id : kAlwaysReadOnly[k])
            EXPECT_FALSE(Editable(id)) << id;
    }
};

TEST_F(N6PageOutputLimitsTest, AReadShowsBothSwitchesWithTheirStatus)
{
    simulator.SetAdditionalStatus(2, 0x05);
    simulator.SetAdditionalStatus(3, 0x09);
    StartWithPage(0, N6_PAGE_OUTPUT_LIMITS, kOutputLimitsButton);
    EXPECT_EQ(Module()->GetPage(3), Module()->Page(N6_PAGE_OUTPUT_LIMITS));
    EXPECT_EQ(Module()->Page(N6_PAGE_OUTPUT_LIMITS)->GetPageName(QStringLiteral("en")),
              QStringLiteral("Ausgangsgrenzen"));
    ReadAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(Combo(1419)->currentText(), QStringLiteral("Durchflussgrenze"));
    EXPECT_EQ(Combo(1421)->currentText(), QStringLiteral("Zählergrenze"));
    const struct
    {
        int id;
        const char* text;
    } edits[] = {{1172, "50,0"}, {1180, "60,0"}, {1209, "2,0"},    {1122, "1000,0"}, {1130, "2000,0"},
                 {1170, "80,0"}, {1178, "80,0"}, {1120, "1234,5"}, {1128, "1234,5"}};
    for (const auto& edit : edits)
        EXPECT_EQ(Edit(edit.id)->text(), QString::fromUtf8(edit.text)) << edit.id;
    EXPECT_EQ(Combo(1176)->currentText(), QStringLiteral("m³/h"));
    EXPECT_EQ(Combo(1134)->currentText(), QStringLiteral("l"));
    ExpectEditable(0, true, false);
    ExpectEditable(1, false, true);
    // Each switch's status where its function shows it, one line per bit set.
    EXPECT_EQ(Status(1174)->GetCurrentText(),
              QStringLiteral("Grenzwert B1 aktiv\r\nB1: Durchfluss unter der Grenze\r\n"));
    EXPECT_EQ(Status(1124)->GetCurrentText(), QString());
    EXPECT_EQ(Status(1132)->GetCurrentText(),
              QStringLiteral("Grenzwert B2 aktiv\r\nB2: Zählerstand über der Grenze\r\n"));
    EXPECT_EQ(Status(1182)->GetCurrentText(), QString());
    EXPECT_EQ(Status(1174)->blockCount(), 3); // two lines and the empty one after the last line end
    SaveScreenshot(QStringLiteral("n6-output-limits"), Module()->Page(N6_PAGE_OUTPUT_LIMITS));

    // B1 now a counter limit: its status goes to the counter, and the flow's shows none of
    // what was true under the function before.
    simulator.SetStoredValue(QStringLiteral("Function"), QByteArray(1, 2), 1);
    ReadAll();
    EXPECT_EQ(Status(1124)->GetCurrentText(),
              QStringLiteral("Grenzwert B1 aktiv\r\nB1: Durchfluss unter der Grenze\r\n"));
    EXPECT_EQ(Status(1174)->GetCurrentText(), QString());
    ExpectEditable(0, false, true);
    // No bit set: the chosen edit is emptied.
    simulator.SetAdditionalStatus(2, 0);
    ReadAll();
    EXPECT_EQ(Status(1124)->GetCurrentText(), QString());
    EXPECT_EQ(Status(1174)->GetCurrentText(), QString());
}

TEST_F(N6PageOutputLimitsTest, AFailedReadShowsNoOldStatus)
{
    simulator.SetAdditionalStatus(2, 0x05);
    StartWithPage(0, N6_PAGE_OUTPUT_LIMITS, kOutputLimitsButton);
    ReadAll();
    ASSERT_FALSE(Status(1174)->GetCurrentText().isEmpty());
    simulator.SetResponseCode(32);
    ReadAll();
    simulator.SetResponseCode(0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Kommunikationsfehler"));
    EXPECT_EQ(Status(1174)->GetCurrentText(), QString());
    EXPECT_EQ(Edit(1172)->GetState(), HART_STATE_ERROR);
    EXPECT_TRUE(Edit(1172)->GetStateText().startsWith(QStringLiteral("Fehler beim Lesen: <b>")));
    // The function as it stood still decides: B1's flow limit may be changed.
    TypeInto(Edit(1209), QStringLiteral("3,5"));
    EXPECT_EQ(Edit(1209)->GetState(), HART_STATE_CHANGED);
    SaveScreenshot(QStringLiteral("n6-output-limits-states"), Module()->Page(N6_PAGE_OUTPUT_LIMITS));
}

TEST_F(N6PageOutputLimitsTest, TheFunctionDecidesWhatIsEditedAndSent)
{
    StartWithPage(0, N6_PAGE_OUTPUT_LIMITS, kOutputLimitsButton);
    ReadAll();
    TypeInto(Edit(1172), QStringLiteral("12,5"));
    PickInList(Combo(1419), QStringLiteral("Zählergrenze"));
    ExpectEditable(0, false, true);
    TypeInto(Edit(1122), QStringLiteral("2500"));

    // The flow limit typed before is no change of its own any more (though it still differs
    // from the device's).
    std::vector<CHartCommand*> queue;
    Module()->Page(N6_PAGE_OUTPUT_LIMITS)->PrepareWrite(&queue);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(Edit(1122)->GetState(), HART_STATE_CHANGED);

    const qsizetype before = HartLog().size();
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(SentSince(before, 154), 1);
    // But it goes out with the switch's record.
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Function"), 1), QByteArray(1, 2));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Flow Limit Value"), 1), FloatBytes(12.5f));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Counter Limit Value"), 1), FloatBytes(2500.0f));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Counter Limit Value"), 2), FloatBytes(2000.0f));

    // Not assigned: nothing of the switch may be edited.
    PickInList(Combo(1419), QStringLiteral("nicht belegt"));
    ExpectEditable(0, false, false);
}

TEST_F(N6PageOutputLimitsTest, AChangeOfB2AloneSendsB2sRecord)
{
    StartWithPage(0, N6_PAGE_OUTPUT_LIMITS, kOutputLimitsButton);
    ReadAll();
    TypeInto(Edit(1130), QStringLiteral("3000"));
    const qsizetype before = HartLog().size();
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(SentSince(before, 154), 1);
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Counter Limit Value"), 2), FloatBytes(3000.0f));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Counter Limit Value"), 1), FloatBytes(1000.0f));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Flow Limit Value"), 2), FloatBytes(60.0f));
}

TEST_F(N6PageOutputLimitsTest, BelowTheWriteLevelNothingOpens)
{
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        if (level > 0)
            Restart();
        InstallDescriptions(
            {{QStringLiteral("<command id=\"154\" description=\"Write Limit Switch\" minaccesslevel=\"0\">"),
              QStringLiteral("<command id=\"154\" description=\"Write Limit Switch\" minaccesslevel=\"1\">")}});
        StartWithPage(level, N6_PAGE_OUTPUT_LIMITS, kOutputLimitsButton);
        ReadAll();
        ExpectEditable(0, level >= 1, false);
        ExpectEditable(1, false, level >= 1);
        EXPECT_EQ(Editable(1419), level >= 1);
        EXPECT_EQ(Editable(1421), level >= 1);
    }
}

} // namespace
