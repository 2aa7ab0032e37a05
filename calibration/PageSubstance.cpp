#include "PageSubstance.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CalibrationStringIds.h"
#include "FixedText.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "ReferenceFlow.h"
#include "ResourceStrings.h"
#include "SubstanceDlg.h"
#include "TraceLog.h"

namespace {

const char* MediumName(int medium)
{
    return medium == 0 ? "substance" : "reference";
}

// The same entry: number and unit; a unit of the substance database is known by its id, a
// user-defined one by its name and factors.
bool SameEntry(const PhysicalValue& a, const PhysicalValue& b)
{
    if (a.Value != b.Value || a.UnitIndex != b.UnitIndex)
        return false;
    if (a.UnitIndex > 0)
        return true;
    return FixedTextBytes(a.UnitName) == FixedTextBytes(b.UnitName) && a.ConversionFactor == b.ConversionFactor &&
           a.ConversionOffset == b.ConversionOffset && a.ConversionFlags == b.ConversionFlags;
}

bool SameEntries(const SubstanceData& medium, const FlowData& flow, const SubstanceData& storedMedium,
                 const FlowData& storedFlow)
{
    return FixedTextBytes(medium.Name) == FixedTextBytes(storedMedium.Name) &&
           FixedTextBytes(medium.Formula) == FixedTextBytes(storedMedium.Formula) &&
           medium.Concentration == storedMedium.Concentration && medium.Aggregate == storedMedium.Aggregate &&
           SameEntry(medium.Temperature, storedMedium.Temperature) &&
           SameEntry(medium.Pressure, storedMedium.Pressure) &&
           medium.PressureReference == storedMedium.PressureReference &&
           SameEntry(medium.Density, storedMedium.Density) &&
           medium.DensityReference == storedMedium.DensityReference &&
           SameEntry(medium.Viscosity, storedMedium.Viscosity) &&
           medium.CompressibilityFactor == storedMedium.CompressibilityFactor &&
           SameEntry(flow.MaxFlow, storedFlow.MaxFlow) && flow.FlowType == storedFlow.FlowType &&
           flow.VolumeReference == storedFlow.VolumeReference;
}

} // namespace

CPageSubstance::CPageSubstance(QWidget* parent) : CDocumentPage(IDD, DataScope::Conversion, parent)
{
    const CSubstanceControls::Layout layout{
        CSubstanceControls::ControlIds::Of<CPageSubstance>(),
        {IDS_MEDIUM_GROUP, IDS_AGGREGATE, IDS_SUBSTANCE_NAME, IDS_FORMULA, IDS_SUBSTANCE_TEMPERATURE,
         IDS_SUBSTANCE_PRESSURE, IDS_SUBSTANCE_DENSITY, IDS_SUBSTANCE_VISCOSITY, IDS_COMPRESSIBILITY, IDS_FLOW_GROUP,
         IDS_FLOW_TYPE, IDS_SUBSTANCE_MAX_FLOW, IDS_VOLUME_REFERENCE, IDS_NORM_GROUP, IDS_COLUMN_DIMENSION,
         IDS_COLUMN_REFERENCE},
    };
    m_controls = new CSubstanceControls(this, *this, layout);
    Medium.Aggregate = -1;
    OnAggregateSelected();
    connect(AggregateCombo, &QComboBox::activated, this, &CPageSubstance::OnAggregateSelected);
    connect(m_controls, &CSubstanceControls::SelectSubstanceClicked, this, &CPageSubstance::SelectSubstance);
}

CPageSubstance::~CPageSubstance() = default;

QWidget* CPageSubstance::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

bool CPageSubstance::HasCurrentConversion() const
{
    return g_orderDocument.GetCurrentCalculation() != nullptr;
}

void CPageSubstance::ResetDeviceFeatures()
{
    DeviceSelection& device = g_orderDocument.Device;
    int* const features[] = {&device.ConeSize,    &device.ConeId,         &device.FloatId,     &device.FloatMaterialId,
                             &device.IndicatorId, &device.OutputSignalId, &device.DeviceDataId};
    bool chosen = false;
    for (int* feature : features) {
        chosen = chosen || *feature > 0;
        *feature = 0;
    }
    // The device page offers other variants now: say why the device has to be chosen again.
    if (chosen)
        GetNotifier().MessageBox(LoadResString(IDS_DEVICE_RESET), MessageCaption(IDS_PRODUCT, IDS_INFORMATION),
                                 MB_OK | MB_ICONINFORMATION);
}

void CPageSubstance::OnAggregateSelected()
{
    const int selected = AggregateCombo->currentData().toInt();
    if (selected == Medium.Aggregate)
        return;
    const bool firstTime = Medium.Aggregate < 0;
    ClearValues();
    m_valuesRevision.clear();
    OnAggregateChanged(true);
    if (!firstTime)
        ResetDeviceFeatures();
}

void CPageSubstance::LoadFromDocument()
{
    FollowInstalledUnits();
    m_valuesRevision.clear();
    ClearValues();
    AddUserUnitItems();
    const int conversion = g_orderDocument.CurrentCalculation;
    OSR_TRACE("setData: calculation=%d substance=%s", conversion, MediumName(SelectedMedium));
    const bool valid = HasCurrentConversion() && (SelectedMedium == 0 || SelectedMedium == 1);
    EnableControls(valid);
    // Without a conversion there is no medium to search for nor a factor to preset.
    m_controls->SelectByName()->setEnabled(valid);
    m_controls->SelectByFormula()->setEnabled(valid);
    if (valid) {
        const bool operating = SelectedMedium == 0;
        for (QWidget* control :
             {static_cast<QWidget*>(MaxFlowEdit), static_cast<QWidget*>(m_controls->FlowNormGroup()),
              static_cast<QWidget*>(FlowNormText), static_cast<QWidget*>(m_controls->FlowNormUnit())})
            control->setVisible(operating);
        const CalculationRecord& record = g_orderDocument.Calculations[conversion];
        Medium = record.Media[SelectedMedium];
        Flow = MediumFlow(record, SelectedMedium);
    }
    LoadedMedium = SelectedMedium;
    WriteControls();
    ReadControls();
    ComputeNormValues();
}

LRESULT CPageSubstance::StoreToDocument()
{
    ReadControls();
    ComputeNormValues();
    const int conversion = g_orderDocument.CurrentCalculation;
    OSR_TRACE("getData: calculation=%d substance=%s", conversion, MediumName(LoadedMedium));
    if (!HasCurrentConversion() || (LoadedMedium != 0 && LoadedMedium != 1))
        return 0;
    // A value no medium can have stays on the page, where it is named: it would reach the
    // order, its files and the core as an endless number.
    if (!m_controls->CheckValues())
        return 1;
    CalculationRecord& record = g_orderDocument.Calculations[conversion];
    // The revision travels with the values the dialog gave: the run and the record name it.
    if (!m_valuesRevision.isEmpty())
        SetFixedText(record.SubstDbVersion, m_valuesRevision);
    // The page shows what the document holds: the medium stays as it came, with the factors
    // its units were stored with (the order file keeps six decimals of the substance
    // database's) and so with the standardised values it was calculated with.
    const FlowData stored = MediumFlow(record, LoadedMedium);
    // The reference's maximum flow is never typed: its hidden field holds a rounded copy.
    if (LoadedMedium == 1)
        Flow.MaxFlow.Value = stored.MaxFlow.Value;
    if (SameEntries(Medium, Flow, record.Media[LoadedMedium], stored))
        return 0;
    record.Media[LoadedMedium] = Medium;
    record.Flows[LoadedMedium] = Flow;
    // The reference's maximum flow follows the operating one in the reference's own unit, also
    // where that unit, its flow type or volume reference was just chosen.
    UpdateReferenceFlow(record);
    return 0;
}

void CPageSubstance::SelectSubstance(const QString& searchColumn)
{
    if (!HasCurrentConversion())
        return;
    CSubstanceDlg dialog(this);
    if (!m_controls->RunSubstanceDialog(dialog, searchColumn))
        return;
    m_valuesRevision = dialog.ValuesRevision();
    // A substance of the other aggregate state changes the device variants as choosing the
    // state does.
    if (m_controls->TakeOver(dialog.Selection()))
        ResetDeviceFeatures();
}
