// The Device page in the calibration program, against hartsim on COM 1.

#include <QLabel>
#include <QLineEdit>

#include "HartComboBox.h"
#include "HartEdit.h"
#include "N6PageFixture.h"
#include "Notifier.h"

namespace {

// Control ids of the Device page; kFloatMaterial, kWriteProtect, kPassword and kDeviceButton are
// defined in N6PageFixture.h and shared with the other page tests.
constexpr int kSerialNumber = 1357, kTypeCoding = 1423, kManufacturer = 1267, kMeterType = 1151, kIndicator = 1153,
              kMeterSize = 1115, kConeType = 1117, kFloatType = 1168, kHartDeviceType = 1416, kDeviceId = 1411,
              kFirmware = 1413, kSoftwareRevision = 1415, kPreambles = 1292, kPollingAddress = 1306;

// The six fields of the meter configuration, each with a code its table names.
const struct
{
    // The name under which hartsim holds the field, as given to SetStoredValue and StoredValue.
    const char* field;
    // The id of the combo box on the Device page that shows this field.
    int control;
    // The one-byte code hartsim holds for the field; after a read the page must show the table
    // entry for this code.
    char code;
} kMeter[] = {
    {"Meter Type", kMeterType, 2}, {"Indicator Type", kIndicator, 1}, {"Meter Size", kMeterSize, 3},
    {"Cone Type", kConeType, 2},   {"Float Type", kFloatType, 1},     {"Float Material", kFloatMaterial, 3},
};

// Each test starts through StartDevicePage, so m_page is the Device page and Control, Text and
// Shown look up its children.
class N6PageDeviceTest : public CN6PageFixture
{
protected:
    // Wrapped in ASSERT_NO_FATAL_FAILURE so that a failed assertion inside StartWithPage also ends
    // the calling test.
    void StartDevicePage(int level) { ASSERT_NO_FATAL_FAILURE(StartWithPage(level, N6_PAGE_DEVICE, kDeviceButton)); }
    // Gives hartsim known values before the page reads them: the six meter codes of kMeter and
    // three texts padded with blanks.
    void StoreDeviceValues()
    {
        for (const auto& meter : kMeter)
            simulator.SetStoredValue(QLatin1String(meter.field), QByteArray(1, meter.code));
        // Padded with blanks to a fixed width; the page is expected to show it trimmed, as
        // "SN-4711".
        simulator.SetStoredValue(QStringLiteral("Serial Number"), QByteArray("SN-4711     "));
        simulator.SetStoredValue(QStringLiteral("Type Coding"), QByteArray("N6-DN40-PTFE        "));
        simulator.SetStoredValue(QStringLiteral("Firmware Version"), QByteArray("V2.10   "));
    }
    // Null when the control is not a CHartControl, so callers that dereference it rely on the id
    // naming a HART control.
    CHartControl* Hart(int id) { return dynamic_cast<CHartControl*>(Control<QWidget>(id)); }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
    QString Shown(int id) { return Control<QComboBox>(id)->currentText(); }
};

TEST_F(N6PageDeviceTest, ReadShowsTheDeviceAndThePortSettings)
{
    StoreDeviceValues();
    // Level 1, because the meter fields become editable only from level 1 on, as
    // TheAccessLevelDecidesWhatCanBeChanged checks.
    ASSERT_NO_FATAL_FAILURE(StartDevicePage(1));
    // The port's settings, not the device's, fill the communication edits.
    Module()->port->preambleCount = 7;
    // The device holds 9 preambles and the port 7; the preamble edit must show 7 after the read.
    simulator.SetStoredValue(QStringLiteral("NumPreambles"), QByteArray(1, 9));
    ReadAll();
    EXPECT_TRUE(m_notifier.boxes.empty());

    EXPECT_EQ(Text(kSerialNumber), QStringLiteral("SN-4711"));
    EXPECT_EQ(Text(kTypeCoding), QStringLiteral("N6-DN40-PTFE"));
    EXPECT_EQ(Text(kFirmware), QStringLiteral("V2.10"));
    // The identity bytes 01 02 03, the same as `a` in the next test, read as one number: 1*65536 +
    // 2*256 + 3 = 66051.
    EXPECT_EQ(Text(kDeviceId), QString::number(0x010203));
    EXPECT_EQ(Shown(kManufacturer), QStringLiteral("eigenes Werk"));
    EXPECT_EQ(Shown(kHartDeviceType), QStringLiteral("N6"));
    // Code 3 of Meter Size shows as "DN 40" and code 3 of Float Material as "Titan" in the code
    // tables linked into the program folder.
    EXPECT_EQ(Shown(kMeterSize), QStringLiteral("DN 40"));
    EXPECT_EQ(Shown(kFloatMaterial), QStringLiteral("Titan"));
    // Logged in at level 1.
    EXPECT_EQ(Shown(kWriteProtect), QStringLiteral("freigegeben für Experten"));
    EXPECT_EQ(Text(kPreambles), QStringLiteral("7"));
    EXPECT_EQ(Text(kPollingAddress), QStringLiteral("0"));
    // After a read, these controls carry no change or error mark.
    for (int id : {kPreambles, kPollingAddress, kFloatMaterial, kSerialNumber})
        EXPECT_EQ(Hart(id)->GetState(), HART_STATE_NORMAL) << id;
    SaveScreenshot(QStringLiteral("n6-device"), &CurrentPage());

    // Only the float material changes: 164 goes out whole, the other five as read.
    const int writes = Sent(164);
    PickInList(Control<QComboBox>(kFloatMaterial), QStringLiteral("PTFE"));
    EXPECT_EQ(Control<CHartComboBox>(kFloatMaterial)->GetState(), HART_STATE_CHANGED);
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    // One 164 carries all six meter fields: the five not picked go back with the codes that were
    // read, and Float Material with 6, the code the test expects for PTFE.
    EXPECT_EQ(Sent(164), writes + 1);
    for (const auto& meter : kMeter) {
        const char expected = meter.control == kFloatMaterial ? 6 : meter.code;
        EXPECT_EQ(simulator.StoredValue(QLatin1String(meter.field)), QByteArray(1, expected)) << meter.field;
    }
    // Read back: the page shows what the device now holds.
    EXPECT_EQ(Control<CHartComboBox>(kFloatMaterial)->GetState(), HART_STATE_NORMAL);
    // After a successful write the page reads back, so the control returns to normal and shows
    // what the device stores.
    EXPECT_EQ(Shown(kFloatMaterial), QStringLiteral("PTFE"));

    // A refused write marks its controls; a later pick shows as changed.
    PickInList(Control<QComboBox>(kConeType), Control<QComboBox>(kConeType)->itemText(0));
    // Response code 7 makes hartsim refuse the next command; it is reset right after so later
    // requests are answered.
    simulator.SetResponseCode(7);
    WriteAll();
    simulator.SetResponseCode(0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    // Meter Type was not picked but still shows the error, since the refused 164 carries all six
    // meter fields.
    EXPECT_EQ(Control<CHartComboBox>(kMeterType)->GetState(), HART_STATE_ERROR);
    EXPECT_TRUE(
        Control<CHartComboBox>(kMeterType)->GetStateText().startsWith(QStringLiteral("Fehler beim Senden: <b>")));
    // A pick after the error moves the control from the error state to the changed state.
    PickInList(Control<QComboBox>(kIndicator), Control<QComboBox>(kIndicator)->itemText(0));
    EXPECT_EQ(Control<CHartComboBox>(kIndicator)->GetState(), HART_STATE_CHANGED);
    SaveScreenshot(QStringLiteral("n6-device-states"), &CurrentPage());
}

TEST_F(N6PageDeviceTest, ADeviceThePlugInDoesNotServeGetsNothingOfTheOneBefore)
{
    StoreDeviceValues();
    ASSERT_NO_FATAL_FAILURE(StartDevicePage(1));
    ReadAll();
    ASSERT_TRUE(TakeBoxTexts().empty());
    ASSERT_EQ(Shown(kMeterSize), QStringLiteral("DN 40"));
    // Precondition: the page's cyclic poll runs before the device is swapped.
    ASSERT_TRUE(CurrentPage().IsCyclicRunning());

    // Device C, of a type the plug-in does not serve, with values of its own, takes A's place.
    const std::uint8_t a[3] = {0x01, 0x02, 0x03};
    const std::uint8_t c[3] = {0x0C, 0x0C, 0x0C};
    // Type 99 is not CN6Transmitter::kDeviceType, so the module must reject this device at the
    // next HART init.
    simulator.SetIdentity(0x26, 99, c);
    for (const char* field : {"Meter Size", "Cone Type", "Float Material"})
        simulator.SetStoredValue(QLatin1String(field), QByteArray(1, 1));
    simulator.SetStoredValue(QStringLiteral("Serial Number"), QByteArray("SN-C        "));
    // ID_HART_INIT identifies the device anew, and its one box says the module does not support
    // it.
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"gerät wird vom aktuellen modul nicht unterstützt!"});
    // Empties what hartsim received, so the later check for no commands covers only the read and
    // write that follow.
    simulator.ClearReceived();
    // Nothing of A shows, nothing is read, and the poll has stopped.
    EXPECT_EQ(Text(kSerialNumber), QString());
    EXPECT_EQ(Shown(kMeterSize), QString());
    EXPECT_EQ(Shown(kFloatMaterial), QString());
    EXPECT_FALSE(CurrentPage().IsCyclicRunning());
    ReadAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Text(kSerialNumber), QString());
    // A change and "Daten schreiben" send nothing to C.
    PickInList(Control<QComboBox>(kIndicator), Control<QComboBox>(kIndicator)->itemText(0));
    WriteAll();
    // The program refuses the write itself with one box, and hartsim gets no command at all.
    EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Dar HART-Modul ist nicht initialisiert."});
    EXPECT_TRUE(simulator.ReceivedCommands().empty());
    SaveScreenshot(QStringLiteral("n6-device-not-served"), &CurrentPage());

    // A is back: nothing of C shows, the indicator picked for none is dropped with a word,
    // and the page polls again.
    StoreDeviceValues();
    // A's values and identity come back, with the plug-in's own device type.
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, a);
    simulator.ClearReceived();
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind(..., 0) == 0 checks that the single box begins with that sentence; what follows lists
    // the indicator change made while C was there.
    EXPECT_EQ(boxes[0].rfind("Die Änderungen für das vorige Gerät wurden nicht geschickt und sind verworfen:\n", 0), 0u)
        << boxes[0];
    EXPECT_EQ(Text(kSerialNumber), QString());
    // Right after the init the fields stay empty until the next read, and the indicator picked for
    // C is not kept.
    EXPECT_EQ(Shown(kIndicator), QString());
    EXPECT_TRUE(CurrentPage().IsCyclicRunning());
    // Waits without a time limit until hartsim receives command 3, the first poll after the page's
    // poll restarts.
    while (simulator.ReceivedCommands({3}).empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ReadAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Text(kSerialNumber), QStringLiteral("SN-4711"));
    EXPECT_EQ(Shown(kMeterSize), QStringLiteral("DN 40"));
    EXPECT_EQ(Shown(kHartDeviceType), QStringLiteral("N6"));
}

TEST_F(N6PageDeviceTest, APasswordLogsInAtTheShownProtectionLevelAndStaysSecret)
{
    ASSERT_NO_FATAL_FAILURE(StartDevicePage(1));
    ReadAll();
    ASSERT_EQ(Shown(kWriteProtect), QStringLiteral("freigegeben für Experten"));
    // The device now wants another level-1 code than the module logged in with: only 166
    // with protection 0x7D and this code is taken.
    simulator.SetAccessCode(0x7D, 0x01020304);
    const int logins = Sent(166);
    // 0x01020304 is typed in decimal, as 16909060.
    TypeInto(Control<QLineEdit>(kPassword), QString::number(0x01020304));
    auto* password = Control<CHartEdit>(kPassword);
    EXPECT_EQ(password->GetState(), HART_STATE_CHANGED);
    // The edit masks what was typed, and its state text leaves the code out.
    EXPECT_NE(password->displayText(), QStringLiteral("16909060"));
    EXPECT_FALSE(password->GetStateText().contains(QStringLiteral("16909060")));
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes[0].text.toStdString();
    EXPECT_EQ(Sent(166), logins + 1);
    // The protection code becomes 0x7D, the level the write-protect combo shows.
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Write Protect Code")), QByteArray(1, 0x7D));
    // Neither the decimal form nor the code's four bytes in either order, with or without blanks,
    // may appear in Hart.log.
    for (const char* code : {"16909060", "01 02 03 04", "04 03 02 01", "01020304"})
        EXPECT_FALSE(HartLog().contains(QLatin1String(code))) << code;

    // With the wrong code the device refuses, and says so without the code either.
    TypeInto(password, QStringLiteral("12345"));
    // 12345 matches no code of the device, so the login is refused with one box and the password
    // edit turns to the error state.
    WriteAll();
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(password->GetState(), HART_STATE_ERROR);
    EXPECT_FALSE(HartLog().contains(QStringLiteral("12345")));
    // 12345 is 0x3039, so "30 39" would be its bytes as the log prints them.
    EXPECT_FALSE(HartLog().contains(QStringLiteral("30 39")));
}

TEST_F(N6PageDeviceTest, TheAccessLevelDecidesWhatCanBeChanged)
{
    // Editable from level 1 on.
    const int level1[] = {kPollingAddress, kPreambles, kMeterType, kIndicator,
                          kMeterSize,      kConeType,  kFloatType, kFloatMaterial};
    // Editable only from level 2, so read-only at both levels tried here.
    const int level2[] = {kSerialNumber, kTypeCoding};
    // Editable at every level, 0 included.
    const int everyLevel[] = {kWriteProtect, kPassword};
    const int never[] = {kManufacturer, kHartDeviceType, kDeviceId, kFirmware, kSoftwareRevision};
    // Between the levels, Restart gives the second one a fresh program before StartDevicePage logs
    // in again.
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        if (level > 0)
            Restart();
        ASSERT_NO_FATAL_FAILURE(StartDevicePage(level));
        ReadAll();
        for (int id : level1)
            EXPECT_EQ(Hart(id)->IsEditable() != FALSE, level >= 1) << id;
        for (int id : level2)
            EXPECT_FALSE(Hart(id)->IsEditable()) << id;
        for (int id : everyLevel)
            EXPECT_TRUE(Hart(id)->IsEditable()) << id;
        for (int id : never)
            EXPECT_FALSE(Hart(id)->IsEditable()) << id;
    }
    // Read-only edits take no typing.
    TypeInto(Control<QLineEdit>(kSerialNumber), QStringLiteral("X"));
    // The loop ended at level 1, where the serial number is read-only; typing into it must leave
    // its state normal.
    EXPECT_EQ(Control<CHartEdit>(kSerialNumber)->GetState(), HART_STATE_NORMAL);
}

TEST_F(N6PageDeviceTest, EnteringTwiceShowsThatThePollCannotStart)
{
    // Entering the page once starts the poll without any box.
    ASSERT_NO_FATAL_FAILURE(StartDevicePage(0));
    EXPECT_TRUE(CurrentPage().IsCyclicRunning());
    EXPECT_TRUE(m_notifier.boxes.empty());
    // A second enter message while the poll already runs cannot start it again, and says so in one
    // stop box.
    SendWindowMessage(&CurrentPage(), DialogPageMessages().enter, 0, 0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text,
              QStringLiteral("Der Timer zur zyklischen Datenabfrage konnte nicht gestartet "
                             "werden.\nZyklische Daten und automatische Verbindungsherstellung "
                             "sind nicht verfügbar."));
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    // Leaving stops the poll; entering again starts it without a box.
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    // Switching back to the transmitter page leaves the Device page and stops its poll.
    EXPECT_FALSE(CurrentPage().IsCyclicRunning());
    ClickToolBar(kDeviceButton);
    EXPECT_TRUE(CurrentPage().IsCyclicRunning());
    // Entering again after leaving starts the poll, and the box count stays at one.
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
}

} // namespace

TEST_F(N6PageDeviceTest, InEnglishThePagesTakeTheTextsOfTheStringModule)
{
    // Set before the page is built, so its labels come in English.
    theN6App.SetLanguage(QStringLiteral("en"));
    ASSERT_NO_FATAL_FAILURE(StartDevicePage(1));
    EXPECT_EQ(Control<QLabel>(1203)->text(), QStringLiteral("Manufacturer identification"));
    // The write-protect combo is filled from the device, so it stays empty until the read.
    EXPECT_EQ(Shown(kWriteProtect), QString());
    ReadAll();
    EXPECT_EQ(Shown(kWriteProtect), QStringLiteral("open to experts"));
    // Page(role) also gives the Process conditions page, which is not shown here; no label on
    // either page may read "?".
    for (N6PageRole role : {N6_PAGE_DEVICE, N6_PAGE_PROCESS_CONDITIONS}) {
        for (const QLabel* label : Module()->Page(role)->findChildren<QLabel*>())
            EXPECT_NE(label->text(), QStringLiteral("?")) << role;
    }
    EXPECT_EQ(Child<QLabel>(Module()->Page(N6_PAGE_PROCESS_CONDITIONS), 1204)->text(),
              QStringLiteral("Process parameters"));
    SaveScreenshot(QStringLiteral("n6-device-en"), &CurrentPage());
}
