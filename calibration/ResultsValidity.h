#pragma once
// Which stored results belong to the inputs beside them. Results count as current when they
// came with the order (loaded, read or new) or from a complete run here, and only while
// neither the conversion's inputs nor the results themselves changed since; results of other
// inputs (a maximum flow changed after the run, another device) are then shown as none instead
// of as the answer to what the pages show now. Results of another state of the device database
// than the one installed now are no results of other inputs: they keep their revision and the
// float data they were calculated with, in this session as after reopening the order.

#include <string>
#include <vector>

#include "OrderRecords.h"

class COrderDocument;

class CResultsValidity
{
public:
    // The inputs a run of the conversion reads, as numbers: what the core is given for both
    // media (the standardised values, references, device and Ru options), the maximum flow in
    // the user's unit and the device. Nothing else: a value the run does not read (a name, the
    // reference medium's maximum flow in its unit) leaves the results as they are.
    static std::vector<double> Inputs(const COrderDocument& document, int conversion);
    // The inputs and the results the conversion holds, as numbers.
    static std::vector<double> Fingerprint(const COrderDocument& document, int conversion);
    // Equal up to the digits the order file keeps of a value.
    static bool Same(const std::vector<double>& a, const std::vector<double>& b);

    // A loaded or new order: the results of every conversion as they stand; manual points
    // that came without a calculation are no results.
    void Reset(const COrderDocument& document);
    // The conversion's results come from a complete run on its inputs as they are now.
    void Confirm(const COrderDocument& document, int conversion);
    // The conversion has results, and they belong to its inputs as they are now.
    bool IsCurrent(const COrderDocument& document, int conversion) const;
    // Before the order leaves the program (file, print, database, another program): every
    // conversion whose results belong to other inputs than its own loses them and goes as
    // not calculated, as a new conversion does (no points, Ruppel and Alpha/M 0, no codes);
    // but manual points keep their typed flows, to be calculated. Its choice of series
    // stays, the float data of the lost results go. True when a conversion lost its results.
    bool DropResultsOfOtherInputs(COrderDocument& document) const;

    // The run SKT values read now at the conversion's support points are read against: what
    // its results are (ScaleRun.h), while they are current; empty otherwise.
    ScaleRun Run(const COrderDocument& document, int conversion) const;
    // The one answer which SKT values of a scale block belong to the conversion's run as it is
    // now: its results are current, the block keeps values read against that run (its latest
    // or another), and every one of them was read at one of its support points with a result.
    // Their flows come in the conversion's unit now. False where the block keeps none of it.
    bool SktValuesOfRun(const COrderDocument& document, int conversion, const ScaleData& block,
                        ScaleReading* reading) const;

private:
    // The fingerprints of the results confirmed.
    std::vector<std::vector<double>> m_confirmed;
};
