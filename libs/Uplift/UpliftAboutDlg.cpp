/*
 * Builds the about box in code. It lays out a two-row grid of icon, name and selectable version,
 * one row for the program and one for the update library, then a link whose text and address come
 * from machine-wide settings, then an OK button. The translator is applied only after every
 * control exists, and the size is fixed afterwards from the size hint at that point.
 */
#include "UpliftAboutDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "DynDialog.h"
#include "FileVersion.h"
#include "HyperLinkStatic.h"
#include "Registry.h"
#include "Uplift.h"
#include "XmlTranslator.h"

namespace {

// Reads one named value under the about key of the local machine's settings, with the given
// fallback.
QString Setting(const QString& name, const QString& fallback)
{
    return CRegistry::ReadSetting(RegistryRoot::LocalMachine, CUpliftAboutDlg::SettingsKey(), name, fallback);
}

// A control with an id gets the object name "control<id>", for example "control1000"; the name
// labels are made with id 0 and get no such name.
QLabel* Label(const QString& text, QWidget* parent, int id = 0)
{
    auto* label = new QLabel(text, parent);
    if (id != 0)
        label->setObjectName(QStringLiteral("control%1").arg(id));
    return label;
}

} // namespace

QString CUpliftAboutDlg::SettingsKey()
{
    return QStringLiteral("Software\\telquist\\Uplift\\About");
}

CUpliftAboutDlg::CUpliftAboutDlg(const CXmlTranslator& translator, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Info über Uplift"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);

    // The program's icon beside its version, the component's beside the library's.
    const QStyle::StandardPixmap icons[2] = {QStyle::SP_BrowserReload, QStyle::SP_DriveNetIcon};
    const QString names[2] = {QStringLiteral("Uplift"), QStringLiteral("UpliftLib")};
    const QString versions[2] = {QStringLiteral("Version ") + ProgramFileVersionText(),
                                 QStringLiteral("Version ") + CUplift::GetVersion()};
    for (int row = 0; row < 2; ++row) {
        auto* icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(icons[row]).pixmap(32, 32));
        grid->addWidget(icon, row, 0);
        grid->addWidget(Label(names[row], this), row, 1);
        // Row 0 gets IDC_PROGRAM_VERSION and row 1 gets that plus one, which equals
        // IDC_LIBRARY_VERSION.
        QLabel* version = Label(versions[row], this, IDC_PROGRAM_VERSION + row);
        version->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(version, row, 2);
    }

    auto* maker = new CHyperLinkStatic(this);
    maker->setObjectName(QStringLiteral("control%1").arg(IDC_MAKER_LINK));
    maker->setText(Setting(QStringLiteral("MakerName"), QStringLiteral("telquist")));
    maker->SetURL(Setting(QStringLiteral("MakerUrl"), QString()));
    grid->addWidget(maker, 2, 1, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("control%1").arg(IDC_OK));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, 3, 0, 1, 3, Qt::AlignRight);

    // Runs after all controls are created and named, so each id exists when the dialog's texts are
    // applied.
    translator.TranslateDialog(kDialogId, this);
    setFixedSize(sizeHint());
}

QWidget* CUpliftAboutDlg::GetControl(int id) const
{
    return CDynDialog::ControlOf(this, id);
}
