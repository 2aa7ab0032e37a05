/*
 * A modal dialog for editing a conversion's name. The constructor builds a label, a line edit
 * limited to the order's name field, and OK and Cancel buttons. Run presets the text, selects it
 * and blocks in exec. Name reads the edit, and it is only meaningful after Run has returned true.
 */
#include "RenameConversionDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "OrderRecords.h"
#include "OrderTextLimit.h"
#include "ResourceStrings.h"

CRenameConversionDlg::CRenameConversionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("renameConversionDialog"));
    setWindowTitle(LoadResString(IDS_RENAME_CAPTION));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadResString(IDS_RENAME_NAME), this));
    m_edit = new QLineEdit(this);
    // The control number becomes the object name, so code that knows only IDC_NAME can reach the
    // edit with findChild.
    m_edit->setObjectName(QString::number(IDC_NAME));
    m_edit->setMinimumWidth(280);
    // Caps the edit at what CalculationRecord::Name keeps, and names the field to the validator by
    // the label's text.
    LimitToOrderText(m_edit, &CalculationRecord::Name, CFieldTextValidator::LabelText(IDS_RENAME_NAME));
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadResString(IDS_RENAME_OK), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LoadResString(IDS_RENAME_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool CRenameConversionDlg::Run(const QString& name)
{
    m_edit->setText(name);
    // With everything selected, the first keystroke replaces the old name instead of appending to
    // it.
    m_edit->selectAll();
    m_edit->setFocus();
    return exec() == QDialog::Accepted;
}

QString CRenameConversionDlg::Name() const
{
    return m_edit->text();
}
