/*
 * Edits the order header of the global order document: four integer fields whose texts together
 * make the read-only serial number, plus a tag number line and a remarks editor. Whenever focus
 * leaves one of the four integer edits, the serial number is composed again. LoadFromDocument
 * copies the header into the controls, and StoreToDocument composes once more and writes
 * everything back. Each control's object name is its dialog id, which is how Control looks it up.
 * A faulty serial number is warned about once per distinct value, tracked in m_reportedSerialNo,
 * which a load clears.
 */
#include "PageOrder.h"

#include <QEvent>
#include <QFormLayout>

#include "CalibrationStringIds.h"
#include "FieldTextEdit.h"
#include "FixedText.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumericEdit.h"
#include "OrderDocument.h"
#include "OrderTextLimit.h"
#include "ResourceStrings.h"
#include "SerialNumber.h"

namespace {

// Makes an integer-only edit limited to maxLength characters; its width is capped at eight '0'
// glyphs plus 24 pixels whatever maxLength is.
CNumericEdit* IntegerEdit(QWidget* parent, int maxLength)
{
    auto* edit = new CNumericEdit(parent);
    edit->SetIntegerMode(true);
    edit->SetMaxLength(maxLength);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 24);
    return edit;
}

} // namespace

CPageOrder::CPageOrder(QWidget* parent) : CDocumentPage(IDD, DataScope::Order, parent)
{
    // Commission, position, sub-position and revision take up to 6, 3, 1 and 1 digits.
    m_comissionNo = IntegerEdit(this, 6);
    m_positionNo = IntegerEdit(this, 3);
    m_subPositionNo = IntegerEdit(this, 1);
    m_revisionIndex = IntegerEdit(this, 1);
    m_serialNo = new QLineEdit(this);
    m_serialNo->setReadOnly(true);
    m_serialNo->setMaximumWidth(260);
    m_tagNo = new QLineEdit(this);
    m_tagNo->setMaximumWidth(260);
    m_remarks = new CFieldTextEdit(this);
    m_remarks->setTabChangesFocus(true);
    // The tag number and remarks are tied to their OrderHeader fields, with each field's label
    // text passed along.
    LimitToOrderText(m_tagNo, &OrderHeader::TagNo, CFieldTextValidator::LabelText(IDS_TAG_NO));
    LimitToOrderText(m_remarks, &OrderHeader::Remarks, CFieldTextValidator::LabelText(IDS_REMARKS));

    auto* layout = new QFormLayout(this);
    layout->setLabelAlignment(Qt::AlignRight);
    const std::pair<unsigned, QWidget*> rows[] = {
        {IDS_COMISSION_NO, m_comissionNo},
        {IDS_POSITION_NO, m_positionNo},
        {IDS_SUB_POSITION_NO, m_subPositionNo},
        {IDS_REVISION_INDEX, m_revisionIndex},
        {IDS_SERIAL_NO, m_serialNo},
        {IDS_TAG_NO, m_tagNo},
        {IDS_REMARKS, m_remarks},
    };
    for (const auto& [textId, control] : rows)
        layout->addRow(LoadResString(textId), control);

    const std::pair<int, QWidget*> ids[] = {
        {IDC_COMISSION_NO, m_comissionNo},
        {IDC_POSITION_NO, m_positionNo},
        {IDC_SUB_POSITION_NO, m_subPositionNo},
        {IDC_REVISION_INDEX, m_revisionIndex},
        {IDC_SERIAL_NO, m_serialNo},
        {IDC_TAG_NO, m_tagNo},
        {IDC_REMARKS, m_remarks},
    };
    // Control(id) depends on these names: it finds a widget by its id written as a decimal string.
    for (const auto& [id, control] : ids)
        control->setObjectName(QString::number(id));
    // Only these four edits are watched, so only their focus changes recompose the serial number.
    for (QWidget* edit : {m_comissionNo, m_positionNo, m_subPositionNo, m_revisionIndex})
        edit->installEventFilter(this);
}

QWidget* CPageOrder::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

bool CPageOrder::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on to the base class, so the focus change is not swallowed.
    if (event->type() == QEvent::FocusOut)
        ComposeSerialNumber();
    return CDocumentPage::eventFilter(watched, event);
}

void CPageOrder::ComposeSerialNumber()
{
    // The position is padded first, so both the field and the serial number use the padded form.
    m_positionNo->setText(PadPositionNumber(m_positionNo->text()));
    const QString serialNo = ::ComposeSerialNumber(m_comissionNo->text(), m_positionNo->text(), m_subPositionNo->text(),
                                                   m_revisionIndex->text());
    m_serialNo->setText(serialNo);
    const SerialNumberFault fault = CheckSerialNumber(serialNo);
    // Only a faulty serial number differing from the last one warned about raises a message. A
    // faultless one leaves m_reportedSerialNo as it was, so returning to that same faulty value
    // does not warn again.
    if (fault == SerialNumberFault::None || serialNo == m_reportedSerialNo)
        return;
    m_reportedSerialNo = serialNo;
    GetNotifier().MessageBox(SerialNumberFaultText(fault, serialNo), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                             MB_OK | MB_ICONWARNING);
}

void CPageOrder::LoadFromDocument()
{
    const OrderHeader& header = g_orderDocument.Header;
    m_comissionNo->setText(GetFixedText(header.ComissionNo));
    m_positionNo->setText(GetFixedText(header.PositionNo));
    m_subPositionNo->setText(GetFixedText(header.SubPositionNo));
    m_revisionIndex->setText(GetFixedText(header.RevisionIndex));
    m_serialNo->setText(GetFixedText(header.SerialNo));
    m_tagNo->setText(GetFixedText(header.TagNo));
    m_remarks->setPlainText(GetFixedText(header.Remarks));
    // Cleared so that a loaded document's faulty serial number is warned about at the next
    // composing.
    m_reportedSerialNo.clear();
}

LRESULT CPageOrder::StoreToDocument()
{
    // Composed first, so the stored serial number matches the four fields even if focus never left
    // an edit.
    ComposeSerialNumber();
    OrderHeader& header = g_orderDocument.Header;
    SetFixedText(header.ComissionNo, m_comissionNo->text());
    SetFixedText(header.PositionNo, m_positionNo->text());
    SetFixedText(header.SubPositionNo, m_subPositionNo->text());
    SetFixedText(header.RevisionIndex, m_revisionIndex->text());
    SetFixedText(header.SerialNo, m_serialNo->text());
    SetFixedText(header.TagNo, m_tagNo->text());
    SetFixedText(header.Remarks, m_remarks->toPlainText());
    return 0;
}
