#pragma once
// Statements on the databases a data link names, one way for every module. Values always go
// in as bound parameters. A table or column name that comes from data or from a caller never
// enters a statement as it stands: it is looked up in the schema (or checked against a fixed
// list) and quoted by QuoteIdentifier.
//
// Statements are written the way SQLite reads them. On PostgreSQL, TranslateStatement
// (SqlText.h) turns the forms that only SQLite and Jet read into the server's own
// ([bracketed] names, "WHERE 1", LIKE that ignores case); every statement of these helpers
// passes through it. ODBC statements go to the driver unchanged.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>

#include "HResult.h"
#include "SqlText.h"

class QSqlDriver;

SqlEngine EngineOf(const QSqlDriver* driver);
SqlEngine EngineOf(const QSqlDatabase& database);

// QuoteIdentifier (SqlText.h) for the database's engine, with the quote characters an ODBC
// connection's driver names.
QString QuoteIdentifier(const QSqlDatabase& database, const QString& name);

// The table (or view) as the schema spells it: names compare without case, an exact match
// wins. Empty when the database has no such table.
QString FindSchemaTable(const QSqlDatabase& database, const QString& name);
// The column of a table (as the schema spells the table) the same way.
QString FindSchemaColumn(const QSqlDatabase& database, const QString& table, const QString& name);
// The quoted schema spelling of the table, or empty when there is none.
QString QuotedSchemaTable(const QSqlDatabase& database, const QString& name);
// The same for a table that holds its rows, never a view: a view in a crafted database file
// may compute rows without end.
QString FindStoredTable(const QSqlDatabase& database, const QString& name);
QString QuotedStoredTable(const QSqlDatabase& database, const QString& name);
// The quoted schema spelling of a column of a table (as the schema spells the table).
QString QuotedSchemaColumn(const QSqlDatabase& database, const QString& table, const QString& name);

// Prepares the translated statement on the query's database, forward-only where the engine
// can read other statements meanwhile (not on PostgreSQL).
bool PrepareStatement(QSqlQuery& query, const QString& statement);
// Prepares the statement as above, binds the values in order and runs it; a statement
// without values runs directly (PostgreSQL prepares no table definitions or transaction
// control). false on failure (the query's error tells why).
bool ExecuteBound(QSqlQuery& query, const QString& statement, const QVariantList& values = {});
// Runs a prepared statement with the values bound to it. Every call of these helpers on a
// server is bounded on our side (CSqlCallBound).
bool ExecutePrepared(QSqlQuery& query);
// The statement that starts a transaction whose reads all see one state of the database:
// "BEGIN" on SQLite, a repeatable read on PostgreSQL; empty for other engines, where the
// driver's own transaction (QSqlDatabase::transaction) serves.
QString ReadSnapshotStatement(const QSqlDatabase& database);
// Starts such a transaction; false when it could not be started.
bool BeginReadSnapshot(const QSqlDatabase& database);
// Ends it; nothing read in it was written.
void EndReadSnapshot(const QSqlDatabase& database);
// The provider's code of a failed statement, never a success code.
HRESULT FailureOf(const QSqlQuery& query);

// The first row of a statement with bound values; nullopt when it fails or gives no row.
std::optional<QSqlRecord> FirstRow(const QSqlDatabase& database, const QString& statement,
                                   const QVariantList& values = {});
// Its first column as an integer, -1 when there is no row.
std::int32_t FirstInteger(const QSqlDatabase& database, const QString& statement, const QVariantList& values = {});
// Its first column as text, empty when there is no row.
QString FirstText(const QSqlDatabase& database, const QString& statement, const QVariantList& values = {});

// Column readers of the current row; NULL reads as 0 or empty.
std::int32_t ColumnInt(const QSqlQuery& row, int column);
double ColumnDouble(const QSqlQuery& row, int column);
// Boolean columns sign-extended, as a 16-bit boolean true (-1) or 0.
std::int32_t ColumnBoolean(const QSqlQuery& row, int column);
// The text cut to width characters.
QString ColumnText(const QSqlQuery& row, int column, int width);

// Runs the statements of a script file written for sqlite3 (UTF-8) one after the other,
// translated for the engine (TranslateScriptStatement); stops at the first failure, whose
// statement and error text go to failure.
HRESULT RunSqlScript(const QSqlDatabase& database, const QString& path, QString* failure = nullptr);
// Loads scripts written for sqlite3 with RunSqlScript. On PostgreSQL with a schema, the tables
// go into that schema (made when missing) and the database's search path gains it, so that
// later connections find them by their plain names: the device and substance databases,
// which one data link reaches, can share a database that way (each has a language table).
HRESULT LoadSqlScripts(const QSqlDatabase& database, const QString& schema, const QStringList& scripts,
                       QString* failure = nullptr);
