/*
 * Reads an alpha-Ru table stored as rows of doubles, where row 0 holds the Ruppel header values
 * and column 0 holds Delta. ViewOf trims the counts to what every row really holds. FindAruColumns
 * checks the bounds and picks the pair of columns for a Ruppel number once. AlphaAtDelta and
 * DeltaAtAlpha then interpolate on that pair: first along the Delta rows, then across the two
 * Ruppel columns.
 */
#include "AlphaRuArithmetic.h"

#include <algorithm>

#include "CalculationResult.h"
#include "CoreRounding.h"

namespace CoreArithmetic {

namespace {

// The pair of Ruppel columns around Ru; false when no column reaches Ru.
bool FindRuColumns(const AruTableView& view, double ruppel, int& first, int& second)
{
    // Column 0 is Delta, so the scan starts at column 1. Example: headers 10, 20, 30 in columns 1
    // to 3; Ru 25 gives (2, 3), Ru 20 gives (2, 2), and Ru 5 gives (1, 1).
    for (int i = 1; i < view.columns; ++i) {
        const double header = view.HeaderRu(i);
        if (header >= ruppel) {
            second = i;
            first = (header == ruppel || i == 1) ? i : i - 1;
            return true;
        }
    }
    return false;
}

// Alpha of one row at Ru, between the pair of columns.
double AlphaAtRu(const AruColumns& columns, int row, double ruppel)
{
    const AruTableView& view = columns.view;
    const double a0 = view.At(row, columns.first);
    // A single column or two equal values return a0 as it stands, with no interpolation.
    if (columns.first == columns.second)
        return a0;
    const double a1 = view.At(row, columns.second);
    if (a0 == a1)
        return a0;
    return Interpolate(ruppel, view.HeaderRu(columns.first), view.HeaderRu(columns.second), a0, a1);
}

} // namespace

AruTableView ViewOf(const AruTableRecord& table)
{
    AruTableView view;
    view.table = &table;
    // Both counts take the smaller of the stated count and the stored data. Example: ColumnCount 5
    // with one row of 4 values gives 4 columns, so At never reads past a row.
    view.rows = std::min<int>(table.RowCount, static_cast<int>(table.Rows.size()));
    view.columns = table.ColumnCount;
    for (int row = 0; row < view.rows; ++row)
        view.columns = std::min<int>(view.columns, static_cast<int>(table.Rows[row].size()));
    return view;
}

bool FindAruColumns(const AruTableRecord& table, double ruppel, bool overrideRuTableMin, AruColumns& columns,
                    std::int32_t& errorCode)
{
    return FindAruColumns(ViewOf(table), ruppel, overrideRuTableMin, columns, errorCode);
}

bool FindAruColumns(const AruTableView& tableView, double ruppel, bool overrideRuTableMin, AruColumns& columns,
                    std::int32_t& errorCode)
{
    // The view is kept in columns, so the later calls read the table through columns.view.
    const AruTableView& view = columns.view = tableView;
    // Checked before the header row and the data rows are read.
    if (view.columns < 2) {
        errorCode = RuOutOfTable;
        return false;
    }
    // With the override, Ru below the first header passes, and FindRuColumns then gives (1, 1).
    if (ruppel < view.HeaderRu(1) && !overrideRuTableMin) {
        errorCode = RuMinOutOfTable;
        return false;
    }
    if (ruppel > view.HeaderRu(view.columns - 1)) {
        errorCode = RuMaxOutOfTable;
        return false;
    }
    if (!FindRuColumns(view, ruppel, columns.first, columns.second)) {
        errorCode = RuOutOfTable;
        return false;
    }
    // Row 0 is the header row, so at least one data row needs rows >= 2.
    if (view.rows < 2) {
        errorCode = DeltaOutOfTable;
        return false;
    }
    return true;
}

double AlphaAtDelta(const AruColumns& columns, double delta, double ruppel, std::int32_t& errorCode)
{
    const AruTableView& view = columns.view;
    if (delta < view.Delta(1)) {
        errorCode = DeltaMinOutOfTable;
        return 0.0;
    }
    if (delta > view.Delta(view.rows - 1)) {
        errorCode = DeltaMaxOutOfTable;
        return 0.0;
    }

    // Stops at the first data row whose Delta reaches delta. Example: Deltas 2, 4, 6 in rows 1 to
    // 3 and delta 5 give row 3, interpolated between rows 2 and 3.
    int row = 1;
    while (row < view.rows && !(view.Delta(row) >= delta))
        ++row;
    if (row >= view.rows || (row == 1 && view.Delta(row) != delta)) {
        errorCode = DeltaOutOfTable;
        return 0.0;
    }
    const bool exactRow = view.Delta(row) == delta;

    auto alphaInColumn = [&](int column) {
        if (exactRow)
            return view.At(row, column);
        return Interpolate(delta, view.Delta(row - 1), view.Delta(row), view.At(row - 1, column), view.At(row, column));
    };
    // Rows are interpolated in each column first; only then are the two columns interpolated at
    // Ruppel.
    const double alpha0 = alphaInColumn(columns.first);
    if (columns.first == columns.second)
        return alpha0;
    const double alpha1 = alphaInColumn(columns.second);
    if (alpha0 == alpha1)
        return alpha0;
    return Interpolate(ruppel, view.HeaderRu(columns.first), view.HeaderRu(columns.second), alpha0, alpha1);
}

double DeltaAtAlpha(const AruColumns& columns, double alpha, double ruppel, std::int32_t& errorCode)
{
    const AruTableView& view = columns.view;
    int row = 1;
    double alphaHere = 0.0;
    for (; row < view.rows; ++row) {
        alphaHere = AlphaAtRu(columns, row, ruppel);
        if (alphaHere >= alpha)
            break;
    }
    // No row's alpha at Ru reaches alpha.
    if (row >= view.rows) {
        errorCode = AlphaMaxOutOfTable;
        return 0.0;
    }
    // An exact match gives that row's Delta, even on row 1.
    if (alphaHere == alpha)
        return view.Delta(row);
    if (row == 1) {
        errorCode = AlphaMinOutOfTable;
        return 0.0;
    }
    const double alphaBefore = AlphaAtRu(columns, row - 1, ruppel);
    // Delta is interpolated inversely, from alpha between the row before and this row.
    return Interpolate(alpha, alphaBefore, alphaHere, view.Delta(row - 1), view.Delta(row));
}

} // namespace CoreArithmetic
