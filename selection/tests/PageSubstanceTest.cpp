// The medium page as a person uses it: substances from the substance dialog, standardised
// values after unit changes, and the checks on leaving towards the results page.

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "CommonFilesTestSupport.h"
#include "FixedText.h"
#include "OrderComparison.h"
#include "SelectionPageFixture.h"
#include "SelectionPageSubstance.h"
#include "StringModule.h"
#include "SubstanceDialogDriver.h"
#include "SubstanceDlg.h"
#include "TestSupport.h"
#include "UnitComboBox.h"
#include "UserUnits.h"
#include "WidgetInput.h"

namespace {

// Item data of the temperature and pressure unit combos; the tests pick units by data, not by
// text.
constexpr int kCelsius = 1, kKelvin = 2, kBar = 2;

class PageSubstanceTest : public CSelectionPageFixture
{
protected:
    // Builds the page in the fixture's host and enters it at once, so each test starts from the
    // order's current calculation shown on the page.
    void Show()
    {
        m_page = ShowPage<CPageSubstance>([](QWidget* host) { return new CPageSubstance(host); });
        EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0);
    }
    // Finds a page control by its id, cast to the widget type asked for.
    template <typename T>
    T* Control(int id) const
    {
        return ControlAs<T>(*m_page, id);
    }
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    QString Norm(int id) const { return Control<QLabel>(id)->text(); }
    // Types into a field and leaves it with Tab.
    void Type(int id, const QString& text)
    {
        QLineEdit* edit = Control<QLineEdit>(id);
        // Retype replaces the whole text. The Tab moves focus away, so what the page does when a
        // field is left, such as updating the standardised value beside it, has happened before
        // the next step.
        Retype(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Picks an entry from the open list, as a person does (also the entry already chosen).
    void Pick(int id, const QVariant& data)
    {
        QComboBox* combo = Control<QComboBox>(id);
        // A missing entry stops the test, naming the id and the data asked for.
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << id << " " << data.toString().toStdString();
        combo->setFocus();
        // Choosing in the open popup with Return makes the combo emit activated even for the entry
        // already shown, which setCurrentIndex does not. The same-state test relies on that.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }
    // Searches through the substance dialog at a temperature in °C and a pressure in bar;
    // the dialog's density and viscosity texts come back, its status line in m_status.
    std::pair<QString, QString> Search(int button, const QString& temperature, const QString& pressure)
    {
        // Cleared first, so a dialog that never ran leaves the status empty.
        std::pair<QString, QString> shown;
        m_status.clear();
        // Inside the callback the temperature and pressure are typed and the calculation is run.
        // The results are read before OK closes the dialog and hands them to the page.
        const bool ran = DriveSubstanceDialog(Control<QPushButton>(button), [&](CSubstanceDlg& dialog) {
            TypeInSubstanceDialog(dialog, CSubstanceDlg::IDC_TEMPERATURE, temperature);
            TypeInSubstanceDialog(dialog, CSubstanceDlg::IDC_PRESSURE, pressure);
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Control(CSubstanceDlg::IDC_CALCULATE)), Qt::LeftButton);
            shown = {qobject_cast<QLineEdit*>(dialog.Control(CSubstanceDlg::IDC_DENSITY))->text(),
                     qobject_cast<QLineEdit*>(dialog.Control(CSubstanceDlg::IDC_VISCOSITY))->text()};
            m_status = dialog.StatusText();
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Control(IDOK)), Qt::LeftButton);
        });
        EXPECT_TRUE(ran);
        // The page's window is the active one again, as after closing a dialog on a desktop.
        m_host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_host.get()));
        return shown;
    }
    // Water at 20 °C, 1 bar gauge and 1000 l/h typed in by hand.
    void TypeWater()
    {
        Type(CPageSubstance::IDC_NAME, "Wasser");
        Type(CPageSubstance::IDC_TEMPERATURE, "20");
        Type(CPageSubstance::IDC_PRESSURE, "1");
        // Numbers are typed with a decimal comma, as the page reads and shows them.
        Type(CPageSubstance::IDC_DENSITY, "0,998");
        Type(CPageSubstance::IDC_VISCOSITY, "1");
        Type(CPageSubstance::IDC_MAX_FLOW, "1000");
    }
    // Sends the message a page gets when left; kLeaveWithoutChecks marks a move elsewhere than to
    // the results. The tests expect 0 when the page lets itself be left and 1 when it stays, with
    // a box.
    LRESULT Leave(WPARAM wParam = 0) { return SendWindowMessage(m_page, WM_PAGE_GETDATA, wParam); }
    CalculationRecord& Current() { return *g_orderDocument.GetCurrentCalculation(); }

    // Reads a number shown with a decimal comma; the text is copied because replace changes the
    // string it is called on.
    static double Number(const QString& text) { return QString(text).replace(',', '.').toDouble(); }

    CPageSubstance* m_page = nullptr;
    QString m_status;
};

TEST_F(PageSubstanceTest, OpensForALiquidWithTheProgramsOwnListTexts)
{
    Show();
    const auto items = [](const QComboBox* combo) {
        QStringList texts;
        for (int index = 0; index < combo->count(); ++index)
            texts << combo->itemText(index);
        return texts;
    };
    // The lists carry the program's own German texts. A new page opens for a liquid, gauge
    // pressure and a volume flow, with the compressibility field hidden and the maximum flow
    // shown.
    EXPECT_EQ(items(Control<QComboBox>(CPageSubstance::IDC_AGGREGATE)),
              (QStringList{"flüssig", "gasförmig", "flüssig (Standard)", "gasförmig (Standard)"}));
    EXPECT_EQ(items(Control<QComboBox>(CPageSubstance::IDC_PRESSURE_REFERENCE)), (QStringList{"über", "abs."}));
    EXPECT_EQ(items(Control<QComboBox>(CPageSubstance::IDC_FLOW_TYPE)),
              (QStringList{"Massedurchfluss", "Volumendurchfluss"}));
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_AGGREGATE)->currentText(), "flüssig");
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_PRESSURE_REFERENCE)->currentText(), "über");
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_FLOW_TYPE)->currentText(), "Volumendurchfluss");
    EXPECT_FALSE(Control<QWidget>(CPageSubstance::IDC_COMPRESSIBILITY)->isVisible());
    EXPECT_TRUE(Control<QWidget>(CPageSubstance::IDC_MAX_FLOW)->isVisible());
}

// An update program installs a substance database by a rename while the program runs (Rankine
// offered, mbar no longer, revision MDB 2026.9): the page shown again, as after Zurück, lists
// the new file's units and keeps the medium typed.
TEST_F(PageSubstanceTest, TheUnitListsFollowTheSubstanceDatabaseInstalledMeanwhile)
{
    // A copy of the substance database sits in a folder of its own and is found through an
    // executable path moved there. The change below therefore leaves the database beside the
    // binaries untouched.
    CTestFolder folder;
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(OSR_BIN_DIR "/Messstoffdatenbank.mdb"), folder.File("Messstoffdatenbank.mdb")));
    g_substanceDb.Close();
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    ASSERT_EQ(g_substanceDb.Open(), S_OK);
    Show();
    const auto items = [this](int id) {
        const QComboBox* combo = Control<QComboBox>(id);
        QStringList texts;
        for (int index = 0; index < combo->count(); ++index)
            texts << combo->itemText(index);
        return texts;
    };
    // Before the change: no Rankine among the temperature units, and mbar among the pressure
    // units.
    ASSERT_FALSE(items(CPageSubstance::IDC_TEMPERATURE_UNIT).contains("R"));
    ASSERT_TRUE(items(CPageSubstance::IDC_PRESSURE_UNIT).contains("mbar"));
    // Water is typed and left, so the order holds a medium that has to survive the change.
    TypeWater();
    EXPECT_EQ(Leave(), 0);

    // The copy is changed and installed, with an empty string back meaning success. One
    // temperature unit is offered, one pressure unit withdrawn and a revision row added.
    ASSERT_EQ(InstallChangedCopy(folder.File("Messstoffdatenbank.mdb"),
                                 "UPDATE Key_MDB_Factor_UTemperature SET Ostrel = TRUE WHERE ID = 4; UPDATE "
                                 "Key_MDB_Factor_UPressure SET Ostrel = FALSE WHERE ID = 1; INSERT INTO MDB_REVISIONS "
                                 "(Revision, RevisionDate) VALUES ('MDB 2026.9', '2026-12-01');"),
              QString());
    // Entering again, as on returning to the page, rebuilds the unit lists from the new database.
    // Name, pressure, pressure unit and maximum flow stay as typed, and leaving again raises no
    // box.
    EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0);
    EXPECT_TRUE(items(CPageSubstance::IDC_TEMPERATURE_UNIT).contains("R"));
    EXPECT_FALSE(items(CPageSubstance::IDC_PRESSURE_UNIT).contains("mbar"));
    EXPECT_EQ(Text(CPageSubstance::IDC_NAME), "Wasser");
    EXPECT_EQ(Number(Text(CPageSubstance::IDC_PRESSURE)), 1.0);
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_PRESSURE_UNIT)->currentData().toInt(), kBar);
    EXPECT_EQ(Number(Text(CPageSubstance::IDC_MAX_FLOW)), 1000.0);
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(Current().Flows[0].MaxFlow.Value, 1000.0);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

// The substance database on a PostgreSQL server that restarts while the page shows: a value
// typed then reads its units from the server reached anew, and the medium leaves complete,
// every unit as it was.
TEST_F(PageSubstanceTest, AValueTypedAfterAServerRestartKeepsEveryUnit)
{
    // A database server of the test's own, loaded with the sample databases; the substance
    // database is opened through it.
    OSR_OWN_SERVER_DATABASE(cluster, server);
    CTestFolder folder;
    ASSERT_EQ(server.LoadSampleDatabases(folder.File("OSR32DB.udl")), QString());
    g_substanceDb.Close();
    OverrideExecutablePathForTesting(folder.File("dunmere"));
    // Moves the executable path back when the test ends, however it ends.
    const auto moved = qScopeGuard([] { OverrideExecutablePathForTesting(QString()); });
    ASSERT_EQ(g_substanceDb.Open(), S_OK);
    Show();
    TypeWater();
    ASSERT_EQ(Leave(), 0);
    // A copy of the calculation as stored before the restart, its pressure in bar.
    const CalculationRecord before = Current();
    ASSERT_EQ(GetFixedText(before.Media[0].Pressure.UnitName), "bar");

    // After the restart, the temperature typed makes the page read units again from the server
    // reached anew.
    ASSERT_TRUE(cluster.Stop() && cluster.Start()) << cluster.Error().toStdString();
    Type(CPageSubstance::IDC_TEMPERATURE, "25");
    EXPECT_EQ(Leave(), 0);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
    const CalculationRecord& after = Current();
    EXPECT_EQ(after.Media[0].Temperature.Value, 25.0);
    // Every value has to keep its unit index, unit name and conversion factor. None of the factors
    // may be 0, so a unit left empty is caught even if it matched before.
    for (const auto& [was, is] : {std::pair{&before.Media[0].Temperature, &after.Media[0].Temperature},
                                  std::pair{&before.Media[0].Pressure, &after.Media[0].Pressure},
                                  std::pair{&before.Media[0].Density, &after.Media[0].Density},
                                  std::pair{&before.Media[0].Viscosity, &after.Media[0].Viscosity},
                                  std::pair{&before.Flows[0].MaxFlow, &after.Flows[0].MaxFlow}}) {
        SCOPED_TRACE(GetFixedText(was->UnitName).toStdString());
        EXPECT_EQ(is->UnitIndex, was->UnitIndex);
        EXPECT_EQ(GetFixedText(is->UnitName), GetFixedText(was->UnitName));
        EXPECT_EQ(is->ConversionFactor, was->ConversionFactor);
        EXPECT_NE(is->ConversionFactor, 0.0);
    }
    // Closed before the test's server objects go out of scope.
    g_substanceDb.Close();
}

TEST_F(PageSubstanceTest, WaterByNameAndCarbonDioxideByFormula)
{
    Show();
    // "Was" is only the start of the name; the dialog's search by name completes it to Wasser, at
    // 25 °C and 1 bar.
    Type(CPageSubstance::IDC_NAME, "Was");
    const auto water = Search(CPageSubstance::IDC_SELECT_BY_NAME, "25", "1");
    EXPECT_EQ(water, (std::pair<QString, QString>{"996,93", "0,8995"}));
    EXPECT_EQ(Text(CPageSubstance::IDC_NAME), "Wasser");
    EXPECT_EQ(Text(CPageSubstance::IDC_FORMULA), "H2O");
    EXPECT_EQ(Text(CPageSubstance::IDC_DENSITY), "996,93");
    // The dialog's values come with their units, of item data 29 for density and 1 for viscosity.
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_DENSITY_UNIT)->currentData().toInt(), 29);
    EXPECT_EQ(Text(CPageSubstance::IDC_VISCOSITY), "0,8995");
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_VISCOSITY_UNIT)->currentData().toInt(), 1);
    EXPECT_EQ(Norm(CPageSubstance::IDC_TEMPERATURE_NORM), "298,0"); // the unit table adds 273
    Type(CPageSubstance::IDC_MAX_FLOW, "1200");
    EXPECT_EQ(Norm(CPageSubstance::IDC_FLOW_NORM), "1196316,0"); // 1200 m³/h of 0.99693 kg/l
    SaveScreenshot("dunmere-medium");
    // Leaving stores the name and the density in kg/l, 0.99693 from 996,93 kg/m³. The maximum flow
    // goes into both the first and the second flow.
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(GetFixedText(Current().Media[0].Name), "Wasser");
    EXPECT_DOUBLE_EQ(Current().Media[0].Density.NormValue, 0.99693);
    EXPECT_EQ(Current().Flows[0].MaxFlow.Value, 1200.0);
    EXPECT_EQ(Current().Flows[1].MaxFlow.Value, 1200.0);

    // A gas is looked for among the gases.
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_GAS);
    Type(CPageSubstance::IDC_FORMULA, "CO2");
    const auto carbonDioxide = Search(CPageSubstance::IDC_SELECT_BY_FORMULA, "20", "10");
    EXPECT_EQ(Text(CPageSubstance::IDC_NAME), "Kohlendioxid");
    EXPECT_EQ(Text(CPageSubstance::IDC_FORMULA), "CO2");
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_AGGREGATE)->currentText(), "gasförmig");
    EXPECT_EQ(Text(CPageSubstance::IDC_DENSITY), carbonDioxide.first);
    EXPECT_EQ(Text(CPageSubstance::IDC_VISCOSITY), carbonDioxide.second);
    EXPECT_FALSE(carbonDioxide.first.isEmpty());
    // The dialog's gas density is that of the temperature and pressure entered.
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_DENSITY_REFERENCE)->currentData().toInt(),
              CUnitComboSet::kOperating);
    // A gas shows the compressibility field that a liquid hides.
    EXPECT_TRUE(Control<QWidget>(CPageSubstance::IDC_COMPRESSIBILITY)->isVisible());
}

// Air from the dialog at 20 °C and 1 bar gauge is taken at its operating density, as the
// calibration program takes it; 10 m³/h at normal conditions then weigh 12.92 kg/h.
TEST_F(PageSubstanceTest, AirFromTheDialogIsTakenAtItsOperatingDensity)
{
    Show();
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_GAS);
    Type(CPageSubstance::IDC_NAME, "Luft");
    Search(CPageSubstance::IDC_SELECT_BY_NAME, "20", "1");
    // The dialog's status line reports success.
    EXPECT_EQ(m_status, "Berechnung erfolgreich");
    const double operating = Number(Text(CPageSubstance::IDC_DENSITY)); // kg/m³
    const double z = Number(Text(CPageSubstance::IDC_COMPRESSIBILITY));
    // 1 bar gauge plus 1.013 gives 2.013 bar absolute, at which air at 20 °C weighs about 2.3936
    // kg/m³; the tolerance is one part in a thousand.
    EXPECT_NEAR(operating, 2.3936, 2.3936e-3) << "air at 2.013 bar abs. and 20 °C";
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_DENSITY_REFERENCE)->currentData().toInt(),
              CUnitComboSet::kOperating);
    auto* flowUnit = Control<QComboBox>(CPageSubstance::IDC_FLOW_UNIT);
    // The m³/h entry is found by its text and then picked by its data, as Pick needs.
    Pick(CPageSubstance::IDC_FLOW_UNIT, flowUnit->itemData(flowUnit->findText(QString::fromUtf8("m³/h"))));
    Type(CPageSubstance::IDC_MAX_FLOW, "10");
    // With the volume at normal conditions and the density at operating ones, the page has to
    // convert the density between the two.
    Pick(CPageSubstance::IDC_VOLUME_REFERENCE, CUnitComboSet::kNormal);

    // By hand, the ideal gas with its compressibility factor: from 2.013 bar abs. and 293 K
    // to 1.013 bar and 273 K.
    const double normal = operating * (1.013 / 2.013) * (293.0 / 273.0) * z;
    // 2.3936 × 0.5032 × 1.0733 is about 1.2928, and the factor Z read from the page brings it to
    // about 1.2919 kg/m³.
    EXPECT_NEAR(normal, 1.2919, 1.2919e-3);
    // The normal density label is in kg/l, hence the factor 1000.
    EXPECT_NEAR(Number(Norm(CPageSubstance::IDC_DENSITY_NORM)) * 1000.0, normal, 1.2919e-3)
        << "the normal density is shown beside the operating one";
    // 10 m³/h at normal conditions of 1.2919 kg/m³ weigh 12.92 kg/h.
    EXPECT_NEAR(Number(Norm(CPageSubstance::IDC_FLOW_NORM)), 12.92, 12.92e-3);
    SaveScreenshot("dunmere-medium-air");
    EXPECT_EQ(Leave(), 0);
    const SubstanceData& air = Current().Media[0];
    // The order keeps the operating reference for the density, stored in kg/l as the dialog's
    // value over 1000. The flow keeps its normal reference and its standardised 12.92.
    EXPECT_EQ(air.DensityReference, CUnitComboSet::kOperating);
    EXPECT_NEAR(air.Density.NormValue, operating / 1000.0, 1e-12);
    EXPECT_EQ(Current().Flows[0].VolumeReference, CUnitComboSet::kNormal);
    EXPECT_NEAR(Current().Flows[0].MaxFlow.NormValue, 12.92, 12.92e-3);
}

// A new state starts from an empty medium, its compressibility factor too: a gas typed by
// hand after carbon dioxide is calculated with Z = 1, not with the carbon dioxide's factor.
TEST_F(PageSubstanceTest, AGasTypedAfterCarbonDioxideHasTheFactorOne)
{
    Show();
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_GAS);
    Type(CPageSubstance::IDC_FORMULA, "CO2");
    Search(CPageSubstance::IDC_SELECT_BY_FORMULA, "20", "10");
    ASSERT_EQ(Text(CPageSubstance::IDC_NAME), "Kohlendioxid");
    // A factor below 0.99 is what makes the later check for exactly 1 tell anything.
    ASSERT_LT(Number(Text(CPageSubstance::IDC_COMPRESSIBILITY)), 0.99);

    // Going to liquid and back to gas starts a new state from an empty medium, so the factor shows
    // 1.
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_LIQUID);
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_GAS);
    EXPECT_EQ(Number(Text(CPageSubstance::IDC_COMPRESSIBILITY)), 1.0);
    Type(CPageSubstance::IDC_NAME, "Stickstoff");
    Type(CPageSubstance::IDC_TEMPERATURE, "20");
    Type(CPageSubstance::IDC_PRESSURE, "1");
    Type(CPageSubstance::IDC_DENSITY, "1,25");
    Type(CPageSubstance::IDC_VISCOSITY, "0,0176");
    Pick(CPageSubstance::IDC_VOLUME_REFERENCE, CUnitComboSet::kOperating);
    Type(CPageSubstance::IDC_MAX_FLOW, "100");
    // By hand: 1.25 kg/m³ at normal conditions are at 20 °C and 1 bar gauge, with Z = 1,
    // 1.25 × 2.013 / 1.013 × 273 / 293 = 2.31441 kg/m³, so 100 m³/h weigh 231.441 kg/h.
    EXPECT_NEAR(Number(Norm(CPageSubstance::IDC_FLOW_NORM)), 231.441, 1e-3);
    EXPECT_EQ(Leave(), 0);
    // Stored as exactly 1.0, with the standardised flow as worked out by hand.
    EXPECT_EQ(Current().Media[0].CompressibilityFactor, 1.0);
    EXPECT_NEAR(Current().Flows[0].MaxFlow.NormValue, 231.441, 1e-3);
}

// The dialog is shared; its texts are its own in this program too, in both languages.
TEST_F(PageSubstanceTest, TheSubstanceDialogShowsItsOwnTexts)
{
    CStringTable english;
    // An English string file from the binaries' folder is loaded; 0 back means success.
    ASSERT_EQ(CStringModule::Load(QStringLiteral(OSR_BIN_DIR "/dunmere_en.lng"), english), 0);
    // ForeignSubstanceDialogTexts lists dialog texts that are not the dialog's own, from the
    // built-in and English tables. Compared with an empty string, any such text is printed on
    // failure.
    EXPECT_EQ(ForeignSubstanceDialogTexts(BuiltinStringTable(), english).join("\n").toStdString(), "");
}

TEST_F(PageSubstanceTest, StandardisedValuesFollowUnitsAndReferences)
{
    Show();
    TypeWater();
    // 20 °C plus 273 is 293,0 K, and 1 bar gauge plus 1.013 is 2,013 bar absolute.
    EXPECT_EQ(Norm(CPageSubstance::IDC_TEMPERATURE_NORM), "293,0");
    EXPECT_EQ(Norm(CPageSubstance::IDC_PRESSURE_NORM), "2,013");
    EXPECT_EQ(Control<QComboBox>(CPageSubstance::IDC_FLOW_UNIT)->currentText(), QString::fromUtf8("m³/h"));
    EXPECT_EQ(Norm(CPageSubstance::IDC_FLOW_NORM), "998000,0"); // 1000 m³/h of 0.998 kg/l
    // A new unit keeps the number typed and reads it anew, so 20 now means 20 K and the
    // standardised value is 20,0.
    Pick(CPageSubstance::IDC_TEMPERATURE_UNIT, kKelvin);
    EXPECT_EQ(Norm(CPageSubstance::IDC_TEMPERATURE_NORM), "20,0");
    // With the absolute reference, 1 bar is no longer raised by 1.013.
    Pick(CPageSubstance::IDC_PRESSURE_REFERENCE, CUnitComboSet::kAbsolute);
    EXPECT_EQ(Norm(CPageSubstance::IDC_PRESSURE_NORM), "1,0");
    Pick(CPageSubstance::IDC_TEMPERATURE_UNIT, kCelsius);
    EXPECT_EQ(Norm(CPageSubstance::IDC_TEMPERATURE_NORM), "293,0");
}

TEST_F(PageSubstanceTest, LeavingTowardsTheResultsChecksTheRanges)
{
    Show();
    TypeWater();
    // In kelvin and bar the typed numbers are already standardised. The cases expect 73 to 673 K
    // and at most 600 bar absolute to pass.
    Pick(CPageSubstance::IDC_TEMPERATURE_UNIT, kKelvin);
    Pick(CPageSubstance::IDC_PRESSURE_UNIT, kBar);
    const QString contact = g_dnmDb.LookupMessage("Contact_for_out_of_range_data", "de");
    const QString temperature = g_dnmDb.LookupMessage("Temperature_out_of_range", "de") + "\n\n";
    const QString pressure = g_dnmDb.LookupMessage("Pressure_out_of_range", "de") + "\n\n";
    // Each case ends in no box, or one box naming the temperature, the pressure or both in that
    // order. Every named part is followed by an empty line, and the contact text comes last.
    const struct
    {
        const char* kelvin;
        const char* bar;
        int reference;
        QString message;
    } cases[] = {
        {"73", "1", CUnitComboSet::kAbsolute, ""},
        {"673", "600", CUnitComboSet::kAbsolute, ""},
        {"72,9", "1", CUnitComboSet::kAbsolute, temperature + contact},
        {"673,1", "1", CUnitComboSet::kAbsolute, temperature + contact},
        {"293", "600,1", CUnitComboSet::kAbsolute, pressure + contact},
        {"293", "599,5", CUnitComboSet::kGauge, pressure + contact}, // 600.513 bar abs.
        {"700", "700", CUnitComboSet::kAbsolute, temperature + pressure + contact},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.kelvin) + " K, " + entry.bar + " bar");
        m_notifier.boxes.clear();
        Type(CPageSubstance::IDC_TEMPERATURE, entry.kelvin);
        Type(CPageSubstance::IDC_PRESSURE, entry.bar);
        Pick(CPageSubstance::IDC_PRESSURE_REFERENCE, entry.reference);
        // Towards the results the page stays with a box (1) or leaves without one (0).
        EXPECT_EQ(Leave(), entry.message.isEmpty() ? 0 : 1);
        if (entry.message.isEmpty()) {
            EXPECT_TRUE(m_notifier.boxes.empty());
            continue;
        }
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text, entry.message);
        EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Achtung");
        // One box, with OK and the exclamation icon, under the warning caption.
        EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
        // Going elsewhere than to the results stores without asking.
        m_notifier.boxes.clear();
        EXPECT_EQ(Leave(CPageSubstance::kLeaveWithoutChecks), 0);
        EXPECT_TRUE(m_notifier.boxes.empty());
    }
}

TEST_F(PageSubstanceTest, AnIncompleteMediumOnlyLeavesForTheDevicePage)
{
    Show();
    TypeWater();
    // A viscosity of 0 leaves the medium incomplete.
    Type(CPageSubstance::IDC_VISCOSITY, "0");
    // Towards the results: one error box with resource 200, and the page stays.
    EXPECT_EQ(Leave(), 1);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(200));
    EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Fehler");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
    m_notifier.boxes.clear();
    // Towards the device page the page leaves without a box and stores what was typed, the
    // viscosity 0 and the name alike.
    EXPECT_EQ(Leave(CPageSubstance::kLeaveWithoutChecks), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(Current().Media[0].Viscosity.NormValue, 0.0);
    EXPECT_EQ(GetFixedText(Current().Media[0].Name), "Wasser");

    // An empty page goes to the device page as well, and comes back empty.
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_LIQUID);
    EXPECT_EQ(Leave(CPageSubstance::kLeaveWithoutChecks), 0);
    EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0);
    EXPECT_EQ(Text(CPageSubstance::IDC_NAME), "");
}

// On the way to the results a value no medium can have, or an endless standardised value, is
// named in a box before any row is calculated; elsewhere the page goes without asking.
TEST_F(PageSubstanceTest, AnImpossibleMediumValueIsNamedBeforeTheResults)
{
    // A volume-flow unit of the user with the factor 1e300, listed in the flow units as "*
    // riesig".
    g_userUnits.AddUnit("riesig", QuantityKind::VolumeFlow, 1e300, 0.0, 0);
    Show();
    // Each case names the field typed and the German label the box has to begin with.
    const struct
    {
        const char* what;
        int aggregate;
        int field;
        const char* typed;
        const char* label;
    } cases[] = {
        {"factor 0", AGGREGATE_GAS, CPageSubstance::IDC_COMPRESSIBILITY, "0", "Kompr. Faktor"},
        {"factor emptied", AGGREGATE_GAS, CPageSubstance::IDC_COMPRESSIBILITY, "", "Kompr. Faktor"},
        {"below 0 K", AGGREGATE_LIQUID, CPageSubstance::IDC_TEMPERATURE, "-273,15", "Temperatur"},
        {"endless flow", AGGREGATE_LIQUID, CPageSubstance::IDC_MAX_FLOW, "10000000000", "maximaler Durchflusswert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pick(CPageSubstance::IDC_AGGREGATE, c.aggregate);
        TypeWater();
        // For a gas, the density at normal conditions and the volume at operating ones make the
        // page convert with the factor.
        if (c.aggregate == AGGREGATE_GAS) {
            Pick(CPageSubstance::IDC_DENSITY_REFERENCE, CUnitComboSet::kNormal);
            Pick(CPageSubstance::IDC_VOLUME_REFERENCE, CUnitComboSet::kOperating);
        }
        // The user unit is found by its text. activated is emitted by hand, since setCurrentIndex
        // does not emit it.
        if (c.field == CPageSubstance::IDC_MAX_FLOW) {
            QComboBox* units = Control<QComboBox>(CPageSubstance::IDC_FLOW_UNIT);
            units->setCurrentIndex(units->findText("* riesig"));
            Q_EMIT units->activated(units->currentIndex());
        }
        // 1e10 in a unit of factor 1e300 is 1e310, beyond the largest double, so the standardised
        // flow is endless. -273,15 °C with 273 added is -0,15 K.
        Type(c.field, c.typed);
        m_notifier.boxes.clear();
        EXPECT_EQ(Leave(), 1);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        // The box begins with Der Wert " and the field's label.
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(QString("Der Wert \"") + c.label))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Fehler");
        m_notifier.boxes.clear();
        // Leaving without checks still goes, even with a value no medium can have.
        EXPECT_EQ(Leave(CPageSubstance::kLeaveWithoutChecks), 0);
        EXPECT_TRUE(m_notifier.boxes.empty());
        // The aggregate state picked anew empties the page.
        Pick(CPageSubstance::IDC_AGGREGATE, c.aggregate == AGGREGATE_GAS ? AGGREGATE_LIQUID : AGGREGATE_GAS);
    }
    // Removes the user unit, so later tests do not find it in the flow list.
    g_userUnits.RemoveAll();
}

// Numbers of more digits than the page shows (six decimals): the page shown again and left
// without typing keeps every bit of the order; 0.0000001 kg/l stays, and does not become 0.
TEST_F(PageSubstanceTest, ShownAndLeftWithoutTypingTheOrderKeepsEveryNumber)
{
    // Item data of the Pa·s viscosity unit.
    constexpr int kPascalSecond = 3;
    Show();
    TypeWater();
    // More decimals than the six the page shows.
    Type(CPageSubstance::IDC_TEMPERATURE, "20,123456789");
    Type(CPageSubstance::IDC_DENSITY, "0,99823456");
    Pick(CPageSubstance::IDC_VISCOSITY_UNIT, kPascalSecond);
    Type(CPageSubstance::IDC_VISCOSITY, "0,00001837");
    ASSERT_EQ(Leave(), 0);
    // Stored exactly as typed, not rounded to what the fields show.
    ASSERT_EQ(Current().Media[0].Viscosity.Value, 0.00001837);
    ASSERT_EQ(Current().Media[0].Density.Value, 0.99823456);
    // A copy of the whole order, compared after two rounds of entering and leaving without typing.
    const COrderDocument typed = g_orderDocument;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0);
        // The field shows 0,000018, yet leaving must not write that back in place of 0.00001837.
        EXPECT_EQ(Text(CPageSubstance::IDC_VISCOSITY), "0,000018");
        EXPECT_EQ(Leave(), 0);
    }
    // OrderDifference lists every difference in memory; empty means none.
    EXPECT_EQ(OrderDifference(typed, g_orderDocument, OrderStore::Memory), "");

    // 0,0000001 would show as 0,000000 at six decimals; after entering and leaving again, the
    // stored value still has to be 1e-7.
    Type(CPageSubstance::IDC_DENSITY, "0,0000001");
    ASSERT_EQ(Leave(), 0);
    EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0);
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(Current().Media[0].Density.Value, 1e-7);
}

TEST_F(PageSubstanceTest, TheSameStateAgainClearsTheValues)
{
    Show();
    TypeWater();
    // The page is already at liquid; picking liquid again through the popup still clears every
    // typed field.
    ASSERT_EQ(Control<QComboBox>(CPageSubstance::IDC_AGGREGATE)->currentData().toInt(), AGGREGATE_LIQUID);
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_LIQUID);
    for (int id : {CPageSubstance::IDC_NAME, CPageSubstance::IDC_TEMPERATURE, CPageSubstance::IDC_PRESSURE,
                   CPageSubstance::IDC_DENSITY, CPageSubstance::IDC_VISCOSITY, CPageSubstance::IDC_MAX_FLOW}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Text(id), "");
    }
}

TEST_F(PageSubstanceTest, TheReferenceMediumBecomesWaterOrAir)
{
    Show();
    // A gaseous reference medium with another name is set first, so the standard medium below has
    // to replace it.
    SetFixedText(Current().Media[1].Name, QStringLiteral("Glykol"));
    Current().Media[1].Aggregate = AGGREGATE_GAS;
    TypeWater();
    EXPECT_EQ(Leave(), 0);
    // Compares the reference medium with the program's standard one for the given state, by state,
    // density, temperature and viscosity.
    const auto expectStandard = [&](bool liquid) {
        const SubstanceData standard = COrderDocument::StandardSubstance(liquid);
        const SubstanceData& reference = Current().Media[1];
        EXPECT_EQ(reference.Aggregate, standard.Aggregate);
        EXPECT_EQ(reference.Density.Value, standard.Density.Value);
        EXPECT_EQ(reference.Temperature.Value, standard.Temperature.Value);
        EXPECT_EQ(reference.Viscosity.Value, standard.Viscosity.Value);
    };
    expectStandard(true);
    // The liquid reference takes the standard-liquid state and the typed maximum flow of 1000.
    EXPECT_EQ(Current().Media[1].Aggregate, AGGREGATE_STANDARD_LIQUID);
    EXPECT_EQ(Current().Flows[1].MaxFlow.Value, 1000.0);

    // Switched to gas and left without checks, the reference becomes the standard gas.
    Pick(CPageSubstance::IDC_AGGREGATE, AGGREGATE_GAS);
    Type(CPageSubstance::IDC_NAME, "Stickstoff");
    EXPECT_EQ(Leave(CPageSubstance::kLeaveWithoutChecks), 0);
    expectStandard(false);
    EXPECT_EQ(Current().Media[1].Aggregate, AGGREGATE_STANDARD_GAS);
}

} // namespace
