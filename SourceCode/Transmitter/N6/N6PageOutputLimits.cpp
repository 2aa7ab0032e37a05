/*
 * Builds the page for two limit switches side by side and moves their settings through the
 * device's read and write limit-switch commands, one record per switch. The read list holds the
 * read command twice, then command 3 for the live flow and counter, then the additional-status
 * command; the write list holds the write command twice. BindPage ties each switch's six settings
 * to its own read and write record and fixes the switch number in both. After a read, ReadDone
 * shows each switch's status bits in the box its function selects, and UpdateLimitSwitchControls
 * opens only the parameters that function uses, given the access level.
 */
#include "N6PageOutputLimits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "HartComboBox.h"
#include "HartDriver.h"
#include "HartEdit.h"
#include "HartMultiLineEdit.h"
#include "N6DialogItems.h"
#include "N6StringIds.h"

namespace n6 {

namespace {

// Each limit-switch command appears once per switch in the page's lists, so a record is found by
// its number and the switch index k through RecordIndex and NthCommand.
constexpr int kReadLimitSwitch = 153;
constexpr int kWriteLimitSwitch = 154;
constexpr int kAdditionalStatus = 48;

// The control ids of one switch.
struct SwitchIds
{
    int heading, line, function, flow, flowLimit, hysteresis, flowUnit, flowStatus, counter, counterLimit, counterUnit,
        counterStatus;
    // The label of each control has the control's id plus one.
};
// Row 0 belongs to B1 and row 1 to B2, in the same order as kStatusKeys and kStatusBytes.
constexpr SwitchIds kIds[] = {
    {1203, 1196, 1419, 1170, 1172, 1209, 1176, 1174, 1120, 1122, 1126, 1124},
    {1204, 1201, 1421, 1178, 1180, 1211, 1184, 1182, 1128, 1130, 1134, 1132},
};

// The status bits of a switch, in the order their texts are listed.
constexpr const char* kStatusKeys[2][4] = {
    {"B1 active", "B1 Flow >= limit", "B1 Flow < limit", "B1 Counter > limit"},
    {"B2 active", "B2 Flow >= limit", "B2 Flow < limit", "B2 Counter > limit"},
};
// Switch k's status is the byte named kStatusBytes[k] in the additional-status record; its bits 0
// to 3 pick the texts of kStatusKeys[k].
constexpr const char* kStatusBytes[] = {"StatusByte 2", "StatusByte 3"};

} // namespace

// Flow value, limit-free counter and both status boxes carry false for both functions, so
// UpdateLimitSwitchControls never opens them; the flow limit, hysteresis and flow unit open only
// for function 1, the counter limit and unit only for function 2.
std::array<CPageOutputLimits::LimitSwitch::Parameter, 9> CPageOutputLimits::LimitSwitch::Parameters() const
{
    return {{{flow, false, false},
             {flowLimit, true, false},
             {hysteresis, true, false},
             {flowUnit, true, false},
             {flowStatus, false, false},
             {counter, false, false},
             {counterLimit, false, true},
             {counterUnit, false, true},
             {counterStatus, false, false}}};
}

CPageOutputLimits::CPageOutputLimits(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = 1004,
               .commandId = 126,
               .iconId = 1013,
               .name = "Ausgangsgrenzen",
               .readCommands = {kReadLimitSwitch, kReadLimitSwitch, 3, kAdditionalStatus},
               .writeCommands = {kWriteLimitSwitch, kWriteLimitSwitch}},
              module, parent)
{
    auto* columns = new QHBoxLayout(this);
    // Two equal columns, each stretching by 1, with 16 pixels between them.
    for (int k = 0; k < kSwitches; ++k) {
        if (k > 0)
            columns->addSpacing(16);
        columns->addLayout(BuildSwitch(k), 1);
    }

    FillCodeTable({"FlowUnitsVolume", "FlowUnitsMass"}, {m_switches[0].flowUnit, m_switches[1].flowUnit});
    FillCodeTable({"CounterUnitsVolume", "CounterUnitsMass"}, {m_switches[0].counterUnit, m_switches[1].counterUnit});
    FillCodeTable({"LimitSwitchTypes"}, {m_switches[0].function, m_switches[1].function});
    SetUpToolTips();

    // A new function changes which parameters are editable at once, not only after the next read.
    for (int k = 0; k < kSwitches; ++k) {
        connect(m_switches[static_cast<std::size_t>(k)].function, &QComboBox::currentIndexChanged, this,
                [this, k] { UpdateLimitSwitchControls(k); });
    }
}

QVBoxLayout* CPageOutputLimits::BuildSwitch(int index)
{
    const SwitchIds& ids = kIds[index];
    LimitSwitch& limitSwitch = m_switches[static_cast<std::size_t>(index)];
    auto* column = new QVBoxLayout;
    column->addLayout(Heading(Bold(Label(ids.heading, PageText(index == 0 ? IDS_LIMIT_B1 : IDS_LIMIT_B2))), ids.line));

    limitSwitch.function = Named(new CHartComboBox(this), ids.function);
    limitSwitch.flow = Named(new CHartEdit(this), ids.flow);
    limitSwitch.flowLimit = Named(new CHartEdit(this), ids.flowLimit);
    limitSwitch.hysteresis = Named(new CHartEdit(this), ids.hysteresis);
    limitSwitch.flowUnit = Named(new CHartComboBox(this), ids.flowUnit);
    limitSwitch.flowStatus = Named(new CHartMultiLineEdit(this), ids.flowStatus);
    limitSwitch.counter = Named(new CHartEdit(this), ids.counter);
    limitSwitch.counterLimit = Named(new CHartEdit(this), ids.counterLimit);
    limitSwitch.counterUnit = Named(new CHartComboBox(this), ids.counterUnit);
    limitSwitch.counterStatus = Named(new CHartMultiLineEdit(this), ids.counterStatus);
    // Present values and status boxes are display-only; nothing on this page makes them editable
    // again.
    for (CHartControl* readOnly : std::initializer_list<CHartControl*>{limitSwitch.flow, limitSwitch.flowStatus,
                                                                       limitSwitch.counter, limitSwitch.counterStatus})
        readOnly->SetEditable(FALSE);
    for (CHartMultiLineEdit* status : {limitSwitch.flowStatus, limitSwitch.counterStatus}) {
        // Room for the four status lines a switch can have, long ones wrapped.
        status->setFixedHeight(status->fontMetrics().lineSpacing() * 5 + 2 * status->frameWidth() + 8);
        status->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    const struct
    {
        int id;
        unsigned stringId;
        QWidget* field;
    } rows[] = {{ids.function, IDS_FUNCTION, limitSwitch.function},
                {ids.flow, IDS_FLOW, limitSwitch.flow},
                {ids.flowLimit, IDS_FLOW_LIMIT, limitSwitch.flowLimit},
                {ids.hysteresis, IDS_HYSTERESIS, limitSwitch.hysteresis},
                {ids.flowUnit, IDS_UNIT, limitSwitch.flowUnit},
                {ids.flowStatus, IDS_STATUS, limitSwitch.flowStatus},
                {ids.counter, IDS_COUNTER, limitSwitch.counter},
                {ids.counterLimit, IDS_COUNTER_LIMIT, limitSwitch.counterLimit},
                {ids.counterUnit, IDS_UNIT, limitSwitch.counterUnit},
                {ids.counterStatus, IDS_STATUS, limitSwitch.counterStatus}};
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Every label is capped at the width of the counter-limit text plus 8 pixels, so both
    // switches' labels share one column width and longer texts wrap.
    const int labelWidth = fontMetrics().horizontalAdvance(PageText(IDS_COUNTER_LIMIT)) + 8;
    int row = 0;
    for (const auto& entry : rows) {
        // The label takes the control's id plus one, as SwitchIds lays down.
        QLabel* label = Label(entry.id + 1, PageText(entry.stringId));
        // A label longer than the column, such as "Durchfluss- grenze", takes two lines.
        label->setWordWrap(true);
        label->setMaximumWidth(labelWidth);
        const bool status = entry.field == limitSwitch.flowStatus || entry.field == limitSwitch.counterStatus;
        // Status boxes are several lines tall, so their labels sit at the top instead of the
        // middle.
        grid->addWidget(label, row, 0, status ? Qt::AlignTop : Qt::AlignVCenter);
        grid->addWidget(entry.field, row++, 1);
        // The counter's parameters set apart from the flow's.
        if (entry.field == limitSwitch.flowStatus)
            grid->setRowMinimumHeight(row++, 6);
    }
    grid->setColumnMinimumWidth(0, labelWidth);
    column->addLayout(grid);
    column->addStretch(1);
    return column;
}

CHartCommand* CPageOutputLimits::NthCommand(int number, int k, BOOL read)
{
    std::vector<CHartCommand>& records = read ? readCommands : writeCommands;
    const std::size_t index = RecordIndex(read, number, k);
    // Null when the index runs past the records, so callers test the pointer before use.
    return index < records.size() ? &records[index] : nullptr;
}

void CPageOutputLimits::BindPage()
{
    // Without the expected list sizes the records cannot be indexed by switch, so nothing is
    // bound.
    if (!CheckListSizes())
        return;
    static const char* const kFields[] = {"Function",         "Flow Limit Value",    "Flow Limit Unit",
                                          "Hysteresis Value", "Counter Limit Value", "Counter Limit Unit"};
    for (int k = 0; k < kSwitches; ++k) {
        const LimitSwitch& limitSwitch = m_switches[static_cast<std::size_t>(k)];
        CHartControl* const controls[] = {limitSwitch.function,   limitSwitch.flowLimit,    limitSwitch.flowUnit,
                                          limitSwitch.hysteresis, limitSwitch.counterLimit, limitSwitch.counterUnit};
        // For k = 1 these are the second write record and the second read record, those of switch
        // B2.
        const std::size_t write = RecordIndex(FALSE, kWriteLimitSwitch, k);
        const std::size_t read = RecordIndex(TRUE, kReadLimitSwitch, k);
        // The write request's switch number is bound to no control and always goes out as "1" or
        // "2".
        AddBinding(FALSE, write, QStringLiteral("Limit Switch"), nullptr, QString::asprintf("%d", k + 1));
        // The read request is set for switch k+1 directly in its record, as no control feeds it.
        if (CHartCommand* record = NthCommand(kReadLimitSwitch, k, TRUE))
            record->SetInt8(QStringLiteral("Limit Switch"), static_cast<std::uint8_t>(k + 1));
        // Each of the six settings is bound both ways to the same control, so a read fills what a
        // write sends.
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            AddBinding(FALSE, write, QLatin1String(kFields[i]), controls[i]);
            AddBinding(TRUE, read, QLatin1String(kFields[i]), controls[i]);
        }
        // Both switches bind the same command-3 PV and SV, so both columns show one flow and one
        // counter.
        BindField(TRUE, 3, QStringLiteral("PV Value"), limitSwitch.flow);
        BindField(TRUE, 3, QStringLiteral("SV Value"), limitSwitch.counter);
    }
}

int CPageOutputLimits::FunctionOf(int index) const
{
    const CHartComboBox* box = m_switches[static_cast<std::size_t>(index)].function;
    // An empty selection gives -1, which matches neither function and so locks every parameter.
    return box->currentIndex() < 0 ? -1 : box->itemData(box->currentIndex()).toInt();
}

void CPageOutputLimits::UpdateLimitSwitchControls(int index)
{
    if (index < 0 || index >= kSwitches)
        return;
    const int function = FunctionOf(index);
    const CHartCommand* record = NthCommand(kWriteLimitSwitch, index, FALSE);
    // No write record, or an access level below that record's minimum, locks all parameters
    // whatever the function.
    const bool levelReached = record && AccessLevelGiven() >= record->minAccessLevel;
    for (const auto& parameter : m_switches[static_cast<std::size_t>(index)].Parameters()) {
        // Function 2, for example, opens only the counter limit and the counter unit; any other
        // value opens none.
        const bool open = (function == kFlowLimit && parameter.flowFunction) ||
                          (function == kCounterLimit && parameter.counterFunction);
        parameter.control->SetEditable(open && levelReached ? TRUE : FALSE);
    }
}

void CPageOutputLimits::ReadDone()
{
    // The base read runs first so the function boxes hold the device's values before FunctionOf
    // looks at them.
    CHartPageData::ReadDone();
    int functions[kSwitches];
    for (int k = 0; k < kSwitches; ++k)
        functions[k] = FunctionOf(k);
    // Without an additional-status record the status boxes keep their text; editability is still
    // updated below.
    if (CHartCommand* status = FindCommand(kAdditionalStatus, TRUE)) {
        const CHartDriver* driver = Driver();
        for (int k = 0; k < kSwitches; ++k) {
            const LimitSwitch& limitSwitch = m_switches[static_cast<std::size_t>(k)];
            const bool flow = functions[k] == kFlowLimit;
            CHartMultiLineEdit* shown = flow ? limitSwitch.flowStatus : limitSwitch.counterStatus;
            // The other box showed the status under the function before: it is no longer true.
            (flow ? limitSwitch.counterStatus : limitSwitch.flowStatus)->SetCurrentText(QString());
            // A failed read leaves the bytes of an earlier one in the record: no status then.
            std::uint8_t byte = 0;
            if (status->errorFlag || !status->GetInt8(QLatin1String(kStatusBytes[k]), byte))
                byte = 0;
            QString text;
            // With bits 0 and 2 set, the box shows two lines, the first and the third text of the
            // switch's list.
            for (int bit = 0; bit < 4; ++bit) {
                if (!IsBitSet(bit, byte))
                    continue;
                const QString key = QLatin1String(kStatusKeys[k][bit]);
                // Without a driver the untranslated key is shown.
                text += (driver ? driver->Translate(key) : key) + QStringLiteral("\r\n");
            }
            shown->SetCurrentText(text);
        }
    }
    // Runs after the status so each switch's editability follows the function just read.
    for (int k = 0; k < kSwitches; ++k)
        UpdateLimitSwitchControls(k);
}

bool CPageOutputLimits::CountsAsChange(const CHartControl& control) const
{
    // A value typed before its function made it read-only is no reason to write; it goes out
    // only with another change of its switch.
    return control.IsEditable() != FALSE;
}

} // namespace n6
