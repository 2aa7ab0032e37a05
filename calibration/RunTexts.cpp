/*
 * Keeps, per conversion, the texts of its last run for both media together with the inputs that
 * run read. For hands those texts out only while CResultsValidity::Same finds the kept inputs
 * equal to the current ones.
 */
#include "RunTexts.h"

#include "OrderDocument.h"
#include "ResultsValidity.h"

void CRunTexts::Keep(const COrderDocument& document, int conversion, const CConversionCalculation& run)
{
    Kept& kept = m_kept[conversion];
    kept.inputs = CResultsValidity::Inputs(document, conversion);
    for (int medium = 0; medium < 2; ++medium)
        kept.texts.Medium[medium] = run.Texts(medium);
}

CRunTexts::Shown CRunTexts::For(const COrderDocument& document, int conversion) const
{
    Shown shown;
    const auto found = m_kept.find(conversion);
    if (found == m_kept.end())
        return shown;
    const Kept& kept = found->second;
    // Empty kept inputs come from a conversion that was out of range at Keep, and they never
    // match, so the texts stay empty.
    if (!kept.inputs.empty() && CResultsValidity::Same(kept.inputs, CResultsValidity::Inputs(document, conversion)))
        for (int medium = 0; medium < 2; ++medium)
            shown.Medium[medium] = kept.texts.Medium[medium];
    return shown;
}
