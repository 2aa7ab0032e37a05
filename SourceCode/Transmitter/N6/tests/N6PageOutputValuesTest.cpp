// The Output values page in the calibration program, with hartsim as the transmitter: what
// a read shows, what the cut-off and counter buttons send at once, what a write-all sends,
// the values that follow the poll, and the buttons held back below a command's level.

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include "HartCheckButton.h"
#include "HartComboBox.h"
#include "HartEdit.h"
#include "N6PageFixture.h"
#include "Notifier.h"

namespace {

class N6PageOutputValuesTest : public CN6PageFixture
{
protected:
    void SetUp() override
    {
        CN6PageFixture::SetUp();
        DeviceValues(1);
    }
    void DeviceValues(char cutOff)
    {
        simulator.SetStoredValue(QStringLiteral("LFC"), QByteArray(1, cutOff));
        simulator.SetStoredValue(QStringLiteral("LFC On Percent"), FloatBytes(2.5f));
        simulator.SetStoredValue(QStringLiteral("LFC Off Percent"), FloatBytes(1.5f));
        simulator.SetStoredValue(QStringLiteral("PV Lower Range Value"), FloatBytes(0.0f));
        simulator.SetStoredValue(QStringLiteral("PV Upper Range Value"), FloatBytes(160.0f));
        simulator.SetStoredValue(QStringLiteral("PV Lower Sensor Limit"), FloatBytes(4.0f));
        simulator.SetStoredValue(QStringLiteral("PV Upper Sensor Limit"), FloatBytes(200.0f));
        simulator.SetStoredValue(QStringLiteral("PV Damping Value"), FloatBytes(0.5f));
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), FloatBytes(250.0f));
        simulator.SetStoredValue(QStringLiteral("Calibration Flow Unit Code"), QByteArray(1, 19));
        simulator.SetStoredValue(QStringLiteral("SV Unit Code"), QByteArray(1, 41));
        simulator.SetStoredValue(QStringLiteral("SV Value"), FloatBytes(1234.5f));
        simulator.SetPrimaryVariable(12.0f, 80.0f, 19);
    }
    CHartCheckButton* On() { return Control<CHartCheckButton>(1297); }
    CHartCheckButton* Off() { return Control<CHartCheckButton>(1294); }
    CHartEdit* Edit(int id) { return Control<CHartEdit>(id); }
    CHartComboBox* Combo(int id) { return Control<CHartComboBox>(id); }
    QPushButton* Button(int id) { return Control<QPushButton>(id); }
};

TEST_F(N6PageOutputValuesTest, AReadFillsThePageAndTheCutOffButtons)
{
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    EXPECT_EQ(Module()->GetPage(2), Module()->Page(N6_PAGE_OUTPUT_VALUES));
    EXPECT_EQ(Module()->Page(N6_PAGE_OUTPUT_VALUES)->GetPageName(QStringLiteral("en")),
              QStringLiteral("Ausgangsgrößen"));
    // Nothing read yet: the unchecked cut-off buttons are no reason to write.
    const qsizetype before = HartLog().size();
    WriteAll();
    // (Other pages, such as a linearisation table never read, may still write; the device gets
    // its values back before they are read.)
    EXPECT_EQ(SentSince(before, 135), 0);
    m_notifier.boxes.clear();
    DeviceValues(1);

    ReadAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    const struct
    {
        int id;
        const char* text;
    } edits[] = {{1335, "250,0"}, {1260, "0,0"}, {1378, "4,0"}, {1155, "200,0"}, {1426, "160,0"},
                 {1330, "80,0"},  {1298, "2,5"}, {1295, "1,5"}, {1399, "0,5"},   {1119, "1234,5"}};
    for (const auto& edit : edits) {
        EXPECT_EQ(Edit(edit.id)->text(), QLatin1String(edit.text)) << edit.id;
        EXPECT_EQ(Edit(edit.id)->GetState(), HART_STATE_NORMAL) << edit.id;
    }
    for (int id : {1337, 1257, 1332})
        EXPECT_EQ(Combo(id)->GetCurrentText(), QStringLiteral("19")) << id;
    EXPECT_EQ(Combo(1140)->currentText(), QStringLiteral("l"));
    EXPECT_TRUE(On()->isChecked());
    EXPECT_FALSE(Off()->isChecked());
    // The range and calibration are only shown; what a write-all sends may be edited.
    for (int id : {1335, 1260, 1378, 1155, 1426, 1330, 1119})
        EXPECT_TRUE(Edit(id)->isReadOnly()) << id;
    EXPECT_FALSE(Combo(1337)->isEnabled());
    EXPECT_FALSE(Combo(1257)->isEnabled());
    for (int id : {1298, 1295, 1399})
        EXPECT_FALSE(Edit(id)->isReadOnly()) << id;
    EXPECT_TRUE(Combo(1332)->isEnabled());
    EXPECT_TRUE(Combo(1140)->isEnabled());
    SaveScreenshot(QStringLiteral("n6-output-values"), Module()->Page(N6_PAGE_OUTPUT_VALUES));

    const struct
    {
        char value;
        bool on;
        bool off;
    } cutOffs[] = {{0, false, true}, {1, true, false}, {2, false, false}};
    for (const auto& cutOff : cutOffs) {
        simulator.SetStoredValue(QStringLiteral("LFC"), QByteArray(1, cutOff.value));
        ReadAll();
        EXPECT_EQ(On()->isChecked(), cutOff.on) << int(cutOff.value);
        EXPECT_EQ(Off()->isChecked(), cutOff.off) << int(cutOff.value);
    }
}

TEST_F(N6PageOutputValuesTest, TheCutOffButtonsSendTheThresholdsAsTyped)
{
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    ReadAll();
    Click(Off());
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(simulator.LastRequestData(), QByteArray(1, 0) + FloatBytes(2.5f) + FloatBytes(1.5f));
    EXPECT_TRUE(Off()->isChecked());
    EXPECT_FALSE(On()->isChecked());
    // The device took it: "Aus" is what it holds, and no change a write-all sends again.
    const qsizetype before = HartLog().size();
    WriteAll();
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Da keine Änderungen gefunden wurden,\nwerden auch keine "
                                                       "Daten an das Gerät geschickt."});
    EXPECT_EQ(SentSince(before, 135), 0);
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("LFC")), QByteArray(1, 0));
    EXPECT_TRUE(Off()->isChecked());

    TypeInto(Edit(1298), QStringLiteral("3,75"));
    Click(On());
    EXPECT_EQ(simulator.LastRequestData(), QByteArray(1, 1) + FloatBytes(3.75f) + FloatBytes(1.5f));
    EXPECT_TRUE(On()->isChecked());
}

TEST_F(N6PageOutputValuesTest, OnStaysPressedOnlyWhenTheDeviceTookIt)
{
    DeviceValues(0);
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    ReadAll();
    ASSERT_TRUE(Off()->isChecked());
    // A threshold the screen's format refuses: nothing sent, "Aus" still pressed.
    TypeInto(Edit(1298), QStringLiteral("19.95"));
    simulator.ClearReceived();
    Click(On());
    EXPECT_TRUE(simulator.ReceivedCommands({135}).empty());
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_FALSE(On()->isChecked());
    EXPECT_TRUE(Off()->isChecked());
    // The device refuses it: the same.
    TypeInto(Edit(1298), QStringLiteral("3,0"));
    simulator.SetResponseCodeOf(135, 3);
    Click(On());
    simulator.SetResponseCodeOf(135, 0);
    EXPECT_EQ(simulator.ReceivedCommands({135}).size(), 1u);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_FALSE(On()->isChecked());
    EXPECT_TRUE(Off()->isChecked());
    // Taken, it stays.
    Click(On());
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_TRUE(On()->isChecked());
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("LFC")), QByteArray(1, 1));
}

TEST_F(N6PageOutputValuesTest, TheCounterButtonsDriveTheCounterAtOnce)
{
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    const qsizetype before = HartLog().size();
    Click(Button(1138));
    EXPECT_EQ(simulator.LastRequestData(), QByteArray(1, 1));
    EXPECT_TRUE(Button(1138)->isChecked());
    Click(Button(1139));
    EXPECT_EQ(simulator.LastRequestData(), QByteArray(1, 0));
    EXPECT_TRUE(Button(1139)->isChecked());
    EXPECT_FALSE(Button(1138)->isChecked());
    Click(Button(1137));
    EXPECT_EQ(simulator.LastRequestData(), QByteArray());
    EXPECT_EQ(SentSince(before, 136), 2);
    EXPECT_EQ(SentSince(before, 137), 1);
    EXPECT_TRUE(m_notifier.boxes.empty());

    // The device refuses: the command's error in a box, and the counter shows what it was.
    simulator.SetResponseCode(7);
    Click(Button(1138));
    simulator.SetResponseCode(0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(
        m_notifier.boxes[0].text.startsWith(QStringLiteral("Der Befehl hat folgenden Fehler zurückgeliefert:\n")));
    EXPECT_GT(m_notifier.boxes[0].text.size(),
              QStringLiteral("Der Befehl hat folgenden Fehler zurückgeliefert:\n").size());
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_FALSE(Button(1138)->isChecked());
    EXPECT_TRUE(Button(1139)->isChecked());
}

TEST_F(N6PageOutputValuesTest, StartAndStopShowOnlyWhatTheDeviceTook)
{
    // No device answers yet: a click sends nothing and leaves nothing pressed.
    ASSERT_NO_FATAL_FAILURE(StartWithSilentDevice(0));
    auto* page = ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES);
    ASSERT_NE(page, nullptr);
    m_page = page;
    Click(Button(1138));
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_FALSE(Button(1138)->isChecked());
    EXPECT_FALSE(Button(1139)->isChecked());

    simulator.SetFaults({});
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    ASSERT_NE(Module()->driver, nullptr);
    TakeBoxTexts();
    Click(Button(1138));
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_TRUE(Button(1138)->isChecked());
    // Refused while counting: still counting.
    simulator.SetResponseCodeOf(136, 7);
    Click(Button(1139));
    simulator.SetResponseCodeOf(136, 0);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_TRUE(Button(1138)->isChecked());
    EXPECT_FALSE(Button(1139)->isChecked());

    // Another device: whether it counts is not known.
    const std::uint8_t other[3] = {0x0A, 0x0B, 0x0C};
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, other);
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    TakeBoxTexts();
    EXPECT_FALSE(Button(1138)->isChecked());
    EXPECT_FALSE(Button(1139)->isChecked());
}

TEST_F(N6PageOutputValuesTest, AChangedCounterUnitAloneSendsOneUnitRecord)
{
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    ReadAll();
    PickInList(Combo(1140), QStringLiteral("US gal"));
    EXPECT_EQ(Combo(1140)->GetState(), HART_STATE_CHANGED);
    const qsizetype before = HartLog().size();
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    for (int command : {34, 44, 135})
        EXPECT_EQ(SentSince(before, command), 0) << command;
    EXPECT_EQ(SentSince(before, 53), 1);
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Variable Code")), QByteArray(1, 1));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("SV Unit Code")), QByteArray(1, 40));
    // Read back after the write: the unit the device now has, unchanged.
    EXPECT_EQ(Combo(1140)->currentText(), QStringLiteral("US gal"));
    EXPECT_EQ(Combo(1140)->GetState(), HART_STATE_NORMAL);
}

TEST_F(N6PageOutputValuesTest, FlowAndCounterFollowThePollAsReadValues)
{
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    CHartEdit* flow = Edit(1330);
    CHartEdit* counter = Edit(1119);
    const struct
    {
        float flow;
        float counter;
        const char* flowText;
        const char* counterText;
    } polls[] = {{42.5f, 425.0f, "42,5", "425,0"}, {43.25f, 432.5f, "43,25", "432,5"}};
    for (const auto& poll : polls) {
        simulator.SetPrimaryVariable(12.0f, poll.flow, 19);
        simulator.SetStoredValue(QStringLiteral("SV Value"), FloatBytes(poll.counter));
        ASSERT_TRUE(QTest::qWaitFor([&] { return flow->text() == QLatin1String(poll.flowText); }, 30000))
            << flow->text().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter->text() == QLatin1String(poll.counterText); }, 30000))
            << counter->text().toStdString();
        for (CHartEdit* edit : {flow, counter}) {
            EXPECT_EQ(edit->GetState(), HART_STATE_NORMAL);
            EXPECT_EQ(edit->GetLastReadValue(), edit->text());
        }
    }
    // Left, the page keeps the last values polled.
    ClickToolBar(kDeviceButton);
    simulator.SetPrimaryVariable(12.0f, 99.0f, 19);
    // The device page polls on: two answers with the new value have come in meanwhile.
    const qsizetype mark = LogMark();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SentSince(mark, 3) >= 2; }, 30000));
    EXPECT_EQ(flow->text(), QStringLiteral("43,25"));
}

// Saving the order stores the page shown and keeps it on the screen: its values go on
// following the poll. The main window filling its page again after a command changed the
// order does not start the poll a second time; only leaving the transmitter page stops it.
TEST_F(N6PageOutputValuesTest, SavingTheOrderKeepsThePageShownPolling)
{
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    CHartEdit* flow = Edit(1330);
    const auto follows = [&](float value, const char* text) {
        simulator.SetPrimaryVariable(12.0f, value, 19);
        return QTest::qWaitFor([&] { return flow->text() == QLatin1String(text); }, 30000);
    };
    ASSERT_TRUE(follows(42.5f, "42,5")) << flow->text().toStdString();

    const QString order = ProgramFolder() + QStringLiteral("Auftrag.xml");
    m_notifier.fileAnswers.push_back(order);
    TriggerMenu(ID_FILE_SAVE);
    ASSERT_TRUE(QFile::exists(order));
    EXPECT_TRUE(CurrentPage().isVisible());
    EXPECT_TRUE(follows(43.25f, "43,25")) << flow->text().toStdString();
    EXPECT_TRUE(CurrentPage().IsCyclicRunning());

    // Stored and filled again as Read from database does it: no box that the poll cannot start.
    Dialog().SendPageMessage(0);
    Dialog().SendPageMessage(1);
    ProcessEvents();
    EXPECT_TRUE(follows(44.75f, "44,75")) << flow->text().toStdString();
    EXPECT_TRUE(TakeBoxTexts().empty());

    ClickCommand(0x3F02);
    EXPECT_FALSE(CurrentPage().IsCyclicRunning());
    ClickCommand(kShowTransmitter);
    EXPECT_TRUE(CurrentPage().IsCyclicRunning());
    EXPECT_TRUE(follows(45.5f, "45,5")) << flow->text().toStdString();
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(N6PageOutputValuesTest, ButtonsWaitForTheLevelTheirCommandNeeds)
{
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        if (level > 0)
            Restart();
        InstallDescriptions(
            {{QStringLiteral("<command id=\"136\" description=\"Counter Control\" minaccesslevel=\"0\">"),
              QStringLiteral("<command id=\"136\" description=\"Counter Control\" minaccesslevel=\"1\">")}});
        StartWithPage(level, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
        EXPECT_EQ(Button(1138)->isEnabled(), level >= 1);
        EXPECT_EQ(Button(1139)->isEnabled(), level >= 1);
        // Reset and the cut-off keep their commands' level 0.
        EXPECT_TRUE(Button(1137)->isEnabled());
        EXPECT_TRUE(On()->isEnabled());
        EXPECT_TRUE(Off()->isEnabled());
    }
}

} // namespace

namespace {

TEST_F(N6PageOutputValuesTest, BothOutputPagesSpeakEnglish)
{
    theN6App.SetLanguage(QStringLiteral("en"));
    StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton);
    EXPECT_EQ(Child<QLabel>(m_page, 1331)->text(), QStringLiteral("Flow"));
    EXPECT_EQ(Child<QLabel>(Module()->Page(N6_PAGE_OUTPUT_LIMITS), 1123)->text(), QStringLiteral("Counter limit"));
    for (CN6Page* page : {Module()->Page(N6_PAGE_OUTPUT_VALUES), Module()->Page(N6_PAGE_OUTPUT_LIMITS)}) {
        for (const QLabel* label : page->findChildren<QLabel*>())
            EXPECT_NE(label->text(), QStringLiteral("?")) << label->objectName().toStdString();
        for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
            EXPECT_NE(button->text(), QStringLiteral("?")) << button->objectName().toStdString();
    }
    EXPECT_EQ(Button(1137)->text(), QStringLiteral("Reset"));
    // The page names stay German in every language.
    EXPECT_EQ(m_page->GetPageName(QStringLiteral("en")), QStringLiteral("Ausgangsgrößen"));
}

} // namespace
