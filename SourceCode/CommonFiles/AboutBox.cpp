/*
 * Builds a fixed-size About dialog on one grid: the program icon and bold product name, four
 * version rows, links to the maker and the programmer, and an OK button. The link names and
 * addresses come from machine-wide settings under look.settingsKey, with built-in names as
 * fallbacks and empty addresses. Each version label and link gets its numeric control id as its
 * object name, so ControlText can find it later by id. Every widget is created with the dialog as
 * parent, so the dialog owns and destroys them.
 */
#include "AboutBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "HyperLinkStatic.h"
#include "MainToolBar.h"
#include "Registry.h"
#include "ResourceStrings.h"

CAboutBox::CAboutBox(const AboutBoxLook& look, const QString (&versions)[4], QWidget* parent) : QDialog(parent)
{
    // Reads one value under look.settingsKey in the machine-wide root and passes the given
    // fallback along for when the setting is not there.
    const auto setting = [&look](const char* name, const QString& fallback) {
        return CRegistry::ReadSetting(RegistryRoot::LocalMachine, look.settingsKey, QLatin1String(name), fallback);
    };
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(LoadResString(look.caption));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);

    auto* icon = new QLabel(this);
    icon->setPixmap(CMainToolBar::LoadIcon(look.programIcon).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* product = new QLabel(LoadResString(look.product), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    grid->addWidget(product, 0, 1);

    // The program's own version stands beside its name, without a label.
    const unsigned labels[4] = {0, look.coreRow, look.dbRow, look.substanceDbRow};
    // Row r puts its label in column 1 when its id is non-zero and its version in column 2. For
    // example, row 1 shows the coreRow text, then "Version " + versions[1].
    for (int row = 0; row < 4; ++row) {
        if (labels[row] != 0)
            grid->addWidget(new QLabel(LoadResString(labels[row]), this), row, 1);
        auto* value = new QLabel(QStringLiteral("Version ") + versions[row], this);
        // The decimal id is the name ControlText searches for; an id of 1005 becomes "1005".
        value->setObjectName(QString::number(look.versionIds[row]));
        // Lets the user select and copy the version text with the mouse.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 2);
    }

    m_makerLink = new CHyperLinkStatic(this);
    m_makerLink->setObjectName(QString::number(look.makerLinkId));
    m_makerLink->setText(setting("MakerName", QStringLiteral("DORWIG")));
    m_makerLink->SetURL(setting("MakerUrl", QString()));
    // The maker link has no label, so it spans columns 1 and 2 of row 4.
    grid->addWidget(m_makerLink, 4, 1, 1, 2);
    auto* programmerIcon = new QLabel(this);
    programmerIcon->setPixmap(CMainToolBar::LoadIcon(look.programmerIcon).pixmap(32, 32));
    grid->addWidget(programmerIcon, 5, 0);
    grid->addWidget(new QLabel(LoadResString(look.programmedBy), this), 5, 1);
    m_programmerLink = new CHyperLinkStatic(this);
    m_programmerLink->setObjectName(QString::number(look.programmerLinkId));
    m_programmerLink->setText(setting("ProgrammerName", QStringLiteral("Ostrel Suite")));
    m_programmerLink->SetURL(setting("ProgrammerUrl", QString()));
    grid->addWidget(m_programmerLink, 5, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 6, 0, 1, 3, Qt::AlignRight);
    // Comes last so that the size hint covers every widget added above; the user cannot resize the
    // dialog afterwards.
    setFixedSize(sizeHint());
}

// Looks the control up through its object name, the decimal id set in the constructor. If two
// controls share an id, findChild returns only one of them.
QString CAboutBox::ControlText(int controlId) const
{
    // Links derive from QLabel as well.
    const QLabel* control = findChild<QLabel*>(QString::number(controlId));
    // An id with no matching control gives an empty string, not an error.
    return control ? control->text() : QString();
}
