/*
 * Simulates a HART field device on a pseudo-terminal so that a master under test can talk to it
 * through an ordinary serial port path. Start opens a raw pty pair and a stop pipe and launches
 * Run on a worker thread; Run collects bytes from the master side, TakeRequest cuts checksummed
 * request frames out of them, IsForMe filters by address, and BuildAnswer with AnswerData composes
 * the reply from the loaded command descriptions and layered value stores before it is written
 * back. The setters run on the test's thread and share every member with the worker under m_mutex;
 * the worker holds it while building an answer and releases it before the hook, the delay and the
 * write. Values are looked up per command, then per row, then in row -1, which serves every row.
 * Each answered request is kept in m_received and optionally written as a line to a record file.
 */
#include "HartSimulator.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "HartFrame.h"

namespace {

// Frame delimiters of master requests and device answers in short and long address form, the
// response codes the simulator sets, and the command numbers it handles apart from the
// descriptions.
constexpr std::uint8_t kPreamble = 0xFF;
constexpr std::uint8_t kShortRequest = 0x02;
constexpr std::uint8_t kLongRequest = 0x82;
constexpr std::uint8_t kShortAnswer = 0x06;
constexpr std::uint8_t kLongAnswer = 0x86;
constexpr std::uint8_t kInvalidSelection = 2;
constexpr std::uint8_t kTooFewDataBytes = 5;
constexpr std::uint8_t kInWriteProtectMode = 7;
constexpr std::uint8_t kAccessRestricted = 16;
constexpr std::uint8_t kCommandNotImplemented = 64;
constexpr std::uint8_t kConfigurationChangedBit = 0x40;
constexpr std::uint8_t kWritePollingAddress = 6;
constexpr std::uint8_t kResetConfigurationChanged = 38;
constexpr std::uint8_t kWriteProtectionLevel = 166;
// Command 6 accepts polling addresses 0 to this value; a higher one is refused with
// kInvalidSelection.
constexpr std::uint8_t kHighestPollingAddress = 15;
// Command 166 accepts protection levels only in this closed range. WriteRefusal treats the lowest
// as locked and the ones above it as access levels 0, 1 and 2.
constexpr std::uint8_t kLowestProtectionLevel = 0x7B;
constexpr std::uint8_t kHighestProtectionLevel = 0x7E;
// Preambles sent before each answer; the same number is reported in byte 3 of command 0's answer
// data.
constexpr int kAnswerPreambles = 5;
// Names matched against the field names of the loaded command descriptions.
const QString kProtectionLevelField = QStringLiteral("Protection Level");
const QString kPasswordField = QStringLiteral("Password");
const QString kWriteProtectField = QStringLiteral("Write Protect Code");

// Fields that select a row of a table instead of carrying a value. AnswerData takes a row from
// their first byte, and a request holding only such fields counts as a read.
bool IsRowField(const QString& name)
{
    return name == QLatin1String("Index") || name == QLatin1String("Limit Switch");
}

// Appends the float's four IEEE 754 bytes most significant first, e.g. 1.0f (bits 0x3F800000)
// gives 3F 80 00 00.
void AppendFloat(std::vector<std::uint8_t>& bytes, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// The same four bytes as AppendFloat, as a QByteArray for the value stores.
QByteArray FloatBytes(float value)
{
    std::vector<std::uint8_t> bytes;
    AppendFloat(bytes, value);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), 4);
}

QByteArray ByteOf(std::uint8_t value)
{
    return QByteArray(1, static_cast<char>(value));
}

// A field's bytes as a bench reader wants them: numbers as numbers (a float in the fewest
// digits that give back the same float), texts quoted, anything else in hex.
QString FieldText(const CHartField& field, const QByteArray& bytes)
{
    // The first up to four bytes are read in both byte orders; for bytes 01 02, bigEndian is 258
    // and littleEndian is 513.
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(i))); };
    std::uint32_t bigEndian = 0, littleEndian = 0;
    // Only number fields are read this way, and none is wider than four bytes.
    for (int i = 0; i < std::min<int>(bytes.size(), 4); ++i) {
        bigEndian = bigEndian << 8 | byte(i);
        littleEndian |= byte(i) << (8 * i);
    }
    switch (field.type) {
    // INT8 to INT24 print as unsigned, and the 32-bit types are reinterpreted as signed, so FF FF
    // FF FF prints as -1.
    case HART_TYPE_INT8:
    case HART_TYPE_INT16:
    case HART_TYPE_INT24:
        return QString::number(bigEndian);
    case HART_TYPE_INT32:
        return QString::number(static_cast<std::int32_t>(bigEndian));
    case HART_TYPE_REV_INT16:
        return QString::number(littleEndian);
    case HART_TYPE_REV_INT32:
        return QString::number(static_cast<std::int32_t>(littleEndian));
    case HART_TYPE_IEEE754:
        // A float field of any other size falls through to the hex text at the end.
        if (bytes.size() == 4) {
            char text[32] = {};
            const auto end = std::to_chars(text, text + sizeof text, std::bit_cast<float>(bigEndian)).ptr;
            return QString::fromLatin1(text, end - text);
        }
        break;
    case HART_TYPE_ASCII: {
        QByteArray text = bytes;
        // Only trailing NUL padding is dropped; NULs inside the text are kept.
        while (text.endsWith('\0'))
            text.chop(1);
        return QLatin1Char('"') + QString::fromLatin1(text) + QLatin1Char('"');
    }
    case HART_TYPE_PACKED_ASCII: {
        // Four 6-bit characters in three bytes; 0x00 to 0x1F stand for 0x40 to 0x5F.
        QString text;
        // Each whole group of six bits gives one character, so three bytes give four characters
        // and four bytes give five, with the last two bits ignored.
        for (int bit = 0; bit + 6 <= 8 * bytes.size(); bit += 6) {
            std::uint32_t code = 0;
            for (int i = bit; i < bit + 6; ++i)
                code = code << 1 | (byte(i / 8) >> (7 - i % 8) & 1);
            // For example, code 0x01 becomes 'A' (0x41), while code 0x20 stays a space.
            text += QLatin1Char(static_cast<char>(code < 0x20 ? code + 0x40 : code));
        }
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    case HART_TYPE_DATE:
        if (bytes.size() == 3)
            return QString::asprintf("%02u.%02u.%04u", byte(0), byte(1), byte(2) + 1900);
        break;
    default:
        break;
    }
    // Any other type, or a float or date of the wrong size, is shown as space-separated hex such
    // as "0a ff".
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

CHartSimulator::CHartSimulator()
{
    // Seeds row -1 with the primary variable fields, so reads answer before any SetPrimaryVariable
    // call.
    StorePrimaryVariable();
    // Locked until a login opens it.
    m_store[-1][kWriteProtectField] = ByteOf(kLowestProtectionLevel);
}

CHartSimulator::~CHartSimulator()
{
    Stop();
}

bool CHartSimulator::Start(QString* error)
{
    // A running simulator is left as it is and Start reports success without opening a new port.
    if (m_thread.joinable())
        return true;
    // Raw mode on the slave passes every byte through unaltered, with no echo or line editing that
    // would corrupt binary frames.
    termios raw{};
    ::cfmakeraw(&raw);
    // On failure Stop closes whatever was already opened, so a failed Start leaves no descriptors
    // behind.
    if (::openpty(&m_master, &m_slave, nullptr, &raw, nullptr) != 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        if (error)
            *error = qt_error_string(errno);
        Stop();
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // The slave's device path is what a client opens as its serial port.
    char name[256] = {};
    ::ptsname_r(m_master, name, sizeof name);
    m_slavePath = QString::fromLocal8Bit(name);
    // The slave stays open here too, so the line is never hung up between two opens of a port.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CHartSimulator::Stop()
{
    // One byte in the pipe makes its read end readable, which wakes Run's poll and every
    // WaitForStop, so join returns.
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopPipe[1], &stop, 1);
        m_thread.join();
    }
    // Each descriptor is reset to -1, so a second Stop (e.g. from the destructor after an explicit
    // one) closes nothing twice and Start can open fresh ones.
    for (int* fd : {&m_master, &m_slave, &m_stopPipe[0], &m_stopPipe[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool CHartSimulator::LoadDescriptions(const QString& path, bool merge)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Under the lock, because the worker thread reads the descriptions while it answers.
    return m_descriptions.LoadDriverData(path, merge);
}

void CHartSimulator::SetIdentity(std::uint8_t manufacturerId, std::uint8_t deviceType, const std::uint8_t deviceId[3])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_manufacturerId = manufacturerId;
    m_deviceType = deviceType;
    // Exactly three bytes are copied, so the caller must pass at least three.
    std::memcpy(m_deviceId, deviceId, 3);
}

void CHartSimulator::SetPollingAddress(std::uint8_t address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unlike command 6, this setter does not check the 0 to 15 range.
    m_pollingAddress = address;
}

void CHartSimulator::SetPrimaryVariable(float current, float value, std::uint8_t unit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = current;
    m_value = value;
    m_unit = unit;
    // Keeps the stored PV fields in step with the members that commands 1 to 3 answer from.
    StorePrimaryVariable();
}

void CHartSimulator::StorePrimaryVariable()
{
    // Row -1 holds values for every row. PV Percent maps 4 to 20 mA onto 0 to 100, e.g. 12 mA
    // gives (12 - 4) / 16 * 100 = 50.
    std::map<QString, QByteArray>& stored = m_store[-1];
    stored[QStringLiteral("PV Current")] = FloatBytes(m_current);
    stored[QStringLiteral("PV Value")] = FloatBytes(m_value);
    stored[QStringLiteral("PV Percent")] = FloatBytes((m_current - 4.0f) / 16.0f * 100.0f);
    stored[QStringLiteral("PV Unit")] = ByteOf(m_unit);
    stored[QStringLiteral("PV Unit Code")] = ByteOf(m_unit);
}

void CHartSimulator::SetAccessCode(std::uint8_t protectionLevel, std::uint32_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Command 166 checks the password against the code of the requested level; a level with no
    // code accepts any password.
    m_accessCodes[protectionLevel] = code;
}

void CHartSimulator::ClearAccessCodes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accessCodes.clear();
}

void CHartSimulator::SetAdditionalStatus(int byte, std::uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored under "StatusByte 0", "StatusByte 1" and so on, and answered by any described
    // response field of that name.
    m_store[-1][QStringLiteral("StatusByte %1").arg(byte)] = ByteOf(value);
}

std::uint8_t CHartSimulator::PollingAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pollingAddress;
}

bool CHartSimulator::ConfigurationChanged() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_configurationChanged;
}

void CHartSimulator::SetResponseCode(std::uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responseCode = code;
}

void CHartSimulator::SetResponseCodeOf(std::uint8_t command, std::uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Code 0 removes the per-command entry, so the general response code applies to that command
    // again.
    if (code == 0)
        m_commandResponseCodes.erase(command);
    else
        m_commandResponseCodes[command] = code;
}

void CHartSimulator::SetDeviceStatus(std::uint8_t status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceStatus = status;
}

void CHartSimulator::SetAnswerDelay(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Waited before each answer unless a late-answer fault gives its own delay.
    m_answerDelayMs = ms;
}

void CHartSimulator::SetFaults(const Faults& faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

QByteArray CHartSimulator::LastRequestData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set for every frame that passes the checksum, including those for other addresses and those
    // a fault drops.
    return m_lastRequestData;
}

namespace {

template <typename Key>
const QByteArray* FindField(const std::map<Key, std::map<QString, QByteArray>>& store, const Key& key,
                            const QString& field)
{
    // Two-level lookup; null when either the key or the field is missing.
    const auto fields = store.find(key);
    if (fields == store.end())
        return nullptr;
    const auto found = fields->second.find(field);
    return found == fields->second.end() ? nullptr : &found->second;
}

} // namespace

QByteArray CHartSimulator::StoredValue(const QString& field, int row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A value a request wrote for this row wins over the shared one. Unlike AnswerData, this does
    // not fall back to row -1 for other rows.
    if (const QByteArray* written = FindField(m_written, row, field))
        return *written;
    const QByteArray* shared = FindField(m_store, row, field);
    return shared ? *shared : QByteArray();
}

QByteArray CHartSimulator::StoredValueOf(int command, const QString& field, int row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The command's own value for this row wins over the shared one for that row.
    if (const QByteArray* own = FindField(m_commandStore, std::pair{command, row}, field))
        return *own;
    const QByteArray* shared = FindField(m_store, row, field);
    return shared ? *shared : QByteArray();
}

void CHartSimulator::SetStoredValue(const QString& field, const QByteArray& bytes, int row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StoreShared(field, bytes, row);
}

void CHartSimulator::StoreShared(const QString& field, const QByteArray& bytes, int row)
{
    m_store[row][field] = bytes;
    // Every command answers it from now on, also those a write gave another value.
    for (auto& [key, fields] : m_commandStore) {
        if (key.second == row)
            fields.erase(field);
    }
    // A value a request wrote for this row is dropped too, so StoredValue returns the new one.
    m_written[row].erase(field);
}

void CHartSimulator::SetStoredValueOf(int command, const QString& field, const QByteArray& bytes, int row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Overrides the shared value for this command and row only, until StoreShared sets the same
    // field and row again.
    m_commandStore[{command, row}][field] = bytes;
}

std::vector<CHartSimulator::Received> CHartSimulator::ReceivedRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<int> CHartSimulator::ReceivedCommands(std::initializer_list<int> only) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> commands;
    for (const Received& request : m_received) {
        // An empty list returns every command in arrival order; repeats are kept.
        if (only.size() == 0 || std::find(only.begin(), only.end(), request.command) != only.end())
            commands.push_back(request.command);
    }
    return commands;
}

bool CHartSimulator::SetRowOf(std::uint8_t command, int row, const std::vector<float>& values, QString* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CHartCommand description;
    std::vector<QString> names;
    if (m_descriptions.GetCommand(command, description)) {
        for (const CHartField& field : description.fields) {
            // Only float fields answered but not sent are taken, in description order, and
            // values[i] goes to the i-th of them.
            if (field.inResponse && !field.inRequest && field.type == HART_TYPE_IEEE754)
                names.push_back(field.name);
        }
    }
    // Nothing is stored unless the count matches exactly.
    if (names.empty() || names.size() != values.size()) {
        if (error)
            *error = names.empty()
                         ? QStringLiteral("command %1 is not described with float fields").arg(command)
                         : QStringLiteral("command %1 answers %2 values a row").arg(command).arg(names.size());
        return false;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        StoreShared(names[i], FloatBytes(values[i]), row);
    return true;
}

bool CHartSimulator::SetStoredInteger(const QString& field, long long value, QString* error, int row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CHartField found;
    CHartCommand description;
    // Commands are searched from 0 upward, and the first integer field of that name decides the
    // size and byte order.
    for (int number = 0; number < 256 && found.type == HART_TYPE_NONE; ++number) {
        if (!m_descriptions.GetCommand(number, description))
            continue;
        for (const CHartField& candidate : description.fields) {
            if (candidate.name == field && candidate.type >= HART_TYPE_INT8 && candidate.type <= HART_TYPE_REV_INT32) {
                found = candidate;
                break;
            }
        }
    }
    const int size = found.size;
    if (found.type == HART_TYPE_NONE || size < 1 || size > 4) {
        if (error)
            *error = QStringLiteral("no described command has an integer field \"%1\"").arg(field);
        return false;
    }
    // A negative value only for the signed 32-bit fields.
    const bool isSigned = found.type == HART_TYPE_INT32 || found.type == HART_TYPE_REV_INT32;
    // The signed types always get the 32-bit range whatever their size; unsigned ones get 0 to
    // 2^(8 * size) - 1, e.g. 0 to 65535 for two bytes.
    const long long lowest = isSigned ? -(1LL << 31) : 0;
    const long long highest = isSigned ? (1LL << 31) - 1 : (1LL << (8 * size)) - 1;
    if (value < lowest || value > highest) {
        if (error)
            *error = QStringLiteral("%1 does not fit the %2-byte field \"%3\"").arg(value).arg(size).arg(field);
        return false;
    }
    const bool reversed = found.type == HART_TYPE_REV_INT16 || found.type == HART_TYPE_REV_INT32;
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // Byte i is bits 8i to 8i+7. For value 258 in two bytes, the normal order stores 01 02 and
        // the reversed types store 02 01.
        const auto byte = static_cast<char>(static_cast<unsigned long long>(value) >> (8 * i) & 0xFF);
        bytes[reversed ? i : size - 1 - i] = byte;
    }
    StoreShared(field, bytes, row);
    return true;
}

bool CHartSimulator::SetRecordFile(const QString& path, QString* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The old record is closed first, so a failed call leaves no record open.
    m_record.close();
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Not through a link, and without waiting for a reader of a FIFO. A new file is made for
    // the user alone; an existing one is taken only when it is a regular file of the user's own
    // with no other name (a file planted in a shared folder, or a second name of another file,
    // is not written), and it is made the user's alone before it is emptied.
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool created = fd >= 0;
    // Only an existing path is opened again. O_NONBLOCK keeps the open of a FIFO without a reader
    // from waiting, and it fails with ENXIO instead.
    if (!created && errno == EEXIST)
        fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        // O_NOFOLLOW makes a symbolic link at the path fail with ELOOP.
        if (failure == ELOOP)
            return fail(QStringLiteral("a symbolic link; the record is written only to a regular file"));
        if (failure == ENXIO || failure == EISDIR)
            return fail(QStringLiteral("not a regular file"));
        return fail(QString::fromLocal8Bit(std::strerror(failure)));
    }
    const auto refuse = [&](const QString& reason) {
        ::close(fd);
        return fail(reason);
    };
    struct stat status = {};
    // The checks use fstat on the opened descriptor, so they concern the very file that will be
    // written, not whatever the path names later.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if (!created) {
        if (status.st_uid != ::geteuid())
            return refuse(QStringLiteral("the file belongs to another user; the record is written only to a file "
                                         "of your own"));
        if (status.st_nlink != 1)
            return refuse(QStringLiteral("the file has %1 names; the record is written only to a file with one")
                              .arg(status.st_nlink));
    }
    // Blocking mode is restored for ordinary writes, the mode is narrowed to the user, and only
    // then is the old content dropped.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0 ||
        ::ftruncate(fd, 0) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    // With AutoCloseHandle the QFile owns the descriptor from here and closes it when the record
    // is closed.
    if (m_record.open(fd, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return fail(m_record.errorString());
}

void CHartSimulator::Record(const Received& request)
{
    // Called from Run with m_mutex held; without a record file it does nothing.
    if (!m_record.isOpen())
        return;
    CHartCommand description;
    const bool described = m_descriptions.GetCommand(request.command, description);
    // The access code of a login is masked as in "Hart.log".
    int passwordFrom = -1, passwordCount = 0;
    // The offset and length it finds serve both to replace that field's text with ** and to mask
    // the same bytes in the hex dump.
    FindPasswordField(description, true, passwordFrom, passwordCount);
    QStringList fields;
    int offset = 0;
    for (const CHartField& field : description.fields) {
        if (!field.inRequest)
            continue;
        // Fields that do not fit a short request are left out, while the offset still advances
        // past them.
        if (offset + field.size <= request.data.size())
            fields << field.name + QLatin1Char('=') +
                          (offset == passwordFrom ? QStringLiteral("**")
                                                  : FieldText(field, request.data.mid(offset, field.size)));
        offset += field.size;
    }
    const QString data = MaskedHexDump(reinterpret_cast<const std::uint8_t*>(request.data.constData()),
                                       static_cast<int>(request.data.size()), passwordFrom, passwordCount)
                             .toLower();
    // One line per request: number, description, preamble count, response code, masked lowercase
    // hex, then name=value pairs joined by "; ".
    QString line = QString::number(request.command);
    if (described && !description.description.isEmpty())
        line += QLatin1Char(' ') + description.description;
    line += QStringLiteral(" | preambles %1 | response %2 | %3 | %4\n")
                .arg(request.preambles)
                .arg(request.responseCode)
                .arg(data, fields.join(QStringLiteral("; ")));
    m_record.write(line.toUtf8());
    // Flushed after every line, so the file holds each request as soon as it is answered.
    m_record.flush();
}

void CHartSimulator::ClearReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

bool CHartSimulator::WaitForStop(int ms)
{
    // The stop byte is never read, so after Stop writes it every later call returns true at once.
    // A delay of 0 only checks it.
    pollfd stop{m_stopPipe[0], POLLIN, 0};
    return ::poll(&stop, 1, ms) > 0;
}

void CHartSimulator::Run()
{
    for (;;) {
        // Blocks until the master has data or the stop pipe is written; an interrupted poll is
        // retried.
        pollfd waits[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        if (!(waits[0].revents & POLLIN)) {
            // The port side is closed for a moment (EIO on the master); look again shortly.
            if (WaitForStop(5))
                return;
            continue;
        }
        std::uint8_t bytes[512];
        // The master is nonblocking, so a read with nothing to deliver returns at once; both that
        // and a closed port side lead to a short pause.
        const ssize_t n = ::read(m_master, bytes, sizeof bytes);
        if (n <= 0) {
            if (WaitForStop(5))
                return;
            continue;
        }
        // Bytes are kept across reads, because a frame can arrive in several pieces.
        m_pending.insert(m_pending.end(), bytes, bytes + n);
        Request request;
        // All complete frames in the buffer are answered in order before polling again.
        while (TakeRequest(request)) {
            QByteArray answer;
            int delay = 0;
            std::function<void(std::uint8_t)> hook;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_requests;
                m_lastRequestData = QByteArray(reinterpret_cast<const char*>(request.data.data()),
                                               static_cast<qsizetype>(request.data.size()));
                // Leaving the scope releases the lock. Ignored frames still count and set the last
                // data, but are neither recorded nor answered.
                if (!IsForMe(request) || m_faults.silent)
                    continue;
                // Each dropped request decrements the counter, so N requests in a row go
                // unanswered.
                if (m_faults.dropRequests > 0) {
                    --m_faults.dropRequests;
                    continue;
                }
                std::uint8_t responseCode = 0;
                answer = BuildAnswer(request, responseCode);
                // Kept with the response code the answer actually carries, after any refusal
                // AnswerData chose.
                m_received.push_back({request.command, m_lastRequestData, responseCode, request.preambles});
                Record(m_received.back());
                // A late-answer fault replaces the configured delay instead of adding to it.
                delay = m_faults.lateAnswerMs > 0 ? m_faults.lateAnswerMs : m_answerDelayMs;
                // The hook is copied so it runs without the lock and may call the setters, which
                // lock it.
                hook = m_beforeAnswer;
            }
            if (hook)
                hook(request.command);
            if (WaitForStop(delay))
                return;
            // Drip settings are read again after the delay, so a test can change them from the
            // hook or while the answer waits.
            int dripMs = 0, dripBytes = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                dripMs = m_faults.dripMs;
                dripBytes = m_faults.dripBytes;
            }
            if (dripMs > 0) {
                // The frame's start, then more of it now and then, never its end.
                [[maybe_unused]] const ssize_t head = ::write(m_master, answer.constData(), kAnswerPreambles);
                for (int i = 0; i < dripBytes; ++i) {
                    if (WaitForStop(dripMs))
                        return;
                    const std::uint8_t byte = kPreamble;
                    [[maybe_unused]] const ssize_t one = ::write(m_master, &byte, 1);
                }
                continue;
            }
            [[maybe_unused]] const ssize_t written =
                ::write(m_master, answer.constData(), static_cast<std::size_t>(answer.size()));
        }
    }
}

bool CHartSimulator::TakeRequest(Request& request)
{
    // The scan starts at the buffer's front each call; consumed and unusable bytes are erased, so
    // the front is always where the next frame can begin.
    std::size_t at = 0;
    int preambles = 0;
    while (at < m_pending.size()) {
        const std::uint8_t byte = m_pending[at];
        if (byte == kPreamble) {
            ++preambles;
            ++at;
            continue;
        }
        // A request needs at least two preambles before its delimiter; other bytes reset the
        // count.
        if (preambles >= 2 && (byte == kShortRequest || byte == kLongRequest)) {
            const std::size_t addressLength = byte == kLongRequest ? 5 : 1;
            // The count follows the delimiter, the address (1 or 5 bytes) and the command. For FF
            // FF 02 80 00 00 xx, the delimiter is at 2, the count at 5, and the checksum at 5 + 1
            // + 0 = 6.
            const std::size_t countAt = at + 1 + addressLength + 1;
            // An incomplete frame stays in the buffer until more bytes arrive.
            if (m_pending.size() <= countAt)
                return false;
            const std::size_t checksumAt = countAt + 1 + m_pending[countAt];
            if (m_pending.size() <= checksumAt)
                return false;
            const int from = static_cast<int>(at);
            // The checksum is computed over the bytes from the delimiter up to the checksum
            // position and compared with the byte found there.
            if (HartChecksum(m_pending.data(), from, static_cast<int>(checksumAt)) == m_pending[checksumAt]) {
                request.longFrame = byte == kLongRequest;
                request.preambles = preambles;
                std::memcpy(request.address, m_pending.data() + at + 1, addressLength);
                // The command is the byte just before the count.
                request.command = m_pending[countAt - 1];
                request.data.assign(m_pending.begin() + static_cast<std::ptrdiff_t>(countAt + 1),
                                    m_pending.begin() + static_cast<std::ptrdiff_t>(checksumAt));
                // The whole frame, its preambles included, is consumed.
                m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(checksumAt + 1));
                return true;
            }
            // A damaged frame is ignored, as a device does.
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at + 1));
            at = 0;
            preambles = 0;
            continue;
        }
        preambles = 0;
        ++at;
    }
    // Only trailing preambles can start the next frame.
    m_pending.erase(m_pending.begin(), m_pending.end() - preambles);
    return false;
}

bool CHartSimulator::IsForMe(const Request& request) const
{
    if (!request.longFrame)
        return (request.address[0] & 0x0F) == m_pollingAddress;
    // Long frames match the low six bits of the manufacturer ID, the device type and all three
    // device ID bytes.
    return (request.address[0] & 0x3F) == (m_manufacturerId & 0x3F) && request.address[1] == m_deviceType &&
           std::memcmp(request.address + 2, m_deviceId, 3) == 0;
}

// Used for commands 1 to 3 when they are not described: command 2 gives current and percent (8
// bytes), command 3 current, unit and value (9), and any other unit and value (5).
std::vector<std::uint8_t> CHartSimulator::StandardPrimaryVariable(std::uint8_t command) const
{
    std::vector<std::uint8_t> data;
    if (command == 2) {
        AppendFloat(data, m_current);
        AppendFloat(data, (m_current - 4.0f) / 16.0f * 100.0f);
        return data;
    }
    if (command == 3)
        AppendFloat(data, m_current);
    data.push_back(m_unit);
    AppendFloat(data, m_value);
    return data;
}

bool CHartSimulator::Apply(const Request& request, std::map<QString, QByteArray>& requestFields,
                           std::uint8_t& responseCode)
{
    // The access code is checked, never kept.
    const QByteArray password = requestFields[kPasswordField];
    // The password field is removed, so it is neither echoed in the answer nor stored.
    requestFields.erase(kPasswordField);
    // A request the tests make the device refuse changes nothing.
    if (responseCode != 0)
        return true;
    switch (request.command) {
    case kWritePollingAddress: {
        // An empty request is accepted without change; the address is the first data byte.
        if (request.data.empty())
            return true;
        const std::uint8_t address = request.data.front();
        if (address > kHighestPollingAddress) {
            responseCode = kInvalidSelection;
            return false;
        }
        m_pollingAddress = address;
        return true;
    }
    case kResetConfigurationChanged:
        m_configurationChanged = false;
        return true;
    case kWriteProtectionLevel: {
        const QByteArray level = requestFields[kProtectionLevelField];
        // A missing level or a password of any length other than four bytes is accepted without
        // change.
        if (level.size() != 1 || password.size() != 4)
            return true;
        const auto protection = static_cast<std::uint8_t>(level.at(0));
        if (protection < kLowestProtectionLevel || protection > kHighestProtectionLevel) {
            responseCode = kInvalidSelection;
            return false;
        }
        std::uint32_t code = 0;
        // The four bytes form a big-endian code, e.g. 12 34 56 78 gives 0x12345678.
        for (const char byte : password)
            code = code << 8 | static_cast<std::uint8_t>(byte);
        const auto expected = m_accessCodes.find(protection);
        if (expected != m_accessCodes.end() && expected->second != code) {
            responseCode = kAccessRestricted;
            return false;
        }
        // Stored under the write-protect name so that AnswerData puts it in row -1 for every
        // command to read.
        requestFields[kWriteProtectField] = level;
        // From here on WriteRefusal judges every write by this level.
        m_protection = protection;
        return true;
    }
    default: {
        const auto field = [&requestFields](const char* name) {
            const auto found = requestFields.find(QString::fromLatin1(name));
            return found == requestFields.end() ? QByteArray() : found->second;
        };
        const QByteArray maker = field("Manufacturer ID");
        const QByteArray type = field("Device Type");
        const QByteArray id = field("Device ID");
        // A request carrying all three identity fields in their right sizes changes the identity,
        // but BuildAnswer applies it only after this request's answer is built.
        if (maker.size() == 1 && type.size() == 1 && id.size() == 3) {
            m_identityWritten = true;
            m_writtenIdentity[0] = static_cast<std::uint8_t>(maker.at(0));
            m_writtenIdentity[1] = static_cast<std::uint8_t>(type.at(0));
            std::memcpy(m_writtenIdentity + 2, id.constData(), 3);
        }
        return true;
    }
    }
}

void CHartSimulator::StoreUnits(const std::map<QString, QByteArray>& requestFields,
                                std::map<QString, QByteArray>& stored)
{
    // The unit of a device variable is written under other names than it is read: the
    // primary variable's alone, any variable's by its code (0 primary, 1 secondary).
    const auto field = [&](const char* name) {
        const auto found = requestFields.find(QString::fromLatin1(name));
        return found == requestFields.end() ? QByteArray() : found->second;
    };
    QByteArray primary = field("PV Unit");
    const QByteArray variable = field("Variable Code");
    const QByteArray unit = field("Unit Code");
    // Variable code 0 writes the primary unit, 1 the secondary one; other codes are ignored.
    if (variable.size() == 1 && !unit.isEmpty()) {
        if (variable.at(0) == 0)
            primary = unit;
        else if (variable.at(0) == 1)
            stored[QStringLiteral("SV Unit Code")] = unit;
    }
    // Only a single-byte unit is taken, and it also changes the unit that commands 1 to 3 report.
    if (primary.size() == 1) {
        m_unit = static_cast<std::uint8_t>(primary.at(0));
        stored[QStringLiteral("PV Unit")] = primary;
        stored[QStringLiteral("PV Unit Code")] = primary;
    }
}

std::vector<std::uint8_t> CHartSimulator::AnswerData(const Request& request, std::uint8_t& responseCode)
{
    std::vector<std::uint8_t> data;
    if (request.command == 0) {
        // Command 0 always gets this fixed answer built from the current identity, whatever the
        // descriptions say.
        data = {254, m_manufacturerId, m_deviceType,  kAnswerPreambles, 5, 1, 1, 8,
                0,   m_deviceId[0],    m_deviceId[1], m_deviceId[2]};
        return data;
    }
    CHartCommand command;
    if (!m_descriptions.GetCommand(request.command, command)) {
        // Undescribed commands 1 to 3 get standard answers; every other undescribed one is refused
        // with response code 64.
        if (request.command <= 3)
            return StandardPrimaryVariable(request.command);
        responseCode = kCommandNotImplemented;
        return data;
    }
    // This check guarantees that the field copies below stay inside the request data.
    if (static_cast<int>(request.data.size()) < command.GetRequestSize()) {
        responseCode = kTooFewDataBytes;
        return data;
    }
    // Row -1 stands for no row. A row field's first byte selects the row, e.g. Index 3 gives row
    // 3, and the last such field wins.
    int row = -1;
    std::size_t offset = 0;
    std::map<QString, QByteArray> requestFields;
    for (const CHartField& field : command.fields) {
        if (!field.inRequest)
            continue;
        const QByteArray bytes(reinterpret_cast<const char*>(request.data.data() + offset), field.size);
        requestFields[field.name] = bytes;
        if (IsRowField(field.name) && field.size > 0)
            row = static_cast<std::uint8_t>(bytes.at(0));
        offset += field.size;
    }
    // The login command is not checked, so a locked device can still be opened. A response code
    // already set by the test also skips the check.
    if (responseCode == 0 && request.command != kWriteProtectionLevel) {
        if (const std::uint8_t refusal = WriteRefusal(command, requestFields)) {
            responseCode = refusal;
            return data;
        }
    }
    if (!Apply(request, requestFields, responseCode))
        return data;
    bool written = false;
    std::map<QString, QByteArray> ownFields;
    for (const auto& [name, bytes] : requestFields) {
        // A request with any field besides the row fields counts as a write.
        written = written || !IsRowField(name);
        // The write-protect code goes to row -1; every other field is kept for this row.
        if (name == kWriteProtectField)
            m_store[-1][name] = bytes;
        else
            ownFields[name] = bytes;
    }
    if (written) {
        // Written values are stored for the write command and for its matching read command at
        // this row, and as the request-written value that StoredValue returns first.
        for (const int reader : ReadersOf(command, ownFields)) {
            for (const auto& [name, bytes] : ownFields)
                m_commandStore[{reader, row}][name] = bytes;
        }
        for (const auto& [name, bytes] : ownFields)
            m_written[row][name] = bytes;
    }
    StoreUnits(requestFields, m_store[row]);
    // A write sets the configuration-changed flag only when accepted, and a login never sets it.
    if (written && responseCode == 0 && request.command != kWriteProtectionLevel)
        m_configurationChanged = true;
    const auto own = m_commandStore.find({request.command, row});
    for (const CHartField& field : command.fields) {
        if (!field.inResponse)
            continue;
        QByteArray bytes;
        // Each answered field comes from the request's own field of that name, then this command's
        // value for the row, then the row's shared value, then row -1.
        if (const auto asked = requestFields.find(field.name); asked != requestFields.end())
            bytes = asked->second;
        else if (own != m_commandStore.end() && own->second.count(field.name))
            bytes = own->second.at(field.name);
        else if (const QByteArray* shared = FindField(m_store, row, field.name))
            bytes = *shared;
        // A value set for every command reaches every row that has none of its own.
        else if (const QByteArray* every = FindField(m_store, -1, field.name))
            bytes = *every;
        // Missing values give zeros; a value longer than the field is cut to its size.
        bytes.resize(field.size, '\0');
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return data;
}

std::vector<int> CHartSimulator::ReadersOf(const CHartCommand& write,
                                           const std::map<QString, QByteArray>& requestFields) const
{
    // Of the read commands that answer every field, the one numbered closest below the
    // write (a device's read and write of a record lie side by side: 200 and 201, 202 and
    // 203 with the same fields); without one below, the closest above.
    std::vector<int> readers{write.number};
    // The scan runs upward, so below ends at the highest number below the write and above stays at
    // the first one above it.
    int below = -1, above = -1;
    for (int number = 0; number < 256; ++number) {
        CHartCommand reader;
        if (number == write.number || !m_descriptions.GetCommand(static_cast<std::uint8_t>(number), reader))
            continue;
        bool answersAll = true;
        for (const auto& [name, bytes] : requestFields) {
            // Row fields are not required of a reader.
            if (IsRowField(name))
                continue;
            const bool answered = std::any_of(reader.fields.begin(), reader.fields.end(), [&](const CHartField& field) {
                return field.inResponse && field.name == name;
            });
            answersAll = answersAll && answered;
        }
        if (!answersAll)
            continue;
        if (number < write.number)
            below = number;
        else if (above < 0)
            above = number;
    }
    if (below >= 0 || above >= 0)
        readers.push_back(below >= 0 ? below : above);
    // The write itself is always first, followed by at most one reader.
    return readers;
}

std::uint8_t CHartSimulator::WriteRefusal(const CHartCommand& command,
                                          const std::map<QString, QByteArray>& requestFields) const
{
    // Before the first login the device takes every write.
    if (m_protection == 0)
        return 0;
    // A request with only row fields is a read and is never refused.
    const bool write = std::any_of(requestFields.begin(), requestFields.end(),
                                   [](const auto& field) { return !IsRowField(field.first); });
    if (!write)
        return 0;
    // At the lowest level, or any other nonzero level below the next one, writes get
    // kInWriteProtectMode.
    if (m_protection < kLowestProtectionLevel + 1)
        return kInWriteProtectMode;
    // The levels above the lowest map to access 0, 1 and 2. With protection 0x7D, access is 1, so
    // a command with minAccessLevel 2 is refused with kAccessRestricted.
    const int access = m_protection - (kLowestProtectionLevel + 1);
    return command.minAccessLevel > access ? kAccessRestricted : 0;
}

QByteArray CHartSimulator::BuildAnswer(const Request& request, std::uint8_t& responseCode)
{
    const auto own = m_commandResponseCodes.find(request.command);
    // A per-command code wins over the general one. AnswerData may still replace it with a
    // refusal.
    responseCode = own != m_commandResponseCodes.end() ? own->second : m_responseCode;
    const std::vector<std::uint8_t> data = AnswerData(request, responseCode);
    std::vector<std::uint8_t> frame;
    if (m_faults.noiseBeforePreambles)
        frame.insert(frame.end(), {0x00, 0x13, 0x37, 0xFE});
    if (m_faults.burstFrames) {
        // What a device in burst mode sends on its own: its primary variable (command 3)
        // in a burst frame (delimiter 0x81) with its long address.
        frame.insert(frame.end(), kAnswerPreambles, kPreamble);
        const std::size_t burstAt = frame.size();
        // The burst frame's checksum covers only its own bytes from the 0x81 delimiter on.
        frame.insert(frame.end(), {0x81, static_cast<std::uint8_t>(0x40 | (m_manufacturerId & 0x3F)), m_deviceType});
        frame.insert(frame.end(), m_deviceId, m_deviceId + 3);
        frame.insert(frame.end(), {3, 7, 0, m_deviceStatus, m_unit, 0x41, 0x20, 0x00, 0x00});
        frame.push_back(HartChecksum(frame.data(), static_cast<int>(burstAt), static_cast<int>(frame.size())));
    }
    // The one-preamble fault shortens only the answer's preambles, not the burst frame's.
    frame.insert(frame.end(), m_faults.onePreamble ? 1 : kAnswerPreambles, kPreamble);
    const std::size_t delimiterAt = frame.size();
    frame.push_back(m_faults.wrongDelimiter ? 0x81 : request.longFrame ? kLongAnswer : kShortAnswer);
    if (request.longFrame) {
        // The top two bits come from the request, the low six from the manufacturer ID.
        frame.push_back(static_cast<std::uint8_t>((request.address[0] & 0xC0) | (m_manufacturerId & 0x3F)));
        frame.push_back(m_deviceType);
        frame.insert(frame.end(), m_deviceId, m_deviceId + 3);
        if (m_faults.wrongLongAddress)
            frame.back() ^= 0x5A;
    } else {
        frame.push_back(request.address[0]);
    }
    frame.push_back(request.command);
    // The count covers the response code and status bytes as well as the data, hence + 2.
    frame.push_back(static_cast<std::uint8_t>(data.size() + 2));
    // A communication error replaces the response code and has its top bit set.
    frame.push_back(m_faults.communicationError ? static_cast<std::uint8_t>(0x80 | m_faults.communicationError)
                                                : responseCode);
    // Status combines the configured byte with the malfunction fault and the configuration-changed
    // flag.
    frame.push_back(static_cast<std::uint8_t>(m_deviceStatus | (m_faults.malfunction ? 0x80 : 0) |
                                              (m_configurationChanged ? kConfigurationChangedBit : 0)));
    frame.insert(frame.end(), data.begin(), data.end());
    std::uint8_t checksum = HartChecksum(frame.data(), static_cast<int>(delimiterAt), static_cast<int>(frame.size()));
    if (m_faults.badChecksum)
        checksum ^= 0xFF;
    frame.push_back(checksum);
    // The identity a write requested takes effect only now, so its own answer still carries the
    // old long address and the next request must use the new one.
    if (std::exchange(m_identityWritten, false)) {
        m_manufacturerId = m_writtenIdentity[0];
        m_deviceType = m_writtenIdentity[1];
        std::memcpy(m_deviceId, m_writtenIdentity + 2, 3);
    }
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

void CHartSimulator::SetBeforeAnswer(std::function<void(std::uint8_t command)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Run calls the hook on its worker thread without the lock, after the request is recorded and
    // before the answer delay.
    m_beforeAnswer = std::move(hook);
}
