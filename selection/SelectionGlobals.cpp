#include "SelectionGlobals.h"

double g_maxDeviation = kDefaultMaxDeviation;
QStringList g_candidateMasks;
std::vector<CandidateFamily> g_candidateFamilies;
