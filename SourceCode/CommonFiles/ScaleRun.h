#pragma once
// Which run SKT values were read against, asked alike by the calibration program's pages and
// by the order file. A run is what its results are: the flows of both media at its support
// points in one unit (kg/h) and the float positions there; not the unit that spelled the
// inputs, nor the revision of a database that gave the same, nor how often a file was opened.

#include "OrderRecords.h"

// The run the record's results are; empty where no support point has a result.
ScaleRun RunOfResults(const CalculationRecord& record);
// The same run, up to the digits the order file keeps of its figures.
bool SameRun(const ScaleRun& a, const ScaleRun& b);

// A flow read against one run, in the unit of the operating flows of another, the same run.
double FlowInUnitOf(double flow, const ScaleRun& readAgainst, const ScaleRun& run);

// The block holds SKT values, of whichever run (a scale's own are none of a run).
bool HoldsSktValues(const ScaleData& block);
// The values the block keeps of the run (the latest or another), their flows in the unit of
// the run given (its FlowFactor); false where it keeps none.
bool ReadingOfRun(const ScaleData& block, const ScaleRun& run, ScaleReading* reading);
// Values just read against reading.Run take its place; the latest values, of another run,
// join the block's other runs: nothing read before is lost.
void StoreReading(ScaleData& block, ScaleReading reading);

// The conversion whose flows a block of an entry of the owner's series shows: the entry's
// own, for a later entry the first entry's when it names none; -1 for a scale of its own
// ("nur Skala" on block 1), conversion 0 for a second block that names none.
int ScaleBlockConversion(const COrderDocument& document, const CalculationRecord& owner, int entry, int block);
