/*
 * Checks hartsim's command-line options in two ways: the built program runs as a child process for
 * its help text and for argument lists it refuses, and otherwise the options are parsed and
 * applied in-process to the simulator of a CSimulatedLine before that simulator starts. Start
 * appends the shipped base and N6 descriptions, requires Parse to return Run and applies the
 * options inside the line's start callback. It then needs an open port and a device that answers
 * identification. Tests send commands through the line's driver and compare decoded fields, or
 * read back the record file. Command and Run dereference line, so Start must come first.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "HartSimulatorOptions.h"
#include "HartTestSupport.h"

// hartsim as a technician's bench: its options, the table rows it starts with and the record
// of what reached it.

namespace {

// Path to the built program, fixed at build time by the OSR_BIN_DIR macro.
QString Hartsim()
{
    return QStringLiteral(OSR_BIN_DIR "/hartsim");
}

// Result of one run. exitCode stays -1 and both texts stay empty after a timeout, and exitCode is
// also -1 after a crash.
struct Finished
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs hartsim synchronously and collects its exit code and both output streams once it has ended.
Finished RunHartsim(const QStringList& arguments)
{
    QProcess process;
    process.start(Hartsim(), arguments);
    Finished finished;
    // Only the failing cases run here: each ends on its own, at once.
    if (!process.waitForFinished(60000)) {
        // The process is killed and waited for so that QProcess is not destroyed while it still
        // runs. The caller then sees exitCode -1, which no expected exit code matches.
        process.kill();
        process.waitForFinished();
        return finished;
    }
    // After a crash Qt's exit code carries no meaning, so it is reported as -1.
    finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the end and decoded with the local 8-bit encoding.
    finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

class HartSimulatorOptionsTest : public ::testing::Test
{
protected:
    // The options applied as hartsim applies them, before the device answers, with the shipped
    // descriptions; then the line identifies the device.
    void Start(QStringList arguments)
    {
        // The description files go last, after the options under test.
        arguments << ShippedHartBase() << ShippedHartN6();
        CHartSimulatorOptions options;
        // An ASSERT in this helper leaves only Start, not the test. Callers that must stop on it
        // wrap Start in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(options.Parse(arguments), CHartSimulatorOptions::Outcome::Run) << options.Error().toStdString();
        QStringList warnings;
        QString error;
        bool applied = false;
        // The callback runs inside the CSimulatedLine constructor, after the descriptions are
        // loaded and before the simulator starts, so the references it captures are still alive.
        // 1000 becomes the port's read/write timeout, and Apply gets an empty QString as its
        // second argument.
        line.emplace(1000, ShippedHartN6(), [&](CHartSimulator& simulator) {
            applied = options.Apply(simulator, QString(), warnings, error);
        });
        // applied stays false if Apply failed, and error then holds its reason.
        ASSERT_TRUE(applied) << error.toStdString();
        // Every option under test is valid, so any warning counts as a failure.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        // The port is opened only after the simulator started, so a closed port means the
        // simulator's Start failed inside the constructor.
        ASSERT_TRUE(line->port.IsOpen());
        // Identification is the first request the device sees, and the record file's first line
        // comes from it.
        ASSERT_TRUE(line->Identify());
    }

    // A command the descriptions lack is a non-fatal failure naming its number. The empty command
    // is still returned.
    CHartCommand Command(int number)
    {
        CHartCommand command;
        EXPECT_TRUE(line->driver.GetCommand(number, command)) << number;
        return command;
    }

    // The third argument is the polling address the device answers on, 0 here.
    bool Run(CHartCommand& command) { return line->driver.ExecuteCommand(command, FALSE, 0, 1); }

    // Empty until Start. It is an optional so that one test can tear the line down and build
    // another.
    std::optional<CSimulatedLine> line;
};

} // namespace

// --help must exit 0 and name every option with its argument form. Each bad argument list must
// exit 2 with its reason on stderr.
TEST(HartSimulatorProgramTest, HelpListsEveryOptionAndABadOneEndsWithItsReason)
{
    const Finished help = RunHartsim({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    for (const char* option :
         {"--map-com N", "--manufacturer X", "--device-type X", "--device-id X", "--access-code LEVEL=CODE",
          "--float FIELD=VALUE", "--int FIELD=VALUE", "--table-row INDEX=X,Y", "--record FILE", "--help"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option << "\n" << help.out.toStdString();
    }
    struct Case
    {
        QStringList arguments;
        const char* reason;
    };
    // Each reason is matched as a substring, so it may sit inside a longer message. Most repeat
    // the offending option and value: an index of 256, a non-number, a third value in a row, or
    // 256 for the one-byte Flags field.
    const Case cases[] = {
        {{QStringLiteral("--bench")}, "unknown option --bench"},
        {{QStringLiteral("--table-row"), QStringLiteral("256=1,2")}, "--table-row 256=1,2"},
        {{QStringLiteral("--table-row"), QStringLiteral("3=1,zwei")}, "--table-row 3=1,zwei"},
        {{QStringLiteral("--table-row"), QStringLiteral("3=1,2,3")}, "command 146 answers 2 values a row"},
        {{QStringLiteral("--record")}, "--record needs FILE"},
        {{QStringLiteral("--device-type"), QStringLiteral("256")}, "--device-type 256"},
        {{QStringLiteral("--int"), QStringLiteral("Flags=zwei")}, "--int Flags=zwei"},
        {{QStringLiteral("--int"), QStringLiteral("Flags=256")}, "does not fit the 1-byte field \"Flags\""},
        {{QStringLiteral("--int"), QStringLiteral("Nothing=1")}, "no described command has an integer field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Finished bad = RunHartsim(c.arguments);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_TRUE(bad.err.contains(QLatin1String(c.reason))) << bad.err.toStdString();
    }
}

// Two rows are preset, one under the hex index 0x0B (11) with the values nan and -inf. Row 4 was
// never preset and must read 0,0.
TEST_F(HartSimulatorOptionsTest, TableRowsFromTheCommandLineAreWhatCommand146Answers)
{
    Start({QStringLiteral("--table-row"), QStringLiteral("3=12.5,40"), QStringLiteral("--table-row"),
           QStringLiteral("0x0B=nan,-inf")});
    struct Case
    {
        int index;
        float x;
        float y;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{3, 12.5f, 40.0f}, Case{11, nan, -inf}, Case{4, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.index);
        CHartCommand read = Command(146);
        ASSERT_TRUE(read.SetInt8("Index", static_cast<std::uint8_t>(c.index)));
        ASSERT_TRUE(Run(read));
        // Starting at 1 means a read that left x or y untouched fails for row 4, whose expected
        // values are 0.
        float x = 1, y = 1;
        ASSERT_TRUE(read.GetFloat("x Value", x));
        ASSERT_TRUE(read.GetFloat("y Value", y));
        // NaN never equals itself, so for row 11 only agreement on NaN is checked. -inf does
        // compare equal to -inf.
        EXPECT_EQ(std::isnan(x), std::isnan(c.x));
        if (!std::isnan(c.x)) {
            EXPECT_EQ(x, c.x);
        }
        EXPECT_EQ(y, c.y);
    }
    // A row the device is told later replaces the preset one.
    CHartCommand write = Command(147);
    ASSERT_TRUE(write.SetInt8("Index", 3));
    ASSERT_TRUE(write.SetFloat("x Value", 13.0f));
    ASSERT_TRUE(write.SetFloat("y Value", 41.0f));
    ASSERT_TRUE(Run(write));
    // Reading row 3 again after the write of 147 must give 13, not the preset 12.5.
    CHartCommand read = Command(146);
    ASSERT_TRUE(read.SetInt8("Index", 3));
    ASSERT_TRUE(Run(read));
    float x = 0;
    ASSERT_TRUE(read.GetFloat("x Value", x));
    EXPECT_EQ(x, 13.0f);
}

// Start identifies the device, and then three requests follow: a write of row 5, a message refused
// with response code 7 and a read of row 5. The record must hold one line per request in that
// order, four in all.
TEST_F(HartSimulatorOptionsTest, TheRecordFileHoldsEveryRequestAsItArrives)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("requests.txt"));
    Start({QStringLiteral("--record"), path});
    CHartCommand write = Command(147);
    ASSERT_TRUE(write.SetInt8("Index", 5));
    ASSERT_TRUE(write.SetFloat("x Value", 19.95f));
    ASSERT_TRUE(write.SetFloat("y Value", 40.0f));
    ASSERT_TRUE(Run(write));
    // Only command 17 answers with code 7, so Run fails for it while the others succeed.
    line->simulator.SetResponseCodeOf(17, 7);
    CHartCommand message = Command(17);
    ASSERT_TRUE(message.SetValueText("Message", QStringLiteral("HALLO")));
    EXPECT_FALSE(Run(message));
    CHartCommand read = Command(146);
    ASSERT_TRUE(read.SetInt8("Index", 5));
    ASSERT_TRUE(Run(read));

    // Made new for the user alone, written and flushed with each request: the file is complete
    // while the device runs.
    struct stat status = {};
    // The mode is checked while the line still runs.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    QFile record(path);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly | QIODevice::Text));
    // Empty parts are dropped, so the final newline adds no line.
    QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    // Only the command number of the identification line is checked.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0 "))) << lines[0].toStdString();
    lines.removeFirst();
    // Each line holds the number and name, the preambles, the response code, the request bytes in
    // hex and the decoded fields. The bytes are the index 05, then 19.95f as 41 9f 99 9a and 40.0f
    // as 42 20 00 00, most significant first.
    EXPECT_EQ(lines[0],
              QStringLiteral("147 Write Linearization Point | preambles 5 | response 0 | 05 41 9f 99 9a 42 20 00 00 | "
                             "Index=5; x Value=19.95; y Value=40"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("17 "))) << lines[1].toStdString();
    // The refused request is still recorded, with its response code 7.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("| response 7 |"))) << lines[1].toStdString();
    // Only the text and the one space after it are checked, so whatever fills the message field
    // after HALLO does not matter.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Message=\"HALLO "))) << lines[1].toStdString();
    // A read sends just its index byte.
    EXPECT_EQ(lines[2], QStringLiteral("146 Read Linearization Point | preambles 5 | response 0 | 05 | Index=5"));
}

// Three --int presets are given: a decimal one-byte value, a hex one-byte value and a three-byte
// Device ID. Each is read back through the command that answers it, 144 or 190.
TEST_F(HartSimulatorOptionsTest, IntegerAndFlagFieldsFromTheCommandLineAreWhatTheDeviceAnswers)
{
    Start({QStringLiteral("--int"), QStringLiteral("Flags=8"), QStringLiteral("--int"), QStringLiteral("Flag=0xF3"),
           QStringLiteral("--int"), QStringLiteral("Device ID=0x0A0B0C")});
    CHartCommand configuration = Command(144);
    ASSERT_TRUE(Run(configuration));
    std::uint8_t flags = 0;
    ASSERT_TRUE(configuration.GetInt8("Flags", flags));
    EXPECT_EQ(flags, 8);
    CHartCommand identification = Command(190);
    ASSERT_TRUE(Run(identification));
    std::uint8_t flag = 0;
    ASSERT_TRUE(identification.GetInt8("Flag", flag));
    EXPECT_EQ(flag, 0xF3);
    int id = 0;
    // --int is checked against the size of the named field. 0x0A0B0C fits the three-byte Device
    // ID, while the program test refuses 256 for the one-byte Flags.
    ASSERT_TRUE(identification.GetInt24("Device ID", id));
    EXPECT_EQ(id, 0x0A0B0C);
}

// Each case builds its own line from its arguments and reads every listed field back, selecting
// the row first when the command has rows.
TEST_F(HartSimulatorOptionsTest, PresetsReachEveryRecordThatCarriesTheField)
{
    struct Expected
    {
        int command;
        const char* rowField; // nullptr: a command without rows
        // -1 and unused when rowField is null.
        int row;
        const char* field;
        float value; // an integer field when isInteger
        bool isInteger;
    };
    // A --float or --int preset reaches every row of a command that carries the field, as rows 0
    // and 1 of command 153 show. A --table-row for index 3 outranks the --float x Value for that
    // row. Without presets the poll reads the bench constants.
    const struct
    {
        const char* name;
        QStringList arguments;
        std::vector<Expected> expected;
    } cases[] = {
        {"rows keyed by a limit switch or an index",
         {QStringLiteral("--float"), QStringLiteral("Flow Limit Value=0.00123456"), QStringLiteral("--int"),
          QStringLiteral("Function=1"), QStringLiteral("--float"), QStringLiteral("x Value=2.5"),
          QStringLiteral("--table-row"), QStringLiteral("3=12.5,40")},
         {{153, "Limit Switch", 0, "Flow Limit Value", 0.00123456f, false},
          {153, "Limit Switch", 1, "Flow Limit Value", 0.00123456f, false},
          {153, "Limit Switch", 1, "Function", 1, true},
          {146, "Index", 7, "x Value", 2.5f, false},
          // A row of its own keeps its value.
          {146, "Index", 3, "x Value", 12.5f, false}}},
        // What the poll reads tells two simulated devices apart.
        {"the poll's measured values",
         {QStringLiteral("--float"), QStringLiteral("PV Current=7.5"), QStringLiteral("--float"),
          QStringLiteral("PV Value=33.25"), QStringLiteral("--float"), QStringLiteral("SV Value=815")},
         {{3, nullptr, -1, "PV Current", 7.5f, false},
          {3, nullptr, -1, "PV Value", 33.25f, false},
          {3, nullptr, -1, "SV Value", 815.0f, false}}},
        {"the bench's flow without presets",
         {},
         {{3, nullptr, -1, "PV Current", CHartSimulatorOptions::kBenchCurrent, false},
          {3, nullptr, -1, "PV Value", CHartSimulatorOptions::kBenchValue, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous line closes its port and stops its simulator before the next one starts on
        // the same COM number.
        line.reset();
        // Start's ASSERTs return only from Start, so this stops the case when one of them failed.
        ASSERT_NO_FATAL_FAILURE(Start(c.arguments));
        for (const Expected& e : c.expected) {
            SCOPED_TRACE(std::string(e.field) + " of " + std::to_string(e.command) + " row " + std::to_string(e.row));
            CHartCommand read = Command(e.command);
            if (e.rowField) {
                ASSERT_TRUE(read.SetInt8(QLatin1String(e.rowField), static_cast<std::uint8_t>(e.row)));
            }
            ASSERT_TRUE(Run(read));
            if (e.isInteger) {
                std::uint8_t number = 0;
                ASSERT_TRUE(read.GetInt8(QLatin1String(e.field), number));
                // Integer values are kept as floats in Expected and cast back to one byte here.
                EXPECT_EQ(number, static_cast<std::uint8_t>(e.value));
            } else {
                float number = 0;
                ASSERT_TRUE(read.GetFloat(QLatin1String(e.field), number));
                // Exact equality: the value must come back as exactly the float that was preset.
                EXPECT_EQ(number, e.value);
            }
        }
    }
}

// hartsim runs with --record pointing at things that are not a fresh or own regular file. Each
// must be refused with exit code 2 before anything reaches stdout, and neither the linked file nor
// the planted one may change.
TEST(HartSimulatorProgramTest, TheRecordIsOnlyEverARegularFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A link to a file of the user's: the file is neither followed nor emptied.
    const QString target = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile notes(target);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("keep me\n");
    }
    const QString link = folder.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A second name of the user's file.
    const QString hardLink = folder.filePath(QStringLiteral("second-name.txt"));
    // The hard link raises the target's link count to 2, the count the refusal names.
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(hardLink).constData()), 0);
    // A file another user planted where the record is to go, open to everybody.
    const QString planted = folder.filePath(QStringLiteral("planted.txt"));
    {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0666), 0);
    // Only an administrator can give a file away; for anybody else the case cannot be made.
    const bool givenAway = ::chown(QFile::encodeName(planted).constData(), ::geteuid() + 1, ::getegid()) == 0;
    const struct
    {
        QString path;
        const char* reason;
        bool made;
    } cases[] = {
        {link, "symbolic link", true},
        // Nobody reads the FIFO: hartsim must not wait for a reader.
        {fifo, "not a regular file", true},
        {folder.path(), "not a regular file", true},
        {hardLink, "the file has 2 names", true},
        {planted, "the file belongs to another user", givenAway},
    };
    for (const auto& c : cases) {
        // Skips the planted file when it could not be given to another uid.
        if (!c.made)
            continue;
        SCOPED_TRACE(c.path.toStdString());
        const Finished refused = RunHartsim({QStringLiteral("--record"), c.path});
        EXPECT_EQ(refused.exitCode, 2);
        // The message names the option together with the path as given.
        EXPECT_TRUE(refused.err.contains(QStringLiteral("--record ") + c.path)) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QLatin1String(c.reason))) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    }
    // The target was reachable through both the symbolic and the hard link, and it must still hold
    // its text.
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("keep me\n"));
    QFile theirs(planted);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("theirs\n"));
}

// An old record readable by everybody must be taken over: its mode becomes 0600, its old line
// disappears and a password sent at login appears only masked.
TEST_F(HartSimulatorOptionsTest, TheRecordIsTheUsersAloneAndShowsNoAccessCode)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("requests.txt"));
    // A record of an earlier run that anybody could read: it is taken, emptied and made the user's alone.
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("0 an earlier run\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Level 0x7D is given the code 0x11223344, which the login below sends.
    Start({QStringLiteral("--record"), path, QStringLiteral("--access-code"), QStringLiteral("0x7D=0x11223344")});
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    CHartCommand login = Command(166);
    ASSERT_TRUE(login.SetInt8("Protection Level", 0x7D));
    ASSERT_TRUE(login.SetInt32("Password", 0x11223344));
    ASSERT_TRUE(Run(login));
    QFile record(path);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The two lines are identification and login, so the earlier run's line did not survive.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // The level byte 7d is shown, 125 in decimal, while the four password bytes and the decoded
    // password are masked with **.
    EXPECT_EQ(lines[1], QStringLiteral("166 Write Protection Level | preambles 5 | response 0 | 7d ** ** ** ** | "
                                       "Protection Level=125; Password=**"));
}
