#pragma once
// The size of a conversion's scale series: entries keep their places when it grows or
// shrinks, and copies are independent of their source.

#include "ScaleRun.h"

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

// A loaded or new order: the SKT values it holds beside its blocks' flows without a run (the
// earlier layout) were read against the results it came with where those are current, else
// against no run known; those of a scale of its own are its own pairs.
void TakeScalePointsAsReadAgainstTheirResults(COrderDocument& document, const CResultsValidity& validity);
