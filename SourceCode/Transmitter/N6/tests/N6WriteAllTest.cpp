// Reading and writing all pages as a service technician does, against hartsim on COM 1: what
// reaches the device is what the user changed, and nothing else.

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <limits>

#include "HartComboBox.h"
#include "HartEdit.h"
#include "HartMessages.h"
#include "N6DialogItems.h"
#include "N6PageFixture.h"
#include "N6PageLinearization.h"
#include "NumberFormatting.h"
#include "WindowMessage.h"

namespace {

constexpr int kMessage = 1290, kFluid = 1286;

class N6WriteAllTest : public CN6PageFixture
{
protected:
    // A table as a device keeps it: the first point at 0, the others unused (x -1, y 0).
    void StoreTable(float fullScale)
    {
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), FloatBytes(fullScale));
        for (int row = 1; row < 13; ++row) {
            simulator.SetStoredValue(QStringLiteral("x Value"), FloatBytes(-1.0f), row);
            simulator.SetStoredValue(QStringLiteral("y Value"), FloatBytes(0.0f), row);
        }
    }
    // Picks another entry of the list than the one shown.
    static void PickAnother(QComboBox* list)
    {
        ASSERT_GE(list->count(), 2);
        PickInList(list, list->itemText(list->currentIndex() == 1 ? 0 : 1));
    }
    QWidget* On(N6PageRole role, int id) { return Child<QWidget>(Module()->Page(role), id); }
    CHartControl* Hart(N6PageRole role, int id) { return dynamic_cast<CHartControl*>(On(role, id)); }
    std::vector<int> Writes() const { return simulator.ReceivedCommands(kChangingCommands); }

    // A device without a full scale is read, and row 3 of its table is typed on the
    // linearisation page: a row that cannot be written until a full scale is known.
    void TypeARowWithoutAFullScale()
    {
        StoreTable(std::numeric_limits<float>::quiet_NaN());
        ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_DEVICE, kDeviceButton));
        ReadAll();
        TakeBoxTexts();
        ShowPage<CN6Page>(N6_PAGE_LINEARIZATION);
        TypeInto(On(N6_PAGE_LINEARIZATION, 1317 + 2), QStringLiteral("30"));
        TypeInto(On(N6_PAGE_LINEARIZATION, 1213 + 2), QStringLiteral("12"));
    }

    // Read, change the float material alone, write; then write again with nothing changed.
    void OnlyTheChangedCommandGoesOut()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_DEVICE, kDeviceButton));
        ReadAll();
        ASSERT_TRUE(TakeBoxTexts().empty());
        simulator.ClearReceived();
        PickAnother(Control<QComboBox>(kFloatMaterial));
        WriteAll();
        EXPECT_TRUE(TakeBoxTexts().empty());
        EXPECT_EQ(Writes(), std::vector<int>{164});

        simulator.ClearReceived();
        WriteAll();
        // Nothing but the shown page's poll (command 3) reaches the device.
        std::vector<int> sent = simulator.ReceivedCommands();
        std::erase(sent, 3);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Da keine Änderungen gefunden wurden,\nwerden auch keine "
                                                           "Daten an das Gerät geschickt."});
    }
};

TEST_F(N6WriteAllTest, OnlyTheChangedCommandGoesOut)
{
    StoreTable(100.0f);
    OnlyTheChangedCommandGoesOut();
}

TEST_F(N6WriteAllTest, ATableOverAFullScaleOfZeroIsNotWrittenBack)
{
    StoreTable(0.0f);
    OnlyTheChangedCommandGoesOut();
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 5), -1.0f);
}

TEST_F(N6WriteAllTest, AFullScaleThatIsNoNumberIsShownUnavailableAndNeverWritten)
{
    StoreTable(std::numeric_limits<float>::quiet_NaN());
    OnlyTheChangedCommandGoesOut();
    auto* fullScale = static_cast<CHartEdit*>(On(N6_PAGE_LINEARIZATION, kFullScale));
    EXPECT_EQ(fullScale->text(), QString());
    EXPECT_EQ(fullScale->placeholderText(), QStringLiteral("Nicht verfügbar"));
    ReadAll();
    EXPECT_EQ(fullScale->GetState(), HART_STATE_ERROR);
    EXPECT_EQ(fullScale->GetStateText(), QStringLiteral("Fehler beim Lesen: <b>Nicht verfügbar</b>"));

    // A point edited now: the table cannot go without a full scale the user gives.
    ShowPage<CN6Page>(N6_PAGE_LINEARIZATION);
    simulator.ClearReceived();
    TypeInto(On(N6_PAGE_LINEARIZATION, 1213 + 1), QStringLiteral("12"));
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Diese Werte wurden nicht an das Gerät geschickt:\nEndwert: Vom Gerät nicht geliefert: einen "
              "Wert eingeben\nI(cal.) 2: Geht nur mit der ganzen Tabelle: erst die anderen Werte berichtigen");
    EXPECT_TRUE(std::isnan(StoredFloat(QStringLiteral("FS Calibration Value"))));
}

TEST_F(N6WriteAllTest, APasswordTypedWithoutAReadSendsNoLevelNobodyChose)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_DEVICE, kDeviceButton));
    simulator.ClearReceived();
    TypeInto(Control<QLineEdit>(kPassword), QString::number(kLevel0Code));
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Diese Werte wurden nicht an das Gerät geschickt:\nSchreibschutz: Nicht gelesen: erst \"Daten "
                        "Lesen\"");
    EXPECT_EQ(Control<CHartComboBox>(kWriteProtect)->GetState(), HART_STATE_ERROR);
    EXPECT_EQ(Control<QLineEdit>(kPassword)->text(), QString::number(kLevel0Code));

    // A level chosen without a password: the password is typed, never read.
    TypeInto(Control<QLineEdit>(kPassword), QString());
    PickInList(Control<QComboBox>(kWriteProtect), QStringLiteral("freigegeben für Bediener"));
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Diese Werte wurden nicht an das Gerät geschickt:\nPasswort: "
                                                       "Kein Wert: einen Wert eingeben"});
    TypeInto(Control<QLineEdit>(kPassword), QString::number(kLevel0Code));

    // Once the user chooses the level, it goes out with the password.
    PickInList(Control<QComboBox>(kWriteProtect), QStringLiteral("freigegeben für Bediener"));
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    ASSERT_EQ(Writes(), std::vector<int>{166});
    // The page's poll may have asked the device meanwhile: the login is found by its number.
    const std::vector<CHartSimulator::Received> requests = simulator.ReceivedRequests();
    const auto login = std::find_if(requests.begin(), requests.end(),
                                    [](const CHartSimulator::Received& request) { return request.command == 166; });
    ASSERT_NE(login, requests.end());
    EXPECT_EQ(login->data.left(1), QByteArray(1, 0x7C));
}

TEST_F(N6WriteAllTest, AReadBeforeTheDeviceAnswersChangesNoPage)
{
    ASSERT_NO_FATAL_FAILURE(StartWithSilentDevice(0));
    ASSERT_NE(ShowPage<n6::CPageLinearization>(N6_PAGE_LINEARIZATION), nullptr);
    TypeInto(On(N6_PAGE_LINEARIZATION, kFullScale), QStringLiteral("50"));
    TypeInto(On(N6_PAGE_LINEARIZATION, 1317), QStringLiteral("25"));
    TypeInto(On(N6_PAGE_LINEARIZATION, 1213), QStringLiteral("12,00"));
    TakeBoxTexts();
    for (int press = 0; press < 2; ++press) {
        ReadAll();
        EXPECT_EQ(static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, kFullScale))->text(), QStringLiteral("50"));
        EXPECT_EQ(static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, 1317))->text(), QStringLiteral("25"));
        EXPECT_EQ(static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, 1213))->text(), QStringLiteral("12,00"));
    }
    EXPECT_TRUE(TakeBoxTexts().empty());
}

TEST_F(N6WriteAllTest, ALockGoesOutAfterTheMeterChange)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_DEVICE, kDeviceButton));
    ReadAll();
    simulator.ClearReceived();
    PickAnother(Control<QComboBox>(kFloatMaterial));
    const int material = Control<QComboBox>(kFloatMaterial)->currentData().toInt();
    PickInList(Control<QComboBox>(kWriteProtect), QStringLiteral("gesperrt"));
    TypeInto(Control<QLineEdit>(kPassword), QString::number(kLevel0Code));
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), (std::vector<int>{164, 166}));
    EXPECT_EQ(simulator.StoredValueOf(163, QStringLiteral("Float Material")),
              QByteArray(1, static_cast<char>(material)));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Write Protect Code")), QByteArray(1, 0x7B));
}

TEST_F(N6WriteAllTest, ADateTheFieldCannotTakeStaysOnScreenAndIsNamed)
{
    // The device's date is unset: it reads "00.00.1900" and goes back as read.
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_PROCESS_CONDITIONS, kProcessConditionsButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    ASSERT_EQ(Control<QLineEdit>(kDate)->text(), QStringLiteral("00.00.1900"));
    simulator.ClearReceived();
    TypeInto(Control<QLineEdit>(kTag), QStringLiteral("FT-102"));
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{18});
    EXPECT_EQ(simulator.StoredValueOf(13, QStringLiteral("Date")), QByteArray(3, '\0'));
    EXPECT_EQ(Control<QLineEdit>(kTag)->text(), QStringLiteral("FT-102"));

    // A date the field cannot take, with another change: the other goes out, the date stays
    // typed and marked through the read-back, and the box names it.
    simulator.ClearReceived();
    TypeInto(Control<QLineEdit>(kDate), QStringLiteral("1.1.2005"));
    TypeInto(Control<QLineEdit>(kMessage), QStringLiteral("NEU"));
    WriteAll();
    EXPECT_EQ(Writes(), std::vector<int>{17});
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Diese Werte wurden nicht an das Gerät geschickt:\nDatum: "
                                                       "Kein Datum: TT.MM.JJJJ eingeben"});
    EXPECT_EQ(Control<QLineEdit>(kDate)->text(), QStringLiteral("1.1.2005"));
    EXPECT_EQ(Hart(N6_PAGE_PROCESS_CONDITIONS, kDate)->GetState(), HART_STATE_ERROR);
    EXPECT_EQ(Control<QLineEdit>(kMessage)->text(), QStringLiteral("NEU"));
    EXPECT_EQ(Hart(N6_PAGE_PROCESS_CONDITIONS, kMessage)->GetState(), HART_STATE_NORMAL);
    // The linearisation records keep dates of their own: the tag's write reached none of them.
    EXPECT_TRUE(simulator.StoredValueOf(200, QStringLiteral("Date")).isEmpty());
    EXPECT_TRUE(simulator.StoredValueOf(202, QStringLiteral("Date")).isEmpty());
}

TEST_F(N6WriteAllTest, AReconnectDuringAWriteWaitsUntilTheWriteIsDone)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_PROCESS_CONDITIONS, kProcessConditionsButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    // Five records: message, tag, process conditions, fluid, and the meter on the Device page.
    TypeInto(Control<QLineEdit>(kMessage), QStringLiteral("HALLE 3"));
    TypeInto(Control<QLineEdit>(kTag), QStringLiteral("FT-7"));
    PickAnother(Control<QComboBox>(kTemperatureUnit));
    TypeInto(Control<QLineEdit>(kFluid), QStringLiteral("Glykol"));
    PickAnother(Child<QComboBox>(ShowPage<CN6Page>(N6_PAGE_DEVICE), kFloatMaterial));
    simulator.ClearReceived();
    // The device came back just before the press: its message waits in the queue.
    PostWindowMessage(&Page(), HartMessages().deviceReconnect, CN6Transmitter::kDeviceType, 0);
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    const std::vector<int> received = simulator.ReceivedCommands();
    std::vector<int> writes = Writes();
    // The search's one login comes last.
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes.back(), 166);
    writes.resize(5);
    std::sort(writes.begin(), writes.end());
    EXPECT_EQ(writes, (std::vector<int>{17, 18, 152, 157, 164}));
    // The search came after the write and its read-back.
    const auto search = std::find(received.begin(), received.end(), 0);
    ASSERT_NE(search, received.end());
    const auto lastWrite = std::find(received.begin(), received.end(), 164);
    EXPECT_LT(lastWrite, search);
    EXPECT_EQ(Control<QLineEdit>(kTag)->text(), QStringLiteral("FT-7"));
    EXPECT_EQ(Hart(N6_PAGE_PROCESS_CONDITIONS, kTag)->GetState(), HART_STATE_NORMAL);
}

TEST_F(N6WriteAllTest, ATextThatIsNoNumberInTheScreensFormatSendsNothingAndIsNamed)
{
    StoreTable(100.0f);
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_DEVICE, kDeviceButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    const struct
    {
        N6PageRole role;
        int id;
        const char* label;
    } fields[] = {
        {N6_PAGE_OUTPUT_VALUES, 1399, "Zeitkonstante"},
        {N6_PAGE_PROCESS_CONDITIONS, 1393, "Temperatur"},
        {N6_PAGE_DEVICE, 1306, "Aufrufadresse"},
        {N6_PAGE_LINEARIZATION, kFullScale, "Endwert"},
    };
    // In German a "." is no decimal separator.
    const char* const texts[] = {"19.95", "10.5", "zwei", "", "12abc", "1e999"};
    for (const auto& field : fields) {
        ShowPage<CN6Page>(field.role);
        auto* edit = static_cast<QLineEdit*>(On(field.role, field.id));
        CHartControl* control = Hart(field.role, field.id);
        ASSERT_NE(control, nullptr);
        const QString read = control->GetLastReadValue();
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(field.label) + " \"" + text + "\"");
            simulator.ClearReceived();
            TypeInto(edit, QString::fromLatin1(text));
            WriteAll();
            EXPECT_TRUE(Writes().empty());
            const std::vector<std::string> boxes = TakeBoxTexts();
            ASSERT_EQ(boxes.size(), 1u);
            const std::string named =
                std::string("Diese Werte wurden nicht an das Gerät geschickt:\n") + field.label + ": ";
            EXPECT_EQ(boxes[0].rfind(named, 0), 0u) << boxes[0];
            EXPECT_EQ(boxes[0].find('\n', named.size()), std::string::npos) << boxes[0];
            EXPECT_EQ(edit->text(), QString::fromLatin1(text));
            EXPECT_EQ(control->GetState(), HART_STATE_ERROR);
            TypeInto(edit, read);
        }
    }
    // The box says what to type.
    ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES);
    TypeInto(On(N6_PAGE_OUTPUT_VALUES, 1399), QStringLiteral("zwei"));
    WriteAll();
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Diese Werte wurden nicht an das Gerät geschickt:\n"
                                                       "Zeitkonstante: Keine Zahl: eine Zahl wie 12,5 eingeben"});
    // A number in the screen's format goes out as typed.
    TypeInto(On(N6_PAGE_OUTPUT_VALUES, 1399), QStringLiteral("2,5"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{34});
    EXPECT_EQ(StoredFloat(QStringLiteral("PV Damping Value")), 2.5f);
}

TEST_F(N6WriteAllTest, ARowHeldBackForAFullScaleTheDeviceLacksStaysThroughAReadThatFindsOne)
{
    ASSERT_NO_FATAL_FAILURE(TypeARowWithoutAFullScale());
    auto* flow = static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, 1317 + 2));
    auto* current = static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, 1213 + 2));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Diese Werte wurden nicht an das Gerät geschickt:\n"
                                                       "Endwert: Vom Gerät nicht geliefert: einen Wert eingeben\n"
                                                       "Q(soll) 3: Erst \"Endwert\" setzen\n"
                                                       "I(cal.) 3: Geht nur mit der ganzen Tabelle: erst die anderen "
                                                       "Werte berichtigen"});

    // The device now has a full scale; only the damping is changed.
    simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), FloatBytes(50.0f));
    ReadAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(flow->text(), QStringLiteral("30"));
    EXPECT_EQ(current->text(), QStringLiteral("12"));
    ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES);
    TypeInto(On(N6_PAGE_OUTPUT_VALUES, 1399), QStringLiteral("3,5"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_EQ(Writes(), std::vector<int>{34});
    EXPECT_EQ(StoredFloat(QStringLiteral("FS Calibration Value")), 50.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 2), -1.0f);
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Q(soll) 3: "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("I(cal.) 3: "), std::string::npos) << boxes[0];
    // The row the user typed is still there, marked, after the read-back.
    SaveScreenshot(QStringLiteral("n6-linearization-held-back-row"), ShowPage<CN6Page>(N6_PAGE_LINEARIZATION));
    EXPECT_EQ(flow->text(), QStringLiteral("30"));
    EXPECT_EQ(current->text(), QStringLiteral("12"));
    EXPECT_EQ(Hart(N6_PAGE_LINEARIZATION, 1317 + 2)->GetState(), HART_STATE_ERROR);
    EXPECT_EQ(Hart(N6_PAGE_LINEARIZATION, 1213 + 2)->GetState(), HART_STATE_ERROR);
}

TEST_F(N6WriteAllTest, AFlowTypedAtAFullScaleOfZeroDeletesNoPoint)
{
    StoreTable(0.0f);
    simulator.SetStoredValue(QStringLiteral("x Value"), FloatBytes(40.0f), 4);
    simulator.SetStoredValue(QStringLiteral("y Value"), FloatBytes(50.0f), 4);
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_DEVICE, kDeviceButton));
    ReadAll();
    TakeBoxTexts();
    ShowPage<CN6Page>(N6_PAGE_LINEARIZATION);
    TypeInto(On(N6_PAGE_LINEARIZATION, 1317 + 4), QStringLiteral("25"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Diese Werte wurden nicht an das Gerät geschickt:\n"
                                                       "Q(soll) 5: Erst \"Endwert\" setzen"});
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 4), 40.0f);
    EXPECT_EQ(static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, 1317 + 4))->text(), QStringLiteral("25"));
    EXPECT_EQ(Hart(N6_PAGE_LINEARIZATION, 1317 + 4)->GetState(), HART_STATE_ERROR);

    // Once the full scale is set, the point goes out with it.
    TypeInto(On(N6_PAGE_LINEARIZATION, kFullScale), QStringLiteral("50"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    const std::vector<int> writes = Writes();
    EXPECT_NE(std::find(writes.begin(), writes.end(), 147), writes.end());
    EXPECT_EQ(StoredFloat(QStringLiteral("FS Calibration Value")), 50.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 4), 50.0f);
}

TEST_F(N6WriteAllTest, WhatWasReadFromOneDeviceNeverGoesToAnother)
{
    const auto percent = [](float value) { return FloatBytes(value); };
    simulator.SetStoredValue(QStringLiteral("LFC Off Percent"), percent(1.0f));
    ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    ASSERT_EQ(Control<QLineEdit>(1295)->text(), QStringLiteral("1,0"));

    // Another device answers at the same place; its values are not read yet.
    const std::uint8_t other[3] = {0x0A, 0x0B, 0x0C};
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, other);
    simulator.SetStoredValue(QStringLiteral("LFC Off Percent"), percent(3.0f));
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    TakeBoxTexts();
    EXPECT_EQ(Control<QLineEdit>(1295)->text(), QString());
    TypeInto(Control<QLineEdit>(1298), QStringLiteral("5"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Nicht gelesen"), std::string::npos) << boxes[0];
    EXPECT_EQ(Control<QLineEdit>(1298)->text(), QStringLiteral("5"));

    // Read, it goes out with the other device's own values.
    ReadAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Control<QLineEdit>(1295)->text(), QStringLiteral("3,0"));
    EXPECT_EQ(Control<QLineEdit>(1298)->text(), QStringLiteral("5"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{135});
    EXPECT_EQ(StoredFloat(QStringLiteral("LFC Off Percent")), 3.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("LFC On Percent")), 5.0f);
}

TEST_F(N6WriteAllTest, AnEditHeldBackForOneDeviceNeverReachesTheNext)
{
    ASSERT_NO_FATAL_FAILURE(TypeARowWithoutAFullScale());
    auto* flow = static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, 1317 + 2));
    auto* current = static_cast<QLineEdit*>(On(N6_PAGE_LINEARIZATION, 1213 + 2));
    WriteAll();
    ASSERT_EQ(TakeBoxTexts().size(), 1u);
    ASSERT_EQ(Hart(N6_PAGE_LINEARIZATION, 1317 + 2)->GetState(), HART_STATE_ERROR);
    // Typed for this device and not written: the damping too.
    ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES);
    TypeInto(On(N6_PAGE_OUTPUT_VALUES, 1399), QStringLiteral("7,5"));

    // Another device with a table of its own is connected.
    const std::uint8_t other[3] = {0x0A, 0x0B, 0x0C};
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, other);
    StoreTable(50.0f);
    simulator.SetStoredValue(QStringLiteral("x Value"), FloatBytes(40.0f), 2);
    simulator.SetStoredValue(QStringLiteral("y Value"), FloatBytes(50.0f), 2);
    simulator.ClearReceived();
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    // A box says what was dropped.
    const std::vector<std::string> boxes = TakeBoxTexts();
    EXPECT_EQ(boxes.size(), 1u);
    const std::string box = boxes.empty() ? std::string() : boxes[0];
    EXPECT_EQ(box.rfind("Die Änderungen für das vorige Gerät wurden nicht geschickt und sind verworfen:\n", 0), 0u)
        << box;
    for (const char* label : {"Q(soll) 3", "I(cal.) 3", "Zeitkonstante"})
        EXPECT_NE(box.find(label), std::string::npos) << label << ": " << box;
    // Only the search's logins reach the new device.
    std::vector<int> writes = Writes();
    std::erase(writes, 166);
    EXPECT_TRUE(writes.empty());

    // Its read shows its own values, none of them marked.
    ReadAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(flow->text(), QStringLiteral("20,0"));
    EXPECT_EQ(current->text(), QStringLiteral("12,0"));
    EXPECT_EQ(Hart(N6_PAGE_LINEARIZATION, 1317 + 2)->GetState(), HART_STATE_NORMAL);
    EXPECT_EQ(Hart(N6_PAGE_LINEARIZATION, 1213 + 2)->GetState(), HART_STATE_NORMAL);
    EXPECT_EQ(Hart(N6_PAGE_OUTPUT_VALUES, 1399)->GetState(), HART_STATE_NORMAL);

    // A damping typed for it goes out alone: no row, linearisation record or table status.
    TypeInto(On(N6_PAGE_OUTPUT_VALUES, 1399), QStringLiteral("3,5"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{34});
    EXPECT_EQ(StoredFloat(QStringLiteral("PV Damping Value")), 3.5f);
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 2), 40.0f);
    SaveScreenshot(QStringLiteral("n6-linearization-after-device-change"), ShowPage<CN6Page>(N6_PAGE_LINEARIZATION));
}

TEST_F(N6WriteAllTest, UnlockingAndChangingAValueSucceedInOneWrite)
{
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_DEVICE, kDeviceButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    const struct
    {
        const char* protection;
        std::uint32_t code;
        float damping;
        std::vector<int> writes;
        char stored;
    } steps[] = {
        // Locking: the damping first, then the lock that would refuse it.
        {"gesperrt", kLevel0Code, 2.5f, {34, 166}, 0x7B},
        // Unlocking: the login first, then the damping it permits.
        {"freigegeben für Experten", kLevel1Code, 3.5f, {166, 34}, 0x7D},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.protection);
        ShowPage<CN6Page>(N6_PAGE_DEVICE);
        PickInList(Child<QComboBox>(Module()->Page(N6_PAGE_DEVICE), kWriteProtect), QString::fromUtf8(step.protection));
        TypeInto(On(N6_PAGE_DEVICE, kPassword), QString::number(step.code));
        ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES);
        TypeInto(On(N6_PAGE_OUTPUT_VALUES, 1399), FormatFixedForScreen(step.damping, 1));
        simulator.ClearReceived();
        WriteAll();
        EXPECT_TRUE(TakeBoxTexts().empty());
        EXPECT_EQ(Writes(), step.writes);
        EXPECT_EQ(StoredFloat(QStringLiteral("PV Damping Value")), step.damping);
        EXPECT_EQ(simulator.StoredValue(QStringLiteral("Write Protect Code")), QByteArray(1, step.stored));
        for (const CHartSimulator::Received& request : simulator.ReceivedRequests())
            EXPECT_EQ(request.responseCode, 0) << int(request.command);
    }
}

// What the device took is what it holds: neither a cut-off it switched nor a login it
// accepted goes out again, and a device swap names neither as dropped.
TEST_F(N6WriteAllTest, ACommandTheDeviceTookIsNoLongerAChange)
{
    simulator.SetStoredValue(QStringLiteral("LFC"), QByteArray(1, 0));
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_OUTPUT_VALUES, kOutputValuesButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    simulator.ClearReceived();
    Click(Control<QAbstractButton>(1297));
    ASSERT_TRUE(TakeBoxTexts().empty());
    ASSERT_EQ(Writes(), std::vector<int>{135});
    EXPECT_EQ(Hart(N6_PAGE_OUTPUT_VALUES, 1297)->GetState(), HART_STATE_NORMAL);

    ShowPage<CN6Page>(N6_PAGE_DEVICE);
    PickInList(Child<QComboBox>(Module()->Page(N6_PAGE_DEVICE), kWriteProtect),
               QStringLiteral("freigegeben für Bediener"));
    auto* password = static_cast<QLineEdit*>(On(N6_PAGE_DEVICE, kPassword));
    TypeInto(password, QString::number(kLevel0Code));
    // The damping written with it is refused: the login taken counts all the same.
    ShowPage<CN6Page>(N6_PAGE_OUTPUT_VALUES);
    TypeInto(On(N6_PAGE_OUTPUT_VALUES, 1399), QStringLiteral("2,5"));
    simulator.SetResponseCodeOf(34, 3);
    simulator.ClearReceived();
    WriteAll();
    simulator.SetResponseCodeOf(34, 0);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    std::vector<int> writes = Writes();
    std::sort(writes.begin(), writes.end());
    EXPECT_EQ(writes, (std::vector<int>{34, 166}));
    // The login was taken: its code is gone from the screen.
    EXPECT_EQ(password->text(), QString());
    EXPECT_EQ(Hart(N6_PAGE_DEVICE, kPassword)->GetState(), HART_STATE_NORMAL);

    // Only what the device refused goes out again.
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{34});

    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Da keine Änderungen gefunden wurden,\nwerden auch keine "
                                                       "Daten an das Gerät geschickt."});

    const std::uint8_t other[3] = {0x0A, 0x0B, 0x0C};
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, other);
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    for (const std::string& box : TakeBoxTexts()) {
        EXPECT_EQ(box.find("Schleichmenge"), std::string::npos) << box;
        EXPECT_EQ(box.find("Passwort"), std::string::npos) << box;
    }
}

// A text goes out as shown or not at all: a field takes no more than the device's field
// holds, and characters its packed code cannot carry keep the text back, named with a reason.
TEST_F(N6WriteAllTest, ATextTheDevicesFieldCannotHoldIsNeverChangedOnItsWay)
{
    constexpr int kDescriptor = 1149;
    ASSERT_NO_FATAL_FAILURE(StartWithPage(0, N6_PAGE_PROCESS_CONDITIONS, kProcessConditionsButton));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    const struct
    {
        int id;
        int room;
    } fields[] = {{kTag, 8}, {kDescriptor, 16}, {kMessage, 32}, {kFluid, 20}};
    for (const auto& field : fields) {
        auto* edit = Control<QLineEdit>(field.id);
        TypeInto(edit, QString(field.room + 20, QLatin1Char('9')));
        EXPECT_EQ(edit->text(), QString(field.room, QLatin1Char('9'))) << field.id;
    }
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes().size(), 3u);
    for (const auto& field : fields) {
        EXPECT_EQ(Control<QLineEdit>(field.id)->text(), QString(field.room, QLatin1Char('9'))) << field.id;
        EXPECT_EQ(Hart(N6_PAGE_PROCESS_CONDITIONS, field.id)->GetState(), HART_STATE_NORMAL) << field.id;
    }

    // Pasted, as no key of the test's keyboard makes them.
    const struct
    {
        int id;
        const char* text;
        const char* named;
    } refused[] = {
        {kDescriptor, "MESSUNG \u0661\u0662\u0663",
         "Erläuterung: Zeichen, die das Feld nicht fassen kann: nur A-Z, 0-9, Leerzeichen und Zeichen wie - . / "
         "eingeben"},
        {kDescriptor, "\u00d6LPUMPE",
         "Erläuterung: Zeichen, die das Feld nicht fassen kann: nur A-Z, 0-9, Leerzeichen und Zeichen wie - . / "
         "eingeben"},
        // The fluid's field takes umlauts, but no character beyond them.
        {kFluid, "Glykol \u0661",
         "Messstoffname: Zeichen, die das Feld nicht fassen kann: nur Buchstaben, Ziffern und Zeichen "
         "westeuropäischer Schrift eingeben"},
    };
    for (const auto& field : refused) {
        SCOPED_TRACE(field.text);
        auto* edit = Control<QLineEdit>(field.id);
        const QString before = edit->text();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(field.text));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        ProcessEvents();
        simulator.ClearReceived();
        WriteAll();
        EXPECT_TRUE(Writes().empty());
        EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{std::string("Diese Werte wurden nicht an das Gerät "
                                                                       "geschickt:\n") +
                                                           field.named});
        EXPECT_EQ(edit->text(), QString::fromUtf8(field.text));
        EXPECT_EQ(Hart(N6_PAGE_PROCESS_CONDITIONS, field.id)->GetState(), HART_STATE_ERROR);
        TypeInto(edit, before);
    }
    // Umlauts the fluid's field holds go out as typed.
    TypeInto(Control<QLineEdit>(kFluid), QString::fromUtf8("\u00d6l"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{157});
    EXPECT_EQ(Control<QLineEdit>(kFluid)->text(), QString::fromUtf8("\u00d6l"));
    EXPECT_TRUE(simulator.StoredValue(QStringLiteral("Operating Fluid")).startsWith("\xD6l "));

    // Pasted decomposed ("O" and a combining diaeresis): the one character the field holds.
    auto* fluid = Control<QLineEdit>(kFluid);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Glykol O\u0308l"));
    fluid->setFocus();
    QTest::keyClick(fluid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(fluid, Qt::Key_V, Qt::ControlModifier);
    ProcessEvents();
    simulator.ClearReceived();
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Writes(), std::vector<int>{157});
    EXPECT_TRUE(simulator.StoredValue(QStringLiteral("Operating Fluid")).startsWith("Glykol \xD6l "))
        << simulator.StoredValue(QStringLiteral("Operating Fluid")).toStdString();
    EXPECT_EQ(Hart(N6_PAGE_PROCESS_CONDITIONS, kFluid)->GetState(), HART_STATE_NORMAL);
}

TEST_F(N6WriteAllTest, EveryWrittenFieldHasALabelTheBoxCanNameItBy)
{
    ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
    ASSERT_NE(Module()->driver, nullptr);
    for (int role = 0; role < N6_PAGE_ROLES; ++role) {
        CN6Page* page = Module()->Page(static_cast<N6PageRole>(role));
        if (!page)
            continue;
        for (std::size_t i = 0; i < page->writeBindings.size(); ++i) {
            for (const HartFieldBinding& binding : *page->writeBindings[i]) {
                if (!binding.control)
                    continue;
                const QString label = n6::FieldLabel(dynamic_cast<QWidget*>(binding.control));
                EXPECT_FALSE(label.isEmpty()) << role << " " << binding.fieldName.toStdString();
                EXPECT_FALSE(label.endsWith(QLatin1Char(':'))) << label.toStdString();
            }
        }
    }
}

TEST_F(N6WriteAllTest, TheLoginInTheLogShowsNoByteOfTheCode)
{
    ASSERT_NO_FATAL_FAILURE(StartWithN6(0));
    // The whole frame with its preambles and checksum, logged twice with different codes.
    Module()->port->showPreambles = TRUE;
    const auto loginLines = [this] {
        const qsizetype mark = LogMark();
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        QStringList lines;
        bool login = false;
        for (const QString& line : HartLogSince(mark).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Command ")))
                login = line.startsWith(QLatin1String("Command 166"));
            else if (login && line.startsWith(QLatin1String("TX: ")))
                lines << line;
        }
        return lines;
    };
    const QStringList first = loginLines();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(Module()->port->showPreambles);
    EXPECT_TRUE(first.front().startsWith(QLatin1String("TX: FF FF"))) << first.front().toStdString();
    ASSERT_NO_FATAL_FAILURE(WriteCodes("Level0=WXYZ\n"));
    const QStringList second = loginLines();
    EXPECT_EQ(second, first);
}

} // namespace

namespace {

// The unique id written on the Factory page with the tag and a temperature in one write-all:
// every value reaches the device, the identity last, the read-back is answered at the new
// address, and the device stays the one the pages show.
TEST_F(N6WriteAllTest, TheUniqueIdWrittenWithOtherValuesKeepsTheDevice)
{
    constexpr int kTemperature = 1393;
    const std::uint8_t a[3] = {0x0A, 0x0A, 0x0A};
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, a);
    simulator.SetStoredValue(QStringLiteral("Manufacturer ID"), QByteArray(1, 0x26));
    simulator.SetStoredValue(QStringLiteral("Device Type"),
                             QByteArray(1, static_cast<char>(CN6Transmitter::kDeviceType)));
    simulator.SetStoredValue(QStringLiteral("Device ID"), QByteArray(3, 0x0A));
    ASSERT_NO_FATAL_FAILURE(StartWithPage(2, N6_PAGE_PROCESS_CONDITIONS, kProcessConditionsButton));
    ReadAll();
    // The loop test is left on.
    ShowPage<CN6Page>(N6_PAGE_TEST);
    Click(dynamic_cast<QAbstractButton*>(On(N6_PAGE_TEST, 1398)));
    ShowPage<CN6Page>(N6_PAGE_PROCESS_CONDITIONS);
    ASSERT_TRUE(TakeBoxTexts().empty());
    TypeInto(On(N6_PAGE_PROCESS_CONDITIONS, kTag), QStringLiteral("NEUTAG"));
    TypeInto(On(N6_PAGE_PROCESS_CONDITIONS, kTemperature), QStringLiteral("21,5"));
    ShowPage<CN6Page>(N6_PAGE_FACTORY);
    // 0x0B0B0B
    TypeInto(On(N6_PAGE_FACTORY, 1357), QStringLiteral("723723"));
    simulator.ClearReceived();
    WriteAll();
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>());
    const std::vector<CHartSimulator::Received> requests = simulator.ReceivedRequests();
    std::vector<int> writes;
    bool allAnswered = true;
    std::size_t identityAt = requests.size();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        allAnswered = allAnswered && requests[i].responseCode == 0;
        if (std::find(kChangingCommands.begin(), kChangingCommands.end(), requests[i].command) !=
            kChangingCommands.end())
            writes.push_back(requests[i].command);
        if (requests[i].command == 155)
            identityAt = i;
    }
    EXPECT_EQ(writes, (std::vector<int>{152, 18, 155}));
    EXPECT_TRUE(allAnswered) << testing::PrintToString(simulator.ReceivedCommands());
    // The read-back came after the identity, from the device at its new address.
    ASSERT_LT(identityAt, requests.size());
    EXPECT_GT(requests.size() - identityAt, 5u) << testing::PrintToString(simulator.ReceivedCommands());
    EXPECT_EQ(Hart(N6_PAGE_FACTORY, 1357)->GetState(), HART_STATE_NORMAL);
    EXPECT_EQ(StoredFloat(QStringLiteral("Temperature Value")), 21.5f);

    EXPECT_EQ(dynamic_cast<QLineEdit*>(On(N6_PAGE_PROCESS_CONDITIONS, kTag))->text(), QStringLiteral("NEUTAG"));
    EXPECT_EQ(dynamic_cast<QLineEdit*>(On(N6_PAGE_FACTORY, 1357))->text(), QStringLiteral("723723"));
    // A search finds the same device: nothing the pages show goes.
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>());
    EXPECT_EQ(dynamic_cast<QLineEdit*>(On(N6_PAGE_PROCESS_CONDITIONS, kTag))->text(), QStringLiteral("NEUTAG"));
    EXPECT_EQ(dynamic_cast<QLineEdit*>(On(N6_PAGE_FACTORY, 1357))->text(), QStringLiteral("723723"));
    WaitForPolls(2);
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>());
    // The loop test ends on the device at its new address when the module ends.
    simulator.ClearReceived();
    Module()->EndDeviceWork();
    EXPECT_EQ(simulator.ReceivedCommands({40}), std::vector<int>{40});
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>());
}

} // namespace
