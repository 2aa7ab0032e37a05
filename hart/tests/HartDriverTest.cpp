/*
 * These tests load HART description files into CHartDriver and check how they are read. A load
 * without merge replaces all commands and translations, while a load with merge replaces commands
 * per number and texts per key. Unreadable or rootless files change nothing. The tests also cover
 * how attributes become fields, sizes and responses. GetCommand hands out independent copies of
 * the stored templates. Translate falls back to the key itself when no text is loaded, and the
 * last test pins down the content of the shipped base description that the programs depend on.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <set>

#include "HartDriver.h"
#include "HartLogSink.h"
#include "HartTestSupport.h"
#include "TestSupport.h"

namespace {

QString DataFile(const char* name)
{
    return TestDataPath(OSR_TEST_DATA_DIR, QString::fromLatin1(name));
}

// This is the description file under data/config in the source tree, not a copy among the test
// data.
QString ShippedBase()
{
    return QStringLiteral(OSR_SOURCE_DIR "/data/config/HartBase.xml");
}

QString Description(const CHartDriver& driver, int number)
{
    CHartCommand command;
    return driver.GetCommand(number, command) ? command.description : QStringLiteral("<none>");
}

// The offset is the sum of the sizes of all earlier fields in file order, whether or not they
// belong to request or response. A name that is not found gives -1.
int FieldOffset(const CHartCommand& command, const QString& name)
{
    int offset = 0;
    for (const CHartField& field : command.fields) {
        if (field.name == name)
            return offset;
        offset += field.size;
    }
    return -1;
}

} // namespace

// The file holds two descriptions for number 3. Without merge the first one is kept; with merge
// the later one wins.
TEST(HartDriverTest, MergeDecidesWhichDescriptionOfANumberWins)
{
    CHartDriver driver;
    ASSERT_TRUE(driver.LoadDriverData(DataFile("duplicate_ids.xml"), FALSE));
    EXPECT_EQ(Description(driver, 3), QStringLiteral("first"));
    ASSERT_TRUE(driver.LoadDriverData(DataFile("duplicate_ids.xml"), TRUE));
    EXPECT_EQ(Description(driver, 3), QStringLiteral("second"));
}

// Command 3 of the model replaces the base command as a whole, including its response size (4) and
// its empty response list. Command 0 survives from the base. Translations merge key by key:
// Cold_Start is overridden, Model_Key is added and Framing_Error keeps its base text.
TEST(HartDriverTest, AModelFileMergesOverTheBase)
{
    CHartDriver driver;
    ASSERT_TRUE(driver.LoadDriverData(ShippedBase(), FALSE));
    const QString baseColdStart = driver.Translate(QStringLiteral("Cold_Start"));
    ASSERT_TRUE(driver.LoadDriverData(DataFile("model.xml"), TRUE));

    CHartCommand command;
    ASSERT_TRUE(driver.GetCommand(3, command));
    EXPECT_EQ(command.description, QStringLiteral("Model read"));
    EXPECT_EQ(command.GetResponseSize(), 4);
    EXPECT_TRUE(command.responses.empty());
    ASSERT_TRUE(driver.GetCommand(0, command));
    EXPECT_EQ(command.description, QStringLiteral("Read Unique Identifier"));
    EXPECT_EQ(driver.Translate(QStringLiteral("Cold_Start")), QStringLiteral("Model cold start"));
    // This check makes sure the base already had its own text for Cold_Start, so the override
    // tested above is a real change.
    EXPECT_NE(baseColdStart, QStringLiteral("Cold_Start"));
    EXPECT_EQ(driver.Translate(QStringLiteral("Model_Key")), QStringLiteral("Only in the model"));
    EXPECT_EQ(driver.Translate(QStringLiteral("Framing_Error")), QStringLiteral("Rahmenfehler"));

    // A load without merge replaces everything.
    ASSERT_TRUE(driver.LoadDriverData(DataFile("duplicate_ids.xml"), FALSE));
    // After the load without merge, command 0 and the model's keys are gone, and an unknown key
    // translates to itself.
    EXPECT_FALSE(driver.GetCommand(0, command));
    EXPECT_EQ(driver.Translate(QStringLiteral("Model_Key")), QStringLiteral("Model_Key"));
}

TEST(HartDriverTest, AttributeRules)
{
    CHartDriver driver;
    ASSERT_TRUE(driver.LoadDriverData(DataFile("attributes.xml"), FALSE));
    // Without an id a command is command 0; "256" is cut to 0 too and comes second.
    EXPECT_EQ(Description(driver, 0), QStringLiteral("no id"));
    CHartCommand command;
    ASSERT_TRUE(driver.GetCommand(0, command));
    ASSERT_EQ(command.fields.size(), 1u);
    EXPECT_EQ(command.fields[0].type, HART_TYPE_INT8);
    EXPECT_EQ(command.fields[0].size, 1);
    EXPECT_TRUE(command.fields[0].inResponse);
    EXPECT_FALSE(command.fields[0].inRequest);
    // Number 255 holds no command in this file, and 256 and -1 give false as well.
    EXPECT_FALSE(driver.GetCommand(255, command));
    EXPECT_FALSE(driver.GetCommand(256, command));
    EXPECT_FALSE(driver.GetCommand(-1, command));

    ASSERT_TRUE(driver.GetCommand(20, command));
    // An access level of 300 is stored modulo 256, that is 44.
    EXPECT_EQ(command.minAccessLevel, 300 % 256);
    EXPECT_EQ(command.executionPriority, 20);
    struct Expected
    {
        const char* name;
        std::uint8_t type;
        std::uint8_t size;
        bool inRequest;
        bool inResponse;
    };
    // The fields are listed in file order, and each entry gives the type, size and
    // request/response flags expected after parsing.
    const Expected expected[] = {
        {"LowerCase", HART_TYPE_IEEE754, 4, true, false}, {"Float", HART_TYPE_NONE, 0, false, true},
        {"Sized", HART_TYPE_NONE, 4, false, false},       {"Text", HART_TYPE_ASCII, 0, false, true},
        {"Big", HART_TYPE_INT16, 2, false, true},
    };
    ASSERT_EQ(command.fields.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const CHartField& field = command.fields[i];
        EXPECT_EQ(field.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(field.type, expected[i].type);
        EXPECT_EQ(field.size, expected[i].size);
        EXPECT_EQ(field.inRequest != 0, expected[i].inRequest);
        EXPECT_EQ(field.inResponse != 0, expected[i].inResponse);
    }
    // The total size is 4+0+4+0+2 = 10. Only LowerCase is in the request, giving 4. Float, Text
    // and Big are in the response, giving 0+0+2 = 2.
    EXPECT_EQ(command.GetTotalSize(), 10);
    EXPECT_EQ(command.GetRequestSize(), 4);
    EXPECT_EQ(command.GetResponseSize(), 2);
    EXPECT_EQ(command.responses.at(5).level, HART_RESPONSE_ERROR);
    EXPECT_EQ(command.responses.at(6).level, HART_RESPONSE_WARNING);
    EXPECT_EQ(command.responses.at(7).level, HART_RESPONSE_SUCCESS);
    // Code 7 appears twice in the file; the later entry's level and text are the ones stored.
    EXPECT_EQ(command.responses.at(7).text, QStringLiteral("Seven again"));
    ASSERT_TRUE(driver.GetCommand(21, command));
    EXPECT_EQ(command.executionPriority, 7);

    // With merge, "256" replaces the command without an id.
    driver.FreeCommands();
    ASSERT_TRUE(driver.LoadDriverData(DataFile("attributes.xml"), TRUE));
    EXPECT_EQ(Description(driver, 0), QStringLiteral("256"));
}

// A missing file and a malformed file both return false with either flag. The commands and texts
// loaded before stay as they were.
TEST(HartDriverTest, FilesThatCannotBeReadChangeNothing)
{
    CHartDriver driver;
    ASSERT_TRUE(driver.LoadDriverData(ShippedBase(), FALSE));
    for (const char* name : {"missing.xml", "malformed.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(driver.LoadDriverData(DataFile(name), FALSE));
        EXPECT_FALSE(driver.LoadDriverData(DataFile(name), TRUE));
        EXPECT_EQ(Description(driver, 3), QStringLiteral("Read Current and Dynamic Variables"));
        EXPECT_EQ(driver.Translate(QStringLiteral("Framing_Error")), QStringLiteral("Rahmenfehler"));
    }
    // A readable file without the root is no description: merged, nothing changes.
    EXPECT_FALSE(driver.LoadDriverData(DataFile("no_root.xml"), TRUE));
    EXPECT_EQ(Description(driver, 3), QStringLiteral("Read Current and Dynamic Variables"));
}

// The second copy still has the template's 0.0 and a clear error flag, which shows that changes
// made to a copy do not reach the stored command.
TEST(HartDriverTest, TemplatesAreHandedOutAsCopies)
{
    CHartDriver driver;
    ASSERT_TRUE(driver.LoadDriverData(ShippedBase(), FALSE));
    CHartCommand first;
    ASSERT_TRUE(driver.GetCommand(3, first));
    ASSERT_TRUE(first.SetFloat("PV Value", 12.5f));
    first.errorFlag = TRUE;
    CHartCommand second;
    ASSERT_TRUE(driver.GetCommand(3, second));
    float value = -1;
    ASSERT_TRUE(second.GetFloat("PV Value", value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(second.errorFlag);
}

// Before any description is loaded, Translate returns the key unchanged, and Log without a sink is
// allowed. Once a sink is set, each Log call adds one line to it.
TEST(HartDriverTest, TranslateAndLog)
{
    CHartDriver driver;
    EXPECT_EQ(driver.Translate(QStringLiteral("ERROR_READ_NO_DATA")), QStringLiteral("ERROR_READ_NO_DATA"));
    driver.Log(QStringLiteral("nobody listens"));
    CLinesSink sink;
    driver.SetNotifySink(&sink);
    driver.Log(QStringLiteral("line"));
    EXPECT_EQ(sink.Lines(), QStringList{QStringLiteral("line")});
}

// What the programs rely on in the shipped description.
TEST(HartDriverTest, ShippedBaseDescription)
{
    CHartDriver driver;
    ASSERT_TRUE(driver.LoadDriverData(ShippedBase(), FALSE));
    CHartCommand identify;
    ASSERT_TRUE(driver.GetCommand(0, identify));
    EXPECT_EQ(identify.GetResponseSize(), 12);
    EXPECT_EQ(identify.GetRequestSize(), 0);
    CHartField field;
    // GetFieldInfo succeeds only for a field with this name and the given type.
    ASSERT_TRUE(identify.GetFieldInfo("Device Type", field, HART_TYPE_INT8));
    EXPECT_EQ(FieldOffset(identify, QStringLiteral("Manufacturer Id")), 1);
    EXPECT_EQ(FieldOffset(identify, QStringLiteral("Device Type")), 2);
    EXPECT_EQ(FieldOffset(identify, QStringLiteral("Device Id")), 9);

    CHartCommand read;
    ASSERT_TRUE(driver.GetCommand(3, read));
    EXPECT_TRUE(read.GetFieldInfo("PV Current", field, HART_TYPE_IEEE754));
    EXPECT_TRUE(read.GetFieldInfo("PV Value", field, HART_TYPE_IEEE754));
    EXPECT_EQ(FieldOffset(read, QStringLiteral("PV Current")), 0);
    EXPECT_EQ(FieldOffset(read, QStringLiteral("PV Value")), 5);
    // The set collects the distinct levels; command 3 must use all three of them.
    std::set<int> levels;
    for (const auto& [code, response] : read.responses)
        levels.insert(response.level);
    EXPECT_EQ(levels, (std::set<int>{HART_RESPONSE_SUCCESS, HART_RESPONSE_WARNING, HART_RESPONSE_ERROR}));

    // Every key the driver and the module show has a German text.
    const char* keys[] = {
        "Vertical_Parity_Error",
        "Overrun_Error",
        "Framing_Error",
        "Longitudinal_Parity_Error",
        "Buffer_Overflow",
        "Not_defined",
        "Field_Device_Malfunction",
        "Configuration_Changed",
        "Cold_Start",
        "More_Status_Availble",
        "Primary_Variable_Analog_Output_Fixed",
        "Primary_Variable_Analog_Output_Saturated",
        "Non-Primary_Variable_Out_of_Limits",
        "Primary_Variable_Out_of_Limits",
        "ERROR_PREPARE_REQUEST",
        "ERROR_WRITE_RETRY",
        "ERROR_READ_NO_DATA",
        "ERROR_READ_WRONG_SIZE",
        "ERROR_PORT_IN_USE",
        "ERROR_IO_INCOMPLETE",
        "ERROR_PURGE_COMM",
        "ERROR_SET_RTS",
        "ERROR_CLR_RTS",
        "WRITE_TIMEOUT",
        "ERROR_IO_WRITE",
        "ERROR_GET_OVERLAPPED_RESULT",
        "ERROR_WRITE_WRONG_SIZE",
        "ERROR_OL_EVENT",
        "ERROR_READ",
        "READ_TIMEOUT",
        "ERROR_IO_READ",
        "ERROR_READ_NUM_PREAMBLES",
        "ERROR_WRONG_DELIMITER",
        "ERROR_READ_DEVICEID",
        "ERROR_OTHER_DEVICE",
        "ERROR_WRONG_COMMAND",
        "ERROR_BAD_CHECKSUM",
        "Undefined_Response",
        "Progress Title",
        "Progress Cancel",
        "Progress Text",
    };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // A text differing from its key shows that the shipped file defines the key.
        EXPECT_NE(driver.Translate(QString::fromLatin1(key)), QString::fromLatin1(key));
    }
    // Response texts of every command are keys with a text too.
    for (int number = 0; number < CHartDriver::kCommandSlots; ++number) {
        CHartCommand command;
        if (!driver.GetCommand(number, command))
            continue;
        for (const auto& [code, response] : command.responses) {
            SCOPED_TRACE(response.text.toStdString());
            EXPECT_NE(driver.Translate(response.text), response.text);
        }
    }
    // This checks that non-ASCII text survives loading as UTF-8.
    EXPECT_EQ(driver.Translate(QStringLiteral("Overrun_Error")), QString::fromUtf8("Überlauf im Empfänger des Geräts"));
}
