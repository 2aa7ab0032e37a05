/*
 * Classes a found device: any error code or ruling-out warning bit outranks a bit that asks for a
 * check.
 */
#include "SelectionRow.h"

SelectionRowClass ClassOf(const SelectionRow& row)
{
    if (row.ErrorCode != 0 || (row.WarningCode & kWarningsNotUsable) != 0)
        return SelectionRowClass::NotUsable;
    if ((row.WarningCode & kWarningsToCheck) != 0)
        return SelectionRowClass::UsableAfterCheck;
    return SelectionRowClass::Usable;
}
