/*
 * Builds the About dialog as a grid. The program icon spans rows 0 and 1; the bold product name
 * sits in row 0, column 1. One row per version follows, with a caption from the resource strings
 * in column 1 and a selectable "Version …" label in column 2. Below come two links whose texts and
 * URLs are LocalMachine settings with fallbacks, a programmer icon and the OK button. Version
 * labels and links are named by their control ids, and ControlText looks labels up by that name.
 */
#include "AboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "HyperLinkStatic.h"
#include "MainToolBar.h"
#include "Registry.h"
#include "ResourceStrings.h"

namespace {

// These ids are passed to LoadResString for the caption, the product name and the row labels.
enum : unsigned {
    IDS_PRODUCT = 130,
    IDS_ABOUT_CAPTION = 61560,
    IDS_CORE_ROW = 61561,
    IDS_PROGRAM_DB_ROW = 61562,
    IDS_SUBSTANCE_DB_ROW = 61563,
    IDS_PROGRAMMED_BY = 61564,
};
// Icon ids passed to CMainToolBar::LoadIcon.
constexpr int IDI_PROGRAM = 128;
constexpr int IDI_PROGRAMMER = 156;

// Reads a named value under SettingsKey from LocalMachine, handing the fallback to ReadSetting.
QString Setting(const QString& name, const QString& fallback)
{
    return CRegistry::ReadSetting(RegistryRoot::LocalMachine, CAboutDlg::SettingsKey(), name, fallback);
}

} // namespace

QString CAboutDlg::SettingsKey()
{
    return QStringLiteral("SOFTWARE\\DORWIG\\DUNMERE\\About");
}

CAboutDlg::CAboutDlg(const QString& programVersion, const QString& coreVersion, const QString& dbVersion,
                     const QString& substanceDbVersion, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(LoadResString(IDS_ABOUT_CAPTION));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(CMainToolBar::LoadIcon(IDI_PROGRAM).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* product = new QLabel(LoadResString(IDS_PRODUCT), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    grid->addWidget(product, 0, 1);

    const struct
    {
        int id;
        unsigned label;
        QString version;
    } rows[] = {
        {IDC_PROGRAM_VERSION, 0, programVersion},
        {IDC_CORE_VERSION, IDS_CORE_ROW, coreVersion},
        {IDC_DB_VERSION, IDS_PROGRAM_DB_ROW, dbVersion},
        {IDC_SUBSTANCE_DB_VERSION, IDS_SUBSTANCE_DB_ROW, substanceDbVersion},
    };
    int row = 0;
    for (const auto& entry : rows) {
        if (entry.label)
            grid->addWidget(new QLabel(LoadResString(entry.label), this), row, 1);
        auto* value = new QLabel(QStringLiteral("Version ") + entry.version, this);
        // The object name is the control id as decimal text, which is what ControlText searches
        // for.
        value->setObjectName(QString::number(entry.id));
        // The version text can be selected with the mouse.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 2);
        ++row;
    }
    m_makerLink = new CHyperLinkStatic(this);
    m_makerLink->setObjectName(QString::number(IDC_MAKER_LINK));
    m_makerLink->setText(Setting(QStringLiteral("MakerName"), QStringLiteral("DORWIG")));
    // The empty fallback leaves the link without a URL when the setting is absent.
    m_makerLink->SetURL(Setting(QStringLiteral("MakerUrl"), QString()));
    // The maker link spans columns 1 and 2 on the row after the four version rows.
    grid->addWidget(m_makerLink, row++, 1, 1, 2);
    auto* programmerIcon = new QLabel(this);
    programmerIcon->setPixmap(CMainToolBar::LoadIcon(IDI_PROGRAMMER).pixmap(32, 32));
    grid->addWidget(programmerIcon, row, 0);
    grid->addWidget(new QLabel(LoadResString(IDS_PROGRAMMED_BY), this), row, 1);
    m_programmerLink = new CHyperLinkStatic(this);
    m_programmerLink->setObjectName(QString::number(IDC_PROGRAMMER_LINK));
    m_programmerLink->setText(Setting(QStringLiteral("ProgrammerName"), QStringLiteral("Ostrel Suite")));
    m_programmerLink->SetURL(Setting(QStringLiteral("ProgrammerUrl"), QString()));
    // Incrementing row here puts OK on the row below the programmer line.
    grid->addWidget(m_programmerLink, row++, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is triggered by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, row, 2, Qt::AlignRight);
}

QString CAboutDlg::ControlText(int controlId) const
{
    const QLabel* label = findChild<QLabel*>(QString::number(controlId));
    // An id with no matching child label gives an empty string.
    return label ? label->text() : QString();
}
