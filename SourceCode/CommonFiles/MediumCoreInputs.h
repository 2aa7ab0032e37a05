#pragma once
// How a medium's substance and flow data become the core's input variables: one mapping for
// the calibration run and the selection run, which each add their own inputs around it.

#include <vector>

#include "OrderRecords.h"
#include "Variant.h"

struct CoreInput
{
    const char* name;
    Variant value;
};

// In the order the core is given them. The compressibility factor ("kappa") is among them
// only with withCompressibility.
std::vector<CoreInput> MediumCoreInputs(const SubstanceData& medium, const FlowData& flow, bool withCompressibility);
