/*
 * These tests run CHartDriver::ExecuteCommand against a simulated HART device through the
 * CSimulatedLineTest fixture. Each test sets simulator faults, response codes or device status,
 * executes commands built with Command(n), and checks the values read back, the command's
 * errorFlag and errorText, the driver's errorCount and the lines written to the sink. Text(key)
 * gives the translated text that the log and records hold. Several tests rely on earlier state:
 * faults must be cleared and the line settled before the next exchange, and merged description
 * files add commands the simulator may not know.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <thread>

#include "SimulatedLineTest.h"

namespace {

using HartExchangeTest = CSimulatedLineTest;

} // namespace

TEST_F(HartExchangeTest, IdentificationThenLongFrames)
{
    // The fixture has already filled in the long address before the test starts.
    EXPECT_EQ((std::vector<std::uint8_t>(line.port.longAddress, line.port.longAddress + 5)),
              (std::vector<std::uint8_t>{0x26, 0xE6, 0x01, 0x02, 0x03}));
    line.sink.Clear();
    CHartCommand identify = Command(0);
    ASSERT_TRUE(line.driver.ExecuteCommand(identify, TRUE, 0, 3));
    std::uint8_t deviceType = 0;
    ASSERT_TRUE(identify.GetInt8("Device Type", deviceType));
    EXPECT_EQ(deviceType, 230);
    const QStringList lines = line.sink.Lines();
    // A logged exchange gives five lines: a heading, the sent frame, the received frame, an empty
    // line and a line with a single space.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Command 000 Read Unique Identifier"));
    // The short frame's checksum is the XOR of delimiter, address, command and byte count:
    // 02^80^00^00 = 82.
    EXPECT_EQ(lines[1], QStringLiteral("TX: FF FF FF FF FF 02 80 00 00 82"));
    EXPECT_EQ(lines[2].toStdString(), "RD: FF FF FF FF FF 06 80 00 0E 00 00 FE 26 E6 05 05 01 01 08 00 01 02 03 BE");
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral(" "));

    // Exact float equality is expected, because the values travel as 4-byte IEEE 754 fields both
    // ways.
    line.simulator.SetPrimaryVariable(7.891f, 12.345f);
    CHartCommand read = Command(3);
    ASSERT_TRUE(line.driver.ExecuteCommand(read, FALSE, 0, 3));
    float current = 0, value = 0;
    read.GetFloat("PV Current", current);
    read.GetFloat("PV Value", value);
    EXPECT_EQ(current, 7.891f);
    EXPECT_EQ(value, 12.345f);
    EXPECT_FALSE(read.errorFlag);
    EXPECT_EQ(line.driver.errorCount, 0);
    // This is the long frame to the stored address. Its checksum is 82^A6^E6^01^02^03^03^00 = C1.
    // The first address byte is A6, which is 26 | 80.
    EXPECT_TRUE(line.sink.Lines().contains(QStringLiteral("TX: FF FF FF FF FF 82 A6 E6 01 02 03 03 00 C1")))
        << line.sink.Lines().join(QLatin1Char('\n')).toStdString();

    // Without preambles shown the lines start at the delimiter.
    line.port.showPreambles = FALSE;
    line.sink.Clear();
    ASSERT_TRUE(line.driver.ExecuteCommand(read, FALSE, 0, 3));
    EXPECT_EQ(line.sink.Lines()[1], QStringLiteral("TX: 82 A6 E6 01 02 03 03 00"));
    EXPECT_TRUE(line.sink.Lines()[2].startsWith(QStringLiteral("RD: 86 A6 E6 01 02 03 03 0B 00 00 40 FC 83 12")));
}

TEST_F(HartExchangeTest, EachFaultEndsInItsKey)
{
    // Each case must fail, log loggedKey and raise errorCount by exactly one. A null recordKey
    // means the command fails without setting errorFlag, as the malfunction case does.
    struct Case
    {
        const char* name;
        CHartSimulator::Faults faults;
        int command;
        const char* loggedKey; // a line the log must hold (a key or a status text key)
        const char* recordKey; // the record's error text, or nullptr for none
    };
    // This builds a Faults value from the default, with the lambda setting just one member.
    auto faults = [](auto set) {
        CHartSimulator::Faults faults;
        set(faults);
        return faults;
    };
    const Case cases[] = {
        {"silence", faults([](auto& f) { f.silent = true; }), 3, "READ_TIMEOUT", "ERROR_READ_NO_DATA"},
        {"late answer", faults([](auto& f) { f.lateAnswerMs = 400; }), 3, "READ_TIMEOUT", "ERROR_READ_NO_DATA"},
        {"bad checksum", faults([](auto& f) { f.badChecksum = true; }), 3, "ERROR_BAD_CHECKSUM", "ERROR_READ_NO_DATA"},
        {"wrong delimiter", faults([](auto& f) { f.wrongDelimiter = true; }), 3, "ERROR_WRONG_DELIMITER",
         "ERROR_READ_NO_DATA"},
        {"one preamble", faults([](auto& f) { f.onePreamble = true; }), 3, "ERROR_READ_NUM_PREAMBLES",
         "ERROR_READ_NO_DATA"},
        {"another device answers", faults([](auto& f) { f.wrongLongAddress = true; }), 1, "ERROR_READ_DEVICEID",
         "ERROR_READ_NO_DATA"},
        {"first attempt dropped", faults([](auto& f) { f.dropRequests = 1; }), 3, "READ_TIMEOUT", "ERROR_READ_NO_DATA"},
        {"communication error", faults([](auto& f) { f.communicationError = 0x10; }), 3, "Framing_Error",
         "Framing_Error"},
        {"malfunction", faults([](auto& f) { f.malfunction = true; }), 3, "Field_Device_Malfunction", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.simulator.SetFaults(c.faults);
        line.sink.Clear();
        CHartCommand command = Command(c.command);
        const int failedBefore = line.driver.errorCount;
        EXPECT_FALSE(line.driver.ExecuteCommand(command, FALSE, 0, 3));
        EXPECT_TRUE(line.sink.Contains(Text(c.loggedKey))) << line.sink.Lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(line.driver.errorCount, failedBefore + 1);
        EXPECT_EQ(command.errorFlag != 0, c.recordKey != nullptr);
        EXPECT_EQ(command.errorText, c.recordKey ? Text(c.recordKey) : QString());

        // Clearing the faults and then settling for lateAnswerMs keeps the 400 ms late answer from
        // landing in the next case's reception.
        line.simulator.SetFaults({});
        line.Settle(c.faults.lateAnswerMs);
    }
    // The next success starts the count again.
    CHartCommand command = Command(3);
    EXPECT_TRUE(line.driver.ExecuteCommand(command, FALSE, 0, 3));
    EXPECT_EQ(line.driver.errorCount, 0);

    // A device with another address answering command 0 is accepted; it is who answers.
    CHartSimulator::Faults other;
    other.wrongLongAddress = true;
    line.simulator.SetFaults(other);
    CHartCommand identify = Command(0);
    EXPECT_TRUE(line.driver.ExecuteCommand(identify, FALSE, 0, 3));
}

TEST_F(HartExchangeTest, NoiseBeforeThePreamblesIsSkipped)
{
    CHartSimulator::Faults faults;
    faults.noiseBeforePreambles = true;
    line.simulator.SetFaults(faults);
    CHartCommand command = Command(3);
    EXPECT_TRUE(line.driver.ExecuteCommand(command, FALSE, 0, 3));
}

TEST_F(HartExchangeTest, FourWritesBeforeGivingUp)
{
    // With the port closed every write fails. Four sends are logged, each followed by
    // ERROR_IO_WRITE, and the record then gets ERROR_WRITE_RETRY.
    line.port.Close();
    line.sink.Clear();
    CHartCommand command = Command(3);
    const int failedBefore = line.driver.errorCount;
    EXPECT_FALSE(line.driver.ExecuteCommand(command, FALSE, 0, 3));
    const QStringList lines = line.sink.Lines();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^TX: "))).size(), 4);
    EXPECT_EQ(lines.filter(Text("ERROR_IO_WRITE")).size(), 4);
    EXPECT_EQ(command.errorText, Text("ERROR_WRITE_RETRY"));
    EXPECT_EQ(line.driver.errorCount, failedBefore + 1);
}

TEST_F(HartExchangeTest, ResponseCodesAndDeviceStatus)
{
    struct Case
    {
        std::uint8_t code;
        bool succeeds;
        QString text;
    };
    // Code 8 is a warning: the command succeeds but sets the flag. Code 32 is an error and fails.
    // Code 5 has no entry and is treated as a warning whose text carries the number.
    const Case cases[] = {
        {8, true, Text("Update_Failure")},                      // warning: succeeds with the error flag
        {32, false, Text("Device_Busy")},                       // error
        {5, true, QStringLiteral("Unbekannter Antwortcode 5")}, // no entry: a warning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        line.simulator.SetResponseCode(c.code);
        line.sink.Clear();
        CHartCommand command = Command(3);
        EXPECT_EQ(line.driver.ExecuteCommand(command, FALSE, 0, 3) != 0, c.succeeds);
        EXPECT_TRUE(command.errorFlag);
        EXPECT_EQ(command.errorText, c.text);
        EXPECT_TRUE(line.sink.Contains(c.text));
    }
    line.simulator.SetResponseCode(0);

    // Status bits alone do not set errorFlag. Their texts are logged on one line, joined by "; ".
    line.simulator.SetDeviceStatus(0x40 | 0x20);
    line.sink.Clear();
    CHartCommand command = Command(3);
    EXPECT_TRUE(line.driver.ExecuteCommand(command, FALSE, 0, 3));
    EXPECT_FALSE(command.errorFlag);
    EXPECT_TRUE(line.sink.Contains(Text("Configuration_Changed") + QStringLiteral("; ") + Text("Cold_Start")));

    // A command the device does not know.
    ASSERT_TRUE(line.driver.LoadDriverData(HartTestData("driver_only.xml"), TRUE));
    line.simulator.SetDeviceStatus(0);
    CHartCommand unknown = Command(200);
    EXPECT_FALSE(line.driver.ExecuteCommand(unknown, FALSE, 0, 3));
    EXPECT_EQ(unknown.errorText, Text("Command_Not_Implemented"));
}

TEST_F(HartExchangeTest, TheAccessCodeNeverReachesTheLog)
{
    CHartCommand login = Command(166);
    ASSERT_TRUE(login.SetValueText("Password", QStringLiteral("9876")));
    ASSERT_TRUE(login.SetValueText("Access Level", QStringLiteral("2")));
    line.sink.Clear();
    ASSERT_TRUE(line.driver.ExecuteCommand(login, FALSE, 0, 3));
    // The device receives the real code bytes, while the log shows ** in their place.
    EXPECT_EQ(line.simulator.LastRequestData(), QByteArray("9876\x02"));
    const QStringList lines = line.sink.Lines();
    // The checksums too: each is the XOR of its frame, the code's bytes among them.
    EXPECT_EQ(lines[1], QStringLiteral("TX: FF FF FF FF FF 82 A6 E6 01 02 03 A6 05 ** ** ** ** 02 **"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" ** ** ** ** 02 **"))) << lines[2].toStdString();
    for (const QString& text : lines)
        EXPECT_FALSE(text.contains(QStringLiteral("39 38 37 36"))) << text.toStdString();

    // A failed login shows no raw bytes either; nor does any other record with a password.
    CHartSimulator::Faults faults;
    faults.badChecksum = true;
    line.simulator.SetFaults(faults);
    line.sink.Clear();
    EXPECT_FALSE(line.driver.ExecuteCommand(login, FALSE, 0, 3));
    EXPECT_TRUE(line.sink.Contains(QStringLiteral("RD: ")));
    for (const QString& text : line.sink.Lines())
        EXPECT_FALSE(text.contains(QStringLiteral("39 38 37 36"))) << text.toStdString();
    CHartCommand change = Command(167);
    ASSERT_TRUE(change.SetValueText("Password", QStringLiteral("9876")));
    line.sink.Clear();
    EXPECT_FALSE(line.driver.ExecuteCommand(change, FALSE, 0, 3));
    EXPECT_TRUE(line.sink.Contains(QStringLiteral("RD: ")));
    for (const QString& text : line.sink.Lines())
        EXPECT_FALSE(text.contains(QStringLiteral("39 38 37 36"))) << text.toStdString();
}

TEST_F(HartExchangeTest, TheDeviceKeepsWhatIsWritten)
{
    CHartCommand write = Command(18);
    ASSERT_TRUE(write.SetValueText("Tag", QStringLiteral("ft-101")));
    ASSERT_TRUE(write.SetValueText("Descriptor", QStringLiteral("Schwebekoerper")));
    ASSERT_TRUE(write.SetValueText("Date", QStringLiteral("24.12.2005")));
    ASSERT_TRUE(line.driver.ExecuteCommand(write, FALSE, 0, 3));
    CHartCommand read = Command(13);
    ASSERT_TRUE(line.driver.ExecuteCommand(read, FALSE, 0, 3));
    QString text;
    read.GetValueText("Tag", text);
    // Tag and Descriptor come back in upper case even though they were written in mixed case. The
    // date comes back unchanged.
    EXPECT_EQ(text, QStringLiteral("FT-101"));
    read.GetValueText("Descriptor", text);
    EXPECT_EQ(text, QStringLiteral("SCHWEBEKOERPER"));
    read.GetValueText("Date", text);
    EXPECT_EQ(text, QStringLiteral("24.12.2005"));

    // One row per index.
    for (int index : {1, 2}) {
        CHartCommand point = Command(147);
        point.SetInt8("Index", static_cast<std::uint8_t>(index));
        point.SetFloat("x Value", 10.0f * index);
        point.SetFloat("y Value", 100.0f * index);
        ASSERT_TRUE(line.driver.ExecuteCommand(point, FALSE, 0, 3));
    }
    CHartCommand point = Command(146);
    point.SetInt8("Index", 1);
    ASSERT_TRUE(line.driver.ExecuteCommand(point, FALSE, 0, 3));
    float x = 0, y = 0;
    point.GetFloat("x Value", x);
    point.GetFloat("y Value", y);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 100.0f);
}

TEST_F(HartExchangeTest, DescriptionTextsAreNoFormats)
{
    // Description texts containing % specifiers must show up verbatim in errorText and in the log,
    // on timeout, unknown response code and write failure alike.
    ASSERT_TRUE(line.driver.LoadDriverData(HartTestData("hostile_texts.xml"), TRUE));
    CHartSimulator::Faults faults;
    faults.silent = true;
    line.simulator.SetFaults(faults);
    CHartCommand command = Command(3);
    EXPECT_FALSE(line.driver.ExecuteCommand(command, FALSE, 0, 0));
    EXPECT_EQ(command.errorText, QStringLiteral("%s%s%n"));

    line.simulator.SetFaults({});
    line.simulator.SetResponseCode(5);
    EXPECT_TRUE(line.driver.ExecuteCommand(command, FALSE, 0, 0));
    // Code 5 has no entry in the merged file, and its text is built around the code without
    // expanding the specifiers.
    EXPECT_EQ(command.errorText, QStringLiteral("%s%n5 %d"));

    line.port.Close();
    EXPECT_FALSE(line.driver.ExecuteCommand(command, FALSE, 0, 0));
    EXPECT_TRUE(line.sink.Lines().filter(QStringLiteral("%s%s%n")).size() >= 1);
}

// A device that starts an answer and then sends a byte now and then never finishes it: the
// reception ends after the longest frame's time and lets the line go.
TEST_F(HartExchangeTest, AnAnswerThatNeverEndsIsCutOff)
{
    CHartSimulator::Faults dripping;
    dripping.dripMs = 50;
    dripping.dripBytes = 1000000; // bytes for some 14 hours: an exchange that waited for the end would not return
    line.simulator.SetFaults(dripping);
    // A silence of rwTimeout would end the reception as a short answer; on a busy machine the
    // simulator can pause longer than the fixture's 150 ms between two drips.
    line.port.rwTimeout = 1000;
    line.sink.Clear();
    CHartCommand command = Command(3);
    // Returns after rwTimeout and some 2.6 s for the longest frame at 1200 baud.
    EXPECT_FALSE(line.driver.ExecuteCommand(command, FALSE, 0, 3));
    EXPECT_EQ(command.errorText, Text("ERROR_READ_NO_DATA"));
    EXPECT_TRUE(line.sink.Contains(Text("READ_TIMEOUT"))) << line.sink.Lines().join(QLatin1Char('\n')).toStdString();
    // The line is free again at once.
    bool locked = false;
    // The lock is tried from another thread, as a second user of the line would do. The attempt
    // waits up to 100 ms.
    std::thread other([&] {
        locked = line.port.Lock(100);
        if (locked)
            line.port.Unlock();
    });
    other.join();
    EXPECT_TRUE(locked);
    // Stopping the simulator ends the dripping, which would otherwise go on long after the test.
    line.simulator.Stop();
}

// A device in burst mode puts its own frames on the line; the answer that follows them
// counts.
TEST_F(HartExchangeTest, BurstFramesBeforeTheAnswerAreSkipped)
{
    CHartSimulator::Faults burst;
    burst.burstFrames = true;
    line.simulator.SetFaults(burst);
    line.simulator.SetPrimaryVariable(9.5f, 42.0f);
    // Commands 1, 3 and 0 each follow burst frames. Command 0 is run with TRUE as in the
    // identification exchange, and every answer must be taken without errorFlag.
    for (int number : {1, 3, 0}) {
        SCOPED_TRACE(number);
        CHartCommand command = Command(number);
        line.sink.Clear();
        EXPECT_TRUE(line.driver.ExecuteCommand(command, number == 0, 0, 3))
            << line.sink.Lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(command.errorFlag);
    }
    CHartCommand read = Command(3);
    ASSERT_TRUE(line.driver.ExecuteCommand(read, FALSE, 0, 3));
    float value = 0;
    read.GetFloat("PV Value", value);
    // The read value is the answer's 42 and not a value from a burst frame.
    EXPECT_EQ(value, 42.0f);
}
