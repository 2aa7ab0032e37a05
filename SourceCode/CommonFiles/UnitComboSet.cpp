/*
 * Keeps a page's substance and flow controls in step with the Medium and Flow records. FillLists
 * fills the fixed choice lists and the unit lists from the unit tables of g_substanceDb.
 * FollowInstalledUnits refills the unit lists when the database revision changes. ReadControls
 * copies the fields and selections into the records, taking each unit from the database by item id
 * or from the unit an item carries. WriteControls shows a record, adding any unit the lists lack
 * as an item for that record only. The aggregate, density reference and flow type handlers show,
 * hide and refill controls, and can recompute the normal values that ComputeNormValues puts in the
 * labels.
 */
#include "UnitComboSet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <functional>
#include <optional>

#include "CommonFilesStringIds.h"
#include "FixedText.h"
#include "InstalledDatabase.h"
#include "MediumNormValues.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "NumberFields.h"
#include "NumberFormatting.h"
#include "NumberText.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "SubstanceDb.h"
#include "UnitComboBox.h"
#include "UserUnits.h"

namespace {

// An item that carries its unit (a user-defined unit, or the shown record's unit that the
// list does not offer) holds it under this role; the record's own unit is marked besides.
constexpr int kUnitRole = Qt::UserRole + 1;
// Set to true only by WriteUnit on an item it adds for the shown record. RemoveUserUnitItems keeps
// such items and RemoveRecordUnitItems removes them.
constexpr int kRecordUnitRole = Qt::UserRole + 2;
// Unit ids the lists fall back to.
constexpr int kKilogramPerLitre = 27, kKilogramPerCubicMetre = 29;
// FillFlowUnits uses these only when the unit it remembered is not in the refilled list: the mass
// flow id for mass flow, else the liquid or gas volume flow id, chosen by aggregate.
constexpr int kLiquidVolumeFlowUnit = 2, kGasVolumeFlowUnit = 7, kMassFlowUnit = 74;

struct FixedItem
{
    unsigned stringId;
    int data;
};

// Replaces the items with the strings of the ids, each with the prefix in front, and their data. A
// null combo is skipped.
void FillFixed(QComboBox* combo, std::initializer_list<FixedItem> items, const QString& prefix = QString())
{
    if (!combo)
        return;
    combo->clear();
    for (const FixedItem& item : items)
        combo->addItem(prefix + LoadResString(item.stringId), item.data);
    // Nothing is selected until a Select function picks an item by its data.
    combo->setCurrentIndex(-1);
}

int ItemDataAt(const QComboBox* combo, int index)
{
    return combo->itemData(index).toInt();
}

// The selected item's data; 0 without a combo or a selection.
int SelectedData(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return 0;
    return ItemDataAt(combo, combo->currentIndex());
}

// Linear search for the first item with this data. All user units share kUserUnitItemData, so they
// cannot be told apart here; SelectUnit matches them by the unit they carry.
int FindData(const QComboBox* combo, int data)
{
    if (!combo)
        return -1;
    for (int index = 0; index < combo->count(); ++index) {
        if (ItemDataAt(combo, index) == data)
            return index;
    }
    return -1;
}

// Answers -1 and leaves the selection as it was when no item has the data.
int SelectData(QComboBox* combo, int data)
{
    const int index = FindData(combo, data);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index;
}

void SetVisible(QWidget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

void SetEnabled(QWidget* widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}

bool HasText(const QLineEdit* edit)
{
    return edit && !edit->text().isEmpty();
}

// The number an edit shows: the one written there while its text stays, else the leading
// number of the text, 0 for an empty or non-numeric one (also "nan" or "inf" pasted in).
double ReadNumber(const QLineEdit* edit)
{
    return edit ? ReadShownNumber(edit) : 0.0;
}

// Only items added by AddUnitItem have data under kUnitRole. Items listed from a unit table by
// FillUnits have none.
bool CarriesUnit(const QComboBox* combo, int index)
{
    return combo->itemData(index, kUnitRole).isValid();
}

PhysicalValue CarriedUnit(const QComboBox* combo, int index)
{
    return combo->itemData(index, kUnitRole).value<PhysicalValue>();
}

bool IsRecordUnit(const QComboBox* combo, int index)
{
    return combo->itemData(index, kRecordUnitRole).toBool();
}

// The unit an item names: the one it carries, else the table unit of its id.
PhysicalValue ItemUnit(const QComboBox* combo, int index)
{
    if (CarriesUnit(combo, index))
        return CarriedUnit(combo, index);
    PhysicalValue unit;
    unit.UnitIndex = ItemDataAt(combo, index);
    return unit;
}

// A value without a unit: no table id, no name and no conversion.
bool HasUnit(const PhysicalValue& value)
{
    return value.UnitIndex > 0 || !FixedTextBytes(value.UnitName).empty() || value.ConversionFactor != 0.0 ||
           value.ConversionOffset != 0.0;
}

// The unit of a value (id, conversion and name), its figures left as they are.
void CopyUnit(const PhysicalValue& unit, PhysicalValue* value)
{
    value->UnitIndex = unit.UnitIndex;
    value->ConversionFactor = unit.ConversionFactor;
    value->ConversionOffset = unit.ConversionOffset;
    value->ConversionFlags = unit.ConversionFlags;
    CopyFixedText(value->UnitName, FixedTextBytes(unit.UnitName));
}

// The same user-defined unit: name (with or without its prefix), factor, offset and flags.
bool SameUserUnit(const PhysicalValue& left, const PhysicalValue& right)
{
    // UnitIndex is not compared. SelectUnit calls this only for listed items that have no table
    // id. Factors and offsets must be exactly equal.
    return CUserUnits::NormaliseName(FixedTextBytes(left.UnitName)) ==
               CUserUnits::NormaliseName(FixedTextBytes(right.UnitName)) &&
           left.ConversionFactor == right.ConversionFactor && left.ConversionOffset == right.ConversionOffset &&
           left.ConversionFlags == right.ConversionFlags;
}

void AddUnitItem(QComboBox* combo, const PhysicalValue& unit, int data, bool recordUnit)
{
    // Value and NormValue are zeroed so that the item carries the unit alone; the figures stay in
    // the record.
    PhysicalValue carried = unit;
    carried.Value = 0.0;
    carried.NormValue = 0.0;
    // The item shows the unit's name. Its data is a table id or kUserUnitItemData, as the caller
    // passes.
    combo->addItem(GetFixedText(unit.UnitName), data);
    const int index = combo->count() - 1;
    combo->setItemData(index, QVariant::fromValue(carried), kUnitRole);
    if (recordUnit) {
        combo->setItemData(index, true, kRecordUnitRole);
        combo->setItemData(index, LoadResString(IDS_ORDER_OWN_UNIT), Qt::ToolTipRole);
    }
}

bool MatchesKind(QuantityKind comboKind, QuantityKind entryKind)
{
    // A flow combo matches entries of either flow kind. AddUserUnitItems has already skipped the
    // flow kind that does not fit the selected flow type.
    if (comboKind == QuantityKind::VolumeFlow || comboKind == QuantityKind::MassFlow)
        return entryKind == QuantityKind::VolumeFlow || entryKind == QuantityKind::MassFlow;
    return comboKind == entryKind;
}

} // namespace

CUnitComboSet::~CUnitComboSet() = default;

std::vector<QWidget*> CUnitComboSet::Controls() const
{
    // Used by EnableControls. Controls the page does not have are null and are skipped by
    // SetEnabled.
    return {AggregateCombo,
            NameEdit,
            FormulaEdit,
            TemperatureUnitCombo,
            TemperatureNormText,
            TemperatureEdit,
            PressureReferenceCombo,
            PressureUnitCombo,
            PressureNormText,
            PressureEdit,
            DensityDisplayCombo,
            DensityReferenceCombo,
            DensityUnitCombo,
            DensityNormText,
            DensityEdit,
            ViscosityUnitCombo,
            ViscosityNormText,
            ViscosityEdit,
            FlowTypeCombo,
            FlowUnitCombo,
            FlowNormText,
            MaxFlowEdit,
            VolumeReferenceLabel,
            VolumeReferenceCombo,
            CompressibilityLabel,
            CompressibilityNormText,
            CompressibilityEdit};
}

void CUnitComboSet::FillAggregateCombo()
{
    // The item data are aggregate bits, which SelectedAggregate and ReadControls read back.
    FillFixed(AggregateCombo, {{Texts.liquid, AGGREGATE_LIQUID},
                               {Texts.gas, AGGREGATE_GAS},
                               {Texts.standardLiquid, AGGREGATE_STANDARD_LIQUID},
                               {Texts.standardGas, AGGREGATE_STANDARD_GAS}});
}

void CUnitComboSet::FillPressureReference()
{
    FillFixed(PressureReferenceCombo, {{Texts.gauge, kGauge}, {Texts.absolute, kAbsolute}});
}

void CUnitComboSet::FillDensityReference()
{
    FillFixed(DensityReferenceCombo, {{Texts.normalDensity, kNormal}, {Texts.operatingDensity, kOperating}});
}

void CUnitComboSet::FillDensityDisplay()
{
    // Each entry gets the prefix "kg/l ". The entry chosen here decides which of the two computed
    // densities DensityNormText shows.
    FillFixed(DensityDisplayCombo, {{Texts.normalDensity, kNormal}, {Texts.operatingDensity, kOperating}},
              QStringLiteral("kg/l "));
}

void CUnitComboSet::FillFlowType()
{
    FillFixed(FlowTypeCombo, {{Texts.massFlow, kMassFlow}, {Texts.volumeFlow, kVolumeFlow}});
}

void CUnitComboSet::FillVolumeReference()
{
    FillFixed(VolumeReferenceCombo, {{Texts.normalVolume, kNormal}, {Texts.operatingVolume, kOperating}});
}

int CUnitComboSet::SelectedAggregate() const
{
    // A page without an aggregate combo filters its unit lists by the record's aggregate.
    return AggregateCombo ? SelectedData(AggregateCombo) : Medium.Aggregate;
}

// Lists the rows of the kind's table that the filter of the kind lets through.
bool CUnitComboSet::FillUnits(CUnitComboBox* combo, QuantityKind kind)
{
    if (!combo)
        return false;
    std::vector<UnitFactorRecord> units;
    if (FAILED(g_substanceDb.ListUnits(kind, &units))) {
        // The list stays as it was: a unit not read is no unit of the record.
        GetNotifier().MessageBox(LoadResFilled(IDS_TABLE_NOT_OPENED, {CSubstanceDb::UnitTableTitle(kind)}),
                                 MessageCaption(Texts.product, Texts.error), MB_OK | MB_ICONSTOP);
        return false;
    }
    combo->clear();
    // Example: a liquid with volume flow gives the letters "L" and "V". A density row is listed
    // only if its Aggregate text contains "L", and a flow row only if its Aggregate contains "L"
    // and its FlowType contains "V". Rows of the other kinds are not filtered.
    const bool liquid = SelectedAggregate() & AGGREGATE_LIQUID;
    const QString aggregateLetter = liquid ? QStringLiteral("L") : QStringLiteral("G");
    // With no flow type selected (data 0), the letter is "M".
    const QString flowLetter = SelectedData(FlowTypeCombo) == kVolumeFlow ? QStringLiteral("V") : QStringLiteral("M");
    for (const UnitFactorRecord& unit : units) {
        if (kind == QuantityKind::Density && !unit.Aggregate.contains(aggregateLetter))
            continue;
        if ((kind == QuantityKind::VolumeFlow || kind == QuantityKind::MassFlow) &&
            (!unit.Aggregate.contains(aggregateLetter) || !unit.FlowType.contains(flowLetter)))
            continue;
        // The row's Id is the item data that ReadUnit later passes to ApplyUnit.
        combo->addItem(unit.Dimension, unit.Id);
    }
    combo->setCurrentIndex(-1);
    return true;
}

bool CUnitComboSet::FillUnitsSelectFirst(CUnitComboBox* combo, QuantityKind kind)
{
    if (!FillUnits(combo, kind))
        return false;
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    return true;
}

bool CUnitComboSet::FillTemperatureUnits()
{
    return FillUnitsSelectFirst(TemperatureUnitCombo, QuantityKind::Temperature);
}

bool CUnitComboSet::FillPressureUnits()
{
    return FillUnitsSelectFirst(PressureUnitCombo, QuantityKind::Pressure);
}

bool CUnitComboSet::FillViscosityUnits()
{
    return FillUnitsSelectFirst(ViscosityUnitCombo, QuantityKind::Viscosity);
}

bool CUnitComboSet::FillDensityUnits()
{
    if (!FillUnits(DensityUnitCombo, QuantityKind::Density))
        return false;
    // After refilling, kKilogramPerLitre is selected for a liquid, else kKilogramPerCubicMetre. If
    // that id is not listed, nothing stays selected.
    SelectData(DensityUnitCombo, (SelectedAggregate() & AGGREGATE_LIQUID) ? kKilogramPerLitre : kKilogramPerCubicMetre);
    return true;
}

bool CUnitComboSet::FillFlowUnits()
{
    if (!FlowUnitCombo)
        return false;
    // Taken before FillUnits clears the list and loses the selection. An id that is no longer
    // listed after the refill leaves no selection, and the fallback below applies.
    const int remembered = SelectedData(FlowUnitCombo);
    // The list is always read from the VolumeFlow table. The FlowType letter filter in FillUnits
    // decides whether mass or volume rows stay.
    if (!FillUnits(FlowUnitCombo, QuantityKind::VolumeFlow))
        return false;
    if (remembered != 0)
        SelectData(FlowUnitCombo, remembered);
    if (FlowUnitCombo->currentIndex() < 0) {
        int fallback = kMassFlowUnit;
        if (SelectedData(FlowTypeCombo) == kVolumeFlow)
            fallback = (SelectedAggregate() & AGGREGATE_LIQUID) ? kLiquidVolumeFlowUnit : kGasVolumeFlowUnit;
        // If even the fallback is not listed, the first row is taken. An empty list stays without
        // a selection.
        if (SelectData(FlowUnitCombo, fallback) < 0 && FlowUnitCombo->count() > 0)
            FlowUnitCombo->setCurrentIndex(0);
    }
    return true;
}

void CUnitComboSet::RemoveUnitItems(const std::function<bool(const QComboBox*, int)>& removed)
{
    for (CUnitComboBox* combo :
         {TemperatureUnitCombo, PressureUnitCombo, DensityUnitCombo, ViscosityUnitCombo, FlowUnitCombo}) {
        if (!combo)
            continue;
        // A removed selection leaves the list without one (Qt would move it to a neighbour).
        if (combo->currentIndex() >= 0 && removed(combo, combo->currentIndex()))
            combo->setCurrentIndex(-1);
        // Runs backwards so that removing an item does not shift the indexes still to be checked.
        for (int index = combo->count() - 1; index >= 0; --index) {
            if (removed(combo, index))
                combo->removeItem(index);
        }
    }
}

// Removes the user-defined units that AddUserUnitItems listed and keeps the items WriteUnit added
// for the shown record.
void CUnitComboSet::RemoveUserUnitItems()
{
    // The record's own unit stays with the record.
    RemoveUnitItems(
        [](const QComboBox* combo, int index) { return CarriesUnit(combo, index) && !IsRecordUnit(combo, index); });
}

// This also removes record items that carry a table unit the list did not offer.
void CUnitComboSet::RemoveRecordUnitItems()
{
    RemoveUnitItems(IsRecordUnit);
}

void CUnitComboSet::FillLists()
{
    // The revision is noted first, so FollowInstalledUnits refills only when a later revision
    // differs.
    m_listedRevision = ListedRevision();
    FillAggregateCombo();
    FillTemperatureUnits();
    FillPressureUnits();
    FillPressureReference();
    FillDensityReference();
    FillDensityDisplay();
    FillViscosityUnits();
    FillFlowType();
    FillVolumeReference();
    // Here the aggregate and flow type combos are still unselected, so the flow list is filtered
    // with the letters "G" and "M".
    FillFlowUnits();
    // These calls only pick items. The flow and density lists follow the chosen aggregate and flow
    // type once OnAggregateChanged or OnFlowTypeChanged runs.
    SelectPressureReference(kGauge);
    SelectFlowType(kVolumeFlow);
    SelectVolumeReference(kNormal);
    SelectAggregate(AGGREGATE_LIQUID);
}

QString CUnitComboSet::ListedRevision()
{
    // Empty when the database is not open, which FollowInstalledUnits takes as a reason to keep
    // the lists.
    return g_substanceDb.IsOpen() ? g_substanceDb.GetRevision() : QString();
}

void CUnitComboSet::FollowInstalledUnits()
{
    FollowInstalledDatabases();
    const QString revision = ListedRevision();
    // A database that could not be opened anew, or whose revision could not be read, keeps the
    // lists shown; the run reports it.
    if (revision.isEmpty() || revision == QLatin1String("?") || revision == m_listedRevision)
        return;
    m_listedRevision = revision;
    // The refill clears every unit list, which drops user units and record items. Temperature,
    // pressure and viscosity then select their first row, density its default, and flow its
    // remembered id or a fallback. Only the user units are added again.
    FillTemperatureUnits();
    FillPressureUnits();
    FillViscosityUnits();
    FillDensityUnits();
    FillFlowUnits();
    AddUserUnitItems();
}

void CUnitComboSet::AddUserUnitItems()
{
    struct Target
    {
        CUnitComboBox* combo;
        QuantityKind kind;
        std::optional<PhysicalValue> remembered;
    };
    // With no flow type selected, the flow combo's kind below is mass flow, because 0 is not
    // kVolumeFlow.
    const int flowType = SelectedData(FlowTypeCombo);
    Target targets[] = {
        {TemperatureUnitCombo, QuantityKind::Temperature, {}},
        {PressureUnitCombo, QuantityKind::Pressure, {}},
        {DensityUnitCombo, QuantityKind::Density, {}},
        {ViscosityUnitCombo, QuantityKind::Viscosity, {}},
        {FlowUnitCombo, flowType == kVolumeFlow ? QuantityKind::VolumeFlow : QuantityKind::MassFlow, {}},
    };
    // Remembered before the user units go, so that a chosen user unit stays chosen.
    for (Target& target : targets) {
        // ItemUnit gives the carried unit for a user item and a bare table id otherwise.
        // SelectUnit later finds table units by id and user units by SameUserUnit.
        if (target.combo && target.combo->currentIndex() >= 0)
            target.remembered = ItemUnit(target.combo, target.combo->currentIndex());
    }
    RemoveUserUnitItems();
    for (int index = 0; index < g_userUnits.GetCount(); ++index) {
        const UserUnitEntry entry = g_userUnits.GetAt(index);
        // User units of the flow kind that does not match the selected flow type are not listed at
        // all.
        if (entry.Kind == QuantityKind::VolumeFlow && flowType != kVolumeFlow)
            continue;
        if (entry.Kind == QuantityKind::MassFlow && flowType != kMassFlow)
            continue;
        PhysicalValue unit;
        CopyFixedText(unit.UnitName, FixedTextBytes(entry.UnitName));
        unit.ConversionFactor = entry.ConversionFactor;
        unit.ConversionOffset = entry.ConversionOffset;
        unit.ConversionFlags = entry.ConversionFlags;
        for (const Target& target : targets) {
            if (target.combo && MatchesKind(target.kind, entry.Kind))
                AddUnitItem(target.combo, unit, kUserUnitItemData, false);
        }
    }
    for (const Target& target : targets) {
        // A remembered user unit that g_userUnits no longer defines is not found. Because its item
        // was removed, the combo then stays without a selection.
        if (target.combo && target.remembered)
            SelectUnit(target.combo, *target.remembered);
    }
}

bool CUnitComboSet::SelectUnit(CUnitComboBox* combo, const PhysicalValue& unit)
{
    if (!combo)
        return false;
    // A table id is matched by item data alone, so the first item with that id wins, even over a
    // record item carrying the same id.
    if (unit.UnitIndex > 0)
        return SelectData(combo, unit.UnitIndex) >= 0;
    // A unit with no id, name or conversion selects nothing and answers false.
    if (!HasUnit(unit))
        return false;
    for (int index = 0; index < combo->count(); ++index) {
        if (CarriesUnit(combo, index)) {
            const PhysicalValue listed = CarriedUnit(combo, index);
            // UnitIndex <= 0 limits the match to user units. A record item carrying a table unit
            // is only ever found by its id above.
            if (listed.UnitIndex <= 0 && SameUserUnit(listed, unit)) {
                combo->setCurrentIndex(index);
                return true;
            }
        }
    }
    return false;
}

// Each Select function picks the item with the given data and answers its index. It answers -1 and
// leaves the selection unchanged when the data is missing or the combo is null.
int CUnitComboSet::SelectAggregate(int data)
{
    return SelectData(AggregateCombo, data);
}
int CUnitComboSet::SelectTemperatureUnit(int data)
{
    return SelectData(TemperatureUnitCombo, data);
}
int CUnitComboSet::SelectPressureUnit(int data)
{
    return SelectData(PressureUnitCombo, data);
}
int CUnitComboSet::SelectPressureReference(int data)
{
    return SelectData(PressureReferenceCombo, data);
}
int CUnitComboSet::SelectDensityUnit(int data)
{
    return SelectData(DensityUnitCombo, data);
}
int CUnitComboSet::SelectDensityReference(int data)
{
    return SelectData(DensityReferenceCombo, data);
}
int CUnitComboSet::SelectDensityDisplay(int data)
{
    return SelectData(DensityDisplayCombo, data);
}
int CUnitComboSet::SelectViscosityUnit(int data)
{
    return SelectData(ViscosityUnitCombo, data);
}
int CUnitComboSet::SelectFlowUnit(int data)
{
    return SelectData(FlowUnitCombo, data);
}
int CUnitComboSet::SelectFlowType(int data)
{
    return SelectData(FlowTypeCombo, data);
}
int CUnitComboSet::SelectVolumeReference(int data)
{
    return SelectData(VolumeReferenceCombo, data);
}

bool CUnitComboSet::OnAggregateChanged(bool recompute)
{
    const int aggregate = SelectedAggregate();
    const int flowType = SelectedData(FlowTypeCombo);
    const bool liquid = aggregate & AGGREGATE_LIQUID;
    const bool gas = aggregate & AGGREGATE_GAS;
    // For a liquid, compressibility and both reference choices are hidden, the density display is
    // disabled, and both references are set to operating.
    if (liquid) {
        for (QWidget* widget :
             {static_cast<QWidget*>(CompressibilityEdit), static_cast<QWidget*>(CompressibilityNormText),
              static_cast<QWidget*>(CompressibilityLabel), static_cast<QWidget*>(DensityReferenceCombo),
              static_cast<QWidget*>(VolumeReferenceCombo), static_cast<QWidget*>(VolumeReferenceLabel)})
            SetVisible(widget, false);
        SetEnabled(DensityDisplayCombo, false);
        SelectDensityReference(kOperating);
        SelectVolumeReference(kOperating);
    }
    if (gas) {
        for (QWidget* widget :
             {static_cast<QWidget*>(CompressibilityEdit), static_cast<QWidget*>(CompressibilityNormText),
              static_cast<QWidget*>(CompressibilityLabel), static_cast<QWidget*>(DensityReferenceCombo)})
            SetVisible(widget, true);
        SetEnabled(DensityDisplayCombo, true);
        // For a gas, the volume reference is shown except for mass flow. With no flow type
        // selected (0) it is shown too.
        SetVisible(VolumeReferenceCombo, flowType != kMassFlow);
        SetVisible(VolumeReferenceLabel, flowType != kMassFlow);
        SelectDensityReference(kNormal);
        SelectVolumeReference(kNormal);
    }
    if (liquid || gas) {
        SelectDensityDisplay(kOperating);
        // Clearing the selection first makes FillFlowUnits remember nothing, so it picks the
        // fallback for the new aggregate.
        if (FlowUnitCombo)
            FlowUnitCombo->setCurrentIndex(-1);
        FillFlowUnits();
        FillDensityUnits();
        // Both refills above cleared their lists, so the user units are listed again.
        AddUserUnitItems();
    }
    if (aggregate & AGGREGATE_STANDARD) {
        const auto fill = [](QLineEdit* edit, double value) {
            if (edit) {
                // Shows the number with six decimals and disables the field, so a standard medium
                // cannot be edited.
                ShowFieldNumber(edit, value, FormatFixedForScreen(value, 6));
                edit->setEnabled(false);
            }
        };
        const auto choose = [](QComboBox* combo, int data) {
            if (combo) {
                SelectData(combo, data);
                combo->setEnabled(false);
            }
        };
        // The standard media of the order document, shown as they will be stored.
        const SubstanceData standard = COrderDocument::StandardSubstance(liquid);
        fill(TemperatureEdit, standard.Temperature.Value);
        choose(TemperatureUnitCombo, standard.Temperature.UnitIndex);
        fill(PressureEdit, standard.Pressure.Value);
        choose(PressureUnitCombo, standard.Pressure.UnitIndex);
        choose(PressureReferenceCombo, standard.PressureReference);
        fill(DensityEdit, standard.Density.Value);
        choose(DensityUnitCombo, standard.Density.UnitIndex);
        choose(DensityReferenceCombo, standard.DensityReference);
        fill(ViscosityEdit, standard.Viscosity.Value);
        choose(ViscosityUnitCombo, standard.Viscosity.UnitIndex);
        fill(CompressibilityEdit, standard.CompressibilityFactor);
        const bool german = DisplayLanguage() == QLatin1String("de");
        if (NameEdit) {
            NameEdit->setText(liquid ? (german ? QStringLiteral("Wasser") : QStringLiteral("Water"))
                                     : (german ? QStringLiteral("Luft") : QStringLiteral("Air")));
            NameEdit->setEnabled(false);
        }
        if (FormulaEdit) {
            FormulaEdit->setText(liquid ? QStringLiteral("H2O") : QString());
            FormulaEdit->setEnabled(false);
        }
        // Only where it can be typed into: a hidden field (the reference medium's, a page not
        // shown) would take the keys meant for the page shown next.
        if (MaxFlowEdit && MaxFlowEdit->isVisible())
            MaxFlowEdit->setFocus();
    } else if (AggregateCombo && AggregateCombo->isEnabled()) {
        // Leaving a standard medium re-enables every control, but only while the aggregate combo
        // is itself enabled. A page that has disabled its controls keeps them disabled.
        EnableControls(true);
    }
    if (recompute) {
        // The controls are read into Medium and Flow first, because ComputeNormValues works from
        // the records.
        ReadControls();
        ComputeNormValues();
    }
    // Answers false when the selection has neither the liquid nor the gas bit, for example with no
    // selection.
    return liquid || gas;
}

void CUnitComboSet::OnDensityReferenceChanged(bool recompute)
{
    // For a gas, the display shows the density that was not entered: an operating reference shows
    // the normal density, and a normal one shows the operating density. Liquids keep their display
    // choice.
    if (SelectedAggregate() & AGGREGATE_GAS)
        SelectDensityDisplay(SelectedData(DensityReferenceCombo) == kOperating ? kNormal : kOperating);
    if (recompute) {
        ReadControls();
        ComputeNormValues();
    }
}

void CUnitComboSet::OnDensityDisplayChanged()
{
    if (!DensityNormText)
        return;
    if (!HasText(DensityEdit)) {
        DensityNormText->setText(QString());
        return;
    }
    const bool operating = SelectedData(DensityDisplayCombo) == kOperating;
    // Shows the density from the last ComputeNormValues and does not compute it again.
    DensityNormText->setText(FormatDouble(operating ? OperatingDensity : NormalDensity));
}

void CUnitComboSet::OnFlowTypeChanged(bool recompute)
{
    // Only a gas volume flow shows the volume reference, set to operating; every other case
    // selects normal.
    const bool gasVolume = SelectedData(FlowTypeCombo) == kVolumeFlow && (SelectedAggregate() & AGGREGATE_GAS);
    SetVisible(VolumeReferenceLabel, gasVolume);
    SetVisible(VolumeReferenceCombo, gasVolume);
    SelectVolumeReference(gasVolume ? kOperating : kNormal);
    FillFlowUnits();
    AddUserUnitItems();
    if (recompute) {
        ReadControls();
        ComputeNormValues();
    }
}

// With no combo or no selection, S_OK is answered and the value's unit stays as the caller left
// it. ReadControls treats S_FALSE from ApplyUnit as an unknown unit and any other failure as a
// table that could not be opened.
HRESULT CUnitComboSet::ReadUnit(CUnitComboBox* combo, QuantityKind kind, PhysicalValue* value) const
{
    if (!combo || combo->currentIndex() < 0)
        return S_OK;
    const int index = combo->currentIndex();
    if (!CarriesUnit(combo, index))
        return g_substanceDb.ApplyUnit(kind, combo->ItemData(index), value);
    // The unit as the item carries it: a user-defined unit as it was listed, or the record's
    // own unit as the record came.
    const PhysicalValue unit = CarriedUnit(combo, index);
    CopyUnit(unit, value);
    return S_OK;
}

void CUnitComboSet::KeepUnit(CUnitComboBox* combo, const PhysicalValue& kept, PhysicalValue* value)
{
    CopyUnit(kept, value);
    // The list shows the unit the record keeps; choosing it again is no change of the user's.
    const QSignalBlocker blocker(combo);
    // A unit the list does not offer is added as a record item by WriteUnit; with no unit at all,
    // the list shows no selection.
    if (HasUnit(kept))
        WriteUnit(combo, kept);
    else
        combo->setCurrentIndex(-1);
}

void CUnitComboSet::ReadControls()
{
    // What the record holds before: a unit that cannot be read now stays as it was.
    const SubstanceData before = Medium;
    const FlowData flowBefore = Flow;
    const double concentration = Medium.Concentration;
    // The record is rebuilt from scratch, so anything without a control on the page reads as the
    // default. Concentration is carried over because no control here holds it.
    Medium = SubstanceData();
    Medium.Concentration = concentration;
    Flow = FlowData();

    if (NameEdit)
        SetFixedText(Medium.Name, NameEdit->text());
    if (FormulaEdit)
        SetFixedText(Medium.Formula, FormulaEdit->text());
    // An empty field reads as 0.
    Medium.Temperature.Value = ReadNumber(TemperatureEdit);
    Medium.Pressure.Value = ReadNumber(PressureEdit);
    Medium.Density.Value = ReadNumber(DensityEdit);
    Medium.Viscosity.Value = ReadNumber(ViscosityEdit);
    Flow.MaxFlow.Value = ReadNumber(MaxFlowEdit);
    Medium.CompressibilityFactor = ReadNumber(CompressibilityEdit);

    Medium.Aggregate = SelectedData(AggregateCombo);
    Medium.PressureReference = SelectedData(PressureReferenceCombo);
    Medium.DensityReference = SelectedData(DensityReferenceCombo);
    Flow.FlowType = SelectedData(FlowTypeCombo);
    Flow.VolumeReference = SelectedData(VolumeReferenceCombo);

    const struct
    {
        CUnitComboBox* combo;
        QuantityKind kind;
        PhysicalValue* value;
        const PhysicalValue& kept;
    } units[] = {
        {TemperatureUnitCombo, QuantityKind::Temperature, &Medium.Temperature, before.Temperature},
        {PressureUnitCombo, QuantityKind::Pressure, &Medium.Pressure, before.Pressure},
        {DensityUnitCombo, QuantityKind::Density, &Medium.Density, before.Density},
        {ViscosityUnitCombo, QuantityKind::Viscosity, &Medium.Viscosity, before.Viscosity},
        {FlowUnitCombo, Flow.MaxFlowKind(), &Flow.MaxFlow, flowBefore.MaxFlow},
    };
    HRESULT unread = S_OK;
    QuantityKind unreadKind = QuantityKind::Temperature;
    for (const auto& unit : units) {
        const HRESULT hr = ReadUnit(unit.combo, unit.kind, unit.value);
        if (hr == S_OK)
            continue;
        // Each unit that cannot be read keeps the record's previous unit. Only the first failure's
        // code and kind are reported, in one message for the whole record.
        KeepUnit(unit.combo, unit.kept, unit.value);
        if (unread == S_OK) {
            unread = hr;
            unreadKind = unit.kind;
        }
    }
    // Told once the whole record is read.
    if (unread == S_FALSE)
        GetNotifier().MessageBox(LoadResString(IDS_UNIT_NOT_FOUND), MessageCaption(Texts.product, Texts.error),
                                 MB_OK | MB_ICONSTOP);
    else if (unread != S_OK)
        GetNotifier().MessageBox(LoadResFilled(IDS_TABLE_NOT_OPENED, {CSubstanceDb::UnitTableTitle(unreadKind)}),
                                 MessageCaption(Texts.product, Texts.error), MB_OK | MB_ICONSTOP);
}

void CUnitComboSet::WriteValue(QLineEdit* edit, double value)
{
    // An empty field stays empty for a value of 0.
    if (edit && !(value == 0.0 && edit->text().isEmpty()))
        ShowFieldNumber(edit, value, FormatDouble(value));
}

void CUnitComboSet::WriteUnit(CUnitComboBox* combo, const PhysicalValue& value)
{
    // Stops once an existing item is selected, or when the value carries no unit to show.
    if (!combo || SelectUnit(combo, value) || !HasUnit(value))
        return;
    // A unit the list does not offer (a user unit no longer defined here, a table unit this
    // program does not list) is shown as the record holds it, for this record only: showing
    // and storing it again never changes the value's meaning.
    AddUnitItem(combo, value, value.UnitIndex > 0 ? value.UnitIndex : kUserUnitItemData, true);
    // The added item becomes the selection, so ReadUnit returns exactly this carried unit.
    combo->setCurrentIndex(combo->count() - 1);
}

void CUnitComboSet::WriteControls()
{
    // Copies first: the handlers below read the controls into the record.
    const SubstanceData medium = Medium;
    const FlowData flow = Flow;
    // Nothing of the record shown before stays: its own units go, and the lists that no
    // state refills start from their first unit again.
    RemoveRecordUnitItems();
    // The handlers below refill the density and flow lists. These three lists are not refilled, so
    // they are reset here.
    for (CUnitComboBox* combo : {TemperatureUnitCombo, PressureUnitCombo, ViscosityUnitCombo}) {
        if (combo)
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
    // The handlers run without recompute and may change the reference selections and refill lists.
    // Medium and Flow are then restored from the copies before the fields are written.
    SelectAggregate(medium.Aggregate);
    OnAggregateChanged(false);
    SelectFlowType(flow.FlowType);
    OnFlowTypeChanged(false);
    Medium = medium;
    Flow = flow;

    if (NameEdit)
        NameEdit->setText(GetFixedText(Medium.Name));
    if (FormulaEdit)
        FormulaEdit->setText(GetFixedText(Medium.Formula));
    // Always written, even for 0, unlike the fields written by WriteValue.
    if (CompressibilityEdit)
        ShowFieldNumber(CompressibilityEdit, Medium.CompressibilityFactor, FormatDouble(Medium.CompressibilityFactor));
    WriteValue(TemperatureEdit, Medium.Temperature.Value);
    WriteValue(PressureEdit, Medium.Pressure.Value);
    WriteValue(DensityEdit, Medium.Density.Value);
    WriteValue(ViscosityEdit, Medium.Viscosity.Value);
    WriteValue(MaxFlowEdit, Flow.MaxFlow.Value);

    // Units are written after the handlers refilled the lists, so a record item lands in the list
    // as it is now.
    WriteUnit(TemperatureUnitCombo, Medium.Temperature);
    WriteUnit(PressureUnitCombo, Medium.Pressure);
    WriteUnit(DensityUnitCombo, Medium.Density);
    WriteUnit(ViscosityUnitCombo, Medium.Viscosity);
    WriteUnit(FlowUnitCombo, Flow.MaxFlow);

    // Selected last, so the record's references override the ones the handlers chose.
    SelectPressureReference(Medium.PressureReference);
    SelectDensityReference(Medium.DensityReference);
    SelectVolumeReference(Flow.VolumeReference);
    ComputeNormValues();
}

void CUnitComboSet::SetNormText(QLabel* text, const QLineEdit* edit, double value)
{
    if (text)
        text->setText(HasText(edit) ? FormatDouble(value) : QString());
}

void CUnitComboSet::ComputeNormValues()
{
    const MediumDensities densities = ComputeMediumNormValues(Medium, Flow);
    NormalDensity = densities.normal;
    OperatingDensity = densities.operating;

    SetNormText(TemperatureNormText, TemperatureEdit, Medium.Temperature.NormValue);
    SetNormText(PressureNormText, PressureEdit, Medium.Pressure.NormValue);
    SetNormText(ViscosityNormText, ViscosityEdit, Medium.Viscosity.NormValue);
    SetNormText(FlowNormText, MaxFlowEdit, Flow.MaxFlow.NormValue);
    SetNormText(CompressibilityNormText, CompressibilityEdit, Medium.CompressibilityFactor);
    // Without a display combo, the normal density is shown.
    const bool operating = DensityDisplayCombo && SelectedData(DensityDisplayCombo) == kOperating;
    SetNormText(DensityNormText, DensityEdit, operating ? OperatingDensity : NormalDensity);
}

void CUnitComboSet::EnableControls(bool enable)
{
    for (QWidget* control : Controls())
        SetEnabled(control, enable);
}

void CUnitComboSet::ClearValues()
{
    // The cleared record gets a concentration of 100 weight percent and a compressibility factor
    // of 1. The combos keep their selections.
    Medium = SubstanceData();
    Medium.Concentration = 100.0;
    Medium.CompressibilityFactor = 1.0;
    Flow = FlowData();
    for (QLineEdit* edit :
         {NameEdit, FormulaEdit, TemperatureEdit, PressureEdit, DensityEdit, ViscosityEdit, MaxFlowEdit}) {
        if (edit)
            edit->clear();
    }
    // The factor is read back from its field with the rest; a previous substance's factor
    // left there would come back into the record.
    if (CompressibilityEdit)
        ShowFieldNumber(CompressibilityEdit, Medium.CompressibilityFactor, FormatDouble(Medium.CompressibilityFactor));
}
