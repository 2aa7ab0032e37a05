#pragma once
// The arithmetic of an alpha-Ru table: the pair of Ruppel columns around a Ruppel number,
// alpha at a float position Delta, and Delta at an alpha. Each sets the row error code the
// core reports and leaves it alone on success. The device's own Ruppel limits are the
// core's business, not the table's.

#include <cstdint>

#include "CoreTables.h"

namespace CoreArithmetic {

// An alpha-Ru table with the counts it can really be read with.
struct AruTableView
{
    const AruTableRecord* table = nullptr;
    int rows = 0;
    int columns = 0;

    double At(int row, int column) const { return table->Rows[row][column]; }
    double Delta(int row) const { return At(row, 0); }
    double HeaderRu(int column) const { return At(0, column); }
};

AruTableView ViewOf(const AruTableRecord& table);

// A table and its pair of Ruppel columns for one Ruppel number: (i, i) when Ru equals
// column i's header value or i is the first column, else (i - 1, i).
struct AruColumns
{
    AruTableView view;
    int first = 0;
    int second = 0;
};

// The columns around ruppel. False with the error code when the table has no Ruppel
// column (9), Ru lies below the first header (7, unless overrideRuTableMin; the first
// column is then used) or above the last (8), or the table has no data row (12).
bool FindAruColumns(const AruTableRecord& table, double ruppel, bool overrideRuTableMin, AruColumns& columns,
                    std::int32_t& errorCode);
// The same on a view made beforehand.
bool FindAruColumns(const AruTableView& view, double ruppel, bool overrideRuTableMin, AruColumns& columns,
                    std::int32_t& errorCode);

// Alpha at delta: between the rows around delta, then between the two columns at ruppel.
// 0 with the error code when delta lies below the first row (10), above the last (11), or
// falls between no rows (12).
double AlphaAtDelta(const AruColumns& columns, double delta, double ruppel, std::int32_t& errorCode);

// Delta at alpha: the first row whose alpha at ruppel reaches it, interpolated with the
// row before. 0 with the error code when no row reaches alpha (15) or only the first row
// does without equalling it (14). A column that does not rise gives the first row that
// reaches alpha.
double DeltaAtAlpha(const AruColumns& columns, double alpha, double ruppel, std::int32_t& errorCode);

} // namespace CoreArithmetic
