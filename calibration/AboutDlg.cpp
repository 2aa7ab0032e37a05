#include "AboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "FileVersion.h"
#include "HyperLinkStatic.h"
#include "MainApp.h"
#include "MainToolBar.h"
#include "ProgramFolder.h"
#include "Registry.h"
#include "ResourceStrings.h"
#include "SubstanceDb.h"

namespace {

constexpr unsigned IDS_ABOUT_CAPTION = 33010;
constexpr unsigned IDS_CORE_ROW = 33011;
constexpr unsigned IDS_DEVICE_DB_ROW = 33012;
constexpr unsigned IDS_SUBSTANCE_DB_ROW = 33013;
constexpr unsigned IDS_PROGRAMMED_BY = 33014;
constexpr unsigned IDI_PROGRAMMER = 142;

QString Setting(const QString& name, const QString& fallback)
{
    return CRegistry::ReadSetting(RegistryRoot::LocalMachine, CAboutDlg::SettingsKey(), name, fallback);
}

} // namespace

QString CAboutDlg::SettingsKey()
{
    return QStringLiteral("SOFTWARE\\DORWIG\\OSTREL\\About");
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(LoadResString(IDS_ABOUT_CAPTION));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);

    auto* icon = new QLabel(this);
    icon->setPixmap(CMainToolBar::LoadIcon(128).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* product = new QLabel(LoadResString(225), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    grid->addWidget(product, 0, 1);

    m_versionText = "Version " + ProgramFileVersionText();
    const QString rows[4][2] = {
        {QString(), m_versionText},
        {LoadResString(IDS_CORE_ROW), "Version " + (theApp ? theApp->CoreVersionText : QString())},
        {LoadResString(IDS_DEVICE_DB_ROW), "Version " + (theApp ? theApp->DbVersionText : QString())},
        {LoadResString(IDS_SUBSTANCE_DB_ROW), "Version " + g_substanceDb.GetRevision()},
    };
    for (int row = 0; row < 4; ++row) {
        if (row > 0)
            grid->addWidget(new QLabel(rows[row][0], this), row, 1);
        m_values[row] = new QLabel(rows[row][1], this);
        m_values[row]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(m_values[row], row, 2);
    }

    m_makerLink = new CHyperLinkStatic(this);
    m_makerLink->setText(Setting(QStringLiteral("MakerName"), QStringLiteral("DORWIG")));
    m_makerLink->SetURL(Setting(QStringLiteral("MakerUrl"), QString()));
    grid->addWidget(m_makerLink, 4, 1, 1, 2);
    auto* programmerIcon = new QLabel(this);
    programmerIcon->setPixmap(CMainToolBar::LoadIcon(IDI_PROGRAMMER).pixmap(32, 32));
    grid->addWidget(programmerIcon, 5, 0);
    grid->addWidget(new QLabel(LoadResString(IDS_PROGRAMMED_BY), this), 5, 1);
    m_programmerLink = new CHyperLinkStatic(this);
    m_programmerLink->setText(Setting(QStringLiteral("ProgrammerName"), QStringLiteral("Ostrel Suite")));
    m_programmerLink->SetURL(Setting(QStringLiteral("ProgrammerUrl"), QString()));
    grid->addWidget(m_programmerLink, 5, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 6, 0, 1, 3, Qt::AlignRight);
    setFixedSize(sizeHint());
}

QString CAboutDlg::ControlText(int controlId) const
{
    switch (controlId) {
    case IDC_VERSION:
        return m_values[0]->text();
    case IDC_CORE_VERSION:
        return m_values[1]->text();
    case IDC_DB_VERSION:
        return m_values[2]->text();
    case IDC_SUBSTANCE_DB_VERSION:
        return m_values[3]->text();
    case IDC_MAKER_LINK:
        return m_makerLink->text();
    case IDC_PROGRAMMER_LINK:
        return m_programmerLink->text();
    default:
        return {};
    }
}
