// What the technician did not change reaches the device as the device sent it, against
// hartsim on COM 1 with its record of requests read back: bits no control shows, values
// shown rounded, and values typed back to what was read.

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "HartComboBox.h"
#include "HartEdit.h"
#include "N6PageFixture.h"

namespace {

constexpr int kFactoryButton = 130;

class N6UnchangedValuesTest : public CN6PageFixture
{
protected:
    // Lists only the received commands that are in kChangingCommands, in the order the simulator
    // recorded them, so requests outside that set do not count as writes.
    std::vector<int> Writes() const { return simulator.ReceivedCommands(kChangingCommands); }
    // The requests of the command the device received since the last clear.
    std::vector<QByteArray> Requests(int command) const
    {
        // Collects the data of every recorded request with this command number, oldest first; it
        // is empty when the command was not received since the last ClearReceived.
        std::vector<QByteArray> data;
        for (const CHartSimulator::Received& request : simulator.ReceivedRequests()) {
            if (request.command == command)
                data.push_back(request.data);
        }
        return data;
    }
    // The bytes a request field of the command held in the request.
    QByteArray Field(int command, const QByteArray& request, const QString& name)
    {
        // The driver's description of the command lays out its fields in order; if GetCommand
        // fails the expectation fails and the empty description falls through to ADD_FAILURE
        // below.
        CHartCommand description;
        EXPECT_TRUE(Module()->driver->GetCommand(command, description)) << command;
        int offset = 0;
        for (const CHartField& field : description.fields) {
            // Fields that are not in the request take no bytes of it, so they must not move the
            // offset.
            if (!field.inRequest)
                continue;
            // Example: request fields of 1 and 4 bytes put the second one at offset 1, so mid(1,
            // 4) yields its four bytes.
            if (field.name == name)
                return request.mid(offset, field.size);
            offset += field.size;
        }
        // An unknown name fails the test here and returns an empty array, so the caller's
        // comparison fails too.
        ADD_FAILURE() << command << " has no request field " << name.toStdString();
        return {};
    }
    // The cast lets values above 0x7F, such as 0xF3, fit into a one-byte array.
    static QByteArray Byte(int value) { return QByteArray(1, static_cast<char>(value)); }
    // Picks another entry of the list than the one shown.
    static void PickAnother(QComboBox* list)
    {
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->count(), 2);
        // Index 1 is taken unless it is already shown, so a box showing nothing (index -1) also
        // gets index 1.
        PickInList(list, list->itemText(list->currentIndex() == 1 ? 0 : 1));
    }
};

TEST_F(N6UnchangedValuesTest, BitsNoControlShowsGoBackAsRead)
{
    // One bit box changed each time; the bits the page does not show are the device's.
    const struct
    {
        int level;
        N6PageRole role;
        int pageButton;
        const char* field;
        int stored;
        int box;
        int command;
        int sent;
    } cases[] = {
        // Density reference (bit 4) on a device holding bit 3.
        {1, N6_PAGE_LINEARIZATION, kLinearizationButton, "Flags", 0x08, 1146, 145, 0x18},
        // Magnetic field (bit 1) as administrator, on a device holding 0xF3.
        {2, N6_PAGE_FACTORY, kFactoryButton, "Flag", 0xF3, 1262, 155, 0xF1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The first case runs on the fixture's own start; each later case restarts so that it
        // begins from a fresh device and page.
        if (&c != cases)
            Restart();
        simulator.SetStoredValue(QLatin1String(c.field), Byte(c.stored));
        simulator.SetStoredValue(QStringLiteral("Table Index"), Byte(1));
        // Values with more digits than the page shows, so a write rebuilt from the screen text
        // would differ from these bytes.
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), FloatBytes(123.456789f));
        simulator.SetStoredValue(QStringLiteral("Temperature Compensation Coefficient"), FloatBytes(0.00123456f));
        ASSERT_NO_FATAL_FAILURE(StartWithPage(c.level, c.role, c.pageButton));
        ReadAll();
        // Reading must raise no message box, or the later checks would test a failed read.
        ASSERT_TRUE(TakeBoxTexts().empty());
        PickAnother(Control<QComboBox>(c.box));
        // Clearing here leaves only the requests that WriteAll sends.
        simulator.ClearReceived();
        WriteAll();
        EXPECT_TRUE(TakeBoxTexts().empty());
        // Changing one bit box must make exactly one changing command go out.
        EXPECT_EQ(Writes(), std::vector<int>{c.command});
        const std::vector<QByteArray> sent = Requests(c.command);
        ASSERT_EQ(sent.size(), 1u);
        // The page's bit is toggled and the rest kept: 0x08 with bit 4 set gives 0x18, and 0xF3
        // with bit 1 cleared gives 0xF1.
        EXPECT_EQ(Field(c.command, sent[0], QLatin1String(c.field)), Byte(c.sent));
        // The other fields of the same record must go out with the exact bytes the device sent,
        // not with the rounded text.
        if (c.command == 145) {
            EXPECT_EQ(Field(145, sent[0], QStringLiteral("Table Index")), Byte(1));
            EXPECT_EQ(Field(145, sent[0], QStringLiteral("FS Calibration Value")), FloatBytes(123.456789f));
        } else {
            EXPECT_EQ(Field(155, sent[0], QStringLiteral("Temperature Compensation Coefficient")),
                      FloatBytes(0.00123456f));
        }
    }
}

TEST_F(N6UnchangedValuesTest, UntouchedLimitsGoOutWithTheirOwnBytes)
{
    // B1 a flow limit of many digits and a hysteresis the screen shows as 0.
    simulator.SetStoredValue(QStringLiteral("Function"), Byte(1), 1);
    // The third argument stores the value for entry 1, the record the comment calls B1.
    simulator.SetStoredValue(QStringLiteral("Flow Limit Value"), FloatBytes(0.00123456f), 1);
    simulator.SetStoredValue(QStringLiteral("Flow Limit Unit"), Byte(19), 1);
    simulator.SetStoredValue(QStringLiteral("Hysteresis Value"), FloatBytes(4e-07f), 1);
    simulator.SetStoredValue(QStringLiteral("Counter Limit Value"), FloatBytes(1000.0f), 1);
    simulator.SetStoredValue(QStringLiteral("Counter Limit Unit"), Byte(41), 1);
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_OUTPUT_LIMITS, kOutputLimitsButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    // Shown rounded to six decimals with a comma; sending this text back would give 0.001235f, not
    // 0.00123456f.
    ASSERT_EQ(Control<QLineEdit>(1172)->text(), QStringLiteral("0,001235"));
    // 4e-07 is shown as 0,0, so the screen text alone would send zero.
    ASSERT_EQ(Control<QLineEdit>(1209)->text(), QStringLiteral("0,0"));

    // The relay becomes a counter limit of 500.
    PickInList(Control<QComboBox>(1419), QStringLiteral("Zählergrenze"));
    // Only the function and the counter limit value are touched; every other field of the record
    // must still come back as read.
    TypeInto(Control<QLineEdit>(1122), QStringLiteral("500"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{154});
    const std::vector<QByteArray> sent = Requests(154);
    ASSERT_EQ(sent.size(), 1u);
    // The record index goes out as 1, the entry the values were stored under.
    EXPECT_EQ(Field(154, sent[0], QStringLiteral("Limit Switch")), Byte(1));
    // Picking the counter limit entry changes the function code from the stored 1 to 2.
    EXPECT_EQ(Field(154, sent[0], QStringLiteral("Function")), Byte(2));
    // Untouched flow limit and hysteresis go out with their own float bytes despite what the
    // screen shows.
    EXPECT_EQ(Field(154, sent[0], QStringLiteral("Flow Limit Value")), FloatBytes(0.00123456f));
    EXPECT_EQ(Field(154, sent[0], QStringLiteral("Hysteresis Value")), FloatBytes(4e-07f));
    EXPECT_EQ(Field(154, sent[0], QStringLiteral("Flow Limit Unit")), Byte(19));
    EXPECT_EQ(Field(154, sent[0], QStringLiteral("Counter Limit Value")), FloatBytes(500.0f));
    EXPECT_EQ(Field(154, sent[0], QStringLiteral("Counter Limit Unit")), Byte(41));
}

TEST_F(N6UnchangedValuesTest, ACutOffButtonSendsTheThresholdsItDidNotChangeAsRead)
{
    simulator.SetStoredValue(QStringLiteral("LFC"), Byte(0));
    simulator.SetStoredValue(QStringLiteral("LFC On Percent"), FloatBytes(2.3456789f));
    simulator.SetStoredValue(QStringLiteral("LFC Off Percent"), FloatBytes(1e-07f));
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    // The on threshold is shown rounded to 2,345679, and 1e-07 would show as zero.
    ASSERT_EQ(Control<QLineEdit>(1298)->text(), QStringLiteral("2,345679"));
    simulator.ClearReceived();
    // Clicking the cut-off button sends command 135 by itself, without WriteAll.
    Click(Control<QAbstractButton>(1297));
    EXPECT_TRUE(TakeBoxTexts().empty());
    const std::vector<QByteArray> sent = Requests(135);
    ASSERT_EQ(sent.size(), 1u);
    // The whole request is checked: byte 1 switches the cut-off on, followed by both thresholds
    // exactly as stored.
    EXPECT_EQ(sent[0], Byte(1) + FloatBytes(2.3456789f) + FloatBytes(1e-07f));
}

TEST_F(N6UnchangedValuesTest, AHeldBackEditTypedBackToItsReadValueSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_LINEARIZATION, kLinearizationButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    // 1213 + 1 addresses the edit after 1213; its read text is kept to type back later.
    auto* current = Control<QLineEdit>(1213 + 1);
    const QString read = current->text();
    // A current below 4 mA cannot go out: the table stays back.
    TypeInto(current, QStringLiteral("+3"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    ASSERT_EQ(TakeBoxTexts().size(), 1u);

    // Typing back the exact text that was read ends the change, so the next write finds nothing to
    // send and says so.
    TypeInto(current, read);
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Da keine Änderungen gefunden wurden,\nwerden auch keine "
                                                       "Daten an das Gerät geschickt."});
    // After the held-back value is gone this box is in its normal state again, not marked as held
    // back.
    EXPECT_EQ(Control<CHartComboBox>(1188)->GetState(), HART_STATE_NORMAL);
}

TEST_F(N6UnchangedValuesTest, ANumberTypedInAnotherFormOfTheValueReadIsNoChange)
{
    simulator.SetStoredValue(QStringLiteral("PV Damping Value"), FloatBytes(2.0f));
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    auto* damping = Control<QLineEdit>(1399);
    ASSERT_EQ(damping->text(), QStringLiteral("2,0"));
    // Each form parses to the value 2.0 that was read, so none of them counts as a change.
    for (const char* same : {"2", "2,00", "+2"}) {
        SCOPED_TRACE(same);
        TypeInto(damping, QLatin1String(same));
        // The edit stays in its normal state, not marked as changed or erroneous.
        EXPECT_EQ(Control<CHartEdit>(1399)->GetState(), HART_STATE_NORMAL);
        simulator.ClearReceived();
        WriteAll();
        EXPECT_TRUE(Writes().empty());
        // The one box is the message that nothing was sent; no command goes out.
        EXPECT_EQ(TakeBoxTexts().size(), 1u);
    }
}

// A read cancelled after its first records: the records it never ran stand for nothing the
// device holds. Never read before, their controls show nothing and no write is built on them;
// read before (and made anew by a search of the same device), they keep that read.
TEST_F(N6UnchangedValuesTest, ARecordACutShortReadDidNotRunIsNoBaseOfAWrite)
{
    // The never-read pass runs on the fixture's start; the read-before pass restarts first.
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "read before" : "never read");
        if (readBefore)
            Restart();
        simulator.SetStoredValue(QStringLiteral("Flags"), Byte(8));
        simulator.SetStoredValue(QStringLiteral("Table Index"), Byte(1));
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), FloatBytes(100.0f));
        simulator.SetStoredValue(QStringLiteral("LFC"), Byte(0));
        simulator.SetStoredValue(QStringLiteral("LFC On Percent"), FloatBytes(1.5f));
        simulator.SetStoredValue(QStringLiteral("LFC Off Percent"), FloatBytes(0.75f));
        ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_LINEARIZATION, kLinearizationButton));
        if (readBefore) {
            ReadAll();
            ASSERT_TRUE(TakeBoxTexts().empty());
            // A new search of the same device makes the pages anew while they keep the values of
            // the earlier read.
            ClickToolBar(CPageTransmitter::ID_HART_INIT);
            ASSERT_TRUE(TakeBoxTexts().empty());
        }
        simulator.ClearReceived();
        {
            // CWhenDone presses Cancel during the read; cancel.done confirms that the press
            // happened before ReadAll returned.
            CWhenDone cancel(3, PressCancel);
            ReadAll();
            ASSERT_TRUE(cancel.done);
        }
        const std::vector<int> asked = simulator.ReceivedCommands();
        // Commands 134 and 144 are the records the cancelled read never asked for.
        for (int command : {134, 144})
            ASSERT_EQ(std::count(asked.begin(), asked.end(), command), 0) << command;
        const std::vector<std::string> boxes = TakeBoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        // The single box names the commands that were not run, as unread.
        EXPECT_NE(boxes[0].find(" wurden nicht ausgeführt: ihre Werte sind nicht gelesen."), std::string::npos)
            << boxes[0];

        CN6Page* outputValues = Module()->Page(N6_PAGE_OUTPUT_VALUES);
        const struct
        {
            CN6Page* page;
            int id;
            const char* before;
        } shown[] = {{&CurrentPage(), 1335, "100,0"},
                     {outputValues, 1335, "100,0"},
                     {outputValues, 1298, "1,5"},
                     {outputValues, 1295, "0,75"}};
        // Every edit fed by an unread record is in the error state; its text and HasReadValue show
        // an earlier read only when there was one.
        for (const auto& field : shown) {
            auto* edit = Child<CHartEdit>(field.page, field.id);
            EXPECT_EQ(edit->text(), readBefore ? QLatin1String(field.before) : QLatin1String("")) << field.id;
            EXPECT_EQ(edit->HasReadValue(), readBefore) << field.id;
            EXPECT_EQ(edit->GetState(), HART_STATE_ERROR) << field.id;
        }
        auto* medium = Control<CHartComboBox>(1287);
        // The fluid box has a selection only when an earlier read gave it one.
        EXPECT_EQ(medium->currentIndex() >= 0, readBefore);
        SaveScreenshot(readBefore ? QStringLiteral("n6-linearization-read-cut-short-after-a-read")
                                  : QStringLiteral("n6-linearization-read-cut-short"),
                       &CurrentPage());

        // Only the fluid changed: its record goes out with the device's own bytes, or not at all.
        PickAnother(medium);
        simulator.ClearReceived();
        WriteAll();
        std::vector<QByteArray> sent = Requests(145);
        if (readBefore) {
            EXPECT_TRUE(TakeBoxTexts().empty());
            ASSERT_EQ(sent.size(), 1u);
            // Only the fluid bit changes the read flags: 8 becomes 9, while the other fields keep
            // the earlier read's bytes.
            EXPECT_EQ(Field(145, sent[0], QStringLiteral("Flags")), Byte(9));
            EXPECT_EQ(Field(145, sent[0], QStringLiteral("Table Index")), Byte(1));
            EXPECT_EQ(Field(145, sent[0], QStringLiteral("FS Calibration Value")), FloatBytes(100.0f));
        } else {
            // Without a read there is no base for the record: nothing is written, a box reports
            // it, and the simulator's stored flags stay 8.
            EXPECT_TRUE(Writes().empty());
            const std::vector<std::string> held = TakeBoxTexts();
            ASSERT_EQ(held.size(), 1u);
            EXPECT_NE(held[0].find("Nicht gelesen"), std::string::npos) << held[0];
            EXPECT_EQ(simulator.StoredValue(QStringLiteral("Flags")), Byte(8));
        }

        // The cut-off switched on sends the thresholds the device holds, or nothing.
        ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES);
        simulator.ClearReceived();
        // The same cut-off button as before, now on a page whose thresholds come from an unread
        // record.
        Click(Child<QAbstractButton>(outputValues, 1297));
        sent = Requests(135);
        if (readBefore) {
            ASSERT_EQ(sent.size(), 1u);
            // The thresholds sent are the ones from the earlier read, 1.5 and 0.75.
            EXPECT_EQ(sent[0], Byte(1) + FloatBytes(1.5f) + FloatBytes(0.75f));
        } else {
            EXPECT_TRUE(sent.empty());
            const std::vector<std::string> held = TakeBoxTexts();
            ASSERT_EQ(held.size(), 1u);
            EXPECT_NE(held[0].find("Nicht gelesen"), std::string::npos) << held[0];
            // The refused switch is undone, so the button does not show the cut-off as on.
            EXPECT_FALSE(Child<QAbstractButton>(outputValues, 1297)->isChecked());
        }
        // In both passes the device keeps its thresholds: either they were not sent, or they were
        // sent unchanged.
        EXPECT_EQ(StoredFloat(QStringLiteral("LFC On Percent")), 1.5f);
        EXPECT_EQ(StoredFloat(QStringLiteral("LFC Off Percent")), 0.75f);
    }
}

// A write cancelled after its first record: what it never sent is counted as not sent, not as
// refused, and goes out with the next write; what it sent does not go out again.
TEST_F(N6UnchangedValuesTest, AChangeACutShortWriteDidNotSendGoesOutWithTheNext)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_LINEARIZATION, kLinearizationButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    PickAnother(Control<QComboBox>(1287));
    // Three changes on three pages: the fluid, damping 3,5 and the text typed on the process
    // conditions page.
    TypeInto(Child<QLineEdit>(ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES), 1399), QStringLiteral("3,5"));
    TypeInto(Child<QLineEdit>(ShowPage<CN6Page>(N6_PAGE_PROCESS_CONDITIONS), 1290), QStringLiteral("PRUEFSTAND 3"));
    simulator.ClearReceived();
    {
        // Cancel is pressed after the first record, so only one of the three changing commands
        // goes out.
        CWhenDone cancel(1, PressCancel);
        WriteAll();
        ASSERT_TRUE(cancel.done);
    }
    const std::vector<int> first = Writes();
    ASSERT_EQ(first.size(), 1u) << testing::PrintToString(first);
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // The summary counts the two unsent commands as not sent, not as ones that returned an error
    // code.
    EXPECT_NE(boxes[0].find("Von 3 HART-Befehlen haben 0 einen Fehlercode zurückgeliefert, 2 wurden nicht geschickt"),
              std::string::npos)
        << boxes[0];

    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    std::vector<int> all = Writes();
    ASSERT_EQ(all.size(), 2u);
    // The command already sent is not repeated; the second write carries only the two left over.
    EXPECT_EQ(std::count(all.begin(), all.end(), first[0]), 0);
    all.push_back(first[0]);
    std::sort(all.begin(), all.end());
    // Together the two writes sent each of the three changed commands exactly once.
    EXPECT_EQ(all, (std::vector<int>{17, 34, 145}));
    // The damping typed as 3,5 reached the device as 3.5.
    EXPECT_EQ(StoredFloat(QStringLiteral("PV Damping Value")), 3.5f);
}

TEST_F(N6UnchangedValuesTest, BoxesOfADeviceNotReadShowNothingChosen)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_PROCESS_CONDITIONS, kProcessConditionsButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    // Flow type, aggregates, pressure and density reference, flow reference: each has an
    // entry of code 0, which a device of zeros reads.
    const int boxes[] = {1188, 1287, 1347, 1312, 1146, 1186};
    // Each of these boxes has an entry for code 0, so after reading a device of zeros each shows a
    // selection.
    for (int id : boxes)
        ASSERT_GE(Control<QComboBox>(id)->currentIndex(), 0) << id;

    // Another device answers at the same place; nothing of it is read yet.
    const std::uint8_t other[3] = {0x0A, 0x0B, 0x0C};
    // A changed identity at the same address makes the next search find a device other than the
    // one read.
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, other);
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    // Any boxes the search raises are discarded; only the state of the controls is checked.
    TakeBoxTexts();
    SaveScreenshot(QStringLiteral("n6-process-conditions-not-read"), &CurrentPage());
    for (int id : boxes) {
        // The boxes show nothing chosen but stay in the normal state, not the error state.
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), -1) << id;
        EXPECT_EQ(Control<CHartComboBox>(id)->GetState(), HART_STATE_NORMAL) << id;
    }
    auto* linearization = Module()->Page(N6_PAGE_LINEARIZATION);
    // The linearization page is cleared in the same way, including its box 1339.
    for (int id : {1188, 1287, 1347, 1312, 1146, 1186, 1339})
        EXPECT_EQ(Child<QComboBox>(linearization, id)->currentIndex(), -1) << id;
}

} // namespace
