/*
 * Stores order documents in ten production tables keyed by serial number, through one global
 * instance. Open keeps the data link path and opens it. CheckStructure compares every table with
 * the schema, adds columns defined later, and remembers those it cannot add, so that InsertRow and
 * ReadRows leave them out. BeginTransaction first reaches the named database again, reopening and
 * rechecking when the connection no longer reaches it. Saves and deletes remove all rows of the
 * serial number and write anew inside one write transaction. Loads read into a copy inside one
 * read transaction. Physical values live in their own table, and the other rows refer to them by
 * ids.
 */
#include "OsrProductionDb.h"

#include <QSqlError>
#include <QSqlRecord>

#include "CommonFilesStringIds.h"
#include "DataLink.h"
#include "FixedText.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "OrderFields.h"
#include "ProductionCatalog.h"
#include "ProductionValues.h"
#include "ReferenceFlow.h"
#include "ResourceStrings.h"
#include "SerialNumber.h"
#include "SqlCallBound.h"
#include "SqlHelpers.h"
#include "TextCodec.h"
#include "TraceLog.h"

OsrProductionDb g_productionDb;

namespace {

// These are used as indexes into m_schema, so their order is the order of its tables.
enum ProductionTable : int {
    TABLE_ORDERS,
    TABLE_DEVICE,
    TABLE_SECURITY,
    TABLE_REVISIONS,
    TABLE_CALCULATIONS,
    TABLE_PHYSICAL_DATA,
    TABLE_PHYSICAL_VALUES,
    TABLE_FLOW_DATA,
    TABLE_RESULT_DATA,
    TABLE_RESULT_VALUES,
};

// Longest data link path, terminator included.
constexpr int MAX_DATA_LINK_PATH = 2048;

std::string Bytes(const QString& text)
{
    return ToCp1252(text);
}

template <std::size_t N>
QVariant Text(const char (&field)[N])
{
    // The fixed-size text field's bytes become a QByteArray, which InsertRow binds as text after
    // trimming it to the column's width.
    return QByteArray(FixedTextBytes(field).data(), static_cast<qsizetype>(FixedTextBytes(field).size()));
}

int IntColumn(const QSqlQuery& row, const char* name)
{
    // A column the database lacks (OsrProductionDb::IsAbsent) reads as nothing kept.
    const int index = row.record().indexOf(QLatin1String(name));
    // ReadRows selects only the columns present, so an absent column gives index -1 here and reads
    // as 0.
    return index < 0 ? 0 : LoadedInt(row.value(index));
}
double DoubleColumn(const QSqlQuery& row, const char* name)
{
    return LoadedDouble(row.value(name));
}

using Column = std::pair<const char*, QVariant>;

// Appends the columns of the record's fields; a value's column takes the id of its row in the
// values table, numbered from firstValueId in list order.
template <typename Record, std::size_t N>
std::vector<Column> WithColumns(std::vector<Column> row, const Record& record, const OrderField<Record> (&fields)[N],
                                int firstValueId = 0)
{
    // Example: firstValueId 6 with two value fields gives them 6 and 7. WriteValues must walk the
    // same list with the same start to give each value the same id.
    int valueId = firstValueId;
    for (const OrderField<Record>& field : fields) {
        // Fields without a column name are not stored, neither here nor in the three other
        // walkers. This keeps their counting of values in step.
        if (!field.column)
            continue;
        switch (field.kind) {
        case OrderFieldKind::Text: {
            const std::string_view bytes = field.TextBytes(record);
            row.emplace_back(field.column, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
            break;
        }
        case OrderFieldKind::Integer:
        case OrderFieldKind::Boolean:
            row.emplace_back(field.column, record.*field.integer);
            break;
        case OrderFieldKind::Double:
            row.emplace_back(field.column, record.*field.number);
            break;
        case OrderFieldKind::Value:
            // The value itself is not in this row; only its id is, and WriteValues stores the
            // value under that id.
            row.emplace_back(field.column, valueId++);
            break;
        }
    }
    return row;
}

// Reads the record's fields from the row; the ids of its values' rows go to valueIds in list order.
template <typename Record, std::size_t N>
void ReadColumns(const QSqlQuery& row, Record& record, const OrderField<Record> (&fields)[N],
                 std::vector<int>* valueIds = nullptr)
{
    for (const OrderField<Record>& field : fields) {
        if (!field.column)
            continue;
        switch (field.kind) {
        case OrderFieldKind::Text:
            field.SetText(record, OsrProductionDb::GetStringColumn(row, field.column));
            break;
        case OrderFieldKind::Integer:
        case OrderFieldKind::Boolean:
            record.*field.integer = LoadedInt(row.value(field.column));
            break;
        case OrderFieldKind::Double:
            record.*field.number = LoadedDouble(row.value(field.column));
            break;
        case OrderFieldKind::Value:
            // Without valueIds the ids are skipped, as for records that hold no values.
            if (valueIds)
                valueIds->push_back(LoadedInt(row.value(field.column)));
            break;
        }
    }
}

// The record's values into the values table, with the ids WithColumns gave them.
template <typename Record, std::size_t N>
bool WriteValues(OsrProductionDb& db, const char* serialNo, const Record& record, const OrderField<Record> (&fields)[N],
                 int firstValueId)
{
    int valueId = firstValueId;
    // Ids are counted only over stored value fields, exactly as WithColumns counts them.
    for (const OrderField<Record>& field : fields)
        if (field.column && field.kind == OrderFieldKind::Value &&
            !db.SetPhysicalValue(serialNo, valueId++, record.*field.value))
            return false;
    return true;
}

// The record's values from the values table, by the ids ReadColumns found.
template <typename Record, std::size_t N>
bool ReadValues(OsrProductionDb& db, const char* serialNo, Record& record, const OrderField<Record> (&fields)[N],
                const std::vector<int>& valueIds)
{
    std::size_t next = 0;
    for (const OrderField<Record>& field : fields)
        if (field.column && field.kind == OrderFieldKind::Value &&
            (next >= valueIds.size() || !db.GetPhysicalValue(serialNo, valueIds[next++], &(record.*field.value))))
            return false;
    return true;
}

template <std::size_t N>
void TextColumn(const QSqlQuery& row, const char* name, char (&field)[N])
{
    CopyFixedText(field, OsrProductionDb::GetStringColumn(row, name));
}

// The key of the document's order; empty for no document, and logged for an empty one.
// A number that the database would keep otherwise than the document holds it (a blank at
// an end, a character its text cannot hold) would find or overwrite another order: it is
// refused with a box that says why.
QString SerialNumberOf(const COrderDocument* document)
{
    if (!document)
        return {};
    // Only a fault of Empty is silent apart from the log. Every other fault also shows a box.
    const QString serialNo = StoredText(FixedTextBytes(document->Header.SerialNo), 0);
    const SerialNumberFault fault = CheckSerialNumber(serialNo);
    if (fault == SerialNumberFault::Empty) {
        OSR_ERROR("Empty SerialNo");
        return {};
    }
    if (fault != SerialNumberFault::None) {
        const QString text = SerialNumberFaultText(fault, serialNo);
        OSR_ERROR("SerialNo refused: %s", ToCp1252(text).c_str());
        GetNotifier().MessageBox(text, LoadResString(IDS_ERROR), MB_OK | MB_ICONSTOP);
        return {};
    }
    return serialNo;
}

bool IsSqlite(const QSqlDatabase& db)
{
    return EngineOf(db) == SqlEngine::SQLite;
}
bool IsPostgres(const QSqlDatabase& db)
{
    return EngineOf(db) == SqlEngine::PostgreSQL;
}

} // namespace

OsrProductionDb::OsrProductionDb() : m_schema(BuildProductionSchema())
{
}

OsrProductionDb::~OsrProductionDb()
{
    // Drops the connection, the path and the origin, so a destroyed instance leaves nothing open.
    Close();
}

HRESULT OsrProductionDb::Open(const QString& dataLinkPath)
{
    // Any earlier database is closed first, even when the new path is then refused.
    Close();
    // At most 2047 characters, leaving room for the terminator.
    if (dataLinkPath.size() >= MAX_DATA_LINK_PATH) {
        OSR_ERROR("Open FAILED 0x%08X data link path too long", static_cast<unsigned>(E_INVALIDARG));
        return E_INVALIDARG;
    }
    m_dataLinkPath = dataLinkPath;
    const HRESULT hr = OpenDataLink();
    if (FAILED(hr))
        m_dataLinkPath.clear();
    return hr;
}

HRESULT OsrProductionDb::OpenDataLink()
{
    // m_origin is told before the open and told of the connection only when it succeeds.
    // ReachTheNamedDatabase asks it later whether the connection still reaches the path's
    // database.
    m_origin.BeforeOpen(m_dataLinkPath);
    // A data link file naming an SQLite file that does not exist yet makes a new, empty
    // database, in which the tables can then be created.
    DataLinkOptions options;
    options.createMissingFile = true;
    const HRESULT hr = CDataLink::OpenFile(m_dataLinkPath, m_connection, options);
    if (FAILED(hr)) {
        OSR_ERROR("Open FAILED 0x%08X %s", static_cast<unsigned>(hr), Bytes(m_dataLinkPath).c_str());
        return hr;
    }
    m_origin.Opened(m_connection);
    return hr;
}

bool OsrProductionDb::ReachTheNamedDatabase()
{
    // Empty after Close or a failed Open; no transaction can start then.
    if (m_dataLinkPath.isEmpty())
        return false;
    if (m_origin.StillReaches(m_connection, m_dataLinkPath))
        return true;
    OSR_TRACE("production database is opened anew");
    if (FAILED(OpenDataLink()))
        return false;
    // A reopened database may differ in structure, so it is checked again. It is also where
    // later-defined columns get added.
    if (CheckStructure())
        return true;
    // Only the connection is closed; the path stays, so the next transaction tries to reach the
    // database again.
    m_connection.Close();
    return false;
}

void OsrProductionDb::Close()
{
    m_connection.Close();
    m_dataLinkPath.clear();
    m_origin.Forget();
}

bool OsrProductionDb::IsOpen() const
{
    return m_connection.IsOpen();
}

QSqlDatabase OsrProductionDb::Database() const
{
    return m_connection.Database();
}

namespace {

// Whether the column found fits the defined one; logs why not.
bool ColumnFits(const ProductionTableDef& table, const ProductionColumnDef& defined, const CatalogColumn& column)
{
    // A defined text column also accepts a wide-text column, and a defined date also accepts the
    // other date type. Every other type must match exactly.
    bool typeOk = column.DbType == defined.DbType;
    if (defined.DbType == PDB_TYPE_STR)
        typeOk = column.DbType == PDB_TYPE_STR || column.DbType == PDB_TYPE_WSTR;
    else if (defined.DbType == PDB_TYPE_DATE)
        typeOk = column.DbType == PDB_TYPE_DATE || column.DbType == PDB_TYPE_DBDATE;
    if (!typeOk) {
        OSR_ERROR("Wrong Type Field:%s Table:%s Type:%d Expected:%d", ToCp1252(defined.Name).c_str(),
                  ToCp1252(table.Name).c_str(), column.DbType, defined.DbType);
        return false;
    }
    if (defined.DbType != PDB_TYPE_STR)
        return true;
    // Only text widths are checked. Example: defined 20, found 10 fails because text could be cut;
    // found 30 only warns.
    if (column.Width < static_cast<std::uint32_t>(defined.Length)) {
        OSR_ERROR("Wrong Length Field:%s Table:%s Length:%u Expected:%d", ToCp1252(defined.Name).c_str(),
                  ToCp1252(table.Name).c_str(), column.Width, defined.Length);
        return false;
    }
    if (column.Width > static_cast<std::uint32_t>(defined.Length))
        OSR_WARNING("Wrong Length Field:%s Table:%s Length:%u Expected:%d (continuing)", ToCp1252(defined.Name).c_str(),
                    ToCp1252(table.Name).c_str(), column.Width, defined.Length);
    return true;
}

} // namespace

bool OsrProductionDb::IsAbsent(const ProductionTableDef& table, const QString& column) const
{
    // The key is "table.column", as CheckStructure inserts it.
    return m_absentColumns.contains(table.Name + '.' + column);
}

bool OsrProductionDb::CheckStructure()
{
    const QSqlDatabase db = Database();
    // Cleared at each check, so a reopened database gets its own list of absent columns.
    m_absentColumns.clear();
    QStringList absent;
    for (const ProductionTableDef& table : m_schema) {
        std::vector<CatalogColumn> found;
        HRESULT hr = ReadTableColumns(db, table.Name, found);
        if (FAILED(hr)) {
            OSR_ERROR("Open FAILED 0x%08X %s", static_cast<unsigned>(hr), Bytes(table.Name).c_str());
            return false;
        }
        // The table's first columns, in their order.
        std::size_t first = 0;
        // The loop stops at the first column marked Added. Columns before it must sit at the same
        // positions with the same names.
        for (; first < table.Columns.size() && !table.Columns[first].Added; ++first) {
            const ProductionColumnDef& defined = table.Columns[first];
            // A table with fewer columns gives a default CatalogColumn here, compared like any
            // other.
            const CatalogColumn column = first < found.size() ? found[first] : CatalogColumn{};
            if (column.Name != defined.Name) {
                OSR_ERROR("Wrong Name %d %s expected:%s found:%s", static_cast<int>(first) + 1,
                          Bytes(table.Name).c_str(), Bytes(defined.Name).c_str(), Bytes(column.Name).c_str());
                return false;
            }
            if (!ColumnFits(table, defined, column))
                return false;
        }
        // The columns added later, anywhere after those: a database made before gets them now
        // (its rows keep NULL there, which reads as no code). Another workstation may add them
        // at the same moment, so what counts is whether they are there afterwards.
        const auto findAdded = [&found, first](const QString& name) -> const CatalogColumn* {
            // The search starts after the fixed columns, so later columns may stand in any order.
            for (std::size_t i = first; i < found.size(); ++i)
                if (found[i].Name == name)
                    return &found[i];
            return nullptr;
        };
        bool added = false;
        // Every column from the first Added one on is looked for, marked or not. A missing
        // unmarked one is tried too and fails at the check below if it stays missing.
        for (std::size_t i = first; i < table.Columns.size(); ++i) {
            if (findAdded(table.Columns[i].Name))
                continue;
            QSqlQuery query(db);
            OSR_WARNING("Adding column %s to %s", Bytes(table.Columns[i].Name).c_str(), Bytes(table.Name).c_str());
            // A user with the rights on the data only may not alter the table: the database
            // stays usable without the column (below).
            if (!ExecuteBound(query, table.AddColumnStatement(table.Columns[i], EngineOf(db))))
                OSR_WARNING("Column %s cannot be added to %s: %s", Bytes(table.Columns[i].Name).c_str(),
                            Bytes(table.Name).c_str(), Bytes(query.lastError().text()).c_str());
            // Set even when adding failed, so the columns are read again and a column another
            // workstation added meanwhile is found.
            added = true;
        }
        // findAdded holds found by reference, so the check below sees the list read again.
        if (added && FAILED(hr = ReadTableColumns(db, table.Name, found))) {
            OSR_ERROR("Open FAILED 0x%08X %s", static_cast<unsigned>(hr), Bytes(table.Name).c_str());
            return false;
        }
        for (std::size_t i = first; i < table.Columns.size(); ++i) {
            const ProductionColumnDef& defined = table.Columns[i];
            const CatalogColumn* column = findAdded(defined.Name);
            if (!column && defined.Added) {
                // As in an order stored before the column was defined: nothing kept there.
                OSR_WARNING("Column %s missing in %s: its values are not kept", Bytes(defined.Name).c_str(),
                            Bytes(table.Name).c_str());
                m_absentColumns.insert(table.Name + '.' + defined.Name);
                absent << table.Name + '.' + defined.Name;
                continue;
            }
            // A column not marked Added is required: without it the database is refused.
            if (!column) {
                OSR_ERROR("Missing column %s Table:%s", Bytes(defined.Name).c_str(), Bytes(table.Name).c_str());
                return false;
            }
            if (!ColumnFits(table, defined, *column))
                return false;
        }
    }
    // Told once a program run: every save would tell it again.
    if (!absent.isEmpty() && !m_toldAbsentColumns) {
        m_toldAbsentColumns = true;
        GetNotifier().MessageBox(LoadResString(IDS_PRODUCTION_VALUES_NOT_KEPT).arg(absent.join(QStringLiteral(", "))),
                                 LoadResString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    }
    return true;
}

bool OsrProductionDb::CreateTables()
{
    // The Schema kind opens a plain BEGIN on SQLite and PostgreSQL.
    if (!BeginTransaction(TransactionKind::Schema))
        return false;
    for (const ProductionTableDef& table : m_schema) {
        QSqlQuery query(Database());
        if (!Execute(query, CreateTableStatement(table, EngineOf(Database()))))
            return EndTransaction(false);
    }
    return EndTransaction(true);
}

bool OsrProductionDb::BeginTransaction(TransactionKind kind)
{
    // Each transaction starts by making sure the connection still reaches the named database.
    if (!ReachTheNamedDatabase())
        return false;
    const QSqlDatabase db = Database();
    QStringList statements;
    if (IsSqlite(db)) {
        // A writer takes the write lock at once, so concurrent saves wait for each other
        // instead of failing on a lock upgrade.
        statements << (kind == TransactionKind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    } else if (IsPostgres(db)) {
        if (kind == TransactionKind::Write) {
            // This lock mode conflicts with itself: saves and deletes run one after the other,
            // while reads go on.
            statements << "BEGIN"
                       << "LOCK TABLE " + QuoteIdentifier(Database(), m_schema[TABLE_ORDERS].Name) +
                              " IN SHARE ROW EXCLUSIVE MODE";
        } else if (kind == TransactionKind::Read) {
            // One snapshot for all the reads of a load.
            statements << ReadSnapshotStatement(db);
        } else {
            statements << "BEGIN";
        }
    } else {
        // Other engines go through the Qt driver's own transaction calls, which EndTransaction
        // matches.
        QSqlDatabase handle = db;
        if (handle.transaction())
            return true;
        OSR_ERROR("Open FAILED 0x%08X\n%s\n", static_cast<unsigned>(CDataLink::HResultFromSqlError(handle.lastError())),
                  "BEGIN");
        return false;
    }
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!Execute(query, statement)) {
            // When the first statement fails, no transaction has begun and none is rolled back. A
            // failed lock after BEGIN rolls back the open transaction.
            if (statement != statements.first())
                EndTransaction(false);
            return false;
        }
    }
    return true;
}

bool OsrProductionDb::EndTransaction(bool commit)
{
    QSqlDatabase db = Database();
    if (!IsSqlite(db) && !IsPostgres(db)) {
        // Returns commit only on success. A rollback therefore always yields false, and callers
        // can pass on the result of EndTransaction as the result of their work.
        if (commit ? db.commit() : db.rollback())
            return commit;
        OSR_ERROR("Open FAILED 0x%08X\n%s\n", static_cast<unsigned>(CDataLink::HResultFromSqlError(db.lastError())),
                  commit ? "COMMIT" : "ROLLBACK");
        if (commit)
            db.rollback();
        return false;
    }
    QSqlQuery query(db);
    if (Execute(query, commit ? "COMMIT" : "ROLLBACK"))
        return commit;
    if (commit) {
        // A failed commit may leave the transaction open (SQLite when readers hold it up).
        QSqlQuery rollback(db);
        ExecuteBound(rollback, "ROLLBACK");
    }
    return false;
}

bool OsrProductionDb::Execute(QSqlQuery& query, const QString& statement, const std::vector<QVariant>& values)
{
    // The values are bound to the statement's "?" marks in order.
    const bool ok = ExecuteBound(query, statement, QVariantList(values.begin(), values.end()));
    if (!ok) {
        OSR_ERROR("Open FAILED 0x%08X\n%s\n", static_cast<unsigned>(CDataLink::HResultFromSqlError(query.lastError())),
                  Bytes(statement).c_str());
        OSR_LOG(LOGLEVEL_DEBUG, "%s", Bytes(query.lastError().text()).c_str());
    }
    return ok;
}

bool OsrProductionDb::InsertRow(int table, const std::vector<ColumnValue>& values)
{
    const ProductionTableDef& def = m_schema[table];
    QStringList names;
    QStringList marks;
    std::vector<QVariant> bound;
    for (const auto& [name, value] : values) {
        // An unknown column name fails the whole insert; absent columns are left out silently.
        const int index = def.ColumnIndex(name);
        if (index < 0) {
            OSR_ERROR("Unknown column %s Table:%s", name, Bytes(def.Name).c_str());
            return false;
        }
        const ProductionColumnDef& column = def.Columns[index];
        if (IsAbsent(def, column.Name))
            continue;
        names << QuoteIdentifier(Database(), column.Name);
        marks << "?";
        switch (column.DbType) {
        case PDB_TYPE_STR: {
            bool cut = false;
            const QByteArray bytes = value.toByteArray();
            // Text is trimmed to the column's length from the schema. Example: a 30-byte remark in
            // a column of 20 keeps 20 and logs a warning.
            bound.push_back(StoredText(std::string_view(bytes.constData(), bytes.size()), column.Length, &cut));
            if (cut)
                OSR_WARNING("Text cut to %d characters Field:%s Table:%s", column.Length, name,
                            Bytes(def.Name).c_str());
            break;
        }
        case PDB_TYPE_R8:
            bound.push_back(StoredDouble(value.toDouble()));
            break;
        case PDB_TYPE_DATE:
            bound.push_back(StoredDate(value.toDateTime()));
            break;
        default:
            // Integer, boolean and other types are bound as int.
            bound.push_back(value.toInt());
            break;
        }
    }
    // The prepared statement goes with the query, one more round trip.
    const CSqlCallBound callBound(Database().driver());
    QSqlQuery query(Database());
    return Execute(query,
                   QString("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(QuoteIdentifier(Database(), def.Name), names.join(", "), marks.join(", ")),
                   bound);
}

bool OsrProductionDb::ReadRows(int table, const std::vector<ColumnValue>& keys, const char* orderBy, bool expectRow,
                               const RowReader& reader)
{
    const ProductionTableDef& def = m_schema[table];
    QStringList columns;
    // Absent columns are left out of the select, so reading them by name finds nothing.
    for (const ProductionColumnDef& column : def.Columns)
        if (!IsAbsent(def, column.Name))
            columns << QuoteIdentifier(Database(), column.Name);
    QStringList conditions;
    std::vector<QVariant> bound;
    for (const auto& [name, value] : keys) {
        // Every key must match; the conditions are joined with AND.
        conditions << QuoteIdentifier(Database(), name) + " = ?";
        bound.push_back(value);
    }
    QString statement = QString("SELECT %1 FROM %2 WHERE %3")
                            .arg(columns.join(", "), QuoteIdentifier(Database(), def.Name), conditions.join(" AND "));
    if (orderBy)
        statement += " ORDER BY " + QuoteIdentifier(Database(), orderBy);

    const CSqlCallBound callBound(Database().driver());
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!Execute(query, statement, bound))
        return false;
    bool any = false;
    while (query.next()) {
        any = true;
        // A reader returning false stops at that row and fails the read.
        if (!reader(query))
            return false;
    }
    // expectRow demands at least one row. With more than one, the reader runs for each, and for
    // single-record tables the last row wins.
    if (expectRow && !any) {
        OSR_ERROR("MoveNext FAILED 0x%08X\n%s\n", static_cast<unsigned>(DB_S_ENDOFROWSET), Bytes(statement).c_str());
        return false;
    }
    return true;
}

std::string OsrProductionDb::GetStringColumn(const QSqlQuery& rowset, const char* columnName)
{
    // A column missing from the row reads as empty text.
    const int index = rowset.record().indexOf(columnName);
    return index < 0 ? std::string() : LoadedText(rowset.value(index));
}

bool OsrProductionDb::SetPhysicalValue(const char* serialNo, int valueId, const PhysicalValue& value)
{
    // A null serial number is stored as empty bytes.
    const bool ok = InsertRow(TABLE_PHYSICAL_VALUES, {
                                                         {"SerialNo", QByteArray(serialNo ? serialNo : "")},
                                                         {"ValueId", valueId},
                                                         {"ValueValue", value.Value},
                                                         {"NormValue", value.NormValue},
                                                         {"UnitIdx", value.UnitIndex},
                                                         {"StdConversionFactor", value.ConversionFactor},
                                                         {"StdConversionOffset", value.ConversionOffset},
                                                         {"StdConversionFlags", value.ConversionFlags},
                                                         {"UnitName", Text(value.UnitName)},
                                                     });
    if (!ok)
        OSR_ERROR("SetPhysicalValue FAILED");
    return ok;
}

bool OsrProductionDb::GetPhysicalValue(const char* serialNo, int valueId, PhysicalValue* value)
{
    // A null value fails without a query. expectRow makes a missing row a failure, so an id
    // without its value row fails the load.
    const bool ok = value && ReadRows(TABLE_PHYSICAL_VALUES,
                                      {{"SerialNo", StoredText(serialNo ? serialNo : "", 0)}, {"ValueId", valueId}},
                                      nullptr, true, [value](const QSqlQuery& row) {
                                          value->Value = DoubleColumn(row, "ValueValue");
                                          value->NormValue = DoubleColumn(row, "NormValue");
                                          value->UnitIndex = IntColumn(row, "UnitIdx");
                                          value->ConversionFactor = DoubleColumn(row, "StdConversionFactor");
                                          value->ConversionOffset = DoubleColumn(row, "StdConversionOffset");
                                          value->ConversionFlags = IntColumn(row, "StdConversionFlags");
                                          TextColumn(row, "UnitName", value->UnitName);
                                          return true;
                                      });
    if (!ok)
        OSR_ERROR("GetPhysicalValue FAILED");
    return ok;
}

bool OsrProductionDb::DeleteRows(const QString& serialNo)
{
    // Rows of the serial number go from every table, so a save can then write the order complete.
    for (const ProductionTableDef& table : m_schema) {
        const CSqlCallBound callBound(Database().driver());
        QSqlQuery query(Database());
        const QString statement =
            QString("DELETE FROM %1 WHERE %2 = ?")
                .arg(QuoteIdentifier(Database(), table.Name), QuoteIdentifier(Database(), "SerialNo"));
        if (!Execute(query, statement, {serialNo}))
            return false;
    }
    return true;
}

bool OsrProductionDb::DeleteOrder(const COrderDocument* document)
{
    const QString serialNo = SerialNumberOf(document);
    if (serialNo.isEmpty() || !BeginTransaction(TransactionKind::Write))
        return false;
    // Fails when the deletion failed and was rolled back, or when the commit failed.
    return EndTransaction(DeleteRows(serialNo));
}

int OsrProductionDb::StoredRemarksWidth() const
{
    const ProductionTableDef& orders = m_schema[TABLE_ORDERS];
    // The width comes from the schema, not from the database's column.
    return orders.Columns[static_cast<std::size_t>(orders.ColumnIndex("Remarks"))].Length;
}

bool OsrProductionDb::SaveOrder(const COrderDocument* document)
{
    const QString serialNo = SerialNumberOf(document);
    // A number the order's readers would refuse is not stored (a box names it).
    if (serialNo.isEmpty() || !document->CheckStorable() || !BeginTransaction(TransactionKind::Write))
        return false;
    // Deletion and writing share one transaction, so a failed write rolls back the deletion too
    // and the stored order stays as it was.
    return EndTransaction(DeleteRows(serialNo) && WriteOrder(*document));
}

bool OsrProductionDb::WriteOrder(const COrderDocument& document)
{
    // One byte form of the serial number keys every row written, the values table included.
    const QByteArray serial = Text(document.Header.SerialNo).toByteArray();
    if (!InsertRow(TABLE_ORDERS, WithColumns({}, document.Header, kOrderHeaderFields)) ||
        !InsertRow(TABLE_DEVICE, WithColumns({{"SerialNo", serial}}, document.Device, kDeviceSelectionFields)) ||
        !InsertRow(TABLE_SECURITY, WithColumns({{"SerialNo", serial}}, document.Security, kSecurityOverrideFields)))
        return false;

    // The revision number is the position in the list; ReadOrder sorts by it.
    for (int i = 0; i < document.RevisionCount(); ++i) {
        const RevisionEntry& revision = document.Revisions[i];
        if (!InsertRow(TABLE_REVISIONS, {{"SerialNo", serial},
                                         {"RevisionNo", i},
                                         {"RevisionName", Text(revision.User)},
                                         {"RevisionDate", FromSystemTime(revision.Date)},
                                         {"RevisionVersion", Text(revision.Version)}}))
            return false;
    }

    // The ids run on across conversions, starting at 1 for each order. With 2 media stepping by 5
    // whatever the field lists hold, conversion 0 uses ids 1 to 10 and conversion 1 starts at 11.
    int valueId = 1;
    for (int c = 0; c < document.CalculationCount(); ++c) {
        const CalculationRecord& record = document.Calculations[c];
        std::vector<Column> head =
            WithColumns({{"SerialNo", serial}, {"CalculationNo", c}}, record, kCalculationHeadFields);
        const CalculatedFloat& calculated = record.Float;
        // The float's data goes into the calculation row itself, each column written whether Known
        // is set or not.
        head.insert(head.end(), {{"FloatKnown", calculated.Known ? 1 : 0},
                                 {"AruTable", Text(calculated.AlphaRuTable)},
                                 {"FloatDiameter", calculated.FloatDiameter},
                                 {"FloatMass", calculated.FloatMass},
                                 {"FloatDensity", calculated.FloatDensity}});
        if (!InsertRow(TABLE_CALCULATIONS, head))
            return false;
        // Five values a medium: the maximum flow, then the medium's four.
        for (int m = 0; m < 2; ++m, valueId += 5) {
            const FlowData flow = MediumFlow(record, m);
            // The flow row carries ids from valueId, and the medium's row carries ids from valueId
            // + 1.
            if (!InsertRow(TABLE_FLOW_DATA, WithColumns({{"SerialNo", serial}, {"CalculationNo", c}, {"FlowNo", m}},
                                                        flow, kFlowFields, valueId)) ||
                !WriteValues(*this, serial.constData(), flow, kFlowFields, valueId) ||
                !InsertRow(TABLE_PHYSICAL_DATA,
                           WithColumns({{"SerialNo", serial}, {"CalculationNo", c}, {"SubstanceNo", m}},
                                       record.Media[m], kSubstanceFields, valueId + 1)) ||
                !WriteValues(*this, serial.constData(), record.Media[m], kSubstanceFields, valueId + 1))
                return false;
        }
        const CalculationResults& results = record.Results;
        if (!InsertRow(TABLE_RESULT_DATA, {{"SerialNo", serial},
                                           {"CalculationNo", c},
                                           {"RuppelSubstance", results.Ruppel[0]},
                                           {"RuppelReference", results.Ruppel[1]},
                                           {"AlphaMSubstance", results.AlphaM[0]},
                                           {"AlphaMReference", results.AlphaM[1]},
                                           {"ScaleType", results.ScaleType},
                                           {"ErrorCode", results.ErrorCode},
                                           {"WarningCode", results.WarningCode}}))
            return false;
        const auto point = [](const std::vector<double>& values, int k) {
            // NumData may exceed a vector's size; missing points are stored as 0.
            return k < static_cast<int>(values.size()) ? values[k] : 0.0;
        };
        // One row per data point, numbered from 0; ReadOrder sorts by this number.
        for (int k = 0; k < results.NumData; ++k) {
            if (!InsertRow(TABLE_RESULT_VALUES, {{"SerialNo", serial},
                                                 {"CalculationNo", c},
                                                 {"ResultNo", k},
                                                 {"FlowSubstance", point(results.FlowSubstance, k)},
                                                 {"FlowReference", point(results.FlowReference, k)},
                                                 {"Delta", point(results.Delta, k)},
                                                 {"AlphaSubstance", point(results.AlphaSubstance, k)},
                                                 {"AlphaReference", point(results.AlphaReference, k)},
                                                 {"MA", point(results.OutputMa, k)},
                                                 {"ErrorSubstance", results.PointError(k, 0)},
                                                 {"ErrorReference", results.PointError(k, 1)}}))
                return false;
        }
    }
    return true;
}

bool OsrProductionDb::LoadOrder(COrderDocument* document)
{
    const QString serialNo = SerialNumberOf(document);
    if (serialNo.isEmpty())
        return false;
    // Read into a copy, so a failure leaves the caller's document as it was.
    COrderDocument loaded(*document);
    loaded.Reset(false);
    if (!BeginTransaction(TransactionKind::Read))
        return false;
    const bool ok = ReadOrder(loaded, serialNo);
    // Rolled back, since nothing was written. This also ends the read snapshot, whatever ReadOrder
    // found.
    EndTransaction(false);
    if (!ok)
        return false;
    // A number column holding NULL, NaN or an infinity is no order's number, and a medium no
    // medium can be (-300 °C, a factor Z of 0) no order's medium: the order is not taken, as
    // one its file's reader refuses, and the box names the value.
    if (const UnstorableNumber refused = loaded.FindUnstorableNumber(); !refused.Field.isEmpty()) {
        OSR_WARNING("LoadOrder %s: %s holds %s, no number of an order", Bytes(serialNo).c_str(),
                    Bytes(refused.Field).c_str(), Bytes(refused.Text).c_str());
        GetNotifier().MessageBox(UnstorableNumberText(refused, true), LoadResString(IDS_ERROR), MB_OK | MB_ICONSTOP);
        return false;
    }
    *document = std::move(loaded);
    // Norm values are derived again from the loaded values, not taken from the stored NormValue
    // column alone, and user units become known for the loaded document.
    document->ComputeNormValues();
    document->RegisterUserUnits();
    return true;
}

bool OsrProductionDb::ReadOrder(COrderDocument& document, const QString& serialNo)
{
    const std::vector<ColumnValue> serialKey = {{"SerialNo", serialNo}};
    // The values table is searched by the code-page bytes of the number, while the other tables
    // are searched by the text.
    const QByteArray serial = Bytes(serialNo).c_str();
    // The header, device and security rows must exist; revisions may be missing.
    if (!ReadRows(TABLE_ORDERS, serialKey, nullptr, true,
                  [&](const QSqlQuery& row) {
                      ReadColumns(row, document.Header, kOrderHeaderFields);
                      return true;
                  }) ||
        !ReadRows(TABLE_DEVICE, serialKey, nullptr, true,
                  [&](const QSqlQuery& row) {
                      ReadColumns(row, document.Device, kDeviceSelectionFields);
                      return true;
                  }) ||
        !ReadRows(TABLE_SECURITY, serialKey, nullptr, true,
                  [&](const QSqlQuery& row) {
                      ReadColumns(row, document.Security, kSecurityOverrideFields);
                      return true;
                  }) ||
        !ReadRows(TABLE_REVISIONS, serialKey, "RevisionNo", false, [&](const QSqlQuery& row) {
            RevisionEntry revision;
            TextColumn(row, "RevisionName", revision.User);
            const QDateTime date = LoadedDate(row.value("RevisionDate"));
            // An unreadable date leaves the revision's default date.
            if (date.isValid())
                revision.Date = ToSystemTime(date);
            TextColumn(row, "RevisionVersion", revision.Version);
            document.Revisions.push_back(revision);
            return true;
        }))
        return false;

    // The stored conversion numbers tie a conversion's rows together; they need not run
    // 0, 1, 2 ...
    std::vector<int> numbers;
    if (!ReadRows(TABLE_CALCULATIONS, serialKey, "CalculationNo", false, [&](const QSqlQuery& row) {
            CalculationRecord record;
            // Each record starts from the defaults, so columns without a value keep them.
            COrderDocument::InitCalculationRecord(record);
            ReadColumns(row, record, kCalculationHeadFields);
            CalculatedFloat& calculated = record.Float;
            calculated.Known = IntColumn(row, "FloatKnown") != 0;
            // The float columns are read only when the flag was stored set.
            if (calculated.Known) {
                CopyFixedText(calculated.AlphaRuTable, std::string_view(GetStringColumn(row, "AruTable")));
                calculated.FloatDiameter = DoubleColumn(row, "FloatDiameter");
                calculated.FloatMass = DoubleColumn(row, "FloatMass");
                calculated.FloatDensity = DoubleColumn(row, "FloatDensity");
            }
            document.Calculations.push_back(std::move(record));
            // Read in CalculationNo order, so numbers[c] is the stored number of the c-th
            // calculation in the document.
            numbers.push_back(IntColumn(row, "CalculationNo"));
            return true;
        }))
        return false;

    for (std::size_t c = 0; c < numbers.size(); ++c) {
        CalculationRecord& record = document.Calculations[c];
        const std::vector<ColumnValue> calculationKey = {{"SerialNo", serialNo}, {"CalculationNo", numbers[c]}};
        // Both media of every conversion need a flow row, a medium row and all their value rows;
        // any one missing fails the load.
        for (int m = 0; m < 2; ++m) {
            FlowData& flow = record.Flows[m];
            SubstanceData& medium = record.Media[m];
            std::vector<int> flowIds;
            std::vector<int> mediumIds;
            if (!ReadRows(TABLE_FLOW_DATA, {{"SerialNo", serialNo}, {"CalculationNo", numbers[c]}, {"FlowNo", m}},
                          nullptr, true,
                          [&](const QSqlQuery& row) {
                              ReadColumns(row, flow, kFlowFields, &flowIds);
                              return true;
                          }) ||
                !ReadValues(*this, serial.constData(), flow, kFlowFields, flowIds) ||
                !ReadRows(TABLE_PHYSICAL_DATA,
                          {{"SerialNo", serialNo}, {"CalculationNo", numbers[c]}, {"SubstanceNo", m}}, nullptr, true,
                          [&](const QSqlQuery& row) {
                              ReadColumns(row, medium, kSubstanceFields, &mediumIds);
                              return true;
                          }) ||
                !ReadValues(*this, serial.constData(), medium, kSubstanceFields, mediumIds))
                return false;
        }
        CalculationResults& results = record.Results;
        if (!ReadRows(TABLE_RESULT_DATA, calculationKey, nullptr, true, [&](const QSqlQuery& row) {
                results.Ruppel[0] = DoubleColumn(row, "RuppelSubstance");
                results.Ruppel[1] = DoubleColumn(row, "RuppelReference");
                results.AlphaM[0] = DoubleColumn(row, "AlphaMSubstance");
                results.AlphaM[1] = DoubleColumn(row, "AlphaMReference");
                results.ScaleType = IntColumn(row, "ScaleType");
                results.ErrorCode = IntColumn(row, "ErrorCode");
                results.WarningCode = IntColumn(row, "WarningCode");
                return true;
            }))
            return false;
        // Points are gathered first, because the result arrays can be allocated only once their
        // count is known.
        struct Point
        {
            double Values[6];
            int Errors[2];
        };
        std::vector<Point> points;
        if (!ReadRows(TABLE_RESULT_VALUES, calculationKey, "ResultNo", false, [&](const QSqlQuery& row) {
                points.push_back({{DoubleColumn(row, "FlowSubstance"), DoubleColumn(row, "FlowReference"),
                                   DoubleColumn(row, "Delta"), DoubleColumn(row, "AlphaSubstance"),
                                   DoubleColumn(row, "AlphaReference"), DoubleColumn(row, "MA")},
                                  {IntColumn(row, "ErrorSubstance"), IntColumn(row, "ErrorReference")}});
                return true;
            }))
            return false;
        // With no point rows the result arrays stay as InitCalculationRecord made them.
        if (!points.empty()) {
            // Fails the load when the arrays cannot be sized.
            if (!results.Allocate(static_cast<int>(points.size())))
                return false;
            for (std::size_t k = 0; k < points.size(); ++k) {
                results.FlowSubstance[k] = points[k].Values[0];
                results.FlowReference[k] = points[k].Values[1];
                results.Delta[k] = points[k].Values[2];
                results.AlphaSubstance[k] = points[k].Values[3];
                results.AlphaReference[k] = points[k].Values[4];
                results.OutputMa[k] = points[k].Values[5];
                for (int medium = 0; medium < 2; ++medium)
                    results.PointErrors[medium][k] = points[k].Errors[medium];
            }
        }
    }
    // The first conversion becomes current, or -1 when the order holds none.
    document.CurrentCalculation = document.Calculations.empty() ? -1 : 0;
    return true;
}
