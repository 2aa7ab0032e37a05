#pragma once
// Statements of the read-only databases. Values always go in as bound parameters; table
// and column names that come from data or from callers never enter a statement as they
// are: they are looked up in the database's schema (or a fixed list) and quoted.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "HResult.h"

// The table as the schema spells it (names compare without case); empty when the
// database has no such table.
QString FindSchemaTable(const QSqlDatabase& database, const QString& name);
// The name quoted as an identifier for the database's driver.
QString QuoteIdentifier(const QSqlDatabase& database, const QString& name);
// The quoted table name, or empty when the schema has no such table.
QString QuotedSchemaTable(const QSqlDatabase& database, const QString& name);

// Prepares the statement on the query's database, binds the values in order and runs it
// forward-only; false on failure (the query's error tells why).
bool ExecuteBound(QSqlQuery& query, const QString& statement, const QVariantList& values);
// The provider's code of a failed statement, never a success code.
HRESULT FailureOf(const QSqlQuery& query);
