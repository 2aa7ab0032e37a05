#pragma once
// Orders for the production database tests, shared by the tests and the writer process.

#include <string>

#include "OrderComparison.h"
#include "OrderDocument.h"

// A full order: every stored field set, values already at six decimal places, texts with
// apostrophes and Windows-1252 bytes. variant changes every value; conversions and points
// set the sizes. Value 0 or below of UnitIndex marks user units in the first conversion.
COrderDocument MakeTestOrder(const char* serialNo, int variant, int conversions, int points, int revisions = 2);

// The first difference between two orders in what the production database stores, or an
// empty text when they agree.
inline std::string StoredOrderDifference(const COrderDocument& expected, const COrderDocument& actual)
{
    return OrderDifference(expected, actual, OrderStore::ProductionDatabase);
}

// The orders the writer process saves: each variant has its own size.
COrderDocument MakeWriterOrder(const char* serialNo, int variant);
