// The variable engine of COsrReport: "$NAME" in template texts.

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <optional>

#include "CommonFilesStringIds.h"
#include "CoreTexts.h"
#include "DeviceDatabase.h"
#include "FixedText.h"
#include "NumberFormatting.h"
#include "OsrReport.h"
#include "ProgramFolder.h"
#include "ProgramTextIds.h"
#include "ReferenceFlow.h"
#include "StringModule.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// Characters per line that WARNING_MSG passes to WrapText for the core's warning texts.
constexpr int kWarningWrapWidth = 40;
// The language whose texts are in the built-in table; LoadReportString compares the lower-cased
// report language with it.
const QString kBuiltinLanguage = QStringLiteral("de");

// What each variable getter receives: references to GetVariable's report, document and
// calculation, so a context must not outlive that call.
struct VariableContext
{
    const COsrReport& report;
    const COrderDocument& document;
    const CalculationRecord& calculation;
    int medium; // 0 "SUB_", 1 "REF_"; 0 for the other names
};

using VariableGetter = std::function<QString(const VariableContext&)>;

// The medium's flow as the order gives it (the reference's maximum flow from the operating one).
FlowData Flow(const VariableContext& c)
{
    return MediumFlow(c.calculation, c.medium);
}

// A string chosen by a code: codes 1 and 2 give the two ids, anything else empty.
QString ChoiceText(const COsrReport& report, int code, unsigned first, unsigned second)
{
    // For example, code 1 gives the text of first, code 2 that of second, and 0 or 3 an empty
    // string.
    return code == 1 ? report.LoadReportString(first) : code == 2 ? report.LoadReportString(second) : QString();
}

// Asks the device database for the text with this id in the named table and its language table, in
// the report's language as stored (not lower-cased).
QString Translation(const VariableContext& c, const char* table, const char* languageTable, int id)
{
    return g_osrDb.GetTranslation(QString::fromLatin1(table), QString::fromLatin1(languageTable), id,
                                  c.report.GetLanguage());
}

// The error the record names: the conversion's own, else the refusal of its first point the
// core refused (the operating medium's before the reference's), which the record leaves out.
int RecordErrorCode(const CalculationResults& results)
{
    // The conversion's own error wins, even when points were refused as well.
    if (results.ErrorCode != 0)
        return results.ErrorCode;
    // Points are the outer loop, so a refusal of point 0's reference medium comes before one of
    // point 1's operating medium.
    for (int point = 0; point < results.NumData; ++point)
        for (int medium = 0; medium < 2; ++medium)
            if (const int code = results.PointError(point, medium); code != 0)
                return code;
    return 0;
}

// The float data and alpha-Ru table the conversion's results were calculated with: those the
// conversion keeps of its run (a run of this program, or the row the selection program chose).
// A conversion of the earlier layout keeps none: with its own float data those of the order are
// the run's inputs; with the standard data they are no longer known, since the database may have
// changed under the same revision since, and the order's device is what the device page filled
// from the database installed now: the record then leaves the figures blank. Without results the
// record prints the order's device as it stands.
std::optional<StandardDeviceData> FloatData(const VariableContext& c)
{
    const CalculatedFloat& calculated = c.calculation.Float;
    const DeviceSelection& device = c.document.Device;
    StandardDeviceData data;
    // The run's own float data wins over whatever the order's device holds now.
    if (calculated.Known) {
        data.AlphaRuTable = GetFixedText(calculated.AlphaRuTable);
        data.FloatDiameter = calculated.FloatDiameter;
        data.FloatMass = calculated.FloatMass;
        data.FloatDensity = calculated.FloatDensity;
        return data;
    }
    // An order handed over or of the earlier layout may give no float at all (zeros).
    const bool deviceGivesFloat = device.FloatDiameter != 0.0 || device.FloatMass != 0.0 ||
                                  device.FloatDensity != 0.0 || !GetFixedText(device.AlphaRuTable).isEmpty();
    // The device's figures stand for the run only when it uses its own float data, or when there
    // are no results and the record shows the device as it stands.
    if (deviceGivesFloat && (device.UseStandardData == 0 || c.calculation.Results.NumData <= 0)) {
        data.AlphaRuTable = GetFixedText(device.AlphaRuTable);
        data.FloatDiameter = device.FloatDiameter;
        data.FloatMass = device.FloatMass;
        data.FloatDensity = device.FloatDensity;
        return data;
    }
    // Standard data without kept values: every float figure of the record stays blank.
    return std::nullopt;
}

QString ApplicationName()
{
    // The executable's file name without its last suffix; it names both the language module and
    // the report template.
    return QFileInfo(GetExecutablePath()).completeBaseName();
}

} // namespace

// Defined here so that both halves of the class reach the formatting helpers.
char COsrReport::DecimalSeparator() const
{
    return DecimalSeparatorOf(LanguageCode());
}

QString COsrReport::LanguageCode() const
{
    // Lower-cased, so "EN" and "en" load the same module and "DE" matches kBuiltinLanguage.
    return m_language.toLower();
}

QString COsrReport::FormatNumber(double value) const
{
    return FormatDouble(value, DecimalSeparator());
}

// Picks a table: the built-in one for German, the program's loaded module when it shows the same
// language, else a module loaded for this report; an id none of them has gives "?".
QString COsrReport::LoadReportString(unsigned id) const
{
    const QString code = LanguageCode();
    const CStringTable* table = &BuiltinStringTable();
    if (code != kBuiltinLanguage) {
        // The program's current module is used only when it is not just the built-in table.
        if (DisplayLanguage() == code && &CurrentResourceModule() != &BuiltinStringTable()) {
            table = &CurrentResourceModule();
        } else {
            // The module is loaded once per language code: the code is stored before loading, so a
            // failed load is not tried again until the language changes.
            if (m_languageStringsCode != code) {
                m_languageStringsCode = code;
                m_languageStrings = std::make_unique<CStringTable>();
                // For example, program folder + "App" + "_en" + the module suffix, for an
                // executable named App and the language "en".
                const QString path =
                    CDeviceDatabase::ProgramFolder() + ApplicationName() + '_' + code + CStringModule::kFileSuffix;
                const int result = CStringModule::Load(path, *m_languageStrings);
                if (result != 0) {
                    // As the program does when a module is missing: the built-in strings stay.
                    OSR_WARNING("COsrReport: Sprachmodul '%s' nicht geladen (%d)", ToCp1252(path).c_str(), result);
                    // Without a module the table stays the built-in one, so the texts come out in
                    // German.
                    m_languageStrings.reset();
                }
            }
            if (m_languageStrings)
                table = m_languageStrings.get();
        }
    }
    const QString text = table->Get(id);
    // Only a missing id gives "?"; a text that exists but is empty stays empty.
    return text.isNull() ? QStringLiteral("?") : text;
}

QString COsrReport::MediumName(const SubstanceData& medium) const
{
    // For example, name "Water", formula "H2O" and concentration 50 give "Water (H2O) 50 %"; 100 %
    // adds no concentration.
    const QString name = GetFixedText(medium.Name);
    const QString formula = GetFixedText(medium.Formula);
    if (formula.isEmpty())
        return name;
    QString text = name.isEmpty() ? formula : name + " (" + formula + ')';
    if (medium.Concentration != 100.0)
        text += ' ' + FormatNumber(medium.Concentration) + " %";
    return text;
}

QString COsrReport::GetVariable(const QString& name, const CalculationRecord& calculation) const
{
    // Without a document every variable expands to nothing.
    if (!m_document)
        return QString();

    // Built once per process and searched in order; each getter works on the context of one
    // lookup.
    static const std::vector<std::pair<const char*, VariableGetter>> kVariables = {
        {"CALC_PROG_VERSION", [](const VariableContext& c) { return GetFixedText(c.calculation.Version); }},
        {"CALC_CORE_VERSION", [](const VariableContext& c) { return GetFixedText(c.calculation.CoreVersion); }},
        {"CALC_DB_VERSION", [](const VariableContext& c) { return GetFixedText(c.calculation.DbVersion); }},
        {"CALC_SUBST_DB_VERSION", [](const VariableContext& c) { return GetFixedText(c.calculation.SubstDbVersion); }},
        {"CALC_NAME", [](const VariableContext& c) { return GetFixedText(c.calculation.Name); }},
        // The user's date format, whatever the report's language.
        {"DATE",
         [](const VariableContext&) { return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat); }},
        {"DEVICETYPE",
         [](const VariableContext& c) {
             return Translation(c, "OSR_Type", "Mas_Type", c.document.Device.DeviceTypeId);
         }},
        {"CONE_SIZE",
         [](const VariableContext& c) {
             return Translation(c, "OSR_Pipesize", "Mas_Pipesize", c.document.Device.ConeSize);
         }},
        {"CONE_TYPE",
         [](const VariableContext& c) { return Translation(c, "OSR_Cone", "Mas_Cone", c.document.Device.ConeId); }},
        {"FLOAT_SHAPE",
         [](const VariableContext& c) { return Translation(c, "OSR_Float", "Mas_Float", c.document.Device.FloatId); }},
        {"FLOAT_MATERIAL",
         [](const VariableContext& c) {
             return Translation(c, "OSR_FloatMaterial", "Mas_FloatMaterial", c.document.Device.FloatMaterialId);
         }},
        {"PRESSURE_DROP",
         [](const VariableContext& c) { return c.report.FormatNumber(c.document.Device.PressureDrop); }},
        {"SERIAL_NO", [](const VariableContext& c) { return GetFixedText(c.document.Header.SerialNo); }},
        {"USER", [](const VariableContext& c) { return GetFixedText(c.document.UserName); }},
        {"NAME", [](const VariableContext& c) { return c.report.MediumName(c.calculation.Media[c.medium]); }},
        {"TEMP_VAL",
         [](const VariableContext& c) {
             return c.report.FormatNumber(c.calculation.Media[c.medium].Temperature.Value);
         }},
        {"TEMP_UNI",
         [](const VariableContext& c) { return GetFixedText(c.calculation.Media[c.medium].Temperature.UnitName); }},
        {"PRESS_VAL",
         [](const VariableContext& c) { return c.report.FormatNumber(c.calculation.Media[c.medium].Pressure.Value); }},
        {"PRESS_UNI",
         [](const VariableContext& c) { return GetFixedText(c.calculation.Media[c.medium].Pressure.UnitName); }},
        {"PRESS_REF",
         [](const VariableContext& c) {
             return ChoiceText(c.report, c.calculation.Media[c.medium].PressureReference, GetProgramTextIds().gauge,
                               GetProgramTextIds().absolute);
         }},
        {"DENS_VAL",
         [](const VariableContext& c) { return c.report.FormatNumber(c.calculation.Media[c.medium].Density.Value); }},
        {"DENS_UNI",
         [](const VariableContext& c) { return GetFixedText(c.calculation.Media[c.medium].Density.UnitName); }},
        {"DENS_REF",
         [](const VariableContext& c) {
             return ChoiceText(c.report, c.calculation.Media[c.medium].DensityReference,
                               GetProgramTextIds().normalDensity, GetProgramTextIds().operatingDensity);
         }},
        {"VISC_VAL",
         [](const VariableContext& c) { return c.report.FormatNumber(c.calculation.Media[c.medium].Viscosity.Value); }},
        {"VISC_UNI",
         [](const VariableContext& c) { return GetFixedText(c.calculation.Media[c.medium].Viscosity.UnitName); }},
        // Blank where nothing was calculated: the core never gives 0.
        {"RUPPEL",
         [](const VariableContext& c) {
             const double value = c.calculation.Results.Ruppel[c.medium];
             // A zero value therefore means the point was not calculated, and the field stays
             // empty rather than showing 0.
             return value == 0.0 ? QString() : c.report.FormatNumber(value);
         }},
        {"ALPHAM",
         [](const VariableContext& c) {
             const double value = c.calculation.Results.AlphaM[c.medium];
             return value == 0.0 ? QString() : c.report.FormatNumber(value);
         }},
        // Blank where the float data of the results are not known.
        {"FLOAT_DENS",
         [](const VariableContext& c) {
             // FloatData is worked out again for each float variable; all four follow the same
             // rule, so they are blank or filled together.
             const std::optional<StandardDeviceData> data = FloatData(c);
             return data ? c.report.FormatNumber(data->FloatDensity) : QString();
         }},
        {"FLOAT_DIAMETER",
         [](const VariableContext& c) {
             const std::optional<StandardDeviceData> data = FloatData(c);
             return data ? c.report.FormatNumber(data->FloatDiameter) : QString();
         }},
        {"FLOAT_MASS",
         [](const VariableContext& c) {
             const std::optional<StandardDeviceData> data = FloatData(c);
             return data ? c.report.FormatNumber(data->FloatMass) : QString();
         }},
        {"ALPHA_RU_TABLE",
         [](const VariableContext& c) {
             const std::optional<StandardDeviceData> data = FloatData(c);
             return data ? data->AlphaRuTable : QString();
         }},
        {"FLOW_MAX", [](const VariableContext& c) { return c.report.FormatNumber(Flow(c).MaxFlow.Value); }},
        {"FLOW_RANGE",
         [](const VariableContext& c) {
             // From the first point of the range to its last.
             const CalculationResults& results = c.calculation.Results;
             // The operating medium's flows for index 0, the reference medium's for 1.
             const std::vector<double>& flows = c.medium == 0 ? results.FlowSubstance : results.FlowReference;
             // Indices of the points that make up the range; with none the field shows the "no
             // support points" text instead of numbers.
             const std::vector<int> points = COsrReport::RangePoints(results, c.medium);
             if (points.empty())
                 return c.report.LoadReportString(IDS_NO_SUPPORT_POINTS);
             const auto flow = [&flows](int point) {
                 // A point index beyond the flow list counts as flow 0.
                 return point < static_cast<int>(flows.size()) ? flows[static_cast<std::size_t>(point)] : 0.0;
             };
             // For example, range points with flows 1.5 and 20 give "1.5 ... 20" with the
             // language's decimal separator.
             return c.report.FormatNumber(flow(points.front())) + " ... " + c.report.FormatNumber(flow(points.back()));
         }},
        {"FLOW_UNI", [](const VariableContext& c) { return GetFixedText(Flow(c).MaxFlow.UnitName); }},
        // The unit after the range: none where the range says that there are no points.
        {"FLOW_RANGE_UNI",
         [](const VariableContext& c) {
             // Tests the same points as FLOW_RANGE, so the unit disappears exactly when the range
             // shows the "no support points" text.
             return COsrReport::RangePoints(c.calculation.Results, c.medium).empty()
                        ? QString()
                        : GetFixedText(Flow(c).MaxFlow.UnitName);
         }},
        {"FLOW_TYPE",
         [](const VariableContext& c) {
             return ChoiceText(c.report, Flow(c).FlowType, GetProgramTextIds().massFlow,
                               GetProgramTextIds().volumeFlow);
         }},
        {"FLOW_REF",
         [](const VariableContext& c) {
             // Only a gas has a normal or operating volume; for other media the field stays empty.
             if (!(c.calculation.Media[c.medium].Aggregate & AGGREGATE_GAS))
                 return QString();
             return ChoiceText(c.report, Flow(c).VolumeReference, GetProgramTextIds().normalVolume,
                               GetProgramTextIds().operatingVolume);
         }},
        {"WARNING_CAPTION",
         [](const VariableContext& c) {
             const CalculationResults& results = c.calculation.Results;
             // The caption appears when there is an error (including a point's refusal) or any
             // warning bit.
             return RecordErrorCode(results) == 0 && results.WarningCode == 0
                        ? QString()
                        : c.report.LoadReportString(IDS_PLEASE_CHECK);
         }},
        {"ERROR_MSG",
         [](const VariableContext& c) {
             const int code = RecordErrorCode(c.calculation.Results);
             // The core's text for the error, in the lower-cased report language.
             return code == 0 ? QString() : GetCoreErrorText(code, c.report.GetLanguage().toLower());
         }},
        {"WARNING_MSG",
         [](const VariableContext& c) {
             const int bits = c.calculation.Results.WarningCode;
             // The warning bits' texts, wrapped into lines of about kWarningWrapWidth characters.
             return bits == 0 ? QString()
                              : COsrReport::WrapText(GetCoreWarningTexts(bits, c.report.GetLanguage().toLower()),
                                                     kWarningWrapWidth);
         }},
    };
    // The names of the media's values exist twice, for the operating and the reference medium.
    static const QStringList kMediumNames = {
        "NAME",       "TEMP_VAL", "TEMP_UNI",  "PRESS_VAL", "PRESS_UNI",      "PRESS_REF", "DENS_VAL",
        "DENS_UNI",   "DENS_REF", "VISC_VAL",  "VISC_UNI",  "RUPPEL",         "ALPHAM",    "FLOW_MAX",
        "FLOW_RANGE", "FLOW_UNI", "FLOW_TYPE", "FLOW_REF",  "FLOW_RANGE_UNI",
    };

    // Upper-cased, so variable names in templates are case-insensitive.
    QString key = name.toUpper();
    int medium = 0;
    const bool sub = key.startsWith(QLatin1String("SUB_"));
    const bool ref = key.startsWith(QLatin1String("REF_"));
    // For example, "sub_temp_val" looks up TEMP_VAL for medium 0 and "REF_NAME" NAME for medium 1;
    // "REF_DATE" keeps its prefix, finds no entry and gives nothing.
    if (sub || ref) {
        const QString rest = key.mid(4);
        if (kMediumNames.contains(rest)) {
            key = rest;
            medium = ref ? 1 : 0;
        }
    } else if (kMediumNames.contains(key)) {
        // A bare medium name such as "TEMP_VAL" does not say which medium it means, so it expands
        // to nothing.
        return QString(); // only with a medium prefix
    }
    for (const auto& [variable, getter] : kVariables) {
        if (key == QLatin1String(variable))
            return getter(VariableContext{*this, *m_document, calculation, medium});
    }
    return QString();
}

// A '$' opens a name made of ASCII letters and underscores; the first other character closes it,
// is kept and follows the value. For example "$SUB_TEMP_VAL °C" gives the value and " °C", "$$"
// gives "$", "$A1" gives A's value and "1", and a '$' followed by no letter is dropped.
QString COsrReport::ExpandVariables(const QString& text, const CalculationRecord& calculation) const
{
    QString result;
    QString name;
    bool open = false;
    for (const QChar c : text) {
        if (!open) {
            if (c == '$')
                open = true;
            else
                result += c;
            continue;
        }
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_') {
            name += c;
            continue;
        }
        if (!name.isEmpty())
            result += GetVariable(name, calculation);
        name.clear();
        open = false;
        result += c;
    }
    // A name that runs to the end of the text is expanded as well; a lone trailing '$' is dropped.
    if (open && !name.isEmpty())
        result += GetVariable(name, calculation);
    return result;
}

// Breaks lines of at most about width characters: a line feed within reach is kept as the break,
// else the text breaks after the last blank, else it is cut hard at width. For example, width 5
// turns "ab cd ef" into "ab cd \nef".
QString COsrReport::WrapText(const QString& text, int width)
{
    QString result;
    QString rest = text;
    const qsizetype n = width;
    while (!rest.isEmpty()) {
        // A rest shorter than width needs no break; one exactly width long is still scanned.
        if (rest.size() < n) {
            result += rest;
            break;
        }
        qsizetype lastBlank = -1;
        qsizetype lineFeed = -1;
        // The scan starts at position 1, so a blank at the start of a line never gives an empty
        // line.
        for (qsizetype p = 1; p <= n && p < rest.size(); ++p) {
            if (rest[p] == ' ') {
                lastBlank = p;
            } else if (rest[p] == '\n') {
                lineFeed = p;
                break;
            }
        }
        if (lineFeed >= 0) {
            result += rest.left(lineFeed + 1);
            rest.remove(0, lineFeed + 1);
            continue;
        }
        if (lastBlank >= 0) {
            result += rest.left(lastBlank + 1) + '\n';
            rest.remove(0, lastBlank + 1);
        } else {
            // A width of zero or less cuts after every character, so the loop always moves
            // forward.
            const qsizetype cut = n > 0 ? n : 1;
            result += rest.left(cut) + '\n';
            rest.remove(0, cut);
        }
    }
    // Only blanks and breaks at the very end are removed; blanks before inner line breaks stay.
    while (!result.isEmpty() && result.back().isSpace())
        result.chop(1);
    return result;
}

QString COsrReport::ReportsFolder()
{
    return CDeviceDatabase::ProgramFolder() + QStringLiteral("Reports/");
}

QString COsrReport::TemplatePath() const
{
    // For example, the executable App and the language "de" give Reports/App_Report_de.xml; the
    // language keeps the case it was set with.
    return ReportsFolder() + ApplicationName() + QStringLiteral("_Report_") + m_language + QStringLiteral(".xml");
}
