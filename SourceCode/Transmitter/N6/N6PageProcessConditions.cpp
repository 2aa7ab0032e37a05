/*
 * Builds the Process conditions page and ties its controls to the transmitter's commands. The
 * constructor creates and names every control, lays them out under two headings, fills the combo
 * boxes from code tables and locks the flow configuration boxes. BindPage then binds each control
 * to a read and a write command field. The configuration boxes are bound to command 144 for
 * reading only. RefusedField checks an outgoing command 152 against the flow configuration those
 * boxes show, and refuses it when ImpossibleProcessValue names a field.
 */
#include "N6PageProcessConditions.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "HartComboBox.h"
#include "HartEdit.h"
#include "N6App.h"
#include "N6DialogItems.h"
#include "N6ProcessValues.h"
#include "N6StringIds.h"

namespace n6 {

namespace {

// Ids by which Named, Label and Heading tag the page's controls, labels and heading lines; the
// label and line ids have no member of their own.
enum {
    IDC_IDENTIFICATION_LABEL = 1203,
    IDC_IDENTIFICATION_LINE = 1196,
    IDC_TAG = 1380,
    IDC_DATE = 1142,
    IDC_DESCRIPTOR = 1149,
    IDC_MESSAGE = 1290,
    IDC_PROCESS_LABEL = 1204,
    IDC_PROCESS_LINE = 1197,
    IDC_FLUID = 1286,
    IDC_AGGREGATE = 1287,
    IDC_REFERENCE_FLUID_LABEL = 1205,
    IDC_REFERENCE_AGGREGATE = 1347,
    IDC_UNIT_LABEL = 1206,
    IDC_REFERENCE_LABEL = 1207,
    IDC_TEMPERATURE = 1393,
    IDC_TEMPERATURE_UNIT = 1395,
    IDC_PRESSURE = 1310,
    IDC_PRESSURE_UNIT = 1314,
    IDC_PRESSURE_REFERENCE = 1312,
    IDC_DENSITY = 1144,
    IDC_DENSITY_UNIT = 1148,
    IDC_DENSITY_REFERENCE = 1146,
    IDC_VISCOSITY = 1435,
    IDC_VISCOSITY_UNIT = 1437,
    IDC_COMPRESSIBILITY = 1113,
    IDC_FLOW_TYPE = 1188,
    IDC_FLOW_REFERENCE = 1186,
};

} // namespace

// Command 144 appears only among the read commands, so the flow configuration it carries is never
// part of a write.
CPageProcessConditions::CPageProcessConditions(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = IDD,
               .commandId = 127,
               .iconId = 1015,
               .name = "Prozessbedingungen",
               .readCommands = {12, 13, 144, 151, 156},
               .writeCommands = {17, 18, 152, 157}},
              module, parent)
{
    // Every member must exist before the layout, FillCodeTable and BindPage below use it, so all
    // of them are created first.
    m_tag = Named(new CHartEdit(this), IDC_TAG);
    m_date = Named(new CHartEdit(this), IDC_DATE);
    m_descriptor = Named(new CHartEdit(this), IDC_DESCRIPTOR);
    m_message = Named(new CHartEdit(this), IDC_MESSAGE);
    m_fluid = Named(new CHartEdit(this), IDC_FLUID);
    m_aggregate = Named(new CHartComboBox(this), IDC_AGGREGATE);
    m_referenceAggregate = Named(new CHartComboBox(this), IDC_REFERENCE_AGGREGATE);
    m_temperature = Named(new CHartEdit(this), IDC_TEMPERATURE);
    m_temperatureUnit = Named(new CHartComboBox(this), IDC_TEMPERATURE_UNIT);
    m_pressure = Named(new CHartEdit(this), IDC_PRESSURE);
    m_pressureUnit = Named(new CHartComboBox(this), IDC_PRESSURE_UNIT);
    m_pressureReference = Named(new CHartComboBox(this), IDC_PRESSURE_REFERENCE);
    m_density = Named(new CHartEdit(this), IDC_DENSITY);
    m_densityUnit = Named(new CHartComboBox(this), IDC_DENSITY_UNIT);
    m_densityReference = Named(new CHartComboBox(this), IDC_DENSITY_REFERENCE);
    m_viscosity = Named(new CHartEdit(this), IDC_VISCOSITY);
    m_viscosityUnit = Named(new CHartComboBox(this), IDC_VISCOSITY_UNIT);
    m_compressibility = Named(new CHartEdit(this), IDC_COMPRESSIBILITY);
    m_flowType = Named(new CHartComboBox(this), IDC_FLOW_TYPE);
    m_flowReference = Named(new CHartComboBox(this), IDC_FLOW_REFERENCE);
    // The flow configuration is written on the Linearization page only.
    for (CHartComboBox* flowConfiguration :
         {m_aggregate, m_referenceAggregate, m_pressureReference, m_densityReference, m_flowType, m_flowReference})
        flowConfiguration->SetEditable(FALSE);

    // Descriptor and message span columns 1 to 3, taking the width of tag and date together;
    // column 1 stretches twice as much as column 3.
    auto* identification = new QGridLayout;
    AddRow(identification, 0, {Label(PageText(IDS_TAG)), m_tag, Label(PageText(IDS_DATE)), m_date});
    identification->addWidget(Label(PageText(IDS_DESCRIPTOR)), 1, 0);
    identification->addWidget(m_descriptor, 1, 1, 1, 3);
    identification->addWidget(Label(PageText(IDS_MESSAGE)), 2, 0);
    identification->addWidget(m_message, 2, 1, 1, 3);
    identification->setColumnStretch(1, 2);
    identification->setColumnStretch(3, 1);

    // Value, unit and reference stand in three columns.
    auto* process = new QGridLayout;
    AddRow(process, 0, {Label(PageText(IDS_FLUID)), m_fluid, Label(PageText(IDS_AGGREGATE)), m_aggregate});
    // The nullptr keeps the value column of this row free: the reference fluid shows only its
    // aggregate.
    AddRow(process, 1,
           {Label(IDC_REFERENCE_FLUID_LABEL, PageText(IDS_REFERENCE_FLUID)), nullptr, Label(PageText(IDS_AGGREGATE)),
            m_referenceAggregate});
    AddRow(process, 2,
           {Label(IDC_UNIT_LABEL, PageText(IDS_PROCESS_UNIT)), Label(IDC_REFERENCE_LABEL, PageText(IDS_REFERENCE))}, 2);
    // Each row gives label, value, unit and reference in that column order; a nullptr stands for
    // no widget in that column, e.g. compressibility has neither unit nor reference.
    const struct
    {
        unsigned label;
        QWidget* value;
        QWidget* unit;
        QWidget* reference;
    } rows[] = {
        {IDS_TEMPERATURE, m_temperature, m_temperatureUnit, nullptr},
        {IDS_PRESSURE, m_pressure, m_pressureUnit, m_pressureReference},
        {IDS_DENSITY, m_density, m_densityUnit, m_densityReference},
        {IDS_VISCOSITY, m_viscosity, m_viscosityUnit, nullptr},
        {IDS_COMPRESSIBILITY, m_compressibility, nullptr, nullptr},
        {IDS_FLOW_TYPE, m_flowType, nullptr, m_flowReference},
    };
    // Rows 0 to 2 hold the fluid, the reference fluid and the column headers, so the six entries
    // take rows 3 to 8.
    int row = 3;
    for (const auto& line : rows)
        AddRow(process, row++, {Label(PageText(line.label)), line.value, line.unit, line.reference});
    process->setColumnStretch(1, 2);
    process->setColumnStretch(2, 1);
    process->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        Heading(Label(IDC_IDENTIFICATION_LABEL, PageText(IDS_IDENTIFICATION_GROUP)), IDC_IDENTIFICATION_LINE));
    layout->addLayout(identification);
    layout->addLayout(Heading(Label(IDC_PROCESS_LABEL, PageText(IDS_PROCESS_GROUP)), IDC_PROCESS_LINE));
    layout->addLayout(process);
    layout->addStretch(1);

    // Both aggregate boxes draw on the same table, so the fluid and the reference fluid offer the
    // same codes.
    FillCodeTable({"Aggregates"}, {m_aggregate, m_referenceAggregate});
    FillCodeTable({"TemperatureUnits"}, {m_temperatureUnit});
    FillCodeTable({"PressureUnits"}, {m_pressureUnit});
    FillCodeTable({"PressureReference"}, {m_pressureReference});
    FillCodeTable({"DensityUnits"}, {m_densityUnit});
    FillCodeTable({"DensityReference"}, {m_densityReference});
    FillCodeTable({"ViscosityUnits"}, {m_viscosityUnit});
    FillCodeTable({"FlowType"}, {m_flowType});
    FillCodeTable({"FlowReference"}, {m_flowReference});
    // Runs last, once every control exists and is named.
    SetUpToolTips();
}

// Nothing is bound when CheckListSizes fails; the page then has no field tied to any command.
void CPageProcessConditions::BindPage()
{
    if (!CheckListSizes())
        return;
    // Each field is read with the first command and written with the second.
    const struct
    {
        int read;
        int write;
        const char* field;
        CHartControl* control;
    } fields[] = {
        {12, 17, "Message", m_message},
        {13, 18, "Tag", m_tag},
        {13, 18, "Descriptor", m_descriptor},
        {13, 18, "Date", m_date},
        {151, 152, "Temperature Value", m_temperature},
        {151, 152, "Temperature Unit", m_temperatureUnit},
        {151, 152, "Pressure Value", m_pressure},
        {151, 152, "Pressure Unit", m_pressureUnit},
        {151, 152, "Density Value", m_density},
        {151, 152, "Density Unit", m_densityUnit},
        {151, 152, "Viscosity Value", m_viscosity},
        {151, 152, "Viscosity Unit", m_viscosityUnit},
        {151, 152, "Compressibility Factor", m_compressibility},
        {156, 157, "Operating Fluid", m_fluid},
    };
    // TRUE binds the read side and FALSE the write side, e.g. the tag is read with command 13 and
    // written with command 18.
    for (const auto& entry : fields) {
        BindField(TRUE, entry.read, QLatin1String(entry.field), entry.control);
        BindField(FALSE, entry.write, QLatin1String(entry.field), entry.control);
    }
    // The flow configuration is only shown here.
    const std::pair<const char*, CHartComboBox*> configuration[] = {
        {"Flow Type", m_flowType},           {"Flags.Bit0", m_aggregate},        {"Flags.Bit1", m_referenceAggregate},
        {"Flags.Bit2", m_pressureReference}, {"Flags.Bit4", m_densityReference}, {"Flags.Bit5", m_flowReference},
    };
    // Only a read binding is made, which together with SetEditable(FALSE) keeps these values
    // display-only here.
    for (const auto& [field, control] : configuration)
        BindField(TRUE, 144, QLatin1String(field), control);
}

// Commands other than 152 are never refused (empty pair). A field missing from the record keeps
// the default of HartProcessValues, so only the values actually present are checked.
std::pair<QString, QString> CPageProcessConditions::RefusedField(CHartCommand& record) const
{
    if (record.number != 152)
        return {};
    HartProcessValues values;
    float number = 0.0f;
    std::uint8_t code = 0;
    // The value is copied only when the record yields the field; on failure the target keeps its
    // default.
    const auto real = [&](const char* field, double* value) {
        if (record.GetFloat(QLatin1String(field), number))
            *value = number;
    };
    const auto unit = [&](const char* field, int* value) {
        if (record.GetInt8(QLatin1String(field), code))
            *value = code;
    };
    real("Temperature Value", &values.Temperature);
    unit("Temperature Unit", &values.TemperatureUnit);
    real("Pressure Value", &values.Pressure);
    unit("Pressure Unit", &values.PressureUnit);
    real("Density Value", &values.Density);
    real("Viscosity Value", &values.Viscosity);
    real("Compressibility Factor", &values.Compressibility);
    // The device's flow configuration as read (command 144): gas, absolute pressure.
    values.Gas = m_aggregate->currentIndex() >= 0 && m_aggregate->currentData().toInt() == 1;
    // The pressure counts as gauge unless the reference box shows code 1; an empty box therefore
    // means gauge.
    values.Gauge = !(m_pressureReference->currentIndex() >= 0 && m_pressureReference->currentData().toInt() == 1);
    // An empty name means every value is possible; otherwise the named field is returned with the
    // refusal text.
    const QString field = ImpossibleProcessValue(values);
    if (field.isEmpty())
        return {};
    return {field, theN6App.LoadString(IDS_IMPOSSIBLE_PROCESS_VALUE)};
}

} // namespace n6
