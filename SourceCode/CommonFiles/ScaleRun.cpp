/*
 * Decides whether stored SKT readings belong to a calculation run, and keeps the readings of
 * several runs for each scale block. RunOfResults turns a record's results into triples per
 * support point that has a result: operating mass flow, reference mass flow and position. SameRun
 * compares two such lists figure by figure, within a tolerance. ReadingOfRun and StoreReading use
 * SameRun to find or replace a reading among a block's latest values (SktRun, Q, Skt) and its
 * OtherRuns. FlowInUnitOf rescales the flows read against one run into the flow unit of another.
 * ScaleBlockConversion picks the conversion a block shows.
 */
#include "ScaleRun.h"

#include <algorithm>
#include <cmath>

#include "FixedText.h"
#include "MediumNormValues.h"
#include "OrderDocument.h"
#include "ReferenceFlow.h"

namespace {

// The order file keeps six decimals of a flow in its unit and of a position: far below what
// a change of the inputs moves, far above what a unit conversion rounds.
constexpr double kRelativeTolerance = 1e-5;
constexpr double kAbsoluteTolerance = 1e-3;

// Absolute plus relative tolerance. For 1000 and 1000.01 the bound is 0.001 + 1e-5 * 1000.01 ≈
// 0.011, so the two match. For 0 and 0.002 only the absolute 0.001 applies, so they differ.
bool SameFigure(double a, double b)
{
    return std::fabs(a - b) <= kAbsoluteTolerance + kRelativeTolerance * std::max(std::fabs(a), std::fabs(b));
}

// kg/h of one unit of the medium's flow.
double MassFlowFactor(const CalculationRecord& record, int medium)
{
    // Works on copies of the medium and its flow. A maximum flow of exactly 1 in the flow's own
    // unit, with no offset, is put through the norm-value computation, so the norm value that
    // comes out is the kg/h of one unit. A non-finite result gives 0, and FlowInUnitOf ignores a
    // factor of 0.
    SubstanceData substance = record.Media[medium];
    FlowData flow = MediumFlow(record, medium);
    // A flow has no zero offset.
    flow.MaxFlow.Value = 1.0;
    flow.MaxFlow.ConversionOffset = 0.0;
    ComputeMediumNormValues(substance, flow);
    return std::isfinite(flow.MaxFlow.NormValue) ? flow.MaxFlow.NormValue : 0.0;
}

double At(const std::vector<double>& values, int point)
{
    // A result vector shorter than NumData reads as 0 past its end instead of being indexed out of
    // range.
    return point < static_cast<int>(values.size()) ? values[std::size_t(point)] : 0.0;
}

} // namespace

// Points without a result are skipped, so Points holds three figures for each support point that
// has a result. When no point has one, a default ScaleRun comes back instead of one carrying only
// a revision and a factor.
ScaleRun RunOfResults(const CalculationRecord& record)
{
    ScaleRun run;
    const CalculationResults& results = record.Results;
    const double operating = MassFlowFactor(record, 0);
    const double reference = MassFlowFactor(record, 1);
    for (int point = 0; point < results.NumData; ++point) {
        if (!results.HasResult(point))
            continue;
        // Both flows are multiplied into kg/h. The same run entered in another flow unit therefore
        // gives equal figures.
        run.Points.push_back(At(results.FlowSubstance, point) * operating);
        run.Points.push_back(At(results.FlowReference, point) * reference);
        run.Points.push_back(At(results.Delta, point));
    }
    if (run.Points.empty())
        return ScaleRun{};
    run.Revision = std::string(FixedTextBytes(record.DbVersion));
    // FlowFactor keeps the operating kg/h per unit, so FlowInUnitOf can later convert flows read
    // in this run's unit.
    run.FlowFactor = operating;
    return run;
}

bool SameRun(const ScaleRun& a, const ScaleRun& b)
{
    // The revision is not compared: an update that leaves every flow and position as it was
    // leaves the device as it was.
    if (a.Empty() || b.Empty() || a.Points.size() != b.Points.size())
        return false;
    for (std::size_t i = 0; i < a.Points.size(); ++i)
        if (!SameFigure(a.Points[i], b.Points[i]))
            return false;
    return true;
}

double FlowInUnitOf(double flow, const ScaleRun& readAgainst, const ScaleRun& run)
{
    // Read at the same flows, perhaps spelled in another unit then.
    if (readAgainst.FlowFactor > 0.0 && run.FlowFactor > 0.0 && readAgainst.FlowFactor != run.FlowFactor)
        return flow * readAgainst.FlowFactor / run.FlowFactor;
    return flow;
}

bool HoldsSktValues(const ScaleData& block)
{
    return !block.Skt.empty() || std::any_of(block.OtherRuns.begin(), block.OtherRuns.end(),
                                             [](const ScaleReading& reading) { return !reading.Skt.empty(); });
}

bool ReadingOfRun(const ScaleData& block, const ScaleRun& run, ScaleReading* reading)
{
    // The latest values are tried first, then OtherRuns in order, and the first match is taken.
    // found may point at the local copy latest, which lives until the end of the function.
    const ScaleReading* found = nullptr;
    ScaleReading latest{block.SktRun, block.Q, block.Skt};
    if (SameRun(block.SktRun, run)) {
        found = &latest;
    } else {
        const auto other = std::find_if(block.OtherRuns.begin(), block.OtherRuns.end(),
                                        [&run](const ScaleReading& kept) { return SameRun(kept.Run, run); });
        if (other != block.OtherRuns.end())
            found = &*other;
    }
    if (!found)
        return false;
    *reading = *found;
    // The copy's flows are converted into the unit of the run asked for, and its Run is replaced
    // by that run. The caller therefore gets that run's revision and factor, not the stored ones.
    for (double& flow : reading->Q)
        flow = FlowInUnitOf(flow, found->Run, run);
    reading->Run = run;
    return true;
}

void StoreReading(ScaleData& block, ScaleReading reading)
{
    auto& others = block.OtherRuns;
    // Any kept reading of the same run is removed first, so no run appears twice in OtherRuns. A
    // reading with an empty run removes nothing.
    if (!reading.Run.Empty())
        others.erase(std::remove_if(others.begin(), others.end(),
                                    [&reading](const ScaleReading& kept) { return SameRun(kept.Run, reading.Run); }),
                     others.end());
    // Latest values of a different run move into OtherRuns. Latest values of the same run are
    // simply overwritten. Example: with run A latest, storing run B moves A into OtherRuns and
    // makes B latest. Storing A again then removes the kept A and moves B into OtherRuns.
    if (!block.Skt.empty() && !SameRun(block.SktRun, reading.Run))
        others.push_back({std::move(block.SktRun), std::move(block.Q), std::move(block.Skt)});
    block.SktRun = std::move(reading.Run);
    block.Q = std::move(reading.Q);
    block.Skt = std::move(reading.Skt);
}

int ScaleBlockConversion(const COrderDocument& document, const CalculationRecord& owner, int entry, int block)
{
    // Only block indices 0 and 1 and entries inside the owner's series are valid; anything else
    // gives -1.
    if (entry < 0 || entry >= owner.ScaleCount() || block < 0 || block > 1)
        return -1;
    const auto named = [&](int index) {
        const int conversion = owner.Scales[std::size_t(index)].Data[block].Calculation;
        // A stored conversion index outside the document's range counts as naming none.
        return conversion >= 0 && conversion < document.CalculationCount() ? conversion : -1;
    };
    int conversion = named(entry);
    // A later entry that names none falls back to entry 0's conversion. At index 1 a conversion
    // still unresolved becomes 0; at index 0 it stays -1.
    if (conversion < 0 && entry > 0)
        conversion = named(0);
    if (block == 1 && conversion < 0)
        return 0;
    return conversion;
}
