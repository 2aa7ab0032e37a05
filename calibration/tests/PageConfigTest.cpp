/*
 * Tests the main window's settings page: language choice, database connections, user-defined
 * units, external programs, update settings and the refusal of characters outside Windows-1252.
 * The PageConfigTest fixture adds helpers that find page controls by id, click visible buttons,
 * read the saved configuration and restart with it, and answer the new-connection dialog. Edits on
 * the page reach the global stores and their files only when another page is chosen. That is why
 * most tests call ClickCommand(ORDER) before reading files from m_programFolder. Message boxes go
 * to m_notifier, which records each one and hands out the answers and file names queued in it.
 */
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <sys/stat.h>

#include "AccessWords.h"
#include "DataLink.h"
#include "DataLinkDlg.h"
#include "ExternalProgramList.h"
#include "FixedText.h"
#include "GridCellEdit.h"
#include "GridCtrl.h"
#include "LoadDataDlg.h"
#include "MainWindowFixture.h"
#include "NewConnectionDlg.h"
#include "OrderComparison.h"
#include "OrderDocument.h"
#include "OsrProductionDb.h"
#include "ProductionDbTestSupport.h"
#include "ProgramConfig.h"
#include "SerialNumber.h"
#include "SettingsRows.h"
#include "UpdateSettingsDlg.h"
#include "Uplift.h"
#include "UserUnits.h"

namespace {

// Tool bar command ids of the order, substance and settings pages, the same ids the main window
// test pairs with those pages.
enum PageCommandId { ORDER = 0x3F01, SUBSTANCE = 0x3F03, SETTINGS = 0x3F09 };

class PageConfigTest : public CMainWindowFixture
{
protected:
    CPageConfig& Page() { return Dialog().PageConfig(); }
    template <typename T>
    T* Control(int id)
    {
        // Finds a child of the settings page by its control id, as the widget class given by T.
        return Child<T>(&Page(), id);
    }
    void Click(int id)
    {
        // Asserts visibility first, so a test cannot press a button the user could not see; the id
        // goes into the failure message. The events processed after the click let the page finish
        // reacting before the caller checks.
        auto* button = Control<QPushButton>(id);
        ASSERT_TRUE(button->isVisible()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        ProcessEvents();
    }
    // Gives an empty string when no box was recorded.
    QString LastBoxText() const { return m_notifier.boxes.empty() ? QString() : m_notifier.boxes.back().text; }
    CProgramConfig SavedConfig()
    {
        CProgramConfig config;
        // A failed load becomes a test failure, but the default-constructed configuration is still
        // returned.
        EXPECT_TRUE(config.Load(ProgramFolder() + "Ostrel32.cfg"));
        return config;
    }
    // Restarts the program with the configuration the last run saved.
    bool RestartKeepingTheConfiguration(const QString& password = QString())
    {
        // The configuration bytes are taken before Restart and written back after it, and the old
        // run's boxes are cleared. The new start then reads the last run's settings, and the test
        // sees only its own boxes.
        const QByteArray saved = m_programFolder.Read("Ostrel32.cfg");
        Restart();
        m_notifier.boxes.clear();
        m_programFolder.Write("Ostrel32.cfg", saved);
        return StartMainWindow({}, QString::fromUtf8("Prüfer"), password);
    }

    // Names the new connection in its dialog as the user types it.
    static void NameNewConnection(const QString& name)
    {
        // Registers the answer for the next new-connection dialog. The name is captured by value
        // because the handler runs later, once the dialog is modal.
        WhenModal<CNewConnectionDlg>([name](CNewConnectionDlg* dialog) {
            QTest::keyClicks(dialog->Edit(), name);
            QTest::keyClick(dialog->Edit(), Qt::Key_Return);
        });
    }
};

// Types each character as a key press that carries it, also those no key of QTest names.
void TypeCharacters(QWidget* widget, const QString& text)
{
    // Each character goes out as a press and a release with key code 0 and the character as the
    // event's text. The widget thus receives characters that have no Qt::Key value, as typed
    // input.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

TEST_F(PageConfigTest, TheLanguageChosenShowsAfterARestart)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    ASSERT_TRUE(Page().isVisible());
    EXPECT_EQ(Control<QGroupBox>(CPageConfig::IDC_PROGRAM_GROUP)->title(), QStringLiteral("Programm Einstellungen"));
    auto* language = Control<QComboBox>(CPageConfig::IDC_LANGUAGE);
    EXPECT_EQ(language->currentText(), QStringLiteral("Deutsch"));

    // Picking English shows one information box and writes the language to the configuration file
    // at once.
    PickInList(language, QStringLiteral("English"));
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die neue Sprache wird erst aktiviert, wenn Sie das Programm beenden und "
                                            "neu starten."));
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Information"));
    EXPECT_EQ(SavedConfig().Language, QStringLiteral("en")) << "stored at once";

    // The running language again: no message, and the other choice is withdrawn.
    PickInList(language, QStringLiteral("Deutsch"));
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(SavedConfig().Language, QStringLiteral("de"));
    PickInList(language, QStringLiteral("English"));
    // Choosing English again brings a second box, because going back to the running language
    // withdrew the first choice.
    EXPECT_EQ(m_notifier.boxes.size(), 2u);
    // Still German until the restart.
    EXPECT_EQ(Control<QGroupBox>(CPageConfig::IDC_UNIT_GROUP)->title(), QStringLiteral("Benutzerdefinierte Einheiten"));

    // After the restart with the saved configuration, the group titles, the grid header and the
    // first connection entry are English, and no box is shown.
    ASSERT_TRUE(RestartKeepingTheConfiguration());
    ClickCommand(SETTINGS);
    EXPECT_EQ(Control<QGroupBox>(CPageConfig::IDC_PROGRAM_GROUP)->title(), QStringLiteral("Program settings"));
    EXPECT_EQ(Control<QGroupBox>(CPageConfig::IDC_UNIT_GROUP)->title(), QStringLiteral("User-defined units"));
    EXPECT_EQ(Page().UnitGrid()->horizontalHeaderItem(0)->text(), QStringLiteral("Unit"));
    EXPECT_EQ(Control<QComboBox>(CPageConfig::IDC_LANGUAGE)->currentText(), QStringLiteral("English"));
    EXPECT_EQ(Control<QComboBox>(CPageConfig::IDC_CONNECTION)->itemText(0), QStringLiteral("no database connection"));
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    SaveScreenshot(QStringLiteral("settings-page-english"));
}

TEST_F(PageConfigTest, NoConnectionChosenInEnglishStaysNoConnectionInEitherLanguage)
{
    // In English the first connection entry reads "no database connection". Leaving the page
    // stores that text as the connection name.
    WriteConfig(QStringLiteral("en"));
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    EXPECT_EQ(Control<QComboBox>(CPageConfig::IDC_CONNECTION)->currentIndex(), 0);
    ClickCommand(ORDER);
    EXPECT_EQ(SavedConfig().DbConnection, QStringLiteral("no database connection"));

    // That stored English text must count as no connection under both languages: no box, no
    // database connected, entry 0 selected, and no reconnect on leaving.
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        Restart();
        WriteConfig(QString::fromLatin1(language), QStringLiteral("no database connection"));
        ASSERT_TRUE(StartMainWindow());
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
        EXPECT_EQ(g_productionDbConnected, 0);
        ClickCommand(SETTINGS);
        EXPECT_EQ(Control<QComboBox>(CPageConfig::IDC_CONNECTION)->currentIndex(), 0);
        // Leaving again neither reconnects nor reports anything.
        ClickCommand(ORDER);
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    }
}

TEST_F(PageConfigTest, AUserUnitAddedIsOfferedOnTheSubstancePage)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    CGridCtrl* grid = Page().UnitGrid();
    // The grid shows one row per stored unit, so the new row's index equals the old count.
    const int stored = g_userUnits.GetCount();
    ASSERT_EQ(grid->rowCount(), stored);

    // A new row starts with a single space as its name and volume flow as its kind. Columns 0 to 3
    // hold name, kind, factor and offset.
    Click(CPageConfig::IDC_ADD_UNIT);
    ASSERT_EQ(grid->rowCount(), stored + 1);
    const int row = stored;
    EXPECT_EQ(grid->GetItemText(row, 0), QStringLiteral(" "));
    EXPECT_EQ(grid->GetItemText(row, 1), QStringLiteral("Volumendurchfluss"));
    TypeIntoCell(grid, row, 0, QStringLiteral("l/min"));
    TypeIntoCell(grid, row, 2, QStringLiteral("60"));
    TypeIntoCell(grid, row, 3, QStringLiteral("0"));
    // A second row without factor and offset is dropped when the page is left.
    Click(CPageConfig::IDC_ADD_UNIT);
    TypeIntoCell(grid, row + 1, 0, QStringLiteral("leer"));
    ChooseInCell(grid, row + 1, 1, QStringLiteral("Dichte"));
    EXPECT_EQ(grid->GetItemText(row + 1, 1), QStringLiteral("Dichte"));
    SaveScreenshot(QStringLiteral("settings-page-units"));

    // Leaving the page stores the units. The name gains the "* " prefix, and the file writes the
    // factor with six decimals, 60 giving "60.000000". The row without factor or offset is not
    // stored.
    ClickCommand(SUBSTANCE);
    ASSERT_EQ(g_userUnits.GetCount(), stored + 1);
    EXPECT_EQ(GetFixedText(g_userUnits.GetAt(row).UnitName), QStringLiteral("* l/min"));
    EXPECT_EQ(g_userUnits.GetAt(row).ConversionFactor, 60.0);
    const QByteArray file = m_programFolder.Read("UserUnits.xml");
    EXPECT_TRUE(file.contains("UnitName=\"* l/min\" ConversionFactor=\"60.000000\"")) << file.constData();
    EXPECT_FALSE(file.contains("leer"));

    // The new unit is offered in the substance page's flow unit list. Choosing it and entering 10
    // stores, in the current calculation's first flow, the value 10 with the unit's name and its
    // factor 60.
    auto* flowUnit = Child<QComboBox>(&Dialog().PageSubstance(), CPageSubstance::IDC_FLOW_UNIT);
    PickInList(flowUnit, QStringLiteral("* l/min"));
    TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_MAX_FLOW), QStringLiteral("10"));
    ClickCommand(ORDER);
    const PhysicalValue& maxFlow = g_orderDocument.GetCurrentCalculation()->Flows[0].MaxFlow;
    EXPECT_EQ(GetFixedText(maxFlow.UnitName), QStringLiteral("* l/min"));
    EXPECT_EQ(maxFlow.ConversionFactor, 60.0);
    EXPECT_EQ(maxFlow.Value, 10.0);
}

TEST_F(PageConfigTest, RemovingAsksFirstAndOnlyForARow)
{
    // Two units are saved before start, so the grid opens with exactly two rows.
    CUserUnits units;
    units.AddUnit("l/min", QuantityKind::VolumeFlow, 60.0, 0.0, 0);
    units.AddUnit("psi", QuantityKind::Pressure, 0.0689476, 1.013, 0);
    ASSERT_TRUE(units.Save(ProgramFolder() + "UserUnits.xml"));
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    CGridCtrl* grid = Page().UnitGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    // Factors show with a decimal comma and six decimals, so 0.0689476 appears as "0,068948".
    EXPECT_EQ(grid->GetItemText(1, 2), QStringLiteral("0,068948"));
    const int rows = grid->rowCount();
    const QString first = grid->GetItemText(0, 0);

    // No focus cell: nothing asked, nothing removed.
    grid->setCurrentCell(-1, -1);
    Click(CPageConfig::IDC_REMOVE_UNIT);
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(grid->rowCount(), rows);

    // A click on a cell in column 2 selects the whole row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 2)).center());
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1) << "list mode selects the whole row";
    // IDNO keeps the row after the question is shown with its text, caption and flags. The IDYES
    // below removes the grid row, while g_userUnits keeps its count until the page is left.
    m_notifier.answers.push_back(IDNO);
    Click(CPageConfig::IDC_REMOVE_UNIT);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Wollen Sie die ausgewählte Einheit wirklich\naus der Liste entfernen?"));
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Bestätigung"));
    EXPECT_EQ(m_notifier.boxes.back().flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(grid->rowCount(), rows);
    m_notifier.answers.push_back(IDYES);
    Click(CPageConfig::IDC_REMOVE_UNIT);
    EXPECT_EQ(grid->rowCount(), rows - 1);
    EXPECT_EQ(g_userUnits.GetCount(), rows) << "the stores change when the page is left";
    ClickCommand(ORDER);
    EXPECT_EQ(g_userUnits.GetCount(), rows - 1);
    // The removed unit's name, converted to Windows-1252 as the file stores it, no longer appears
    // in the file.
    EXPECT_FALSE(m_programFolder.Read("UserUnits.xml").contains(ToCp1252(first).c_str()));

    // The program list asks its own question.
    ClickCommand(SETTINGS);
    CGridCtrl* programs = Page().ProgramGrid();
    Click(CPageConfig::IDC_ADD_PROGRAM);
    // The new program row is made current, so the removal question refers to that row.
    programs->setCurrentCell(programs->rowCount() - 1, 0);
    m_notifier.answers.push_back(IDYES);
    const int programRows = programs->rowCount();
    Click(CPageConfig::IDC_REMOVE_PROGRAM);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Wollen Sie das ausgewählte Programm wirklich\naus der Liste entfernen?"));
    EXPECT_EQ(programs->rowCount(), programRows - 1);
}

// A substance page filled before the units are edited stores what it shows: the order's flow
// stays in its unit when other units go, and when its own unit goes too.
TEST_F(PageConfigTest, EditedUserUnitsLeaveTheOrdersUnitAsItWas)
{
    // Three flow units are stored, and the order's own unit "* gpm" is among them.
    CUserUnits units;
    units.AddUnit("A3", QuantityKind::VolumeFlow, 1000.0, 0.0, 0);
    units.AddUnit("gpm", QuantityKind::VolumeFlow, 227.124707, 0.0, 0);
    units.AddUnit("bbl/h", QuantityKind::VolumeFlow, 158.987295, 0.0, 0);
    ASSERT_TRUE(units.Save(ProgramFolder() + "UserUnits.xml"));
    // The data link names an SQLite file in the program folder. The tables are created inside a
    // scope, so that connection closes before the program starts and connects by the configured
    // name Produktion.
    const QString dataLink = ProgramFolder() + "Produktion.udl";
    ASSERT_TRUE(CDataLink::WriteFile(dataLink, "Provider=SQLite;Data Source=" + ProgramFolder() + "production.sqlite"));
    {
        OsrProductionDb database;
        ASSERT_EQ(database.Open(dataLink), S_OK);
        ASSERT_TRUE(database.CreateTables());
    }
    WriteConfig(QStringLiteral("de"), QStringLiteral("Produktion"));
    ASSERT_TRUE(StartMainWindow());

    COrderDocument order;
    ASSERT_TRUE(order.LoadXml(QStringLiteral(OSR_BIN_DIR "/SampleOrder.xml")));
    // The order's first flow is set field by field to 10 "* gpm". The order is saved to a file and
    // opened through the menu, with that path queued as the file answer.
    PhysicalValue& maxFlow = order.Calculations[0].Flows[0].MaxFlow;
    maxFlow.Value = 10.0;
    maxFlow.UnitIndex = 0;
    maxFlow.ConversionFactor = 227.124707;
    maxFlow.ConversionOffset = 0.0;
    maxFlow.NormValue = 2267.158825;
    CopyFixedText(maxFlow.UnitName, "* gpm");
    const QString orderPath = ProgramFolder() + "gpm.xml";
    ASSERT_TRUE(order.SaveXml(orderPath, false));
    m_notifier.fileAnswers.push_back(orderPath);
    TriggerMenu(ID_FILE_OPEN);
    CPageSubstance& substance = Dialog().PageSubstance();
    auto* flowUnit = Child<QComboBox>(&substance, CPageSubstance::IDC_FLOW_UNIT);
    auto* flowEdit = Child<QLineEdit>(&substance, CPageSubstance::IDC_MAX_FLOW);
    ClickCommand(SUBSTANCE);
    ASSERT_EQ(flowUnit->currentText(), QStringLiteral("* gpm"));

    // Finds the row whose name matches, clicks it and confirms the removal. An ASSERT inside the
    // lambda only returns from the lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test.
    const auto removeUnit = [this](const QString& name) {
        ClickCommand(SETTINGS);
        CGridCtrl* grid = Page().UnitGrid();
        int row = 0;
        while (row < grid->rowCount() && grid->GetItemText(row, 0) != name)
            ++row;
        ASSERT_LT(row, grid->rowCount()) << qPrintable(name);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 2)).center());
        m_notifier.answers.push_back(IDYES);
        Click(CPageConfig::IDC_REMOVE_UNIT);
    };
    // Checks that the unit name, the value and the factor are kept exactly, and the norm value to
    // within 0.01.
    const auto expectGpm = [](const COrderDocument& stored) {
        const PhysicalValue& flow = stored.Calculations[0].Flows[0].MaxFlow;
        EXPECT_EQ(GetFixedText(flow.UnitName), QStringLiteral("* gpm"));
        EXPECT_EQ(flow.Value, 10.0);
        EXPECT_EQ(flow.ConversionFactor, 227.124707);
        EXPECT_NEAR(flow.NormValue, 2267.16, 0.01);
    };

    // Another unit removed, the order saved from the settings page.
    ASSERT_NO_FATAL_FAILURE(removeUnit(QStringLiteral("* A3")));
    const QString savedPath = ProgramFolder() + "saved.xml";
    m_notifier.fileAnswers.push_back(savedPath);
    // Saving is triggered while the settings page is shown, with the path queued. The file written
    // must still carry the gpm flow.
    TriggerMenu(ID_FILE_SAVE);
    COrderDocument saved;
    ASSERT_TRUE(saved.LoadXml(savedPath));
    expectGpm(saved);
    ClickCommand(SUBSTANCE);
    EXPECT_EQ(flowUnit->currentText(), QStringLiteral("* gpm"));
    EXPECT_EQ(flowEdit->text(), QStringLiteral("10,0"));

    // The order's own unit removed: the order keeps it, also in the production database.
    ASSERT_NO_FATAL_FAILURE(removeUnit(QStringLiteral("* gpm")));
    // Saving to the database must report success. A separate connection then loads the order found
    // by the document's header and checks its flow. The substance page must still show "* gpm",
    // while "* A3" is no longer offered.
    TriggerMenu(ID_SAVE_TO_DATABASE);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
    OsrProductionDb database;
    ASSERT_EQ(database.Open(dataLink), S_OK);
    COrderDocument stored;
    stored.Header = g_orderDocument.Header;
    ASSERT_TRUE(database.LoadOrder(&stored));
    expectGpm(stored);
    ClickCommand(SUBSTANCE);
    EXPECT_EQ(flowUnit->currentText(), QStringLiteral("* gpm"));
    EXPECT_EQ(flowEdit->text(), QStringLiteral("10,0"));
    EXPECT_EQ(flowUnit->findText(QStringLiteral("* A3")), -1);
    SaveScreenshot(QStringLiteral("substance-page-removed-user-unit"));
    expectGpm(g_orderDocument);
}

TEST_F(PageConfigTest, AnExternalProgramAddedRunsFromTheMenu)
{
    const QString copy = ProgramFolder() + "copy of order.xml";
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    CGridCtrl* grid = Page().ProgramGrid();
    Click(CPageConfig::IDC_ADD_PROGRAM);
    const int row = grid->rowCount() - 1;
    TypeIntoCell(grid, row, 0, QStringLiteral("Kopie"));
    // The command holds %1% and copies it to a fixed file in the program folder. Column 2 takes
    // the working folder, and column 3 the flags, stored as 4.
    TypeIntoCell(grid, row, 1, "/bin/cp %1% \"" + copy + "\"");
    TypeIntoCell(grid, row, 2, ProgramFolder());
    TypeIntoCell(grid, row, 3, QStringLiteral("4"));
    ClickCommand(ORDER);
    // The program list and its file change only after leaving the page.
    ASSERT_EQ(g_externalPrograms.GetCount(), row + 1);
    EXPECT_EQ(g_externalPrograms.GetAt(row).Flags, 4);
    EXPECT_TRUE(m_programFolder.Read("ExternalPrograms.xml").contains("Name=\"Kopie\""));

    // The menu entry's id is ID_FIRST_EXTERNAL_PROGRAM plus the program's row.
    QAction* action = Dialog().MenuAction(ID_FIRST_EXTERNAL_PROGRAM + row);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Kopie"));
    // Running the entry writes exactly one temporary order file. The copy runs as its own process,
    // so the test polls for up to 30 seconds until the copy has that file's size, then loads it as
    // an order.
    TriggerMenu(ID_FIRST_EXTERNAL_PROGRAM + row);
    ASSERT_EQ(App().TempOrderFiles.size(), 1);
    const qint64 size = QFileInfo(App().TempOrderFiles.front()).size();
    for (QDeadlineTimer deadline(30000); QFileInfo(copy).size() != size && !deadline.hasExpired();)
        QThread::msleep(10);
    COrderDocument received;
    EXPECT_TRUE(received.LoadXml(copy));
}

TEST_F(PageConfigTest, SettingsThatCannotBeWrittenAreReported)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    // A folder in the place of each file: the new file cannot be renamed over it.
    for (const char* name : {"UserUnits.xml", "ExternalPrograms.xml", "Uplift.xml", "Ostrel32.cfg"}) {
        QFile::remove(m_programFolder.File(name));
        ASSERT_TRUE(QDir().mkpath(m_programFolder.File(name) + "/inside"));
    }
    // Choosing a language saves the configuration at once, so two boxes follow. The first names
    // the configuration file and carries a stop icon.
    PickInList(Control<QComboBox>(CPageConfig::IDC_LANGUAGE), QStringLiteral("English"));
    ASSERT_EQ(m_notifier.boxes.size(), 2u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Die Datei \"" + ProgramFolder() +
                                                    "Ostrel32.cfg\" konnte nicht "
                                                    "gespeichert werden."))
        << qPrintable(m_notifier.boxes[0].text);
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    m_notifier.boxes.clear();

    // Leaving the page writes every store. The file name is taken from between the first pair of
    // quotes in each box, last path part only, and the names must come in the order units,
    // programs, update settings, configuration.
    ClickCommand(ORDER);
    QStringList reported;
    for (const auto& box : m_notifier.boxes)
        reported.append(box.text.section('"', 1, 1).section('/', -1));
    EXPECT_EQ(reported, (QStringList{"UserUnits.xml", "ExternalPrograms.xml", "Uplift.xml", "Ostrel32.cfg"}));
}

TEST_F(PageConfigTest, ANewConnectionGetsItsTablesAndTakesAnOrder)
{
    // Access word 1 is set and then given at start, which shows the create-tables button; without
    // it the button stays hidden, as the access-level-0 test below checks.
    ASSERT_TRUE(CAccessWords::SetWord(1, "experte"));
    ASSERT_TRUE(StartMainWindow({}, QString::fromUtf8("Prüfer"), "experte"));
    ClickCommand(SETTINGS);
    EXPECT_TRUE(Control<QPushButton>(CPageConfig::IDC_CREATE_TABLES)->isVisible());

    // ":" and "/" cannot stand in a file name. The new connection is configured at once: an
    // SQLite file beside the program.
    const QString dataLink = ProgramFolder() + "Werk_2_Prod.udl";
    // ":" and "/" become "_", so the name gives the link file Werk_2_Prod.udl, and the dialog
    // proposes Werk_2_Prod.db.
    NameNewConnection(QStringLiteral("Werk:2/Prod"));
    bool emptyWhileConfigured = false;
    // The handler records that the link file already exists but is still empty while the dialog is
    // open, checks the proposed file name, and then saves.
    WhenModal<CDataLinkDlg>([&](CDataLinkDlg* dialog) {
        emptyWhileConfigured = QFileInfo(dataLink).size() == 0;
        EXPECT_EQ(Child<QLineEdit>(dialog, CDataLinkDlg::IDC_FILE)->text(), QStringLiteral("Werk_2_Prod.db"));
        QTest::mouseClick(Child<QPushButton>(dialog, CDataLinkDlg::IDC_SAVE), Qt::LeftButton);
    });
    Click(CPageConfig::IDC_NEW_CONNECTION);
    EXPECT_TRUE(emptyWhileConfigured);
    // The link file's permission bits must allow reading and writing by its owner only (0600).
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(dataLink).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    QString connectionString;
    ASSERT_EQ(CDataLink::ReadFile(dataLink, &connectionString), S_OK);
    EXPECT_TRUE(connectionString.contains("Werk_2_Prod.db")) << qPrintable(connectionString);
    auto* connections = Control<QComboBox>(CPageConfig::IDC_CONNECTION);
    EXPECT_EQ(connections->currentText(), QStringLiteral("Werk_2_Prod"));

    // The first creation succeeds. A second one finds the tables and warns. The database stays
    // unconnected while the page is shown.
    Click(CPageConfig::IDC_CREATE_TABLES);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die OSTREL-Datentabellen wurden erfolgreich erstellt."));
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Information"));
    Click(CPageConfig::IDC_CREATE_TABLES);
    EXPECT_TRUE(
        LastBoxText().startsWith(QStringLiteral("In der Datenbank sind bereits OSTREL-Datentabellen enthalten.")));
    EXPECT_EQ(m_notifier.boxes.back().flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(g_productionDbConnected, 0);
    SaveScreenshot(QStringLiteral("settings-page-expert"));

    // Leaving the page connects the new database.
    m_notifier.boxes.clear();
    ClickCommand(ORDER);
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    EXPECT_EQ(g_productionDbConnected, 1);
    EXPECT_EQ(SavedConfig().DbConnection, QStringLiteral("Werk_2_Prod"));
    EXPECT_TRUE(Dialog().MenuAction(ID_SAVE_TO_DATABASE)->isEnabled());

    // A sample order with a serial number composed from its header fields is saved to the
    // database. File New, confirmed with yes, clears the document, and the order is read back by
    // that serial number. OrderDifference returns an empty string when nothing the database keeps
    // differs.
    COrderDocument order = MakeSampleOrder("DB-1", 2, 1, 3);
    SetFixedText(order.Header.SerialNo,
                 ComposeSerialNumber(GetFixedText(order.Header.ComissionNo), GetFixedText(order.Header.PositionNo),
                                     GetFixedText(order.Header.SubPositionNo),
                                     GetFixedText(order.Header.RevisionIndex)));
    UseOrder(order);
    TriggerMenu(ID_SAVE_TO_DATABASE);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
    m_notifier.answers.push_back(IDYES);
    TriggerMenu(ID_FILE_NEW);
    const QString serialNo = GetFixedText(order.Header.SerialNo);
    WhenModal<CLoadDataDlg>([serialNo](CLoadDataDlg* dialog) {
        QTest::keyClicks(dialog->Edit(), serialNo);
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    TriggerMenu(ID_READ_FROM_DATABASE);
    EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::ProductionDatabase), "");
}

TEST_F(PageConfigTest, TablesGoIntoTheDatabaseTheConnectionNowNames)
{
    // A production database that stays open while the page is used.
    ASSERT_TRUE(CDataLink::WriteFile(ProgramFolder() + "Prod.udl",
                                     "Provider=SQLite;Data Source=" + ProgramFolder() + "a.sqlite"));
    {
        // The tables go into a.sqlite and this connection closes, so the program connects at
        // start, as the next check requires.
        OsrProductionDb database;
        ASSERT_EQ(database.Open(ProgramFolder() + "Prod.udl"), S_OK);
        ASSERT_TRUE(database.CreateTables());
    }
    WriteConfig(QStringLiteral("de"), QStringLiteral("Prod"));
    ASSERT_TRUE(CAccessWords::SetWord(1, "experte"));
    ASSERT_TRUE(StartMainWindow({}, QString::fromUtf8("Prüfer"), "experte"));
    ASSERT_EQ(g_productionDbConnected, 1);
    ClickCommand(SETTINGS);
    ASSERT_EQ(Control<QComboBox>(CPageConfig::IDC_CONNECTION)->currentText(), QStringLiteral("Prod"));
    const QString created = QStringLiteral("Die OSTREL-Datentabellen wurden erfolgreich erstellt.");
    // Registers an answer for the next data link dialog that replaces the file field with the
    // given name and saves.
    const auto saveWithFile = [](const QString& file) {
        WhenModal<CDataLinkDlg>([file](CDataLinkDlg* dialog) {
            auto* edit = Child<QLineEdit>(dialog, CDataLinkDlg::IDC_FILE);
            edit->selectAll();
            QTest::keyClicks(edit, file);
            QTest::mouseClick(Child<QPushButton>(dialog, CDataLinkDlg::IDC_SAVE), Qt::LeftButton);
        });
    };

    // The open connection given another file.
    saveWithFile(QStringLiteral("b.sqlite"));
    // a.sqlite already has tables, so a success message here shows that the tables went into
    // b.sqlite, the file the connection now names.
    Click(CPageConfig::IDC_CONFIGURE_CONNECTION);
    Click(CPageConfig::IDC_CREATE_TABLES);
    EXPECT_EQ(LastBoxText(), created);

    // A new connection while another one is open.
    NameNewConnection(QStringLiteral("Neu"));
    saveWithFile(QStringLiteral("neu.sqlite"));
    // The same check for a new connection made while another is open: the tables must go into
    // neu.sqlite.
    Click(CPageConfig::IDC_NEW_CONNECTION);
    Click(CPageConfig::IDC_CREATE_TABLES);
    EXPECT_EQ(LastBoxText(), created);

    m_notifier.boxes.clear();
    // Leaving the page reconnects with no box, and one database stays connected.
    ClickCommand(ORDER);
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    EXPECT_EQ(g_productionDbConnected, 1);
}

TEST_F(PageConfigTest, ANewConnectionNeverEmptiesAnotherUnasked)
{
    const QByteArray existing = "Provider=PostgreSQL;Data Source=db;User ID=u;Password=geheim";
    m_programFolder.Write("Prod.udl", existing);
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    // At access level 0 the create-tables button stays hidden.
    EXPECT_FALSE(Control<QPushButton>(CPageConfig::IDC_CREATE_TABLES)->isVisible()) << "access level 0";
    NameNewConnection(QStringLiteral("Prod"));
    // IDNO answers the "already exists" question, whose default button is No. The link file keeps
    // its bytes, and the list stays at no connection.
    m_notifier.answers.push_back(IDNO);
    Click(CPageConfig::IDC_NEW_CONNECTION);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(LastBoxText().startsWith(QStringLiteral("Die Datenbankverbindung \"Prod\" gibt es bereits.")));
    EXPECT_EQ(m_notifier.boxes.back().flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(m_programFolder.Read("Prod.udl"), existing);
    EXPECT_EQ(Control<QComboBox>(CPageConfig::IDC_CONNECTION)->currentIndex(), 0);

    // The connection as it is can be configured; a cancelled dialog changes nothing.
    auto* connections = Control<QComboBox>(CPageConfig::IDC_CONNECTION);
    // Configuring the existing connection shows its engine in the dialog. Cancelling writes
    // nothing to the file.
    PickInList(connections, QStringLiteral("Prod"));
    QString engine;
    WhenModal<CDataLinkDlg>([&engine](CDataLinkDlg* dialog) {
        engine = Child<QComboBox>(dialog, CDataLinkDlg::IDC_ENGINE)->currentText();
        QTest::mouseClick(Child<QPushButton>(dialog, CDataLinkDlg::IDC_CANCEL), Qt::LeftButton);
    });
    Click(CPageConfig::IDC_CONFIGURE_CONNECTION);
    EXPECT_EQ(engine, QStringLiteral("PostgreSQL-Server"));
    EXPECT_EQ(m_programFolder.Read("Prod.udl"), existing);

    // Replaced only when the user says so; then configured anew.
    PickInList(connections, QStringLiteral("keine Datenbankverbindung"));
    NameNewConnection(QStringLiteral("Prod"));
    m_notifier.answers.push_back(IDYES);
    bool emptied = false;
    WhenModal<CDataLinkDlg>([&](CDataLinkDlg* dialog) {
        emptied = m_programFolder.Read("Prod.udl").isEmpty();
        QTest::mouseClick(Child<QPushButton>(dialog, CDataLinkDlg::IDC_CANCEL), Qt::LeftButton);
    });
    Click(CPageConfig::IDC_NEW_CONNECTION);
    EXPECT_TRUE(emptied);
    EXPECT_EQ(connections->currentText(), QStringLiteral("Prod"));

    // Names that give no file of the program folder.
    for (const char* name : {"", "..", "keine Datenbankverbindung"}) {
        SCOPED_TRACE(name);
        m_notifier.boxes.clear();
        NameNewConnection(QString::fromUtf8(name));
        Click(CPageConfig::IDC_NEW_CONNECTION);
        EXPECT_EQ(LastBoxText(), QStringLiteral("Die Datenbankverbindung konnte nicht erstellt werden!"));
    }
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "...udl"));
}

TEST_F(PageConfigTest, UpdateSettingsEnteredAreWrittenToTheSettingsFile)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    CUpdateSettingsDlg* dialog = Page().UpdateSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    auto* group = Control<QGroupBox>(CPageConfig::IDC_UPDATE_GROUP);
    // The update settings dialog sits inside the page's group: its geometry, moved into page
    // coordinates, lies within the group's.
    EXPECT_TRUE(group->geometry().contains(dialog->geometry().translated(group->pos())));
    // Nothing stored yet: updates only by hand.
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->GetControl(CUpdateSettingsDlg::IDC_SCHEDULE))->currentText(),
              QStringLiteral("manuell"));

    // The protocol, path, schedule and time entered are written on leaving the page, the plan as
    // "DAILY|06:15".
    PickInList(qobject_cast<QComboBox*>(dialog->GetControl(CUpdateSettingsDlg::IDC_PROTOCOL)), QStringLiteral("HTTP"));
    TypeInto(dialog->GetControl(CUpdateSettingsDlg::IDC_BASEDIR), QStringLiteral("http://127.0.0.1:8080/ostrel/"));
    PickInList(qobject_cast<QComboBox*>(dialog->GetControl(CUpdateSettingsDlg::IDC_SCHEDULE)),
               QStringLiteral("täglich"));
    TypeInto(dialog->GetControl(CUpdateSettingsDlg::IDC_TIME), QStringLiteral("06:15"));
    ClickCommand(ORDER);
    const QByteArray file = m_programFolder.Read("Uplift.xml");
    EXPECT_TRUE(file.contains("HTTP")) << file.constData();
    EXPECT_TRUE(file.contains("http://127.0.0.1:8080/ostrel/")) << file.constData();
    EXPECT_TRUE(file.contains("DAILY|06:15")) << file.constData();

    // Entering the page again shows what another program wrote in the meantime.
    CUplift uplift;
    // The file is loaded, its path and protocol changed, and saved again outside the page.
    // Entering the page must show the new path and the stored schedule and time.
    UpdateSettings changed = uplift.LoadSettingsFromFile(ProgramFolder() + "Uplift.xml");
    changed.baseDir = QStringLiteral("/srv/updates/");
    changed.protocol = UPDATE_PROTOCOL_FILE;
    ASSERT_TRUE(uplift.SaveSettingsToFile(changed, ProgramFolder() + "Uplift.xml"));
    ClickCommand(SETTINGS);
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->GetControl(CUpdateSettingsDlg::IDC_BASEDIR))->text(),
              QStringLiteral("/srv/updates/"));
    // The stored schedule is the one shown.
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->GetControl(CUpdateSettingsDlg::IDC_SCHEDULE))->currentText(),
              QStringLiteral("täglich"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->GetControl(CUpdateSettingsDlg::IDC_TIME))->text(),
              QStringLiteral("06:15"));
    SaveScreenshot(QStringLiteral("settings-page"));
}

// A plan that would never run (no time of the form hh:mm, a weekly plan without a weekday, a
// monthly one at 25:00) is refused: leaving the page names the field first in its box, focuses
// it and keeps the page with the user's choice; with a time the plan is stored.
TEST_F(PageConfigTest, APlanThatCanNeverRunIsRefused)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    CUpdateSettingsDlg* dialog = Page().UpdateSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    auto* schedule = qobject_cast<QComboBox*>(dialog->GetControl(CUpdateSettingsDlg::IDC_SCHEDULE));
    auto* time = qobject_cast<QLineEdit*>(dialog->GetControl(CUpdateSettingsDlg::IDC_TIME));
    PickInList(qobject_cast<QComboBox*>(dialog->GetControl(CUpdateSettingsDlg::IDC_PROTOCOL)), QStringLiteral("HTTP"));
    // Each entry gives the schedule picked, the time and day typed, the exact box expected, and
    // the field that must get the focus.
    const struct
    {
        const char* plan;
        const char* time;
        const char* day;
        const char* box;
        int field;
    } refused[] = {
        {"wöchentlich", "06:30", "",
         "Wochentage: Der Update-Plan \u201Ewöchentlich\u201C braucht mindestens einen Wochentag.",
         CUpdateSettingsDlg::IDC_MONDAY},
        {"monatlich", "25:00", "15",
         "Uhrzeit: Der Update-Plan \u201Emonatlich\u201C braucht eine Uhrzeit der Form hh:mm (z. B. 06:30).",
         CUpdateSettingsDlg::IDC_TIME},
        {"alle X Tage", "06:30", "4000",
         "Intervall: Der Update-Plan \u201Ealle X Tage\u201C braucht eine Zahl von Tagen von 1 bis 3650.",
         CUpdateSettingsDlg::IDC_DAY},
        {"täglich", "", "",
         "Uhrzeit: Der Update-Plan \u201Etäglich\u201C braucht eine Uhrzeit der Form hh:mm (z. B. 06:30).",
         CUpdateSettingsDlg::IDC_TIME},
    };
    // The file's bytes are kept before the loop, so each refusal can prove that nothing was
    // written.
    const QByteArray stored = m_programFolder.Read("Uplift.xml");
    for (const auto& entry : refused) {
        SCOPED_TRACE(entry.box);
        PickInList(schedule, QString::fromUtf8(entry.plan));
        TypeInto(time, QString::fromLatin1(entry.time));
        TypeInto(dialog->GetControl(CUpdateSettingsDlg::IDC_DAY), QString::fromLatin1(entry.day));
        m_notifier.boxes.clear();
        // Leaving must be refused with exactly one box. The page stays shown with its schedule,
        // and the named field has the focus.
        ClickCommand(ORDER);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(LastBoxText(), QString::fromUtf8(entry.box));
        EXPECT_EQ(Dialog().GetVisiblePage(), &Page());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(schedule->currentText(), QString::fromUtf8(entry.plan));
        EXPECT_TRUE(dialog->GetControl(entry.field)->hasFocus());
        EXPECT_EQ(m_programFolder.Read("Uplift.xml"), stored);
        SaveScreenshot(QStringLiteral("settings-page-refused-%1").arg(entry.field));
    }

    // The close button: the page refuses first, and nobody is asked whether to quit.
    m_notifier.boxes.clear();
    Dialog().close();
    ProcessEvents();
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    // The last entry left the daily plan without a time, so the box raised on closing is about the
    // time.
    EXPECT_TRUE(LastBoxText().startsWith(QStringLiteral("Uhrzeit:"))) << LastBoxText().toStdString();
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().GetVisiblePage(), &Page());
    m_notifier.boxes.clear();

    // An order opened meanwhile would replace what the page shows: it is not opened, and the
    // refusal is said once.
    const QString orderPath = ProgramFolder() + "Auftrag.xml";
    // The boxes were cleared just before, so a count of one means the open request was refused
    // with one box and no second one. The document stays unchanged.
    ASSERT_TRUE(MakeSampleOrder("SN 4711", 1, 1, 1).SaveXml(orderPath, false));
    const COrderDocument before = g_orderDocument;
    m_notifier.fileAnswers.push_back(orderPath);
    TriggerMenu(ID_FILE_OPEN);
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(OrderDifference(before, g_orderDocument, OrderStore::OrderFile), "");
    EXPECT_EQ(Dialog().GetVisiblePage(), &Page());
    EXPECT_EQ(schedule->currentText(), QStringLiteral("täglich"));

    // With a valid time the plan passes. Leaving adds no box, the order page shows, and the file
    // holds the daily plan.
    TypeInto(time, QStringLiteral("06:15"));
    ClickCommand(ORDER);
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageOrder());
    EXPECT_TRUE(m_programFolder.Read("Uplift.xml").contains("DAILY|06:15"));
}

// Closing the program from the settings page keeps what was typed there: the page stores
// before the window goes, not in a message that would arrive after it.
TEST_F(PageConfigTest, ClosingTheProgramFromThePageKeepsItsEdits)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    CGridCtrl* grid = Page().UnitGrid();
    // The new row's index is the row count before the add.
    const int row = grid->rowCount();
    Click(CPageConfig::IDC_ADD_UNIT);
    TypeIntoCell(grid, row, 0, QStringLiteral("l/min"));
    TypeIntoCell(grid, row, 2, QStringLiteral("60"));
    CUpdateSettingsDlg* dialog = Page().UpdateSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog->GetControl(CUpdateSettingsDlg::IDC_BASEDIR), QStringLiteral("/srv/ostrel/"));

    // Confirmed, and the window goes at once, as when the program ends.
    m_notifier.answers.push_back(IDYES);
    Dialog().close();
    // The application's pointer is cleared and m_dialog reset right after close, so the window is
    // destroyed before events run. The files must already hold the edits when the events are
    // processed.
    App().MainDialog = nullptr;
    m_dialog.reset();
    ProcessEvents();
    EXPECT_TRUE(m_programFolder.Read("UserUnits.xml").contains("UnitName=\"* l/min\" ConversionFactor=\"60.000000\""));
    EXPECT_TRUE(m_programFolder.Read("Uplift.xml").contains("/srv/ostrel/"));
}

// The texts of the settings files are Windows-1252: a character those files cannot hold would
// come back as "?" after the next start. It is refused as it is typed, with a tip naming the
// field and no box: a box took the focus from the cell's editor, which the grid deleted
// meanwhile, and the next cell edited ended the program. The rest of the typing goes on and is
// what the file gets; a name stops where its field ends.
TEST_F(PageConfigTest, ASettingsTextOutsideWindows1252IsRefusedWhenTyped)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(SETTINGS);
    m_notifier.boxes.clear();
    // True only when the tip is shown with exactly this text, the field name in straight quotes.
    const auto tipNames = [](const QString& field) {
        return QToolTip::isVisible() &&
               QToolTip::text() == '"' + field +
                                       QStringLiteral("\" kann nur Zeichen des Zeichensatzes Windows-1252 (Westeuropa) "
                                                      "aufnehmen.\nDas Zeichen, das gerade eingegeben wurde, gehört "
                                                      "nicht dazu.");
    };
    // The line edit open on the grid's current cell, or null when none is open.
    const auto editor = [](CGridCtrl* grid) {
        return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    };
    const auto cellCentre = [](CGridCtrl* grid, int row, int column) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    };

    // In both grids: a refused character in one cell, then a double click on the next and
    // typing there, as the user did when the program ended.
    const struct
    {
        // In the program grid "Kopie " is typed, one character is refused, and " 2" follows, so
        // the cell keeps "Kopie  2" with two spaces. The next cell then gets a command whose
        // characters Windows-1252 holds.
        CGridCtrl* grid;
        int add;
        QString typed;
        QString after; // typed once the tip shows
        QString kept;
        int next;
        QString nextText;
    } grids[] = {
        {Page().UnitGrid(), CPageConfig::IDC_ADD_UNIT, QString::fromUtf8("a\u03A9"), QString(), QStringLiteral("a"),
         CSettingsRows::UNIT_FACTOR, QStringLiteral("60")},
        {Page().ProgramGrid(), CPageConfig::IDC_ADD_PROGRAM, QString::fromUtf8("Kopie \u0142"), QStringLiteral(" 2"),
         QStringLiteral("Kopie  2"), CSettingsRows::PROGRAM_COMMAND, QString::fromUtf8("/bin/cp %1% \"Ä €\"")},
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.add);
        Click(g.add);
        const int row = g.grid->rowCount() - 1;
        // The window is made active and the grid focused, so F2 opens the cell's editor as it does
        // for the user.
        QApplication::setActiveWindow(g.grid->window());
        g.grid->setFocus();
        g.grid->setCurrentCell(row, 0);
        QTest::keyClick(g.grid, Qt::Key_F2);
        ASSERT_NE(editor(g.grid), nullptr);
        editor(g.grid)->selectAll();
        TypeCharacters(editor(g.grid), g.typed);
        EXPECT_TRUE(tipNames(g.grid->horizontalHeaderItem(0)->text())) << QToolTip::text().toStdString();
        TypeCharacters(editor(g.grid), g.after);
        // The double click on the next column ends the first editor. Delivering DeferredDelete
        // events makes sure that editor is really deleted before the new one is used.
        DoubleClick(g.grid->viewport(), cellCentre(g.grid, row, g.next));
        ProcessEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_NE(editor(g.grid), nullptr);
        editor(g.grid)->selectAll();
        TypeCharacters(editor(g.grid), g.nextText);
        QTest::keyClick(editor(g.grid), Qt::Key_Return);
        ProcessEvents();
        // The first cell keeps what was typed minus the refused character, and the next cell takes
        // its text in full.
        EXPECT_EQ(g.grid->GetItemText(row, 0), g.kept);
        EXPECT_EQ(g.grid->GetItemText(row, g.next), g.nextText);
    }
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
    CGridCtrl* programs = Page().ProgramGrid();
    TypeIntoCell(programs, programs->rowCount() - 1, CSettingsRows::PROGRAM_PATH, ProgramFolder());

    // A unit name stops where the file's field ends, its prefix "* " counted.
    CGridCtrl* units = Page().UnitGrid();
    Click(CPageConfig::IDC_ADD_UNIT);
    // The typed name has 20 characters and is cut to the 13 of "Normliter pro"; with its "* "
    // prefix that makes 15.
    TypeIntoCell(units, units->rowCount() - 1, CSettingsRows::UNIT_NAME, QStringLiteral("Normliter pro Stunde"));
    EXPECT_EQ(units->GetItemText(units->rowCount() - 1, 0), QStringLiteral("Normliter pro"));
    TypeIntoCell(units, units->rowCount() - 1, CSettingsRows::UNIT_FACTOR, QStringLiteral("1000"));

    // The update settings' path.
    CUpdateSettingsDlg* update = Page().UpdateSettingsDialog();
    PickInList(qobject_cast<QComboBox*>(update->GetControl(CUpdateSettingsDlg::IDC_PROTOCOL)), QStringLiteral("HTTP"));
    auto* path = qobject_cast<QLineEdit*>(update->GetControl(CUpdateSettingsDlg::IDC_BASEDIR));
    path->setFocus();
    path->clear();
    TypeCharacters(path, QString::fromUtf8("http://h/\u0416"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith(QString::fromUtf8("\u201EServerpfad\u201C kann nur Zeichen")))
        << QToolTip::text().toStdString();
    TypeCharacters(path, QStringLiteral("/"));
    EXPECT_EQ(path->text(), QStringLiteral("http://h//"));

    // Leaving the page raises no box, and the saved program list, units file and update file hold
    // the texts as kept.
    ClickCommand(ORDER);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
    CExternalProgramList savedPrograms;
    ASSERT_TRUE(savedPrograms.Load(ProgramFolder() + "ExternalPrograms.xml"));
    const int row = savedPrograms.GetCount() - 1;
    EXPECT_EQ(GetFixedText(savedPrograms.GetAt(row).Name), QStringLiteral("Kopie  2"));
    EXPECT_EQ(GetFixedText(savedPrograms.GetAt(row).Command), QString::fromUtf8("/bin/cp %1% \"Ä €\""));
    const QByteArray savedUnits = m_programFolder.Read("UserUnits.xml");
    EXPECT_TRUE(savedUnits.contains("UnitName=\"* a\" ConversionFactor=\"60.000000\"")) << savedUnits.toStdString();
    EXPECT_TRUE(savedUnits.contains("UnitName=\"* Normliter pro\" ConversionFactor=\"1000.000000\""))
        << savedUnits.toStdString();
    EXPECT_TRUE(m_programFolder.Read("Uplift.xml").contains("http://h//"));

    // A new connection's name.
    ClickCommand(SETTINGS);
    // In the new-connection dialog the tip names that dialog's field, and the refused character
    // does not reach the edit.
    WhenModal<CNewConnectionDlg>([&](CNewConnectionDlg* dialog) {
        TypeCharacters(dialog->Edit(), QString::fromUtf8("Werk \u4E00"));
        EXPECT_TRUE(tipNames(QStringLiteral("Neue Datenbankverbindung"))) << QToolTip::text().toStdString();
        EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("Werk "));
        dialog->reject();
    });
    Click(CPageConfig::IDC_NEW_CONNECTION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
}
