/*
 * Builds the substance selection dialog and drives a CSubstanceSelection bound to g_substanceDb.
 * Prepare, or Run before it enters the modal loop, copies the caller's inputs into the selection;
 * OnInitDialog then fills the unit lists, the pressure reference list and the substance list from
 * the database. A calculation reads the edits and combos into the selection and lets it compute.
 * ShowState then copies its numbers and result texts back, and the status box shows its message. A
 * list click, the Calculate button and accepting all end in OnCalculate, which enables the
 * take-over button only for an accepted result. Every control carries its dialog id as its object
 * name, which is how Control finds it.
 */
#include "SubstanceDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "CommonFilesStringIds.h"
#include "InstalledDatabase.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFields.h"
#include "NumberFormatting.h"
#include "NumberText.h"
#include "NumericEdit.h"
#include "OrderDocument.h"
#include "ProgramTextIds.h"
#include "ResourceStrings.h"

namespace {

// A right-aligned edit the user cannot type into; only ShowState and OnCalculate write the
// calculated values into it.
QLineEdit* ResultField(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// Creates all controls first and lays them out after. The id table at the end turns each id into
// an object name, and Control searches by that name, so a widget left out of the table cannot be
// found by id.
CSubstanceDlg::CSubstanceDlg(QWidget* parent) : QDialog(parent), m_selection(g_substanceDb)
{
    setWindowTitle(LoadResString(IDS_SUBSTANCE_CAPTION));
    setObjectName(QStringLiteral("CSubstanceDlg"));

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({LoadResString(IDS_COLUMN_SUBSTANCE), LoadResString(IDS_COLUMN_FORMULA)});
    m_list->header()->resizeSection(0, 150);
    m_list->header()->resizeSection(1, 90);
    m_list->setMinimumWidth(260);

    m_concentration = new CNumericEdit(this);
    m_concentration->SetDecimalMode(true, false);
    m_temperature = new CNumericEdit(this);
    // The temperature edit admits only digits and the two signs, unlike the decimal-mode
    // concentration and pressure edits.
    m_temperature->SetAllowedChars(QStringLiteral("0123456789+-"));
    m_temperatureUnit = new QComboBox(this);
    m_pressure = new CNumericEdit(this);
    m_pressure->SetDecimalMode(true, false);
    m_pressureUnit = new QComboBox(this);
    m_pressureReference = new QComboBox(this);
    m_density = ResultField(this);
    m_viscosity = ResultField(this);
    m_compressibility = ResultField(this);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_concentration), static_cast<QLineEdit*>(m_temperature),
                            static_cast<QLineEdit*>(m_pressure)})
        edit->setAlignment(Qt::AlignRight);
    // Runs once all three numeric edits and the three result fields exist, so all six get the
    // minimum width; the numeric edits are found because they are QLineEdits, as the casts above
    // rely on.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setMinimumWidth(100);

    auto* values = new QGridLayout;
    int row = 0;
    // Places a label, its field and an optional unit and extra widget in columns 0 to 3 of the
    // next grid row. Row is captured by reference, so the spacer below can take a row with row++
    // and the result rows continue after it.
    const auto addRow = [&](QLabel* label, QWidget* field, QWidget* unit = nullptr, QWidget* extra = nullptr) {
        values->addWidget(label, row, 0);
        values->addWidget(field, row, 1);
        if (unit)
            values->addWidget(unit, row, 2);
        if (extra)
            values->addWidget(extra, row, 3);
        ++row;
    };
    m_concentrationLabel = new QLabel(LoadResString(IDS_CONCENTRATION), this);
    m_concentrationUnit = new QLabel(LoadResString(IDS_WEIGHT_PERCENT), this);
    addRow(m_concentrationLabel, m_concentration, m_concentrationUnit);
    addRow(new QLabel(LoadResString(IDS_TEMPERATURE), this), m_temperature, m_temperatureUnit);
    addRow(new QLabel(LoadResString(IDS_PRESSURE), this), m_pressure, m_pressureUnit, m_pressureReference);
    // An empty row of 10 pixels separates the entered values from the calculated ones.
    values->addItem(new QSpacerItem(1, 10), row++, 0);
    addRow(new QLabel(LoadResString(IDS_DENSITY), this), m_density, new QLabel(QString::fromUtf8("kg/m³"), this));
    addRow(new QLabel(LoadResString(IDS_VISCOSITY), this), m_viscosity, new QLabel(QStringLiteral("mPa.s"), this));
    m_compressibilityLabel = new QLabel(LoadResString(IDS_COMPRESSIBILITY), this);
    addRow(m_compressibilityLabel, m_compressibility);
    values->setColumnStretch(1, 1);
    // The stretch goes to the row after the last one, which keeps the rows packed at the top when
    // the dialog grows.
    values->setRowStretch(row, 1);

    auto* statusBox = new QGroupBox(LoadResString(IDS_STATUS), this);
    m_status = new QLabel(LoadResString(IDS_READY), statusBox);
    m_status->setWordWrap(true);
    // Three lines high, so a range message (a sentence, then its limits on a new line) fits
    // without the box growing.
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing() * 3);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(statusBox))->addWidget(m_status);

    m_calculate = new QPushButton(LoadResString(IDS_CALCULATE), this);
    m_takeOver = new QPushButton(LoadResString(IDS_TAKE_OVER), this);
    // As the default button it takes Enter, which therefore goes through the overridden accept and
    // its recalculation.
    m_takeOver->setDefault(true);
    auto* cancel = new QPushButton(LoadResString(IDS_CANCEL), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_calculate);
    buttons->addStretch();
    buttons->addWidget(m_takeOver);
    buttons->addWidget(cancel);

    auto* right = new QVBoxLayout;
    right->addLayout(values);
    right->addWidget(statusBox);
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(620, 360);

    // Dialog id to widget; the loop below gives each widget its id as object name for Control.
    const std::pair<int, QWidget*> ids[] = {
        {IDC_LIST, m_list},
        {IDC_CONCENTRATION, m_concentration},
        {IDC_TEMPERATURE, m_temperature},
        {IDC_TEMPERATURE_UNIT, m_temperatureUnit},
        {IDC_PRESSURE, m_pressure},
        {IDC_PRESSURE_UNIT, m_pressureUnit},
        {IDC_PRESSURE_REFERENCE, m_pressureReference},
        {IDC_DENSITY, m_density},
        {IDC_VISCOSITY, m_viscosity},
        {IDC_COMPRESSIBILITY, m_compressibility},
        {IDC_STATUS, m_status},
        {IDC_CALCULATE, m_calculate},
        {IDOK, m_takeOver},
        {IDCANCEL, cancel},
    };
    for (const auto& [id, widget] : ids)
        widget->setObjectName(QString::number(id));

    // OnListClick reads the list's current item rather than the clicked item passed by the signal.
    connect(m_list, &QTreeWidget::itemClicked, this, &CSubstanceDlg::OnListClick);
    connect(m_calculate, &QPushButton::clicked, this, &CSubstanceDlg::OnCalculate);
    connect(m_takeOver, &QPushButton::clicked, this, &CSubstanceDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSubstanceDlg::reject);
}

CSubstanceDlg::~CSubstanceDlg() = default;

// Looks the widget up by the object name set from its id; nullptr for an id that is not in the
// constructor's table.
QWidget* CSubstanceDlg::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

QString CSubstanceDlg::StatusText() const
{
    return m_status->text();
}

// 1 when the dialog ended through accept's done(Accepted); 2 for every other ending, cancel and
// closing the window included.
int CSubstanceDlg::Run(const QString& searchColumn, const QString& searchText, int aggregate, double temperature,
                       int temperatureUnitId, double pressure, int pressureUnitId, int pressureReference,
                       double concentration)
{
    Prepare(searchColumn, searchText, aggregate, temperature, temperatureUnitId, pressure, pressureUnitId,
            pressureReference, concentration);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CSubstanceDlg::Prepare(const QString& searchColumn, const QString& searchText, int aggregate, double temperature,
                            int temperatureUnitId, double pressure, int pressureUnitId, int pressureReference,
                            double concentration)
{
    m_selection.SearchColumn = searchColumn;
    m_selection.SearchText = searchText;
    m_selection.Aggregate = aggregate;
    m_selection.Temperature = temperature;
    m_selection.TemperatureUnitId = temperatureUnitId;
    m_selection.Pressure = pressure;
    m_selection.PressureUnitId = pressureUnitId;
    m_selection.PressureReference = pressureReference;
    m_selection.Concentration = concentration;
    // Without a current conversion there is no medium to take the factor from: 1 is neutral.
    const CalculationRecord* conversion = g_orderDocument.GetCurrentCalculation();
    // The preset stays on screen only until a calculation runs, because Calculate clears all three
    // result texts first.
    m_selection.CompressibilityText = FormatDouble(conversion ? conversion->Media[0].CompressibilityFactor : 1.0);
    // Called directly rather than on showing, so the dialog is filled before exec starts and tests
    // can inspect it without a modal loop.
    OnInitDialog();
}

// Lists each unit's text with its id as item data. A stored id that the list lacks selects the
// first unit instead. A read failure shows an error naming the table and leaves the combo empty.
void CSubstanceDlg::FillUnits(QComboBox* combo, QuantityKind kind, int selectId)
{
    combo->clear();
    std::vector<UnitFactorRecord> units;
    if (FAILED(g_substanceDb.ListUnits(kind, &units))) {
        GetNotifier().MessageBox(
            LoadResString(IDS_TABLE_NOT_OPENED).replace(QLatin1String("%s"), CSubstanceDb::UnitTableTitle(kind)),
            MessageCaption(GetProgramTextIds().product, GetProgramTextIds().error), MB_OK | MB_ICONERROR);
        return;
    }
    for (const UnitFactorRecord& unit : units)
        combo->addItem(unit.Dimension, unit.Id);
    const int index = combo->findData(selectId);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void CSubstanceDlg::OnInitDialog()
{
    // The lists and the first calculation are one use: a silent server is waited for once.
    const CInstalledDatabase::Use use;
    // The lists and values of the database installed now: an update may have replaced it.
    g_substanceDb.FollowInstalledFile();
    FillUnits(m_temperatureUnit, QuantityKind::Temperature, m_selection.TemperatureUnitId);
    m_pressureReference->clear();
    // Item data 1 is gauge and 2 absolute; the selection adds the atmosphere only for 1.
    m_pressureReference->addItem(LoadResString(GetProgramTextIds().gauge), 1);
    m_pressureReference->addItem(LoadResString(GetProgramTextIds().absolute), 2);
    const int reference = m_pressureReference->findData(m_selection.PressureReference);
    m_pressureReference->setCurrentIndex(reference >= 0 ? reference : 0);
    FillUnits(m_pressureUnit, QuantityKind::Pressure, m_selection.PressureUnitId);

    // The aggregate set by Prepare decides which rows show: liquids get the concentration row,
    // gases the compressibility row.
    const bool gas = m_selection.IsGas();
    for (QWidget* widget : {static_cast<QWidget*>(m_concentration), static_cast<QWidget*>(m_concentrationLabel),
                            static_cast<QWidget*>(m_concentrationUnit)})
        widget->setVisible(!gas);
    m_compressibility->setVisible(gas);
    m_compressibilityLabel->setVisible(gas);

    m_list->clear();
    QString status;
    // A failed load shows its message, and the loop below then adds nothing, because
    // LoadSubstances has emptied Substances before failing.
    if (!m_selection.LoadSubstances(DisplayLanguage(), &status))
        SetStatus(status);
    for (const SubstanceListEntry& entry : m_selection.Substances)
        m_list->addTopLevelItem(new QTreeWidgetItem({entry.Medium, entry.Formula}));
    // FoundRow is the row Search matched; setCurrentItem does not emit itemClicked, so selecting
    // it starts no calculation of its own.
    if (m_selection.FoundRow >= 0) {
        QTreeWidgetItem* found = m_list->topLevelItem(m_selection.FoundRow);
        m_list->setCurrentItem(found);
        m_list->scrollToItem(found);
    }

    // The stored numbers are written into the edits first because OnCalculate reads the edits.
    // When temperature and pressure are both 0 the edits are cleared instead, so the user starts
    // from blank fields.
    ShowState();
    if (m_selection.Temperature != 0.0 || m_selection.Pressure != 0.0) {
        OnCalculate();
    } else {
        m_temperature->clear();
        m_pressure->clear();
    }
}

void CSubstanceDlg::ShowState()
{
    m_concentration->setText(FormatDoubleField(m_selection.Concentration));
    m_temperature->setText(FormatDoubleField(m_selection.Temperature));
    m_pressure->setText(FormatDoubleField(m_selection.Pressure));
    m_density->setText(m_selection.DensityText);
    m_viscosity->setText(m_selection.ViscosityText);
    m_compressibility->setText(m_selection.CompressibilityText);
}

bool CSubstanceDlg::ReadControls()
{
    return ReadNumberFields({{m_concentration, &m_selection.Concentration},
                             {m_temperature, &m_selection.Temperature},
                             {m_pressure, &m_selection.Pressure}});
}

void CSubstanceDlg::SetStatus(const QString& text)
{
    m_status->setText(text);
}

void CSubstanceDlg::OnCalculate()
{
    const CInstalledDatabase::Use use;
    // Only empty texts count as missing here. Calculate then builds the "enter a value" lines, and
    // the shown results are cleared.
    const bool temperatureEntered = !m_temperature->text().isEmpty();
    const bool pressureEntered = !m_pressure->text().isEmpty();
    if (!temperatureEntered || !pressureEntered) {
        SetStatus(m_selection.Calculate(temperatureEntered, pressureEntered));
        m_density->clear();
        m_viscosity->clear();
        m_compressibility->clear();
        return;
    }
    // A text that is not a number ends the calculation before any database work; the previous
    // results and button state remain.
    if (!ReadControls())
        return;
    // The values of the database installed now, whose revision the next run stores beside them.
    g_substanceDb.FollowInstalledFile();
    // The combos are read only now, so choosing another unit or reference has no effect until the
    // next calculation.
    m_selection.TemperatureUnitId = m_temperatureUnit->currentData().toInt();
    m_selection.PressureUnitId = m_pressureUnit->currentData().toInt();
    m_selection.PressureReference = m_pressureReference->currentData().toInt();
    const QString status = m_selection.Calculate(true, true);
    // Read right after the follow, so it names the file the accepted values came from; a rejected
    // calculation leaves it empty.
    m_valuesRevision = m_selection.Accepted ? g_substanceDb.GetRevision() : QString();
    ShowState();
    SetStatus(status);
    m_takeOver->setEnabled(m_selection.Accepted);
}

void CSubstanceDlg::OnListClick()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (item == nullptr)
        return;
    const CInstalledDatabase::Use use;
    // ChooseRow makes the clicked substance's name the search text; the calculation then uses the
    // values currently in the edits.
    m_selection.ChooseRow(m_list->indexOfTopLevelItem(item));
    OnCalculate();
}

// Enter and the take-over button both arrive here. All three edits must hold text, the
// concentration edit included even while a gas hides it. The dialog then recalculates with the
// current entries and closes only when that result was accepted and the numbers read.
void CSubstanceDlg::accept()
{
    if (m_temperature->text().isEmpty() || m_pressure->text().isEmpty() || m_concentration->text().isEmpty()) {
        GetNotifier().MessageBox(LoadResString(IDS_ENTER_NUMBER), NumberWarningCaption(), MB_OK | MB_ICONWARNING);
        return;
    }
    OnCalculate();
    if (m_takeOver->isEnabled() && ReadControls())
        done(QDialog::Accepted);
}
