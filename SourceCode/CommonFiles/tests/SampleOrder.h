#pragma once
// The one sample order of the tests of every module, also built by the production
// database's writer process (no test framework there).

#include "OrderDocument.h"

// Every field set that a store keeps, values of six decimal places at most,
// texts with apostrophes, quotes, XML's special characters and Windows-1252 bytes, user-defined
// units in the first conversion's operating medium, and two scale series and the codes of
// the results (which only the order file keeps) in each conversion. variant changes every
// value; conversions, points and revisions set the sizes.
COrderDocument MakeSampleOrder(const char* serialNo = "6001-2", int variant = 1, int conversions = 2, int points = 3,
                               int revisions = 2);
