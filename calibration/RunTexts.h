#pragma once
// What the results page shows of the runs, kept per conversion: the texts of each
// conversion's last run here, handed out only while they belong to that conversion as it is
// now. The fields beside the grid belong to the inputs of the run, complete or stopped; the
// per-point texts of the grid to the results of the complete run that gave them.

#include <QStringList>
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
        QStringList Errors[2]; // operating and reference, per support point
    };

    // After a run of the conversion; a stopped run keeps the per-point texts of the
    // conversion's last complete one.
    void Keep(const COrderDocument& document, int conversion, const CConversionCalculation& run, bool complete);
    // Empty texts where nothing belongs to the conversion as it is now.
    Shown For(const COrderDocument& document, int conversion) const;
    // A loaded or new order has no runs yet.
    void Clear() { m_kept.clear(); }

private:
    struct Kept
    {
        std::vector<double> inputs;  // of the last run
        std::vector<double> results; // inputs and results of the last complete run
        Shown texts;
    };
    std::map<int, Kept> m_kept;
};
