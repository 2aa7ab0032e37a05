#pragma once
// Every device family of the sample databases ticked, as the device-family page hands them
// to the selection run.

#include "SelectionGlobals.h"

inline void TickSampleFamilies()
{
    g_candidateMasks = QStringList{"GA15*", "MA25*", "MG50*", "SB80*"};
    g_candidateFamilies = {{"Glas DN15", 1}, {"Metall DN25", 2}, {"Metall DN50 Gas", 3}, {"Sonderbauform DN80", 5}};
}
