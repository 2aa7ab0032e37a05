#include "N6PageFactory.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "HartComboBox.h"
#include "HartDriver.h"
#include "HartEdit.h"
#include "HartMessages.h"
#include "N6DialogItems.h"
#include "N6PageIcons.h"
#include "N6Transmitter.h"
#include "Notifier.h"
#include "TextCodec.h"

namespace n6 {

namespace {

constexpr unsigned IDS_ERROR = 1021;
constexpr unsigned IDS_NO_MODULE = 1026;
constexpr unsigned IDS_READ_ERROR = 1028;
constexpr unsigned IDS_WRITE_ERROR = 1030;
constexpr unsigned IDS_RECORDING_NOT_CREATED = 10199;

// Edits of the page: id, label, unit, read-only.
struct EditItem
{
    int id;
    unsigned label;
    const char* unit;
    bool readOnly;
};

} // namespace

CPageFactory::CPageFactory(CN6Transmitter* module, QWidget* parent) : CN6Page(1001, module, parent)
{
    m_pageInfo.commandId = 130;
    m_pageInfo.icon = N6PageIcon(1009);
    m_pageInfo.checkGroup = 1;
    m_pageInfo.separatorBefore = 0;
    readCommandNumbers = {190, 205, 206};
    writeCommandNumbers = {139, 155};
    cyclicCommandNumber = 3;

    auto combo = [this](int id) {
        auto* box = Named(new CHartComboBox, id);
        m_combos[id] = box;
        return box;
    };
    auto edit = [this](const EditItem& item) {
        auto* field = Named(new CHartEdit, item.id);
        if (item.readOnly)
            field->SetEditable(FALSE);
        m_edits[item.id] = field;
        return field;
    };
    // A section: heading, etched line and a grid of label, control and unit rows.
    auto section = [](int headingId, unsigned heading, int lineId, QGridLayout* grid) {
        auto* box = new QVBoxLayout;
        box->setSpacing(3);
        QLabel* label = Label(headingId, PageText(heading));
        label->setWordWrap(true);
        box->addWidget(label);
        box->addWidget(EtchedLine(lineId));
        grid->setColumnStretch(1, 1);
        grid->setColumnMinimumWidth(1, 90);
        box->addLayout(grid);
        return box;
    };
    auto addEdits = [&](QGridLayout* grid, int firstRow, std::initializer_list<EditItem> items) {
        int row = firstRow;
        for (const EditItem& item : items) {
            grid->addWidget(new QLabel(PageText(item.label)), row, 0);
            grid->addWidget(edit(item), row, 1);
            if (*item.unit)
                grid->addWidget(new QLabel(QString::fromUtf8(item.unit)), row, 2);
            ++row;
        }
    };

    auto* identification = new QGridLayout;
    identification->addWidget(new QLabel(PageText(10102)), 0, 0);
    identification->addWidget(combo(1267), 0, 1);
    identification->addWidget(new QLabel(PageText(10103)), 1, 0);
    identification->addWidget(combo(1418), 1, 1);
    addEdits(identification, 2, {{1357, 10104, "", false}});

    auto* temperature = new QGridLayout;
    temperature->addWidget(new QLabel(PageText(10106)), 0, 0);
    temperature->addWidget(combo(1255), 0, 1);
    addEdits(temperature, 1,
             {{1382, 10107, "1/K", false},
              {1349, 10108, "°C", true},
              {1403, 10109, "Digit/K", true},
              {1406, 10110, "Digit/K", true}});

    auto* functions = new QGridLayout;
    QPushButton* defaults = Button(1359, PageText(10112));
    functions->addWidget(defaults, 0, 0, 1, 2);
    functions->addWidget(new QLabel(PageText(10113)), 1, 0);
    functions->addWidget(combo(1262), 1, 1);

    auto* hart = new QGridLayout;
    addEdits(hart, 0,
             {{1401, 10115, "", true},
              {1345, 10116, "", true},
              {1190, 10117, "", true},
              {1159, 10118, "", true},
              {1192, 10119, "", true},
              {1300, 10120, "", true},
              {1302, 10121, "", true},
              {1108, 10122, "", true}});

    auto* device = new QGridLayout;
    addEdits(device, 0,
             {{1409, 10124, "", true},
              {1111, 10125, "", true},
              {1438, 10126, "", true},
              {1432, 10127, "", true},
              {1391, 10128, "", true},
              {1387, 10129, "", true},
              {1389, 10130, "", true},
              {1385, 10131, "", true}});
    QPushButton* refresh = Button(1352, PageText(10132));
    device->addWidget(refresh, 8, 1);

    auto* recording = new QGridLayout;
    m_fileName = Named(new QLineEdit(QStringLiteral("Transmitter.csv")), 1161);
    m_record = Button(1377, PageText(10135));
    m_record->setCheckable(true);
    recording->addWidget(new QLabel(PageText(10134)), 0, 0);
    recording->addWidget(m_fileName, 0, 1);
    recording->addWidget(m_record, 0, 2);

    auto* left = new QVBoxLayout;
    left->addLayout(section(1203, 10101, 1196, identification));
    left->addSpacing(6);
    left->addLayout(section(1204, 10105, 1197, temperature));
    left->addSpacing(6);
    left->addLayout(section(1205, 10111, 1198, functions));
    left->addSpacing(6);
    left->addLayout(section(1208, 10133, 1201, recording));
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(section(1206, 10114, 1199, hart));
    right->addSpacing(6);
    right->addLayout(section(1207, 10123, 1200, device));
    right->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addSpacing(16);
    page->addLayout(right, 1);

    CHartCodeTable table;
    FillFromCodeTable(table, QStringLiteral("Manufacturers"), FALSE, {m_combos[1267]});
    FillFromCodeTable(table, QStringLiteral("HartDeviceTypes"), FALSE, {m_combos[1418]});
    FillFromCodeTable(table, QStringLiteral("LearningPhases"), FALSE, {m_combos[1255]});
    FillFromCodeTable(table, QStringLiteral("MagneticFields"), FALSE, {m_combos[1262]});
    if (m_toolTip.Create(this)) {
        for (auto& [id, box] : m_combos)
            box->SetToolTip(&m_toolTip);
        for (auto& [id, field] : m_edits)
            field->SetToolTip(&m_toolTip);
    }

    connect(defaults, &QPushButton::clicked, this, &CPageFactory::OnDefaults);
    connect(refresh, &QPushButton::clicked, this, &CPageFactory::OnRefresh);
    connect(m_record, &QPushButton::clicked, this, &CPageFactory::OnRecord);
    BindCommandButton(defaults, 139);

    SetAccessLevel(module ? module->AccessLevel() : 0);
    readErrorFormat = theN6App.LoadString(IDS_READ_ERROR);
    writeErrorFormat = theN6App.LoadString(IDS_WRITE_ERROR);
}

CPageFactory::~CPageFactory()
{
    m_recording.close();
}

QString CPageFactory::GetPageName(const QString&) const
{
    return QStringLiteral("Factory");
}

void CPageFactory::BindPage()
{
    if (!CheckListSizes())
        return;
    for (std::size_t i = 0; i < writeCommandNumbers.size(); ++i) {
        if (writeCommandNumbers[i] != 155)
            continue;
        for (const auto& [field, id] : std::initializer_list<std::pair<const char*, int>>{
                 {"Manufacturer ID", 1267}, {"Device Type", 1418}, {"Device ID", 1357}, {"Flag.Bit0", 1255},
                 {"Temperature Compensation Coefficient", 1382}, {"Flag.Bit1", 1262}}) {
            CHartControl* control = m_combos.count(id) ? static_cast<CHartControl*>(m_combos[id]) : m_edits[id];
            AddBinding(FALSE, i, QString::fromLatin1(field), control);
        }
    }
    for (std::size_t i = 0; i < readCommandNumbers.size(); ++i) {
        std::vector<std::pair<const char*, int>> fields;
        switch (readCommandNumbers[i]) {
        case 190:
            fields = {{"Manufacturer ID", 1267},
                      {"Device Type", 1418},
                      {"Device ID", 1357},
                      {"Flag.Bit0", 1255},
                      {"Temperature Compensation Coefficient", 1382},
                      {"Reference Temperature", 1349},
                      {"Temperature Offset Sensor A", 1403},
                      {"Temperature Offset Sensor B", 1406},
                      {"Flag.Bit1", 1262}};
            break;
        case 205:
            fields = {{"Received Frames", 1345}, {"Foreign Frames", 1190},   {"Framing Errors", 1192},
                      {"Overrun Errors", 1300},  {"Parity Errors", 1302},    {"Checksum Errors", 1108},
                      {"Discarded Frames", 1159}, {"Operating Minutes", 1401}};
            break;
        case 206:
            fields = {{"Operating Minutes", 1409}, {"Warmstarts", 1438},      {"Coldstarts", 1111},
                      {"User Restarts", 1432},     {"Min Temperature", 1391}, {"Max Temperature", 1387},
                      {"Avg Temperature", 1389},   {"Cur Temperature", 1385}};
            break;
        default:
            break;
        }
        for (const auto& [field, id] : fields) {
            CHartControl* control = m_combos.count(id) ? static_cast<CHartControl*>(m_combos[id]) : m_edits[id];
            AddBinding(TRUE, i, QString::fromLatin1(field), control);
        }
    }
}

LRESULT CPageFactory::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HartMessages().timerDataAvailable) {
        OnCyclicData();
        return 0;
    }
    return CN6Page::WindowProc(message, wParam, lParam);
}

void CPageFactory::OnDefaults()
{
    RunPageCommand(139);
}

void CPageFactory::OnRefresh()
{
    CN6Transmitter* module = Module();
    if (!module || !module->driver) {
        GetNotifier().MessageBox(theN6App.LoadString(IDS_NO_MODULE), theN6App.LoadString(IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    PrepareRead();
    module->commandQueue.clear();
    for (CHartCommand& record : readCommands)
        module->commandQueue.push_back(&record);
    // Failures show in the controls only.
    module->RunCommandQueue(FALSE);
    module->commandQueue.clear();
    ReadDone();
}

void CPageFactory::OnRecord()
{
    if (!m_record->isChecked()) {
        m_recording.close();
        m_record->setText(PageText(10135));
        return;
    }
    // The name as it stands when the button is pressed; a relative one is in the current folder.
    m_recording.setFileName(m_fileName->text());
    if (!m_recording.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        const QString text = InsertHartArgument(theN6App.LoadString(IDS_RECORDING_NOT_CREATED),
                                                m_fileName->text() + QStringLiteral(" (") + m_recording.errorString() +
                                                    QLatin1Char(')'));
        m_record->setChecked(false);
        GetNotifier().MessageBox(text, theN6App.LoadString(IDS_ERROR), MB_OK | MB_ICONSTOP);
        return;
    }
    m_recording.write(kHeaderLine);
    m_recording.flush();
    m_record->setText(PageText(10136));
}

QString CPageFactory::RecordLine(const QString& timestamp, const QString& current, const QString& value,
                                 const QString& secondValue)
{
    QString line = timestamp + QLatin1Char(';') + current + QLatin1Char(';') + value + QLatin1Char(';') + secondValue +
                   QLatin1Char('\n');
    line.replace(QLatin1Char(','), QLatin1Char('.'));
    line.replace(QLatin1Char(';'), QLatin1Char(','));
    return line;
}

void CPageFactory::OnCyclicData()
{
    CN6Transmitter* module = Module();
    if (!m_recording.isOpen() || !module || !module->driver)
        return;
    QString texts[3];
    const char* fields[3] = {"PV Current", "PV Value", "SV Value"};
    // Under the gate: the poll thread writes the record with each answer.
    module->driver->LockCyclic(TRUE);
    for (int i = 0; i < 3; ++i)
        cyclicCommand.GetValueText(QString::fromLatin1(fields[i]), texts[i]);
    module->driver->LockCyclic(FALSE);
    const QDateTime now = QDateTime::currentDateTime();
    QString timestamp = now.isValid() ? QLocale().toString(now, QLocale::ShortFormat) : QString();
    if (timestamp.isEmpty())
        timestamp = QStringLiteral("Invalid DateTime");
    const std::string line = ToCp1252(RecordLine(timestamp, texts[0], texts[1], texts[2]));
    m_recording.write(line.data(), static_cast<qint64>(line.size()));
    m_recording.flush();
}

} // namespace n6
