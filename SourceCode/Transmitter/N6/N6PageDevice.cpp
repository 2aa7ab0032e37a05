/*
 * Builds the Device page: HART edits and combo boxes in four groups under two headings, filled
 * from code tables and bound to read and write commands in BindPage. On reading, the page shows
 * the host port's polling address and preamble count in place of device values. On writing, the
 * login command moves ahead of the other writes when the chosen protection code lies above the one
 * read. The login's priority as the driver defines it is kept at bind time, so each write can
 * restore it.
 */
#include "N6PageDevice.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>
#include <limits>

#include "HartComboBox.h"
#include "HartEdit.h"
#include "HartPort.h"
#include "N6DialogItems.h"
#include "N6StringIds.h"
#include "N6Transmitter.h"

namespace n6 {

namespace {

// Object names given to the widgets through Named, grouped as they appear on the page.
enum {
    IDC_MANUFACTURER_LABEL = 1203,
    IDC_MANUFACTURER_LINE = 1196,
    IDC_SERIAL_NUMBER = 1357,
    IDC_TYPE_CODING = 1423,
    IDC_PRODUCTION_ORDER = 1315,
    IDC_POSITION = 1308,
    IDC_REVISION = 1354,
    IDC_DESIGN_LABEL = 1204,
    IDC_DESIGN_LINE = 1197,
    IDC_MANUFACTURER = 1267,
    IDC_METER_TYPE = 1151,
    IDC_INDICATOR_TYPE = 1153,
    IDC_CONE_GROUP = 1205,
    IDC_METER_SIZE = 1115,
    IDC_CONE_TYPE = 1117,
    IDC_FLOAT_GROUP = 1206,
    IDC_FLOAT_TYPE = 1168,
    IDC_FLOAT_MATERIAL = 1166,
    IDC_TRANSMITTER_GROUP = 1207,
    IDC_HART_DEVICE_TYPE = 1416,
    IDC_DEVICE_ID = 1411,
    IDC_FIRMWARE_VERSION = 1413,
    IDC_SOFTWARE_REVISION = 1415,
    IDC_COMMUNICATION_GROUP = 1208,
    IDC_PREAMBLES = 1292,
    IDC_POLLING_ADDRESS = 1306,
    IDC_WRITE_PROTECT = 1442,
    IDC_PASSWORD = 1304,
};

// A read-only line edit that is no HART control; nothing on this page binds or fills these.
QLineEdit* PlainReadOnlyEdit(QWidget* parent, int id)
{
    auto* edit = Named(new QLineEdit(parent), id);
    edit->setReadOnly(true);
    // Painted as the read-only HART edits beside it.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, CHartControl::StateColor(HART_STATE_NORMAL, false));
    edit->setPalette(palette);
    return edit;
}

// A group box of label and control rows.
QGroupBox* Group(int id, unsigned title, std::initializer_list<std::pair<unsigned, QWidget*>> rows)
{
    // Each row places its label in column 0 and its control in column 1, which alone stretches so
    // controls take the spare width.
    auto* group = Named(new QGroupBox(PageText(title)), id);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const auto& [label, control] : rows)
        AddRow(grid, row++, {Label(PageText(label)), control});
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

CPageDevice::CPageDevice(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = IDD,
               .commandId = 123,
               .iconId = 1008,
               .nameId = IDS_DEVICE_PAGE,
               .readCommands = {0, 15, 148, 149, 158, 163},
               .writeCommands = {6, 59, 150, 159, 164, 166}},
              module, parent)
{
    m_serialNumber = Named(new CHartEdit(this), IDC_SERIAL_NUMBER);
    m_typeCoding = Named(new CHartEdit(this), IDC_TYPE_CODING);
    m_manufacturer = Named(new CHartComboBox(this), IDC_MANUFACTURER);
    m_meterType = Named(new CHartComboBox(this), IDC_METER_TYPE);
    m_indicatorType = Named(new CHartComboBox(this), IDC_INDICATOR_TYPE);
    m_meterSize = Named(new CHartComboBox(this), IDC_METER_SIZE);
    m_coneType = Named(new CHartComboBox(this), IDC_CONE_TYPE);
    m_floatType = Named(new CHartComboBox(this), IDC_FLOAT_TYPE);
    m_floatMaterial = Named(new CHartComboBox(this), IDC_FLOAT_MATERIAL);
    m_hartDeviceType = Named(new CHartComboBox(this), IDC_HART_DEVICE_TYPE);
    m_deviceId = Named(new CHartEdit(this), IDC_DEVICE_ID);
    m_firmwareVersion = Named(new CHartEdit(this), IDC_FIRMWARE_VERSION);
    m_softwareRevision = Named(new CHartEdit(this), IDC_SOFTWARE_REVISION);
    m_preambles = Named(new CHartEdit(this), IDC_PREAMBLES);
    m_pollingAddress = Named(new CHartEdit(this), IDC_POLLING_ADDRESS);
    m_writeProtect = Named(new CHartComboBox(this), IDC_WRITE_PROTECT);
    m_password = Named(new CHartEdit(this), IDC_PASSWORD);
    m_password->setEchoMode(QLineEdit::Password);

    // The template's fixed states: identity values only ever come from the device.
    m_manufacturer->setEnabled(false);
    m_hartDeviceType->setEnabled(false);
    // Device ID and both software texts are display-only: only read commands are bound to them.
    for (CHartEdit* edit : {m_deviceId, m_firmwareVersion, m_softwareRevision})
        edit->SetEditable(FALSE);

    auto* identification = new QGridLayout;
    AddRow(identification, 0, {Label(PageText(IDS_SERIAL_NUMBER)), m_serialNumber, Label(PageText(IDS_TYPE_CODING))});
    // Type coding spans columns 3 to 5, above the position and revision cells of row 1.
    identification->addWidget(m_typeCoding, 0, 3, 1, 3);
    // Row 1 fills all six columns: label and plain edit for production order, position and
    // revision.
    AddRow(identification, 1,
           {Label(PageText(IDS_PRODUCTION_ORDER)), PlainReadOnlyEdit(this, IDC_PRODUCTION_ORDER),
            Label(PageText(IDS_POSITION)), PlainReadOnlyEdit(this, IDC_POSITION), Label(PageText(IDS_REVISION)),
            PlainReadOnlyEdit(this, IDC_REVISION)});
    // The serial number column gets twice the spare width of each of the other two value columns.
    identification->setColumnStretch(1, 2);
    identification->setColumnStretch(3, 1);
    identification->setColumnStretch(5, 1);

    auto* design = new QGridLayout;
    AddRow(design, 0,
           {Label(PageText(IDS_MANUFACTURER)), m_manufacturer, Label(PageText(IDS_INDICATOR)), m_indicatorType});
    // The meter types are the longest texts: they get the whole row.
    design->addWidget(Label(PageText(IDS_METER_TYPE)), 1, 0);
    // Spans columns 1 to 3, under the manufacturer, the indicator label and the indicator box.
    design->addWidget(m_meterType, 1, 1, 1, 3);
    design->setColumnStretch(1, 1);
    design->setColumnStretch(3, 1);

    auto* software = new QHBoxLayout;
    software->setContentsMargins(0, 0, 0, 0);
    // Firmware version takes two parts of the row width to the revision's one.
    software->addWidget(m_firmwareVersion, 2);
    software->addWidget(m_softwareRevision, 1);
    // A plain container, so that both edits sit in one label row of the transmitter group.
    auto* softwareRow = new QWidget(this);
    softwareRow->setLayout(software);

    auto* groups = new QGridLayout;
    // Cone and float groups form the left column, transmitter and communication the right, and
    // both columns stretch equally.
    groups->addWidget(Group(IDC_CONE_GROUP, IDS_CONE, {{IDS_SIZE, m_meterSize}, {IDS_TYPE, m_coneType}}), 0, 0);
    groups->addWidget(Group(IDC_FLOAT_GROUP, IDS_FLOAT, {{IDS_SHAPE, m_floatType}, {IDS_MATERIAL, m_floatMaterial}}), 1,
                      0);
    groups->addWidget(
        Group(IDC_TRANSMITTER_GROUP, IDS_TRANSMITTER,
              {{IDS_TYPE, m_hartDeviceType}, {IDS_SERIAL_NUMBER, m_deviceId}, {IDS_SOFTWARE_VERSION, softwareRow}}),
        0, 1);
    groups->addWidget(Group(IDC_COMMUNICATION_GROUP, IDS_COMMUNICATION,
                            {{IDS_PREAMBLES, m_preambles},
                             {IDS_POLLING_ADDRESS, m_pollingAddress},
                             {IDS_WRITE_PROTECT, m_writeProtect},
                             {IDS_PASSWORD, m_password}}),
                      1, 1);
    groups->setColumnStretch(0, 1);
    groups->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(Heading(Label(IDC_MANUFACTURER_LABEL, PageText(IDS_MANUFACTURER_GROUP)), IDC_MANUFACTURER_LINE));
    layout->addLayout(identification);
    layout->addLayout(Heading(Label(IDC_DESIGN_LABEL, PageText(IDS_DESIGN_GROUP)), IDC_DESIGN_LINE));
    layout->addLayout(design);
    layout->addLayout(groups);
    layout->addStretch(1);

    // Each combo box takes its entries from the code table named beside it.
    FillCodeTable({"HartDeviceTypes"}, {m_hartDeviceType});
    FillCodeTable({"DeviceTypes"}, {m_meterType});
    FillCodeTable({"DisplayTypes"}, {m_indicatorType});
    FillCodeTable({"ConeSizes"}, {m_meterSize});
    FillCodeTable({"ConeTypes"}, {m_coneType});
    FillCodeTable({"FloatShapes"}, {m_floatType});
    FillCodeTable({"FloatMaterials"}, {m_floatMaterial});
    FillCodeTable({"Manufacturers"}, {m_manufacturer});
    FillCodeTable({"WriteProtect"}, {m_writeProtect});
    // Their longest texts stay readable.
    for (CHartComboBox* longTexts : {m_meterType, m_coneType}) {
        longTexts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        longTexts->setMinimumWidth(longTexts->sizeHint().width());
    }
    // Comes last, so every HART control created above receives the tooltip window.
    SetUpToolTips();
}

void CPageDevice::BindPage()
{
    // When CheckListSizes fails, nothing is bound.
    if (!CheckListSizes())
        return;
    BindField(FALSE, 6, QStringLiteral("PollingAddress"), m_pollingAddress);
    BindField(FALSE, 59, QStringLiteral("NumPreambles"), m_preambles);
    BindField(FALSE, 150, QStringLiteral("Serial Number"), m_serialNumber);
    BindField(FALSE, 159, QStringLiteral("Type Coding"), m_typeCoding);
    // Kept now because PrepareWrite may raise the login's priority and must put the driver's value
    // back for the next write.
    if (const CHartCommand* login = FindCommand(CN6Transmitter::kLoginCommand, FALSE))
        m_loginPriority = login->executionPriority;
    BindField(FALSE, 166, QStringLiteral("Protection Level"), m_writeProtect);
    // No read binding: any text typed is a change, and the login goes out with it.
    BindField(FALSE, 166, QStringLiteral("Password"), m_password);

    BindField(TRUE, 0, QStringLiteral("Manufacturer ID"), m_manufacturer);
    BindField(TRUE, 0, QStringLiteral("Device Type"), m_hartDeviceType);
    BindField(TRUE, 0, QStringLiteral("Device ID"), m_deviceId);
    BindField(TRUE, 0, QStringLiteral("Software Revision"), m_softwareRevision);
    // Write protection is read with 15 under one field name and written with 166 under another.
    BindField(TRUE, 15, QStringLiteral("Write Protect Code"), m_writeProtect);
    BindField(TRUE, 148, QStringLiteral("Firmware Version"), m_firmwareVersion);
    // The serial number is written with 150 and read back with 149.
    BindField(TRUE, 149, QStringLiteral("Serial Number"), m_serialNumber);
    BindField(TRUE, 158, QStringLiteral("Type Coding"), m_typeCoding);

    // The meter configuration is read with 163 and written with 164.
    const std::pair<const char*, CHartComboBox*> meter[] = {
        {"Meter Type", m_meterType}, {"Indicator Type", m_indicatorType}, {"Meter Size", m_meterSize},
        {"Cone Type", m_coneType},   {"Float Type", m_floatType},         {"Float Material", m_floatMaterial},
    };
    for (const auto& [field, control] : meter) {
        // Each meter control is bound to the same field name in both commands.
        BindField(TRUE, 163, QLatin1String(field), control);
        BindField(FALSE, 164, QLatin1String(field), control);
    }
}

void CPageDevice::ReadDone()
{
    // No command reads them; without a port they stay marked.
    const QString notExecuted = PageText(IDS_NOT_EXECUTED);
    // Both fields are first marked not executed; with a module and a port, their read values are
    // then set from the port.
    m_pollingAddress->SetState(HART_STATE_ERROR, notExecuted);
    m_preambles->SetState(HART_STATE_ERROR, notExecuted);
    if (Module() && Module()->port) {
        m_pollingAddress->SetReadValue(QString::number(Module()->port->pollingAddress));
        m_preambles->SetReadValue(QString::number(Module()->port->preambleCount));
    }
    // The base's ReadDone runs after these values are in place.
    CN6Page::ReadDone();
}

void CPageDevice::PrepareWrite(std::vector<CHartCommand*>* queue)
{
    // The base's preparation runs first; this method then only changes the login's priority.
    CN6Page::PrepareWrite(queue);
    CHartCommand* login = FindCommand(CN6Transmitter::kLoginCommand, FALSE);
    if (!login)
        return;
    // The protection codes rise as the protection falls: 0x7B locked, then open to operators,
    // experts and administrators. A write the new level permits would be refused before it.
    bool chosen = false;
    bool read = false;
    // A text that is no integer leaves chosen or read false, and the login then keeps the driver's
    // priority.
    const int level = m_writeProtect->GetCurrentText().toInt(&chosen);
    const int device = m_writeProtect->GetLastReadValue().toInt(&read);
    // Read code 1 and chosen code 3 make lowers true; chosen 1 against read 3, or no read value at
    // all, keeps m_loginPriority.
    const bool lowers = chosen && read && m_writeProtect->HasReadValue() && level > device;
    // The highest int gives the login the top priority in the queue; otherwise the bound priority
    // is restored, undoing a raise from an earlier write.
    login->executionPriority = lowers ? std::numeric_limits<int>::max() : m_loginPriority;
}

} // namespace n6
