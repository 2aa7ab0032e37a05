#include "NewConnectionDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ResourceStrings.h"

CNewConnectionDlg::CNewConnectionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("newConnectionDialog"));
    setWindowTitle(LoadResString(60196));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadResString(33020), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("name"));
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadResString(33021), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LoadResString(33003), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CNewConnectionDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
}

void CNewConnectionDlg::accept()
{
    Name = m_edit->text();
    QDialog::accept();
}
