#pragma once
// The serial line to the HART modem: its settings ("Hart.cfg"), the open device, the
// identity of the device last found, and the lock that keeps frame exchanges of every
// driver and thread of the process apart.
//
// "COM n" is a device path through the per-user registry value "COM<n>" under
// kHartPortsKey (default /dev/ttyS<n-1>). The port is opened exclusively, so no other
// process reaches the line.

#include <QString>
#include <atomic>
#include <cstdint>

#include "WinTypes.h"

class TiXmlElement;

inline constexpr const char* kHartPortsKey = "Software\\Telquist\\HART\\Ports";
inline constexpr const char* kHartSettingsKey = "Software\\Telquist\\HART";
// DWORD; non-zero: the driver raises and drops RTS itself and sends a trailing 0xFF (for
// modems that need it). Otherwise the port raises RTS around each write.
inline constexpr const char* kHartManualRtsValue = "ManualRts";

inline constexpr const char* kHartPortConfigFile = "Hart.cfg";
inline constexpr int kHartPortLockTimeoutMs = 500;
// The range the time-outs and the delay after sending of "Hart.cfg" are held in.
inline constexpr int kMinHartTimeoutMs = 10;
inline constexpr int kMaxHartTimeoutMs = 10000;

// Whether the port raises RTS around each write itself (the serial driver's form, no
// trailing byte): true unless the per-user setting asks for the manual form.
BOOL IsWindowsNT();

class CHartPort
{
public:
    // How an I/O step ended.
    enum class IoResult { Done, TimedOut, Failed };

    CHartPort();
    ~CHartPort();
    CHartPort(const CHartPort&) = delete;
    CHartPort& operator=(const CHartPort&) = delete;

    void SetDefaults(BOOL clearState);
    BOOL Open();
    void Close();
    BOOL IsOpen() const { return comHandle >= 0; }
    // Whether the line was hung up since the port was opened (the device's end closed, the
    // adapter pulled): nothing goes through it any more until it is opened again.
    bool IsHungUp() const { return m_hungUp; }
    // The process-wide line lock "HartCommunication_Port"; the owning thread may take it again.
    BOOL Lock(int timeoutMs);
    void Unlock();

    BOOL LoadConfig(const QString& path);
    BOOL ParseConfig(const TiXmlElement* element);
    // FALSE when the file could not be written.
    BOOL SaveConfig(const QString& path) const;

    // The device path that "COM<number>" names.
    static QString DevicePath(int number);

    // Line operations for the driver; each sets errno on failure.
    IoResult Write(const std::uint8_t* bytes, int length, int timeoutMs, int& written);
    // Waits until the transmitter has sent everything.
    IoResult WaitTransmitEmpty(int timeoutMs);
    // Waits for received bytes; TimedOut when none came in time.
    IoResult WaitReadable(int timeoutMs);
    // What has arrived, at most room bytes; 0 when the line was hung up.
    int ReadAvailable(std::uint8_t* bytes, int room);
    BOOL PurgeTransmit();
    BOOL Purge();
    BOOL ClearBreak();
    BOOL SetRts(BOOL on);
    BOOL SetDtr(BOOL on);

    int comHandle = -1;
    std::uint8_t pollingAddress = 0;
    // The serial driver's RTS form: no trailing byte; the port raises RTS around the write.
    BOOL isWindowsNT = TRUE;
    std::uint8_t longAddress[5] = {};
    int comNumber = 1;
    int parity = 1;
    int baud = 1200;
    int dataBits = 8;
    int stopBits = 0;
    std::uint8_t preambleByte = 0xFF;
    int preambleCount = 5;
    BOOL showPreambles = TRUE;
    int rwTimeout = 300;
    int delayAfterSend = 30;
    BOOL primaryMaster = TRUE;
    BOOL burstMode = FALSE;

private:
    BOOL ApplyLineSettings();
    // Notes a hang-up in what an I/O step met: an errno or the events of a poll.
    void NoteHangUp(int error, short events = 0);

    // Set by the I/O of any thread, read by the window thread between exchanges.
    std::atomic<bool> m_hungUp{false};
};
