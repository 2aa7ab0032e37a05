// The Factory page: identification and statistics read from the device, factory defaults,
// and the recording of the polled values into a comma-separated file.

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include "HartComboBox.h"
#include "HartEdit.h"
#include "N6PageFactory.h"
#include "N6PageFixture.h"

namespace {

// These tests start with StartWithN6, not StartWithPage, so m_page stays null; Item therefore
// looks controls up in the factory page itself.
class N6PageFactoryTest : public CN6PageFixture
{
protected:
    // Shows the factory page with its own tool-bar button; null when the module has no such page
    // or it is not a CPageFactory.
    n6::CPageFactory* Show() { return ShowPage<n6::CPageFactory>(N6_PAGE_FACTORY); }
    template <typename T = QWidget>
    T* Item(int id)
    {
        return Child<T>(Module()->Page(N6_PAGE_FACTORY), id);
    }
};

TEST_F(N6PageFactoryTest, RecordsThePolledValuesWhileShown)
{
    // A German user: the line's date and time in that locale's form, with seconds.
    const QLocale userLocale;
    // German as the default locale for the timestamps; the guard restores the previous locale on
    // every exit, a failed ASSERT included.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(userLocale); });
    StartWithN6(1);
    // The poll returns these as PV current and value; the lines must carry them as 12.5 and 42.25.
    simulator.SetPrimaryVariable(12.5f, 42.25f);
    // Held as big-endian float bytes; it must appear in the fourth field as 1234.5.
    simulator.SetStoredValue(QStringLiteral("SV Value"), FloatBytes(1234.5f));
    ASSERT_NE(Show(), nullptr);
    ReadAll();
    auto* name = Item<QLineEdit>(1161);
    auto* start = Item<QPushButton>(1377);
    EXPECT_EQ(name->text(), QStringLiteral("Transmitter.csv"));
    TypeInto(name, QStringLiteral("aufzeichnung.csv"));
    // Start opens the named file in the program folder and turns the button into Stop.
    Click(start);
    EXPECT_EQ(start->text(), QStringLiteral("Stop"));
    // The name counts as it stood when "Start" was pressed.
    TypeInto(name, QStringLiteral("andere.csv"));
    // Waits up to 30 s for the header and two data lines.
    WaitForLines(QStringLiteral("aufzeichnung.csv"), 3);
    SaveScreenshot(QStringLiteral("n6-factory"));

    // No lines while another page is shown, though the device is polled on; the file stays open.
    ShowPage<CN6Page>(N6_PAGE_DEVICE);
    // The line count once another page is shown; two more polls must not add to it.
    const int shown = static_cast<int>(FileLines(QStringLiteral("aufzeichnung.csv")).size());
    WaitForPolls(2);
    EXPECT_EQ(FileLines(QStringLiteral("aufzeichnung.csv")).size(), shown);
    ASSERT_NE(Show(), nullptr);
    // Showing the factory page again resumes writing to the same file.
    WaitForLines(QStringLiteral("aufzeichnung.csv"), shown + 1);
    // Stop ends the recording: the button is unchecked and reads Start again.
    Click(start);
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    EXPECT_FALSE(start->isChecked());
    const int stopped = static_cast<int>(FileLines(QStringLiteral("aufzeichnung.csv")).size());
    // Two polls after Stop must add no line.
    WaitForPolls(2);

    const QStringList lines = FileLines(QStringLiteral("aufzeichnung.csv"));
    EXPECT_EQ(lines.size(), stopped);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("\"Timestamp\",\"PV Current\",\"PV Value\",\"SV Value\""));
    for (const QString& line : lines.mid(1)) {
        // German value texts with their decimal commas become points; four fields.
        const QStringList fields = line.split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        // A German short date with a two-digit year, then the time with seconds, for example
        // 15.12.26 20:32:07.
        static const QRegularExpression germanWithSeconds(
            QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        EXPECT_TRUE(germanWithSeconds.match(fields[0]).hasMatch()) << line.toStdString();
        EXPECT_EQ(fields.mid(1),
                  QStringList({QStringLiteral("12.5"), QStringLiteral("42.25"), QStringLiteral("1234.5")}))
            << line.toStdString();
    }
    // The name typed after Start was never used, so that file was never created.
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("andere.csv")));
}

TEST_F(N6PageFactoryTest, ARecordingEndsWhenAnotherDeviceIsIdentified)
{
    const struct
    {
        const char* name;
        std::uint8_t type;
    } cases[] = {{"another device of the type", CN6Transmitter::kDeviceType}, {"a device not served", 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c.name is compared as a pointer, which differs from the second case on; Restart gives
        // that case a fresh program.
        if (c.name != cases[0].name)
            Restart();
        StartWithN6(1);
        simulator.SetPrimaryVariable(12.5f, 42.25f);
        ASSERT_NE(Show(), nullptr);
        auto* start = Item<QPushButton>(1377);
        TypeInto(Item<QLineEdit>(1161), QStringLiteral("geraet-a.csv"));
        Click(start);
        ASSERT_TRUE(start->isChecked());
        // The header and at least one line of A.
        WaitForLines(QStringLiteral("geraet-a.csv"), 2);

        // B answers with values of its own where A was.
        const std::uint8_t other[3] = {0x0B, 0x0B, 0x0B};
        simulator.SetIdentity(0x26, c.type, other);
        simulator.SetPrimaryVariable(7.0f, 99.0f);
        // A new HART init with B in A's place; the recording ends whichever case it is.
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        // Drops the boxes of the init, such as the not-supported message of the second case.
        TakeBoxTexts();
        EXPECT_FALSE(start->isChecked());
        EXPECT_EQ(start->text(), QStringLiteral("Start"));
        const QStringList lines = FileLines(QStringLiteral("geraet-a.csv"));
        // A device the plug-in serves is polled on, and its values go into no file.
        if (c.type == CN6Transmitter::kDeviceType)
            WaitForPolls(2);
        EXPECT_EQ(FileLines(QStringLiteral("geraet-a.csv")), lines);
        for (const QString& line : lines.mid(1))
            EXPECT_EQ(line.split(QLatin1Char(',')).mid(1, 2),
                      QStringList({QStringLiteral("12.5"), QStringLiteral("42.25")}))
                << line.toStdString();
    }
}

TEST_F(N6PageFactoryTest, AFileThatCannotBeCreatedIsReported)
{
    StartWithN6(1);
    ASSERT_NE(Show(), nullptr);
    // The folder "fehlt" does not exist in the program folder, so the file cannot be created.
    TypeInto(Item<QLineEdit>(1161), QStringLiteral("fehlt/aufzeichnung.csv"));
    auto* start = Item<QPushButton>(1377);
    Click(start);
    // One box with caption Fehler names the path; the button stays unchecked as Start and no file
    // appears.
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.contains(QStringLiteral("fehlt/aufzeichnung.csv")));
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Fehler"));
    EXPECT_FALSE(start->isChecked());
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("fehlt/aufzeichnung.csv")));
}

TEST_F(N6PageFactoryTest, DefaultsAndRefresh)
{
    StartWithN6(1);
    ASSERT_NE(Show(), nullptr);
    // Factory defaults go out on a page never read, with nothing read after them.
    qsizetype mark = LogMark();
    // Button 1359 sends the factory defaults as one command 139, with no read (190) after it.
    Click(Item<QPushButton>(1359));
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(SentSince(mark, 139), 1);
    EXPECT_EQ(SentSince(mark, 190), 0);

    // Refresh reads this page alone and shows the statistics.
    simulator.SetStoredValue(QStringLiteral("Received Frames"), QByteArray::fromHex("00003039"));
    simulator.SetStoredValue(QStringLiteral("Cur Temperature"), FloatBytes(21.5f));
    mark = LogMark();
    // Refresh (1352) sends 190, 205 and 206 once each and not 146.
    Click(Item<QPushButton>(1352));
    const QString log = HartLogSince(mark);
    for (const char* command : {"Command 190", "Command 205", "Command 206"})
        EXPECT_EQ(log.count(QLatin1String(command)), 1) << command;
    EXPECT_EQ(log.count(QStringLiteral("Command 146")), 0);
    EXPECT_EQ(Item<CHartEdit>(1345)->text(), QStringLiteral("12345"));
    EXPECT_EQ(Item<CHartEdit>(1385)->text(), QStringLiteral("21,5"));
    EXPECT_TRUE(m_notifier.boxes.empty());
    // Level 1 may not write the identification (its command needs level 2); the statistics are read only.
    EXPECT_FALSE(Item<CHartEdit>(1357)->IsEditable());
    EXPECT_FALSE(Item<CHartComboBox>(1267)->IsEditable());
    EXPECT_FALSE(Item<CHartEdit>(1401)->IsEditable());
    EXPECT_TRUE(Item<QPushButton>(1359)->isEnabled());
}

TEST_F(N6PageFactoryTest, IdentificationIsWrittenAtLevelTwo)
{
    // Level 2 makes the identification editable, for example the coefficient 1382.
    StartWithN6(2);
    ASSERT_NE(Show(), nullptr);
    ReadAll();
    auto* coefficient = Item<CHartEdit>(1382);
    ASSERT_TRUE(coefficient->IsEditable());
    // Typed with a German comma; the device must then hold the float 0.0025.
    TypeInto(coefficient, QStringLiteral("0,0025"));
    const qsizetype mark = LogMark();
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    // The change goes out as one 155, and no defaults command 139 goes with it.
    EXPECT_EQ(SentSince(mark, 155), 1);
    EXPECT_EQ(SentSince(mark, 139), 0);
    EXPECT_FLOAT_EQ(StoredFloat(QStringLiteral("Temperature Compensation Coefficient")), 0.0025f);
}

TEST_F(N6PageFactoryTest, EnglishLabels)
{
    // Set before the start, so the page's labels and button texts come in English.
    theN6App.SetLanguage(QStringLiteral("en"));
    StartWithN6(1);
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(Item<QPushButton>(1359)->text(), QStringLiteral("Set default values"));
    EXPECT_EQ(Item<QLabel>(1207)->text(), QStringLiteral("Device statistics"));
    auto* start = Item<QPushButton>(1377);
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    Click(start);
    EXPECT_EQ(start->text(), QStringLiteral("Stop"));
    // The second click stops the recording, so it does not run on past the test.
    Click(start);
    EXPECT_EQ(Module()->Page(N6_PAGE_FACTORY)->GetPageName(QStringLiteral("en")), QStringLiteral("Factory"));
}

TEST(N6FactoryRecordTest, TheTimeOfALineHasSecondsInEveryLocale)
{
    // The time has 07 seconds, so each expected text shows that seconds are kept.
    const QDateTime time(QDate(2026, 12, 15), QTime(20, 32, 7));
    // Each locale's short date with the time and seconds; the US form uses a 12-hour clock, 20:32
    // as 8:32 PM.
    const struct
    {
        QLocale locale;
        const char* timestamp;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "15.12.26 20:32:07"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/15/26 8:32:07 PM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "15/12/2026 20:32:07"},
        {QLocale::c(), "15 Dec 2026 20:32:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Newer locale data puts a narrow blank before "PM".
        EXPECT_EQ(n6::CPageFactory::RecordTimestamp(time, c.locale).replace(QChar(0x202F), QLatin1Char(' ')),
                  QString::fromUtf8(c.timestamp));
    }
    // An invalid QDateTime gives the text "Invalid DateTime" in the C locale.
    EXPECT_EQ(n6::CPageFactory::RecordTimestamp(QDateTime(), QLocale::c()), QStringLiteral("Invalid DateTime"));
}

TEST(N6FactoryRecordTest, LineOfTheRecording)
{
    // Commas of the date and the values become points, the fields are separated by commas.
    EXPECT_EQ(n6::CPageFactory::RecordLine(QStringLiteral("15.12.26, 04:10"), QStringLiteral("4,2"),
                                           QStringLiteral("1,5"), QStringLiteral("-3")),
              QStringLiteral("15.12.26. 04:10,4.2,1.5,-3\n"));
}

} // namespace
