/*
 * Keeps one process-wide set of text ids; it starts as the calibration set and SetProgramTextIds
 * replaces it.
 */
#include "ProgramTextIds.h"

namespace {
ProgramTextIds& Current()
{
    static ProgramTextIds ids = kCalibrationTextIds;
    return ids;
}
} // namespace

const ProgramTextIds& GetProgramTextIds()
{
    return Current();
}

void SetProgramTextIds(const ProgramTextIds& ids)
{
    Current() = ids;
}
