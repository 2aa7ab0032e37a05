/*
 * Builds the console window in code: three groups on top (status, maintenance, test inputs), the
 * result list, and a row of action buttons. Every control is registered under its numeric id in
 * m_controls, and UpdateData moves values between those controls and m_fields through the
 * kExchanges table. Button handlers call into m_console, which works on m_fields and returns
 * result rows. Handlers that need current inputs take them from the controls first, and those that
 * change fields put them back afterwards.
 */
#include "ConsoleDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "MonitorTexts.h"
#include "Notifier.h"
#include "ResourceStrings.h"

namespace {

// How one field is exchanged with its control, in the order the fields are taken.
struct Exchange
{
    // Exactly one of the three member pointers is set per entry. UpdateData tests check first,
    // then text, and treats an entry with neither as a number.
    int id;
    QString ConsoleFields::*text;
    bool ConsoleFields::*check;
    double ConsoleFields::*number;
};

// Taking walks this order and stops at the first number field that does not parse, so with both
// eta and p unreadable only eta is reported and focused. Every id here must be registered before
// the first UpdateData call, since the control is looked up and, for check fields, cast without a
// test.
const Exchange kExchanges[] = {
    {CConsoleDlg::IDC_ACTIVE_CALCULATIONS, &ConsoleFields::activeCalculations, nullptr, nullptr},
    {CConsoleDlg::IDC_ETA, nullptr, nullptr, &ConsoleFields::eta},
    {CConsoleDlg::IDC_FLOAT_MATERIAL, &ConsoleFields::floatMaterialName, nullptr, nullptr},
    {CConsoleDlg::IDC_LIQUID, nullptr, &ConsoleFields::isLiquid, nullptr},
    {CConsoleDlg::IDC_P, nullptr, nullptr, &ConsoleFields::p},
    {CConsoleDlg::IDC_QFACTOR, nullptr, nullptr, &ConsoleFields::qfactor},
    {CConsoleDlg::IDC_QMAX, nullptr, nullptr, &ConsoleFields::qmax},
    {CConsoleDlg::IDC_RHO, nullptr, nullptr, &ConsoleFields::rho},
    {CConsoleDlg::IDC_T, nullptr, nullptr, &ConsoleFields::T},
    {CConsoleDlg::IDC_DEVICE_ID, &ConsoleFields::deviceId, nullptr, nullptr},
    {CConsoleDlg::IDC_VOLUME_FLOW, nullptr, &ConsoleFields::isVolumeFlow, nullptr},
    {CConsoleDlg::IDC_DATABASE_STATUS, &ConsoleFields::databaseStatus, nullptr, nullptr},
    {CConsoleDlg::IDC_LAST_CALCULATION, &ConsoleFields::lastCalculation, nullptr, nullptr},
    {CConsoleDlg::IDC_TEST_DEBUG, nullptr, &ConsoleFields::testDebug, nullptr},
    {CConsoleDlg::IDC_KAPPA, nullptr, nullptr, &ConsoleFields::kappa},
    {CConsoleDlg::IDC_RHO_STANDARD, nullptr, &ConsoleFields::isRhoStandard, nullptr},
    {CConsoleDlg::IDC_STANDARD_VOLUME_FLOW, nullptr, &ConsoleFields::isStandardVolumeFlow, nullptr},
    {CConsoleDlg::IDC_MAX_DEVIATION, nullptr, nullptr, &ConsoleFields::maxDeviation},
    {CConsoleDlg::IDC_STANDARD_SUBSTANCE, nullptr, &ConsoleFields::isStandardSubstance, nullptr},
};

// Only edits and labels carry text; any other control gives an empty string, which a number field
// then fails to parse.
QString ControlText(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return {};
}

// Controls of any other type are left unchanged.
void SetControlText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

} // namespace

// The core may be null; the console then ignores every action. The two status fields are set
// before any control exists and are shown by the final UpdateData call.
CConsoleDlg::CConsoleDlg(IOstrel32_CoreBase* core, int activeCalculations, int databaseStatus, QWidget* parent)
    : QDialog(parent), m_console(core)
{
    setWindowTitle(QStringLiteral("Ostrel32-Console"));
    m_fields.activeCalculations = QString::number(activeCalculations);
    m_fields.databaseStatus = CCoreConsole::DatabaseStatusText(databaseStatus);

    // Status
    auto* status = new QGroupBox(QStringLiteral("Status"));
    auto* statusGrid = new QGridLayout(status);
    statusGrid->addWidget(new QLabel(QStringLiteral("Active Caltulations:")), 0, 0);
    // AddControl hands the widget back, so it is registered and placed in one expression.
    statusGrid->addWidget(AddControl(IDC_ACTIVE_CALCULATIONS, new QLabel), 0, 1);
    statusGrid->addWidget(new QLabel(QStringLiteral("Database-Status:")), 1, 0);
    statusGrid->addWidget(AddControl(IDC_DATABASE_STATUS, new QLabel), 1, 1);
    statusGrid->addWidget(AddButton(IDC_REFRESH, QStringLiteral("&Refresh"), &CConsoleDlg::OnRefresh), 2, 1,
                          Qt::AlignRight);
    statusGrid->setColumnStretch(1, 1);

    // Maintenance
    auto* maintenance = new QGroupBox(QStringLiteral("Maintenance"));
    auto* maintenanceLayout = new QVBoxLayout(maintenance);
    maintenanceLayout->addWidget(
        AddButton(IDC_UPDATE_DATABASE, QStringLiteral("&Update Database"), &CConsoleDlg::OnUpdateDatabase));
    maintenanceLayout->addStretch(1);

    // Testdata: two columns of labelled edits, the check boxes beside them.
    auto* testdata = new QGroupBox(QStringLiteral("Testdata"));
    auto* grid = new QGridLayout(testdata);
    const auto edit = [this](int id) { return AddControl(id, new QLineEdit); };
    const auto check = [this](int id, const char* text) {
        return AddControl(id, new QCheckBox(QString::fromUtf8(text)));
    };
    // Each entry puts the label at its row and column and the edit one column to the right, giving
    // label/edit pairs in columns 0–1 and 2–3; the check boxes go in column 4.
    const struct
    {
        const char* label;
        int id;
        int row;
        int column;
    } edits[] = {
        {"V-Number:", IDC_DEVICE_ID, 0, 0}, {"Float-Material ID:", IDC_FLOAT_MATERIAL, 1, 0},
        {"Q-Max (kg/h):", IDC_QMAX, 2, 0},  {"Q-Factor:", IDC_QFACTOR, 3, 0},
        {"rho (kg/l):", IDC_RHO, 4, 0},     {"eta (mPas/s):", IDC_ETA, 0, 2},
        {"p (Bar abs):", IDC_P, 1, 2},      {"T (°K):", IDC_T, 2, 2},
        {"kappa:", IDC_KAPPA, 3, 2},        {"max. deviation (%):", IDC_MAX_DEVIATION, 4, 2},
    };
    for (const auto& e : edits) {
        grid->addWidget(new QLabel(QString::fromUtf8(e.label)), e.row, e.column);
        grid->addWidget(edit(e.id), e.row, e.column + 1);
    }
    grid->addWidget(check(IDC_LIQUID, "Liquid"), 0, 4);
    grid->addWidget(check(IDC_VOLUME_FLOW, "Volume Flow"), 1, 4);
    grid->addWidget(check(IDC_STANDARD_VOLUME_FLOW, "Standard Volume-Flow"), 2, 4);
    grid->addWidget(check(IDC_RHO_STANDARD, "Norm-Density"), 3, 4);
    grid->addWidget(check(IDC_TEST_DEBUG, "Test/Debug"), 4, 4);
    QWidget* standardSubstance = check(IDC_STANDARD_SUBSTANCE, "Is Standard Substance");
    // Hidden but still registered, so UpdateData exchanges its field like any other.
    standardSubstance->setVisible(false);
    grid->addWidget(standardSubstance, 5, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The result list and the buttons below it.
    m_list = new QTreeWidget;
    // Registered so that Control(IDC_RESULTS) returns the list; it has no exchange entry.
    AddControl(IDC_RESULTS, m_list);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(kConsoleColumnCount);
    QStringList headers;
    for (const ConsoleColumn& column : CCoreConsole::Columns())
        headers << QString::fromLatin1(column.header);
    m_list->setHeaderLabels(headers);
    // The widths were measured for a smaller font: never narrower than the header.
    const double fontScale = m_list->fontMetrics().averageCharWidth() / 6.0;
    for (int c = 0; c < kConsoleColumnCount; ++c) {
        const ConsoleColumn& column = CCoreConsole::Columns()[c];
        const int headerWidth = m_list->header()->fontMetrics().horizontalAdvance(headers[c]) + 16;
        m_list->setColumnWidth(c, std::max(static_cast<int>(column.width * std::max(fontScale, 1.0)), headerWidth));
        // The header follows the column's alignment flag, the same flag ShowRows uses for the
        // cells.
        m_list->headerItem()->setTextAlignment(c, column.alignRight ? Qt::AlignRight | Qt::AlignVCenter
                                                                    : Qt::AlignLeft | Qt::AlignVCenter);
    }

    auto* buttons = new QHBoxLayout;
    // Stretch 1 lets the last-calculation label take the free width, which pushes the buttons to
    // the right.
    buttons->addWidget(AddControl(IDC_LAST_CALCULATION, new QLabel), 1);
    buttons->addWidget(AddButton(IDC_CALCULATE, QStringLiteral("C&alculate"), &CConsoleDlg::OnCalculate));
    buttons->addWidget(AddButton(IDC_FILTER, QStringLiteral("&Filter"), &CConsoleDlg::OnFilter));
    buttons->addWidget(AddButton(IDC_CONVERT, QStringLiteral("Con&vert"), &CConsoleDlg::OnConvert));
    buttons->addWidget(
        AddButton(IDC_TEMPERATURE_CORRECTION, QStringLiteral("&Temp. corr."), &CConsoleDlg::OnTemperatureCorrection));
    buttons->addWidget(AddButton(IDC_ROUND, QStringLiteral("R&ound"), &CConsoleDlg::OnRound));

    auto* close = new QPushButton(QStringLiteral("&Close"));
    // Named "1" like an id, but not added to m_controls, so Control(1) does not find it.
    close->setObjectName(QStringLiteral("1"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(status);
    left->addWidget(maintenance);
    top->addLayout(left);
    top->addWidget(testdata, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(980, 560);

    // Fills every control from m_fields, including the two status values set at the start.
    UpdateData(false);
}

QWidget* CConsoleDlg::AddControl(int id, QWidget* control)
{
    // The object name is the decimal id, e.g. "1011" for the Q-Max edit. QHash::insert replaces an
    // existing entry, so a reused id leaves only the newest control reachable through Control().
    control->setObjectName(QString::number(id));
    m_controls.insert(id, control);
    return control;
}

QAbstractButton* CConsoleDlg::AddButton(int id, const QString& text, void (CConsoleDlg::*handler)())
{
    auto* button = new QPushButton(text);
    // Without this, a focused push button becomes the dialog's default button, and Enter in an
    // edit would press it.
    button->setAutoDefault(false);
    AddControl(id, button);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

bool CConsoleDlg::UpdateData(bool saveAndValidate)
{
    for (const Exchange& exchange : kExchanges) {
        QWidget* control = m_controls.value(exchange.id);
        if (exchange.check) {
            auto* box = static_cast<QCheckBox*>(control);
            if (saveAndValidate)
                m_fields.*exchange.check = box->isChecked();
            else
                box->setChecked(m_fields.*exchange.check);
        } else if (exchange.text) {
            if (saveAndValidate)
                m_fields.*exchange.text = ControlText(control);
            else
                SetControlText(control, m_fields.*exchange.text);
        } else if (!saveAndValidate) {
            // Fifteen significant digits in 'g' form: 0.1 shows as 0.1, 273.15 as 273.15 and 1e-20
            // as 1e-20.
            SetControlText(control, QString::number(m_fields.*exchange.number, 'g', 15));
        } else {
            bool ok = false;
            const double value = ControlText(control).trimmed().toDouble(&ok);
            // Fields earlier in kExchanges already hold their new values at this point; this one
            // and the later ones keep their old values.
            if (!ok) {
                GetNotifier().MessageBox(LoadResString(MonitorTexts::AFX_IDP_PARSE_REAL), MonitorTexts::kTitle,
                                         MB_ICONEXCLAMATION);
                control->setFocus();
                // Selecting the text lets the user retype the value at once.
                if (auto* edit = qobject_cast<QLineEdit*>(control))
                    edit->selectAll();
                return false;
            }
            m_fields.*exchange.number = value;
        }
    }
    return true;
}

void CConsoleDlg::ShowRows(const ConsoleRows& rows)
{
    // The rows are rebuilt from scratch; each item stores its 1-based position under Qt::UserRole
    // in column 0.
    m_list->clear();
    int itemData = 1;
    for (const ConsoleRow& row : rows) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setData(0, Qt::UserRole, itemData++);
        for (int c = 0; c < kConsoleColumnCount; ++c) {
            item->setText(c, row[c]);
            if (CCoreConsole::Columns()[c].alignRight)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // Widen a column whose texts do not fit; never narrow one the user has set.
    const QFontMetrics metrics = m_list->fontMetrics();
    // Each width becomes the larger of the current width and the widest cell text plus 16 pixels.
    // A column of 80 with a 100-pixel text becomes 116, while one the user widened to 200 stays at
    // 200.
    for (int c = 0; c < kConsoleColumnCount; ++c) {
        int wanted = m_list->columnWidth(c);
        for (const ConsoleRow& row : rows)
            wanted = std::max(wanted, metrics.horizontalAdvance(row[c]) + 16);
        m_list->setColumnWidth(c, wanted);
    }
}

void CConsoleDlg::ShowRows(const std::optional<ConsoleRows>& rows)
{
    // A failed operation returns no rows and leaves the list as it was.
    if (rows)
        ShowRows(*rows);
}

void CConsoleDlg::OnRefresh()
{
    // The console rereads both status values into m_fields, and UpdateData(false) shows them.
    m_console.Refresh(m_fields);
    UpdateData(false);
}

void CConsoleDlg::OnUpdateDatabase()
{
    m_console.UpdateDatabase(m_fields);
    UpdateData(false);
}

void CConsoleDlg::OnCalculate()
{
    // Without a core, no input is taken and the list is not cleared.
    if (!m_console.HasCore())
        return;
    UpdateData(true);
    // The list is emptied before calculating, so a failed calculation leaves it empty rather than
    // showing the previous rows.
    m_list->clear();
    const std::optional<ConsoleRows> rows = m_console.Calculate(m_fields);
    if (!rows)
        return;
    ShowRows(*rows);
    // Shows the timing text that Calculate stored in lastCalculation.
    UpdateData(false);
}

void CConsoleDlg::OnRound()
{
    // testDebug is the value from the last UpdateData(true), not necessarily the check box's
    // current state. It only decides which columns are read.
    ShowRows(m_console.Round(m_fields.testDebug));
}

void CConsoleDlg::OnConvert()
{
    ShowRows(m_console.Convert(m_fields.testDebug));
}

void CConsoleDlg::OnFilter()
{
    // The inputs are taken first so that the current max. deviation is passed.
    UpdateData(true);
    ShowRows(m_console.Filter(m_fields));
}

void CConsoleDlg::OnTemperatureCorrection()
{
    // The inputs are taken first here too, because the temperature correction is passed the max.
    // deviation field.
    UpdateData(true);
    ShowRows(m_console.TemperatureCorrection(m_fields));
}
