#pragma once
// Orders for the production database tests, shared by the tests and the writer process.

#include <string>

#include "OrderComparison.h"
#include "OrderDocument.h"
#include "SampleOrder.h"

// The first difference between two orders in what the production database stores, or an
// empty text when they agree.
inline std::string StoredOrderDifference(const COrderDocument& expected, const COrderDocument& actual)
{
    return OrderDifference(expected, actual, OrderStore::ProductionDatabase);
}

// The orders the writer process saves: each variant has its own size.
inline COrderDocument MakeWriterOrder(const char* serialNo, int variant)
{
    return MakeSampleOrder(serialNo, variant, 2 + variant % 3, 30 + 10 * (variant % 4), 1 + variant % 2);
}
