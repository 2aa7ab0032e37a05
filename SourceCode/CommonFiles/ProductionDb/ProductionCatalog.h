#pragma once
// Reads the columns of one table from the database engine's own catalogue and reports them
// with the type codes and widths the structure check compares.

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <vector>

#include "HResult.h"

struct CatalogColumn
{
    QString Name;
    std::uint16_t DbType = 0;
    // Characters a text column holds; UNLIMITED_WIDTH for text without a limit.
    std::uint32_t Width = 0;
};

constexpr std::uint32_t UNLIMITED_WIDTH = 0xFFFFFFFFu;

// S_OK with the columns in table order; DB_E_NOTABLE when there is no such table; another
// failure code when the catalogue cannot be read.
HRESULT ReadTableColumns(const QSqlDatabase& db, const QString& table, std::vector<CatalogColumn>& columns);

// Type code and width of a declared column type, as SQLite (isPostgres false) or
// PostgreSQL's information_schema (true) names it; code 0 for a type the check does not know.
CatalogColumn ClassifyColumnType(const QString& typeText, bool isPostgres);
