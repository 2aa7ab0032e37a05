#pragma once
// What the results page shows of the runs beside the grid, kept per conversion: the texts of
// each conversion's last run here, complete or stopped, handed out only while they belong to
// that conversion's inputs as they are now. The refusals of the points are the order's own
// (CalculationResults::PointErrors).

#include <map>
#include <vector>

#include "ConversionCalculation.h"

class COrderDocument;

class CRunTexts
{
public:
    struct Shown
    {
        CConversionCalculation::MediumTexts Medium[2];
    };

    // After a run of the conversion, complete or stopped.
    void Keep(const COrderDocument& document, int conversion, const CConversionCalculation& run);
    // Empty texts where nothing belongs to the conversion as it is now.
    Shown For(const COrderDocument& document, int conversion) const;
    // A loaded or new order has no runs yet.
    void Clear() { m_kept.clear(); }

private:
    struct Kept
    {
        std::vector<double> inputs; // of the last run
        Shown texts;
    };
    std::map<int, Kept> m_kept;
};
