#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// State the selection program's pages share for the length of one run of the program.

// Largest deviation, in percent, of a found device's maximum flow from the wanted one; a
// negative value switches the filter off. Only the configuration page changes it, and it is
// never stored: every start begins at the default.
constexpr double kDefaultMaxDeviation = 30.0;
extern double g_maxDeviation;

// One ticked device family as the device-family page hands it to the selection run.
struct CandidateFamily
{
    QString Names;      // the family's names in the current language, separated like its masks
    int FamilyId = 0;   // key of the family's DeviceFamilies row
};

// Parallel lists: entry i of g_candidateMasks holds the V-number masks (";" or "/" between
// them) of the family in entry i of g_candidateFamilies.
extern QStringList g_candidateMasks;
extern std::vector<CandidateFamily> g_candidateFamilies;
