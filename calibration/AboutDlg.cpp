/*
 * Builds the calibration program's About box by filling the shared box's look with this program's
 * string ids, icons and control ids, and passing it four version texts. The substance database
 * revision is re-read from the installed file each time a dialog is built, so a box opened after
 * an update shows the new revision.
 */
#include "AboutDlg.h"

#include "CalibrationStringIds.h"
#include "FileVersion.h"
#include "MainApp.h"
#include "SubstanceDb.h"

namespace {

constexpr int IDI_PROGRAM = 128;
constexpr int IDI_PROGRAMMER = 142;

AboutBoxLook Look()
{
    AboutBoxLook look;
    look.settingsKey = CAboutDlg::SettingsKey();
    look.caption = IDS_ABOUT_CAPTION;
    look.product = IDS_PRODUCT;
    look.coreRow = IDS_CORE_ROW;
    look.dbRow = IDS_DEVICE_DB_ROW;
    look.substanceDbRow = IDS_SUBSTANCE_DB_ROW;
    look.programmedBy = IDS_PROGRAMMED_BY;
    look.programIcon = IDI_PROGRAM;
    look.programmerIcon = IDI_PROGRAMMER;
    // The four version controls follow the order of the four texts the constructor passes:
    // program, core, device database, substance database.
    look.versionIds[0] = CAboutDlg::IDC_VERSION;
    look.versionIds[1] = CAboutDlg::IDC_CORE_VERSION;
    look.versionIds[2] = CAboutDlg::IDC_DB_VERSION;
    look.versionIds[3] = CAboutDlg::IDC_SUBSTANCE_DB_VERSION;
    look.makerLinkId = CAboutDlg::IDC_MAKER_LINK;
    look.programmerLinkId = CAboutDlg::IDC_PROGRAMMER_LINK;
    return look;
}

// The revision of the substance database installed now: an update may have replaced it.
QString InstalledSubstanceRevision()
{
    g_substanceDb.FollowInstalledFile();
    return g_substanceDb.GetRevision();
}

} // namespace

QString CAboutDlg::SettingsKey()
{
    return QStringLiteral("SOFTWARE\\DORWIG\\OSTREL\\About");
}

// With no application object, the core and device database rows get empty texts.
CAboutDlg::CAboutDlg(QWidget* parent)
    : CAboutBox(Look(),
                {ProgramFileVersionText(), theApp ? theApp->CoreVersionText : QString(),
                 theApp ? theApp->DbVersionText : QString(), InstalledSubstanceRevision()},
                parent)
{
}
