/*
 * The linearization page edits the device's linearization table: kRows rows of flow and calibrated
 * current, the table's configuration, and the manufacturer and user calibration records. BindPage
 * ties the controls to the read and write records whose order the constructor fixes. ReadDone
 * turns the device's row values into screen text through CLinearizationTable. PrepareWrite briefly
 * converts edited rows back to device form, lets the base class queue the writes, and restores the
 * screen. Then it either drops the whole table write, or appends a calibration record and the
 * status command 143. In average mode the poll runs only between two capture clicks, and
 * OnCyclicData adds up the PV current.
 */
#include "N6PageLinearization.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "FixedText.h"
#include "HartCheckButton.h"
#include "HartComboBox.h"
#include "HartDriver.h"
#include "HartEdit.h"
#include "N6DialogItems.h"
#include "N6StringIds.h"
#include "N6Transmitter.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"

namespace n6 {

namespace {

// Item data of the capture mode box; OnCaptureRow switches on these values.
constexpr int kModeNormal = 1;
constexpr int kModeAverage = 2;
// One height for cells, labels and capture buttons, so the grid rows line up with no gaps.
constexpr int kRowHeight = 21;
// Read records: 142, 144, 146 per row, then 200, 202, 204.
constexpr std::size_t kFirstRowRead = 2;

// A right-aligned table cell of row height; the callers set its width per column.
CHartEdit* TableCell(int id)
{
    auto* cell = Named(new CHartEdit, id);
    cell->setAlignment(Qt::AlignRight);
    cell->setFixedHeight(kRowHeight);
    return cell;
}

// A column heading centred over its column.
QLabel* ColumnHeading(int id, const QString& text)
{
    QLabel* label = Label(id, text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The records before the rows, one per row, and the records after them.
std::vector<std::uint8_t> Commands(std::initializer_list<std::uint8_t> before, std::uint8_t row,
                                   std::initializer_list<std::uint8_t> after)
{
    // For example, Commands({142, 144}, 146, {200, 202, 204}) gives 142, 144, then kRows copies of
    // 146, then 200, 202 and 204, so row k is read by the record at index 2 + k.
    std::vector<std::uint8_t> numbers(before);
    numbers.insert(numbers.end(), CLinearizationTable::kRows, row);
    numbers.insert(numbers.end(), after);
    return numbers;
}

// The text fails when its parsed value is not finite, or when it literally contains "NaN" or "INF"
// (the match is case-sensitive).
bool IsFiniteNumber(const QString& text)
{
    return std::isfinite(ReadScreenNumber(text)) && !text.contains(QLatin1String("NaN")) &&
           !text.contains(QLatin1String("INF"));
}

} // namespace

// The order of readCommands and writeCommands fixes the record indices that BindPage and
// RowsFromDevice use.
CPageLinearization::CPageLinearization(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = 1002,
               .commandId = 128,
               .iconId = 1011,
               .name = "Linearisierung",
               .readCommands = Commands({142, 144}, 146, {200, 202, 204}),
               .writeCommands = Commands({}, 147, {201, 203, 145, 143}),
               // The poll runs only while an average is taken.
               .pollOnEnter = false},
              module, parent)
{

    // The table: rows of equal height without gaps, each column as wide as its first cell.
    auto* table = new QGridLayout;
    // Zero spacing makes the cells of neighbouring rows and columns touch.
    table->setHorizontalSpacing(0);
    table->setVerticalSpacing(0);
    table->addWidget(ColumnHeading(1374, PageText(IDS_DIVISION)), 0, 0);
    table->addWidget(ColumnHeading(1334, PageText(IDS_Q_SET)), 0, 2);
    table->addWidget(ColumnHeading(1226, PageText(IDS_I_CALIBRATED)), 0, 3);
    table->addWidget(ColumnHeading(1241, PageText(IDS_I_SET)), 0, 5);
    // Control ids run on by row offset; the last row is labelled "RP", the others by their number
    // counted from 1.
    for (int k = 0; k < kRows; ++k) {
        const auto row = static_cast<std::size_t>(k);
        m_scale[row] = TableCell(1361 + k);
        m_scale[row]->setFixedWidth(40);
        QLabel* label = Label(1242 + k, k == kRows - 1 ? QStringLiteral("RP") : QString::number(k + 1));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(26, kRowHeight);
        m_flow[row] = TableCell(1317 + k);
        m_flow[row]->setFixedWidth(80);
        m_current[row] = TableCell(1213 + k);
        m_current[row]->setFixedWidth(64);
        // A flat "*" button that captures the measured current into this row's current cell.
        m_capture[row] = Button(1271 + k, QStringLiteral("*"));
        m_capture[row]->setFlat(true);
        m_capture[row]->setFixedSize(kRowHeight, kRowHeight);
        // The field label joins the column heading with the row label; HoldBackTable shows it when
        // it names a held-back cell.
        SetFieldLabel(m_flow[row], PageText(IDS_Q_SET) + QLatin1Char(' ') + label->text());
        SetFieldLabel(m_current[row], PageText(IDS_I_CALIBRATED) + QLatin1Char(' ') + label->text());
        // Nominal currents are read-only plain line edits bound to no record;
        // UpdateNominalCurrents fills them.
        m_nominal[row] = Named(new QLineEdit, 1228 + k);
        m_nominal[row]->setReadOnly(true);
        m_nominal[row]->setAlignment(Qt::AlignRight);
        m_nominal[row]->setFixedSize(64, kRowHeight);
        m_nominal[row]->setFocusPolicy(Qt::NoFocus);
        table->addWidget(m_scale[row], k + 1, 0);
        table->addWidget(label, k + 1, 1);
        table->addWidget(m_flow[row], k + 1, 2);
        table->addWidget(m_current[row], k + 1, 3);
        table->addWidget(m_capture[row], k + 1, 4);
        table->addWidget(m_nominal[row], k + 1, 5);
    }

    // Three cells per calibration record, in the order date, hour and calibrator, which is also
    // the order BindPage binds them in.
    for (int i = 0; i < 3; ++i) {
        m_manufacturerRecord[static_cast<std::size_t>(i)] = ReadOnlyEdit(1264 + i);
        m_userRecord[static_cast<std::size_t>(i)] = ReadOnlyEdit(1428 + i);
    }
    m_calibrations = ReadOnlyEdit(1434);
    for (const auto* record : {&m_manufacturerRecord, &m_userRecord}) {
        (*record)[0]->setMinimumWidth(76);
        (*record)[1]->setMaximumWidth(32);
        (*record)[2]->setMinimumWidth(60);
    }
    auto* records = new QGridLayout;
    auto* manufacturerLabel = Label(1269, PageText(IDS_MANUFACTURER_LINEARIZATION));
    auto* userLabel = Label(1431, PageText(IDS_USER_LINEARIZATION));
    // The labels break at their hyphen, as in the dialog.
    manufacturerLabel->setWordWrap(true);
    userLabel->setWordWrap(true);
    records->addWidget(manufacturerLabel, 0, 0);
    records->addWidget(userLabel, 1, 0);
    for (int i = 0; i < 3; ++i) {
        records->addWidget(m_manufacturerRecord[static_cast<std::size_t>(i)], 0, i + 1);
        records->addWidget(m_userRecord[static_cast<std::size_t>(i)], 1, i + 1);
    }
    // The count of calibrations sits in a third row, under the calibrator column.
    records->addWidget(m_calibrations, 2, 3);
    records->setColumnStretch(1, 2);
    records->setColumnStretch(3, 3);

    m_fullScale = Named(new CHartEdit, 1335);
    m_unit = Named(new CHartComboBox, 1339);
    m_flowType = Named(new CHartComboBox, 1188);
    m_flowReference = Named(new CHartComboBox, 1186);
    m_pressureReference = Named(new CHartComboBox, 1312);
    m_densityReference = Named(new CHartComboBox, 1146);
    m_medium = Named(new CHartComboBox, 1287);
    m_referenceMedium = Named(new CHartComboBox, 1347);
    auto* configuration = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {Label(1336, PageText(IDS_LINEARIZATION_FULL_SCALE)), m_fullScale},
        {Label(1340, PageText(IDS_LINEARIZATION_UNIT)), m_unit},
        {Label(1189, PageText(IDS_LINEARIZATION_FLOW_TYPE)), m_flowType},
        {Label(1187, PageText(IDS_FLOW_REFERENCE)), m_flowReference},
        {Label(1313, PageText(IDS_PRESSURE_REFERENCE)), m_pressureReference},
        {Label(1147, PageText(IDS_DENSITY_REFERENCE)), m_densityReference},
        {Label(1288, PageText(IDS_LINEARIZATION_FLUID)), m_medium},
        {Label(1348, PageText(IDS_LINEARIZATION_REFERENCE_FLUID)), m_referenceMedium},
    };
    // AddRow places each label and control on the next grid line; line then continues below them
    // for the begin button, the capture mode and the progress label.
    int line = 0;
    for (const auto& [label, control] : rows)
        AddRow(configuration, line++, {label, control});
    // The button stands for "Configuration Status"; checked is written as "1", unchecked as "0".
    m_begin = Named(new CHartCheckButton(PageText(IDS_BEGIN), nullptr), 1375);
    m_begin->SetValueTexts(QStringLiteral("1"), QStringLiteral("0"));
    configuration->addWidget(Label(1376, PageText(IDS_LINEARIZATION)), line, 0);
    configuration->addWidget(m_begin, line++, 1, Qt::AlignLeft);
    m_captureMode = Named(new QComboBox, 1284);
    configuration->addWidget(Label(1285, PageText(IDS_CAPTURE)), line, 0);
    configuration->addWidget(m_captureMode, line++, 1);
    m_progress = Label(1270, QString());
    configuration->addWidget(m_progress, line++, 0, 1, 2);
    configuration->setColumnStretch(1, 1);

    // Nothing is drawn in the picture's frame.
    auto* picture = Named(new QFrame, 1194);
    picture->setAutoFillBackground(true);
    QPalette black = picture->palette();
    black.setColor(QPalette::Window, Qt::black);
    picture->setPalette(black);
    picture->setMinimumSize(160, 100);

    auto* right = new QVBoxLayout;
    right->addLayout(records);
    right->addSpacing(8);
    right->addLayout(configuration);
    right->addWidget(Label(1195, PageText(IDS_PLOT)));
    right->addWidget(picture, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(table);
    left->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left);
    page->addSpacing(12);
    page->addLayout(right, 1);

    FillCodeTable({"FlowUnitsVolume", "FlowUnitsMass"}, {m_unit});
    // Normal mode is added and selected first; its signal is connected only further down, so
    // filling the box does not stop an average.
    m_captureMode->clear();
    m_captureMode->addItem(PageText(IDS_MODE_NORMAL), kModeNormal);
    m_captureMode->setCurrentIndex(0);
    m_captureMode->addItem(PageText(IDS_MODE_AVERAGE), kModeAverage);
    FillCodeTable({"Aggregates"}, {m_medium, m_referenceMedium});
    FillCodeTable({"PressureReference"}, {m_pressureReference});
    FillCodeTable({"DensityReference"}, {m_densityReference});
    FillCodeTable({"FlowType"}, {m_flowType});
    FillCodeTable({"FlowReference"}, {m_flowReference});
    SetUpToolTips();
    // The scale column can be read but not edited.
    for (CHartEdit* cell : m_scale)
        cell->SetEditable(FALSE);

    // textChanged fires on programmatic text as well, so reading a full scale or a flow also
    // recomputes the nominal currents.
    connect(m_fullScale, &QLineEdit::textChanged, this, &CPageLinearization::UpdateNominalCurrents);
    for (int k = 0; k < kRows; ++k) {
        connect(m_flow[static_cast<std::size_t>(k)], &QLineEdit::textChanged, this,
                &CPageLinearization::UpdateNominalCurrents);
        // The row index is captured by value, so each button captures its own row.
        connect(m_capture[static_cast<std::size_t>(k)], &QPushButton::clicked, this, [this, k] { OnCaptureRow(k); });
    }
    connect(m_begin, &QAbstractButton::clicked, this, [this] {
        // A push-like radio button: a click always checks it.
        m_begin->setChecked(true);
        OnBegin();
    });
    connect(m_captureMode, &QComboBox::currentIndexChanged, this, &CPageLinearization::OnCaptureModeChanged);
    // Binds the begin button to command 143, which OnBegin sends.
    BindCommandButton(m_begin, 143);
}

void CPageLinearization::BindPage()
{
    // If the command lists do not have the expected sizes, no field is bound.
    if (!CheckListSizes())
        return;
    BindField(TRUE, 142, QStringLiteral("Configuration Status"), m_begin);
    // The configuration is read with 144 and written with 145.
    const std::pair<const char*, CHartControl*> configuration[] = {
        {"FS Calibration Value", m_fullScale},
        {"Calibration Flow Unit Code", m_unit},
        {"Flow Type", m_flowType},
        {"Flags.Bit0", m_medium},
        {"Flags.Bit1", m_referenceMedium},
        {"Flags.Bit2", m_pressureReference},
        {"Flags.Bit4", m_densityReference},
        {"Flags.Bit5", m_flowReference},
    };
    // Each configuration field is bound twice under the same name: read through 144 and written
    // through 145.
    for (const auto& [field, control] : configuration) {
        BindField(TRUE, 144, QLatin1String(field), control);
        BindField(FALSE, 145, QLatin1String(field), control);
    }
    // A row is read with 146 and written with 147, each naming its index.
    for (int k = 0; k < kRows; ++k) {
        const auto row = static_cast<std::size_t>(k);
        // RecordIndex gives the position of the k-th 146 record; its "Index" is preset, so that
        // read asks the device for row k.
        const std::size_t read = RecordIndex(TRUE, 146, k);
        if (read < readCommands.size())
            readCommands[read].SetInt8(QStringLiteral("Index"), static_cast<std::uint8_t>(k));
        AddBinding(TRUE, read, QStringLiteral("x Value"), m_flow[row]);
        AddBinding(TRUE, read, QStringLiteral("y Value"), m_current[row]);
        const std::size_t write = RecordIndex(FALSE, 147, k);
        // The write's index is a fixed value text with no control behind it.
        AddBinding(FALSE, write, QStringLiteral("Index"), nullptr, QString::number(k));
        AddBinding(FALSE, write, QStringLiteral("x Value"), m_flow[row]);
        AddBinding(FALSE, write, QStringLiteral("y Value"), m_current[row]);
    }
    // Both record reads fill their three cells in the order date, hour, calibrator.
    for (const auto& [command, cells] : {std::pair{200, &m_manufacturerRecord}, std::pair{202, &m_userRecord}}) {
        BindField(TRUE, command, QStringLiteral("Date"), (*cells)[0]);
        BindField(TRUE, command, QStringLiteral("Hour"), (*cells)[1]);
        BindField(TRUE, command, QStringLiteral("Calibrator ID"), (*cells)[2]);
    }
    BindField(TRUE, 204, QStringLiteral("Calibrations"), m_calibrations);
}

// Each row's nominal current comes from the full scale text and that row's flow text, both taken
// as they stand on the screen.
void CPageLinearization::UpdateNominalCurrents()
{
    const QString fullScale = m_fullScale->text();
    for (int k = 0; k < kRows; ++k) {
        const auto row = static_cast<std::size_t>(k);
        m_nominal[row]->setText(CLinearizationTable::NominalCurrent(fullScale, m_flow[row]->text()));
    }
}

// For every cell it saves the screen text and value read into saved[2 * row + c]; row 3's current,
// for example, goes to saved[7]. It then puts the device form into the cell. An edited cell gets
// its converted text, and every other cell gets deviceValue. The result is true when a cell was
// refused, or when an edited cell's device text differs from deviceValue.
bool CPageLinearization::RowsToDevice(std::array<SavedCell, 2 * kRows>& saved,
                                      std::vector<std::pair<CHartEdit*, QString>>& refused)
{
    const QString fullScale = m_fullScale->text();
    bool changed = false;
    for (int k = 0; k < kRows; ++k) {
        const auto row = static_cast<std::size_t>(k);
        const QString flowText = m_flow[row]->text();
        const QString currentText = m_current[row]->text();
        const std::pair<CHartEdit*, std::optional<QString>> cells[] = {
            {m_flow[row], CLinearizationTable::FlowToDevice(flowText, fullScale)},
            {m_current[row], CLinearizationTable::CurrentToDevice(currentText)},
        };
        for (std::size_t c = 0; c < 2; ++c) {
            CHartEdit* cell = cells[c].first;
            const QString typed = cell->text();
            saved[2 * row + c] = {typed, cell->lastReadValue};
            // Only what the user edited is converted: a cell as read goes back as the device
            // sent it, whatever the full scale (0, NaN) would make of its screen text.
            const bool edited = cell->IsChanged(FALSE) != FALSE;
            // A conversion that returns nothing refuses the cell. Unparsable text gets the IEEE
            // 754 reason; a valid flow without a full scale gets the full-scale-first text;
            // anything else gets the generic invalid-input text.
            if (edited && !cells[c].second) {
                // Neither a deleted point nor another value: the cell stays back.
                QString reason;
                if (!ParseScreenNumber(typed))
                    reason = InvalidInputReason(HART_TYPE_IEEE754);
                else if (c == 0 && !CLinearizationTable::HasFullScale(fullScale))
                    reason =
                        InsertHartArgument(PageText(IDS_SET_FULL_SCALE_FIRST), PageText(IDS_LINEARIZATION_FULL_SCALE));
                else
                    reason = PageText(IDS_INVALID_INPUT);
                refused.emplace_back(cell, reason);
                changed = true;
            }
            // A refused or unedited cell takes the device's value, so it goes back unchanged.
            const QString device = edited && cells[c].second ? *cells[c].second : cell->deviceValue;
            {
                // Blocking the cell's signals keeps the temporary device text from recomputing the
                // nominal currents.
                const QSignalBlocker quiet(cell);
                cell->setText(device);
            }
            // The value read is set to the device form as well, so the cell's device text is
            // compared with the device's own form.
            cell->lastReadValue = cell->deviceValue;
            if (edited && device != cell->deviceValue)
                changed = true;
        }
    }
    return changed;
}

// Marks each refused cell with its reason and every other changed cell with the "held with the
// table" text. An earlier entry for the same control is erased first, so each control is listed in
// heldBack at most once. keepThroughRead lets the next read keep the typed text.
void CPageLinearization::HoldBackTable(const std::vector<std::pair<CHartEdit*, QString>>& refused)
{
    const auto named = [this](const CHartControl* control) {
        return std::any_of(heldBack.begin(), heldBack.end(),
                           [control](const HartHeldBackField& field) { return field.control == control; });
    };
    const auto holdBack = [this](CHartEdit* control, int command, const char* field, const QString& reason) {
        std::erase_if(heldBack, [control](const HartHeldBackField& entry) { return entry.control == control; });
        control->SetState(HART_STATE_ERROR, InsertHartArgument(writeErrorFormat, reason));
        control->keepThroughRead = true;
        heldBack.push_back({command, QLatin1String(field), reason, FieldLabel(control), control});
    };
    for (const auto& [cell, reason] : refused) {
        // The cell's column is known by whether it belongs to m_flow.
        const bool flow = std::find(m_flow.begin(), m_flow.end(), cell) != m_flow.end();
        holdBack(cell, 147, flow ? "x Value" : "y Value", reason);
    }
    // The other points the user changed wait for the whole table.
    const QString withTable = PageText(IDS_HELD_WITH_TABLE);
    for (std::size_t row = 0; row < kRows; ++row) {
        for (CHartEdit* cell : {m_flow[row], m_current[row]}) {
            // Cells already listed, whether refused above or held back before, keep their own
            // reason.
            if (cell->IsChanged(FALSE) && !named(cell))
                holdBack(cell, 147, cell == m_flow[row] ? "x Value" : "y Value", withTable);
        }
    }
}

// Runs after the base class has queued the writes, so the user again sees the texts that
// RowsToDevice replaced.
void CPageLinearization::RestoreRows(const std::array<SavedCell, 2 * kRows>& saved)
{
    for (int k = 0; k < kRows; ++k) {
        const auto row = static_cast<std::size_t>(k);
        CHartEdit* cells[] = {m_flow[row], m_current[row]};
        for (std::size_t c = 0; c < 2; ++c) {
            // The screen text and the value read come back; the state the write gave stays.
            const QSignalBlocker quiet(cells[c]);
            cells[c]->setText(saved[2 * row + c].text);
            cells[c]->lastReadValue = saved[2 * row + c].lastRead;
        }
    }
    // Signals were blocked while restoring, so the nominal currents are recomputed once at the
    // end.
    UpdateNominalCurrents();
}

// Each row's device values are taken from the text that the base read put into the cells. For a
// kept cell they come from its lastReadValue, because the cell still shows what the user typed.
// They are normalised and turned into screen text with the full scale. Kept cells only update
// their value read; the others show the new text.
void CPageLinearization::RowsFromDevice(const std::array<bool, 2 * kRows>& kept)
{
    const QString fullScale = m_fullScale->text();
    for (int k = 0; k < kRows; ++k) {
        const auto row = static_cast<std::size_t>(k);
        // A row whose read failed keeps what it shows (marked by the read).
        const std::size_t record = kFirstRowRead + row;
        // Row k was read by record kFirstRowRead + k, so a failed read skips its row.
        if (record < readCommands.size() && readCommands[record].errorFlag)
            continue;
        CHartEdit* cells[] = {m_flow[row], m_current[row]};
        for (std::size_t c = 0; c < 2; ++c) {
            // A cell a write held back shows what the user typed; the device's text is its value read.
            const QString read = kept[2 * row + c] ? cells[c]->lastReadValue : cells[c]->text();
            cells[c]->deviceValue =
                c == 0 ? CLinearizationTable::NormalisedFlow(read) : CLinearizationTable::NormalisedCurrent(read);
        }
        const CLinearizationTable::DisplayRow shown =
            CLinearizationTable::FromDevice(cells[0]->deviceValue, cells[1]->deviceValue, fullScale);
        const QString texts[] = {shown.flow, shown.current};
        for (std::size_t c = 0; c < 2; ++c) {
            // The screen shows another form of the bytes read, which go back as they came.
            const QByteArray bytes = cells[c]->readBytes;
            if (kept[2 * row + c])
                cells[c]->lastReadValue = texts[c];
            else
                cells[c]->SetReadValue(texts[c]);
            cells[c]->readBytes = bytes;
        }
    }
}

void CPageLinearization::ReadDone()
{
    // The keep flags are taken first, before the base class handles the read.
    std::array<bool, 2 * kRows> kept{};
    for (std::size_t row = 0; row < kRows; ++row) {
        kept[2 * row] = m_flow[row]->keepThroughRead;
        kept[2 * row + 1] = m_current[row]->keepThroughRead;
    }
    CHartPageData::ReadDone();
    const CHartCommand* configuration = FindCommand(144, TRUE);
    // When 144 was read but its full scale is not a finite number, the edit is emptied and
    // forgotten, shows the not-available placeholder and is marked with a read error. A failed 144
    // read leaves the placeholder as it was.
    if (configuration && !configuration->errorFlag && !IsFiniteNumber(m_fullScale->text())) {
        // A full scale that is no number is not shown, and never written back as read.
        m_fullScale->SetReadValue(QString());
        m_fullScale->ForgetReadValue();
        m_fullScale->setPlaceholderText(PageText(IDS_NOT_AVAILABLE));
        m_fullScale->SetState(HART_STATE_ERROR, InsertHartArgument(readErrorFormat, PageText(IDS_NOT_AVAILABLE)));
    } else if (configuration && !configuration->errorFlag) {
        m_fullScale->setPlaceholderText(QString());
    }
    // The rows are converted last, because FromDevice depends on the full scale text just settled,
    // even when it was cleared.
    RowsFromDevice(kept);
}

void CPageLinearization::PrepareWrite(std::vector<CHartCommand*>* queue)
{
    std::array<SavedCell, 2 * kRows> saved;
    std::vector<std::pair<CHartEdit*, QString>> refused;
    const bool changed = RowsToDevice(saved, refused);
    CHartCommand* configuration = FindCommand(145, FALSE);
    // A changed table always goes with its configuration.
    if (changed && configuration)
        forcedWrites.push_back(configuration);
    CHartPageData::PrepareWrite(queue);
    if (configuration) {
        // The device's table index stays unless the table changed.
        if (changed) {
            // The flows are collected before RestoreRows, so TableIndex sees their device form.
            std::vector<QString> flows;
            for (CHartEdit* cell : m_flow)
                flows.push_back(cell->text());
            configuration->SetValueText(QStringLiteral("Table Index"),
                                        QString::number(CLinearizationTable::TableIndex(flows)));
        }
        // A failing configuration write stops the queue.
        configuration->abortOnFailure = TRUE;
    }
    RestoreRows(saved);
    // Without a change in the table, or without a queue, no calibration record and no status
    // command is sent.
    if (!changed || !queue)
        return;
    // A table whose points or configuration stay back is not written in part.
    if (!heldBack.empty() || !refused.empty()) {
        // Every row write 147 and the configuration write 145 are removed. heldBack may also hold
        // fields that the base PrepareWrite kept back.
        std::erase_if(*queue, [this](const CHartCommand* record) {
            return record->number == 147 || record == FindCommand(145, FALSE);
        });
        HoldBackTable(refused);
        return;
    }

    CN6Transmitter* module = Module();
    const int level = module ? module->AccessLevel() : 0;
    // At access level 1 or above the calibration is recorded with 201, otherwise with 203. The
    // hour is the current 24-hour hour in two digits, and the calibrator is the order's user name
    // or "unknown".
    if (CHartCommand* record = FindCommand(level >= 1 ? 201 : 203, FALSE)) {
        record->ClearError();
        record->ClearData();
        record->SetValueText(QStringLiteral("Date"), CLinearizationTable::RecordDate(QDate::currentDate()));
        record->SetValueText(QStringLiteral("Hour"), QTime::currentTime().toString(QStringLiteral("HH")));
        COrderDocument* document = module ? module->orderDocument : nullptr;
        record->SetValueText(QStringLiteral("Calibrator ID"),
                             document ? GetFixedText(document->UserName) : QStringLiteral("unknown"));
        queue->push_back(record);
    }
    // Sent last, with Table Status 1 and Configuration Status 0, the reverse of what OnBegin
    // sends.
    if (CHartCommand* status = FindCommand(143, FALSE)) {
        status->ClearError();
        status->ClearData();
        status->SetValueText(QStringLiteral("Table Status"), QStringLiteral("1"));
        status->SetValueText(QStringLiteral("Configuration Status"), QStringLiteral("0"));
        status->abortOnFailure = TRUE;
        queue->push_back(status);
    }
}

// Leaving the page ends a running average and its poll.
LRESULT CPageLinearization::OnLeave(WPARAM, LPARAM)
{
    StopAveraging();
    return 0;
}

void CPageLinearization::EndDeviceWork()
{
    StopAveraging();
}

// Sends 143 at once, with Table Status 0 and Configuration Status 1.
void CPageLinearization::OnBegin()
{
    RunPageCommand(143, {{QStringLiteral("Table Status"), QStringLiteral("0")},
                         {QStringLiteral("Configuration Status"), QStringLiteral("1")}});
}

// Changing the mode throws away a running average.
void CPageLinearization::OnCaptureModeChanged()
{
    StopAveraging();
}

// Normal mode reads the current once per click. Average mode starts sampling on the first click;
// on the second click it writes the average with two decimals into the row and stops.
void CPageLinearization::OnCaptureRow(int row)
{
    CHartEdit* cell = m_current[static_cast<std::size_t>(row)];
    switch (m_captureMode->currentData().toInt()) {
    case kModeNormal:
        // A failed reading leaves the cell as it was.
        if (const std::optional<double> current = ReadCurrentOnce())
            cell->SetCurrentText(FormatFixedForScreen(*current, 2));
        break;
    case kModeAverage:
        if (m_averaging)
            cell->SetCurrentText(FormatFixedForScreen(StopAveraging(), 2));
        else
            StartAveraging();
        break;
    default:
        break;
    }
}

// Runs command 3 once; it gives nothing when the command fails or its answer has no "PV Current".
std::optional<double> CPageLinearization::ReadCurrentOnce()
{
    CHartCommand record;
    if (!RunPageCommand(3, {}, &record))
        return std::nullopt;
    QString text;
    if (!record.GetValueText(QStringLiteral("PV Current"), text))
        return std::nullopt;
    return ReadScreenNumber(text);
}

// The samples are cleared before the poll starts; m_averaging is set only when there is a driver
// and the poll started.
void CPageLinearization::StartAveraging()
{
    if (m_averaging)
        return;
    m_average.Reset();
    if (Driver() && StartPoll())
        m_averaging = true;
}

// The average is taken before the reset, so the caller gets the value collected so far. The cyclic
// poll is stopped and the progress line cleared.
double CPageLinearization::StopAveraging()
{
    const double average = m_average.Average();
    if (Driver())
        StopCyclic(Driver());
    m_progress->clear();
    m_average.Reset();
    m_averaging = false;
    return average;
}

// Only a successfully read PV current is added.
void CPageLinearization::OnCyclicData()
{
    // An answer posted before the average ended belongs to none.
    if (!m_averaging || !Driver())
        return;
    float current = 0;
    BOOL read = FALSE;
    ReadCyclicRecord([&](CHartCommand& record) { read = record.GetFloat(QStringLiteral("PV Current"), current); });
    if (!read)
        return;
    m_average.Add(current);
    // "%d" is replaced by the count and "%.2f" by the running average; for example, samples 4.00,
    // 4.02 and 4.04 show 3 and 4.02.
    QString text = InsertHartArgument(PageText(IDS_AVERAGE), QString::number(m_average.Count()), QStringLiteral("%d"));
    text = InsertHartArgument(text, FormatFixedForScreen(m_average.Average(), 2), QStringLiteral("%.2f"));
    m_progress->setText(text);
}

} // namespace n6
