/*
 * Drives the simulated transmitter through the CSimulatedLineTest fixture, whose line joins a
 * driver, a port and a simulator loaded with the shipped base and N6 descriptions. Tests set
 * device state directly on line.simulator, such as access codes, stored values, response codes and
 * additional status bytes. They send commands through the driver and check the decoded answers,
 * the driver's status byte, the errorText of refused commands and the requests the simulator
 * recorded. Text gives the message text for a key, to compare with errorText.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "SimulatedLineTest.h"

// The simulated transmitter with the shipped descriptions: what it does beyond storing
// fields (login, polling address, the configuration-changed bit, the additional status).

namespace {

// The configuration-changed bit of the driver's second status byte.
constexpr std::uint8_t kConfigurationChanged = 0x40;

// The four bytes of a float's IEEE bits, most significant first, in the form stored values take.
// For example, 123.5f gives 42 f7 00 00.
QByteArray FloatBytes(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>(bits >> shift));
    return bytes;
}

class HartSimulatorTest : public CSimulatedLineTest
{
protected:
    // Room for a slow first answer under the sanitizers: a late answer would be taken for the
    // next request of the same command.
    HartSimulatorTest() : CSimulatedLineTest(1000, ShippedHartN6()) {}

    // Sends the command to polling address 0 and returns zero when it failed or was refused.
    bool Run(CHartCommand& command) { return line.driver.ExecuteCommand(command, FALSE, 0, 1); }
};

} // namespace

// Each protection level has its own code. Command 166 is accepted only with the code of the level
// it names, or for a level with no code, and a refused login must leave Write Protect Code as it
// was.
TEST_F(HartSimulatorTest, LoginChecksTheCodeOfEachProtectionLevel)
{
    // The level-0 code "ABCD" taken as a little-endian number.
    const std::uint32_t userCode = 'A' | 'B' << 8 | 'C' << 16 | 'D' << 24;
    line.simulator.SetAccessCode(0x7C, userCode);
    line.simulator.SetAccessCode(0x7D, 0x12345678);
    line.simulator.SetAccessCode(0x7E, 0x0BADC0DE);
    struct Case
    {
        const char* name;
        std::uint8_t level;
        std::uint32_t code;
        const char* errorKey; // nullptr: accepted
    };
    const Case cases[] = {
        {"user", 0x7C, userCode, nullptr},
        {"expert", 0x7D, 0x12345678, nullptr},
        {"administrator with the expert's code", 0x7E, 0x12345678, "Wrong_Access_Code"},
        {"administrator", 0x7E, 0x0BADC0DE, nullptr},
        {"logout: no code set for it", 0x7B, 0, nullptr},
        {"no protection level", 0x10, userCode, "Invalid_Protection_Level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Write protection is reset to 1 before each case, so an accepted login shows its level
        // there and a refused one leaves 1.
        line.simulator.SetStoredValue(QStringLiteral("Write Protect Code"), QByteArray(1, '\x01'));
        CHartCommand login = Command(166);
        ASSERT_TRUE(login.SetInt8("Protection Level", c.level));
        ASSERT_TRUE(login.SetInt32("Password", static_cast<std::int32_t>(c.code)));
        // Run is nonzero exactly for the accepted cases.
        EXPECT_EQ(Run(login) != 0, c.errorKey == nullptr);
        EXPECT_EQ(login.errorText, c.errorKey ? Text(c.errorKey) : QString());
        // An accepted login is the device's write protection; a refused one changes nothing.
        EXPECT_EQ(line.simulator.StoredValue(QStringLiteral("Write Protect Code")),
                  QByteArray(1, static_cast<char>(c.errorKey ? 0x01 : c.level)));
        // The password is checked but never kept as a stored field.
        EXPECT_TRUE(line.simulator.StoredValue(QStringLiteral("Password")).isEmpty());
    }
    EXPECT_EQ(Text("Wrong_Access_Code"), QStringLiteral("Der Zugangscode ist falsch"));

    // The user's code goes out in reverse character order.
    CHartCommand login = Command(166);
    login.SetInt8("Protection Level", 0x7C);
    login.SetInt32("Password", static_cast<std::int32_t>(userCode));
    ASSERT_TRUE(Run(login));
    // The password 0x44434241 travels most significant byte first, 44 43 42 41, which reads as
    // DCBA after the level byte 0x7C. The literal is split because the D would otherwise continue
    // the hex escape.
    EXPECT_EQ(line.simulator.LastRequestData(), QByteArray("\x7C"
                                                           "DCBA"));
    // A login is no change of the configuration.
    EXPECT_FALSE(line.simulator.ConfigurationChanged());
}

// The four additional status bytes set on the simulator come back in the fields StatusByte 0 to 3
// of command 48.
TEST_F(HartSimulatorTest, TestsSetTheAdditionalStatusBytes)
{
    const std::uint8_t bytes[] = {0x03, 0x80, 0x05, 0x0F};
    for (int i = 0; i < 4; ++i)
        line.simulator.SetAdditionalStatus(i, bytes[i]);
    CHartCommand status = Command(48);
    ASSERT_TRUE(Run(status));
    for (int i = 0; i < 4; ++i) {
        std::uint8_t value = 0;
        EXPECT_TRUE(status.GetInt8(QStringLiteral("StatusByte %1").arg(i), value));
        EXPECT_EQ(value, bytes[i]) << i;
    }
}

TEST_F(HartSimulatorTest, CommandSixMovesTheDeviceToANewPollingAddress)
{
    CHartCommand move = Command(6);
    ASSERT_TRUE(move.SetInt8("PollingAddress", 5));
    ASSERT_TRUE(Run(move));
    EXPECT_EQ(line.simulator.PollingAddress(), 5);
    CHartCommand identify = Command(0);
    // The device no longer answers at address 0, so this identification fails.
    EXPECT_FALSE(line.driver.ExecuteCommand(identify, TRUE, 0, 1));
    // Settle(0) only purges the port, dropping anything left over from the failed request before
    // the next one.
    line.Settle(0);
    EXPECT_TRUE(line.driver.ExecuteCommand(identify, TRUE, 5, 1));

    // Beyond the HART 5 range: refused, the address stays.
    ASSERT_TRUE(move.SetInt8("PollingAddress", 16));
    EXPECT_FALSE(Run(move));
    EXPECT_EQ(move.errorText, Text("Invalid_Selection"));
    EXPECT_EQ(line.simulator.PollingAddress(), 5);
}

// A response code set for command 17 refuses only that command. Command 3 still passes, and
// setting 0 lets 17 through again.
TEST_F(HartSimulatorTest, OneCommandCanBeRefusedAlone)
{
    line.simulator.SetResponseCodeOf(17, 7);
    CHartCommand write = Command(17);
    ASSERT_TRUE(write.SetValueText("Message", QStringLiteral("REFUSED")));
    EXPECT_FALSE(Run(write));
    CHartCommand read = Command(3);
    EXPECT_TRUE(Run(read));
    line.simulator.SetResponseCodeOf(17, 0);
    EXPECT_TRUE(Run(write));
}

// Only an accepted write sets the bit. It then stays set in every answer until command 38 clears
// it.
TEST_F(HartSimulatorTest, AWriteSetsTheConfigurationChangedBitUntilCommand38)
{
    CHartCommand read = Command(3);
    ASSERT_TRUE(Run(read));
    EXPECT_EQ(line.driver.StatusByte2() & kConfigurationChanged, 0);

    // A refused write changes nothing.
    line.simulator.SetResponseCode(7);
    CHartCommand write = Command(17);
    ASSERT_TRUE(write.SetValueText("Message", QStringLiteral("NEW MESSAGE")));
    EXPECT_FALSE(Run(write));
    line.simulator.SetResponseCode(0);
    ASSERT_TRUE(Run(read));
    EXPECT_EQ(line.driver.StatusByte2() & kConfigurationChanged, 0);

    // The answer to the write already carries the bit, and every answer after it.
    ASSERT_TRUE(Run(write));
    EXPECT_EQ(line.driver.StatusByte2() & kConfigurationChanged, kConfigurationChanged);
    ASSERT_TRUE(Run(read));
    EXPECT_EQ(line.driver.StatusByte2() & kConfigurationChanged, kConfigurationChanged);

    CHartCommand reset = Command(38);
    ASSERT_TRUE(Run(reset));
    EXPECT_EQ(line.driver.StatusByte2() & kConfigurationChanged, 0);
    ASSERT_TRUE(Run(read));
    EXPECT_EQ(line.driver.StatusByte2() & kConfigurationChanged, 0);
}

// The primary variable is set as current 12, value 50 and unit code 39, and the secondary variable
// through stored fields. Commands 3 and 2 must decode them.
TEST_F(HartSimulatorTest, CommandsOneToThreeFollowTheirDescriptions)
{
    line.simulator.SetPrimaryVariable(12.0f, 50.0f, 39);
    line.simulator.SetStoredValue(QStringLiteral("SV Unit Code"), QByteArray(1, '\x29'));
    line.simulator.SetStoredValue(QStringLiteral("SV Value"), FloatBytes(123.5f));
    CHartCommand read = Command(3);
    ASSERT_TRUE(Run(read));
    float current = 0, value = 0, secondary = 0;
    std::uint8_t unit = 0, secondaryUnit = 0;
    EXPECT_TRUE(read.GetFloat("PV Current", current));
    EXPECT_TRUE(read.GetFloat("PV Value", value));
    EXPECT_TRUE(read.GetInt8("PV Unit Code", unit));
    EXPECT_TRUE(read.GetFloat("SV Value", secondary));
    EXPECT_TRUE(read.GetInt8("SV Unit Code", secondaryUnit));
    EXPECT_EQ(current, 12.0f);
    EXPECT_EQ(value, 50.0f);
    EXPECT_EQ(unit, 39);
    EXPECT_EQ(secondary, 123.5f);
    EXPECT_EQ(secondaryUnit, 0x29);

    CHartCommand percent = Command(2);
    ASSERT_TRUE(Run(percent));
    float share = 0;
    EXPECT_TRUE(percent.GetFloat("PV Percent", share));
    EXPECT_EQ(share, 50.0f);

    // Without descriptions the device still answers the three as the standard lays them out.
    EXPECT_FALSE(line.simulator.LoadDescriptions(HartTestData("no_root.xml"), false));
    CHartCommand standard;
    // The driver reloads only the base descriptions, so it still knows command 1.
    ASSERT_TRUE(line.driver.LoadDriverData(ShippedHartBase(), FALSE));
    ASSERT_TRUE(line.driver.GetCommand(1, standard));
    ASSERT_TRUE(Run(standard));
    EXPECT_TRUE(standard.GetFloat("PV Value", value));
    EXPECT_EQ(value, 50.0f);
    // Any other command is unknown to it now.
    CHartCommand message = Command(12);
    // Cleared first, so only lines from this request are searched.
    line.sink.Clear();
    EXPECT_FALSE(Run(message));
    // The logged line is the Undefined_Response text with 64 in place of its %d.
    EXPECT_TRUE(line.sink.Contains(Text("Undefined_Response").replace(QStringLiteral("%d"), QStringLiteral("64"))))
        << line.sink.Lines().join(QLatin1Char('\n')).toStdString();
}

// Limit switches 1 and 2 are written through command 154 with different pairs (1 and 10, 2 and
// 20), then read through 153. Each switch must return its own pair.
TEST_F(HartSimulatorTest, EachLimitSwitchKeepsItsOwnSettings)
{
    for (const std::uint8_t which : {1, 2}) {
        CHartCommand write = Command(154);
        ASSERT_TRUE(write.SetInt8("Limit Switch", which));
        ASSERT_TRUE(write.SetInt8("Function", which));
        ASSERT_TRUE(write.SetFloat("Flow Limit Value", 10.0f * which));
        ASSERT_TRUE(Run(write));
    }
    for (const std::uint8_t which : {1, 2}) {
        CHartCommand read = Command(153);
        ASSERT_TRUE(read.SetInt8("Limit Switch", which));
        ASSERT_TRUE(Run(read));
        std::uint8_t function = 0;
        float limit = 0;
        EXPECT_TRUE(read.GetInt8("Function", function));
        EXPECT_TRUE(read.GetFloat("Flow Limit Value", limit));
        EXPECT_EQ(function, which);
        EXPECT_EQ(limit, 10.0f * which);
    }
}

// The units written by commands 44 and 53 (variable code 1) are the unit codes commands 3 and 15
// report.
TEST_F(HartSimulatorTest, AWrittenUnitIsTheOneTheCyclicReadReports)
{
    CHartCommand flowUnit = Command(44);
    ASSERT_TRUE(flowUnit.SetInt8("PV Unit", 75));
    ASSERT_TRUE(Run(flowUnit));
    CHartCommand counterUnit = Command(53);
    ASSERT_TRUE(counterUnit.SetInt8("Variable Code", 1));
    ASSERT_TRUE(counterUnit.SetInt8("Unit Code", 61));
    ASSERT_TRUE(Run(counterUnit));

    CHartCommand read = Command(3);
    ASSERT_TRUE(Run(read));
    std::uint8_t primary = 0, secondary = 0;
    EXPECT_TRUE(read.GetInt8("PV Unit Code", primary));
    EXPECT_TRUE(read.GetInt8("SV Unit Code", secondary));
    EXPECT_EQ(primary, 75);
    EXPECT_EQ(secondary, 61);
    CHartCommand range = Command(15);
    ASSERT_TRUE(Run(range));
    EXPECT_TRUE(range.GetInt8("PV Unit Code", primary));
    EXPECT_EQ(primary, 75);
}

// Stored fields are kept per command, so the same field name in two commands holds two values.
TEST_F(HartSimulatorTest, EachCommandAnswersWhatItsOwnWriteStored)
{
    // The tag's date and the user's linearisation record share a field name, not a value.
    CHartCommand tag = Command(18);
    ASSERT_TRUE(tag.SetValueText("Tag", QStringLiteral("FT-1")));
    ASSERT_TRUE(tag.SetValueText("Date", QStringLiteral("24.12.2005")));
    ASSERT_TRUE(Run(tag));
    CHartCommand record = Command(203);
    ASSERT_TRUE(record.SetValueText("Date", QStringLiteral("01.02.2026")));
    ASSERT_TRUE(Run(record));
    QString date;
    CHartCommand readTag = Command(13);
    ASSERT_TRUE(Run(readTag));
    EXPECT_TRUE(readTag.GetValueText("Date", date));
    EXPECT_EQ(date, QStringLiteral("24.12.2005"));
    CHartCommand readRecord = Command(202);
    ASSERT_TRUE(Run(readRecord));
    EXPECT_TRUE(readRecord.GetValueText("Date", date));
    EXPECT_EQ(date, QStringLiteral("01.02.2026"));
    // The maker's record was never written: its date is unset.
    CHartCommand readMaker = Command(200);
    ASSERT_TRUE(Run(readMaker));
    EXPECT_TRUE(readMaker.GetValueText("Date", date));
    EXPECT_EQ(date, QStringLiteral("00.00.1900"));
    // ReceivedCommands keeps only the given numbers, in order of arrival, so the reads 13, 202 and
    // 200 are left out.
    EXPECT_EQ(line.simulator.ReceivedCommands({18, 203}), (std::vector<int>{18, 203}));

    // Values that are no numbers are answered as they are.
    line.simulator.SetStoredValueOf(144, QStringLiteral("FS Calibration Value"),
                                    FloatBytes(std::numeric_limits<float>::infinity()));
    CHartCommand configuration = Command(144);
    ASSERT_TRUE(Run(configuration));
    float fullScale = 0;
    ASSERT_TRUE(configuration.GetFloat("FS Calibration Value", fullScale));
    EXPECT_TRUE(std::isinf(fullScale));
}

// Logins with password 0 succeed because no code is set here. Afterwards command 164 needs level
// 0x7D, command 17 fails under 0x7B, and the read of 163 stays open at every level.
TEST_F(HartSimulatorTest, AfterALoginWritesNeedItsLevel)
{
    CHartCommand meter = Command(164); // experts
    ASSERT_TRUE(meter.SetInt8("Float Material", 3));
    CHartCommand message = Command(17); // everybody
    ASSERT_TRUE(message.SetValueText("Message", QStringLiteral("HALLO")));
    // Before any login the device takes every write.
    EXPECT_TRUE(Run(meter));
    struct Case
    {
        const char* name;
        std::uint8_t protection;
        bool meterTaken;
        bool messageTaken;
        const char* refusal;
    };
    const Case cases[] = {
        {"operator", 0x7C, false, true, "Access_Restricted"},
        {"expert", 0x7D, true, true, nullptr},
        {"locked", 0x7B, false, false, "In_Write_Protect_Mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHartCommand login = Command(166);
        ASSERT_TRUE(login.SetInt8("Protection Level", c.protection));
        ASSERT_TRUE(login.SetInt32("Password", 0));
        ASSERT_TRUE(Run(login));
        EXPECT_EQ(Run(meter) != 0, c.meterTaken);
        if (c.refusal) {
            EXPECT_EQ(meter.errorText, Text(c.refusal));
        }
        EXPECT_EQ(Run(message) != 0, c.messageTaken);
        // Reading stays open.
        CHartCommand read = Command(163);
        EXPECT_TRUE(Run(read));
    }
    const std::vector<CHartSimulator::Received> received = line.simulator.ReceivedRequests();
    ASSERT_FALSE(received.empty());
    // The last case ends with meter, message and read, so the second-to-last request is the
    // message refused with code 7.
    EXPECT_EQ(received.back().command, 163);
    EXPECT_EQ(received[received.size() - 2].responseCode, 7); // the message, locked
}
