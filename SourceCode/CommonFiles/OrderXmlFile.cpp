// The order file: the one file form of an order, written by the calibration and the
// selection programs and read by the calibration program.

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <tinyxml.h>

#include "CommonFilesStringIds.h"
#include "FixedText.h"
#include "MediumNormValues.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "OrderFields.h"
#include "ProgramTextIds.h"
#include "ReferenceFlow.h"
#include "ResourceStrings.h"
#include "ScaleRun.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "XmlFile.h"

namespace {

constexpr const char* kOrderRoot = "Ostrel32";
constexpr const char* kMediumElements[2] = {"Substance", "Reference"};

// No order has more support points; a larger count in a file is not allocated.
constexpr int kMaxResultPoints = 100000;
// What one order file may hold in all: the support points are only those the file really
// has, so with these bounds an order never costs more than a small multiple of its file.
constexpr int kMaxCalculations = 1000;
constexpr long long kMaxDocumentPoints = 1000000;
// A scale costs some 300 bytes in memory for 8 in the file ("<scale/>").
constexpr long long kMaxDocumentScales = 10000;
// Scale points and scale variables of all scales together.
constexpr long long kMaxDocumentScalePoints = 1000000;
constexpr long long kMaxDocumentScaleVariables = 100000;

struct PointColumn
{
    const char* attribute;
    std::vector<double> CalculationResults::*array;
};

// The per-point arrays the file holds, in attribute order.
constexpr PointColumn kPointColumns[] = {
    {"FlowSubstance", &CalculationResults::FlowSubstance},
    {"FlowReference", &CalculationResults::FlowReference},
    {"Delta", &CalculationResults::Delta},
    {"AlphaSubstance", &CalculationResults::AlphaSubstance},
    {"AlphaReference", &CalculationResults::AlphaReference},
    {"OutputMa", &CalculationResults::OutputMa},
};

// The core's refusal of a point, per medium: written only where there is one, so that an
// order without refusals is written as before and a reader that knows no such attribute
// reads the file as ever.
constexpr const char* kPointErrorAttributes[] = {"ErrorSubstance", "ErrorReference"};

// The numbers the reader takes from the file. NaN and infinity (in any spelling the number
// reader takes: "nan", "inf", "-Infinity", "1e999") are no figure of an order: one of them
// refuses the file, as an unreadable one. The writers ask the same reader of the tree they
// would write, so they never write such a file; the first refused number is named.
class CFileNumbers
{
public:
    double Read(const TiXmlElement* element, const char* name)
    {
        const double value = XmlDouble(element, name);
        if (!IsOrderNumber(value) && m_refused.Field.isEmpty())
            m_refused = {Where(element, name), XmlAttributeText(element, name)};
        return value;
    }
    void ReadValue(const TiXmlElement* element)
    {
        for (const char* name : {"Value", "NormValue", "ConversionFactor", "ConversionOffset"})
            Read(element, name);
    }
    // The media of the conversions read, standardised: the first value no medium can have.
    void CheckMedia(const COrderDocument& order)
    {
        for (const CalculationRecord& record : order.Calculations) {
            for (int m = 0; m < 2 && AllFinite(); ++m) {
                SubstanceData medium = record.Media[m];
                FlowData flow = record.Flows[m];
                const MediumDensities densities = ComputeMediumNormValues(medium, flow);
                const MediumField field = ImpossibleMediumValue(medium, flow, densities);
                if (field != MediumField::None)
                    m_refused = MediumValue(record, m, field, medium, flow);
            }
        }
    }
    bool AllFinite() const { return m_refused.Field.isEmpty(); }
    const UnstorableNumber& Refused() const { return m_refused; }

private:
    static UnstorableNumber MediumValue(const CalculationRecord& record, int m, MediumField field,
                                        const SubstanceData& medium, const FlowData& flow)
    {
        const auto value = [](const char* name, const PhysicalValue& v) {
            QString text = FormatDouble(v.Value);
            if (!GetFixedText(v.UnitName).isEmpty())
                text += QLatin1Char(' ') + GetFixedText(v.UnitName);
            return std::pair<QString, QString>{QString::fromLatin1(name), text};
        };
        std::pair<QString, QString> named;
        switch (field) {
        case MediumField::Temperature:
            named = value("Temperature", medium.Temperature);
            break;
        case MediumField::Pressure:
            named = value("Pressure", medium.Pressure);
            break;
        case MediumField::Density:
            named = value("Density", medium.Density);
            break;
        case MediumField::Viscosity:
            named = value("Viscosity", medium.Viscosity);
            break;
        case MediumField::MaxFlow:
            named = value("MaxFlow", flow.MaxFlow);
            break;
        case MediumField::Compressibility:
        case MediumField::None:
            named = {QStringLiteral("CompressibilityFactor"), FormatDouble(medium.CompressibilityFactor)};
            break;
        }
        const QString where =
            GetFixedText(record.Name) + QStringLiteral(" / ") + QString::fromLatin1(kMediumElements[m]) + " / ";
        return {where + named.first, named.second, true};
    }

    // The elements from the conversion down (a conversion by its name), then the attribute.
    static QString Where(const TiXmlElement* element, const char* name)
    {
        QStringList parts = {QString::fromLatin1(name)};
        for (const TiXmlElement* e = element; e && e->Parent() && e->Parent()->ToElement();
             e = e->Parent()->ToElement()) {
            const bool conversion = std::string_view(e->Value()) == "Calculation";
            parts.prepend(conversion ? XmlAttributeText(e, "Name") : QString::fromLatin1(e->Value()));
        }
        return parts.join(QStringLiteral(" / "));
    }

    UnstorableNumber m_refused;
};

int AsBoolean(int value)
{
    return value != 0 ? 1 : 0;
}

template <std::size_t N>
void SetXmlField(TiXmlElement* element, const char* name, const char (&field)[N])
{
    SetXmlText(element, name, FixedTextBytes(field));
}

template <std::size_t N>
void ReadXmlField(const TiXmlElement* element, const char* name, char (&field)[N])
{
    CopyFixedText(field, XmlText(element, name));
}

// Attributes in list order; a value is a child element of its own, and an attribute of a
// child element goes onto the one written before it.
template <typename Record, std::size_t N>
void WriteFields(TiXmlElement* element, const Record& record, const OrderField<Record> (&fields)[N])
{
    for (const OrderField<Record>& field : fields) {
        if (!field.InFile())
            continue;
        TiXmlElement* target = field.element ? element->FirstChildElement(field.element) : element;
        switch (field.kind) {
        case OrderFieldKind::Text:
            if (!field.IsElementText())
                SetXmlText(target, field.attribute, field.TextBytes(record));
            else if (!field.TextBytes(record).empty())
                element->LinkEndChild(new TiXmlText(ProtectHexReferences(field.TextBytes(record)).c_str()));
            break;
        case OrderFieldKind::Integer:
            SetXmlInt(target, field.attribute, record.*field.integer);
            break;
        case OrderFieldKind::Boolean:
            SetXmlInt(target, field.attribute, AsBoolean(record.*field.integer));
            break;
        case OrderFieldKind::Double:
            SetXmlDouble(target, field.attribute, record.*field.number);
            break;
        case OrderFieldKind::Value:
            COrderDocument::WriteValueXml(AddXmlElement(element, field.attribute), field.attribute,
                                          record.*field.value);
            break;
        }
    }
}

// In list order; false at the first missing value element, with the fields before it read.
template <typename Record, std::size_t N>
bool ReadFields(const TiXmlElement* element, Record& record, const OrderField<Record> (&fields)[N],
                CFileNumbers& numbers)
{
    for (const OrderField<Record>& field : fields) {
        if (!field.InFile())
            continue;
        const TiXmlElement* source = field.element ? element->FirstChildElement(field.element) : element;
        switch (field.kind) {
        case OrderFieldKind::Text:
            if (!field.IsElementText())
                field.SetText(record, XmlText(source, field.attribute));
            else if (const TiXmlNode* first = element->FirstChild(); first && first->ToText())
                field.SetText(record, first->Value());
            break;
        case OrderFieldKind::Integer:
            record.*field.integer = XmlInt(source, field.attribute);
            break;
        case OrderFieldKind::Boolean:
            record.*field.integer = AsBoolean(XmlInt(source, field.attribute));
            break;
        case OrderFieldKind::Double:
            record.*field.number = numbers.Read(source, field.attribute);
            break;
        case OrderFieldKind::Value:
            if (!COrderDocument::ReadValueXml(element->FirstChildElement(field.attribute), &(record.*field.value)))
                return false;
            numbers.ReadValue(element->FirstChildElement(field.attribute));
            break;
        }
    }
    return true;
}

void WriteMedium(TiXmlElement* calculation, const CalculationRecord& record, int medium)
{
    TiXmlElement* element = AddXmlElement(calculation, kMediumElements[medium]);
    WriteFields(element, record.Media[medium], kSubstanceFields);
    WriteFields(element, MediumFlow(record, medium), kFlowFields);
    SetXmlDouble(element, "Ruppel", record.Results.Ruppel[medium]);
    SetXmlDouble(element, "AlphaM", record.Results.AlphaM[medium]);
}

void WriteResults(TiXmlElement* calculation, const CalculationResults& results)
{
    TiXmlElement* element = AddXmlElement(calculation, "Results");
    SetXmlInt(element, "NumData", results.NumData);
    SetXmlInt(element, "ScaleType", results.ScaleType);
    SetXmlInt(element, "ErrorCode", results.ErrorCode);
    SetXmlInt(element, "WarningCode", results.WarningCode);
    for (int point = 0; point < results.NumData; ++point) {
        TiXmlElement* data = AddXmlElement(element, "ResultData");
        for (const PointColumn& column : kPointColumns) {
            const std::vector<double>& array = results.*column.array;
            const auto index = static_cast<std::size_t>(point);
            SetXmlDouble(data, column.attribute, index < array.size() ? array[index] : 0.0);
        }
        for (int medium = 0; medium < 2; ++medium)
            if (const int code = results.PointError(point, medium); code != 0)
                SetXmlInt(data, kPointErrorAttributes[medium], code);
    }
}

void WriteScalePoints(TiXmlElement* parent, const std::vector<double>& q, const std::vector<double>& skt,
                      const ScaleRun& readAgainst = {}, const ScaleRun& run = {})
{
    for (std::size_t i = 0; i < q.size() && i < skt.size(); ++i) {
        TiXmlElement* point = AddXmlElement(parent, "point");
        SetXmlDouble(point, "q", FlowInUnitOf(q[i], readAgainst, run));
        SetXmlDouble(point, "skt", skt[i]);
    }
}

// SKT values of another run than the results the order holds, with that run: readers that
// know no such element read the block as holding none. A reading of no known run goes without
// support points, and no run matches it.
void WriteOtherRun(TiXmlElement* scaleData, const ScaleReading& reading)
{
    TiXmlElement* element = AddXmlElement(scaleData, "sktrun");
    SetXmlText(element, "revision", reading.Run.Revision);
    SetXmlDouble(element, "flowfactor", reading.Run.FlowFactor);
    for (std::size_t i = 0; i + 2 < reading.Run.Points.size(); i += 3) {
        TiXmlElement* support = AddXmlElement(element, "support");
        SetXmlDouble(support, "flow", reading.Run.Points[i]);
        SetXmlDouble(support, "referenceflow", reading.Run.Points[i + 1]);
        SetXmlDouble(support, "position", reading.Run.Points[i + 2]);
    }
    WriteScalePoints(element, reading.Q, reading.Skt);
}

// A block's points are, as ever, the flows of a scale of its own ("points" own) or the values
// read against the results the order holds ("points" run); "points" says which, so that no
// reading is taken for the other. Every other reading goes with its origin: a scale's own
// pairs while it shows a conversion in "ownpoints", values of other runs with their run.
void WriteScaleData(TiXmlElement* scaleData, const ScaleData& data, bool ownScale, const ScaleRun& results)
{
    std::vector<ScaleReading> readings = {{data.SktRun, data.Q, data.Skt}};
    readings.insert(readings.end(), data.OtherRuns.begin(), data.OtherRuns.end());
    std::size_t points = readings.size();
    if (ownScale) {
        if (!data.Own.Skt.empty()) {
            SetXmlText(scaleData, "points", "own");
            WriteScalePoints(scaleData, data.Own.Q, data.Own.Skt);
        }
    } else {
        for (std::size_t i = 0; i < readings.size() && points == readings.size(); ++i)
            if (!readings[i].Skt.empty() && SameRun(readings[i].Run, results))
                points = i;
        if (points < readings.size()) {
            SetXmlText(scaleData, "points", "run");
            WriteScalePoints(scaleData, readings[points].Q, readings[points].Skt, readings[points].Run, results);
        } else if (data.SktRun.Empty() && !data.Skt.empty()) {
            // Points of the earlier layout not taken as of any run yet stay as they came.
            points = 0;
            WriteScalePoints(scaleData, data.Q, data.Skt);
        }
        if (!data.Own.Skt.empty())
            WriteScalePoints(AddXmlElement(scaleData, "ownpoints"), data.Own.Q, data.Own.Skt);
    }
    for (std::size_t i = 0; i < readings.size(); ++i)
        if (i != points && !readings[i].Skt.empty())
            WriteOtherRun(scaleData, readings[i]);
}

// A list whose texts are all typed says so once ("typed" of the list), as this build wrote it
// before texts carried their own mark; a list with copies of the earlier layout marks each typed
// text. A typed text of a conversion names it.
void WriteVariables(TiXmlElement* parent, const std::map<std::string, ScaleText>& variables)
{
    const bool allTyped =
        std::all_of(variables.begin(), variables.end(), [](const auto& variable) { return variable.second.Typed; });
    if (allTyped && !variables.empty())
        SetXmlInt(parent, "typed", 1);
    for (const auto& [name, text] : variables) {
        TiXmlElement* variable = AddXmlElement(parent, "variable");
        SetXmlText(variable, "name", name);
        SetXmlText(variable, "value", text.Value);
        if (!allTyped && text.Typed)
            SetXmlInt(variable, "typed", 1);
        if (text.Typed && text.Conversion >= 0)
            SetXmlInt(variable, "conversion", text.Conversion);
    }
}

void WriteScales(TiXmlElement* calculation, const COrderDocument& document, const CalculationRecord& owner)
{
    TiXmlElement* element = AddXmlElement(calculation, "scales");
    for (int index = 0; index < owner.ScaleCount(); ++index) {
        const ScaleSeriesEntry& entry = owner.Scales[std::size_t(index)];
        TiXmlElement* scale = AddXmlElement(element, "scale");
        SetXmlField(scale, "scaledefinitionfile", entry.ScaleDefinitionFile);
        std::map<std::string, ScaleText> texts = entry.Variables;
        // The year the scale was made is the scale's; every reader finds it among its texts.
        if (entry.Year)
            texts["YEAR"] = ScaleText{*entry.Year};
        WriteVariables(AddXmlElement(scale, "scalevariables"), texts);
        const bool ownScale = ScaleBlockConversion(document, owner, index, 0) < 0;
        for (int slot = 0; slot < 2; ++slot) {
            const ScaleData& data = entry.Data[slot];
            TiXmlElement* scaleData = AddXmlElement(scale, "scaledata");
            SetXmlInt(scaleData, "idx", slot);
            SetXmlInt(scaleData, "calculation", data.Calculation);
            SetXmlInt(scaleData, "subdivisions", data.Subdivisions);
            const int conversion = ownScale ? -1 : ScaleBlockConversion(document, owner, index, slot);
            WriteScaleData(scaleData, data, ownScale,
                           conversion >= 0 ? RunOfResults(document.Calculations[std::size_t(conversion)]) : ScaleRun{});
        }
        // Always there: a file without it is of a layout that kept a scale's own texts with the
        // typed ones.
        WriteVariables(AddXmlElement(scale, "ownvariables"), entry.OwnVariables);
    }
}

int CountChildElements(const TiXmlElement* parent, const char* name)
{
    int count = 0;
    for (const TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr; child;
         child = child->NextSiblingElement(name))
        ++count;
    return count;
}

// Whether the order stays within what one order file may hold.
bool WithinDocumentBounds(const TiXmlElement* root)
{
    if (CountChildElements(root, "Calculation") > kMaxCalculations)
        return false;
    long long points = 0;
    long long scales = 0;
    long long scalePoints = 0;
    long long variables = 0;
    for (const TiXmlElement* calculation = root->FirstChildElement("Calculation"); calculation;
         calculation = calculation->NextSiblingElement("Calculation")) {
        points += CountChildElements(calculation->FirstChildElement("Results"), "ResultData");
        const TiXmlElement* scaleList = calculation->FirstChildElement("scales");
        scales += CountChildElements(scaleList, "scale");
        for (const TiXmlElement* scale = scaleList ? scaleList->FirstChildElement("scale") : nullptr; scale;
             scale = scale->NextSiblingElement("scale")) {
            variables += CountChildElements(scale->FirstChildElement("scalevariables"), "variable") +
                         CountChildElements(scale->FirstChildElement("ownvariables"), "variable");
            for (const TiXmlElement* data = scale->FirstChildElement("scaledata"); data;
                 data = data->NextSiblingElement("scaledata")) {
                scalePoints += CountChildElements(data, "point") +
                               CountChildElements(data->FirstChildElement("ownpoints"), "point");
                // A reading of another run costs about what a scale does.
                scales += CountChildElements(data, "sktrun");
                for (const TiXmlElement* run = data->FirstChildElement("sktrun"); run;
                     run = run->NextSiblingElement("sktrun"))
                    scalePoints += CountChildElements(run, "point") + CountChildElements(run, "support");
            }
        }
        if (scales > kMaxDocumentScales || scalePoints > kMaxDocumentScalePoints ||
            variables > kMaxDocumentScaleVariables)
            return false;
    }
    return points <= kMaxDocumentPoints;
}

// False at the first missing medium or value element; what was read before stays.
bool ReadMedium(const TiXmlElement* calculation, CalculationRecord& record, int medium, CFileNumbers& numbers)
{
    const TiXmlElement* element = calculation->FirstChildElement(kMediumElements[medium]);
    if (!element || !ReadFields(element, record.Media[medium], kSubstanceFields, numbers) ||
        !ReadFields(element, record.Flows[medium], kFlowFields, numbers))
        return false;
    record.Results.Ruppel[medium] = numbers.Read(element, "Ruppel");
    record.Results.AlphaM[medium] = numbers.Read(element, "AlphaM");
    return true;
}

void ReadResults(const TiXmlElement* element, CalculationResults& results, CFileNumbers& numbers)
{
    if (!element)
        return;
    const int count = XmlInt(element, "NumData");
    results.ScaleType = XmlInt(element, "ScaleType");
    results.ErrorCode = XmlInt(element, "ErrorCode");
    results.WarningCode = XmlInt(element, "WarningCode");
    if (count > kMaxResultPoints) {
        OSR_WARNING("COrderDocument::LoadXml NumData %d ignored", count);
        return;
    }
    // Points the file states but does not hold are not made up.
    if (!results.Allocate(std::min(count, CountChildElements(element, "ResultData"))))
        return;
    int point = 0;
    for (const TiXmlElement* data = element->FirstChildElement("ResultData"); data && point < results.NumData;
         data = data->NextSiblingElement("ResultData"), ++point) {
        for (const PointColumn& column : kPointColumns)
            (results.*column.array)[static_cast<std::size_t>(point)] = numbers.Read(data, column.attribute);
        for (int medium = 0; medium < 2; ++medium)
            results.PointErrors[medium][static_cast<std::size_t>(point)] = XmlInt(data, kPointErrorAttributes[medium]);
    }
}

void ReadScalePoints(const TiXmlElement* parent, std::vector<double>& q, std::vector<double>& skt,
                     CFileNumbers& numbers)
{
    for (const TiXmlElement* point = parent->FirstChildElement("point"); point;
         point = point->NextSiblingElement("point")) {
        q.push_back(numbers.Read(point, "q"));
        skt.push_back(numbers.Read(point, "skt"));
    }
}

// The plain points of a block whose origin the order's conversions tell: read against the
// results the file holds ("points" run), or of the earlier layout, which said nothing.
struct PlainPoints
{
    int calculation = 0;
    int entry = 0;
    int block = 0;
    bool ofResults = false;
};

// What the conversions tell once every one is read: the plain points' origin, and whose the
// texts of a scale are that a layout before own texts stored with the typed ones.
struct ScaleOrigins
{
    std::vector<PlainPoints> points;
    std::vector<PlainPoints> texts;
};

// Texts without a mark of their own or of their list are copies of the earlier layout, which
// kept every field a scale showed (its own texts too, before they carried marks).
void ReadVariables(const TiXmlElement* parent, std::map<std::string, ScaleText>& variables)
{
    const bool allTyped = parent && XmlInt(parent, "typed") != 0;
    for (const TiXmlElement* variable = parent ? parent->FirstChildElement("variable") : nullptr; variable;
         variable = variable->NextSiblingElement("variable")) {
        ScaleText& text = variables[XmlText(variable, "name")];
        text.Value = XmlText(variable, "value");
        text.Typed = allTyped || XmlInt(variable, "typed") != 0;
        text.Conversion = text.Typed && variable->Attribute("conversion") ? XmlInt(variable, "conversion") : -1;
    }
}

void ReadScale(const TiXmlElement* element, ScaleSeriesEntry& entry, CFileNumbers& numbers, ScaleOrigins& origins,
               PlainPoints at)
{
    ScaleSeriesEntry::Init(&entry);
    ReadXmlField(element, "scaledefinitionfile", entry.ScaleDefinitionFile);
    ReadVariables(element->FirstChildElement("scalevariables"), entry.Variables);
    // The year the scale was made, also the one an earlier layout stored with every text.
    if (const auto year = entry.Variables.find("YEAR"); year != entry.Variables.end()) {
        entry.Year = year->second.Value;
        entry.Variables.erase(year);
    }
    if (const TiXmlElement* own = element->FirstChildElement("ownvariables"))
        ReadVariables(own, entry.OwnVariables);
    else
        origins.texts.push_back(at);
    for (const TiXmlElement* scaleData = element->FirstChildElement("scaledata"); scaleData;
         scaleData = scaleData->NextSiblingElement("scaledata")) {
        const int slot = XmlInt(scaleData, "idx");
        if (slot != 0 && slot != 1)
            continue;
        ScaleData& data = entry.Data[slot];
        data.Calculation = XmlInt(scaleData, "calculation");
        data.Subdivisions = XmlInt(scaleData, "subdivisions");
        const std::string origin = XmlText(scaleData, "points");
        if (origin == "own") {
            ReadScalePoints(scaleData, data.Own.Q, data.Own.Skt, numbers);
        } else {
            ReadScalePoints(scaleData, data.Q, data.Skt, numbers);
            if (!data.Skt.empty()) {
                at.block = slot;
                at.ofResults = origin == "run";
                origins.points.push_back(at);
            }
        }
        if (const TiXmlElement* own = scaleData->FirstChildElement("ownpoints"))
            ReadScalePoints(own, data.Own.Q, data.Own.Skt, numbers);
        for (const TiXmlElement* run = scaleData->FirstChildElement("sktrun"); run;
             run = run->NextSiblingElement("sktrun")) {
            ScaleReading reading;
            reading.Run.Revision = XmlText(run, "revision");
            reading.Run.FlowFactor = numbers.Read(run, "flowfactor");
            for (const TiXmlElement* support = run->FirstChildElement("support"); support;
                 support = support->NextSiblingElement("support"))
                for (const char* figure : {"flow", "referenceflow", "position"})
                    reading.Run.Points.push_back(numbers.Read(support, figure));
            ReadScalePoints(run, reading.Q, reading.Skt, numbers);
            data.OtherRuns.push_back(std::move(reading));
        }
    }
}

void ReadScales(const TiXmlElement* element, std::vector<ScaleSeriesEntry>& series, CFileNumbers& numbers,
                ScaleOrigins& origins, int calculation)
{
    if (!element)
        return;
    std::size_t count = 0;
    for (const TiXmlElement* scale = element->FirstChildElement("scale"); scale;
         scale = scale->NextSiblingElement("scale"))
        ++count;
    series.resize(count);
    std::size_t index = 0;
    for (const TiXmlElement* scale = element->FirstChildElement("scale"); scale;
         scale = scale->NextSiblingElement("scale")) {
        ReadScale(scale, series[index], numbers, origins, {calculation, static_cast<int>(index), 0, false});
        ++index;
    }
}

// Once every conversion is read: points read against the file's results are of their run; the
// points of the earlier layout are a scale's own where it is its own, else they wait for the
// program to tell whether the results they were read against are current.
void PlaceScaleOrigins(COrderDocument& order, const ScaleOrigins& origins)
{
    // A scale of its own stored its texts among the typed ones: they are its own.
    for (const PlainPoints& at : origins.texts) {
        CalculationRecord& owner = order.Calculations[std::size_t(at.calculation)];
        ScaleSeriesEntry& entry = owner.Scales[std::size_t(at.entry)];
        if (ScaleBlockConversion(order, owner, at.entry, 0) < 0)
            entry.OwnVariables.swap(entry.Variables);
    }
    for (const PlainPoints& at : origins.points) {
        CalculationRecord& owner = order.Calculations[std::size_t(at.calculation)];
        ScaleData& data = owner.Scales[std::size_t(at.entry)].Data[at.block];
        const bool ownScale = ScaleBlockConversion(order, owner, at.entry, 0) < 0;
        if (!at.ofResults) {
            if (ownScale) {
                data.Own = {{}, std::move(data.Q), std::move(data.Skt)};
                data.Q.clear();
                data.Skt.clear();
            }
            continue;
        }
        const int conversion = ownScale ? -1 : ScaleBlockConversion(order, owner, at.entry, at.block);
        if (conversion >= 0)
            data.SktRun = RunOfResults(order.Calculations[std::size_t(conversion)]);
        if (data.SktRun.Empty()) {
            // Read against results the file no longer holds: of no run known.
            data.OtherRuns.insert(data.OtherRuns.begin(), ScaleReading{{}, std::move(data.Q), std::move(data.Skt)});
            data.Q.clear();
            data.Skt.clear();
        }
    }
}

} // namespace

void COrderDocument::WriteValueXml(TiXmlElement* element, const char* name, const PhysicalValue& value)
{
    element->SetValue(name);
    SetXmlDouble(element, "Value", value.Value);
    SetXmlDouble(element, "NormValue", value.NormValue);
    SetXmlField(element, "UnitName", value.UnitName);
    SetXmlInt(element, "UnitIndex", value.UnitIndex);
    SetXmlInt(element, "ConversionFlags", value.ConversionFlags);
    SetXmlDouble(element, "ConversionFactor", value.ConversionFactor);
    SetXmlDouble(element, "ConversionOffset", value.ConversionOffset);
}

bool COrderDocument::ReadValueXml(const TiXmlElement* element, PhysicalValue* value)
{
    if (!element)
        return false;
    value->Value = XmlDouble(element, "Value");
    value->NormValue = XmlDouble(element, "NormValue");
    ReadXmlField(element, "UnitName", value->UnitName);
    value->UnitIndex = XmlInt(element, "UnitIndex");
    value->ConversionFlags = XmlInt(element, "ConversionFlags");
    value->ConversionFactor = XmlDouble(element, "ConversionFactor");
    value->ConversionOffset = XmlDouble(element, "ConversionOffset");
    return true;
}

namespace {

bool ReadOrderElements(COrderDocument& order, const TiXmlElement* root, CFileNumbers& numbers);

void BuildOrderTree(const COrderDocument& order, TiXmlDocument& document)
{
    TiXmlElement* root = AddVersionedRoot(&document, kOrderRoot);

    WriteFields(AddXmlElement(root, "Comission"), order.Header, kOrderHeaderFields);

    for (const CalculationRecord& record : order.Calculations) {
        TiXmlElement* calculation = AddXmlElement(root, "Calculation");
        WriteFields(calculation, record, kCalculationHeadFields);
        WriteMedium(calculation, record, 0);
        WriteMedium(calculation, record, 1);
        WriteResults(calculation, record.Results);
        // Readers that know no such element take the device's float data, as ever.
        if (record.Float.Known)
            WriteFields(AddXmlElement(calculation, "Float"), record.Float, kCalculatedFloatFields);
        WriteScales(calculation, order, record);
    }

    WriteFields(AddXmlElement(root, "Device"), order.Device, kDeviceSelectionFields);

    TiXmlElement* security = AddXmlElement(root, "Security");
    WriteFields(security, order.Security, kSecurityOverrideFields);
    for (const RevisionEntry& entry : order.Revisions) {
        TiXmlElement* revision = AddXmlElement(security, "Revision");
        SetXmlField(revision, "User", entry.User);
        SetXmlText(revision, "Date", FormatSystemTime(entry.Date));
        SetXmlField(revision, "Version", entry.Version);
    }
}

} // namespace

bool IsOrderNumber(double value)
{
    return std::isfinite(value);
}

UnstorableNumber COrderDocument::FindUnstorableNumber() const
{
    // The file this order would be, read as the reader reads it.
    TiXmlDocument document;
    BuildOrderTree(*this, document);
    COrderDocument scratch;
    CFileNumbers numbers;
    ReadOrderElements(scratch, VersionedRoot(document, kOrderRoot), numbers);
    if (!IsOrderNumber(Device.PressureDrop) && numbers.AllFinite())
        return {QStringLiteral("Device / PressureDrop"), FormatDouble(Device.PressureDrop)};
    return numbers.Refused();
}

QString UnstorableNumberText(const UnstorableNumber& refused, bool loaded)
{
    const unsigned id = refused.Medium ? IDS_IMPOSSIBLE_ORDER_MEDIUM
                        : loaded       ? IDS_UNLOADABLE_NUMBER
                                       : IDS_UNSTORABLE_NUMBER;
    return LoadResString(id).arg(refused.Field, refused.Text);
}

bool COrderDocument::CheckStorable() const
{
    const UnstorableNumber refused = FindUnstorableNumber();
    if (refused.Field.isEmpty())
        return true;
    OSR_WARNING("COrderDocument: %s holds %s, no number a reader takes back", ToCp1252(refused.Field).c_str(),
                ToCp1252(refused.Text).c_str());
    GetNotifier().MessageBox(UnstorableNumberText(refused),
                             MessageCaption(GetProgramTextIds().product, GetProgramTextIds().error),
                             MB_OK | MB_ICONSTOP);
    return false;
}

bool COrderDocument::SaveXml(const QString& path, bool addRevision)
{
    // Nothing is written, and no revision added, for an order the reader would refuse.
    if (!CheckStorable())
        return false;
    // The new revision is part of the written file and of the document.
    if (addRevision)
        AddRevision();
    TiXmlDocument document;
    BuildOrderTree(*this, document);
    if (!SaveXmlFile(path, document)) {
        OSR_ERROR("COrderDocument::SaveXml FAILED");
        return false;
    }
    return true;
}

bool COrderDocument::LoadXml(const QString& path)
{
    TiXmlDocument document;
    if (!LoadXmlFileOrShowError(path, &document))
        return false;
    return ReadOrder(document);
}

bool COrderDocument::LoadXmlBuffer(const std::string& content)
{
    TiXmlDocument document;
    if (!ParseXmlBuffer(content, &document)) {
        ShowInvalidFileFormatBox();
        return false;
    }
    return ReadOrder(document);
}

namespace {

// Fills the order from the file's elements; false for a file that is no order file.
bool ReadOrderElements(COrderDocument& order, const TiXmlElement* root, CFileNumbers& numbers)
{
    // From here on the previous order is gone.
    order.Reset(false);
    if (!root)
        return false;

    const TiXmlElement* comission = root->FirstChildElement("Comission");
    if (!comission)
        return false;
    ReadFields(comission, order.Header, kOrderHeaderFields, numbers);

    ScaleOrigins origins;
    for (const TiXmlElement* element = root->FirstChildElement("Calculation"); element;
         element = element->NextSiblingElement("Calculation")) {
        const int index = order.AddCalculation();
        if (index < 0)
            break;
        CalculationRecord& record = order.Calculations[static_cast<std::size_t>(index)];
        ReadFields(element, record, kCalculationHeadFields, numbers);
        // A broken conversion ends the list; it stays as far as it was read.
        if (!ReadMedium(element, record, 0, numbers) || !ReadMedium(element, record, 1, numbers))
            break;
        ReadResults(element->FirstChildElement("Results"), record.Results, numbers);
        if (const TiXmlElement* calculated = element->FirstChildElement("Float")) {
            ReadFields(calculated, record.Float, kCalculatedFloatFields, numbers);
            record.Float.Known = true;
        }
        ReadScales(element->FirstChildElement("scales"), record.Scales, numbers, origins, index);
    }
    PlaceScaleOrigins(order, origins);
    order.ComputeNormValues();
    // What no medium can be refuses the file as a number that is not finite does: its
    // standardised values would be endless or below 0 K.
    if (numbers.AllFinite())
        numbers.CheckMedia(order);
    if (order.CalculationCount() > 0)
        order.CurrentCalculation = 0;

    const TiXmlElement* device = root->FirstChildElement("Device");
    if (!device)
        return false;
    ReadFields(device, order.Device, kDeviceSelectionFields, numbers);
    // A float of 0 mm, 0 g and 0 kg/l cannot be calculated: older files that say so meant
    // the device's standard data.
    if (order.Device.UseStandardData == 0 && order.Device.FloatDiameter == 0.0 && order.Device.FloatMass == 0.0 &&
        order.Device.FloatDensity == 0.0)
        order.Device.UseStandardData = 1;

    const TiXmlElement* security = root->FirstChildElement("Security");
    if (!security)
        return false;
    ReadFields(security, order.Security, kSecurityOverrideFields, numbers);
    for (const TiXmlElement* element = security->FirstChildElement("Revision"); element;
         element = element->NextSiblingElement("Revision")) {
        RevisionEntry entry;
        ReadXmlField(element, "User", entry.User);
        ParseSystemTime(XmlText(element, "Date"), &entry.Date);
        ReadXmlField(element, "Version", entry.Version);
        if (order.AddRevision(&entry) < 0)
            break;
    }
    return true;
}

} // namespace

bool COrderDocument::ReadOrder(const TiXmlDocument& document)
{
    const TiXmlElement* root = VersionedRoot(document, kOrderRoot);
    if (root && !WithinDocumentBounds(root)) {
        OSR_WARNING("COrderDocument::LoadXml the file holds more than an order may");
        ShowInvalidFileFormatBox();
        return false;
    }
    // Kept until the file's numbers are known: a file refused for them leaves the order as it was.
    COrderDocument previous = *this;
    CFileNumbers numbers;
    const bool read = ReadOrderElements(*this, root, numbers);
    if (!numbers.AllFinite()) {
        *this = previous;
        const UnstorableNumber& refused = numbers.Refused();
        OSR_WARNING("COrderDocument::LoadXml the file holds a number no order can: %s = %s",
                    ToCp1252(refused.Field).c_str(), ToCp1252(refused.Text).c_str());
        // The box names the value where the file holds it, as for a row of the database.
        GetNotifier().MessageBox(UnstorableNumberText(refused, true),
                                 MessageCaption(GetProgramTextIds().product, GetProgramTextIds().error),
                                 MB_OK | MB_ICONSTOP);
        return false;
    }
    if (read)
        RegisterUserUnits();
    return read;
}
