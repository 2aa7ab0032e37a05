/*
 * Builds the medium and flow groups of a substance page into a CUnitComboSet, which holds the data
 * (Medium, Flow, densities) and fills the unit lists. The controls object wires the widgets to the
 * set: it names each widget by its control id, sets the tab order, and re-reads the controls and
 * recomputes the standardised values on unit changes and when a value field loses focus.
 * RunSubstanceDialog starts the substance dialog from what the page currently shows. TakeOver
 * writes the chosen substance back and keeps the meaning of the maximum flow when the flow unit
 * list changes. CheckValues recomputes first and then names the field that ImpossibleMediumValue
 * reports.
 */
#include "SubstanceControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "CommonFilesStringIds.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFields.h"
#include "NumberFormatting.h"
#include "NumericEdit.h"
#include "OrderTextLimit.h"
#include "ResourceStrings.h"
#include "SubstanceDlg.h"
#include "SubstanceSelection.h"
#include "UnitComboBox.h"
#include "UnitComboSet.h"

namespace {

// The units the substance dialog gives the viscosity and the density in.
constexpr int kViscosityUnitMilliPascalSecond = 1;
constexpr int kDensityUnitKgPerCubicMetre = 29;

QLabel* NormText(QWidget* parent)
{
    // Display of a standardised value. It shows "0,0" until the set computes values, right-aligned
    // in a sunken frame.
    auto* text = new QLabel(QStringLiteral("0,0"), parent);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFrameShape(QFrame::StyledPanel);
    text->setFrameShadow(QFrame::Sunken);
    text->setMinimumWidth(90);
    return text;
}

CNumericEdit* ValueEdit(QWidget* parent)
{
    // Right-aligned numeric edit. It has the same minimum width as the norm displays, so the value
    // and norm columns line up.
    auto* edit = new CNumericEdit(parent);
    edit->SetDecimalMode(true, true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(90);
    return edit;
}

} // namespace

// The set receives raw pointers to the widgets created here; they belong to their group boxes and
// so to the page. The set is kept by reference, and the connected lambdas capture it by reference
// too, so it must outlive this object.
CSubstanceControls::CSubstanceControls(QWidget* page, CUnitComboSet& set, const Layout& layout)
    : QObject(page), m_set(set), m_texts(layout.texts)
{
    const TextIds& texts = layout.texts;
    auto* mediumGroup = new QGroupBox(LoadResString(texts.mediumGroup), page);
    set.AggregateCombo = new QComboBox(mediumGroup);
    set.NameEdit = new QLineEdit(mediumGroup);
    set.FormulaEdit = new QLineEdit(mediumGroup);
    LimitToOrderText(set.NameEdit, &SubstanceData::Name, CFieldTextValidator::LabelText(texts.name));
    LimitToOrderText(set.FormulaEdit, &SubstanceData::Formula, CFieldTextValidator::LabelText(texts.formula));
    set.TemperatureUnitCombo = new CUnitComboBox(mediumGroup);
    set.TemperatureNormText = NormText(mediumGroup);
    set.TemperatureEdit = ValueEdit(mediumGroup);
    set.PressureReferenceCombo = new QComboBox(mediumGroup);
    set.PressureUnitCombo = new CUnitComboBox(mediumGroup);
    set.PressureNormText = NormText(mediumGroup);
    set.PressureEdit = ValueEdit(mediumGroup);
    set.DensityDisplayCombo = new QComboBox(mediumGroup);
    set.DensityReferenceCombo = new QComboBox(mediumGroup);
    set.DensityUnitCombo = new CUnitComboBox(mediumGroup);
    set.DensityNormText = NormText(mediumGroup);
    set.DensityEdit = ValueEdit(mediumGroup);
    set.ViscosityUnitCombo = new CUnitComboBox(mediumGroup);
    set.ViscosityNormText = NormText(mediumGroup);
    set.ViscosityEdit = ValueEdit(mediumGroup);
    set.CompressibilityLabel = new QLabel(LoadResString(texts.compressibility), mediumGroup);
    set.CompressibilityNormText = NormText(mediumGroup);
    set.CompressibilityEdit = ValueEdit(mediumGroup);
    m_selectByName = new QPushButton(QStringLiteral("?"), mediumGroup);
    m_selectByFormula = new QPushButton(QStringLiteral("?"), mediumGroup);
    // The two "?" buttons are sized to the glyph plus padding. They are not auto-default, so
    // pressing Return in a field of a dialog does not trigger them.
    for (QPushButton* button : {m_selectByName, m_selectByFormula}) {
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("?")) + 24);
        button->setAutoDefault(false);
    }

    // Grid columns: 0 label, 1 value (the only one that stretches), 2 unit, 3 reference, 4 the "?"
    // buttons with a minimum width, 5 norm value, 6 norm unit.
    auto* medium = new QGridLayout(mediumGroup);
    medium->addWidget(new QLabel(LoadResString(texts.aggregate), mediumGroup), 0, 0);
    medium->addWidget(set.AggregateCombo, 0, 1, 1, 2);
    medium->addWidget(new QLabel(LoadResString(texts.name), mediumGroup), 1, 0);
    medium->addWidget(set.NameEdit, 1, 1, 1, 3);
    medium->addWidget(m_selectByName, 1, 4);
    medium->addWidget(new QLabel(LoadResString(texts.formula), mediumGroup), 2, 0);
    medium->addWidget(set.FormulaEdit, 2, 1, 1, 3);
    medium->addWidget(m_selectByFormula, 2, 4);
    medium->addWidget(new QLabel(LoadResString(texts.columnDimension), mediumGroup), 3, 2);
    medium->addWidget(new QLabel(LoadResString(texts.columnReference), mediumGroup), 3, 3);
    if (layout.normHeading)
        medium->addWidget(new QLabel(LoadResString(texts.normGroup), mediumGroup), 3, 5, 1, 2);
    // A null cell leaves its grid cell empty. The density row puts its display combo where the
    // other rows show a fixed norm unit, and compressibility has neither a unit, a reference nor a
    // norm unit.
    const struct
    {
        QWidget* label;
        QWidget* edit;
        QWidget* unit;
        QWidget* reference;
        QWidget* norm;
        QWidget* normUnit;
    } rows[] = {
        {new QLabel(LoadResString(texts.temperature), mediumGroup), set.TemperatureEdit, set.TemperatureUnitCombo,
         nullptr, set.TemperatureNormText, new QLabel(QStringLiteral(" K"), mediumGroup)},
        {new QLabel(LoadResString(texts.pressure), mediumGroup), set.PressureEdit, set.PressureUnitCombo,
         set.PressureReferenceCombo, set.PressureNormText, new QLabel(QStringLiteral(" bar abs."), mediumGroup)},
        {new QLabel(LoadResString(texts.density), mediumGroup), set.DensityEdit, set.DensityUnitCombo,
         set.DensityReferenceCombo, set.DensityNormText, set.DensityDisplayCombo},
        {new QLabel(LoadResString(texts.viscosity), mediumGroup), set.ViscosityEdit, set.ViscosityUnitCombo, nullptr,
         set.ViscosityNormText, new QLabel(QStringLiteral(" mPa.s"), mediumGroup)},
        {set.CompressibilityLabel, set.CompressibilityEdit, nullptr, nullptr, set.CompressibilityNormText, nullptr},
    };
    // Value rows start at 4, below the column headings on row 3.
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
    medium->setColumnStretch(1, 1);
    medium->setColumnMinimumWidth(4, 16);

    auto* flowGroup = new QGroupBox(LoadResString(texts.flowGroup), page);
    set.FlowTypeCombo = new QComboBox(flowGroup);
    set.FlowUnitCombo = new CUnitComboBox(flowGroup);
    set.MaxFlowEdit = ValueEdit(flowGroup);
    set.VolumeReferenceLabel = new QLabel(LoadResString(texts.volumeReference), flowGroup);
    set.VolumeReferenceCombo = new QComboBox(flowGroup);
    // The flow's norm value sits in its own group box, which spans rows 0 to 2 of column 3 of the
    // flow grid.
    m_flowNormGroup = new QGroupBox(LoadResString(texts.normGroup), flowGroup);
    set.FlowNormText = NormText(m_flowNormGroup);
    m_flowNormUnit = new QLabel(QStringLiteral(" kg/h"), m_flowNormGroup);
    auto* normLayout = new QHBoxLayout(m_flowNormGroup);
    normLayout->addWidget(set.FlowNormText);
    normLayout->addWidget(m_flowNormUnit);
    auto* flow = new QGridLayout(flowGroup);
    flow->addWidget(new QLabel(LoadResString(texts.flowType), flowGroup), 0, 0);
    flow->addWidget(set.FlowTypeCombo, 0, 1, 1, 2);
    // With volumeReferenceFirst, the maximum flow and volume reference rows trade places (rows 2
    // and 1 instead of 1 and 2).
    const int maxFlowRow = layout.volumeReferenceFirst ? 2 : 1;
    const int volumeReferenceRow = layout.volumeReferenceFirst ? 1 : 2;
    flow->addWidget(new QLabel(LoadResString(texts.maxFlow), flowGroup), maxFlowRow, 0);
    flow->addWidget(set.MaxFlowEdit, maxFlowRow, 1);
    flow->addWidget(set.FlowUnitCombo, maxFlowRow, 2);
    flow->addWidget(set.VolumeReferenceLabel, volumeReferenceRow, 0);
    flow->addWidget(set.VolumeReferenceCombo, volumeReferenceRow, 1, 1, 2);
    flow->addWidget(m_flowNormGroup, 0, 3, 3, 1);
    flow->setColumnStretch(1, 1);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(mediumGroup);
    pageLayout->addWidget(flowGroup);
    pageLayout->addStretch();

    const ControlIds& ids = layout.ids;
    const std::pair<int, QWidget*> names[] = {
        {ids.aggregate, set.AggregateCombo},
        {ids.name, set.NameEdit},
        {ids.formula, set.FormulaEdit},
        {ids.temperature, set.TemperatureEdit},
        {ids.temperatureUnit, set.TemperatureUnitCombo},
        {ids.pressure, set.PressureEdit},
        {ids.pressureUnit, set.PressureUnitCombo},
        {ids.density, set.DensityEdit},
        {ids.densityUnit, set.DensityUnitCombo},
        {ids.compressibility, set.CompressibilityEdit},
        {ids.densityReference, set.DensityReferenceCombo},
        {ids.pressureReference, set.PressureReferenceCombo},
        {ids.selectByName, m_selectByName},
        {ids.selectByFormula, m_selectByFormula},
        {ids.flowType, set.FlowTypeCombo},
        {ids.volumeReference, set.VolumeReferenceCombo},
        {ids.maxFlow, set.MaxFlowEdit},
        {ids.flowUnit, set.FlowUnitCombo},
        {ids.temperatureNorm, set.TemperatureNormText},
        {ids.pressureNorm, set.PressureNormText},
        {ids.densityNorm, set.DensityNormText},
        {ids.compressibilityNorm, set.CompressibilityNormText},
        {ids.flowNorm, set.FlowNormText},
        {ids.volumeReferenceLabel, set.VolumeReferenceLabel},
        {ids.compressibilityLabel, set.CompressibilityLabel},
        {ids.densityDisplay, set.DensityDisplayCombo},
        {ids.viscosity, set.ViscosityEdit},
        {ids.viscosityUnit, set.ViscosityUnitCombo},
        {ids.viscosityNorm, set.ViscosityNormText},
        {ids.flowNormGroup, m_flowNormGroup},
        {ids.flowNormUnit, m_flowNormUnit},
    };
    // Each widget gets its numeric control id as its object name, so it can be found by that id.
    for (const auto& [id, widget] : names)
        widget->setObjectName(QString::number(id));

    // Tab goes through the fields as they stand: row by row, each value before its unit
    // and reference, then the flow.
    QWidget* tabOrder[] = {
        set.AggregateCombo,
        set.NameEdit,
        m_selectByName,
        set.FormulaEdit,
        m_selectByFormula,
        set.TemperatureEdit,
        set.TemperatureUnitCombo,
        set.PressureEdit,
        set.PressureUnitCombo,
        set.PressureReferenceCombo,
        set.DensityEdit,
        set.DensityUnitCombo,
        set.DensityReferenceCombo,
        set.DensityDisplayCombo,
        set.ViscosityEdit,
        set.ViscosityUnitCombo,
        set.CompressibilityEdit,
        set.FlowTypeCombo,
        set.MaxFlowEdit,
        set.FlowUnitCombo,
        set.VolumeReferenceCombo,
    };
    // With the volume reference first, the last three entries (MaxFlowEdit, FlowUnitCombo,
    // VolumeReferenceCombo) become VolumeReferenceCombo, MaxFlowEdit, FlowUnitCombo. Tab then
    // follows the swapped rows.
    if (layout.volumeReferenceFirst)
        std::rotate(std::end(tabOrder) - 3, std::end(tabOrder) - 1, std::end(tabOrder));
    // Chains each neighbouring pair, so tab moves from every entry to the next.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The lists, in the order the set fills them.
    set.TemperatureUnitCombo->Kind = static_cast<int>(QuantityKind::Temperature);
    set.PressureUnitCombo->Kind = static_cast<int>(QuantityKind::Pressure);
    set.DensityUnitCombo->Kind = static_cast<int>(QuantityKind::Density);
    set.ViscosityUnitCombo->Kind = static_cast<int>(QuantityKind::Viscosity);
    set.FlowUnitCombo->Kind = static_cast<int>(QuantityKind::VolumeFlow);
    // The Kind of each unit combo must be set before FillLists.
    set.FillLists();

    // Choosing any unit or reference re-reads the controls and recomputes the norm values.
    // activated fires only on a user's choice, not on programmatic selection, so TakeOver's own
    // selections trigger none of these.
    for (QComboBox* combo :
         {static_cast<QComboBox*>(set.TemperatureUnitCombo), static_cast<QComboBox*>(set.PressureUnitCombo),
          static_cast<QComboBox*>(set.DensityUnitCombo), set.PressureReferenceCombo, set.VolumeReferenceCombo,
          static_cast<QComboBox*>(set.FlowUnitCombo), static_cast<QComboBox*>(set.ViscosityUnitCombo)})
        connect(combo, &QComboBox::activated, this, &CSubstanceControls::Recompute);
    // Density reference, density display and flow type go to the set's own handlers instead of a
    // plain Recompute.
    connect(set.DensityReferenceCombo, &QComboBox::activated, this, [&set] { set.OnDensityReferenceChanged(true); });
    connect(set.DensityDisplayCombo, &QComboBox::activated, this, [&set] { set.OnDensityDisplayChanged(); });
    connect(set.FlowTypeCombo, &QComboBox::activated, this, [&set] { set.OnFlowTypeChanged(true); });
    // A liquid shows no density reference: a density typed for it is the operating one, as
    // for a liquid entered from the start, whatever medium the page showed before (the
    // substance dialog's gives its density at normal conditions).
    connect(set.DensityEdit, &QLineEdit::textEdited, this, [&set] {
        if (set.SelectedAggregate() & AGGREGATE_LIQUID)
            set.SelectDensityReference(CUnitComboSet::kOperating);
    });
    // The search column names passed on must match what RunSubstanceDialog tests: "Medium" selects
    // the name field, anything else the formula field.
    connect(m_selectByName, &QPushButton::clicked, this,
            [this] { Q_EMIT SelectSubstanceClicked(QStringLiteral("Medium")); });
    connect(m_selectByFormula, &QPushButton::clicked, this,
            [this] { Q_EMIT SelectSubstanceClicked(QStringLiteral("Chem_Formel")); });
    // The filter is installed on every combo and line edit the page has at this moment, including
    // any not built here. Widgets added later get none.
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control))
            control->installEventFilter(this);
    }
}

bool CSubstanceControls::CheckValues()
{
    // Recomputes first, so the check sees what is typed even when no field was left yet.
    Recompute();
    const MediumField field =
        ImpossibleMediumValue(m_set.Medium, m_set.Flow, {m_set.NormalDensity, m_set.OperatingDensity});
    if (field == MediumField::None)
        return true;
    const struct
    {
        MediumField field;
        unsigned label;
        QLineEdit* edit;
    } fields[] = {
        {MediumField::Temperature, m_texts.temperature, m_set.TemperatureEdit},
        {MediumField::Pressure, m_texts.pressure, m_set.PressureEdit},
        {MediumField::Density, m_texts.density, m_set.DensityEdit},
        {MediumField::Viscosity, m_texts.viscosity, m_set.ViscosityEdit},
        {MediumField::MaxFlow, m_texts.maxFlow, m_set.MaxFlowEdit},
        {MediumField::Compressibility, m_texts.compressibility, m_set.CompressibilityEdit},
    };
    // Only the reported field gets the message, and its edit gets the focus. If the field is not
    // in the table, no message is shown, but the result is still false.
    for (const auto& entry : fields) {
        if (entry.field != field)
            continue;
        // Uses the field's own label: "Temperature:" becomes "Temperature" after trimming and
        // dropping a trailing colon.
        QString label = LoadResString(entry.label).trimmed();
        if (label.endsWith(QLatin1Char(':')))
            label.chop(1);
        GetNotifier().MessageBox(LoadResString(IDS_IMPOSSIBLE_MEDIUM_VALUE).arg(label),
                                 MessageCaption(m_set.Texts.product, m_set.Texts.error), MB_OK | MB_ICONSTOP);
        if (entry.edit)
            entry.edit->setFocus();
    }
    return false;
}

void CSubstanceControls::Recompute()
{
    m_set.ReadControls();
    m_set.ComputeNormValues();
}

bool CSubstanceControls::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a value field updates the standardised values.
    if (event->type() == QEvent::FocusOut) {
        // Only the six value edits recompute on losing focus. The event is still passed on, not
        // consumed.
        for (QLineEdit* edit : {m_set.TemperatureEdit, m_set.PressureEdit, m_set.DensityEdit, m_set.CompressibilityEdit,
                                m_set.MaxFlowEdit, m_set.ViscosityEdit}) {
            if (watched == edit)
                Recompute();
        }
    }
    // The Down arrow moves on like Tab, also in a closed list (whose selection stays); an
    // open list keeps it for itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Down in a line edit or a closed combo becomes a Tab sent to the same widget, and the
        // original key is consumed, so a closed combo's selection does not change. That Tab passes
        // this filter too, but it is not Key_Down and goes through.
        if (!combo || !combo->view()->isVisible()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(watched, &tab);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool CSubstanceControls::RunSubstanceDialog(CSubstanceDlg& dialog, const QString& searchColumn)
{
    // What the dialog starts from is what the page shows, also when no field was left yet.
    Recompute();
    const QString searchText =
        searchColumn == QLatin1String("Medium") ? m_set.NameEdit->text() : m_set.FormulaEdit->text();
    const SubstanceData& medium = m_set.Medium;
    // Any result other than 1 returns false and leaves the page as it was.
    if (dialog.Run(searchColumn, searchText, medium.Aggregate, medium.Temperature.Value, medium.Temperature.UnitIndex,
                   medium.Pressure.Value, medium.Pressure.UnitIndex, medium.PressureReference,
                   medium.Concentration) != 1)
        return false;
    // The database's texts are not typed: a name or formula the order cannot hold is not
    // taken over, and the page keeps the medium it showed.
    const CSubstanceSelection& chosen = dialog.Selection();
    // && stops early: when the name field refuses the chosen name, the formula is not offered to
    // its field.
    return FieldTakesChosenText(m_set.NameEdit, chosen.Name) && FieldTakesChosenText(m_set.FormulaEdit, chosen.Formula);
}

bool CSubstanceControls::TakeOver(const CSubstanceSelection& result)
{
    CUnitComboSet& set = m_set;
    set.NameEdit->setText(CFieldTextValidator::Composed(result.Name));
    set.FormulaEdit->setText(CFieldTextValidator::Composed(result.Formula));
    // The aggregate state is compared on its two low bits only. The caller gets this as the
    // result.
    const bool stateChanged = (result.Aggregate & 3) != (set.Medium.Aggregate & 3);
    // Whether a flow unit was chosen, the maximum flow and the volume reference are saved before
    // SelectAggregate and OnAggregateChanged refill the lists.
    const bool flowUnitChosen = set.FlowUnitCombo->currentIndex() >= 0;
    const PhysicalValue maxFlow = set.Flow.MaxFlow;
    const int volumeReference = set.Flow.VolumeReference;
    set.SelectAggregate(result.Aggregate);
    set.OnAggregateChanged(true);
    // The state's lists are filled anew; the maximum flow keeps its meaning: in its own unit
    // where the new list offers it (always for the same state), else converted into the unit
    // the list chose, and for the same state at the same volume reference.
    if (!stateChanged)
        set.SelectVolumeReference(volumeReference);
    // When the new list still offers the old unit, SelectUnit keeps the value as typed. Otherwise
    // the controls are read to learn the unit the list chose, and the old maximum flow is shown
    // converted into it. A zero value or conversion factor leaves the field as the refill left it.
    if (!flowUnitChosen || !set.SelectUnit(set.FlowUnitCombo, maxFlow)) {
        set.ReadControls();
        if (maxFlow.Value != 0.0 && maxFlow.ConversionFactor != 0.0) {
            const double converted = maxFlow.ValueInUnitOf(set.Flow.MaxFlow);
            ShowFieldNumber(set.MaxFlowEdit, converted, FormatDouble(converted));
        }
    }
    ShowConditions(result);
    // A gas gets the operating density reference and anything else the normal one. false is passed
    // to the handler here, where the user's combo passes true.
    set.SelectDensityReference((result.Aggregate & AGGREGATE_GAS) ? CUnitComboSet::kOperating : CUnitComboSet::kNormal);
    set.OnDensityReferenceChanged(false);
    set.CompressibilityEdit->setText(result.CompressibilityText);
    // The controls are read again after every field is set. Concentration has no field on the
    // page; it is copied into the medium after that read, and the norm values are then computed
    // from the complete medium.
    set.ReadControls();
    set.Medium.Concentration = result.Concentration;
    set.ComputeNormValues();
    return stateChanged;
}

void CSubstanceControls::ShowConditions(const CSubstanceSelection& result)
{
    // Each text is set before its unit or reference is selected. Viscosity and density are always
    // shown in mPa·s and kg/m³, the units the substance dialog gives them in.
    ShowFieldNumber(m_set.TemperatureEdit, result.Temperature, FormatDouble(result.Temperature));
    m_set.SelectTemperatureUnit(result.TemperatureUnitId);
    ShowFieldNumber(m_set.PressureEdit, result.Pressure, FormatDouble(result.Pressure));
    m_set.SelectPressureUnit(result.PressureUnitId);
    m_set.SelectPressureReference(result.PressureReference);
    m_set.ViscosityEdit->setText(result.ViscosityText);
    m_set.SelectViscosityUnit(kViscosityUnitMilliPascalSecond);
    m_set.DensityEdit->setText(result.DensityText);
    m_set.SelectDensityUnit(kDensityUnitKgPerCubicMetre);
}
