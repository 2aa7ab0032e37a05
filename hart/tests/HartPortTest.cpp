#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "HartPort.h"
#include "HartTestSupport.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

// The ten settings of "Hart.cfg".
struct Settings
{
    int comNumber, baud, parity, dataBits, stopBits, rwTimeout, delayAfterSend, preambleByte, preambleCount,
        showPreambles;
    bool operator==(const Settings&) const = default;
};

Settings SettingsOf(const CHartPort& port)
{
    return {port.comNumber, port.baud,           port.parity,       port.dataBits,      port.stopBits,
            port.rwTimeout, port.delayAfterSend, port.preambleByte, port.preambleCount, port.showPreambles};
}

const Settings kDefaults = {1, 1200, 1, 8, 0, 300, 30, 255, 5, 1};

} // namespace

TEST(HartPortTest, ConfigFile)
{
    CTestFolder folder;
    folder.Write(QStringLiteral("timeouts.cfg"),
                 "<hartconfig><timeouts rwtimeout=\"120\" delayaftersend=\"7\"/></hartconfig>");
    CHartPort port;
    ASSERT_TRUE(port.LoadConfig(folder.File(QStringLiteral("timeouts.cfg"))));
    Settings expected = kDefaults;
    expected.rwTimeout = 120;
    expected.delayAfterSend = 10; // held at the shortest delay
    EXPECT_EQ(SettingsOf(port), expected);

    // Time-outs a hand-edited file gives are held between 10 ms and 10 s.
    const struct
    {
        const char* rwTimeout;
        const char* delay;
        int expectedTimeout;
        int expectedDelay;
    } clamped[] = {
        {"600000", "600000", 10000, 10000},
        {"0", "-5", 10, 10},
        {"10000", "10", 10000, 10},
        {"2147483647", "9", 10000, 10},
    };
    for (const auto& c : clamped) {
        SCOPED_TRACE(c.rwTimeout);
        folder.Write(QStringLiteral("clamped.cfg"), QByteArray("<hartconfig><timeouts rwtimeout=\"") + c.rwTimeout +
                                                        "\" delayaftersend=\"" + c.delay + "\"/></hartconfig>");
        ASSERT_TRUE(port.LoadConfig(folder.File(QStringLiteral("clamped.cfg"))));
        EXPECT_EQ(port.rwTimeout, c.expectedTimeout);
        EXPECT_EQ(port.delayAfterSend, c.expectedDelay);
    }

    folder.Write(QStringLiteral("preamble.cfg"), "<hartconfig><preamble value=\"511\" size=\"3\"/></hartconfig>");
    ASSERT_TRUE(port.LoadConfig(folder.File(QStringLiteral("preamble.cfg"))));
    EXPECT_EQ(port.preambleByte, 255);
    EXPECT_EQ(port.preambleCount, 3);

    // All ten settings survive a round trip, written in the file's order.
    port.comNumber = 3;
    port.baud = 9600;
    port.parity = 2;
    port.dataBits = 7;
    port.stopBits = 2;
    port.rwTimeout = 250;
    port.delayAfterSend = 40;
    port.preambleByte = 0xAA;
    port.preambleCount = 10;
    port.showPreambles = FALSE;
    const QString saved = folder.File(QStringLiteral("Hart.cfg"));
    port.SaveConfig(saved);
    CHartPort loaded;
    ASSERT_TRUE(loaded.LoadConfig(saved));
    EXPECT_EQ(SettingsOf(loaded), SettingsOf(port));
    EXPECT_EQ(folder.Read(QStringLiteral("Hart.cfg")),
              QByteArray("<hartconfig>\n"
                         "    <port number=\"3\" baud=\"9600\" parity=\"2\" databits=\"7\" stopbits=\"2\" />\n"
                         "    <timeouts rwtimeout=\"250\" delayaftersend=\"40\" />\n"
                         "    <preamble value=\"170\" size=\"10\" show=\"0\" />\n"
                         "</hartconfig>\n"));

    // A missing or broken file keeps the values; a file without the root restores the defaults.
    EXPECT_FALSE(loaded.LoadConfig(folder.File(QStringLiteral("missing.cfg"))));
    folder.Write(QStringLiteral("broken.cfg"), "<hartconfig><port number=\"2\"");
    EXPECT_FALSE(loaded.LoadConfig(folder.File(QStringLiteral("broken.cfg"))));
    EXPECT_EQ(SettingsOf(loaded), SettingsOf(port));
    folder.Write(QStringLiteral("other.cfg"), "<other/>");
    EXPECT_FALSE(loaded.LoadConfig(folder.File(QStringLiteral("other.cfg"))));
    EXPECT_EQ(SettingsOf(loaded), kDefaults);
}

TEST(HartPortTest, ComNumbersNameDevices)
{
    EXPECT_EQ(CHartPort::DevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(CHartPort::DevicePath(4), QStringLiteral("/dev/ttyS3"));
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey),
                                       QStringLiteral("COM4"), QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(CHartPort::DevicePath(4), QStringLiteral("/dev/ttyUSB0"));
    CRegistry::DeleteValue(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey), QStringLiteral("COM4"));

    // The RTS form is a per-user setting.
    EXPECT_TRUE(CHartPort().isWindowsNT);
    CRegistry::WriteDword(RegistryRoot::CurrentUser, QString::fromLatin1(kHartSettingsKey),
                          QString::fromLatin1(kHartManualRtsValue), 1);
    EXPECT_FALSE(CHartPort().isWindowsNT);
    EXPECT_FALSE(IsWindowsNT());
    CRegistry::DeleteValue(RegistryRoot::CurrentUser, QString::fromLatin1(kHartSettingsKey),
                           QString::fromLatin1(kHartManualRtsValue));
}

TEST(HartPortTest, OpenOnTheSimulatedDevice)
{
    CSimulatedLine line;
    ASSERT_TRUE(line.port.IsOpen());
    const int handle = line.port.comHandle;
    EXPECT_FALSE(line.port.Open());
    EXPECT_EQ(line.port.comHandle, handle);

    // The line belongs to one port.
    CHartPort other;
    other.comNumber = CSimulatedLine::kComNumber;
    EXPECT_FALSE(other.Open());

    line.port.Close();
    EXPECT_FALSE(line.port.IsOpen());
    line.port.Close();

    // Loading settings resets the connection; the line is free again afterwards.
    ASSERT_TRUE(line.port.Open());
    line.port.SetDefaults(TRUE);
    EXPECT_FALSE(line.port.IsOpen());
    EXPECT_TRUE(other.Open());
    other.Close();

    // Settings the line cannot take fail like a device that cannot be opened.
    struct Case
    {
        const char* name;
        int CHartPort::*field;
        int value;
    };
    const Case cases[] = {
        {"port 0", &CHartPort::comNumber, 0},          {"baud 0", &CHartPort::baud, 0},
        {"baud 1201", &CHartPort::baud, 1201},         {"data bits 0", &CHartPort::dataBits, 0},
        {"data bits 9", &CHartPort::dataBits, 9},      {"1.5 stop bits", &CHartPort::stopBits, 1},
        {"stop bits 3", &CHartPort::stopBits, 3},      {"parity 5", &CHartPort::parity, 5},
        {"parity -1", &CHartPort::parity, -1},         {"time-out 0", &CHartPort::rwTimeout, 0},
        {"no such device", &CHartPort::comNumber, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHartPort port;
        port.comNumber = CSimulatedLine::kComNumber;
        port.*c.field = c.value;
        EXPECT_FALSE(port.Open());
        EXPECT_FALSE(port.IsOpen());
    }
    // Every parity and stop-bit form the line has opens.
    for (int parity = 0; parity <= 4; ++parity) {
        SCOPED_TRACE(parity);
        CHartPort port;
        port.comNumber = CSimulatedLine::kComNumber;
        port.parity = parity;
        port.stopBits = parity % 2 ? 0 : 2;
        port.dataBits = 5 + parity % 4;
        EXPECT_TRUE(port.Open());
    }
}

TEST(HartPortTest, AnExchangeGivesUpOnALineHeldElsewhere)
{
    CSimulatedLine line;
    ASSERT_TRUE(line.Identify());
    // Another port object of the process holds the line until the exchange has given up: the
    // lock belongs to the line, not to the object. An exchange that waited for it for good
    // would never end.
    std::promise<void> taken, givenUp;
    std::thread holder([&] {
        CHartPort other;
        other.Lock(-1);
        taken.set_value();
        givenUp.get_future().wait();
        other.Unlock();
    });
    taken.get_future().wait();
    CHartCommand command;
    ASSERT_TRUE(line.driver.GetCommand(3, command));
    line.sink.Clear();
    EXPECT_FALSE(line.driver.ExecuteCommand(command, FALSE, 0, 1));
    givenUp.set_value();
    holder.join();
    EXPECT_EQ(line.sink.Lines().count(line.driver.Translate(QStringLiteral("ERROR_PORT_IN_USE"))), 2);
    EXPECT_EQ(command.errorText, line.driver.Translate(QStringLiteral("ERROR_WRITE_RETRY")));
}

TEST(HartPortTest, CloseWaitsForAnExchangeInFlight)
{
    // The line's time-out lies far beyond the late answer, so a loaded machine still gets the
    // answer within it.
    CSimulatedLine line(3000);
    ASSERT_TRUE(line.Identify());
    CHartSimulator::Faults faults;
    faults.lateAnswerMs = 150;
    line.simulator.SetFaults(faults);
    CHartCommand command;
    ASSERT_TRUE(line.driver.GetCommand(3, command));
    const int before = line.simulator.Requests();
    BOOL executed = FALSE;
    std::thread exchange([&] { executed = line.driver.ExecuteCommand(command, FALSE, 0, 3); });
    while (line.simulator.Requests() == before)
        std::this_thread::yield();
    // The request is out and its answer late: closing waits until the answer is in, so the
    // exchange succeeds (a close in the middle of it would lose the answer).
    line.port.Close();
    exchange.join();
    EXPECT_TRUE(executed);
    EXPECT_FALSE(line.port.IsOpen());
}
