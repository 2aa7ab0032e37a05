/*
 * Reads the medium database through one shared connection: the unit-factor tables by quantity
 * kind, the substance list in a given language, a substance's limits, and single rows of a
 * substance's property table found by the key columns gew_vol, temp and druck. Every query runs
 * inside Read, which hands its callback the open database and drops the cached revision when the
 * connection had to be reopened. Open must succeed before reads; its first success registers a
 * post routine, so the global connection is closed while the application object goes away. Lookups
 * report S_OK when found, S_FALSE when the query ran but matched nothing, E_INVALIDARG for an
 * unknown kind or search column, and otherwise the query's failure.
 */
#include "SubstanceDb.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "DataLink.h"
#include "FixedText.h"
#include "SqlHelpers.h"
#include "TraceLog.h"

// The program-wide instance that CloseGlobalConnection closes at application teardown.
CSubstanceDb g_substanceDb;

namespace {

const QString kDatabaseFileName = QStringLiteral("Messstoffdatenbank.mdb");
// The delivered database's password: the default of the setting.
const QString kDefaultPassword = QStringLiteral("pavlot%dunwerth");
constexpr int kRevisionWidth = 15;
constexpr int kTextWidth = 255;

// Newest revision first; GetRevision reads only the first row.
const QString kRevisionQuery = QStringLiteral("SELECT Revision FROM MDB_REVISIONS ORDER BY RevisionDate DESC");

// Statements of the unit-factor tables, by quantity kind 1 to 6; columns by position:
// ID, a, factor, Dimension, then Aggregate (density), MultiDensity (viscosity) or
// Aggregate and FlowType (flow).
const QString kFlowUnitQuery =
    QStringLiteral(" \tSELECT \t\tID, \t\ta, \t\tFactor_UFlowRate, \t\tDimension, \t\tAggregate, \t\tFlowType \t\tFROM "
                   "Key_MDB_Factor_UFlowRate \t\tWHERE Ostrel=TRUE ORDER BY Order_ID");
// Indexed by KindIndex, so kind 1 is at index 0; the first two entries are the same flow
// statement, so those two kinds read the same table and rows.
const QString kUnitQueries[] = {
    kFlowUnitQuery,
    kFlowUnitQuery,
    QStringLiteral(" \tSELECT \t\tID, \t\ta, \t\tb, \t\tDimension \t\tFROM Key_MDB_Factor_UTemperature \t\tWHERE "
                   "Ostrel=TRUE ORDER BY Order_ID"),
    QStringLiteral(" \tSELECT \t\tID, \t\ta, \t\tFactor_UPress, \t\tDimension \t\tFROM Key_MDB_Factor_UPressure "
                   "\t\tWHERE Ostrel=TRUE ORDER BY Order_ID"),
    QStringLiteral(" \tSELECT \t\tID, \t\ta, \t\tFactor_UDensity, \t\tDimension, \t\tAggregate \t\tFROM "
                   "Key_MDB_Factor_UDensity \t\tWHERE Ostrel=TRUE ORDER BY Order_ID"),
    QStringLiteral(" \tSELECT \t\tID, \t\ta, \t\tFactor_UViscosity, \t\tDimension, \t\tMultiDensity \t\tFROM "
                   "Key_MDB_Factor_UViscosity \t\tWHERE Ostrel=TRUE ORDER BY Order_ID"),
};

// The statement ends in ORDER BY so that ListSubstances can append the sort column; the
// placeholder takes the language description.
const QString kSubstanceListQuery =
    QStringLiteral("SELECT Key_MDB_Master.*, Mas_MDB_Medium.Description AS [Medium] FROM (Key_MDB_Master LEFT JOIN "
                   "Mas_Language ON Key_MDB_Master.FK_Language = Mas_Language.ID) LEFT JOIN Mas_MDB_Medium ON "
                   "Key_MDB_Master.FK_Medium = Mas_MDB_Medium.ID WHERE (((Mas_Language.Description)=?)) ORDER BY ");

// The placeholder takes the medium's description; FindSubstanceLimits uses only the first matching
// row.
const QString kLimitsQuery = QStringLiteral(
    "SELECT Key_MDB_MinMaxValues.*, Mas_MDB_Medium.Description FROM Key_MDB_MinMaxValues INNER JOIN "
    "Mas_MDB_Medium ON Key_MDB_MinMaxValues.FK_Medium = Mas_MDB_Medium.ID WHERE Mas_MDB_Medium.Description=?");

// The key columns of the property tables.
const QString kKeyColumns[] = {QStringLiteral("gew_vol"), QStringLiteral("temp"), QStringLiteral("druck")};

// Only these three names pass, so a column name from a caller reaches a statement in FindKey or
// ReadGridPoint only when it is one of them.
bool IsKeyColumn(const QString& column)
{
    for (const QString& key : kKeyColumns) {
        if (key == column)
            return true;
    }
    return false;
}

// Maps a kind to its index in kUnitQueries, for example kind 3 to index 2; a value that
// IsQuantityKind rejects gives -1, which the callers turn into E_INVALIDARG.
int KindIndex(QuantityKind kind)
{
    const int value = static_cast<int>(kind);
    return IsQuantityKind(value) ? value - 1 : -1;
}

// Columns are read by position in the order the statements list them; column 4 is the Aggregate
// text for density and flow but the MultiDensity flag for viscosity, where any nonzero value gives
// true. Text fields are cut to 50 characters.
UnitFactorRecord ReadUnitRow(const QSqlQuery& query, QuantityKind kind)
{
    UnitFactorRecord unit;
    unit.Id = query.value(0).toInt();
    unit.Offset = query.value(1).toInt();
    unit.Factor = query.value(2).toDouble();
    unit.Dimension = query.value(3).toString().left(50);
    switch (kind) {
    case QuantityKind::Density:
        unit.Aggregate = query.value(4).toString().left(50);
        break;
    case QuantityKind::Viscosity:
        unit.MultiDensity = query.value(4).toInt() != 0;
        break;
    case QuantityKind::VolumeFlow:
    case QuantityKind::MassFlow:
        unit.Aggregate = query.value(4).toString().left(50);
        unit.FlowType = query.value(5).toString().left(50);
        break;
    default:
        break;
    }
    return unit;
}

void LogFailure(const QString& statement, const QSqlQuery& query)
{
    // Logs the failed statement with the HRESULT converted from the query's last SQL error.
    OSR_ERROR("g_substanceDb OpenSql=%s result=0x%08X", qUtf8Printable(statement),
              static_cast<unsigned>(CDataLink::HResultFromSqlError(query.lastError())));
}

// Qt's connection list is gone by the time globals are destroyed: the program's global
// connection is closed while the application object goes away, whoever forgot to close it.
void CloseGlobalConnection()
{
    g_substanceDb.Close();
}

} // namespace

CSubstanceDb::~CSubstanceDb()
{
    Close();
}

HRESULT CSubstanceDb::Open()
{
    // Cleared before opening, so a revision read from a previously opened file is not returned for
    // the new one.
    m_revisionCache.clear();
    const HRESULT hr =
        m_database.Open(kDatabaseFileName, QStringLiteral("SubstanceDatabasePassword"), kDefaultPassword);
    if (SUCCEEDED(hr)) {
        // A function-local static is initialised once, so the post routine is registered on the
        // first successful Open only, however often Open is called.
        static const bool closedAtExit = (qAddPostRoutine(CloseGlobalConnection), true);
        (void)closedAtExit;
    }
    return hr;
}

void CSubstanceDb::Close()
{
    m_database.Close();
}

bool CSubstanceDb::FollowInstalledFile()
{
    // A server's database changes in place: its revision is read again after every follow.
    m_revisionCache.clear();
    return m_database.FollowInstalledFile();
}

// Const, yet it clears the revision cache when the connection reports that it reopened; the
// callback's own result is what Read returns.
bool CSubstanceDb::Read(const std::function<bool(const QSqlDatabase&)>& read) const
{
    bool reopened = false;
    const bool ok = m_database.Read(read, &reopened);
    // A database opened anew may be another state: its revision is read again.
    if (reopened)
        m_revisionCache.clear();
    return ok;
}

// Returns the cached revision when there is one; otherwise queries it and returns "?" when the
// query fails or the table has no rows.
QString CSubstanceDb::GetRevision()
{
    if (!m_revisionCache.isEmpty())
        return m_revisionCache;
    QString revision = QStringLiteral("?");
    Read([&](const QSqlDatabase& database) {
        QSqlQuery query(database);
        if (!ExecuteBound(query, kRevisionQuery)) {
            LogFailure(kRevisionQuery, query);
            return false;
        }
        if (query.next())
            revision = query.value(0).toString().left(kTextWidth);
        return true;
    });
    // Only a revision actually read is cached, cut to kRevisionWidth characters; "?" is never
    // cached, so a failed read is tried again on the next call.
    if (revision != QLatin1String("?"))
        m_revisionCache = revision.left(kRevisionWidth);
    return revision;
}

HRESULT CSubstanceDb::ListUnits(QuantityKind kind, std::vector<UnitFactorRecord>* units) const
{
    // Cleared before the kind is checked, so on E_INVALIDARG or a failed query the caller gets an
    // empty list.
    units->clear();
    const int index = KindIndex(kind);
    if (index < 0)
        return E_INVALIDARG;
    HRESULT hr = E_FAIL;
    Read([&](const QSqlDatabase& database) {
        units->clear();
        QSqlQuery query(database);
        if (!ExecuteBound(query, kUnitQueries[index])) {
            LogFailure(kUnitQueries[index], query);
            hr = FailureOf(query);
            return false;
        }
        while (query.next()) {
            UnitFactorRecord unit = ReadUnitRow(query, kind);
            // The list ends at the first row whose ID is zero or negative; rows after it are
            // dropped even when their IDs are positive.
            if (unit.Id <= 0)
                break;
            units->push_back(std::move(unit));
        }
        // S_OK also when the table has no enabled rows and the list stays empty.
        hr = S_OK;
        return true;
    });
    return hr;
}

HRESULT CSubstanceDb::FindUnit(QuantityKind kind, int unitId, UnitFactorRecord* unit) const
{
    const int index = KindIndex(kind);
    if (index < 0)
        return E_INVALIDARG;
    // Narrows the list statement to one unit by inserting the ID condition before ORDER BY, giving
    // for example "WHERE Ostrel=TRUE AND ID=? ORDER BY Order_ID"; each statement contains ORDER BY
    // once.
    const QString statement =
        QString(kUnitQueries[index]).replace(QLatin1String("ORDER BY"), QLatin1String("AND ID=? ORDER BY"));
    HRESULT hr = E_FAIL;
    Read([&](const QSqlDatabase& database) {
        QSqlQuery query(database);
        if (!ExecuteBound(query, statement, {unitId})) {
            LogFailure(statement, query);
            hr = FailureOf(query);
            return false;
        }
        // S_FALSE when no row comes back or its ID differs from the one asked for; *unit is then
        // left as it was.
        hr = S_FALSE;
        if (query.next()) {
            UnitFactorRecord row = ReadUnitRow(query, kind);
            if (row.Id == unitId) {
                *unit = std::move(row);
                hr = S_OK;
            }
        }
        return true;
    });
    return hr;
}

// Any result other than S_OK, including S_FALSE for an unknown ID, gives no value.
std::optional<UnitFactorRecord> CSubstanceDb::LookupUnit(QuantityKind kind, int unitId) const
{
    UnitFactorRecord unit;
    if (FindUnit(kind, unitId, &unit) != S_OK)
        return std::nullopt;
    return unit;
}

// Copies the unit's factor, offset, flags, index and dimension into the value; on any result other
// than S_OK the value is left untouched.
HRESULT CSubstanceDb::ApplyUnit(QuantityKind kind, int unitId, PhysicalValue* value) const
{
    UnitFactorRecord unit;
    const HRESULT hr = FindUnit(kind, unitId, &unit);
    if (hr != S_OK)
        return hr;
    value->UnitIndex = unitId;
    value->ConversionFactor = unit.Factor;
    value->ConversionOffset = unit.Offset;
    value->ConversionFlags = unit.ConversionFlags();
    SetFixedText(value->UnitName, unit.Dimension);
    return S_OK;
}

// Every kind not listed, including both flow kinds, gets "Flow".
QString CSubstanceDb::UnitTableTitle(QuantityKind kind)
{
    switch (kind) {
    case QuantityKind::Temperature:
        return QStringLiteral("Temperature");
    case QuantityKind::Pressure:
        return QStringLiteral("Pressure");
    case QuantityKind::Density:
        return QStringLiteral("Density");
    case QuantityKind::Viscosity:
        return QStringLiteral("Viscosity");
    default:
        return QStringLiteral("Flow");
    }
}

// Only "Medium" and "Chem_Formel" are accepted and mapped to their ORDER BY column, so no caller
// text is appended to the statement.
HRESULT CSubstanceDb::ListSubstances(const QString& languageCode, const QString& searchColumn,
                                     std::vector<SubstanceListEntry>* substances) const
{
    substances->clear();
    QString order;
    if (searchColumn == QLatin1String("Medium"))
        order = QStringLiteral("[Mas_MDB_Medium].[Description]");
    else if (searchColumn == QLatin1String("Chem_Formel"))
        order = QStringLiteral("[Chem_Formel]");
    else
        return E_INVALIDARG;
    const QString statement = kSubstanceListQuery + order;
    HRESULT hr = E_FAIL;
    Read([&](const QSqlDatabase& database) {
        substances->clear();
        QSqlQuery query(database);
        // The language code is bound upper-cased, so "de" and "DE" select the same rows.
        if (!ExecuteBound(query, statement, {languageCode.toUpper()})) {
            LogFailure(statement, query);
            hr = FailureOf(query);
            return false;
        }
        // Column positions are looked up by name once from the result record rather than per row.
        const QSqlRecord record = query.record();
        const int mediumColumn = record.indexOf(QStringLiteral("Medium"));
        const int formulaColumn = record.indexOf(QStringLiteral("Chem_Formel"));
        const int aggregateColumn = record.indexOf(QStringLiteral("FK_Aggregate"));
        while (query.next()) {
            SubstanceListEntry entry;
            entry.Medium = query.value(mediumColumn).toString().left(kTextWidth);
            entry.Formula = query.value(formulaColumn).toString().left(kTextWidth);
            entry.AggregateId = query.value(aggregateColumn).toInt();
            substances->push_back(std::move(entry));
        }
        hr = S_OK;
        return true;
    });
    return hr;
}

HRESULT CSubstanceDb::FindSubstanceLimits(const QString& name, SubstanceLimits* limits) const
{
    *limits = SubstanceLimits();
    HRESULT hr = E_FAIL;
    Read([&](const QSqlDatabase& database) {
        QSqlQuery query(database);
        if (!ExecuteBound(query, kLimitsQuery, {name})) {
            LogFailure(kLimitsQuery, query);
            hr = FailureOf(query);
            return false;
        }
        hr = S_FALSE;
        if (!query.next())
            return true;
        const QSqlRecord record = query.record();
        const auto number = [&](const char* column) {
            return query.value(record.indexOf(QLatin1String(column))).toDouble();
        };
        limits->AggregateId = query.value(record.indexOf(QStringLiteral("FK_Aggregate"))).toInt();
        limits->MinPress = number("MinPress");
        limits->MaxPress = number("MaxPress");
        limits->MinCon = number("MinCon");
        limits->MaxCon = number("MaxCon");
        limits->MinTemp = number("MinTemp");
        limits->MaxTemp = number("MaxTemp");
        limits->TableName = query.value(record.indexOf(QStringLiteral("Table_Name"))).toString().left(kTextWidth);
        hr = S_OK;
        return true;
    });
    return hr;
}

// With lower set, finds the largest key not above value, otherwise the smallest key not below it:
// for keys 10, 20 and 30 and a value of 25, lower gives 20 and upper gives 30. No value when there
// is no key on that side, when the table or column is unknown, or when the query fails.
std::optional<double> CSubstanceDb::FindKey(const QString& table, const QString& column, double value, bool lower) const
{
    std::optional<double> key;
    Read([&](const QSqlDatabase& database) {
        const QString schemaTable = FindSchemaTable(database, table);
        const QString quotedColumn =
            IsKeyColumn(column) ? QuotedSchemaColumn(database, schemaTable, column) : QString();
        if (quotedColumn.isEmpty()) {
            OSR_ERROR("g_substanceDb unknown table or key column: %s.%s", qUtf8Printable(table),
                      qUtf8Printable(column));
            return false;
        }
        // Table and column come from the schema and are quoted as identifiers, while the value is
        // bound as a parameter; the first row of the ordered result holds the nearest key.
        const QString statement = QString(lower ? QStringLiteral("SELECT * FROM %1 WHERE (%2<=?) ORDER BY %2 DESC")
                                                : QStringLiteral("SELECT * FROM %1 WHERE (%2>=?) ORDER BY %2 ASC"))
                                      .arg(QuoteIdentifier(database, schemaTable), quotedColumn);
        QSqlQuery query(database);
        if (!ExecuteBound(query, statement, {value})) {
            LogFailure(statement, query);
            return false;
        }
        if (query.next())
            key = query.value(column).toDouble();
        return true;
    });
    return key;
}

std::optional<double> CSubstanceDb::FindLowerKey(const QString& table, const QString& column, double value) const
{
    return FindKey(table, column, value, true);
}

std::optional<double> CSubstanceDb::FindUpperKey(const QString& table, const QString& column, double value) const
{
    return FindKey(table, column, value, false);
}

// Needs an exact match on both keys; from the first matching row it takes dichte as density,
// viscos as viscosity and kom_faktor as compressibility, and gives no value when no row matches, a
// column is unknown or the query fails.
std::optional<SubstanceProperties> CSubstanceDb::ReadGridPoint(const QString& table, const QString& xColumn, double x,
                                                               const QString& yColumn, double y) const
{
    std::optional<SubstanceProperties> point;
    Read([&](const QSqlDatabase& database) {
        const QString schemaTable = FindSchemaTable(database, table);
        const QString quotedX = IsKeyColumn(xColumn) ? QuotedSchemaColumn(database, schemaTable, xColumn) : QString();
        const QString quotedY = IsKeyColumn(yColumn) ? QuotedSchemaColumn(database, schemaTable, yColumn) : QString();
        if (quotedX.isEmpty() || quotedY.isEmpty()) {
            OSR_ERROR("g_substanceDb unknown table or key column: %s", qUtf8Printable(table));
            return false;
        }
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE (%2=?) AND (%3=?)")
                                      .arg(QuoteIdentifier(database, schemaTable), quotedX, quotedY);
        QSqlQuery query(database);
        if (!ExecuteBound(query, statement, {x, y})) {
            LogFailure(statement, query);
            return false;
        }
        if (query.next()) {
            SubstanceProperties properties;
            properties.Density = query.value(QStringLiteral("dichte")).toDouble();
            properties.Viscosity = query.value(QStringLiteral("viscos")).toDouble();
            properties.Compressibility = query.value(QStringLiteral("kom_faktor")).toDouble();
            point = properties;
        }
        return true;
    });
    return point;
}
