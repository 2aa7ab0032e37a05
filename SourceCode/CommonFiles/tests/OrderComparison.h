#pragma once
// Compares two orders field by field in what one store keeps of them; shared by the order
// file, document and production database tests and by the production database's writer
// process (no test framework there).

#include <string>

#include "OrderDocument.h"

enum class OrderStore {
    // Everything but the user, the access level and the user-unit link.
    Memory,
    // No PressureDrop and no FlowSubstanceCorrected and FlowReferenceUncorrected.
    OrderFile,
    // Neither of those arrays and no scale series.
    ProductionDatabase,
};

// The first difference, or an empty text when the orders agree. Doubles compare exactly (NaN
// equals NaN); what the store does not keep must read back as zero or empty in actual.
std::string OrderDifference(const COrderDocument& expected, const COrderDocument& actual, OrderStore store);
