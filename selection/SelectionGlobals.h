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
    QString Names;    // the family's names in the current language, separated like its masks
    int FamilyId = 0; // key of the family's DeviceFamilies row
};

// Parallel lists: entry i of g_candidateMasks holds the V-number masks (";" or "/" between
// them) of the family in entry i of g_candidateFamilies.
extern QStringList g_candidateMasks;
extern std::vector<CandidateFamily> g_candidateFamilies;
// The float material the device-family page was left with (0: all materials); the results
// page starts every run with it, whatever device was chosen since.
extern int g_candidateFloatMaterial;

class QWidget;
// Shows a help or information page in the HTML viewer until the user closes it.
void ShowFileInViewer(QWidget* parent, const QString& path);

// The texts the shared modules bring for the selection program: their German strings
// where the program's own table has none, the selection program's own ids of the medium
// choices and error captions, and its caption for boxes about a field that holds no number.
// Called at start, before the language module loads.
void RegisterSelectionStrings();
