#pragma once
// Table and column names that come from data or from callers never enter a statement as
// they are: they are looked up in the database's schema (or a fixed list) and quoted.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The table as the schema spells it (names compare without case); empty when the
// database has no such table.
QString FindSchemaTable(const QSqlDatabase& database, const QString& name);
// The name quoted as an identifier for the database's driver.
QString QuoteIdentifier(const QSqlDatabase& database, const QString& name);
// The quoted table name, or empty when the schema has no such table.
QString QuotedSchemaTable(const QSqlDatabase& database, const QString& name);
