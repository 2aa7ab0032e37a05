/*
 * Drives a medium page built on CUnitComboSet through real mouse clicks and key presses, and
 * checks the unit lists it fills, the values it reads back and the standardised values it derives.
 * CMediumPage binds one widget to each control member of the set and wires every user edit either
 * to ReadControls followed by ComputeNormValues or to the set's aggregate, density and flow-type
 * handlers. The Choose and Type helpers raise those user signals. The fixture registers strings,
 * opens both databases, clears the global user units and output signal, and shows a fresh page
 * before each test, undoing this afterwards. Two further tests call the gas-density and
 * impossible-value functions directly, without a page.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "CommonFilesStrings.h"
#include "DatabaseStrings.h"
#include "DatabaseTestSupport.h"
#include "FixedText.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "RecordingNotifier.h"
#include "UnitComboBox.h"
#include "UnitComboSet.h"
#include "UserUnits.h"

namespace {

// A medium page as a substance page builds one: the controls bound in slot order, the
// lists filled, and the change notifications wired to the set.
class CMediumPage : public QWidget, public CUnitComboSet
{
public:
    CMediumPage()
    {
        auto* layout = new QVBoxLayout(this);
        // Returns the widget with its own static type, so each assignment keeps the pointer type
        // its member needs, such as CUnitComboBox* for the unit boxes.
        const auto add = [&](auto* widget) {
            layout->addWidget(widget);
            return widget;
        };
        AggregateCombo = add(new QComboBox);
        NameEdit = add(new QLineEdit);
        FormulaEdit = add(new QLineEdit);
        TemperatureUnitCombo = add(new CUnitComboBox);
        TemperatureNormText = add(new QLabel);
        TemperatureEdit = add(new QLineEdit);
        PressureReferenceCombo = add(new QComboBox);
        PressureUnitCombo = add(new CUnitComboBox);
        PressureNormText = add(new QLabel);
        PressureEdit = add(new QLineEdit);
        DensityDisplayCombo = add(new QComboBox);
        DensityReferenceCombo = add(new QComboBox);
        DensityUnitCombo = add(new CUnitComboBox);
        DensityNormText = add(new QLabel);
        DensityEdit = add(new QLineEdit);
        ViscosityUnitCombo = add(new CUnitComboBox);
        ViscosityNormText = add(new QLabel);
        ViscosityEdit = add(new QLineEdit);
        FlowTypeCombo = add(new QComboBox);
        FlowUnitCombo = add(new CUnitComboBox);
        FlowNormText = add(new QLabel);
        MaxFlowEdit = add(new QLineEdit);
        VolumeReferenceLabel = add(new QLabel("Volumenreferenz:"));
        VolumeReferenceCombo = add(new QComboBox);
        CompressibilityLabel = add(new QLabel("Kompr. Faktor:"));
        CompressibilityNormText = add(new QLabel);
        CompressibilityEdit = add(new QLineEdit);
        TemperatureUnitCombo->Kind = 3;
        PressureUnitCombo->Kind = 4;
        DensityUnitCombo->Kind = 5;
        ViscosityUnitCombo->Kind = 6;
        FlowUnitCombo->Kind = 1;

        // The lists are filled first, then OnAggregateChanged(true) applies the aggregate the
        // freshly filled list shows, so visibility and default units match a liquid before any
        // handler is connected.
        FillLists();
        OnAggregateChanged(true);

        // Shared handler for the plain unit boxes and every value field: the controls are read
        // into Medium and Flow first, so ComputeNormValues standardises what the controls now show
        // and not the previous values.
        const auto recompute = [this] {
            ReadControls();
            ComputeNormValues();
        };
        // Only activated is connected, and Qt emits it on a user's choice but not on
        // setCurrentIndex, so refilling a list from code does not re-enter these handlers; the
        // tests therefore pick items through Choose.
        QObject::connect(AggregateCombo, &QComboBox::activated, this, [this] { OnAggregateChanged(true); });
        // The braced list needs one element type, hence the casts of the CUnitComboBox members to
        // QComboBox*.
        for (QComboBox* combo :
             {static_cast<QComboBox*>(TemperatureUnitCombo), static_cast<QComboBox*>(PressureUnitCombo),
              static_cast<QComboBox*>(DensityUnitCombo), static_cast<QComboBox*>(ViscosityUnitCombo),
              static_cast<QComboBox*>(FlowUnitCombo), PressureReferenceCombo, VolumeReferenceCombo})
            QObject::connect(combo, &QComboBox::activated, this, recompute);
        // Density reference, density display and flow type get their own handlers because changing
        // them alters which controls and units are offered, as the gas and flow-type tests check.
        QObject::connect(DensityReferenceCombo, &QComboBox::activated, this,
                         [this] { OnDensityReferenceChanged(true); });
        QObject::connect(DensityDisplayCombo, &QComboBox::activated, this, [this] { OnDensityDisplayChanged(); });
        QObject::connect(FlowTypeCombo, &QComboBox::activated, this, [this] { OnFlowTypeChanged(true); });
        // editingFinished is what Type triggers by pressing Return.
        for (QLineEdit* edit :
             {TemperatureEdit, PressureEdit, DensityEdit, ViscosityEdit, MaxFlowEdit, CompressibilityEdit})
            QObject::connect(edit, &QLineEdit::editingFinished, this, recompute);
    }
};

// Picks the item with the text from the open list, with the mouse.
void Choose(QComboBox* combo, const QString& text)
{
    // A missing text stops here; being a fatal assertion inside a void helper, it only leaves
    // Choose, and the calling test continues with the failure recorded.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    // The item is clicked in the opened popup rather than set with setCurrentIndex, because only a
    // user choice emits activated, the signal the page listens to.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    // The click lands at the centre of the item's rectangle in viewport coordinates, so the item
    // must lie inside the visible popup; processEvents then lets the popup close and the handler
    // run before the index is checked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    ASSERT_EQ(combo->currentIndex(), index) << qPrintable(text);
}

// Types a value and confirms it with Enter.
void Type(QLineEdit* edit, const QString& text)
{
    // Focus plus selectAll make the typed text replace whatever the field held, and Return emits
    // editingFinished. Values throughout use a decimal comma, matching the German display language
    // set in SetUp.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Returns every item text in list order, including user units with their leading '* ' and any item
// added for a record's own unit.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int index = 0; index < combo->count(); ++index)
        items << combo->itemText(index);
    return items;
}

class UnitComboSetTest : public testing::Test
{
protected:
    // Strings and the display language are set before the page is built, so its lists come out in
    // German. Both databases must be open before the constructor fills the unit lists; the
    // unreadable-table test shows FillTemperatureUnits failing once the substance database is
    // closed. Clearing the user units and setting OutputSignalId to 0 starts every test with no
    // user items and no refused units.
    void SetUp() override
    {
        RegisterDatabaseStrings();
        RegisterCommonFilesStrings();
        SetDisplayLanguage("de");
        LiveInBinFolder();
        ASSERT_EQ(g_substanceDb.Open(), S_OK);
        ASSERT_EQ(g_osrDb.Open(), S_OK);
        g_userUnits.RemoveAll();
        g_orderDocument.Device.OutputSignalId = 0;
        m_page = std::make_unique<CMediumPage>();
        m_page->show();
        // The window must be exposed: isVisible on the conditional controls only reports true once
        // the page is shown, and Choose clicks into real popups.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void TearDown() override
    {
        // The page goes first, while the databases it was filled from are still open; resetting
        // the user units and output signal keeps them out of the next test.
        m_page.reset();
        g_userUnits.RemoveAll();
        g_orderDocument.Device.OutputSignalId = 0;
        g_osrDb.Close();
        g_substanceDb.Close();
    }

    // Rebuilt for each test, so every test starts from a freshly filled liquid page.
    std::unique_ptr<CMediumPage> m_page;
};

} // namespace

// With no user action the page shows a liquid: four aggregate entries, temperature in C and
// pressure in bar, density at item data 27, and the gas-only controls hidden.
TEST_F(UnitComboSetTest, FillsTheListsForALiquid)
{
    CMediumPage& page = *m_page;
    EXPECT_EQ(Items(page.AggregateCombo),
              QStringList({QString::fromUtf8("flüssig"), QString::fromUtf8("gasförmig"),
                           QString::fromUtf8("flüssig (Standard)"), QString::fromUtf8("gasförmig (Standard)")}));
    EXPECT_EQ(Items(page.DensityDisplayCombo), QStringList({"kg/l normal", "kg/l betrieb"}));
    EXPECT_EQ(Items(page.TemperatureUnitCombo), QStringList({"C", "K", "F"}));
    EXPECT_EQ(page.TemperatureUnitCombo->currentText(), "C");
    EXPECT_EQ(page.PressureUnitCombo->currentText(), "bar");
    EXPECT_EQ(Items(page.DensityUnitCombo), QStringList({"kg/l", QString::fromUtf8("g/cm³"), QString::fromUtf8("kg/m³"),
                                                         "g/l", QString::fromUtf8("lb/ft³")}));
    // Units are identified by item data rather than by text, so ItemData of the current index is
    // compared with the unit number.
    EXPECT_EQ(page.DensityUnitCombo->ItemData(page.DensityUnitCombo->currentIndex()), 27);
    EXPECT_EQ(page.FlowUnitCombo->ItemData(page.FlowUnitCombo->currentIndex()), 2); // liquid volume flow
    EXPECT_FALSE(page.CompressibilityEdit->isVisible());
    EXPECT_FALSE(page.DensityReferenceCombo->isVisible());
    EXPECT_FALSE(page.VolumeReferenceCombo->isVisible());
}

// Trace: 20 °C standardises to 20 + 273 = 293 K; 2 bar gauge to 2 + 1.013 = 3.013 bar, shown with
// a comma; 2.5 cSt is multiplied by the 0.8 kg/l density to give 2.0; 1.5 m³/h is 1500 l/h, and
// 1500 × 0.8 gives 1200 kg/h.
TEST_F(UnitComboSetTest, LiquidValuesAreStandardised)
{
    CMediumPage& page = *m_page;
    Type(page.TemperatureEdit, "20");
    Type(page.PressureEdit, "2");
    // Gauge reference, so 1.013 bar is added when the pressure is standardised.
    Choose(page.PressureReferenceCombo, QString::fromUtf8("über"));
    Type(page.DensityEdit, "0,8");
    Choose(page.ViscosityUnitCombo, "cSt");
    Type(page.ViscosityEdit, "2,5");
    Type(page.MaxFlowEdit, "1,5");

    EXPECT_DOUBLE_EQ(page.Medium.Temperature.NormValue, 293.0);
    EXPECT_DOUBLE_EQ(page.Medium.Pressure.NormValue, 3.013); // 2 bar gauge
    EXPECT_EQ(page.PressureNormText->text(), "3,013");
    EXPECT_EQ(page.Medium.Density.UnitIndex, 27);
    EXPECT_EQ(page.NormalDensity, 0.8); // a liquid has one density for both references
    EXPECT_EQ(page.OperatingDensity, 0.8);
    EXPECT_EQ(page.Medium.Viscosity.UnitIndex, 4);
    EXPECT_EQ(page.Medium.Viscosity.ConversionFlags, 1);
    EXPECT_DOUBLE_EQ(page.Medium.Viscosity.NormValue, 2.0); // cSt times kg/l
    EXPECT_EQ(page.Flow.FlowType, CUnitComboSet::kVolumeFlow);
    EXPECT_EQ(page.Flow.MaxFlow.UnitIndex, 2);
    EXPECT_DOUBLE_EQ(page.Flow.MaxFlow.NormValue, 1200.0); // 1.5 m³/h of 0.8 kg/l in kg/h
    EXPECT_EQ(page.FlowNormText->text(), "1200,0");
    EXPECT_EQ(GetFixedText(page.Flow.MaxFlow.UnitName), QString::fromUtf8("m³/h"));
}

// A value field that holds NaN or infinity (pasted: the program's fields let no letter be
// typed) holds no number of a medium: it reads as 0, as any text that is no number.
TEST_F(UnitComboSetTest, NaNOrInfinityInAValueFieldReadsAsNoNumber)
{
    // Density is set once. Each round first puts valid numbers back into temperature and flow, so
    // every rejected text replaces a value that was really there. 1e999 overflows a double to
    // infinity and is rejected like the spelled-out forms; besides Value reading 0, the
    // standardised values must stay finite, so no NaN or infinity carries into the derived
    // numbers.
    CMediumPage& page = *m_page;
    Type(page.DensityEdit, "0,8");
    for (const char* text : {"nan", "-inf", "Infinity", "1e999", "abc"}) {
        SCOPED_TRACE(text);
        Type(page.TemperatureEdit, "20");
        Type(page.MaxFlowEdit, "1,5");
        ASSERT_EQ(page.Medium.Temperature.Value, 20.0);
        Type(page.TemperatureEdit, text);
        Type(page.MaxFlowEdit, text);
        EXPECT_EQ(page.Medium.Temperature.Value, 0.0);
        EXPECT_EQ(page.Flow.MaxFlow.Value, 0.0);
        EXPECT_TRUE(std::isfinite(page.Medium.Temperature.NormValue));
        EXPECT_TRUE(std::isfinite(page.Flow.MaxFlow.NormValue));
    }
}

// Switching to gas shows the gas-only controls, drops kg/l from the density list and selects item
// data 29. Trace: at 273 K and 1.013 bar abs. with factor 1, operating and normal conditions
// coincide, so 1.293 in the default gas unit gives 0.001293 for both. At 4.052 bar, four times
// 1.013, the operating density is four times the normal one, 0.005172 in the operating display.
TEST_F(UnitComboSetTest, GasDensitiesAtNormalAndOperatingConditions)
{
    CMediumPage& page = *m_page;
    Choose(page.AggregateCombo, QString::fromUtf8("gasförmig"));
    EXPECT_TRUE(page.CompressibilityEdit->isVisible());
    EXPECT_TRUE(page.DensityReferenceCombo->isVisible());
    EXPECT_TRUE(page.VolumeReferenceCombo->isVisible());
    EXPECT_FALSE(Items(page.DensityUnitCombo).contains("kg/l"));
    EXPECT_EQ(page.DensityUnitCombo->ItemData(page.DensityUnitCombo->currentIndex()), 29);
    EXPECT_EQ(page.FlowUnitCombo->ItemData(page.FlowUnitCombo->currentIndex()), 7); // gas volume flow

    Choose(page.TemperatureUnitCombo, "K");
    Type(page.TemperatureEdit, "273");
    Choose(page.PressureReferenceCombo, "abs.");
    Type(page.PressureEdit, "1,013");
    Type(page.CompressibilityEdit, "1");
    Type(page.DensityEdit, "1,293");
    EXPECT_EQ(page.Medium.DensityReference, CUnitComboSet::kNormal);
    EXPECT_DOUBLE_EQ(page.NormalDensity, 0.001293);
    EXPECT_DOUBLE_EQ(page.OperatingDensity, 0.001293);

    // At 2.026 bar abs. and 546 K the operating density is the same; at 4.052 bar twice it.
    Type(page.PressureEdit, "4,052");
    EXPECT_DOUBLE_EQ(page.OperatingDensity, 0.001293 * 4);
    Choose(page.DensityDisplayCombo, "kg/l betrieb");
    EXPECT_EQ(page.DensityNormText->text(), "0,005172");
    // Entering the operating density shows the normal one.
    Choose(page.DensityReferenceCombo, "betrieb");
    // Once the operating reference is chosen, the typed 1.293 counts as the operating density and
    // the display switches to the normal one, which at the unchanged 4.052 bar and 273 K becomes
    // 0.001293 / 4.
    EXPECT_EQ(page.DensityDisplayCombo->currentText(), "kg/l normal");
    EXPECT_DOUBLE_EQ(page.OperatingDensity, 0.001293);
    EXPECT_DOUBLE_EQ(page.NormalDensity, 0.001293 / 4);
}

// Trace: 1.2 kg/m³ is 0.0012 kg/l at normal conditions; at 2.026 bar abs., twice 1.013, and 273 K
// the operating density is 0.0024 kg/l. 100 l/h times the normal density gives 0.12 kg/h; referred
// to operating conditions the same 100 l/h gives 0.24 kg/h.
TEST_F(UnitComboSetTest, GasVolumeFlowUsesTheDensityOfItsReference)
{
    CMediumPage& page = *m_page;
    Choose(page.AggregateCombo, QString::fromUtf8("gasförmig"));
    Choose(page.PressureReferenceCombo, "abs.");
    Type(page.PressureEdit, "2,026");
    Choose(page.TemperatureUnitCombo, "K");
    Type(page.TemperatureEdit, "273");
    Type(page.CompressibilityEdit, "1");
    Choose(page.DensityUnitCombo, QString::fromUtf8("kg/m³"));
    Type(page.DensityEdit, "1,2");
    Choose(page.FlowUnitCombo, "l/h");
    Type(page.MaxFlowEdit, "100");
    EXPECT_EQ(page.Flow.VolumeReference, CUnitComboSet::kNormal);
    EXPECT_DOUBLE_EQ(page.Flow.MaxFlow.NormValue, 0.12);
    Choose(page.VolumeReferenceCombo, "betrieb");
    EXPECT_DOUBLE_EQ(page.Flow.MaxFlow.NormValue, 0.24);
}

// 2 t/h standardises to 2000 kg/h. A change of aggregate or flow type lands on that combination's
// default unit (74 for a gas mass flow, 7 for a gas volume flow) instead of keeping a unit such as
// l/min, which the mass-flow list does not offer.
TEST_F(UnitComboSetTest, SwitchingTheFlowTypeKeepsOnlyUnitsListedForIt)
{
    CMediumPage& page = *m_page;
    Choose(page.FlowTypeCombo, "Massedurchfluss");
    // 74 is the gases' kg/h: a liquid mass flow starts with the first unit, its own kg/h.
    EXPECT_EQ(page.FlowUnitCombo->ItemData(page.FlowUnitCombo->currentIndex()), 27);
    EXPECT_FALSE(page.VolumeReferenceCombo->isVisible());
    Choose(page.FlowUnitCombo, "t/h");
    Type(page.MaxFlowEdit, "2");
    EXPECT_EQ(page.Flow.FlowType, CUnitComboSet::kMassFlow);
    EXPECT_DOUBLE_EQ(page.Flow.MaxFlow.NormValue, 2000.0);

    Choose(page.AggregateCombo, QString::fromUtf8("gasförmig"));
    EXPECT_EQ(page.FlowUnitCombo->ItemData(page.FlowUnitCombo->currentIndex()), 74);
    EXPECT_FALSE(page.VolumeReferenceCombo->isVisible()); // mass flow of a gas
    Choose(page.FlowTypeCombo, "Volumendurchfluss");
    EXPECT_TRUE(page.VolumeReferenceCombo->isVisible());
    // Reached from a gas mass flow, the volume reference shows operating conditions, whereas a gas
    // volume flow chosen through the aggregate, as in the test above, starts at normal conditions.
    EXPECT_EQ(page.VolumeReferenceCombo->currentText(), "betrieb");
    EXPECT_EQ(page.FlowUnitCombo->ItemData(page.FlowUnitCombo->currentIndex()), 7);
    Choose(page.FlowUnitCombo, "l/min");
    Choose(page.FlowTypeCombo, "Massedurchfluss");
    EXPECT_EQ(page.FlowUnitCombo->ItemData(page.FlowUnitCombo->currentIndex()), 74);
}

// User units appear only after AddUserUnitItems, prefixed '* ', and only in lists of their
// quantity kind; kg/d is a mass-flow unit, so the volume-flow list leaves it out. A chosen user
// unit is stored with UnitIndex 0 and its shown name. Trace: 1.2 g/ml at factor 1 stays 1.2; 3
// hl/h at factor 100 is 300 l/h, and 300 × 1.2 kg/l gives 360 kg/h.
TEST_F(UnitComboSetTest, UserUnitsAreChosenAndReadBack)
{
    CMediumPage& page = *m_page;
    g_userUnits.AddUnit("g/ml", QuantityKind::Density, 1.0, 0.0, 0);
    g_userUnits.AddUnit("kg/d", QuantityKind::MassFlow, 1.0 / 24, 0.0, 0);
    g_userUnits.AddUnit("hl/h", QuantityKind::VolumeFlow, 100.0, 0.0, 0);
    page.AddUserUnitItems();
    EXPECT_TRUE(Items(page.DensityUnitCombo).contains("* g/ml"));
    EXPECT_TRUE(Items(page.FlowUnitCombo).contains("* hl/h"));
    EXPECT_FALSE(Items(page.FlowUnitCombo).contains("* kg/d")); // only while the flow is a mass flow

    Choose(page.DensityUnitCombo, "* g/ml");
    Type(page.DensityEdit, "1,2");
    EXPECT_EQ(page.Medium.Density.UnitIndex, 0);
    EXPECT_EQ(GetFixedText(page.Medium.Density.UnitName), "* g/ml");
    EXPECT_DOUBLE_EQ(page.NormalDensity, 1.2);
    Choose(page.FlowUnitCombo, "* hl/h");
    Type(page.MaxFlowEdit, "3");
    EXPECT_DOUBLE_EQ(page.Flow.MaxFlow.NormValue, 360.0);

    // A user density unit is offered for gases too; the flow list swaps its user units.
    Choose(page.AggregateCombo, QString::fromUtf8("gasförmig"));
    EXPECT_TRUE(Items(page.DensityUnitCombo).contains("* g/ml"));
    Choose(page.FlowTypeCombo, "Massedurchfluss");
    EXPECT_TRUE(Items(page.FlowUnitCombo).contains("* kg/d"));
    EXPECT_FALSE(Items(page.FlowUnitCombo).contains("* hl/h"));
    EXPECT_EQ(page.FlowUnitCombo->itemData(page.FlowUnitCombo->findText("* kg/d")).toInt(),
              CUnitComboSet::kUserUnitItemData);

    // The record shows again as it was stored.
    Choose(page.FlowUnitCombo, "* kg/d");
    Type(page.MaxFlowEdit, "48");
    // Round trip: the values are copied, the page cleared and the copies written back; 48 kg/d at
    // factor 1/24 must still give 2 kg/h, and the user unit must be selected again and the value
    // shown with one decimal.
    const SubstanceData medium = page.Medium;
    const FlowData flow = page.Flow;
    page.ClearValues();
    page.Medium = medium;
    page.Flow = flow;
    page.WriteControls();
    EXPECT_EQ(page.FlowUnitCombo->currentText(), "* kg/d");
    EXPECT_EQ(page.MaxFlowEdit->text(), "48,0");
    EXPECT_DOUBLE_EQ(page.Flow.MaxFlow.NormValue, 2.0);
}

// 2 at with factor 0.980665 is 1.96133 bar; the reference is absolute, so no 1.013 is added.
// Refilling the lists on an aggregate or flow-type change must keep this user unit selected and
// its factor and norm value unchanged.
TEST_F(UnitComboSetTest, AChosenUserUnitStaysChosenWhenTheListsChange)
{
    CMediumPage& page = *m_page;
    g_userUnits.AddUnit("at", QuantityKind::Pressure, 0.980665, 0.0, 0);
    page.AddUserUnitItems();
    Choose(page.PressureReferenceCombo, "abs.");
    Choose(page.PressureUnitCombo, "* at");
    Type(page.PressureEdit, "2");
    EXPECT_DOUBLE_EQ(page.Medium.Pressure.NormValue, 1.96133);

    // Another aggregate state or flow type refills the user units of every list.
    Choose(page.AggregateCombo, QString::fromUtf8("gasförmig"));
    EXPECT_EQ(page.PressureUnitCombo->currentText(), "* at");
    Choose(page.FlowTypeCombo, "Massedurchfluss");
    EXPECT_EQ(page.PressureUnitCombo->currentText(), "* at");
    // findText returns the first match, so its equalling the last index shows a single copy at the
    // end of the list.
    EXPECT_EQ(page.PressureUnitCombo->findText("* at"), page.PressureUnitCombo->count() - 1) << "listed once";
    EXPECT_DOUBLE_EQ(page.Medium.Pressure.ConversionFactor, 0.980665);
    EXPECT_DOUBLE_EQ(page.Medium.Pressure.NormValue, 1.96133);
}

// The settings page rebuilds the registry while a page still shows a medium: what the page
// reads back is the unit it shows, whichever units are left beside it, or none.
TEST_F(UnitComboSetTest, AUserUnitShownStaysThatUnitWhateverTheRegistryBecomes)
{
    // define replaces the whole registry on each call. Trace: 10 gpm at factor 227.124707 is
    // 2271.24707 l/h, and times 0.9982 kg/l that is about 2267.1 kg/h.
    CMediumPage& page = *m_page;
    struct Unit
    {
        const char* name;
        double factor;
    };
    const Unit a3{"A3", 1000.0}, gpm{"gpm", 227.124707}, barrels{"bbl/h", 158.987295};
    const auto define = [](const std::vector<Unit>& units) {
        g_userUnits.RemoveAll();
        for (const Unit& unit : units)
            g_userUnits.AddUnit(unit.name, QuantityKind::VolumeFlow, unit.factor, 0.0, 0);
    };
    define({a3, gpm, barrels});
    page.AddUserUnitItems();
    Type(page.DensityEdit, "0,9982");
    Choose(page.FlowUnitCombo, "* gpm");
    Type(page.MaxFlowEdit, "10");
    ASSERT_NEAR(page.Flow.MaxFlow.NormValue, 2267.1, 0.1);

    // The registry shrinks to two, one and no units; from the second round on gpm itself is gone.
    // Each read-back must still keep the shown unit's name and factor, so the norm value stays at
    // about 2267.1.
    for (const std::vector<Unit>& left : {std::vector<Unit>{gpm, barrels}, {barrels}, {}}) {
        SCOPED_TRACE(left.size());
        define(left);
        page.ReadControls();
        page.ComputeNormValues();
        EXPECT_EQ(GetFixedText(page.Flow.MaxFlow.UnitName), "* gpm");
        EXPECT_EQ(page.Flow.MaxFlow.ConversionFactor, 227.124707);
        EXPECT_NEAR(page.Flow.MaxFlow.NormValue, 2267.1, 0.1);
    }

    // Shown again with no such unit defined: the medium keeps its unit, for itself only.
    const SubstanceData medium = page.Medium;
    const FlowData flow = page.Flow;
    page.ClearValues();
    page.AddUserUnitItems();
    page.Medium = medium;
    page.Flow = flow;
    page.WriteControls();
    page.ReadControls();
    EXPECT_EQ(page.FlowUnitCombo->currentText(), "* gpm");
    EXPECT_EQ(page.MaxFlowEdit->text(), "10,0");
    EXPECT_EQ(page.Flow.MaxFlow.ConversionFactor, 227.124707);
}

// Each record shows its own units; a unit the lists do not offer is shown as the record holds
// it, so the value read back means what it meant, and the next record starts afresh.
TEST_F(UnitComboSetTest, ARecordShowsItsOwnUnitsAndNoneOfTheRecordBefore)
{
    using Field = PhysicalValue& (*)(SubstanceData&, FlowData&);
    struct Case
    {
        const char* name;
        // Picks the value under test from a medium or a flow, so one loop serves medium and flow
        // fields alike.
        Field field;
        // Pointer to the CUnitComboSet member holding this value's box, applied to the page with
        // .* in the loop.
        CUnitComboBox* CUnitComboSet::*combo;
        QuantityKind kind;
        int previousUnit; // a listed unit, shown by the record before
        int unitIndex;    // the record's own unit, which the list does not offer
        double factor;
        const char* unitName;
        double value;
        double normValue;
    };
    // Each norm value is value times factor: 527.67 R × 0.5555556 ≈ 293.15 K; 750 Torr ×
    // 0.00133322 ≈ 0.99992 bar, within the 1e-3 tolerance of 1.0; 2 '* cP' at factor 1 stays 2; 10
    // '* gpm' × 227.124707 = 2271.24707.
    const Case cases[] = {
        {"temperature R after F", [](SubstanceData& m, FlowData&) -> PhysicalValue& { return m.Temperature; },
         &CUnitComboSet::TemperatureUnitCombo, QuantityKind::Temperature, 3, 4, 0.5555556, "R", 527.67, 293.15},
        {"pressure Torr after psi", [](SubstanceData& m, FlowData&) -> PhysicalValue& { return m.Pressure; },
         &CUnitComboSet::PressureUnitCombo, QuantityKind::Pressure, 5, 9, 0.00133322, "Torr", 750.0, 1.0},
        {"user viscosity after cSt", [](SubstanceData& m, FlowData&) -> PhysicalValue& { return m.Viscosity; },
         &CUnitComboSet::ViscosityUnitCombo, QuantityKind::Viscosity, 4, 0, 1.0, "* cP", 2.0, 2.0},
        {"user flow after m³/h", [](SubstanceData&, FlowData& f) -> PhysicalValue& { return f.MaxFlow; },
         &CUnitComboSet::FlowUnitCombo, QuantityKind::VolumeFlow, 2, 0, 227.124707, "* gpm", 10.0, 2271.24707},
    };
    CMediumPage& page = *m_page;
    // Builds a fresh record on each call, so no case inherits another's units: standard liquid
    // defaults in medium slot 0, absolute pressure and the liquid volume-flow unit on the maximum
    // flow.
    const auto liquid = [] {
        CalculationRecord record;
        COrderDocument::InitCalculationRecord(record);
        COrderDocument::SetStandardLiquidDefaults(&record, 0);
        record.Media[0].Aggregate = AGGREGATE_LIQUID;
        record.Media[0].PressureReference = CUnitComboSet::kAbsolute;
        g_substanceDb.ApplyUnit(QuantityKind::VolumeFlow, 2, &record.Flows[0].MaxFlow);
        return record;
    };
    // Loads a record the way a page shows a stored one: clear, re-add the user unit items, copy
    // medium and flow in, write them to the controls, then read back and standardise, so Medium
    // and Flow afterwards hold what the controls yield.
    const auto show = [&page](const CalculationRecord& record) {
        page.ClearValues();
        page.AddUserUnitItems();
        page.Medium = record.Media[0];
        page.Flow = record.Flows[0];
        page.WriteControls();
        page.ReadControls();
        page.ComputeNormValues();
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CUnitComboBox* combo = page.*test.combo;
        CalculationRecord previous = liquid();
        g_substanceDb.ApplyUnit(test.kind, test.previousUnit, &test.field(previous.Media[0], previous.Flows[0]));
        // The previous record leaves a listed unit selected, so a list that failed to switch would
        // still show that unit.
        show(previous);
        ASSERT_EQ(combo->ItemData(combo->currentIndex()), test.previousUnit);

        CalculationRecord own = liquid();
        PhysicalValue& value = test.field(own.Media[0], own.Flows[0]);
        value.Value = test.value;
        value.UnitIndex = test.unitIndex;
        value.ConversionFactor = test.factor;
        value.ConversionOffset = 0.0;
        CopyFixedText(value.UnitName, test.unitName);
        // The record's own unit is not in the list; it must be added as an item with the record's
        // name and the tool tip below, and read back with the record's index, factor and name
        // unchanged.
        show(own);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(test.unitName));
        EXPECT_EQ(combo->itemData(combo->currentIndex(), Qt::ToolTipRole).toString(),
                  QString::fromUtf8("Einheit dieses Auftrags, sonst nicht in der Liste"));
        const PhysicalValue& read = test.field(page.Medium, page.Flow);
        EXPECT_EQ(read.Value, test.value);
        EXPECT_EQ(read.UnitIndex, test.unitIndex);
        EXPECT_EQ(read.ConversionFactor, test.factor);
        EXPECT_EQ(GetFixedText(read.UnitName), QString::fromUtf8(test.unitName));
        EXPECT_NEAR(read.NormValue, test.normValue, 1e-3);

        // Showing the previous record again must remove the added item and select its listed unit.
        show(previous);
        EXPECT_EQ(combo->findText(QString::fromUtf8(test.unitName)), -1) << "the unit went with its record";
        EXPECT_EQ(combo->ItemData(combo->currentIndex()), test.previousUnit);
    }

    // A value that names no unit starts its list at its first unit, not at the one before.
    CalculationRecord fahrenheit = liquid();
    g_substanceDb.ApplyUnit(QuantityKind::Temperature, 3, &fahrenheit.Media[0].Temperature);
    show(fahrenheit);
    // The unitless record follows one shown in Fahrenheit, so a list that kept its previous
    // selection would stay at F instead of the expected C.
    CalculationRecord unitless = liquid();
    unitless.Media[0].Temperature = PhysicalValue();
    show(unitless);
    EXPECT_EQ(page.TemperatureUnitCombo->currentText(), "C");
}

// A stored standard gas in medium slot 1 must select its aggregate, density unit and references
// and leave a zero viscosity as empty text. At 1.013 bar abs. and 293 K the pressure ratio is 1,
// so the operating density is the normal 0.001293 scaled by 273 / 293.
TEST_F(UnitComboSetTest, WriteControlsShowsAStoredMedium)
{
    CMediumPage& page = *m_page;
    CalculationRecord record;
    COrderDocument::InitCalculationRecord(record);
    COrderDocument::SetStandardGasDefaults(&record, 1);
    record.Media[1].Aggregate = AGGREGATE_GAS;
    record.Media[1].Viscosity.Value = 0.0; // stays empty
    page.ClearValues();
    page.Medium = record.Media[1];
    page.Flow = record.Flows[1];
    page.WriteControls();
    EXPECT_EQ(page.AggregateCombo->currentText(), QString::fromUtf8("gasförmig"));
    EXPECT_EQ(page.DensityUnitCombo->currentText(), QString::fromUtf8("kg/m³"));
    EXPECT_EQ(page.DensityEdit->text(), "1,293");
    EXPECT_EQ(page.ViscosityEdit->text(), "");
    EXPECT_EQ(page.ViscosityNormText->text(), "");
    EXPECT_EQ(page.PressureReferenceCombo->currentText(), "abs.");
    EXPECT_EQ(page.VolumeReferenceCombo->currentText(), "normal");
    EXPECT_DOUBLE_EQ(page.NormalDensity, 0.001293);
    EXPECT_DOUBLE_EQ(page.OperatingDensity, 0.001293 * 1.013 / 1.013 * 273 / 293);
    EXPECT_EQ(page.PressureNormText->text(), "1,013");
    EXPECT_EQ(page.TemperatureNormText->text(), "293,0");
}

// A standard medium fills name, formula and values and disables the locked controls while the flow
// stays editable. Trace: the pressure 1, shown as 1,000000, standardises to 1 + 1.013 = 2.013 bar
// as a gauge value. Going back to a plain liquid must enable the controls again.
TEST_F(UnitComboSetTest, StandardMediaFillAndLockTheirValues)
{
    CMediumPage& page = *m_page;
    Choose(page.AggregateCombo, QString::fromUtf8("flüssig (Standard)"));
    EXPECT_EQ(page.NameEdit->text(), "Wasser");
    EXPECT_EQ(page.FormulaEdit->text(), "H2O");
    EXPECT_EQ(page.PressureEdit->text(), "1,000000");
    EXPECT_FALSE(page.PressureEdit->isEnabled());
    EXPECT_FALSE(page.DensityUnitCombo->isEnabled());
    EXPECT_TRUE(page.MaxFlowEdit->isEnabled());
    EXPECT_DOUBLE_EQ(page.Medium.Pressure.NormValue, 2.013);
    EXPECT_DOUBLE_EQ(page.Medium.Density.NormValue, 1.0);

    Choose(page.AggregateCombo, QString::fromUtf8("gasförmig (Standard)"));
    EXPECT_EQ(page.NameEdit->text(), "Luft");
    EXPECT_EQ(page.FormulaEdit->text(), "");
    EXPECT_EQ(page.DensityUnitCombo->ItemData(page.DensityUnitCombo->currentIndex()), 29);
    EXPECT_DOUBLE_EQ(page.NormalDensity, 0.001293);
    EXPECT_DOUBLE_EQ(page.Medium.Viscosity.NormValue, 0.0181);

    Choose(page.AggregateCombo, QString::fromUtf8("flüssig"));
    EXPECT_TRUE(page.PressureEdit->isEnabled());
    EXPECT_TRUE(page.DensityUnitCombo->isEnabled());
}

// ItemTextColor and IsItemAllowed are checked right after OutputSignalId changes, with no refill
// in between, so the colours follow the global setting whenever they are asked. Under signal 4
// mbar and the user unit at are refused and bar is not; under signal 1 every unit is allowed.
TEST_F(UnitComboSetTest, UnitsTheOutputSignalRefusesAreRed)
{
    CMediumPage& page = *m_page;
    CUnitComboBox* pressure = page.PressureUnitCombo;
    const int mbar = pressure->findText("mbar");
    const int bar = pressure->findText("bar");
    const QColor normal = pressure->ItemTextColor(mbar, false);
    EXPECT_NE(normal, QColor(CUnitComboBox::kRefusedUnitColor)); // no output signal chosen
    g_orderDocument.Device.OutputSignalId = 4;                   // 0-20 mA: SI units only
    EXPECT_EQ(pressure->ItemTextColor(mbar, false), QColor(CUnitComboBox::kRefusedUnitColor));
    EXPECT_EQ(pressure->ItemTextColor(bar, false), normal);
    g_userUnits.AddUnit("at", QuantityKind::Pressure, 0.980665, 0.0, 0);
    page.AddUserUnitItems();
    EXPECT_FALSE(pressure->IsItemAllowed(pressure->findText("* at")));
    g_orderDocument.Device.OutputSignalId = 1; // no transmitter: every unit
    EXPECT_TRUE(pressure->IsItemAllowed(mbar));
    EXPECT_TRUE(pressure->IsItemAllowed(pressure->findText("* at")));
    // The item height follows the font's bounding box for this sample text rather than a fixed
    // pixel size.
    EXPECT_EQ(pressure->ItemHeight(), pressure->fontMetrics().boundingRect(QString::fromUtf8("kg/m³|")).height());
    // Painting the closed box and the open list goes through the same colours.
    g_orderDocument.Device.OutputSignalId = 4;
    // Selecting a refused unit through the popup and grabbing the closed box runs both paint
    // paths; only a non-empty image is checked.
    Choose(pressure, "mbar");
    EXPECT_FALSE(pressure->grab().isNull());
}

// A unit table that cannot be read is reported, and the list keeps what it showed: a unit not
// read is no empty unit of the record.
TEST_F(UnitComboSetTest, AnUnreadableUnitTableIsReported)
{
    // The recording notifier collects message boxes while the scoped object is alive, which is how
    // the check below sees exactly one.
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    const int listed = m_page->TemperatureUnitCombo->count();
    ASSERT_GT(listed, 0);
    const QString chosen = m_page->TemperatureUnitCombo->currentText();
    // Closing the substance database makes the next table read fail: FillTemperatureUnits returns
    // false, and the list keeps its items and selection rather than being emptied. The box names
    // the table and uses an OK button with a stop icon.
    g_substanceDb.Close();
    EXPECT_FALSE(m_page->FillTemperatureUnits());
    EXPECT_EQ(m_page->TemperatureUnitCombo->count(), listed);
    EXPECT_EQ(m_page->TemperatureUnitCombo->currentText(), chosen);
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_EQ(notifier.boxes[0].text, "Die Tabelle \"Temperature\" konnte nicht geöffnet werden.");
    EXPECT_EQ(notifier.boxes[0].caption, "OSTREL: Fehler");
    EXPECT_EQ(notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
}

TEST(UnitComboSetMathTest, GasDensityConversions)
{
    // The expected pairs fit scaling the density by p / 1.013 and by 273 / T and dividing by Z: at
    // 2.026 bar, 546 K and Z 0.5 that is 1 × 2 × 0.5 / 0.5 = 2, and back again. A temperature of 0
    // gives infinity and a zero density at zero pressure gives NaN, which FormatDouble spells INF
    // and NaN.
    EXPECT_DOUBLE_EQ(GasDensityToOperating(0.001293, 1.013, 273.0, 1.0), 0.001293);
    EXPECT_DOUBLE_EQ(GasDensityToNormal(0.001293, 1.013, 273.0, 1.0), 0.001293);
    EXPECT_DOUBLE_EQ(GasDensityToOperating(1.0, 2.026, 546.0, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(GasDensityToNormal(2.0, 2.026, 546.0, 0.5), 1.0);
    EXPECT_EQ(FormatDouble(GasDensityToOperating(1.0, 1.0, 0.0, 1.0)), "INF");
    EXPECT_EQ(FormatDouble(GasDensityToNormal(0.0, 0.0, 273.0, 1.0)), "NaN");
}

// Values at their extremes, as the medium pages judge them once standardised: which field is
// named, if any.
TEST(UnitComboSetMathTest, ImpossibleMediumValuesAreNamedByTheirField)
{
    // Builds a value from its number and conversion; the cases read the offset as added after the
    // factor, so 20 °C at factor 1 and offset 273 is 293 K.
    const auto value = [](double number, double factor, double offset = 0.0, int flags = 0) {
        PhysicalValue v;
        v.Value = number;
        v.ConversionFactor = factor;
        v.ConversionOffset = offset;
        v.ConversionFlags = flags;
        return v;
    };
    // A gas at 20 °C and 1 bar gauge, 1.25 kg/m³ at normal conditions, 300 m³/h at operating ones.
    SubstanceData gas;
    // Density 1.25 at factor 0.001 standardises to 0.00125, and 300 at factor 1000 to 300000.
    gas.Aggregate = AGGREGATE_GAS;
    gas.Temperature = value(20.0, 1.0, 273.0);
    gas.Pressure = value(1.0, 1.0);
    gas.PressureReference = MediumReference::Gauge;
    gas.Density = value(1.25, 0.001);
    gas.DensityReference = MediumReference::Normal;
    gas.Viscosity = value(0.0176, 1.0);
    gas.CompressibilityFactor = 1.0;
    FlowData flow;
    flow.FlowType = MediumReference::VolumeFlow;
    flow.VolumeReference = MediumReference::Operating;
    flow.MaxFlow = value(300.0, 1000.0);
    // The liquid copies every gas field, then gets the liquid aggregate and density 1 at factor 1.
    SubstanceData liquid = gas;
    liquid.Aggregate = AGGREGATE_LIQUID;
    liquid.Density = value(1.0, 1.0);

    const double inf = std::numeric_limits<double>::infinity();
    // Expected outcomes: a compressibility of 0 or below is named for a gas only; -273 °C, 0 K, is
    // named, and -273.15 °C, -0.15 K, is named even for a liquid; a zero temperature factor is not
    // named; a gauge vacuum of -1.013, 0 bar abs., and 0 bar abs. are named for a gas only;
    // density 0 passes but infinite density is named; 1e10 × 1e300 overflows a double to infinity
    // and names MaxFlow.
    const struct
    {
        const char* what;
        SubstanceData medium;
        FlowData flow;
        MediumField named;
    } cases[] = {
        {"gas as typed", gas, flow, MediumField::None},
        {"liquid as typed", liquid, flow, MediumField::None},
        {"factor 0",
         [&] {
             auto m = gas;
             m.CompressibilityFactor = 0.0;
             return m;
         }(),
         flow, MediumField::Compressibility},
        {"factor below 0",
         [&] {
             auto m = gas;
             m.CompressibilityFactor = -1.0;
             return m;
         }(),
         flow, MediumField::Compressibility},
        {"liquid with factor 0",
         [&] {
             auto m = liquid;
             m.CompressibilityFactor = 0.0;
             return m;
         }(),
         flow, MediumField::None},
        {"-273 °C",
         [&] {
             auto m = gas;
             m.Temperature.Value = -273.0;
             return m;
         }(),
         flow, MediumField::Temperature},
        {"liquid at -273,15 °C",
         [&] {
             auto m = liquid;
             m.Temperature.Value = -273.15;
             return m;
         }(),
         flow, MediumField::Temperature},
        {"no temperature unit",
         [&] {
             auto m = gas;
             m.Temperature = value(0.0, 0.0);
             return m;
         }(),
         flow, MediumField::None},
        {"vacuum, gauge",
         [&] {
             auto m = gas;
             m.Pressure.Value = -1.013;
             return m;
         }(),
         flow, MediumField::Pressure},
        {"0 bar abs.",
         [&] {
             auto m = gas;
             m.Pressure.Value = 0.0;
             m.PressureReference = MediumReference::Absolute;
             return m;
         }(),
         flow, MediumField::Pressure},
        {"liquid at 0 bar abs.",
         [&] {
             auto m = liquid;
             m.Pressure.Value = 0.0;
             m.PressureReference = MediumReference::Absolute;
             return m;
         }(),
         flow, MediumField::None},
        {"density 0",
         [&] {
             auto m = gas;
             m.Density.Value = 0.0;
             return m;
         }(),
         flow, MediumField::None},
        {"endless density",
         [&] {
             auto m = liquid;
             m.Density.Value = inf;
             return m;
         }(),
         flow, MediumField::Density},
        {"kinematic viscosity",
         [&] {
             auto m = liquid;
             m.Viscosity = value(5.0, 1.0, 0.0, kConversionTimesDensity);
             return m;
         }(),
         flow, MediumField::None},
        {"1e300 times 1e10", liquid,
         [&] {
             auto f = flow;
             f.MaxFlow = value(1e10, 1e300);
             return f;
         }(),
         MediumField::MaxFlow},
    };
    // Each case is copied into locals before standardising, so the table stays as written whatever
    // the computation stores in its inputs; the densities it returns are handed on to
    // ImpossibleMediumValue.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SubstanceData medium = c.medium;
        FlowData maxFlow = c.flow;
        const MediumDensities densities = ComputeMediumNormValues(medium, maxFlow);
        EXPECT_EQ(ImpossibleMediumValue(medium, maxFlow, densities), c.named);
    }
}
