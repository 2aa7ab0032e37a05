/*
 * Turns hartsim's command line into settings and then applies them to a CHartSimulator. Parse
 * walks the arguments: plain ones name description files, and each known option takes the next
 * argument, which Take passes to a reader that checks it and stores it. HelpText and Parse use the
 * same Table, so the help lists exactly the options Parse accepts. Apply runs later, in a fixed
 * order: descriptions, access codes, measured values, float and integer fields, table rows,
 * identity and the record file. It stops at the first setting the simulator refuses.
 */
#include "HartSimulatorOptions.h"

#include <QtEndian>
#include <algorithm>
#include <limits>

#include "HartSimulator.h"

namespace {

// The linearisation table: one row per "Index", read by this command.
constexpr std::uint8_t kTableCommand = 146;

// Base 0 follows C conventions, so "0x26" reads as 38 and "010" as 8. Text that does not parse
// gives -1, which every range check in Take rejects, and so does a negative number.
int Number(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    return ok ? value : -1;
}

// The three special words are matched after trimming and lowercasing, so " NaN " and "INF" are
// accepted. Anything else, "+inf" included, is left to toFloat.
bool ParseFloat(const QString& text, float& value)
{
    const QString lower = text.trimmed().toLower();
    if (lower == QLatin1String("nan")) {
        value = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (lower == QLatin1String("inf") || lower == QLatin1String("-inf")) {
        value = lower.startsWith(QLatin1Char('-')) ? -std::numeric_limits<float>::infinity()
                                                   : std::numeric_limits<float>::infinity();
        return true;
    }
    bool ok = false;
    value = lower.toFloat(&ok);
    return ok;
}

} // namespace

// Parse matches the name exactly. HelpText prints the argument after the name and the text under
// it.
struct CHartSimulatorOptions::Option
{
    const char* name;
    const char* argument; // nullptr: the option takes none
    const char* text;
};

// Built once, on the first call. The only entry without an argument is --help, which Parse handles
// before it looks anything up, so every option Parse finds here has a non-null argument for its
// messages.
const std::vector<CHartSimulatorOptions::Option>& CHartSimulatorOptions::Table()
{
    static const std::vector<Option> options = {
        {"--map-com", "N", "let the per-user port setting of COM N name the device, so the programs reach it as COM N"},
        {"--manufacturer", "X", "manufacturer id answered by command 0 (0 to 255; default 0x26)"},
        {"--device-type", "X", "device type answered by command 0 (0 to 255; default 230)"},
        {"--device-id", "X", "device id answered by command 0 (0 to 0xFFFFFF; default 0x010203)"},
        {"--access-code", "LEVEL=CODE",
         "the code command 166 must carry for a protection level, e.g. 0x7D=305419896; "
         "levels without one accept any code (repeatable)"},
        {"--float", "FIELD=VALUE",
         "a float field every command answers, in every row of a command keyed by \"Index\" or "
         "\"Limit Switch\" that has no value of its own, nan, inf and -inf included; quote names with "
         "blanks: --float \"FS Calibration Value=nan\"; the poll's \"PV Current\" and \"PV Value\" "
         "are 12 mA and 50 unless given (repeatable)"},
        {"--int", "FIELD=VALUE",
         "an integer or flag field every command answers, in every row as --float, in its size "
         "from the descriptions, decimal or 0x hex: --int Flags=8 (repeatable)"},
        {"--table-row", "INDEX=X,Y",
         "a row of the linearisation table as command 146 answers it for that index (0 to 255), "
         "e.g. --table-row 3=12.5,40 (repeatable)"},
        {"--record", "FILE",
         "write every request the device receives to FILE as it arrives, one line each: "
         "command, preambles, response code, data bytes and the fields they hold; FILE is made "
         "new, or is a regular file of your own with no other name, never a symbolic link, and "
         "is emptied and made readable by you alone (0600)"},
        {"--help", nullptr, "show this text and end"},
    };
    return options;
}

// Each option becomes two lines, for example "  --record FILE" and then its text indented by six
// blanks.
QString CHartSimulatorOptions::HelpText()
{
    QString text = QStringLiteral("usage: hartsim [options] [description files...]\n"
                                  "A HART field device on a pseudo-terminal; it prints the terminal's path and "
                                  "answers until Ctrl+C.\n"
                                  "Without description files it reads HartBase.xml and merges HartN6.xml over it, "
                                  "both from its own folder.\n"
                                  "A date nobody wrote reads as unset, 00.00.1900.\n\noptions:\n");
    for (const Option& option : Table()) {
        QString head = QLatin1String(option.name);
        if (option.argument)
            head += QLatin1Char(' ') + QLatin1String(option.argument);
        text += QStringLiteral("  %1\n      %2\n").arg(head, QLatin1String(option.text));
    }
    return text;
}

// Scalar options keep the last value given, while repeatable ones accumulate. The first error ends
// parsing, so in "--bogus --help" the error wins over help, and in "--help --bogus" help wins.
CHartSimulatorOptions::Outcome CHartSimulatorOptions::Parse(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return Outcome::Help;
        if (!argument.startsWith(QLatin1String("--"))) {
            m_descriptions << argument;
            continue;
        }
        const auto option = std::find_if(Table().begin(), Table().end(),
                                         [&](const Option& known) { return argument == QLatin1String(known.name); });
        if (option == Table().end()) {
            m_error = QStringLiteral("unknown option %1 (--help lists them)").arg(argument);
            return Outcome::Error;
        }
        // An option at the end has no value to take, which gives a message such as "--float needs
        // FIELD=VALUE".
        if (i + 1 >= arguments.size()) {
            m_error = QStringLiteral("%1 needs %2").arg(argument, QLatin1String(option->argument));
            return Outcome::Error;
        }
        // The next argument is taken as the value even when it starts with "--", so "--record
        // --help" records to a file named "--help".
        const QString& value = arguments.at(++i);
        // None of the readers set m_error, so the message is the generic one, for example
        // "--manufacturer 300: not --manufacturer X".
        if (!Take(argument, value)) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("%1 %2: not %1 %3").arg(argument, value, QLatin1String(option->argument));
            return Outcome::Error;
        }
    }
    return Outcome::Run;
}

// The member is assigned before the range check, but a value out of range makes Parse fail, so it
// is never used. For example, "--device-id 0x1000000" is 16777216, which is above 0xFFFFFF and is
// refused. "--map-com 0" is accepted and means no mapping.
bool CHartSimulatorOptions::Take(const QString& name, const QString& value)
{
    const auto inRange = [](int number, int highest) { return number >= 0 && number <= highest; };
    if (name == QLatin1String("--map-com"))
        return inRange(m_mapCom = Number(value), std::numeric_limits<int>::max());
    if (name == QLatin1String("--manufacturer"))
        return inRange(m_manufacturer = Number(value), 255);
    if (name == QLatin1String("--device-type"))
        return inRange(m_deviceType = Number(value), 255);
    if (name == QLatin1String("--device-id"))
        return inRange(m_deviceId = Number(value), 0xFFFFFF);
    if (name == QLatin1String("--access-code"))
        return TakeAccessCode(value);
    if (name == QLatin1String("--float"))
        return TakeFloat(value);
    if (name == QLatin1String("--int"))
        return TakeInteger(value);
    if (name == QLatin1String("--table-row"))
        return TakeTableRow(value);
    if (name == QLatin1String("--record")) {
        m_recordPath = value;
        return !value.isEmpty();
    }
    return false;
}

// The value needs exactly one '=' with a number on each side, both read in base 0. For example,
// "0x7D=305419896" gives level 125 and code 305419896. Any level from 0 to 255 is accepted, and
// repeating a level replaces its code.
bool CHartSimulatorOptions::TakeAccessCode(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char('='));
    bool levelOk = false, codeOk = false;
    const uint level = parts.size() == 2 ? parts[0].toUInt(&levelOk, 0) : 0;
    const uint code = parts.size() == 2 ? parts[1].toUInt(&codeOk, 0) : 0;
    if (!levelOk || !codeOk || level > 255)
        return false;
    m_accessCodes[static_cast<std::uint8_t>(level)] = code;
    return true;
}

// The split is at the last '=', so "A=B=1" gives the field "A=B" and the value 1. A missing '=' or
// an empty name ("=3") is refused. The name is kept untrimmed, and duplicate names are kept in
// order.
bool CHartSimulatorOptions::TakeFloat(const QString& value)
{
    const qsizetype at = value.lastIndexOf(QLatin1Char('='));
    float number = 0;
    if (at <= 0 || !ParseFloat(value.mid(at + 1), number))
        return false;
    m_floats.emplace_back(value.left(at), number);
    return true;
}

// "Flags=0x8" gives 8. Whether the value fits the field's size is only checked in Apply, by
// SetStoredInteger, once the descriptions are loaded.
bool CHartSimulatorOptions::TakeInteger(const QString& value)
{
    const qsizetype at = value.lastIndexOf(QLatin1Char('='));
    bool ok = false;
    const long long number = at > 0 ? value.mid(at + 1).trimmed().toLongLong(&ok, 0) : 0;
    if (!ok)
        return false;
    m_integers.emplace_back(value.left(at), number);
    return true;
}

// The split is at the first '=', and the index must be 0 to 255. "3=12.5,40" stores row 3 as
// {12.5, 40}, while "3=" fails because its single empty piece is not a float. The number of values
// is checked later, against command 146's description.
bool CHartSimulatorOptions::TakeTableRow(const QString& value)
{
    const qsizetype at = value.indexOf(QLatin1Char('='));
    bool indexOk = false;
    const int index = at > 0 ? value.left(at).toInt(&indexOk, 0) : -1;
    if (!indexOk || index < 0 || index > 255)
        return false;
    std::vector<float> row;
    for (const QString& text : value.mid(at + 1).split(QLatin1Char(','))) {
        float number = 0;
        if (!ParseFloat(text, number))
            return false;
        row.push_back(number);
    }
    m_tableRows[index] = row;
    return true;
}

// Named files replace the shipped pair entirely. The folder is joined to the names without a
// separator, so it is expected to end with one.
QStringList CHartSimulatorOptions::Descriptions(const QString& programFolder) const
{
    if (!m_descriptions.isEmpty())
        return m_descriptions;
    return {programFolder + QStringLiteral("HartBase.xml"), programFolder + QStringLiteral("HartN6.xml")};
}

bool CHartSimulatorOptions::Apply(CHartSimulator& simulator, const QString& programFolder, QStringList& warnings,
                                  QString& error) const
{
    // The descriptions first: the table rows need the fields of their command.
    const QStringList descriptions = Descriptions(programFolder);
    // The first file is loaded without merging and each later one merges over what is already
    // loaded. A file that cannot be read only adds a warning.
    for (qsizetype i = 0; i < descriptions.size(); ++i) {
        if (!simulator.LoadDescriptions(descriptions.at(i), i > 0))
            warnings << QStringLiteral("%1 cannot be read").arg(descriptions.at(i));
    }
    for (const auto& [level, code] : m_accessCodes)
        simulator.SetAccessCode(level, code);
    // What the poll measures: the bench's flow unless given, the percentage of the range
    // following the current.
    float current = kBenchCurrent;
    float value = kBenchValue;
    // If a name is given more than once, the last value is used.
    for (const auto& [field, number] : m_floats) {
        if (field == QLatin1String("PV Current"))
            current = number;
        else if (field == QLatin1String("PV Value"))
            value = number;
    }
    simulator.SetPrimaryVariable(current, value);
    // Every float is also stored as four big-endian bytes, the two PV values included. For
    // example, 50.0f becomes 42 48 00 00.
    for (const auto& [field, number] : m_floats) {
        QByteArray bytes(4, '\0');
        qToBigEndian(number, bytes.data());
        simulator.SetStoredValue(field, bytes);
    }
    // The simulator's reason is wrapped with the option that caused it, for example "--int
    // Flags=8: " followed by the reason.
    for (const auto& [field, number] : m_integers) {
        if (!simulator.SetStoredInteger(field, number, &error)) {
            error = QStringLiteral("--int %1=%2: %3").arg(field).arg(number).arg(error);
            return false;
        }
    }
    for (const auto& [index, values] : m_tableRows) {
        if (!simulator.SetRowOf(kTableCommand, index, values, &error)) {
            error = QStringLiteral("--table-row %1: %2").arg(index).arg(error);
            return false;
        }
    }
    // The 24-bit id is split high byte first, so 0x010203 gives {0x01, 0x02, 0x03}. Take has
    // already limited it to 0xFFFFFF.
    const std::uint8_t id[3] = {static_cast<std::uint8_t>(m_deviceId >> 16), static_cast<std::uint8_t>(m_deviceId >> 8),
                                static_cast<std::uint8_t>(m_deviceId)};
    simulator.SetIdentity(static_cast<std::uint8_t>(m_manufacturer), static_cast<std::uint8_t>(m_deviceType), id);
    // The record file is set last, so a setting refused earlier leaves any existing file untouched
    // rather than emptied.
    if (!m_recordPath.isEmpty() && !simulator.SetRecordFile(m_recordPath, &error)) {
        error = QStringLiteral("--record %1: %2").arg(m_recordPath, error);
        return false;
    }
    return true;
}
