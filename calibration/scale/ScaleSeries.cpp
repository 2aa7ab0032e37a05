/*
 * Sizes a conversion's scale series and moves SKT readings stored in the earlier layout into their
 * places. ResizeScaleSeries checks the count, confirms a shrink, copies the kept prefix through
 * CopyScaleSeriesEntries into a new vector, frees the old array and initialises the added tail.
 * TakeScalePointsAsReadAgainstTheirResults visits both blocks of every entry of every conversion.
 * Loose Q/SKT lists that have no run become a scale's own pair, are tied to the current run, or go
 * first in OtherRuns.
 */
#include "ScaleSeries.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "CalibrationStringIds.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "OrderRecords.h"
#include "ResourceStrings.h"
#include "ResultsValidity.h"
#include "ScaleEditor.h"

void CopyScaleSeriesEntries(ScaleSeriesEntry* target, const ScaleSeriesEntry* source, int count)
{
    if (!target || !source || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        // Q and Skt below are appended with insert, not assigned, so whatever Init leaves in them
        // stays in front of the copied values.
        ScaleSeriesEntry::Init(&target[i]);
        std::copy(std::begin(source[i].ScaleDefinitionFile), std::end(source[i].ScaleDefinitionFile),
                  target[i].ScaleDefinitionFile);
        target[i].Variables = source[i].Variables;
        target[i].OwnVariables = source[i].OwnVariables;
        target[i].Year = source[i].Year;
        for (int b = 0; b < 2; ++b) {
            target[i].Data[b].Calculation = source[i].Data[b].Calculation;
            target[i].Data[b].Subdivisions = source[i].Data[b].Subdivisions;
            target[i].Data[b].Q.insert(target[i].Data[b].Q.end(), source[i].Data[b].Q.begin(),
                                       source[i].Data[b].Q.end());
            target[i].Data[b].Skt.insert(target[i].Data[b].Skt.end(), source[i].Data[b].Skt.begin(),
                                         source[i].Data[b].Skt.end());
            target[i].Data[b].SktRun = source[i].Data[b].SktRun;
            target[i].Data[b].OtherRuns = source[i].Data[b].OtherRuns;
            target[i].Data[b].Own = source[i].Data[b].Own;
        }
    }
}

bool ResizeScaleSeries(CalculationRecord* conversion, int currentCount, int newCount)
{
    // The count is checked first, even without a conversion, so a bad count such as 0 or 201 is
    // always reported.
    if (newCount < kMinScaleSeries || newCount > kMaxScaleSeries) {
        GetNotifier().MessageBox(
            LoadResFilled(IDS_INVALID_COUNT, {QString::number(kMinScaleSeries), QString::number(kMaxScaleSeries)}),
            MessageCaption(IDS_PRODUCT, IDS_WARNING), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!conversion || newCount == currentCount)
        return true;
    if (newCount < currentCount &&
        GetNotifier().MessageBox(LoadResFilled(IDS_DROP_SCALES, {QString::number(currentCount - newCount)}),
                                 MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    std::vector<ScaleSeriesEntry> resized(static_cast<std::size_t>(newCount));
    // Also bounded by the entries Scales really holds. For example newCount 4, currentCount 6 and
    // ScaleCount 3 keep 3 entries.
    const int kept = std::min({newCount, currentCount, conversion->ScaleCount()});
    CopyScaleSeriesEntries(resized.data(), conversion->Scales.data(), kept);
    ScaleSeriesEntry::FreeArray(&conversion->Scales);
    // Entries from kept on are initialised, so growing from 3 to 5 initialises entries 3 and 4.
    for (int i = kept; i < newCount; ++i)
        ScaleSeriesEntry::Init(&resized[std::size_t(i)]);
    conversion->Scales = std::move(resized);
    return true;
}

void TakeScalePointsAsReadAgainstTheirResults(COrderDocument& document, const CResultsValidity& validity)
{
    for (CalculationRecord& owner : document.Calculations) {
        for (int entry = 0; entry < owner.ScaleCount(); ++entry) {
            const bool ownScale = ScaleBlockConversion(document, owner, entry, 0) < 0;
            for (int block = 0; block < 2; ++block) {
                ScaleData& data = owner.Scales[std::size_t(entry)].Data[block];
                // A block already processed has either no loose Skt or a run already, so a second
                // pass changes nothing.
                if (data.Skt.empty() || !data.SktRun.Empty())
                    continue;
                // A scale of its own has typed flows, none of a conversion.
                if (ownScale && data.Own.Skt.empty()) {
                    // An own scale whose own pair is already set keeps that pair; its loose values
                    // go to OtherRuns through the else branch.
                    data.Own = {{}, data.Q, data.Skt};
                } else {
                    if (!ownScale)
                        data.SktRun = validity.Run(document, ScaleBlockConversion(document, owner, entry, block));
                    // Results not current now tell nothing of what the values were read against.
                    if (!data.SktRun.Empty())
                        continue;
                    // With no current run the values go first in OtherRuns under an empty run, and
                    // are then cleared from Q and Skt.
                    data.OtherRuns.insert(data.OtherRuns.begin(), ScaleReading{{}, data.Q, data.Skt});
                }
                data.Q.clear();
                data.Skt.clear();
            }
        }
    }
}
