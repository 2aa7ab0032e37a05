/*
 * Defines the run-wide selection state and registers the shared modules' strings, the program's
 * text ids and its number-warning caption.
 */
#include "SelectionGlobals.h"

#include "CommonFilesStrings.h"
#include "DatabaseStrings.h"
#include "HtmlTipListCtrl.h"
#include "HtmlViewerDlg.h"
#include "MessageCaption.h"
#include "NumberFields.h"
#include "ProgramTextIds.h"
#include "ReportStrings.h"
#include "ResourceStrings.h"
#include "SelectionStringIds.h"
#include "SubstanceSelection.h"

double g_maxDeviation = kDefaultMaxDeviation;
QStringList g_candidateMasks;
std::vector<CandidateFamily> g_candidateFamilies;
int g_candidateFloatMaterial = 0;

void ShowFileInViewer(QWidget* parent, const QString& path)
{
    CHtmlViewerDlg viewer(parent);
    // The viewer lives on the stack, so this call returns only after the page is closed.
    viewer.ShowUrl(path);
}

void RegisterSelectionStrings()
{
    RegisterCommonFilesStrings();
    RegisterDatabaseStrings();
    RegisterSubstanceSelectionStrings();
    RegisterHtmlControlsStrings();
    RegisterReportStrings();
    SetProgramTextIds(kSelectionTextIds);
    // The caption is built only when a box needs it, so it uses the strings of the language loaded
    // after this call.
    SetNumberWarningCaption([] { return MessageCaption(IDS_PRODUCT, IDS_ACHTUNG); });
}
