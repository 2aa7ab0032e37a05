#include "N6PageOutputValues.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "HartCheckButton.h"
#include "HartCodeTable.h"
#include "HartComboBox.h"
#include "HartDriver.h"
#include "HartEdit.h"
#include "HartMessages.h"
#include "N6App.h"
#include "N6PageIcons.h"
#include "N6Transmitter.h"

namespace n6 {

namespace {

constexpr unsigned IDS_READ_ERROR = 1028;
constexpr unsigned IDS_WRITE_ERROR = 1030;
constexpr unsigned IDS_MEASURING_RANGE = 10501;
constexpr unsigned IDS_CALIBRATION = 10502;
constexpr unsigned IDS_OPERATION = 10503;
constexpr unsigned IDS_MEASURED_VALUE = 10504;
constexpr unsigned IDS_LOW_FLOW_CUT_OFF = 10505;
constexpr unsigned IDS_FULL_SCALE = 10506;
constexpr unsigned IDS_UNIT = 10507;
constexpr unsigned IDS_LOWER_LIMIT = 10508;
constexpr unsigned IDS_START_VALUE = 10509;
constexpr unsigned IDS_UPPER_LIMIT = 10510;
constexpr unsigned IDS_FLOW = 10511;
constexpr unsigned IDS_ON = 10512;
constexpr unsigned IDS_OFF = 10513;
constexpr unsigned IDS_SWITCH_ON_VALUE = 10514;
constexpr unsigned IDS_SWITCH_OFF_VALUE = 10515;
constexpr unsigned IDS_TIME_CONSTANT = 10516;
constexpr unsigned IDS_COUNTER = 10517;
constexpr unsigned IDS_START = 10518;
constexpr unsigned IDS_STOP = 10519;
constexpr unsigned IDS_RESET = 10520;

constexpr int kCyclicCommand = 3;
constexpr int kLowFlowCutOffWrite = 135;
constexpr int kCounterControl = 136;
constexpr int kCounterReset = 137;

// A check button drawn as a push button that stays pressed while checked, clickable all over.
class CPushLikeCheckButton : public CHartCheckButton
{
public:
    using CHartCheckButton::CHartCheckButton;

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
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.state |= isChecked() ? QStyle::State_On | QStyle::State_Sunken : QStyle::State_Off;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

QLabel* Label(int id, unsigned stringId, QWidget* parent)
{
    return Named(new QLabel(theN6App.LoadString(stringId), parent), id);
}

// A heading whose etched line stretches with the page's width.
QHBoxLayout* Heading(int labelId, unsigned stringId, int lineId, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    QLabel* label = Label(labelId, stringId, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto* line = Named(new QFrame(parent), lineId);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(label);
    row->addWidget(line, 1);
    return row;
}

// Volume units first, mass units behind them, in every combo box given.
void FillUnits(const char* volumeTable, const char* massTable, std::initializer_list<QComboBox*> boxes)
{
    const QString folder = theN6App.GetProgramFolder();
    const QString language = theN6App.GetLanguage();
    CHartCodeTable table;
    table.LoadFromFile(folder + CHartCodeTable::FileName(QLatin1String(volumeTable)), language, FALSE);
    table.LoadFromFile(folder + CHartCodeTable::FileName(QLatin1String(massTable)), language, TRUE);
    for (QComboBox* box : boxes)
        table.FillComboBox(box);
}

CHartEdit* ReadOnlyEdit(int id, QWidget* parent)
{
    auto* edit = Named(new CHartEdit(parent), id);
    edit->SetEditable(FALSE);
    return edit;
}

std::size_t IndexOf(const std::vector<std::uint8_t>& numbers, int number)
{
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == number)
            return i;
    }
    return numbers.size();
}

} // namespace

CPageOutputValues::CPageOutputValues(CN6Transmitter* module, QWidget* parent) : CN6Page(1005, module, parent)
{
    m_pageInfo.commandId = 125;
    m_pageInfo.icon = N6PageIcon(1014);
    m_pageInfo.checkGroup = 1;
    m_pageInfo.separatorBefore = 0;
    readCommandNumbers = {3, 14, 15, 134, 144};
    writeCommandNumbers = {34, 44, 53, 135};
    cyclicCommandNumber = kCyclicCommand;

    BuildLayout();
    FillUnits("FlowUnitsVolume", "FlowUnitsMass", {m_flowUnit, m_fullScaleUnit, m_rangeUnit});
    FillUnits("CounterUnitsVolume", "CounterUnitsMass", {m_counterUnit});

    m_toolTip.Create(this);
    for (CHartControl* control :
         std::initializer_list<CHartControl*>{m_fullScale, m_fullScaleUnit, m_lowerRange, m_lowerSensorLimit,
                                              m_upperSensorLimit, m_upperRange, m_rangeUnit, m_flow, m_flowUnit,
                                              m_cutOffOn, m_cutOffOff, m_cutOffOnValue, m_cutOffOffValue, m_damping,
                                              m_counter, m_counterUnit})
        control->SetToolTip(&m_toolTip);
    // Both buttons show the one field "LFC".
    m_cutOffOn->SetValueTexts(QStringLiteral("1"), QStringLiteral("0"));
    m_cutOffOff->SetValueTexts(QStringLiteral("0"), QStringLiteral("1"));
    // Until a read, the unchecked buttons stand for no value: a write-all must not switch
    // the cut-off off with empty thresholds.
    m_cutOffOn->SetReadValue(m_cutOffOn->GetCurrentText());
    m_cutOffOff->SetReadValue(m_cutOffOff->GetCurrentText());

    // The buttons that send a command at once follow that command's access level.
    BindCommandButton(m_cutOffOn, kLowFlowCutOffWrite);
    BindCommandButton(m_cutOffOff, kLowFlowCutOffWrite);
    BindCommandButton(m_counterStart, kCounterControl);
    BindCommandButton(m_counterStop, kCounterControl);
    BindCommandButton(m_counterReset, kCounterReset);
    SetAccessLevel(module ? module->AccessLevel() : 0);
    readErrorFormat = theN6App.LoadString(IDS_READ_ERROR);
    writeErrorFormat = theN6App.LoadString(IDS_WRITE_ERROR);

    connect(m_cutOffOn, &QAbstractButton::clicked, this, &CPageOutputValues::OnLowFlowCutOffOn);
    connect(m_cutOffOff, &QAbstractButton::clicked, this, &CPageOutputValues::OnLowFlowCutOffOff);
    connect(m_counterStart, &QAbstractButton::clicked, this, &CPageOutputValues::OnCounterStart);
    connect(m_counterStop, &QAbstractButton::clicked, this, &CPageOutputValues::OnCounterStop);
    connect(m_counterReset, &QAbstractButton::clicked, this, &CPageOutputValues::OnCounterReset);
}

void CPageOutputValues::BuildLayout()
{
    auto* page = new QVBoxLayout(this);

    page->addLayout(Heading(1203, IDS_MEASURING_RANGE, 1196, this));
    auto* range = new QGridLayout;
    range->setColumnStretch(1, 1);
    range->setColumnStretch(4, 1);
    range->setColumnMinimumWidth(2, 24);
    range->addWidget(Label(1205, IDS_CALIBRATION, this), 0, 0, 1, 2);
    m_fullScale = ReadOnlyEdit(1335, this);
    m_fullScaleUnit = Named(new CHartComboBox(this), 1337);
    m_fullScaleUnit->SetEditable(FALSE);
    range->addWidget(Label(1336, IDS_FULL_SCALE, this), 1, 0);
    range->addWidget(m_fullScale, 1, 1);
    range->addWidget(Label(1338, IDS_UNIT, this), 2, 0);
    range->addWidget(m_fullScaleUnit, 2, 1);

    range->addWidget(Label(1206, IDS_OPERATION, this), 0, 3, 1, 2);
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
                     {1258, IDS_UNIT, m_rangeUnit}};
    int row = 1;
    for (const auto& entry : operation) {
        range->addWidget(Label(entry.labelId, entry.stringId, this), row, 3);
        range->addWidget(entry.field, row++, 4);
    }
    page->addLayout(range);
    page->addSpacing(8);

    page->addLayout(Heading(1204, IDS_MEASURED_VALUE, 1197, this));
    auto* values = new QGridLayout;
    values->setColumnStretch(1, 1);
    values->setColumnStretch(4, 1);
    values->setColumnMinimumWidth(2, 24);
    m_flow = ReadOnlyEdit(1330, this);
    m_flowUnit = Named(new CHartComboBox(this), 1332);
    m_damping = Named(new CHartEdit(this), 1399);
    values->addWidget(Label(1331, IDS_FLOW, this), 0, 0);
    values->addWidget(m_flow, 0, 1);
    values->addWidget(Label(1333, IDS_UNIT, this), 1, 0);
    values->addWidget(m_flowUnit, 1, 1);
    values->addWidget(Label(1400, IDS_TIME_CONSTANT, this), 2, 0);
    values->addWidget(m_damping, 2, 1);

    values->addWidget(Label(1207, IDS_LOW_FLOW_CUT_OFF, this), 3, 0, 1, 2);
    m_cutOffOn = Named(new CPushLikeCheckButton(theN6App.LoadString(IDS_ON), this), 1297);
    m_cutOffOff = Named(new CPushLikeCheckButton(theN6App.LoadString(IDS_OFF), this), 1294);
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
    values->addWidget(Label(1299, IDS_SWITCH_ON_VALUE, this), 5, 0);
    values->addWidget(m_cutOffOnValue, 5, 1);
    values->addWidget(Label(1296, IDS_SWITCH_OFF_VALUE, this), 6, 0);
    values->addWidget(m_cutOffOffValue, 6, 1);

    m_counter = ReadOnlyEdit(1119, this);
    m_counterUnit = Named(new CHartComboBox(this), 1140);
    values->addWidget(Label(1136, IDS_COUNTER, this), 0, 3);
    values->addWidget(m_counter, 0, 4);
    values->addWidget(Label(1141, IDS_UNIT, this), 1, 3);
    values->addWidget(m_counterUnit, 1, 4);
    m_counterStart = Named(new QPushButton(theN6App.LoadString(IDS_START), this), 1138);
    m_counterStop = Named(new QPushButton(theN6App.LoadString(IDS_STOP), this), 1139);
    m_counterReset = Named(new QPushButton(theN6App.LoadString(IDS_RESET), this), 1137);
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

QString CPageOutputValues::GetPageName(const QString&) const
{
    return QStringLiteral("Ausgangsgrößen");
}

void CPageOutputValues::BindPage()
{
    if (!CheckListSizes())
        return;
    const auto read = [this](int command, const char* field, CHartControl* control) {
        AddBinding(TRUE, IndexOf(readCommandNumbers, command), QString::fromLatin1(field), control);
    };
    const auto write = [this](int command, const char* field, CHartControl* control, const QString& fixed = {}) {
        AddBinding(FALSE, IndexOf(writeCommandNumbers, command), QString::fromLatin1(field), control, fixed);
    };
    write(34, "PV Damping Value", m_damping);
    write(44, "PV Unit", m_flowUnit);
    write(53, "Variable Code", nullptr, QStringLiteral("1"));
    write(53, "Unit Code", m_counterUnit);
    write(135, "LFC", m_cutOffOn);
    write(135, "LFC On Percent", m_cutOffOnValue);
    write(135, "LFC Off Percent", m_cutOffOffValue);

    read(3, "PV Value", m_flow);
    read(3, "PV Unit Code", m_flowUnit);
    read(3, "SV Value", m_counter);
    read(3, "SV Unit Code", m_counterUnit);
    read(14, "PV Lower Sensor Limit", m_lowerSensorLimit);
    read(14, "PV Upper Sensor Limit", m_upperSensorLimit);
    read(15, "PV Lower Range Value", m_lowerRange);
    read(15, "PV Upper Range Value", m_upperRange);
    read(15, "PV Unit Code", m_rangeUnit);
    read(15, "PV Damping Value", m_damping);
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
}

LRESULT CPageOutputValues::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HartMessages().timerDataAvailable)
        return OnHartTimerDataAvailable(wParam, lParam);
    return CN6Page::WindowProc(message, wParam, lParam);
}

LRESULT CPageOutputValues::OnHartTimerDataAvailable(WPARAM, LPARAM)
{
    QString flow;
    QString counter;
    CHartDriver* driver = Module() ? Module()->driver : nullptr;
    // The poll thread writes the record behind the gate.
    if (driver)
        driver->LockCyclic(TRUE);
    cyclicCommand.GetValueText(QStringLiteral("PV Value"), flow);
    cyclicCommand.GetValueText(QStringLiteral("SV Value"), counter);
    if (driver)
        driver->LockCyclic(FALSE);
    m_flow->SetReadValue(flow);
    m_counter->SetReadValue(counter);
    return 0;
}

void CPageOutputValues::SendLowFlowCutOff(const QString& state)
{
    RunPageCommand(kLowFlowCutOffWrite, {{QStringLiteral("LFC"), state},
                                         {QStringLiteral("LFC On Percent"), m_cutOffOnValue->text()},
                                         {QStringLiteral("LFC Off Percent"), m_cutOffOffValue->text()}});
}

void CPageOutputValues::OnLowFlowCutOffOn()
{
    SendLowFlowCutOff(QStringLiteral("1"));
}

void CPageOutputValues::OnLowFlowCutOffOff()
{
    SendLowFlowCutOff(QStringLiteral("0"));
}

void CPageOutputValues::OnCounterStart()
{
    RunPageCommand(kCounterControl, {{QStringLiteral("Counter Control"), QStringLiteral("1")}});
}

void CPageOutputValues::OnCounterStop()
{
    RunPageCommand(kCounterControl, {{QStringLiteral("Counter Control"), QStringLiteral("0")}});
}

void CPageOutputValues::OnCounterReset()
{
    RunPageCommand(kCounterReset);
}

} // namespace n6
