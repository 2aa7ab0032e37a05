/*
 * Loads the shipped base description and the transmitter's description over it, then checks the
 * result against what the configuration pages need. kBindings lists each page control as a command
 * number, field name and direction. The first test looks each one up through GetCommand and
 * GetFieldInfo and reads it as text, while kPlainCommands only has to exist. The other tests pin
 * each write command's minimum access level, the execution priorities that order a write-all, the
 * layout and German texts of login command 166, and a German text for each status bit. Every test
 * starts from the fixture driver built in SetUp.
 */
#include <gtest/gtest.h>

#include "HartDriver.h"
#include "HartTestSupport.h"

// The transmitter's description merged over the shipped base, as the plug-in loads them:
// every field the pages bind or set must exist in the direction they use it.

namespace {

// Which frame of the command must carry the field: Write needs it in the request, Read in the
// response.
enum Direction { Read, Write };

// One page control: the command it runs and the field it binds, by the name the description gives
// it.
struct Binding
{
    Direction direction;
    int command;
    // Exact field name as the description spells it, spaces included; lookups match this text.
    const char* field;
};

// A name may repeat across commands, since each pair is checked on its own. A value is usually
// read by one command and written by another, as with 163 and 164 for the meter data. Names with a
// ".BitN" part pick one bit of a field and must resolve like plain names.
const Binding kBindings[] = {
    // Device page
    {Write, 6, "PollingAddress"},
    {Write, 59, "NumPreambles"},
    {Write, 150, "Serial Number"},
    {Write, 159, "Type Coding"},
    {Write, 164, "Meter Type"},
    {Write, 164, "Indicator Type"},
    {Write, 164, "Meter Size"},
    {Write, 164, "Cone Type"},
    {Write, 164, "Float Type"},
    {Write, 164, "Float Material"},
    {Write, 166, "Protection Level"},
    {Write, 166, "Password"},
    {Read, 0, "Manufacturer ID"},
    {Read, 0, "Device Type"},
    {Read, 0, "Device ID"},
    {Read, 0, "Software Revision"},
    {Read, 15, "Write Protect Code"},
    {Read, 148, "Firmware Version"},
    {Read, 149, "Serial Number"},
    {Read, 158, "Type Coding"},
    {Read, 163, "Meter Type"},
    {Read, 163, "Indicator Type"},
    {Read, 163, "Meter Size"},
    {Read, 163, "Cone Type"},
    {Read, 163, "Float Type"},
    {Read, 163, "Float Material"},
    // Factory page
    {Write, 155, "Manufacturer ID"},
    {Write, 155, "Device Type"},
    {Write, 155, "Device ID"},
    {Write, 155, "Flag.Bit0"},
    {Write, 155, "Temperature Compensation Coefficient"},
    {Write, 155, "Flag.Bit1"},
    {Read, 190, "Manufacturer ID"},
    {Read, 190, "Device Type"},
    {Read, 190, "Device ID"},
    {Read, 190, "Flag.Bit0"},
    {Read, 190, "Temperature Compensation Coefficient"},
    {Read, 190, "Reference Temperature"},
    {Read, 190, "Temperature Offset Sensor A"},
    {Read, 190, "Temperature Offset Sensor B"},
    {Read, 190, "Flag.Bit1"},
    {Read, 205, "Received Frames"},
    {Read, 205, "Foreign Frames"},
    {Read, 205, "Framing Errors"},
    {Read, 205, "Overrun Errors"},
    {Read, 205, "Parity Errors"},
    {Read, 205, "Checksum Errors"},
    {Read, 205, "Discarded Frames"},
    {Read, 205, "Operating Minutes"},
    {Read, 206, "Operating Minutes"},
    {Read, 206, "Warmstarts"},
    {Read, 206, "Coldstarts"},
    {Read, 206, "User Restarts"},
    {Read, 206, "Min Temperature"},
    {Read, 206, "Max Temperature"},
    {Read, 206, "Avg Temperature"},
    {Read, 206, "Cur Temperature"},
    // Cyclic poll (every page) and its recording
    {Read, 3, "PV Current"},
    {Read, 3, "PV Value"},
    {Read, 3, "PV Unit Code"},
    {Read, 3, "SV Value"},
    {Read, 3, "SV Unit Code"},
    // Process conditions page
    {Write, 17, "Message"},
    {Write, 18, "Tag"},
    {Write, 18, "Descriptor"},
    {Write, 18, "Date"},
    {Write, 152, "Temperature Value"},
    {Write, 152, "Temperature Unit"},
    {Write, 152, "Pressure Value"},
    {Write, 152, "Pressure Unit"},
    {Write, 152, "Density Value"},
    {Write, 152, "Density Unit"},
    {Write, 152, "Viscosity Value"},
    {Write, 152, "Viscosity Unit"},
    {Write, 152, "Compressibility Factor"},
    {Write, 157, "Operating Fluid"},
    {Read, 12, "Message"},
    {Read, 13, "Tag"},
    {Read, 13, "Descriptor"},
    {Read, 13, "Date"},
    {Read, 144, "Flow Type"},
    {Read, 144, "Flags.Bit0"},
    {Read, 144, "Flags.Bit1"},
    {Read, 144, "Flags.Bit2"},
    {Read, 144, "Flags.Bit4"},
    {Read, 144, "Flags.Bit5"},
    {Read, 151, "Temperature Value"},
    {Read, 151, "Temperature Unit"},
    {Read, 151, "Pressure Value"},
    {Read, 151, "Pressure Unit"},
    {Read, 151, "Density Value"},
    {Read, 151, "Density Unit"},
    {Read, 151, "Viscosity Value"},
    {Read, 151, "Viscosity Unit"},
    {Read, 151, "Compressibility Factor"},
    {Read, 156, "Operating Fluid"},
    // Linearization page
    {Read, 142, "Configuration Status"},
    {Read, 144, "FS Calibration Value"},
    {Read, 144, "Calibration Flow Unit Code"},
    {Write, 146, "Index"},
    {Read, 146, "x Value"},
    {Read, 146, "y Value"},
    {Read, 200, "Date"},
    {Read, 200, "Hour"},
    {Read, 200, "Calibrator ID"},
    {Read, 202, "Date"},
    {Read, 202, "Hour"},
    {Read, 202, "Calibrator ID"},
    {Read, 204, "Calibrations"},
    {Write, 145, "FS Calibration Value"},
    {Write, 145, "Calibration Flow Unit Code"},
    {Write, 145, "Flow Type"},
    {Write, 145, "Flags.Bit0"},
    {Write, 145, "Flags.Bit1"},
    {Write, 145, "Flags.Bit2"},
    {Write, 145, "Flags.Bit4"},
    {Write, 145, "Flags.Bit5"},
    {Write, 145, "Table Index"},
    {Write, 147, "Index"},
    {Write, 147, "x Value"},
    {Write, 147, "y Value"},
    {Write, 201, "Date"},
    {Write, 201, "Hour"},
    {Write, 201, "Calibrator ID"},
    {Write, 203, "Date"},
    {Write, 203, "Hour"},
    {Write, 203, "Calibrator ID"},
    {Write, 143, "Table Status"},
    {Write, 143, "Configuration Status"},
    // Output limits page
    {Write, 153, "Limit Switch"},
    {Read, 153, "Function"},
    {Read, 153, "Flow Limit Value"},
    {Read, 153, "Flow Limit Unit"},
    {Read, 153, "Hysteresis Value"},
    {Read, 153, "Counter Limit Value"},
    {Read, 153, "Counter Limit Unit"},
    {Write, 154, "Limit Switch"},
    {Write, 154, "Function"},
    {Write, 154, "Flow Limit Value"},
    {Write, 154, "Flow Limit Unit"},
    {Write, 154, "Hysteresis Value"},
    {Write, 154, "Counter Limit Value"},
    {Write, 154, "Counter Limit Unit"},
    {Read, 48, "StatusByte 2"},
    {Read, 48, "StatusByte 3"},
    // Output values page
    {Read, 14, "PV Lower Sensor Limit"},
    {Read, 14, "PV Upper Sensor Limit"},
    {Read, 15, "PV Lower Range Value"},
    {Read, 15, "PV Upper Range Value"},
    {Read, 15, "PV Unit Code"},
    {Read, 15, "PV Damping Value"},
    {Read, 134, "LFC"},
    {Read, 134, "LFC On Percent"},
    {Read, 134, "LFC Off Percent"},
    {Write, 34, "PV Damping Value"},
    {Write, 44, "PV Unit"},
    {Write, 53, "Variable Code"},
    {Write, 53, "Unit Code"},
    {Write, 135, "LFC"},
    {Write, 135, "LFC On Percent"},
    {Write, 135, "LFC Off Percent"},
    {Write, 136, "Counter Control"},
    // Test page
    {Read, 48, "StatusByte 0"},
    {Read, 48, "StatusByte 1"},
    {Write, 40, "Fixed PV Current Level"},
    {Write, 45, "Current Level"},
    {Write, 46, "Current Level"},
};

// Commands the pages run without binding a field.
const int kPlainCommands[] = {38, 41, 42, 137, 138, 139, 167};

class HartN6DescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The base loads first with FALSE and the model second with TRUE, so the model goes over
        // the base. LoginLayoutAndTexts checks that base commands and texts the model leaves alone
        // survive this. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(driver.LoadDriverData(ShippedHartBase(), FALSE));
        ASSERT_TRUE(driver.LoadDriverData(ShippedHartN6(), TRUE));
    }

    CHartDriver driver;
};

} // namespace

TEST_F(HartN6DescriptionTest, EveryBoundFieldExistsInItsDirection)
{
    for (const Binding& binding : kBindings) {
        const QString name = QString::fromLatin1(binding.field);
        // Names the command and field in any failure, since one loop checks every binding.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(binding.command).arg(name).toStdString());
        CHartCommand command;
        // A missing command ends the test, as the field checks below would have nothing to look
        // at.
        ASSERT_TRUE(driver.GetCommand(binding.command, command));
        CHartField field;
        // GetFieldInfo fills in the field's type, its size and the frames it travels in.
        ASSERT_TRUE(command.GetFieldInfo(name, field));
        // A field with no type or no bytes could not be sent or shown, even though its name was
        // found.
        EXPECT_NE(field.type, HART_TYPE_NONE);
        EXPECT_GT(field.size, 0);
        // Only the direction the page uses is required; a field may also appear in the other
        // frame.
        if (binding.direction == Write)
            EXPECT_TRUE(field.inRequest);
        else
            EXPECT_TRUE(field.inResponse);
        // The controls move every value as text.
        QString text;
        // The command comes straight from GetCommand with no response copied in, so the text is
        // rendered from the field's initial content.
        EXPECT_TRUE(command.GetValueText(name, text));
        EXPECT_NE(text, QStringLiteral("?"));
    }
    // These commands run without a bound field, so only their presence is checked; the number is
    // printed on failure.
    for (const int number : kPlainCommands) {
        CHartCommand command;
        EXPECT_TRUE(driver.GetCommand(number, command)) << number;
    }
}

// Command 166, which carries the protection level and password, stays at level 0 so every user can
// send it.
TEST_F(HartN6DescriptionTest, WhoMayWriteWhat)
{
    struct Case
    {
        int command;
        int minAccessLevel;
    };
    // Users write the process data and linearise; experts the meter and the line; only
    // administrators what identifies the device.
    const Case cases[] = {{17, 0},  {18, 0},  {34, 0},  {44, 0},  {53, 0},  {135, 0}, {143, 0},
                          {145, 0}, {147, 0}, {152, 0}, {154, 0}, {157, 0}, {166, 0}, {203, 0},
                          {6, 1},   {59, 1},  {164, 1}, {201, 1}, {150, 2}, {155, 2}, {159, 2}};
    // The loop has no trace, so each check streams the command number into its failure message.
    for (const Case& c : cases) {
        CHartCommand command;
        ASSERT_TRUE(driver.GetCommand(c.command, command)) << c.command;
        EXPECT_EQ(command.minAccessLevel, c.minAccessLevel) << c.command;
    }
}

TEST_F(HartN6DescriptionTest, TheEndOfATableWriteAndTheProtectionRunAfterTheOtherWrites)
{
    // A write-all runs its queue by execution priority, the highest first: every write, then
    // the status that ends a table write, then the change of protection, since a device that
    // is locked first refuses the rest.
    const int writes[] = {6, 17, 18, 34, 44, 53, 59, 135, 145, 147, 150, 152, 154, 155, 157, 159, 164, 201, 203};
    // 143 ends a table write and 166 changes the protection; neither is in writes.
    CHartCommand status, protection;
    ASSERT_TRUE(driver.GetCommand(143, status));
    ASSERT_TRUE(driver.GetCommand(166, protection));
    // Every other write must rank strictly above 143, and 143 strictly above 166. In a
    // highest-first queue, 166 therefore runs last.
    for (const int number : writes) {
        CHartCommand command;
        ASSERT_TRUE(driver.GetCommand(number, command));
        EXPECT_GT(command.executionPriority, status.executionPriority) << number;
    }
    EXPECT_GT(status.executionPriority, protection.executionPriority);
}

TEST_F(HartN6DescriptionTest, LoginLayoutAndTexts)
{
    CHartCommand login;
    ASSERT_TRUE(driver.GetCommand(166, login));
    EXPECT_EQ(login.minAccessLevel, 0);
    // Protection Level is one INT8 byte and Password one INT32 of four bytes, which gives the
    // request size of 5.
    ASSERT_EQ(login.fields.size(), 2u);
    EXPECT_EQ(login.fields[0].name, QStringLiteral("Protection Level"));
    EXPECT_EQ(login.fields[0].type, HART_TYPE_INT8);
    EXPECT_EQ(login.fields[1].name, QStringLiteral("Password"));
    EXPECT_EQ(login.fields[1].type, HART_TYPE_INT32);
    EXPECT_EQ(login.GetRequestSize(), 5);
    // The device never sends the code back.
    EXPECT_EQ(login.GetResponseSize(), 1);
    // The ASSERT stops the test before response code 16 is indexed if the command does not define
    // it.
    ASSERT_TRUE(login.responses.count(16));
    EXPECT_EQ(login.responses[16].level, HART_RESPONSE_ERROR);
    // Translate maps the response's text key to its German text.
    EXPECT_EQ(driver.Translate(login.responses[16].text), QStringLiteral("Der Zugangscode ist falsch"));

    // Base commands the model leaves alone and base texts stay.
    CHartCommand message;
    EXPECT_TRUE(driver.GetCommand(12, message));
    EXPECT_EQ(driver.Translate(QStringLiteral("Framing_Error")), QStringLiteral("Rahmenfehler"));
}

TEST_F(HartN6DescriptionTest, EveryStatusBitHasAGermanText)
{
    // Twenty-four keys, in three runs of eight; the last run belongs to the two switches B1 and
    // B2.
    const char* keys[] = {
        "no Zero calibration",
        "no FS calibration",
        "no Temperature Compensation",
        "no Output Linearization",
        "Counter Value lost",
        "FRAM Error",
        "ROM Error",
        "Restart of Device",
        "no Linearization Table valid",
        "new Linearization Table bad",
        "Linearization Table under configuration",
        "Conflict between Unit System and Unit Code",
        "too few Number of x y values",
        "x y values not increasing",
        "first x value not 0%",
        "last y value not 100%",
        "B1 active",
        "B1 Flow >= limit",
        "B1 Flow < limit",
        "B1 Counter > limit",
        "B2 active",
        "B2 Flow >= limit",
        "B2 Flow < limit",
        "B2 Counter > limit",
    };
    // The test takes a result equal to the key as a missing text.
    for (const char* key : keys)
        EXPECT_NE(driver.Translate(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
    // The loop only shows that each text differs from its key. This line pins one exact text,
    // umlaut included, so a wrong encoding of the German texts would fail.
    EXPECT_EQ(driver.Translate(QStringLiteral("Counter Value lost")), QStringLiteral("Zählerstand verloren"));
}
