/*
 * A modal dialog with one line edit for the serial or order number and Load and Cancel buttons;
 * Run returns the typed text when Load accepts.
 */
#include "LoadDataDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "OrderRecords.h"
#include "OrderTextLimit.h"
#include "ResourceStrings.h"

CLoadDataDlg::CLoadDataDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("loadDataDialog"));
    setWindowTitle(
        LoadResString(IDS_LOAD_DATA_TITLE)); // caption of dialog 197; the string 197 is the substance dialog's
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadResString(IDS_SERIAL_OR_ORDER_NUMBER), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("serialNo"));
    // The edit takes no more than the order header's SerialNo field can keep.
    LimitToOrderText(m_edit, &OrderHeader::SerialNo, CFieldTextValidator::LabelText(IDS_SERIAL_OR_ORDER_NUMBER));
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    // The default button, so Enter in the edit accepts.
    buttons->addButton(LoadResString(IDS_LOAD_DATA), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LoadResString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString CLoadDataDlg::Run()
{
    m_edit->setFocus();
    // The text is returned as typed, without trimming; OK on an empty field also gives an empty
    // text, the same as Cancel.
    return exec() == QDialog::Accepted ? m_edit->text() : QString();
}
