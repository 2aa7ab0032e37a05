#pragma once
// The order page: the order data of the device (commission, position, year code and
// revision index, from which the serial number is composed), its tag number and remarks.

#include "DocumentPage.h"

class CFieldTextEdit;
class CNumericEdit;
class QLineEdit;

class CPageOrder : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 104;
    enum {
        IDC_COMISSION_NO = 1038,
        IDC_POSITION_NO = 1039,
        IDC_SUB_POSITION_NO = 1040,
        IDC_REVISION_INDEX = 1041,
        IDC_SERIAL_NO = 1042,
        IDC_TAG_NO = 1043,
        IDC_REMARKS = 1044
    };

    explicit CPageOrder(QWidget* parent = nullptr);

    // The position number padded to three digits and the serial number composed from the
    // four fields as they are now; a serial number that the production database would not
    // store as it stands is reported to the user.
    void ComposeSerialNumber();
    // The control of a dialog id.
    QWidget* Control(int id) const;

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CNumericEdit* m_comissionNo = nullptr;
    CNumericEdit* m_positionNo = nullptr;
    CNumericEdit* m_subPositionNo = nullptr;
    CNumericEdit* m_revisionIndex = nullptr;
    QLineEdit* m_serialNo = nullptr;
    QLineEdit* m_tagNo = nullptr;
    CFieldTextEdit* m_remarks = nullptr;
    QString m_reportedSerialNo; // reported once until it changes
};
