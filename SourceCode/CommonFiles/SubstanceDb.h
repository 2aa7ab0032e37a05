#pragma once
// The read-only connection to the substance database: the substances with their
// validity ranges and property tables (the substance selection dialog), the unit-factor
// tables that fill every unit list and convert every table unit, and the revisions. One
// object per program, g_substanceDb; plug-ins receive a pointer to it. It opens like the
// device database (same data link file), with its own file "Messstoffdatenbank.mdb", and
// follows the file installed now when asked before a run.

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "HResult.h"
#include "InstalledDatabase.h"
#include "PhysicalValue.h"

// One row of a unit-factor table: Value * Factor + Offset gives the standard unit of the
// kind (volume flows: l/h).
struct UnitFactorRecord
{
    int Id = 0;     // the UnitIndex of a PhysicalValue
    int Offset = 0; // column "a"
    double Factor = 0.0;
    QString Dimension;         // the unit's text
    QString Aggregate;         // density and flow: "L" liquid and/or "G" gas
    bool MultiDensity = false; // viscosity: kinematic, times the density
    QString FlowType;          // flow: "M" mass or "V" volume

    int ConversionFlags() const { return MultiDensity ? kConversionTimesDensity : 0; }
};

// A substance as the selection list shows it.
struct SubstanceListEntry
{
    QString Medium;
    QString Formula;
    int AggregateId = 0; // FK_Aggregate: 3 or 6 liquid, else gas
};

// A substance's validity ranges (a pair of limits both 0: no check) and property table.
struct SubstanceLimits
{
    int AggregateId = 0;
    double MinPress = 0.0, MaxPress = 0.0; // bar absolute
    double MinCon = 0.0, MaxCon = 0.0;     // weight percent
    double MinTemp = 0.0, MaxTemp = 0.0;   // degrees Celsius
    QString TableName;
};

// The values of one row of a property table.
struct SubstanceProperties
{
    double Density = 0.0;         // kg/m3
    double Viscosity = 0.0;       // mPa s
    double Compressibility = 0.0; // Z
};

class CSubstanceDb
{
public:
    CSubstanceDb() = default;
    virtual ~CSubstanceDb();
    CSubstanceDb(const CSubstanceDb&) = delete;
    CSubstanceDb& operator=(const CSubstanceDb&) = delete;

    // Negative on failure (closed again).
    HRESULT Open();
    void Close();
    bool IsOpen() const { return m_database.IsOpen(); }
    QSqlDatabase GetSession() const { return m_database.Session(); }
    // Opened anew when the file at its name is no longer the one opened; true then. The
    // revision is read anew after it either way.
    bool FollowInstalledFile();
    // Reached through the data link file on a server; closed until the next use (one that
    // has waited for that server already).
    bool ReachesAServerThroughTheDataLink() const { return m_database.ReachesAServerThroughTheDataLink(); }
    void LetGo() { m_database.LetGo(); }
    bool FoundSilentInThisUse() const { return m_database.FoundSilentInThisUse(); }

    // The newest revision (at most 15 characters) of the database opened, cached after the
    // first success until the next follow; "?" when the statement fails or finds none (the next call asks again).
    QString GetRevision();

    // The rows of the kind's table flagged for this product, in table order, up to the
    // first id of 0 or below. Both flow kinds read the flow table. A failure code when the
    // table cannot be read.
    HRESULT ListUnits(QuantityKind kind, std::vector<UnitFactorRecord>* units) const;
    // The row of a unit id: S_OK, S_FALSE when the table does not hold it for this product,
    // or the failure code of a read that failed.
    HRESULT FindUnit(QuantityKind kind, int unitId, UnitFactorRecord* unit) const;
    // The row of a unit id; nullopt when the table does not hold it or the read failed.
    std::optional<UnitFactorRecord> LookupUnit(QuantityKind kind, int unitId) const;
    // UnitIndex, factor, offset, flags and name of the value from the row of its unit id
    // (FindUnit's answer); a value whose unit is not found, or not read, stays as it was.
    HRESULT ApplyUnit(QuantityKind kind, int unitId, PhysicalValue* value) const;
    // "Temperature", "Pressure", "Density", "Viscosity" or "Flow": the name a failure
    // message shows.
    static QString UnitTableTitle(QuantityKind kind);

    // The substances named in a language ("de"/"DE"), ordered by the search column:
    // "Medium" (the name) or "Chem_Formel"; E_INVALIDARG for another column.
    HRESULT ListSubstances(const QString& languageCode, const QString& searchColumn,
                           std::vector<SubstanceListEntry>* substances) const;
    // The validity row of the substance of exactly that name (any language): S_OK, S_FALSE
    // when there is none, or the failure code.
    HRESULT FindSubstanceLimits(const QString& name, SubstanceLimits* limits) const;
    // In a property table named by the database: the greatest key value of the column at
    // or below value, or the smallest at or above it; nullopt when there is none, the
    // table or column is unknown, or the statement fails. Key columns: "gew_vol", "temp",
    // "druck".
    std::optional<double> FindLowerKey(const QString& table, const QString& column, double value) const;
    std::optional<double> FindUpperKey(const QString& table, const QString& column, double value) const;
    // The row at exactly (x, y); nullopt when there is none.
    std::optional<SubstanceProperties> ReadGridPoint(const QString& table, const QString& xColumn, double x,
                                                     const QString& yColumn, double y) const;

private:
    // Every read follows the database named now and is asked once more on a connection
    // opened anew when it failed on one that was lost (CInstalledDatabase::Read).
    bool Read(const std::function<bool(const QSqlDatabase&)>& read) const;
    std::optional<double> FindKey(const QString& table, const QString& column, double value, bool lower) const;

    // A read reopens the connection that no longer reaches the database named now.
    mutable CInstalledDatabase m_database;
    mutable QString m_revisionCache;
};

extern CSubstanceDb g_substanceDb;
