/*
 * Builds the output-values page: measuring range and full-scale calibration shown read-only, the
 * present flow and counter with their units, damping, the low-flow cut-off and the counter's
 * start, stop and reset. Values come from commands 3, 14, 15, 134 and 144 and go out through 34,
 * 44, 53 and 135 on a write-all. The cut-off and counter buttons instead send their own command at
 * once and keep their button sets, m_cutOff and m_counterSwitch, in step through Confirm, Restore
 * and Clear. Command 3 is also polled cyclically to refresh the flow and counter.
 */
#include "N6PageOutputValues.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "HartCheckButton.h"
#include "HartComboBox.h"
#include "HartEdit.h"
#include "N6DialogItems.h"
#include "N6StringIds.h"

namespace n6 {

namespace {

// Command 3 is both read once with the page and polled; OnCyclicData takes its PV and SV.
constexpr int kCyclicCommand = 3;
constexpr int kLowFlowCutOffWrite = 135;
constexpr int kCounterControl = 136;
constexpr int kCounterReset = 137;

// A check button drawn as a push button that stays pressed while checked, clickable all over.
class CPushLikeCheckButton : public CHartCheckButton
{
public:
    using CHartCheckButton::CHartCheckButton;

    // Measured as a push button with the same text rather than as a check box, so it keeps
    // push-button size.
    QSize sizeHint() const override
    {
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole rectangle takes clicks, not only an indicator area.
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        // Checked draws pressed and on; unchecked draws off, and pressed only while the mouse
        // holds it down.
        option.state |= isChecked() ? QStyle::State_On | QStyle::State_Sunken : QStyle::State_Off;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

} // namespace

CPageOutputValues::CPageOutputValues(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = 1005,
               .commandId = 125,
               .iconId = 1014,
               .name = "Ausgangsgrößen",
               .readCommands = {3, 14, 15, 134, 144},
               .writeCommands = {34, 44, 53, 135},
               .cyclicCommand = kCyclicCommand},
              module, parent)
{
    BuildLayout();
    // Volume units first, mass units behind them.
    FillCodeTable({"FlowUnitsVolume", "FlowUnitsMass"}, {m_flowUnit, m_fullScaleUnit, m_rangeUnit});
    FillCodeTable({"CounterUnitsVolume", "CounterUnitsMass"}, {m_counterUnit});
    SetUpToolTips();
    // Both buttons show the one field "LFC".
    m_cutOffOn->SetValueTexts(QStringLiteral("1"), QStringLiteral("0"));
    m_cutOffOff->SetValueTexts(QStringLiteral("0"), QStringLiteral("1"));
    // Until a read, the unchecked buttons stand for no value: a write-all must not switch
    // the cut-off off with empty thresholds.
    m_cutOffOn->SetReadValue(m_cutOffOn->GetCurrentText());
    m_cutOffOff->SetReadValue(m_cutOffOff->GetCurrentText());

    m_cutOff.SetButtons({m_cutOffOn, m_cutOffOff});
    // Each cut-off button is tied to command 135, and a click switches the cut-off to the state
    // that button stands for, "1" for on and "0" for off.
    for (const auto& [button, state] : {std::pair{m_cutOffOn, "1"}, std::pair{m_cutOffOff, "0"}}) {
        BindCommandButton(button, kLowFlowCutOffWrite);
        connect(button, &QAbstractButton::clicked, this,
                [this, state] { SwitchLowFlowCutOff(QString::fromLatin1(state)); });
    }
    m_counterSwitch.SetButtons({m_counterStart, m_counterStop});
    // Start and stop work the same way through command 136, with "1" to start and "0" to stop.
    for (const auto& [button, state] : {std::pair{m_counterStart, "1"}, std::pair{m_counterStop, "0"}}) {
        BindCommandButton(button, kCounterControl);
        connect(button, &QAbstractButton::clicked, this, [this, state] { SwitchCounter(QString::fromLatin1(state)); });
    }
    // Reset sends command 137 on a click; it is not checkable and belongs to no button set.
    SendOnClick(m_counterReset, kCounterReset);
}

void CPageOutputValues::BuildLayout()
{
    auto* page = new QVBoxLayout(this);

    page->addLayout(Heading(Bold(Label(1203, PageText(IDS_MEASURING_RANGE))), 1196));
    auto* range = new QGridLayout;
    range->setColumnStretch(1, 1);
    // Columns 0 and 1 hold the calibration, column 2 is a 24-pixel gap and columns 3 and 4 hold
    // the operation values.
    range->setColumnStretch(4, 1);
    range->setColumnMinimumWidth(2, 24);
    range->addWidget(Label(1205, PageText(IDS_CALIBRATION)), 0, 0, 1, 2);
    m_fullScale = ReadOnlyEdit(1335, this);
    m_fullScaleUnit = Named(new CHartComboBox(this), 1337);
    m_fullScaleUnit->SetEditable(FALSE);
    AddRow(range, 1, {Label(1336, PageText(IDS_FULL_SCALE)), m_fullScale});
    AddRow(range, 2, {Label(1338, PageText(IDS_OUTPUT_UNIT)), m_fullScaleUnit});

    range->addWidget(Label(1206, PageText(IDS_OPERATION)), 0, 3, 1, 2);
    m_lowerRange = ReadOnlyEdit(1260, this);
    m_lowerSensorLimit = ReadOnlyEdit(1378, this);
    m_upperSensorLimit = ReadOnlyEdit(1155, this);
    m_upperRange = ReadOnlyEdit(1426, this);
    m_rangeUnit = Named(new CHartComboBox(this), 1257);
    m_rangeUnit->SetEditable(FALSE);
    const struct
    {
        int labelId;
        unsigned stringId;
        QWidget* field;
    } operation[] = {{1261, IDS_LOWER_LIMIT, m_lowerRange},
                     {1379, IDS_START_VALUE, m_lowerSensorLimit},
                     {1156, IDS_FULL_SCALE, m_upperSensorLimit},
                     {1427, IDS_UPPER_LIMIT, m_upperRange},
                     {1258, IDS_OUTPUT_UNIT, m_rangeUnit}};
    int row = 1;
    for (const auto& entry : operation)
        AddRow(range, row++, {Label(entry.labelId, PageText(entry.stringId)), entry.field}, 3);
    page->addLayout(range);
    page->addSpacing(8);

    page->addLayout(Heading(Bold(Label(1204, PageText(IDS_MEASURED_VALUE))), 1197));
    auto* values = new QGridLayout;
    values->setColumnStretch(1, 1);
    values->setColumnStretch(4, 1);
    values->setColumnMinimumWidth(2, 24);
    m_flow = ReadOnlyEdit(1330, this);
    m_flowUnit = Named(new CHartComboBox(this), 1332);
    m_damping = Named(new CHartEdit(this), 1399);
    AddRow(values, 0, {Label(1331, PageText(IDS_OUTPUT_FLOW)), m_flow});
    AddRow(values, 1, {Label(1333, PageText(IDS_OUTPUT_UNIT)), m_flowUnit});
    AddRow(values, 2, {Label(1400, PageText(IDS_TIME_CONSTANT)), m_damping});

    QLabel* cutOff = Label(1207, PageText(IDS_LOW_FLOW_CUT_OFF));
    // The cut-off label spans both columns of row 3; its buttons sit in column 1 of row 4, with
    // the thresholds below.
    values->addWidget(cutOff, 3, 0, 1, 2);
    m_cutOffOn = Named(new CPushLikeCheckButton(PageText(IDS_ON), this), 1297);
    m_cutOffOff = Named(new CPushLikeCheckButton(PageText(IDS_OFF), this), 1294);
    SetFieldLabel(m_cutOffOn, cutOff->text());
    // The group keeps on and off mutually exclusive; ReadDone relaxes this while a read sets them.
    m_cutOffGroup = new QButtonGroup(this);
    m_cutOffGroup->addButton(m_cutOffOn);
    m_cutOffGroup->addButton(m_cutOffOff);
    auto* cutOffButtons = new QHBoxLayout;
    cutOffButtons->addWidget(m_cutOffOn);
    cutOffButtons->addWidget(m_cutOffOff);
    cutOffButtons->addStretch(1);
    values->addLayout(cutOffButtons, 4, 1);
    m_cutOffOnValue = Named(new CHartEdit(this), 1298);
    m_cutOffOffValue = Named(new CHartEdit(this), 1295);
    AddRow(values, 5, {Label(1299, PageText(IDS_SWITCH_ON_VALUE)), m_cutOffOnValue});
    AddRow(values, 6, {Label(1296, PageText(IDS_SWITCH_OFF_VALUE)), m_cutOffOffValue});

    m_counter = ReadOnlyEdit(1119, this);
    m_counterUnit = Named(new CHartComboBox(this), 1140);
    // The counter sits in columns 3 and 4 beside the flow, its buttons in row 2 of column 4.
    AddRow(values, 0, {Label(1136, PageText(IDS_OUTPUT_COUNTER)), m_counter}, 3);
    AddRow(values, 1, {Label(1141, PageText(IDS_OUTPUT_UNIT)), m_counterUnit}, 3);
    m_counterStart = Named(new QPushButton(PageText(IDS_START), this), 1138);
    m_counterStop = Named(new QPushButton(PageText(IDS_STOP), this), 1139);
    m_counterReset = Named(new QPushButton(PageText(IDS_RESET), this), 1137);
    m_counterStart->setCheckable(true);
    m_counterStop->setCheckable(true);
    auto* counterGroup = new QButtonGroup(this);
    counterGroup->addButton(m_counterStart);
    counterGroup->addButton(m_counterStop);
    auto* counterButtons = new QHBoxLayout;
    counterButtons->addWidget(m_counterStart);
    counterButtons->addWidget(m_counterStop);
    counterButtons->addWidget(m_counterReset);
    counterButtons->addStretch(1);
    values->addLayout(counterButtons, 2, 4);
    page->addLayout(values);
    page->addStretch(1);
}

void CPageOutputValues::BindPage()
{
    if (!CheckListSizes())
        return;
    const auto read = [this](int command, const char* field, CHartControl* control) {
        BindField(TRUE, command, QLatin1String(field), control);
    };
    // A non-empty fixed text is written with no control behind it.
    const auto write = [this](int command, const char* field, CHartControl* control, const QString& fixed = {}) {
        BindField(FALSE, command, QLatin1String(field), control, fixed);
    };
    write(34, "PV Damping Value", m_damping);
    write(44, "PV Unit", m_flowUnit);
    // Command 53 always goes out for variable code "1", paired with the counter unit box.
    write(53, "Variable Code", nullptr, QStringLiteral("1"));
    write(53, "Unit Code", m_counterUnit);
    // Only the on button feeds the written LFC state; the off button follows it through the group.
    write(135, "LFC", m_cutOffOn);
    write(135, "LFC On Percent", m_cutOffOnValue);
    write(135, "LFC Off Percent", m_cutOffOffValue);

    read(3, "PV Value", m_flow);
    // The PV unit is read from command 3 into the flow box and from command 15 into the range box,
    // so each shows its own command's answer.
    read(3, "PV Unit Code", m_flowUnit);
    read(3, "SV Value", m_counter);
    read(3, "SV Unit Code", m_counterUnit);
    read(14, "PV Lower Sensor Limit", m_lowerSensorLimit);
    read(14, "PV Upper Sensor Limit", m_upperSensorLimit);
    read(15, "PV Lower Range Value", m_lowerRange);
    read(15, "PV Upper Range Value", m_upperRange);
    read(15, "PV Unit Code", m_rangeUnit);
    // Damping is read from command 15 and written through command 34 with the same edit.
    read(15, "PV Damping Value", m_damping);
    // Both buttons read the one LFC field; each compares it with its own value texts set in the
    // constructor.
    read(134, "LFC", m_cutOffOn);
    read(134, "LFC", m_cutOffOff);
    read(134, "LFC On Percent", m_cutOffOnValue);
    read(134, "LFC Off Percent", m_cutOffOffValue);
    read(144, "FS Calibration Value", m_fullScale);
    read(144, "Calibration Flow Unit Code", m_fullScaleUnit);
}

void CPageOutputValues::ReadDone()
{
    // The group would keep a checked button that a read unchecks; a value other than 0 or 1
    // checks neither.
    m_cutOffGroup->setExclusive(false);
    CHartPageData::ReadDone();
    m_cutOffGroup->setExclusive(true);
    // The state just read becomes the one Restore goes back to after a failed switch.
    m_cutOff.Confirm();
}

void CPageOutputValues::EndDeviceWork()
{
    // Neither cut-off button stays checked, which the exclusive group alone would not allow.
    m_cutOff.Clear();
    m_counterSwitch.Clear();
}

void CPageOutputValues::SwitchLowFlowCutOff(const QString& state)
{
    CHartCommand sent;
    // The switch goes out at once with the thresholds as they stand in their edits.
    if (RunPageCommand(kLowFlowCutOffWrite, LowFlowCutOff(state), &sent)) {
        // The state and thresholds the device took are no change for a write-all.
        TakeSent(RecordIndex(FALSE, kLowFlowCutOffWrite), sent);
        m_cutOff.Confirm();
    } else
        m_cutOff.Restore();
}

void CPageOutputValues::SwitchCounter(const QString& state)
{
    // Only the control state is sent; the counter has no further fields here.
    if (RunPageCommand(kCounterControl, {{QStringLiteral("Counter Control"), state}}))
        m_counterSwitch.Confirm();
    else
        m_counterSwitch.Restore();
}

void CPageOutputValues::OnCyclicData()
{
    QString flow;
    QString counter;
    // Both values come from the one cyclic command-3 record.
    ReadCyclicRecord([&](CHartCommand& record) {
        record.GetValueText(QStringLiteral("PV Value"), flow);
        record.GetValueText(QStringLiteral("SV Value"), counter);
    });
    m_flow->SetReadValue(flow);
    m_counter->SetReadValue(counter);
}

HartRequestFields CPageOutputValues::LowFlowCutOff(const QString& state) const
{
    // Each threshold is paired with its edit, while the state is the clicked button's "1" or "0"
    // with no control.
    return {{QStringLiteral("LFC"), state},
            {QStringLiteral("LFC On Percent"), m_cutOffOnValue->text(), m_cutOffOnValue},
            {QStringLiteral("LFC Off Percent"), m_cutOffOffValue->text(), m_cutOffOffValue}};
}

} // namespace n6
