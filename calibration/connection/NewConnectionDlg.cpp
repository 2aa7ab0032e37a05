/*
 * A dialog that asks for the name of a new connection, with a label, one line edit and Create and
 * Cancel buttons stacked vertically. The edit takes the focus each time the dialog is shown. Only
 * accepting copies the edit's text into Name, so after Cancel, Name keeps whatever it held before.
 */
#include "NewConnectionDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "FieldTextValidator.h"
#include "ResourceStrings.h"

CNewConnectionDlg::CNewConnectionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("newConnectionDialog"));
    setWindowTitle(LoadResString(IDS_NEW_CONNECTION_TITLE));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadResString(IDS_NEW_CONNECTION_NAME), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("name"));
    // The name goes into the program's configuration file.
    SetFieldText(m_edit, [] { return LoadResString(IDS_NEW_CONNECTION_TITLE); });
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    // Create is the default button, so pressing Enter in the name field accepts the dialog.
    buttons->addButton(LoadResString(IDS_CREATE_CONNECTION), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LoadResString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CNewConnectionDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set after the base class has shown the dialog, so the user can type the name at
    // once.
    m_edit->setFocus();
}

void CNewConnectionDlg::accept()
{
    // Name is copied before the base accept closes the dialog, so it is already set when exec
    // returns Accepted.
    Name = m_edit->text();
    QDialog::accept();
}
