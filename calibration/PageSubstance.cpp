#include "PageSubstance.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "FixedText.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "NumericEdit.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "SubstanceDlg.h"
#include "TraceLog.h"
#include "UnitComboBox.h"

namespace {

enum : unsigned {
    IDS_INFORMATION = 221,
    IDS_PRODUCT = 225,
    IDS_MEDIUM_GROUP = 61160,
    IDS_AGGREGATE = 61161,
    IDS_NAME = 61162,
    IDS_FORMULA = 61163,
    IDS_TEMPERATURE = 61164,
    IDS_PRESSURE = 61165,
    IDS_DENSITY = 61166,
    IDS_VISCOSITY = 61167,
    IDS_COMPRESSIBILITY = 61168,
    IDS_FLOW_GROUP = 61169,
    IDS_FLOW_TYPE = 61170,
    IDS_MAX_FLOW = 61171,
    IDS_VOLUME_REFERENCE = 61172,
    IDS_NORM_GROUP = 61173,
    IDS_COLUMN_DIMENSION = 61174,
    IDS_COLUMN_REFERENCE = 61175,
    IDS_DEVICE_RESET = 61176,
};

// Units of the standardised values ("kg/m³" for the density: the density display tells
// which one).
constexpr int kDensityUnitKgPerCubicMetre = 29;
constexpr int kViscosityUnitMilliPascalSecond = 1;

QLabel* NormText(QWidget* parent)
{
    auto* text = new QLabel(QStringLiteral("0,0"), parent);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFrameShape(QFrame::StyledPanel);
    text->setFrameShadow(QFrame::Sunken);
    text->setMinimumWidth(90);
    return text;
}

CNumericEdit* ValueEdit(QWidget* parent)
{
    auto* edit = new CNumericEdit(parent);
    edit->SetDecimalMode(true, true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(90);
    return edit;
}

const char* MediumName(int medium)
{
    return medium == 0 ? "substance" : "reference";
}

} // namespace

CPageSubstance::CPageSubstance(QWidget* parent) : CDocumentPage(IDD, DataScope::Conversion, parent)
{
    auto* mediumGroup = new QGroupBox(LoadResString(IDS_MEDIUM_GROUP), this);
    AggregateCombo = new QComboBox(mediumGroup);
    NameEdit = new QLineEdit(mediumGroup);
    FormulaEdit = new QLineEdit(mediumGroup);
    TemperatureUnitCombo = new CUnitComboBox(mediumGroup);
    TemperatureNormText = NormText(mediumGroup);
    TemperatureEdit = ValueEdit(mediumGroup);
    PressureReferenceCombo = new QComboBox(mediumGroup);
    PressureUnitCombo = new CUnitComboBox(mediumGroup);
    PressureNormText = NormText(mediumGroup);
    PressureEdit = ValueEdit(mediumGroup);
    DensityDisplayCombo = new QComboBox(mediumGroup);
    DensityReferenceCombo = new QComboBox(mediumGroup);
    DensityUnitCombo = new CUnitComboBox(mediumGroup);
    DensityNormText = NormText(mediumGroup);
    DensityEdit = ValueEdit(mediumGroup);
    ViscosityUnitCombo = new CUnitComboBox(mediumGroup);
    ViscosityNormText = NormText(mediumGroup);
    ViscosityEdit = ValueEdit(mediumGroup);
    CompressibilityLabel = new QLabel(LoadResString(IDS_COMPRESSIBILITY), mediumGroup);
    CompressibilityNormText = NormText(mediumGroup);
    CompressibilityEdit = ValueEdit(mediumGroup);
    m_selectByName = new QPushButton(QStringLiteral("?"), mediumGroup);
    m_selectByFormula = new QPushButton(QStringLiteral("?"), mediumGroup);
    for (QPushButton* button : {m_selectByName, m_selectByFormula})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("?")) + 24);

    auto* medium = new QGridLayout(mediumGroup);
    medium->addWidget(new QLabel(LoadResString(IDS_AGGREGATE), mediumGroup), 0, 0);
    medium->addWidget(AggregateCombo, 0, 1, 1, 2);
    medium->addWidget(new QLabel(LoadResString(IDS_NAME), mediumGroup), 1, 0);
    medium->addWidget(NameEdit, 1, 1, 1, 3);
    medium->addWidget(m_selectByName, 1, 4);
    medium->addWidget(new QLabel(LoadResString(IDS_FORMULA), mediumGroup), 2, 0);
    medium->addWidget(FormulaEdit, 2, 1, 1, 3);
    medium->addWidget(m_selectByFormula, 2, 4);
    medium->addWidget(new QLabel(LoadResString(IDS_COLUMN_DIMENSION), mediumGroup), 3, 2);
    medium->addWidget(new QLabel(LoadResString(IDS_COLUMN_REFERENCE), mediumGroup), 3, 3);
    const struct
    {
        unsigned label;
        QWidget* label_widget;
        QWidget* edit;
        QWidget* unit;
        QWidget* reference;
        QWidget* norm;
        QWidget* normUnit;
    } rows[] = {
        {IDS_TEMPERATURE, nullptr, TemperatureEdit, TemperatureUnitCombo, nullptr, TemperatureNormText,
         new QLabel(QStringLiteral(" K"), mediumGroup)},
        {IDS_PRESSURE, nullptr, PressureEdit, PressureUnitCombo, PressureReferenceCombo, PressureNormText,
         new QLabel(QStringLiteral(" bar abs."), mediumGroup)},
        {IDS_DENSITY, nullptr, DensityEdit, DensityUnitCombo, DensityReferenceCombo, DensityNormText, DensityDisplayCombo},
        {IDS_VISCOSITY, nullptr, ViscosityEdit, ViscosityUnitCombo, nullptr, ViscosityNormText,
         new QLabel(QStringLiteral(" mPa.s"), mediumGroup)},
        {0, CompressibilityLabel, CompressibilityEdit, nullptr, nullptr, CompressibilityNormText, nullptr},
    };
    int row = 4;
    for (const auto& line : rows) {
        medium->addWidget(line.label_widget ? line.label_widget : new QLabel(LoadResString(line.label), mediumGroup), row, 0);
        medium->addWidget(line.edit, row, 1);
        if (line.unit)
            medium->addWidget(line.unit, row, 2);
        if (line.reference)
            medium->addWidget(line.reference, row, 3);
        medium->addWidget(line.norm, row, 5);
        if (line.normUnit)
            medium->addWidget(line.normUnit, row, 6);
        ++row;
    }
    medium->setColumnStretch(1, 1);
    medium->setColumnMinimumWidth(4, 16);

    auto* flowGroup = new QGroupBox(LoadResString(IDS_FLOW_GROUP), this);
    FlowTypeCombo = new QComboBox(flowGroup);
    FlowUnitCombo = new CUnitComboBox(flowGroup);
    MaxFlowEdit = ValueEdit(flowGroup);
    VolumeReferenceLabel = new QLabel(LoadResString(IDS_VOLUME_REFERENCE), flowGroup);
    VolumeReferenceCombo = new QComboBox(flowGroup);
    m_flowNormGroup = new QGroupBox(LoadResString(IDS_NORM_GROUP), flowGroup);
    FlowNormText = NormText(m_flowNormGroup);
    m_flowNormUnit = new QLabel(QStringLiteral(" kg/h"), m_flowNormGroup);
    auto* normLayout = new QHBoxLayout(m_flowNormGroup);
    normLayout->addWidget(FlowNormText);
    normLayout->addWidget(m_flowNormUnit);
    auto* flow = new QGridLayout(flowGroup);
    flow->addWidget(new QLabel(LoadResString(IDS_FLOW_TYPE), flowGroup), 0, 0);
    flow->addWidget(FlowTypeCombo, 0, 1, 1, 2);
    flow->addWidget(new QLabel(LoadResString(IDS_MAX_FLOW), flowGroup), 1, 0);
    flow->addWidget(MaxFlowEdit, 1, 1);
    flow->addWidget(FlowUnitCombo, 1, 2);
    flow->addWidget(VolumeReferenceLabel, 2, 0);
    flow->addWidget(VolumeReferenceCombo, 2, 1, 1, 2);
    flow->addWidget(m_flowNormGroup, 0, 3, 3, 1);
    flow->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mediumGroup);
    layout->addWidget(flowGroup);
    layout->addStretch();

    const std::pair<int, QWidget*> ids[] = {
        {IDC_AGGREGATE, AggregateCombo}, {IDC_NAME, NameEdit}, {IDC_FORMULA, FormulaEdit},
        {IDC_TEMPERATURE, TemperatureEdit}, {IDC_TEMPERATURE_UNIT, TemperatureUnitCombo},
        {IDC_PRESSURE, PressureEdit}, {IDC_PRESSURE_UNIT, PressureUnitCombo}, {IDC_DENSITY, DensityEdit},
        {IDC_DENSITY_UNIT, DensityUnitCombo}, {IDC_COMPRESSIBILITY, CompressibilityEdit},
        {IDC_DENSITY_REFERENCE, DensityReferenceCombo}, {IDC_PRESSURE_REFERENCE, PressureReferenceCombo},
        {IDC_SELECT_BY_NAME, m_selectByName}, {IDC_SELECT_BY_FORMULA, m_selectByFormula},
        {IDC_FLOW_TYPE, FlowTypeCombo}, {IDC_VOLUME_REFERENCE, VolumeReferenceCombo}, {IDC_MAX_FLOW, MaxFlowEdit},
        {IDC_FLOW_UNIT, FlowUnitCombo}, {IDC_TEMPERATURE_NORM, TemperatureNormText},
        {IDC_PRESSURE_NORM, PressureNormText}, {IDC_DENSITY_NORM, DensityNormText},
        {IDC_COMPRESSIBILITY_NORM, CompressibilityNormText}, {IDC_FLOW_NORM, FlowNormText},
        {IDC_VOLUME_REFERENCE_LABEL, VolumeReferenceLabel}, {IDC_COMPRESSIBILITY_LABEL, CompressibilityLabel},
        {IDC_DENSITY_DISPLAY, DensityDisplayCombo}, {IDC_VISCOSITY, ViscosityEdit},
        {IDC_VISCOSITY_UNIT, ViscosityUnitCombo}, {IDC_VISCOSITY_NORM, ViscosityNormText},
        {IDC_FLOW_NORM_GROUP, m_flowNormGroup}, {IDC_FLOW_NORM_UNIT, m_flowNormUnit},
    };
    for (const auto& [id, widget] : ids)
        widget->setObjectName(QString::number(id));

    // Tab goes through the fields as they stand: row by row, each value before its unit
    // and reference, then the flow.
    QWidget* const tabOrder[] = {
        AggregateCombo, NameEdit, m_selectByName, FormulaEdit, m_selectByFormula,
        TemperatureEdit, TemperatureUnitCombo,
        PressureEdit, PressureUnitCombo, PressureReferenceCombo,
        DensityEdit, DensityUnitCombo, DensityReferenceCombo, DensityDisplayCombo,
        ViscosityEdit, ViscosityUnitCombo, CompressibilityEdit,
        FlowTypeCombo, MaxFlowEdit, FlowUnitCombo, VolumeReferenceCombo,
    };
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The lists, in the order the set fills them.
    TemperatureUnitCombo->Kind = static_cast<int>(QuantityKind::Temperature);
    PressureUnitCombo->Kind = static_cast<int>(QuantityKind::Pressure);
    DensityUnitCombo->Kind = static_cast<int>(QuantityKind::Density);
    ViscosityUnitCombo->Kind = static_cast<int>(QuantityKind::Viscosity);
    FlowUnitCombo->Kind = static_cast<int>(QuantityKind::VolumeFlow);
    FillLists();
    Medium.Aggregate = -1;
    OnAggregateSelected();

    connect(AggregateCombo, &QComboBox::activated, this, &CPageSubstance::OnAggregateSelected);
    for (QComboBox* combo : {static_cast<QComboBox*>(TemperatureUnitCombo), static_cast<QComboBox*>(PressureUnitCombo),
                             static_cast<QComboBox*>(DensityUnitCombo), PressureReferenceCombo, VolumeReferenceCombo,
                             static_cast<QComboBox*>(FlowUnitCombo), static_cast<QComboBox*>(ViscosityUnitCombo)})
        connect(combo, &QComboBox::activated, this, &CPageSubstance::Recompute);
    connect(DensityReferenceCombo, &QComboBox::activated, this, [this] { OnDensityReferenceChanged(true); });
    connect(DensityDisplayCombo, &QComboBox::activated, this, [this] { OnDensityDisplayChanged(); });
    connect(FlowTypeCombo, &QComboBox::activated, this, [this] { OnFlowTypeChanged(true); });
    connect(m_selectByName, &QPushButton::clicked, this, [this] { SelectSubstance(QStringLiteral("Medium")); });
    connect(m_selectByFormula, &QPushButton::clicked, this, [this] { SelectSubstance(QStringLiteral("Chem_Formel")); });
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control))
            control->installEventFilter(this);
    }
}

CPageSubstance::~CPageSubstance() = default;

QWidget* CPageSubstance::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

bool CPageSubstance::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a value field updates the standardised values.
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit* edit : {TemperatureEdit, PressureEdit, DensityEdit, CompressibilityEdit, MaxFlowEdit, ViscosityEdit}) {
            if (watched == edit)
                Recompute();
        }
    }
    // The Down arrow moves on like Tab, also in a closed list (whose selection stays); an
    // open list keeps it for itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo || !combo->view()->isVisible()) {
            focusNextChild();
            return true;
        }
    }
    return CDocumentPage::eventFilter(watched, event);
}

bool CPageSubstance::HasCurrentConversion() const
{
    return g_orderDocument.GetCurrentCalculation() != nullptr;
}

void CPageSubstance::Recompute()
{
    ReadControls();
    ComputeNormValues();
}

void CPageSubstance::ResetDeviceFeatures()
{
    DeviceSelection& device = g_orderDocument.Device;
    int* const features[] = {&device.ConeSize,        &device.ConeId,         &device.FloatId,     &device.FloatMaterialId,
                             &device.IndicatorId,     &device.OutputSignalId, &device.DeviceDataId};
    bool chosen = false;
    for (int* feature : features) {
        chosen = chosen || *feature > 0;
        *feature = 0;
    }
    // The device page offers other variants now: say why the device has to be chosen again.
    if (chosen)
        GetNotifier().MessageBox(LoadResString(IDS_DEVICE_RESET),
                                 LoadResString(IDS_PRODUCT) + QStringLiteral(": ") + LoadResString(IDS_INFORMATION),
                                 MB_OK | MB_ICONINFORMATION);
}

void CPageSubstance::OnAggregateSelected()
{
    const int selected = AggregateCombo->currentData().toInt();
    if (selected == Medium.Aggregate)
        return;
    const bool firstTime = Medium.Aggregate < 0;
    ClearValues();
    OnAggregateChanged(true);
    if (!firstTime)
        ResetDeviceFeatures();
}

void CPageSubstance::LoadFromDocument()
{
    ClearValues();
    AddUserUnitItems();
    const int conversion = g_orderDocument.CurrentCalculation;
    OSR_TRACE("setData: calculation=%d substance=%s", conversion, MediumName(SelectedMedium));
    const bool valid = HasCurrentConversion() && (SelectedMedium == 0 || SelectedMedium == 1);
    EnableControls(valid);
    // Without a conversion there is no medium to search for nor a factor to preset.
    m_selectByName->setEnabled(valid);
    m_selectByFormula->setEnabled(valid);
    if (valid) {
        const bool operating = SelectedMedium == 0;
        for (QWidget* control : {static_cast<QWidget*>(MaxFlowEdit), static_cast<QWidget*>(m_flowNormGroup),
                                 static_cast<QWidget*>(FlowNormText), static_cast<QWidget*>(m_flowNormUnit)})
            control->setVisible(operating);
        const CalculationRecord& record = g_orderDocument.Calculations[conversion];
        Medium = record.Media[SelectedMedium];
        Flow = record.Flows[SelectedMedium];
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
    CalculationRecord& record = g_orderDocument.Calculations[conversion];
    record.Media[LoadedMedium] = Medium;
    record.Flows[LoadedMedium] = Flow;
    if (LoadedMedium == 0)
        record.Flows[1].MaxFlow.Value = Flow.MaxFlow.Value;
    return 0;
}

void CPageSubstance::SelectSubstance(const QString& searchColumn)
{
    if (!HasCurrentConversion())
        return;
    // What the dialog starts from is what the page shows, also when no field was left yet.
    Recompute();
    const QString searchText = searchColumn == QLatin1String("Medium") ? NameEdit->text() : FormulaEdit->text();
    CSubstanceDlg dialog(this);
    if (dialog.Run(searchColumn, searchText, Medium.Aggregate, Medium.Temperature.Value, Medium.Temperature.UnitIndex,
                   Medium.Pressure.Value, Medium.Pressure.UnitIndex, Medium.PressureReference, Medium.Concentration) != 1)
        return;
    const CSubstanceSelection& result = dialog.Selection();
    NameEdit->setText(result.Name);
    FormulaEdit->setText(result.Formula);
    const bool stateChanged = (result.Aggregate & 3) != (Medium.Aggregate & 3);
    const int flowUnit = FlowUnitCombo->currentIndex() >= 0 ? FlowUnitCombo->ItemData(FlowUnitCombo->currentIndex()) : 0;
    const PhysicalValue maxFlow = Flow.MaxFlow;
    const int volumeReference = Flow.VolumeReference;
    SelectAggregate(result.Aggregate);
    OnAggregateChanged(true);
    // The state's lists are filled anew; the maximum flow keeps its meaning: in its own unit
    // where the new list offers it (always for the same state), else converted into the unit
    // the list chose, and for the same state at the same volume reference.
    if (!stateChanged)
        SelectVolumeReference(volumeReference);
    if (flowUnit == 0 || SelectFlowUnit(flowUnit) < 0) {
        ReadControls();
        if (maxFlow.Value != 0.0 && maxFlow.ConversionFactor != 0.0)
            MaxFlowEdit->setText(FormatDouble(maxFlow.ValueInUnitOf(Flow.MaxFlow)));
    }
    TemperatureEdit->setText(FormatDouble(result.Temperature));
    SelectTemperatureUnit(result.TemperatureUnitId);
    PressureEdit->setText(FormatDouble(result.Pressure));
    SelectPressureUnit(result.PressureUnitId);
    SelectPressureReference(result.PressureReference);
    ViscosityEdit->setText(result.ViscosityText);
    SelectViscosityUnit(kViscosityUnitMilliPascalSecond);
    DensityEdit->setText(result.DensityText);
    SelectDensityUnit(kDensityUnitKgPerCubicMetre);
    // The dialog gives a gas's density at the temperature and pressure entered, so at
    // operating conditions; a liquid has one density for both.
    SelectDensityReference((result.Aggregate & AGGREGATE_GAS) ? kOperating : kNormal);
    OnDensityReferenceChanged(false);
    CompressibilityEdit->setText(result.CompressibilityText);
    ReadControls();
    Medium.Concentration = result.Concentration;
    ComputeNormValues();
    // A substance of the other aggregate state changes the device variants as choosing the
    // state does.
    if (stateChanged)
        ResetDeviceFeatures();
}
