#pragma once
// The logic behind the medium controls of a substance page: binds up to 27 controls to
// one SubstanceData and one FlowData record, fills the unit lists from the substance
// database's unit-factor tables and the user-defined units, moves values between the
// record and the controls, and shows the standardised values (ComputeMediumNormValues).
// A page derives from it and binds its controls; every operation skips a control that is
// not bound (null). The set never touches the order document's data; the standard media
// come from the document's one table of them.

#include <QString>
#include <functional>
#include <vector>

#include "HResult.h"
#include "MediumNormValues.h"
#include "OrderRecords.h"
#include "ProgramTextIds.h"

class CUnitComboBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

class CUnitComboSet
{
public:
    CUnitComboSet() = default;
    virtual ~CUnitComboSet();
    CUnitComboSet(const CUnitComboSet&) = delete;
    CUnitComboSet& operator=(const CUnitComboSet&) = delete;

    // Bound controls, in binding order.
    QComboBox* AggregateCombo = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* FormulaEdit = nullptr;
    CUnitComboBox* TemperatureUnitCombo = nullptr;
    QLabel* TemperatureNormText = nullptr;
    QLineEdit* TemperatureEdit = nullptr;
    QComboBox* PressureReferenceCombo = nullptr;
    CUnitComboBox* PressureUnitCombo = nullptr;
    QLabel* PressureNormText = nullptr;
    QLineEdit* PressureEdit = nullptr;
    QComboBox* DensityDisplayCombo = nullptr; // which standardised density is shown
    QComboBox* DensityReferenceCombo = nullptr;
    CUnitComboBox* DensityUnitCombo = nullptr;
    QLabel* DensityNormText = nullptr;
    QLineEdit* DensityEdit = nullptr;
    CUnitComboBox* ViscosityUnitCombo = nullptr;
    QLabel* ViscosityNormText = nullptr;
    QLineEdit* ViscosityEdit = nullptr;
    QComboBox* FlowTypeCombo = nullptr;
    CUnitComboBox* FlowUnitCombo = nullptr;
    QLabel* FlowNormText = nullptr;
    QLineEdit* MaxFlowEdit = nullptr;
    QLabel* VolumeReferenceLabel = nullptr;
    QComboBox* VolumeReferenceCombo = nullptr;
    QLabel* CompressibilityLabel = nullptr;
    QLabel* CompressibilityNormText = nullptr;
    QLineEdit* CompressibilityEdit = nullptr;

    SubstanceData Medium;
    double NormalDensity = 0.0;    // kg/l at normal conditions
    double OperatingDensity = 0.0; // kg/l at operating conditions
    FlowData Flow;

    // String ids of the fixed lists' texts and the error caption: the program's own.
    ProgramTextIds Texts = GetProgramTextIds();

    // Item data of the fixed lists.
    static constexpr int kGauge = MediumReference::Gauge, kAbsolute = MediumReference::Absolute;
    static constexpr int kNormal = MediumReference::Normal, kOperating = MediumReference::Operating;
    static constexpr int kMassFlow = MediumReference::MassFlow, kVolumeFlow = MediumReference::VolumeFlow;
    // Item data of a user-defined unit: the top bit alone. Such an item carries the unit
    // itself (name, factor, offset, flags), so what it stands for never depends on the
    // registry it was listed from.
    static constexpr int kUserUnitItemData = static_cast<int>(0x80000000u);

    // The fixed lists (each emptied first, left without selection).
    void FillAggregateCombo();
    void FillPressureReference();
    void FillDensityReference();
    void FillDensityDisplay();
    void FillFlowType();
    void FillVolumeReference();
    // The unit lists from the unit-factor tables; false (message box, list as it was) when the
    // table cannot be read.
    bool FillTemperatureUnits();
    bool FillPressureUnits();
    bool FillViscosityUnits();
    // Units of the selected aggregate state; selects kg/l (27) for liquids, kg/m³ (29) for gases.
    bool FillDensityUnits();
    // Units of the aggregate state and flow type; keeps the selected unit when listed, else
    // selects 2 (liquid volume), 7 (gas volume) or 74 (mass), else the first.
    bool FillFlowUnits();
    // Every list in the order a medium page fills them, then gauge pressure, volume flow,
    // normal volume and a liquid selected (not applied: the page runs its aggregate step).
    void FillLists();
    // Before a page shows a record: the databases installed now (an update may have replaced
    // them), and the unit lists filled anew, with the user-defined units, when the substance
    // database's revision is no longer the one they were filled from.
    void FollowInstalledUnits();
    // Replaces the user-defined units in the five unit lists by those of g_userUnits
    // (volume-flow units only for volume flows, mass-flow units only for mass flows).
    void AddUserUnitItems();
    void RemoveUserUnitItems();
    // Selects the item naming the value's unit: a table unit by its id, a user-defined one by
    // its name, factor, offset and flags. False (selection unchanged) when none does.
    bool SelectUnit(CUnitComboBox* combo, const PhysicalValue& unit);

    // Select the first item with the item data; its index, or -1 (selection unchanged).
    int SelectAggregate(int data);
    int SelectTemperatureUnit(int data);
    int SelectPressureUnit(int data);
    int SelectPressureReference(int data);
    int SelectDensityUnit(int data);
    int SelectDensityReference(int data);
    int SelectDensityDisplay(int data);
    int SelectViscosityUnit(int data);
    int SelectFlowUnit(int data);
    int SelectFlowType(int data);
    int SelectVolumeReference(int data);

    // Change handlers; "recompute" means ReadControls followed by ComputeNormValues.
    // OnAggregateChanged answers whether the state is liquid or gas.
    bool OnAggregateChanged(bool recompute);
    void OnDensityReferenceChanged(bool recompute);
    void OnDensityDisplayChanged();
    void OnFlowTypeChanged(bool recompute);

    void ReadControls();
    void WriteControls();
    void ComputeNormValues();
    void EnableControls(bool enable);
    // Medium all zero but Concentration 100 and CompressibilityFactor 1, Flow all zero, the
    // value edits emptied and the factor's edit showing the factor 1.
    void ClearValues();
    // The item data of the chosen aggregate state.
    int SelectedAggregate() const;

private:
    bool FillUnits(CUnitComboBox* combo, QuantityKind kind);
    bool FillUnitsSelectFirst(CUnitComboBox* combo, QuantityKind kind);
    // The unit chosen in the list into the value: S_OK, S_FALSE when the database no longer
    // holds it, or the failure code of a read that failed (the value then as it was).
    HRESULT ReadUnit(CUnitComboBox* combo, QuantityKind kind, PhysicalValue* value) const;
    // The unit the record held before a read that could not read the one chosen: kept, and
    // shown in the list again.
    void KeepUnit(CUnitComboBox* combo, const PhysicalValue& kept, PhysicalValue* value);
    void WriteUnit(CUnitComboBox* combo, const PhysicalValue& value);
    // The unit of the shown record that its list does not offer leaves with the record.
    void RemoveRecordUnitItems();
    // The items of the unit lists that removed names, and a selection among them.
    void RemoveUnitItems(const std::function<bool(const QComboBox*, int)>& removed);
    void WriteValue(QLineEdit* edit, double value);
    void SetNormText(QLabel* text, const QLineEdit* edit, double value);
    std::vector<QWidget*> Controls() const;
    // The substance database's revision now; empty while it is closed.
    static QString ListedRevision();

    // The substance database's revision the unit lists were filled from.
    QString m_listedRevision;
};
