/*
 * Does the work behind the substance dialog. It loads the substances of the chosen aggregates and
 * finds the row the search text matches best. For a chosen substance, it converts temperature and
 * pressure through the unit tables and checks them against the substance's validity ranges. It
 * then interpolates density, viscosity and compressibility between the four surrounding rows of
 * the substance's property table. Calculate is the entry point: it returns the status text and
 * leaves its results as formatted texts plus the Accepted flag. The dialog's German texts live
 * here as built-in strings, registered together with the program texts the dialog borrows.
 */
#include "SubstanceSelection.h"

#include <initializer_list>

#include "BuiltinStrings.h"
#include "CommonFilesStringIds.h"
#include "ModuleText.h"
#include "NumberFormatting.h"
#include "ResourceStrings.h"
#include "SqlHelpers.h"

namespace {

constexpr double kAtmosphere = 1.013; // bar added to a gauge pressure
// Subtracted after the unit conversion; for a unit of factor 1 and offset 0, an entered 293 gives
// 293 - 273 = 20.
constexpr double kZeroCelsius = 273.0;

// The text's "%0.02f" places with two decimals in the screen's separator.
QString FormatTwoDecimals(unsigned id, std::initializer_list<double> values)
{
    // Each number is formatted with a point and then given the display language's separator; 1.5
    // becomes "1.50", or "1,50" where the separator is a comma.
    const char separator = DecimalSeparatorOf(DisplayLanguage());
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(separator));
    return LoadResFilled(id, texts);
}

QString WithoutLeadingBlanks(const QString& text)
{
    // Search compares from the first visible character, so names stored with leading blanks still
    // match.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

bool OutsideRange(double value, double minimum, double maximum)
{
    if (minimum == 0.0 && maximum == 0.0)
        return false; // both limits 0: no check
    // The limits themselves are inside: with limits 0 and 10, the value 10 passes and 10.01 fails.
    return value < minimum || value > maximum;
}

QString KeyColumnOutsideText(const QString& column, double value)
{
    // Any column other than "temp" and "druck" gets the concentration text; in Interpolate that is
    // "gew_vol".
    const unsigned id = column == QLatin1String("temp")    ? IDS_TEMPERATURE_OUTSIDE_TABLE
                        : column == QLatin1String("druck") ? IDS_PRESSURE_OUTSIDE_TABLE
                                                           : IDS_CONCENTRATION_OUTSIDE_TABLE;
    return FormatTwoDecimals(id, {value});
}

// Value by value: a + (t - t1) * (b - a) / (t2 - t1); b when t2 equals t1.
SubstanceProperties Between(const SubstanceProperties& a, const SubstanceProperties& b, double t, double t1, double t2)
{
    // Lower and upper key coincide when the value is itself a key; both endpoints then come from
    // the same row, and the division below is skipped.
    if (t2 == t1)
        return b;
    // Example: t = 15 between t1 = 10 and t2 = 20 with densities 1000 and 980 gives 1000 + 5 *
    // (-20) / 10 = 990.
    const auto line = [&](double va, double vb) { return va + (t - t1) * (vb - va) / (t2 - t1); };
    return {line(a.Density, b.Density), line(a.Viscosity, b.Viscosity), line(a.Compressibility, b.Compressibility)};
}

} // namespace

CSubstanceSelection::CSubstanceSelection(const CSubstanceDb& database) : m_database(database)
{
}

// Aggregate is a bit mask: 1 keeps liquids, 2 gases, 3 both. Each entry's aggregate id is mapped
// to 1 or 2 and tested against it. On a read failure the list stays empty, FoundRow stays -1 and
// Search does not run.
bool CSubstanceSelection::LoadSubstances(const QString& languageCode, QString* status)
{
    Substances.clear();
    FoundRow = -1;
    std::vector<SubstanceListEntry> all;
    if (FAILED(m_database.ListSubstances(languageCode, SearchColumn, &all))) {
        *status = LoadResString(IDS_SUBSTANCE_TABLE_NOT_OPENED);
        return false;
    }
    for (SubstanceListEntry& entry : all) {
        const int kind = IsLiquidAggregateId(entry.AggregateId) ? 1 : 2;
        if (Aggregate & kind)
            Substances.push_back(std::move(entry));
    }
    // Runs after the filter, so FoundRow indexes the filtered list the dialog shows.
    Search();
    return true;
}

void CSubstanceSelection::Search()
{
    // Case is ignored on both sides; a row replaces the found one only when it matches more
    // leading characters than any row before it.
    const bool byName = SearchColumn == QLatin1String("Medium");
    const QString search = SearchText.toLower();
    FoundRow = -1;
    qsizetype matched = 0;
    for (int row = 0; row < static_cast<int>(Substances.size()); ++row) {
        const SubstanceListEntry& entry = Substances[row];
        const QString value = WithoutLeadingBlanks((byName ? entry.Medium : entry.Formula).toLower());
        // Example: searching "wa" over "Luft", "Wasser", "Wasserstoff": Luft matches nothing,
        // Wasser raises matched to 2 and becomes FoundRow 1, and Wasserstoff cannot exceed 2, so
        // Wasser stays.
        while (matched < search.size() && value.size() > matched &&
               value.left(matched + 1) == search.left(matched + 1)) {
            ++matched;
            FoundRow = row;
            Name = entry.Medium;
            Formula = entry.Formula;
        }
    }
    // Without a match, the typed text is kept as the name or the formula, depending on the column.
    // With a match, the search text becomes the medium name, which Calculate looks up exactly,
    // even after a search by formula.
    if (FoundRow < 0) {
        Name = byName ? SearchText : QString();
        Formula = byName ? QString() : SearchText;
    } else {
        SearchText = Substances[FoundRow].Medium;
    }
}

void CSubstanceSelection::ChooseRow(int row)
{
    // Rows outside the list are ignored and change nothing.
    if (row < 0 || row >= static_cast<int>(Substances.size()))
        return;
    SearchText = Name = Substances[row].Medium;
    Formula = Substances[row].Formula;
}

std::optional<double> CSubstanceSelection::TemperatureCelsius() const
{
    // nullopt when the unit id is not in the temperature table; otherwise Offset + Factor * value
    // gives the standard unit, from which the zero point is subtracted.
    const auto unit = m_database.LookupUnit(QuantityKind::Temperature, TemperatureUnitId);
    if (!unit)
        return std::nullopt;
    return unit->Offset + unit->Factor * Temperature - kZeroCelsius;
}

std::optional<double> CSubstanceSelection::PressureBarAbsolute() const
{
    const auto unit = m_database.LookupUnit(QuantityKind::Pressure, PressureUnitId);
    if (!unit)
        return std::nullopt;
    // Reference 1, the gauge entry of the dialog's list, adds the atmosphere; with factor 1 and
    // offset 0, 2 bar gauge gives 3.013.
    return unit->Offset + unit->Factor * Pressure + (PressureReference == 1 ? kAtmosphere : 0.0);
}

// The order of the checks decides which message wins: missing inputs, no substance, an unknown
// unit, the substance lookup, then the pressure, concentration and temperature ranges, then the
// table itself and zero results. The texts are cleared first, so every early return leaves no
// results behind.
QString CSubstanceSelection::Calculate(bool temperatureEntered, bool pressureEntered)
{
    DensityText.clear();
    ViscosityText.clear();
    CompressibilityText.clear();
    if (!temperatureEntered || !pressureEntered) {
        QStringList missing;
        if (!temperatureEntered)
            missing << LoadResString(IDS_ENTER_TEMPERATURE);
        if (!pressureEntered)
            missing << LoadResString(IDS_ENTER_PRESSURE);
        return missing.join(QLatin1Char('\n'));
    }
    Accepted = false;
    if (SearchText.isEmpty())
        return LoadResString(IDS_CHOOSE_SUBSTANCE);

    // A unit that is not in its table leaves the value undefined: say so, calculate nothing.
    const std::optional<double> pressure = PressureBarAbsolute();
    const std::optional<double> temperature = TemperatureCelsius();
    if (!pressure || !temperature)
        return LoadResString(IDS_UNIT_NOT_FOUND);

    SubstanceLimits limits;
    const HRESULT hr = m_database.FindSubstanceLimits(SearchText, &limits);
    if (FAILED(hr))
        return LoadResString(IDS_SUBSTANCE_TABLE_NOT_OPENED);
    if (hr == S_FALSE)
        return LoadResString(IDS_SUBSTANCE_NOT_FOUND);

    const bool liquid = IsLiquidAggregateId(limits.AggregateId);
    // The substance's own kind replaces the caller's mask, so a later LoadSubstances lists only
    // that kind.
    Aggregate = liquid ? 1 : 2;
    if (OutsideRange(*pressure, limits.MinPress, limits.MaxPress))
        return FormatTwoDecimals(IDS_PRESSURE_OUT_OF_RANGE, {limits.MinPress, limits.MaxPress, *pressure});
    if (OutsideRange(Concentration, limits.MinCon, limits.MaxCon))
        return FormatTwoDecimals(IDS_CONCENTRATION_OUT_OF_RANGE, {limits.MinCon, limits.MaxCon});
    if (OutsideRange(*temperature, limits.MinTemp, limits.MaxTemp))
        return FormatTwoDecimals(IDS_TEMPERATURE_OUT_OF_RANGE, {limits.MinTemp, limits.MaxTemp, *temperature});

    const Interpolation result = Interpolate(limits.TableName, liquid, Concentration, *temperature, *pressure);
    if (!result.failure.isEmpty())
        return result.failure;
    DensityText = FormatDouble(result.values.Density);
    ViscosityText = FormatDouble(result.values.Viscosity);
    CompressibilityText = FormatDouble(result.values.Compressibility);
    // The zero values are still shown, but the result is not accepted.
    if (result.values.Density == 0.0 || result.values.Viscosity == 0.0)
        return LoadResString(IDS_ZERO_DENSITY_OR_VISCOSITY);
    Accepted = true;
    return LoadResString(IDS_CALCULATION_DONE);
}

// Liquids are tabled over concentration and temperature, gases over temperature and pressure. For
// each axis it finds the nearest key at or below and at or above the value; a missing bracket on
// either side means the value lies outside the table.
CSubstanceSelection::Interpolation CSubstanceSelection::Interpolate(const QString& table, bool liquid,
                                                                    double concentration, double temperature,
                                                                    double pressure) const
{
    Interpolation result;
    // Checked before the key queries, which would otherwise report an unknown table as a value
    // outside the table.
    if (QuotedSchemaTable(m_database.GetSession(), table).isEmpty()) {
        result.failure = LoadResString(IDS_SUBSTANCE_TABLE_NOT_OPENED);
        return result;
    }
    const QString xColumn = liquid ? QStringLiteral("gew_vol") : QStringLiteral("temp");
    const QString yColumn = liquid ? QStringLiteral("temp") : QStringLiteral("druck");
    const double x = liquid ? concentration : temperature;
    const double y = liquid ? temperature : pressure;

    const std::optional<double> x1 = m_database.FindLowerKey(table, xColumn, x);
    const std::optional<double> x2 = m_database.FindUpperKey(table, xColumn, x);
    if (!x1 || !x2) {
        result.failure = KeyColumnOutsideText(xColumn, x);
        return result;
    }
    const std::optional<double> y1 = m_database.FindLowerKey(table, yColumn, y);
    const std::optional<double> y2 = m_database.FindUpperKey(table, yColumn, y);
    if (!y1 || !y2) {
        result.failure = KeyColumnOutsideText(yColumn, y);
        return result;
    }

    SubstanceProperties corners[4]; // (x1, y1), (x1, y2), (x2, y1), (x2, y2)
    const double xs[] = {*x1, *x1, *x2, *x2};
    const double ys[] = {*y1, *y2, *y1, *y2};
    // Each of the four corners must exist as an exact row; for example, keys 10 and 20 found but
    // no row at (20, y1) gives the incomplete-table text with the table's name.
    for (int i = 0; i < 4; ++i) {
        const auto point = m_database.ReadGridPoint(table, xColumn, xs[i], yColumn, ys[i]);
        if (!point) {
            result.failure = LoadResString(IDS_TABLE_INCOMPLETE).arg(table);
            return result;
        }
        corners[i] = *point;
    }
    // Interpolates along x at y1 and at y2, then along y between those two. Example: densities
    // 1000 and 980 at y1 give 990 at x = 15, and 990 and 970 at y2 give 980. At y = 55 between 50
    // and 60, the result is 985.
    const SubstanceProperties atY1 = Between(corners[0], corners[2], x, *x1, *x2);
    const SubstanceProperties atY2 = Between(corners[1], corners[3], x, *x1, *x2);
    result.values = Between(atY1, atY2, y, *y1, *y2);
    return result;
}

// The dialog's own texts.
constexpr BuiltinString kSubstanceSelectionStrings[] = {
    {148, "Die Tabelle \"%s\" konnte nicht geöffnet werden."},
    {194, "Messstoff"},
    {195, "Chem. Formel"},
    {196, "Die Messstoff-Tabelle konnte nicht geöffnet werden."},
    {197, "Bitte wählen Sie einen Messstoff aus."},
    {198, "Der Messstoff konnte nicht gefunden werden."},
    {199, "Der Druck ist ausserhalb des gültigen Bereiches.\nMin. %0.02f bar abs. bis Max. %0.02f bar abs.  (akt. "
          "%0.02f bar abs.)"},
    {60200, "Die Konzentration ist ausserhalb des gültigen Bereiches.\nMin. %0.02f %% bis Max. %0.02f %%"},
    {201, "Die Temperatur ist ausserhalb des gültigen Bereiches.\nMin. %0.02f °C bis Max. %0.02f °C (akt. %0.02f °C)"},
    {60202, "Die Dichte bzw. Viskosität darf nicht gleich Null sein."},
    {60203, "Berechnung erfolgreich"},
    {60218, "Bitte geben Sie einen Wert für die Temperatur ein."},
    {60219, "Bitte geben Sie einen Wert für den Druck ein."},
    {222, "Die Einheit konnte in der Datenbank nicht gefunden werden."},
    // A value the property table has no rows around.
    {60010, "Die Temperatur liegt ausserhalb der Stoffwerttabelle.\n(akt. %0.02f °C)"},
    {60011, "Der Druck liegt ausserhalb der Stoffwerttabelle.\n(akt. %0.02f bar abs.)"},
    {60012, "Die Konzentration liegt ausserhalb der Stoffwerttabelle.\n(akt. %0.02f %%)"},
    {60013, "Die Stoffwerttabelle \"%1\" ist unvollständig."},
    {61000, "Messstoff auswählen"},
    {61001, "Konzentration:"},
    {61002, "Gewicht %"},
    {61003, "Temperatur:"},
    {61004, "Druck:"},
    {61005, "Dichte:"},
    {61006, "Viskosität:"},
    {61007, "Kompr. Faktor:"},
    {61008, "Status"},
    {61009, "Bereit..."},
    {61010, "&Werte übernehmen"},
    {61011, "&Abbrechen"},
    {61012, "&Berechnen"},
    {61013, "Geben Sie eine Zahl ein."},
};

// A span over the same static array that RegisterSubstanceSelectionStrings registers, so the two
// always hold the same texts.
std::span<const BuiltinString> SubstanceSelectionStrings()
{
    return kSubstanceSelectionStrings;
}

void RegisterSubstanceSelectionStrings()
{
    SetBuiltinStrings(kSubstanceSelectionStrings);
    // The calibration program's numbers of the list texts and captions the dialog takes
    // from the program (ProgramTextIds); another program brings its own.
    SetBuiltinStrings({
        {138, "Fehler"},
        {139, "über"},
        {140, "abs."},
        {158, "Warnung"},
        {225, "OSTREL"},
    });
}
