/*
 * Builds and runs the substance page: the medium's state, name, formula, temperature, pressure,
 * density, viscosity and compressibility, and the flow type, volume reference and maximum flow,
 * each shown beside its standardised value. Values move from the controls into Medium and Flow
 * through ReadControls, and ComputeNormValues then fills the norm fields; nearly every user action
 * ends in that pair via Recompute. setData loads the first medium and flow of the order's current
 * calculation into the controls, and Leave, reached through WM_PAGE_GETDATA, stores them back and
 * checks them. The substance dialog can fill all medium fields at once.
 */
#include "PageSubstance.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "MediumCheck.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "NumericEdit.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "SubstanceDlg.h"
#include "UnitComboBox.h"

namespace {

enum : unsigned {
    IDS_PRODUCT = 130,
    IDS_MEDIUM_INCOMPLETE = 200,
    IDS_ATTENTION = 57362,
    IDS_ERROR = 57611,
    IDS_MEDIUM_GROUP = 61510,
    IDS_AGGREGATE = 61511,
    IDS_NAME = 61512,
    IDS_FORMULA = 61513,
    IDS_TEMPERATURE = 61514,
    IDS_PRESSURE = 61515,
    IDS_DENSITY = 61516,
    IDS_VISCOSITY = 61517,
    IDS_COMPRESSIBILITY = 61518,
    IDS_FLOW_GROUP = 61519,
    IDS_FLOW_TYPE = 61520,
    IDS_VOLUME_REFERENCE = 61521,
    IDS_MAX_FLOW = 61522,
    IDS_NORM_GROUP = 61523,
    IDS_COLUMN_DIMENSION = 61524,
    IDS_COLUMN_REFERENCE = 61525,
};

// Unit indexes selected for the density and viscosity texts that come back from the substance
// dialog, which carry no unit of their own.
constexpr int kDensityUnitKgPerCubicMetre = 29;
constexpr int kViscosityUnitMilliPascalSecond = 1;

// A framed, right-aligned read-only field for a standardised value, starting at the placeholder
// text until ComputeNormValues writes to it.
QLabel* NormText(QWidget* parent)
{
    auto* text = new QLabel(QStringLiteral("0,0"), parent);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFrameShape(QFrame::StyledPanel);
    text->setFrameShadow(QFrame::Sunken);
    text->setMinimumWidth(90);
    return text;
}

// A right-aligned numeric input, at least 90 pixels wide, used for every value the user types.
CNumericEdit* ValueEdit(QWidget* parent)
{
    auto* edit = new CNumericEdit(parent);
    edit->SetDecimalMode(true, true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(90);
    return edit;
}

// Message box title in the form "product: kind", for example the product name followed by ": " and
// the error caption.
QString Caption(unsigned kind)
{
    return LoadResString(IDS_PRODUCT) + QStringLiteral(": ") + LoadResString(kind);
}

} // namespace

CPageSubstance::CPageSubstance(QWidget* parent) : CDialogPage(IDD, parent)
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
    // The two "?" buttons open the substance dialog, searching by the text in the name or the
    // formula field.
    m_selectByName = new QPushButton(QStringLiteral("?"), mediumGroup);
    m_selectByFormula = new QPushButton(QStringLiteral("?"), mediumGroup);
    for (QPushButton* button : {m_selectByName, m_selectByFormula}) {
        // Wide enough for the "?" plus 24 pixels of padding; autoDefault is off so Enter in a
        // field does not press them.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("?")) + 24);
        button->setAutoDefault(false);
    }

    // Grid columns: 0 label, 1 value, 2 unit, 3 reference, 4 a gap of at least 16 pixels that also
    // holds the select buttons, 5 norm value, 6 norm unit.
    auto* medium = new QGridLayout(mediumGroup);
    medium->addWidget(new QLabel(LoadResString(IDS_AGGREGATE), mediumGroup), 0, 0);
    medium->addWidget(AggregateCombo, 0, 1, 1, 2);
    medium->addWidget(new QLabel(LoadResString(IDS_NAME), mediumGroup), 1, 0);
    medium->addWidget(NameEdit, 1, 1, 1, 3);
    medium->addWidget(m_selectByName, 1, 4);
    medium->addWidget(new QLabel(LoadResString(IDS_FORMULA), mediumGroup), 2, 0);
    medium->addWidget(FormulaEdit, 2, 1, 1, 3);
    medium->addWidget(m_selectByFormula, 2, 4);
    // Row 3 holds only the headings of the unit, reference and norm columns; the value rows start
    // below it.
    medium->addWidget(new QLabel(LoadResString(IDS_COLUMN_DIMENSION), mediumGroup), 3, 2);
    medium->addWidget(new QLabel(LoadResString(IDS_COLUMN_REFERENCE), mediumGroup), 3, 3);
    medium->addWidget(new QLabel(LoadResString(IDS_NORM_GROUP), mediumGroup), 3, 5, 1, 2);
    const struct
    {
        QWidget* label;
        QWidget* edit;
        QWidget* unit;
        QWidget* reference;
        QWidget* norm;
        QWidget* normUnit;
    } rows[] = {
        {new QLabel(LoadResString(IDS_TEMPERATURE), mediumGroup), TemperatureEdit, TemperatureUnitCombo, nullptr,
         TemperatureNormText, new QLabel(QStringLiteral(" K"), mediumGroup)},
        {new QLabel(LoadResString(IDS_PRESSURE), mediumGroup), PressureEdit, PressureUnitCombo, PressureReferenceCombo,
         PressureNormText, new QLabel(QStringLiteral(" bar abs."), mediumGroup)},
        {new QLabel(LoadResString(IDS_DENSITY), mediumGroup), DensityEdit, DensityUnitCombo, DensityReferenceCombo,
         DensityNormText, DensityDisplayCombo},
        {new QLabel(LoadResString(IDS_VISCOSITY), mediumGroup), ViscosityEdit, ViscosityUnitCombo, nullptr,
         ViscosityNormText, new QLabel(QStringLiteral(" mPa.s"), mediumGroup)},
        {CompressibilityLabel, CompressibilityEdit, nullptr, nullptr, CompressibilityNormText, nullptr},
    };
    // Rows 4 to 8 are temperature, pressure, density, viscosity and compressibility; a null member
    // leaves that cell empty, and density puts its display combo where the others have a fixed
    // norm unit label.
    int row = 4;
    for (const auto& line : rows) {
        medium->addWidget(line.label, row, 0);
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
    // Only the value column stretches, so the unit, reference and norm columns keep their natural
    // widths.
    medium->setColumnStretch(1, 1);
    medium->setColumnMinimumWidth(4, 16);

    auto* flowGroup = new QGroupBox(LoadResString(IDS_FLOW_GROUP), this);
    FlowTypeCombo = new QComboBox(flowGroup);
    FlowUnitCombo = new CUnitComboBox(flowGroup);
    MaxFlowEdit = ValueEdit(flowGroup);
    VolumeReferenceLabel = new QLabel(LoadResString(IDS_VOLUME_REFERENCE), flowGroup);
    VolumeReferenceCombo = new QComboBox(flowGroup);
    // The flow's norm value sits in its own group box to the right, spanning all three flow rows.
    m_flowNormGroup = new QGroupBox(LoadResString(IDS_NORM_GROUP), flowGroup);
    FlowNormText = NormText(m_flowNormGroup);
    m_flowNormUnit = new QLabel(QStringLiteral(" kg/h"), m_flowNormGroup);
    auto* normLayout = new QHBoxLayout(m_flowNormGroup);
    normLayout->addWidget(FlowNormText);
    normLayout->addWidget(m_flowNormUnit);
    auto* flow = new QGridLayout(flowGroup);
    flow->addWidget(new QLabel(LoadResString(IDS_FLOW_TYPE), flowGroup), 0, 0);
    flow->addWidget(FlowTypeCombo, 0, 1, 1, 2);
    flow->addWidget(VolumeReferenceLabel, 1, 0);
    flow->addWidget(VolumeReferenceCombo, 1, 1, 1, 2);
    flow->addWidget(new QLabel(LoadResString(IDS_MAX_FLOW), flowGroup), 2, 0);
    flow->addWidget(MaxFlowEdit, 2, 1);
    flow->addWidget(FlowUnitCombo, 2, 2);
    flow->addWidget(m_flowNormGroup, 0, 3, 3, 1);
    flow->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mediumGroup);
    layout->addWidget(flowGroup);
    layout->addStretch();

    // Each control gets its IDC number as object name, which is how Control(id) finds it again
    // through findChild.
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

    // Each unit combo is told which quantity it lists units for before the lists are filled.
    TemperatureUnitCombo->Kind = static_cast<int>(QuantityKind::Temperature);
    PressureUnitCombo->Kind = static_cast<int>(QuantityKind::Pressure);
    DensityUnitCombo->Kind = static_cast<int>(QuantityKind::Density);
    ViscosityUnitCombo->Kind = static_cast<int>(QuantityKind::Viscosity);
    FlowUnitCombo->Kind = static_cast<int>(QuantityKind::VolumeFlow);
    // Gauge pressure, volume flow, normal volume and a liquid, applied as a choice would be.
    FillLists();
    // Runs the same path as a user choice of the state, which clears the values and applies the
    // state.
    OnAggregateSelected();

    // Every choice of the state clears the values, also the same state again.
    connect(AggregateCombo, &QComboBox::activated, this, &CPageSubstance::OnAggregateSelected);
    // QComboBox::activated fires only on a user choice, not when the code sets an index, so the
    // Select calls in SelectSubstance trigger none of these handlers.
    for (QComboBox* combo : {static_cast<QComboBox*>(TemperatureUnitCombo), static_cast<QComboBox*>(PressureUnitCombo),
                             static_cast<QComboBox*>(DensityUnitCombo), PressureReferenceCombo, VolumeReferenceCombo,
                             static_cast<QComboBox*>(FlowUnitCombo), static_cast<QComboBox*>(ViscosityUnitCombo)})
        connect(combo, &QComboBox::activated, this, &CPageSubstance::Recompute);
    connect(DensityReferenceCombo, &QComboBox::activated, this, [this] { OnDensityReferenceChanged(true); });
    connect(DensityDisplayCombo, &QComboBox::activated, this, [this] { OnDensityDisplayChanged(); });
    connect(FlowTypeCombo, &QComboBox::activated, this, [this] { OnFlowTypeChanged(true); });
    connect(m_selectByName, &QPushButton::clicked, this, [this] { SelectSubstance(QStringLiteral("Medium")); });
    connect(m_selectByFormula, &QPushButton::clicked, this, [this] { SelectSubstance(QStringLiteral("Chem_Formel")); });
    // Filters every combo and line edit existing at this point, including the numeric edits, for
    // focus loss and the Down key; children created later are not filtered.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control))
            control->installEventFilter(this);
    }
}

CPageSubstance::~CPageSubstance() = default;

// Returns null when no child carries that id as its object name.
QWidget* CPageSubstance::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

bool CPageSubstance::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a value field updates the standardised values.
    if (event->type() == QEvent::FocusOut) {
        // Only the six value fields recompute on focus loss; the name and formula fields and the
        // combos do not.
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
        // Returning true consumes the key, so a closed combo does not step its selection; with the
        // popup open the key goes on to the base filter and the list.
        if (!combo || !combo->view()->isVisible()) {
            focusNextChild();
            return true;
        }
    }
    return CDialogPage::eventFilter(watched, event);
}

// Keeps Medium and Flow in step with the controls before the norm values are derived from them.
void CPageSubstance::Recompute()
{
    ReadControls();
    ComputeNormValues();
}

void CPageSubstance::OnAggregateSelected()
{
    // Values are cleared before the new state is applied, so a change of state never keeps numbers
    // entered for the old one.
    ClearValues();
    OnAggregateChanged(true);
}

LRESULT CPageSubstance::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog asks for the page's data with this message; wParam passes through to Leave
    // unchanged.
    if (message == WM_PAGE_GETDATA)
        return Leave(wParam);
    return CDialogPage::WindowProc(message, wParam, lParam);
}

LRESULT CPageSubstance::setData()
{
    ClearValues();
    EnableControls(true);
    // Shows the maximum flow and its norm group again, which other code may have hidden.
    for (QWidget* control : {static_cast<QWidget*>(MaxFlowEdit), static_cast<QWidget*>(m_flowNormGroup),
                             static_cast<QWidget*>(FlowNormText), static_cast<QWidget*>(m_flowNormUnit)})
        control->setVisible(true);
    // Without a current calculation the page shows whatever Medium and Flow already hold.
    if (const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation()) {
        Medium = calculation->Media[0];
        Flow = calculation->Flows[0];
    }
    // Writing and then reading back leaves Medium and Flow as the controls present them before the
    // norm values are computed.
    WriteControls();
    ReadControls();
    ComputeNormValues();
    return 0;
}

LRESULT CPageSubstance::Leave(WPARAM wParam)
{
    // Reads and computes first so the stored data matches what is on screen, even when no
    // calculation is open and nothing is stored.
    ReadControls();
    ComputeNormValues();
    CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    if (!calculation)
        return 0;
    // The data is stored before any check, so the calculation keeps the entries even when the
    // check below fails.
    CMediumCheck::Store(*calculation, Medium, Flow);
    if (wParam == kLeaveWithoutChecks)
        return 0;
    // A message is shown and 1 returned when data is missing or a value is out of range; 0 means
    // nothing was found to report.
    if (!CMediumCheck::IsComplete(Medium, Flow)) {
        GetNotifier().MessageBox(LoadResString(IDS_MEDIUM_INCOMPLETE), Caption(IDS_ERROR), MB_OK | MB_ICONERROR);
        return 1;
    }
    const QString problems = CMediumCheck::RangeProblems(Medium, DisplayLanguage());
    if (problems.isEmpty())
        return 0;
    GetNotifier().MessageBox(problems, Caption(IDS_ATTENTION), MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

void CPageSubstance::SelectSubstance(const QString& searchColumn)
{
    // Brings Medium up to date so the dialog starts from the temperature, pressure, reference and
    // concentration now entered.
    Recompute();
    const QString searchText = searchColumn == QLatin1String("Medium") ? NameEdit->text() : FormulaEdit->text();
    CSubstanceDlg dialog(this);
    // Any result other than 1 leaves every field as it was.
    if (dialog.Run(searchColumn, searchText, Medium.Aggregate, Medium.Temperature.Value, Medium.Temperature.UnitIndex,
                   Medium.Pressure.Value, Medium.Pressure.UnitIndex, Medium.PressureReference, Medium.Concentration) != 1)
        return;
    const CSubstanceSelection& result = dialog.Selection();
    NameEdit->setText(result.Name);
    FormulaEdit->setText(result.Formula);
    SelectAggregate(result.Aggregate);
    // Calls OnAggregateChanged directly instead of OnAggregateSelected, so ClearValues is not run;
    // the values are written after the state is applied.
    OnAggregateChanged(true);
    TemperatureEdit->setText(FormatDouble(result.Temperature));
    SelectTemperatureUnit(result.TemperatureUnitId);
    PressureEdit->setText(FormatDouble(result.Pressure));
    SelectPressureUnit(result.PressureUnitId);
    SelectPressureReference(result.PressureReference);
    ViscosityEdit->setText(result.ViscosityText);
    SelectViscosityUnit(kViscosityUnitMilliPascalSecond);
    DensityEdit->setText(result.DensityText);
    SelectDensityUnit(kDensityUnitKgPerCubicMetre);
    SelectDensityReference(kNormal);
    CompressibilityEdit->setText(result.CompressibilityText);
    // The fields were set in code, which fires no activated signal, so the values are read here
    // explicitly; the concentration comes straight from the result because no control on this page
    // holds it.
    ReadControls();
    Medium.Concentration = result.Concentration;
    ComputeNormValues();
}
