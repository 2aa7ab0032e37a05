/*
 * Drives one serial line for HART through a Linux terminal device, with settings kept in fields
 * that are loaded from and saved to an XML file. One process-wide timed mutex serialises Open,
 * Close and whole exchanges: Open and Close take it themselves, and Lock and Unlock hand it to
 * callers. Open checks the settings, opens and locks the device, applies raw termios settings
 * (which flush both queues) and raises DTR. Write, WaitReadable and ReadAvailable never block past
 * their deadline, and they set a hang-up flag on errors that mean the device is gone; Open and
 * Close clear it.
 */
#include "HartPort.h"
#include "HartTimedMutex.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <tinyxml.h>
#include <unistd.h>

#include "Registry.h"
#include "XmlFile.h"

namespace {

// One line lock for every port object and thread of the process; the port itself is opened
// exclusively, so other processes never reach the line. Never destroyed: an exit hook registered
// before the port's first use still closes the port through it.
CHartTimedMutex& LineLock()
{
    // A function-local static makes creation happen once, even when threads race.
    static CHartTimedMutex* const lock = new CHartTimedMutex;
    return *lock;
}

struct BaudRate
{
    int baud;
    speed_t speed;
};

// A baud rate missing from this table makes Open fail.
constexpr BaudRate kBaudRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::optional<speed_t> SpeedOf(int baud)
{
    for (const BaudRate& rate : kBaudRates) {
        if (rate.baud == baud)
            return rate.speed;
    }
    return std::nullopt;
}

constexpr int kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4;
// Stop bits take only 0 or 2, and Open refuses any other value.
constexpr int kOneStopBit = 0, kTwoStopBits = 2;

bool IsPseudoTerminal(int fd)
{
    struct stat status
    {
    };
    // Unix 98 pseudo-terminal slaves have the majors 136 to 143.
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) >= 136 &&
           major(status.st_rdev) <= 143;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped to 0 because poll with a negative timeout would wait without end.
    return left > 0 ? static_cast<int>(left) : 0;
}

struct ConfigAttribute
{
    const char* element;
    const char* attribute;
    // nullptr marks the preamble byte, which is not an int field and is handled by hand.
    int CHartPort::*field;
};

// The file's elements and attributes in the order they are written.
constexpr ConfigAttribute kConfigAttributes[] = {
    {"port", "number", &CHartPort::comNumber},
    {"port", "baud", &CHartPort::baud},
    {"port", "parity", &CHartPort::parity},
    {"port", "databits", &CHartPort::dataBits},
    {"port", "stopbits", &CHartPort::stopBits},
    {"timeouts", "rwtimeout", &CHartPort::rwTimeout},
    {"timeouts", "delayaftersend", &CHartPort::delayAfterSend},
    {"preamble", "value", nullptr},
    {"preamble", "size", &CHartPort::preambleCount},
    {"preamble", "show", &CHartPort::showPreambles},
};

} // namespace

BOOL IsWindowsNT()
{
    // A missing manual-RTS value counts as 0, so the result is TRUE unless that value is present
    // and nonzero.
    return CRegistry::ReadDword(RegistryRoot::CurrentUser, QString::fromLatin1(kHartSettingsKey),
                                QString::fromLatin1(kHartManualRtsValue))
               .value_or(0) == 0;
}

CHartPort::CHartPort()
{
    SetDefaults(TRUE);
}

CHartPort::~CHartPort()
{
    Close();
}

void CHartPort::SetDefaults(BOOL clearState)
{
    // With FALSE, only the line settings below are reset; the descriptor, polling address and long
    // address stay.
    if (clearState) {
        // A forgotten descriptor would keep the line locked until the process ends.
        if (IsOpen())
            Close();
        pollingAddress = 0;
        isWindowsNT = IsWindowsNT();
        std::fill(std::begin(longAddress), std::end(longAddress), std::uint8_t(0));
    }
    comNumber = 1;
    parity = kParityOdd;
    baud = 1200;
    dataBits = 8;
    stopBits = kOneStopBit;
    preambleByte = 0xFF;
    preambleCount = 5;
    showPreambles = TRUE;
    rwTimeout = 300;
    delayAfterSend = 30;
    primaryMaster = TRUE;
    burstMode = FALSE;
}

QString CHartPort::DevicePath(int number)
{
    const std::optional<QString> mapped = CRegistry::ReadString(
        RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey), QStringLiteral("COM%1").arg(number));
    if (mapped && !mapped->isEmpty())
        return *mapped;
    // Without a mapping, COM1 is /dev/ttyS0 and COM2 is /dev/ttyS1.
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

BOOL CHartPort::Lock(int timeoutMs)
{
    // A negative timeout waits without limit; 0 tries once.
    if (timeoutMs < 0) {
        LineLock().lock();
        return TRUE;
    }
    return LineLock().try_lock_for(std::chrono::milliseconds(timeoutMs));
}

void CHartPort::Unlock()
{
    LineLock().unlock();
}

BOOL CHartPort::Open()
{
    std::lock_guard<CHartTimedMutex> exchange(LineLock());
    // An open port is not reopened; the call just fails.
    if (IsOpen())
        return FALSE;
    // Settings the line cannot take fail like a device that cannot be opened.
    if (comNumber < 1 || !SpeedOf(baud) || dataBits < 5 || dataBits > 8 ||
        (stopBits != kOneStopBit && stopBits != kTwoStopBits) || parity < kParityNone || parity > kParitySpace ||
        rwTimeout < 1)
        return FALSE;
    const QByteArray path = DevicePath(comNumber).toLocal8Bit();
    // O_NONBLOCK keeps open and every later read and write from waiting; O_NOCTTY keeps the line
    // from becoming the controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    // flock keeps out other processes that flock the device, and TIOCEXCL makes further opens of
    // the terminal fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return FALSE;
    }
    // Set before ApplyLineSettings, which works on comHandle.
    comHandle = fd;
    m_hungUp = false;
    if (!ApplyLineSettings()) {
        ::close(fd);
        comHandle = -1;
        return FALSE;
    }
    SetDtr(TRUE);
    return TRUE;
}

BOOL CHartPort::ApplyLineSettings()
{
    termios line{};
    if (::tcgetattr(comHandle, &line) != 0)
        return FALSE;
    ::cfmakeraw(&line);
    // No hardware flow control, so RTS moves only through SetRts; CLOCAL ignores the modem lines
    // and CREAD enables the receiver.
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD;
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // Open has already bounded dataBits to 5..8, so 8 picks index 3, CS8.
    line.c_cflag |= kSizes[dataBits - 5];
    if (stopBits == kTwoStopBits)
        line.c_cflag |= CSTOPB;
    switch (parity) {
    case kParityOdd:
        line.c_cflag |= PARENB | PARODD;
        break;
    case kParityEven:
        line.c_cflag |= PARENB;
        break;
    case kParityMark:
        // With CMSPAR the parity bit is fixed: always 1 with PARODD (mark), always 0 without it
        // (space).
        line.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case kParitySpace:
        line.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // Software flow control is off so that any byte can pass as data; with INPCK on and IGNPAR and
    // PARMRK off, a byte with a parity error is read as 0.
    line.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | PARMRK);
    if (parity != kParityNone)
        line.c_iflag |= INPCK;
    // Reads return at once with what has arrived; the driver waits with poll.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    // Open checked baud against the table before calling, so the optional holds a value.
    const speed_t speed = *SpeedOf(baud);
    if (::cfsetispeed(&line, speed) != 0 || ::cfsetospeed(&line, speed) != 0)
        return FALSE;
    if (::tcsetattr(comHandle, TCSANOW, &line) != 0) {
        // A pseudo-terminal has no parity; the C library refuses the setting there.
        if (!IsPseudoTerminal(comHandle))
            return FALSE;
        line.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        line.c_iflag &= ~INPCK;
        if (::tcsetattr(comHandle, TCSANOW, &line) != 0)
            return FALSE;
    }
    // Drops whatever was queued under the old settings.
    Purge();
    return TRUE;
}

void CHartPort::Close()
{
    // An exchange of another thread finishes first.
    std::lock_guard<CHartTimedMutex> exchange(LineLock());
    if (!IsOpen())
        return;
    // The exclusive mark stays on the device while anyone else holds it open.
    ::ioctl(comHandle, TIOCNXCL);
    ::close(comHandle);
    comHandle = -1;
    // The hang-up flag belongs to the descriptor just closed.
    m_hungUp = false;
}

void CHartPort::NoteHangUp(int error, short events)
{
    // The flag stays set until the next Open or Close.
    if (error == EIO || error == ENXIO || error == ENODEV || (events & (POLLHUP | POLLERR)))
        m_hungUp = true;
}

CHartPort::IoResult CHartPort::Write(const std::uint8_t* bytes, int length, int timeoutMs, int& written)
{
    written = 0;
    if (!IsOpen()) {
        errno = EBADF;
        return IoResult::Failed;
    }
    // One deadline covers the whole write; if the call times out, written tells how many bytes
    // went out.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (written < length) {
        const ssize_t n = ::write(comHandle, bytes + written, static_cast<std::size_t>(length - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        // EAGAIN and EINTR fall through to poll to wait for room.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            NoteHangUp(errno);
            return IoResult::Failed;
        }
        pollfd wait{comHandle, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, RemainingMs(deadline));
        // Once the deadline has passed, poll gets 0 and returns at once.
        if (ready == 0)
            return IoResult::TimedOut;
        if (ready < 0 && errno != EINTR)
            return IoResult::Failed;
    }
    return IoResult::Done;
}

CHartPort::IoResult CHartPort::WaitTransmitEmpty(int timeoutMs)
{
    if (!IsOpen()) {
        errno = EBADF;
        return IoResult::Failed;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(comHandle, TIOCOUTQ, &queued) != 0)
            return IoResult::Failed;
        // The queue count leaves out the byte in the shift register; a UART tells that too.
        unsigned int lineStatus = TIOCSER_TEMT;
        // When the line status cannot be read, an empty queue alone counts as done; lineStatus is
        // preset for that case.
        if (queued == 0 && (::ioctl(comHandle, TIOCSERGETLSR, &lineStatus) != 0 || (lineStatus & TIOCSER_TEMT)))
            return IoResult::Done;
        if (Clock::now() >= deadline)
            return IoResult::TimedOut;
        // Polls the queue every millisecond until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

CHartPort::IoResult CHartPort::WaitReadable(int timeoutMs)
{
    if (!IsOpen()) {
        errno = EBADF;
        return IoResult::Failed;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd wait{comHandle, POLLIN, 0};
        const int ready = ::poll(&wait, 1, RemainingMs(deadline));
        if (ready == 0)
            return IoResult::TimedOut;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return IoResult::Failed;
        }
        NoteHangUp(0, wait.revents);
        if (wait.revents & POLLIN)
            return IoResult::Done;
        // Woken without input (hang-up or error): the flag is set above and the call fails with
        // EIO.
        errno = EIO;
        return IoResult::Failed;
    }
}

int CHartPort::ReadAvailable(std::uint8_t* bytes, int room)
{
    if (!IsOpen()) {
        errno = EBADF;
        return -1;
    }
    // Returns at once with at most room bytes; on -1 errno tells why.
    const ssize_t n = ::read(comHandle, bytes, static_cast<std::size_t>(room));
    if (n < 0)
        NoteHangUp(errno);
    return n < 0 ? -1 : static_cast<int>(n);
}

BOOL CHartPort::PurgeTransmit()
{
    // PurgeTransmit drops unsent output; Purge drops both directions.
    return IsOpen() && ::tcflush(comHandle, TCOFLUSH) == 0;
}

BOOL CHartPort::Purge()
{
    return IsOpen() && ::tcflush(comHandle, TCIOFLUSH) == 0;
}

BOOL CHartPort::ClearBreak()
{
    return IsOpen() && ::ioctl(comHandle, TIOCCBRK) == 0;
}

BOOL CHartPort::SetRts(BOOL on)
{
    // Only the RTS bit changes; the other modem lines keep their state.
    int bits = TIOCM_RTS;
    return IsOpen() && ::ioctl(comHandle, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

BOOL CHartPort::SetDtr(BOOL on)
{
    int bits = TIOCM_DTR;
    return IsOpen() && ::ioctl(comHandle, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

BOOL CHartPort::LoadConfig(const QString& path)
{
    TiXmlDocument document;
    if (!LoadXmlFile(path, &document))
        return FALSE;
    // If the file cannot be loaded, the settings stay as they were; otherwise ParseConfig resets
    // them first, even when the root element is missing.
    return ParseConfig(document.FirstChildElement("hartconfig"));
}

BOOL CHartPort::ParseConfig(const TiXmlElement* element)
{
    // Resetting closes an open port and clears the addresses, so a port must be opened again after
    // loading; an attribute that is absent keeps its default.
    SetDefaults(TRUE);
    if (!element)
        return FALSE;
    for (const ConfigAttribute& entry : kConfigAttributes) {
        const TiXmlElement* child = element->FirstChildElement(entry.element);
        if (!child || !child->Attribute(entry.attribute))
            continue;
        const int value = XmlInt(child, entry.attribute);
        if (entry.field)
            this->*entry.field = value;
        else
            preambleByte = static_cast<std::uint8_t>(value);
    }
    // A file edited by hand must neither hold the line for minutes nor make every wait zero.
    rwTimeout = std::clamp(rwTimeout, kMinHartTimeoutMs, kMaxHartTimeoutMs);
    delayAfterSend = std::clamp(delayAfterSend, kMinHartTimeoutMs, kMaxHartTimeoutMs);
    return TRUE;
}

BOOL CHartPort::SaveConfig(const QString& path) const
{
    TiXmlDocument document;
    TiXmlElement* root = AddXmlElement(&document, "hartconfig");
    TiXmlElement* current = nullptr;
    for (const ConfigAttribute& entry : kConfigAttributes) {
        // A new element starts whenever the name changes, so the table must keep each element's
        // attributes together; otherwise a second element of that name is written, and the reader
        // takes only the first.
        if (!current || std::strcmp(current->Value(), entry.element) != 0)
            current = AddXmlElement(root, entry.element);
        SetXmlInt(current, entry.attribute, entry.field ? this->*entry.field : preambleByte);
    }
    return SaveXmlFile(path, document) ? TRUE : FALSE;
}
