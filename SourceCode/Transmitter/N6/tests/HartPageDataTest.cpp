// The HART page mixin on a test page: bindings from a driver's descriptions, what a
// write-all queues, the access level, the answers and errors in the controls, the poll.

#include <QDir>
#include <QPushButton>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "HartComboBox.h"
#include "HartDriver.h"
#include "HartEdit.h"
#include "HartPageData.h"
#include "HartTestSupport.h"
#include "N6App.h"
#include "N6Transmitter.h"
#include "NumberFormatting.h"
#include "RecordingNotifier.h"
#include "RecordingSoundPlayer.h"
#include "TestSupport.h"

namespace {

// Reads 140 (Mode, Span, Flag); writes 141 (Mode, Span and the fixed value "9" for Fixed,
// access level 1) and 142 (Flag, access level 0).
class CTestPage : public CHartPageData
{
public:
    // The number lists must be set before Bind, which copies one record per number from the
    // driver. The controls are children of the window, which deletes them.
    CTestPage()
    {
        readCommandNumbers = {140};
        writeCommandNumbers = {141, 142};
        // Command 3 is described by the shipped base file, which the cyclic test relies on.
        cyclicCommandNumber = 3;
        mode = new CHartComboBox(&window);
        mode->addItem(QStringLiteral("aus"), 0);
        mode->addItem(QStringLiteral("ein"), 1);
        span = new CHartEdit(&window);
        flag = new CHartEdit(&window);
    }
    // The first argument FALSE binds to the write list and TRUE to the read list. The second
    // argument is the index in that list: 0 is 141 or 140, and 1 is 142.
    void BindPage() override
    {
        // CheckListSizes compares the number lists with the record lists. When they differ, the
        // mismatch test expects a "SystemHand" beep and no binding at all.
        if (!CheckListSizes())
            return;
        AddBinding(FALSE, 0, QStringLiteral("Mode"), mode);
        AddBinding(FALSE, 0, QStringLiteral("Span"), span);
        // A field with no control gets the fixed text "9" in every write of 141.
        AddBinding(FALSE, 0, QStringLiteral("Fixed"), nullptr, QStringLiteral("9"));
        AddBinding(FALSE, 0, QStringLiteral("Unused"), nullptr);
        AddBinding(FALSE, 1, QStringLiteral("Flag"), flag);
        AddBinding(TRUE, 0, QStringLiteral("Mode"), mode);
        AddBinding(TRUE, 0, QStringLiteral("Span"), span);
        AddBinding(TRUE, 0, QStringLiteral("Flag"), flag);
    }
    CTransmitterModule* CommandModule() const override { return module; }

    // Stays null until a test sets it. While it is null, RunPageCommand shows the "not
    // initialized" box.
    CTransmitterModule* module = nullptr;
    QWidget window;
    CHartComboBox* mode;
    CHartEdit* span;
    CHartEdit* flag;
};

class HartPageDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Numbers show with the German decimal comma.
        SetDisplayLanguage(QStringLiteral("de"));
        ASSERT_TRUE(driver.LoadDriverData(ShippedHartBase(), FALSE));
        ASSERT_TRUE(driver.LoadDriverData(TestDataPath(OSR_TEST_DATA_DIR, QStringLiteral("PageData.xml")), TRUE));
        page.Bind(&driver);
    }
    // The page after a read of mode 1, span 2.5 and flag 0.
    void ReadValues()
    {
        // Fills the read record field by field. ReadDone then passes each value to the control
        // bound to it.
        CHartCommand& read = page.readCommands[0];
        read.SetInt8(QStringLiteral("Mode"), 1);
        read.SetFloat(QStringLiteral("Span"), 2.5f);
        read.SetInt8(QStringLiteral("Flag"), 0);
        page.ReadDone();
    }
    // PrepareWrite appends each write record that has to go out and updates the states of its
    // controls.
    std::vector<CHartCommand*> Queue()
    {
        std::vector<CHartCommand*> queue;
        page.PrepareWrite(&queue);
        return queue;
    }
    // The success result of GetValueText is ignored, so a missing field shows up as an empty
    // string.
    static QString Value(CHartCommand& record, const char* field)
    {
        QString text;
        record.GetValueText(QString::fromLatin1(field), text);
        return text;
    }

    CHartDriver driver;
    CTestPage page;
};

TEST_F(HartPageDataTest, BindCopiesTheTemplatesAndFindsRecords)
{
    ASSERT_EQ(page.readCommands.size(), 1u);
    ASSERT_EQ(page.writeCommands.size(), 2u);
    EXPECT_EQ(page.FindCommand(141, FALSE), &page.writeCommands[0]);
    EXPECT_EQ(page.FindCommand(140, TRUE), &page.readCommands[0]);
    // TRUE searches the read list, so 140 is not found among the writes.
    EXPECT_EQ(page.FindCommand(140, FALSE), nullptr);
    // The four write bindings of 141 are Mode, Span, Fixed and Unused.
    EXPECT_EQ(page.writeBindings[0]->size(), 4u);

    // A number the driver does not describe gives an empty record.
    page.readCommandNumbers.push_back(199);
    page.Bind(&driver);
    // A number the driver does not describe still takes a slot, holding a record with number 0 and
    // no fields.
    EXPECT_EQ(page.readCommands[1].number, 0);
    EXPECT_TRUE(page.readCommands[1].fields.empty());
    // Binding again replaces the lists, it does not add to them.
    EXPECT_EQ(page.writeBindings[0]->size(), 4u);
}

TEST_F(HartPageDataTest, ReadDoneShowsAnswersAndErrors)
{
    ReadValues();
    // Code 1 selects "ein", and 2.5 shows as "2,5" because of the German format.
    EXPECT_EQ(page.mode->currentText(), QStringLiteral("ein"));
    EXPECT_EQ(page.span->text(), QStringLiteral("2,5"));
    EXPECT_EQ(page.flag->text(), QStringLiteral("0"));
    EXPECT_EQ(page.span->GetState(), HART_STATE_NORMAL);

    page.span->setText(QStringLiteral("3"));
    page.readCommands[0].errorFlag = TRUE;
    page.readCommands[0].errorText = QStringLiteral("Gerät beschäftigt");
    page.ReadDone();
    EXPECT_EQ(page.span->GetState(), HART_STATE_ERROR);
    // The state text is "HART READ ERROR " followed by the record's errorText, and the typed "3"
    // is left in place.
    EXPECT_EQ(page.span->GetStateText(), QStringLiteral("HART READ ERROR Gerät beschäftigt"));
    EXPECT_EQ(page.span->text(), QStringLiteral("3")); // the shown value stays
}

TEST_F(HartPageDataTest, OnlyWriteRecordsWithAChangedControlAreQueuedWhole)
{
    ReadValues();
    // Nothing changed: not queued, the fixed value notwithstanding.
    EXPECT_TRUE(Queue().empty());

    page.span->setText(QStringLiteral("7,25"));
    const std::vector<CHartCommand*> queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    CHartCommand& record = *queue[0];
    EXPECT_EQ(record.number, 141);
    EXPECT_EQ(Value(record, "Span"), QStringLiteral("7,25"));
    // Unchanged fields of a queued record are filled from their controls. For the combo box that
    // is its code "1", not its label.
    EXPECT_EQ(Value(record, "Mode"), QStringLiteral("1")); // the unchanged control's text
    EXPECT_EQ(Value(record, "Fixed"), QStringLiteral("9"));
    EXPECT_EQ(page.span->GetState(), HART_STATE_CHANGED);
}

TEST_F(HartPageDataTest, AChangedRecordGoesOutOnlyWhenEachFieldWasReadOrSet)
{
    // Never read: the typed span alone would send mode 0, which nobody chose.
    page.span->setText(QStringLiteral("3"));
    // Mode was never read or chosen, so 141 is held back. heldBack names the command and the
    // field, and the mode box turns to the error state.
    EXPECT_TRUE(Queue().empty());
    ASSERT_EQ(page.heldBack.size(), 1u);
    EXPECT_EQ(page.heldBack[0].command, 141);
    EXPECT_EQ(page.heldBack[0].fieldName, QStringLiteral("Mode"));
    EXPECT_EQ(page.mode->GetState(), HART_STATE_ERROR);
    // Chosen by the user, it goes out.
    page.mode->setCurrentIndex(0);
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_TRUE(page.heldBack.empty());
    EXPECT_EQ(Value(page.writeCommands[0], "Mode"), QStringLiteral("0"));
}

TEST_F(HartPageDataTest, AnUnchangedValueGoesBackAsItWasRead)
{
    // A span that is no number reads as "NaN", which would not come back as the same bytes.
    CHartCommand& read = page.readCommands[0];
    read.SetInt8(QStringLiteral("Mode"), 1);
    read.SetFloat(QStringLiteral("Span"), std::numeric_limits<float>::quiet_NaN());
    page.ReadDone();
    page.mode->setCurrentIndex(0);
    const std::vector<CHartCommand*> queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    float span = 0;
    ASSERT_TRUE(queue[0]->GetFloat(QStringLiteral("Span"), span));
    EXPECT_TRUE(std::isnan(span));
}

TEST_F(HartPageDataTest, AnUnknownCodeReadIntoAComboBoxIsNotWrittenBack)
{
    page.readCommands[0].SetInt8(QStringLiteral("Mode"), 42);
    page.ReadDone();
    // Code 42 matches no item. The box counts as unchanged, so nothing is queued.
    EXPECT_EQ(page.mode->currentIndex(), -1);
    EXPECT_TRUE(Queue().empty());
    // Changing another field of the same command sends the code read, not -1.
    page.span->setText(QStringLiteral("1"));
    const std::vector<CHartCommand*> queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    // The code read, 42, is written for the unchanged Mode, not the index -1.
    EXPECT_EQ(Value(*queue[0], "Mode"), QStringLiteral("42"));
}

TEST_F(HartPageDataTest, WriteDoneMarksTheControlsOfFailedRecords)
{
    ReadValues();
    page.span->setText(QStringLiteral("8"));
    page.flag->setText(QStringLiteral("1"));
    ASSERT_EQ(Queue().size(), 2u);
    // The "%s" in the format is replaced by the failed record's errorText.
    page.writeErrorFormat = QStringLiteral("Fehler beim Senden: <b>%s</b>");
    // Only record 142, the one bound to flag, fails. Span, on the successful 141, stays in the
    // changed state, and mode stays normal.
    page.writeCommands[1].errorFlag = TRUE;
    page.writeCommands[1].errorText = QStringLiteral("Schreibschutz");
    page.WriteDone();
    EXPECT_EQ(page.flag->GetState(), HART_STATE_ERROR);
    EXPECT_EQ(page.flag->GetStateText(), QStringLiteral("Fehler beim Senden: <b>Schreibschutz</b>"));
    EXPECT_EQ(page.span->GetState(), HART_STATE_CHANGED);
    EXPECT_EQ(page.mode->GetState(), HART_STATE_NORMAL);
}

TEST_F(HartPageDataTest, TheAccessLevelDecidesWhichControlsMayBeEdited)
{
    // Command 141 needs level 1, so level 0 locks mode and span. Flag writes through 142 at level
    // 0 and stays editable.
    page.SetAccessLevel(0);
    EXPECT_FALSE(page.mode->IsEditable());
    EXPECT_FALSE(page.span->IsEditable());
    EXPECT_TRUE(page.flag->IsEditable());
    page.SetAccessLevel(1);
    EXPECT_TRUE(page.mode->IsEditable());
    EXPECT_TRUE(page.span->IsEditable());
}

TEST_F(HartPageDataTest, MismatchedListsBeepAndBindNothing)
{
    CRecordingSoundPlayer sounds;
    CScopedSoundPlayer scoped(&sounds);
    page.readCommandNumbers.clear();
    // The number list is empty while one record remains, so the sizes no longer match.
    page.readCommands.emplace_back();
    page.BindPage();
    EXPECT_EQ(sounds.played, QStringList({QStringLiteral("SystemHand")}));
    // BindPage returned before any AddBinding, so the four bindings come from the Bind in SetUp.
    EXPECT_TRUE(page.writeBindings[0]->size() == 4u); // from SetUp's binding only
}

TEST(HartPageDataCyclicTest, TheCyclicPollStartsOnce)
{
    CSimulatedLine line;
    ASSERT_TRUE(line.driver.LoadDriverData(ShippedHartBase(), FALSE));
    CTestPage page;
    // Starting fails without a driver and for a command the driver does not describe. It also
    // fails while a poll is already running, and succeeds again after StopCyclic.
    EXPECT_FALSE(page.StartCyclic(&page.window, nullptr));
    page.cyclicCommandNumber = 199; // not described
    EXPECT_FALSE(page.StartCyclic(&page.window, &line.driver));
    page.cyclicCommandNumber = 3;
    EXPECT_TRUE(page.StartCyclic(&page.window, &line.driver));
    EXPECT_FALSE(page.StartCyclic(&page.window, &line.driver));
    EXPECT_TRUE(page.IsCyclicRunning());
    page.StopCyclic(&line.driver);
    EXPECT_FALSE(page.IsCyclicRunning());
    EXPECT_TRUE(page.StartCyclic(&page.window, &line.driver));
    page.StopCyclic(&line.driver);
}

TEST_F(HartPageDataTest, CommandButtonsFollowTheCommandsAccessLevel)
{
    QPushButton guarded(&page.window);
    QPushButton open(&page.window);
    QPushButton unknown(&page.window);
    page.BindCommandButton(&guarded, 141);
    page.BindCommandButton(&open, 142);
    page.BindCommandButton(&unknown, 199);
    // Before the descriptions are known nothing is held back.
    page.SetAccessLevel(0);
    EXPECT_TRUE(guarded.isEnabled());

    page.Bind(&driver);
    page.SetAccessLevel(0);
    EXPECT_FALSE(guarded.isEnabled());
    EXPECT_TRUE(open.isEnabled());
    // Command 199 is not described, so its button is never disabled.
    EXPECT_TRUE(unknown.isEnabled());
    // AccessLevelGiven returns the level last passed to SetAccessLevel.
    EXPECT_EQ(page.AccessLevelGiven(), 0);
    page.SetAccessLevel(1);
    EXPECT_TRUE(guarded.isEnabled());
}

// A page button's command on the simulated N6 transmitter.
TEST(HartPageCommandTest, RunPageCommandSendsOneCommandOrSaysWhyNot)
{
    theN6App.SetLanguage(QStringLiteral("de"));
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CSimulatedLine line(150, ShippedHartN6());
    ASSERT_TRUE(line.Identify());
    CTestPage page;
    // A module writes "Hart.log" into the current folder.
    CTestFolder folder;
    const QString previous = QDir::currentPath();
    // The current folder is switched to the test folder because the module writes its log there,
    // and it is restored at the end.
    QDir::setCurrent(folder.Path());
    CN6Transmitter module;
    // This request count after identification is the baseline for checking that the failing calls
    // send nothing.
    const int identified = line.simulator.Requests();

    EXPECT_FALSE(page.RunPageCommand(136, {{QStringLiteral("Counter Control"), QStringLiteral("1")}}));
    page.module = &module; // still without driver
    EXPECT_FALSE(page.RunPageCommand(136));
    module.driver = &line.driver;
    EXPECT_FALSE(page.RunPageCommand(199));
    ASSERT_EQ(notifier.boxes.size(), 3u);
    EXPECT_EQ(notifier.boxes[0].text, QStringLiteral("Dar HART-Modul ist nicht initialisiert."));
    EXPECT_EQ(notifier.boxes[1].text, notifier.boxes[0].text);
    EXPECT_EQ(notifier.boxes[2].text, QStringLiteral("Die Befehlsparameter konnten nicht geladen werden."));
    for (const CRecordingNotifier::Box& box : notifier.boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("Fehler"));
        EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP);
    }
    // The three failures come from a missing module, a missing driver and an undescribed command.
    // Each shows a stop box before anything reaches the device.
    EXPECT_EQ(line.simulator.Requests(), identified); // nothing of the three reached the device

    notifier.boxes.clear();
    CHartCommand sent;
    EXPECT_TRUE(page.RunPageCommand(136, {{QStringLiteral("Counter Control"), QStringLiteral("1")}}, &sent));
    EXPECT_TRUE(notifier.boxes.empty());
    EXPECT_EQ(sent.number, 136);
    // The parameter "Counter Control" = "1" goes out as a single data byte 0x01. An empty command
    // queue shows it was sent directly, not queued.
    EXPECT_EQ(line.simulator.LastRequestData(), QByteArray(1, '\x01'));
    EXPECT_TRUE(module.commandQueue.empty());

    line.simulator.SetResponseCode(32);
    // A non-zero response code makes the call return false and show a box that adds the record's
    // errorText.
    EXPECT_FALSE(page.RunPageCommand(137, {}, &sent));
    line.simulator.SetResponseCode(0);
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_FALSE(sent.errorText.isEmpty());
    EXPECT_EQ(notifier.boxes[0].text,
              QStringLiteral("Der Befehl hat folgenden Fehler zurückgeliefert:\n") + sent.errorText);
    module.driver = nullptr; // the line's
    QDir::setCurrent(previous);
}

} // namespace
