// The Process conditions page in the calibration program, against hartsim on COM 1.

#include <QLineEdit>

#include "HartComboBox.h"
#include "HartCommand.h"
#include "HartEdit.h"
#include "N6PageFixture.h"

namespace {

constexpr int kTemperature = 1393, kPressure = 1310, kCompressibility = 1113, kAggregate = 1287,
              kReferenceAggregate = 1347, kFlowType = 1188;
// The combo boxes that show the flow configuration of command 144.
constexpr int kFlowConfiguration[] = {kAggregate, kReferenceAggregate, 1312, 1146, kFlowType, 1186};

// The nine process values as the device holds them: floats as sent, units as codes.
const struct
{
    const char* field;
    QByteArray bytes;
} kConditions[] = {
    {"Temperature Value", QByteArray::fromHex("41A00000")}, // 20
    {"Temperature Unit", QByteArray(1, 32)},                // °C
    {"Pressure Value", QByteArray::fromHex("40200000")},    // 2.5
    {"Pressure Unit", QByteArray(1, 7)},                    // bar
    {"Density Value", QByteArray::fromHex("447A0000")},     // 1000
    {"Density Unit", QByteArray(1, 92)},                    // kg/m³
    {"Viscosity Value", QByteArray::fromHex("3FC00000")},   // 1.5
    {"Viscosity Unit", QByteArray(1, 55)},                  // mPa·s
    {"Compressibility Factor", QByteArray::fromHex("3F800000")},
};

// A text as a packed-ASCII field of that many bytes holds it.
QByteArray Packed(const char* text, int size)
{
    QByteArray bytes(size, '\0');
    PackAscii(text, reinterpret_cast<std::uint8_t*>(bytes.data()), size);
    return bytes;
}

class N6PageProcessConditionsTest : public CN6PageFixture
{
protected:
    // flags: liquid measured, gas as reference, gauge pressure unless told.
    void StartProcessConditionsPage(int level, char flags = 0x02)
    {
        for (const auto& condition : kConditions)
            simulator.SetStoredValue(QLatin1String(condition.field), condition.bytes);
        simulator.SetStoredValue(QStringLiteral("Flags"), QByteArray(1, flags));
        simulator.SetStoredValue(QStringLiteral("Flow Type"), QByteArray(1, 1));
        simulator.SetStoredValue(QStringLiteral("Date"), QByteArray("\x18\x0C\x69", 3));
        simulator.SetStoredValue(QStringLiteral("Tag"), Packed("FT-101  ", 6));
        simulator.SetStoredValue(QStringLiteral("Descriptor"), Packed("KUEHLWASSER     ", 12));
        simulator.SetStoredValue(QStringLiteral("Message"), Packed("RUECKLAUF HALLE 2                ", 24));
        simulator.SetStoredValue(QStringLiteral("Operating Fluid"), QByteArray("Wasser              "));
        ASSERT_NO_FATAL_FAILURE(StartWithPage(level, N6_PAGE_PROCESS_CONDITIONS, kProcessConditionsButton));
        ReadAll();
        ASSERT_TRUE(m_notifier.boxes.empty());
    }
    CHartControl* Hart(int id) { return dynamic_cast<CHartControl*>(Control<QWidget>(id)); }
    QString Shown(int id) { return Control<QComboBox>(id)->currentText(); }
};

TEST_F(N6PageProcessConditionsTest, ChangingOneUnitSendsAllNineValues)
{
    ASSERT_NO_FATAL_FAILURE(StartProcessConditionsPage(0));
    EXPECT_EQ(Control<QLineEdit>(1286)->text(), QStringLiteral("Wasser"));
    EXPECT_EQ(Control<QLineEdit>(kTag)->text(), QStringLiteral("FT-101"));
    EXPECT_EQ(Control<QLineEdit>(kTemperature)->text(), QStringLiteral("20,0"));
    EXPECT_EQ(Shown(kTemperatureUnit), QStringLiteral("°C"));
    EXPECT_EQ(Shown(1148), QStringLiteral("kg/m³"));
    // The two aggregate states show one table, each its own bit.
    EXPECT_EQ(Shown(kAggregate), QStringLiteral("flüssig"));
    EXPECT_EQ(Shown(kReferenceAggregate), QStringLiteral("gasförmig"));
    EXPECT_EQ(Shown(kFlowType), QStringLiteral("Massedurchfluss"));
    SaveScreenshot(QStringLiteral("n6-process-conditions"), &CurrentPage());

    const int writes = Sent(152);
    PickInList(Control<QComboBox>(kTemperatureUnit), QStringLiteral("K"));
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(Sent(152), writes + 1);
    EXPECT_EQ(Sent(18), 0);
    for (const auto& condition : kConditions) {
        const QByteArray expected =
            QLatin1String(condition.field) == QLatin1String("Temperature Unit") ? QByteArray(1, 35) : condition.bytes;
        EXPECT_EQ(simulator.StoredValue(QLatin1String(condition.field)).toHex(), expected.toHex()) << condition.field;
    }
    EXPECT_EQ(Shown(kTemperatureUnit), QStringLiteral("K"));
    EXPECT_EQ(Hart(kTemperatureUnit)->GetState(), HART_STATE_NORMAL);
}

TEST_F(N6PageProcessConditionsTest, TheFlowConfigurationIsNeverEditable)
{
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        if (level > 0)
            Restart();
        ASSERT_NO_FATAL_FAILURE(StartProcessConditionsPage(level));
        for (int id : kFlowConfiguration)
            EXPECT_FALSE(Control<QWidget>(id)->isEnabled()) << id;
        for (int id : {kTemperatureUnit, kTemperature, kDate})
            EXPECT_TRUE(Hart(id)->IsEditable()) << id;
    }
}

// A date that is not written in full (read by position, 1.1.2005 would be day 1, month 0), or is
// no day of the calendar, sends nothing; the edit and the box name it. A real day is written.
TEST_F(N6PageProcessConditionsTest, ADateIsWrittenOnlyInFullFormAndOnlyAsACalendarDay)
{
    ASSERT_NO_FATAL_FAILURE(StartProcessConditionsPage(0));
    ASSERT_EQ(Control<QLineEdit>(kDate)->text(), QStringLiteral("24.12.2005"));
    const QByteArray stored = simulator.StoredValue(QStringLiteral("Date"));

    for (const char* refused : {"1.1.2005", "45.13.2026", "31.02.2026", "29.02.2027"}) {
        SCOPED_TRACE(refused);
        TypeInto(Control<QLineEdit>(kDate), QString::fromLatin1(refused));
        m_notifier.boxes.clear();
        WriteAll();
        EXPECT_EQ(Sent(18), 0);
        EXPECT_EQ(simulator.StoredValue(QStringLiteral("Date")), stored);
        EXPECT_EQ(Hart(kDate)->GetState(), HART_STATE_ERROR);
        EXPECT_EQ(Hart(kDate)->GetStateText(),
                  QStringLiteral("Fehler beim Senden: <b>Kein Datum: TT.MM.JJJJ eingeben</b>"));
        EXPECT_EQ(TakeBoxTexts(),
                  std::vector<std::string>{
                      "Diese Werte wurden nicht an das Gerät geschickt:\nDatum: Kein Datum: TT.MM.JJJJ eingeben"});
        EXPECT_EQ(Control<QLineEdit>(kDate)->text(), QString::fromLatin1(refused));
    }
    SaveScreenshot(QStringLiteral("n6-process-conditions-refused-date"), &CurrentPage());

    for (const auto& [typed, bytes] : {std::pair{"01.01.2005", QByteArray("\x01\x01\x69", 3)},
                                       std::pair{"29.02.2028", QByteArray("\x1d\x02\x80", 3)}}) {
        SCOPED_TRACE(typed);
        const qsizetype mark = LogMark();
        TypeInto(Control<QLineEdit>(kDate), QString::fromLatin1(typed));
        EXPECT_EQ(Hart(kDate)->GetState(), HART_STATE_CHANGED);
        WriteAll();
        EXPECT_TRUE(TakeBoxTexts().empty());
        EXPECT_EQ(SentSince(mark, 18), 1);
        EXPECT_EQ(simulator.StoredValue(QStringLiteral("Date")), bytes);
        EXPECT_EQ(Control<QLineEdit>(kDate)->text(), QString::fromLatin1(typed));
        EXPECT_EQ(Hart(kDate)->GetState(), HART_STATE_NORMAL);
    }
}

// A value no medium can have goes to no device: -300 °C, and for a gas a pressure below vacuum
// or a factor Z of 0. The field and the box name it, the device keeps what it held; a value a
// medium can have is sent.
TEST_F(N6PageProcessConditionsTest, AValueNoMediumCanHaveIsNotSent)
{
    const struct
    {
        const char* what;
        char flags; // bit 0: a gas is measured
        int field;
        const char* typed;
        const char* deviceField;
    } cases[] = {
        {"-300 degrees Celsius", 0x02, kTemperature, "-300", "Temperature Value"},
        {"a gas at -2 bar gauge", 0x03, kPressure, "-2", "Pressure Value"},
        {"a gas's factor Z of 0", 0x03, kCompressibility, "0", "Compressibility Factor"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first)
            Restart();
        first = false;
        ASSERT_NO_FATAL_FAILURE(StartProcessConditionsPage(0, c.flags));
        const QByteArray held = simulator.StoredValue(QLatin1String(c.deviceField));
        const int writes = Sent(152);
        TypeInto(Control<QLineEdit>(c.field), QString::fromLatin1(c.typed));
        m_notifier.boxes.clear();
        WriteAll();
        EXPECT_EQ(Sent(152), writes);
        EXPECT_EQ(simulator.StoredValue(QLatin1String(c.deviceField)), held);
        EXPECT_EQ(Hart(c.field)->GetState(), HART_STATE_ERROR);
        const std::vector<std::string> boxes = TakeBoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(boxes[0]).startsWith(
            QString::fromUtf8("Diese Werte wurden nicht an das Gerät geschickt:\n")))
            << boxes[0];
        EXPECT_TRUE(QString::fromStdString(boxes[0]).endsWith(
            QString::fromUtf8(": Für einen Messstoff nicht möglich: einen anderen Wert eingeben")))
            << boxes[0];
        EXPECT_EQ(Control<QLineEdit>(c.field)->text(), QString::fromLatin1(c.typed));
    }

    // A factor above 0 and a temperature above 0 K are sent.
    TypeInto(Control<QLineEdit>(kCompressibility), "0,9");
    TypeInto(Control<QLineEdit>(kTemperature), "-200");
    const int writes = Sent(152);
    WriteAll();
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_EQ(Sent(152), writes + 1);
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Temperature Value")).toHex(), QByteArray("c3480000"));
}

} // namespace
