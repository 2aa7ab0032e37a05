/*
 * Builds this program's About box by handing the shared CAboutBox a description of its strings,
 * icons, control ids and settings key, together with the four version texts. The order of
 * versionIds matches the order in which the constructor passes the versions.
 */
#include "SelectionAboutDlg.h"
#include "SelectionStringIds.h"

namespace {

constexpr int IDI_PROGRAM = 128;
constexpr int IDI_PROGRAMMER = 156;

// Built as an argument to the base constructor, so it runs before the base class is set up.
AboutBoxLook Look()
{
    AboutBoxLook look;
    look.settingsKey = CAboutDlg::SettingsKey();
    look.caption = IDS_ABOUT_CAPTION;
    look.product = IDS_PRODUCT;
    look.coreRow = IDS_CORE_ROW;
    look.dbRow = IDS_PROGRAM_DB_ROW;
    look.substanceDbRow = IDS_SUBSTANCE_DB_ROW;
    look.programmedBy = IDS_PROGRAMMED_BY;
    look.programIcon = IDI_PROGRAM;
    look.programmerIcon = IDI_PROGRAMMER;
    look.versionIds[0] = CAboutDlg::IDC_PROGRAM_VERSION;
    look.versionIds[1] = CAboutDlg::IDC_CORE_VERSION;
    look.versionIds[2] = CAboutDlg::IDC_DB_VERSION;
    look.versionIds[3] = CAboutDlg::IDC_SUBSTANCE_DB_VERSION;
    look.makerLinkId = CAboutDlg::IDC_MAKER_LINK;
    look.programmerLinkId = CAboutDlg::IDC_PROGRAMMER_LINK;
    return look;
}

} // namespace

QString CAboutDlg::SettingsKey()
{
    return QStringLiteral("SOFTWARE\\DORWIG\\DUNMERE\\About");
}

CAboutDlg::CAboutDlg(const QString& programVersion, const QString& coreVersion, const QString& dbVersion,
                     const QString& substanceDbVersion, QWidget* parent)
    : CAboutBox(Look(), {programVersion, coreVersion, dbVersion, substanceDbVersion}, parent)
{
}
