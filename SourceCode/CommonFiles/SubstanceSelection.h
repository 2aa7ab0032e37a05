#pragma once
// The logic of the substance selection dialog: lists the substances of the substance
// database for one aggregate state, finds the one whose name or formula begins with the
// longest part of a search text, and calculates its density, dynamic viscosity and
// compressibility factor at a temperature and pressure (and, for liquids, a concentration)
// by bilinear interpolation in its property table. The dialog only shows and collects;
// the calibration program's substance page and the selection program's medium page use it.

#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "BuiltinStrings.h"
#include "HResult.h"
#include "SubstanceDb.h"

class CSubstanceSelection
{
public:
    // The database every operation reads (g_substanceDb in the programs).
    explicit CSubstanceSelection(const CSubstanceDb& database);

    // Dialog state: inputs before the dialog opens, outputs after it closed.
    QString SearchColumn = QStringLiteral("Medium"); // "Medium" or "Chem_Formel"
    QString SearchText;
    QString Name;
    QString Formula;
    int Aggregate = 0; // AggregateState bits: 1 liquid, 2 gas, 4 standard medium
    double Temperature = 0.0;
    int TemperatureUnitId = 0;
    double Pressure = 0.0;
    int PressureUnitId = 0;
    int PressureReference = 0;  // 1 gauge, 2 absolute
    double Concentration = 0.0; // weight percent
    QString DensityText;        // kg/m³
    QString ViscosityText;      // mPa s
    QString CompressibilityText;

    // The substances the list shows (those of the aggregate state) and the row the search
    // found (-1: none).
    std::vector<SubstanceListEntry> Substances;
    int FoundRow = -1;

    static bool IsLiquidAggregateId(int aggregateId) { return aggregateId == 3 || aggregateId == 6; }
    bool IsGas() const { return (Aggregate & 2) != 0; }

    // Lists the substances named in the language, ordered by the search column, and runs
    // the search. A failure leaves the list empty and answers the status text.
    bool LoadSubstances(const QString& languageCode, QString* status);
    // The first row, in list order, that matches the longest beginning of the search text
    // (names compared in lower case without leading blanks). Found: the search text becomes
    // its name; none: the search text is kept as name or formula.
    void Search();
    // A click on a listed row.
    void ChooseRow(int row);

    // The calculation with the state's values; entered tells whether the temperature and
    // pressure fields hold text. Answers the status text; Accepted tells whether the result
    // may be taken over.
    QString Calculate(bool temperatureEntered, bool pressureEntered);
    bool Accepted = true;

    // Temperature in degrees Celsius and pressure in bar absolute from the state's values
    // and unit ids; nullopt when a unit is not in its table.
    std::optional<double> TemperatureCelsius() const;
    std::optional<double> PressureBarAbsolute() const;

    // The three values at (x, y) of a property table: x the concentration and y the
    // temperature for a liquid, x the temperature and y the pressure for a gas. Fails with
    // the status text when a value lies outside the table's keys or a grid point is
    // missing, instead of interpolating with zeros.
    struct Interpolation
    {
        SubstanceProperties values;
        QString failure; // empty on success
    };
    Interpolation Interpolate(const QString& table, bool liquid, double concentration, double temperature,
                              double pressure) const;

private:
    const CSubstanceDb& m_database;
};

// The German texts of the string ids the dialog loads as its own; they are the same in
// every program, so no program may give these ids another text.
std::span<const BuiltinString> SubstanceSelectionStrings();
// Registers them, and the calibration program's texts of the captions and list texts the
// dialog takes from the program.
void RegisterSubstanceSelectionStrings();
