/*
 * Builds the Factory page and records polled values to a CSV file. The page holds identification,
 * temperature compensation, functions, HART counters and device statistics, each a headed section
 * of label, control and unit rows. The constructor keeps every combo and edit in maps keyed by
 * object id, which BindPage uses to bind fields of commands 155, 190, 205 and 206. While the
 * record button is checked, each cyclic answer appends one line of timestamp, current and two
 * values. EndRecording closes the file when the button is released or the device is forgotten.
 */
#include "N6PageFactory.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "HartComboBox.h"
#include "HartDriver.h"
#include "HartEdit.h"
#include "N6DialogItems.h"
#include "N6StringIds.h"
#include "Notifier.h"
#include "TextCodec.h"

namespace n6 {

namespace {

// Edits of the page: id, label, unit, read-only.
struct EditItem
{
    int id;
    unsigned label;
    const char* unit;
    bool readOnly;
};

} // namespace

CPageFactory::CPageFactory(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = 1001,
               .commandId = 130,
               .iconId = 1009,
               .name = "Factory",
               .readCommands = {190, 205, 206},
               .writeCommands = {139, 155}},
              module, parent)
{
    // The combo and edit helpers register each control under its id, so BindPage can find it
    // again.
    auto combo = [this](int id) {
        auto* box = Named(new CHartComboBox, id);
        m_combos[id] = box;
        return box;
    };
    auto edit = [this](const EditItem& item) {
        auto* field = Named(new CHartEdit, item.id);
        // Only the temperature coefficient and the serial number stay editable; every other edit
        // here is read-only.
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
        // Column 1 holds the controls; it takes the spare width but never narrows below 90.
        grid->setColumnStretch(1, 1);
        grid->setColumnMinimumWidth(1, 90);
        box->addLayout(grid);
        return box;
    };
    auto addEdits = [&](QGridLayout* grid, int firstRow, std::initializer_list<EditItem> items) {
        int row = firstRow;
        for (const EditItem& item : items)
            AddRow(
                grid, row++,
                {Label(PageText(item.label)), edit(item), *item.unit ? Label(QString::fromUtf8(item.unit)) : nullptr});
    };

    auto* identification = new QGridLayout;
    AddRow(identification, 0, {Label(PageText(IDS_FACTORY_MANUFACTURER)), combo(1267)});
    AddRow(identification, 1, {Label(PageText(IDS_FACTORY_TYPE)), combo(1418)});
    addEdits(identification, 2, {{1357, IDS_FACTORY_SERIAL_NUMBER, "", false}});

    auto* temperature = new QGridLayout;
    AddRow(temperature, 0, {Label(PageText(IDS_LEARNING_PHASE)), combo(1255)});
    addEdits(temperature, 1,
             {{1382, IDS_TEMPERATURE_COEFFICIENT, "1/K", false},
              {1349, IDS_REFERENCE_TEMPERATURE, "°C", true},
              {1403, IDS_TC_OFFSET_A, "Digit/K", true},
              {1406, IDS_TC_OFFSET_B, "Digit/K", true}});

    auto* functions = new QGridLayout;
    QPushButton* defaults = Button(1359, PageText(IDS_FACTORY_DEFAULTS));
    // The defaults button spans both columns of row 0, above the magnetic field row.
    functions->addWidget(defaults, 0, 0, 1, 2);
    AddRow(functions, 1, {Label(PageText(IDS_MAGNETIC_FIELD)), combo(1262)});

    auto* hart = new QGridLayout;
    addEdits(hart, 0,
             {{1401, IDS_RUN_TIME_SINCE_RESTART, "", true},
              {1345, IDS_FRAMES_RECEIVED, "", true},
              {1190, IDS_FRAMES_OF_OTHERS, "", true},
              {1159, IDS_INVALID_FRAMES, "", true},
              {1192, IDS_FRAMING_ERRORS, "", true},
              {1300, IDS_OVERRUN_ERRORS, "", true},
              {1302, IDS_PARITY_ERRORS, "", true},
              {1108, IDS_CHECKSUM_ERRORS, "", true}});

    auto* device = new QGridLayout;
    addEdits(device, 0,
             {{1409, IDS_TOTAL_RUN_TIME, "", true},
              {1111, IDS_COLD_STARTS, "", true},
              {1438, IDS_WARM_STARTS, "", true},
              {1432, IDS_USER_RESTARTS, "", true},
              {1391, IDS_OPERATING_TEMPERATURE_MIN, "", true},
              {1387, IDS_OPERATING_TEMPERATURE_MAX, "", true},
              {1389, IDS_OPERATING_TEMPERATURE_MEAN, "", true},
              {1385, IDS_PRESENT_TEMPERATURE, "", true}});
    QPushButton* refresh = Button(1352, PageText(IDS_REFRESH));
    // Row 8, column 1: beneath the eight statistic rows 0 to 7, under their values.
    device->addWidget(refresh, 8, 1);

    auto* recording = new QGridLayout;
    // The default file name; OnRecord uses whatever the field holds when recording starts.
    m_fileName = Named(new QLineEdit(QStringLiteral("Transmitter.csv")), 1161);
    m_record = Button(1377, PageText(IDS_RECORDING_START));
    // Checkable, because its checked state is what tells OnRecord to start or stop.
    m_record->setCheckable(true);
    AddRow(recording, 0, {Label(PageText(IDS_FILE_NAME)), m_fileName, m_record});

    auto* left = new QVBoxLayout;
    // The second argument of each section is the string id of its heading. The left column carries
    // identification, temperature, functions and recording; the right carries the HART counters
    // and device statistics.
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

    FillCodeTable({"Manufacturers"}, {m_combos[1267]});
    FillCodeTable({"HartDeviceTypes"}, {m_combos[1418]});
    FillCodeTable({"LearningPhases"}, {m_combos[1255]});
    FillCodeTable({"MagneticFields"}, {m_combos[1262]});
    SetUpToolTips();

    // Refresh calls ReadPageNow; the defaults button sends command 139 with default request
    // fields.
    connect(refresh, &QPushButton::clicked, this, [this] { ReadPageNow(); });
    connect(m_record, &QPushButton::clicked, this, &CPageFactory::OnRecord);
    SendOnClick(defaults, 139);
}

CPageFactory::~CPageFactory()
{
    // Closes a recording still open when the page goes.
    m_recording.close();
}

void CPageFactory::BindPage()
{
    if (!CheckListSizes())
        return;
    // Command 155 writes a subset of what 190 reads: reference temperature and both sensor offsets
    // are read but never written.
    const struct
    {
        BOOL read;
        int command;
        std::initializer_list<std::pair<const char*, int>> fields;
    } records[] = {
        {FALSE,
         155,
         {{"Manufacturer ID", 1267},
          {"Device Type", 1418},
          {"Device ID", 1357},
          {"Flag.Bit0", 1255},
          {"Temperature Compensation Coefficient", 1382},
          {"Flag.Bit1", 1262}}},
        {TRUE,
         190,
         {{"Manufacturer ID", 1267},
          {"Device Type", 1418},
          {"Device ID", 1357},
          {"Flag.Bit0", 1255},
          {"Temperature Compensation Coefficient", 1382},
          {"Reference Temperature", 1349},
          {"Temperature Offset Sensor A", 1403},
          {"Temperature Offset Sensor B", 1406},
          {"Flag.Bit1", 1262}}},
        {TRUE,
         205,
         {{"Received Frames", 1345},
          {"Foreign Frames", 1190},
          {"Framing Errors", 1192},
          {"Overrun Errors", 1300},
          {"Parity Errors", 1302},
          {"Checksum Errors", 1108},
          {"Discarded Frames", 1159},
          {"Operating Minutes", 1401}}},
        {TRUE,
         206,
         {{"Operating Minutes", 1409},
          {"Warmstarts", 1438},
          {"Coldstarts", 1111},
          {"User Restarts", 1432},
          {"Min Temperature", 1391},
          {"Max Temperature", 1387},
          {"Avg Temperature", 1389},
          {"Cur Temperature", 1385}}},
    };
    for (const auto& record : records) {
        for (const auto& [field, id] : record.fields) {
            // A control id is looked up in the combo map first and in the edit map otherwise.
            CHartControl* control = m_combos.count(id) ? static_cast<CHartControl*>(m_combos[id]) : m_edits[id];
            BindField(record.read, record.command, QLatin1String(field), control);
        }
    }
}

void CPageFactory::OnRecord()
{
    // Released: the click ends recording.
    if (!m_record->isChecked()) {
        EndRecording();
        return;
    }
    // The name as it stands when the button is pressed; a relative one is in the current folder.
    m_recording.setFileName(m_fileName->text());
    // Truncate replaces any earlier recording of that name.
    if (!m_recording.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        const QString text =
            InsertHartArgument(PageText(IDS_RECORDING_NOT_CREATED), m_fileName->text() + QStringLiteral(" (") +
                                                                        m_recording.errorString() + QLatin1Char(')'));
        // The button is released again so its state matches the closed file, then the reason is
        // shown.
        m_record->setChecked(false);
        GetNotifier().MessageBox(text, PageText(IDS_ERROR), MB_OK | MB_ICONSTOP);
        return;
    }
    // The header goes out and is flushed before any data line.
    m_recording.write(kHeaderLine);
    m_recording.flush();
    m_record->setText(PageText(IDS_RECORDING_STOP));
}

void CPageFactory::EndRecording()
{
    // Serves both the button and a forgotten device, so it also resets the button's check and
    // text.
    m_recording.close();
    m_record->setChecked(false);
    m_record->setText(PageText(IDS_RECORDING_START));
}

void CPageFactory::EndDeviceWork()
{
    EndRecording();
}

QString CPageFactory::RecordLine(const QString& timestamp, const QString& current, const QString& value,
                                 const QString& secondValue)
{
    QString line = timestamp + QLatin1Char(';') + current + QLatin1Char(';') + value + QLatin1Char(';') + secondValue +
                   QLatin1Char('\n');
    // Decimal commas become points before the separators become commas; the reverse order would
    // turn every separator into a point. For example, "t;12,5;3;4" becomes "t,12.5,3,4".
    line.replace(QLatin1Char(','), QLatin1Char('.'));
    line.replace(QLatin1Char(';'), QLatin1Char(','));
    return line;
}

QString CPageFactory::RecordTimestamp(const QDateTime& time, const QLocale& locale)
{
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // A short time format without seconds gets ":ss" after its minutes, so "HH:mm" becomes
    // "HH:mm:ss"; one with no minutes field is replaced whole by "HH:mm:ss".
    if (!timeFormat.contains(QLatin1Char('s'))) {
        static const QRegularExpression minutes(QStringLiteral("m+"));
        const QRegularExpressionMatch match = minutes.match(timeFormat);
        if (match.hasMatch())
            timeFormat.insert(match.capturedEnd(), QStringLiteral(":ss"));
        else
            timeFormat = QStringLiteral("HH:mm:ss");
    }
    const QString text =
        time.isValid() ? locale.toString(time, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + timeFormat)
                       : QString();
    // An invalid time or an empty formatted text gives the fixed "Invalid DateTime" text.
    return text.isEmpty() ? QStringLiteral("Invalid DateTime") : text;
}

void CPageFactory::OnCyclicData()
{
    // Nothing is recorded unless a file is open and a driver exists.
    if (!m_recording.isOpen() || !Driver())
        return;
    QString texts[3];
    const char* fields[3] = {"PV Current", "PV Value", "SV Value"};
    // All three texts are taken under the lock, so they come from one poll answer.
    ReadCyclicRecord([&](CHartCommand& record) {
        for (int i = 0; i < 3; ++i)
            record.GetValueText(QString::fromLatin1(fields[i]), texts[i]);
    });
    const QString timestamp = RecordTimestamp(QDateTime::currentDateTime(), QLocale());
    // The line is encoded by ToCp1252 and flushed at once, so the file holds each answer as soon
    // as it comes.
    const std::string line = ToCp1252(RecordLine(timestamp, texts[0], texts[1], texts[2]));
    m_recording.write(line.data(), static_cast<qint64>(line.size()));
    m_recording.flush();
}

} // namespace n6
