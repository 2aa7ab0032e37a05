#pragma once
// The size of a conversion's scale series: entries keep their places when it grows or
// shrinks, and copies are independent of their source.

class COrderDocument;
class CResultsValidity;
struct CalculationRecord;
struct ScaleSeriesEntry;

constexpr int kMinScaleSeries = 1;
constexpr int kMaxScaleSeries = 200;

// Each target entry initialised, then given the source's file name, variables and both
// blocks. Nothing without both arrays or for a count below 1.
void CopyScaleSeriesEntries(ScaleSeriesEntry* target, const ScaleSeriesEntry* source, int count);

// The series set to newCount entries as the series dialog confirms it: an invalid count is
// reported (false), a smaller one is asked first (false when the user declines). True when
// the dialog may close.
bool ResizeScaleSeries(CalculationRecord* conversion, int currentCount, int newCount);

// The conversion whose flows a block of an entry of the owner's series shows: the entry's
// own, for a later entry the first entry's when it names none; -1 for a scale of its own
// ("nur Skala" on block 1), conversion 0 for a second block that names none.
int ScaleBlockConversion(const COrderDocument& document, const CalculationRecord& owner, int entry, int block);

// Before the order leaves the program: every block whose SKT values do not belong to its
// conversion's run as it is now (results not current, another run, flows the run has not)
// loses its points. True when a block lost its points.
bool DropScalePointsOfOtherInputs(COrderDocument& document, const CResultsValidity& validity);

// A loaded or new order: the SKT values it holds were read against the results it came with
// (before it left, those of other runs were dropped).
void TakeScalePointsAsReadAgainstTheirResults(COrderDocument& document, const CResultsValidity& validity);
