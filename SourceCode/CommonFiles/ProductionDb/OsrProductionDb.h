#pragma once
// The production database: a shared store of orders keyed by the device's serial number, in
// ten tables of any database a data link file names (SQLite or PostgreSQL). The object owns
// the connection, carries the schema, checks and creates the tables, and saves, loads and
// deletes one order.
//
// Every save, delete, load and table creation is one transaction: a failure leaves the
// database as it was, and a failed load leaves the caller's document as it was. Saves of the
// same database are serialised, so two workstations saving one serial number at once leave
// one whole order. Each of them first asks whether the connection still reaches the database
// the data link file names now (CDatabaseOrigin, the rule the core follows): after a server
// restart, or with another file or database named, it opens the database anew and checks its
// tables; when that fails, so does the call, and the next one tries again.

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DatabaseConnection.h"
#include "DatabaseOrigin.h"
#include "HResult.h"
#include "ProductionTableDef.h"

class COrderDocument;
struct PhysicalValue;

class OsrProductionDb
{
public:
    OsrProductionDb();
    virtual ~OsrProductionDb();
    OsrProductionDb(const OsrProductionDb&) = delete;
    OsrProductionDb& operator=(const OsrProductionDb&) = delete;

    // Connects to the database the data link file names. A failure leaves the object closed
    // and returns the failure code.
    HRESULT Open(const QString& dataLinkPath);
    // Harmless on an object that is not open; no later call opens it again.
    void Close();
    bool IsOpen() const;

    // True when every table of the schema exists with the defined columns, in order. Columns
    // added to the schema later are added to a database made without them; where the
    // database's user may not alter its tables, the database is used without them (their
    // values then not kept, as in orders stored before), and the trace log says so.
    bool CheckStructure();
    // Creates the ten tables: all of them or, on a failure, none.
    bool CreateTables();

    // Replaces the stored order of the document's serial number.
    bool SaveOrder(const COrderDocument* document);
    // Reads the stored order of the document's serial number into the document; on failure
    // the document is unchanged.
    bool LoadOrder(COrderDocument* document);
    // Removes every row of the document's serial number.
    bool DeleteOrder(const COrderDocument* document);

    bool SetPhysicalValue(const char* serialNo, int valueId, const PhysicalValue& value);
    bool GetPhysicalValue(const char* serialNo, int valueId, PhysicalValue* value);
    // The named column of the rowset's current row as Windows-1252 text without trailing
    // blanks; empty when the rowset has no such column.
    static std::string GetStringColumn(const QSqlQuery& rowset, const char* columnName);

    const std::vector<ProductionTableDef>& Schema() const { return m_schema; }
    // How many characters of the order's remarks the database keeps; the rest is cut.
    int StoredRemarksWidth() const;

private:
    // The open connection (invalid when closed).
    QSqlDatabase Database() const;
    // A column value for an insert or a key.
    using ColumnValue = std::pair<const char*, QVariant>;
    using RowReader = std::function<bool(const QSqlQuery&)>;
    // Read: one consistent snapshot; Write: saves and deletes, one after the other; Schema:
    // table definitions.
    enum class TransactionKind { Read, Write, Schema };

    // Opens the connection of the data link file named at Open.
    HRESULT OpenDataLink();
    // The connection as the data link names the database now, opened anew when it no longer
    // reaches it; false when it cannot be had.
    bool ReachTheNamedDatabase();
    bool BeginTransaction(TransactionKind kind);
    bool EndTransaction(bool commit);
    bool Execute(QSqlQuery& query, const QString& statement, const std::vector<QVariant>& values = {});
    bool InsertRow(int table, const std::vector<ColumnValue>& values);
    // Calls reader for each row of the table whose key columns hold the given values, in the
    // order of orderBy (a column name or nothing). With expectRow, no row is a failure.
    bool ReadRows(int table, const std::vector<ColumnValue>& keys, const char* orderBy, bool expectRow,
                  const RowReader& reader);
    bool DeleteRows(const QString& serialNo);
    // Whether a column added to the schema later is missing from the database opened.
    bool IsAbsent(const ProductionTableDef& table, const QString& column) const;
    bool WriteOrder(const COrderDocument& document);
    bool ReadOrder(COrderDocument& document, const QString& serialNo);

    CDatabaseConnection m_connection;
    // The data link file of the last Open; empty when closed.
    QString m_dataLinkPath;
    CDatabaseOrigin m_origin;
    std::vector<ProductionTableDef> m_schema;
    // "table.column" of the added columns the database opened lacks.
    QSet<QString> m_absentColumns;
    // Whether the user was told that columns are missing.
    bool m_toldAbsentColumns = false;
};

extern OsrProductionDb g_productionDb;
