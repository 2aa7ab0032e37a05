#pragma once
// A cell of CGridCtrl: a table item that carries the input restrictions its in-place
// editor gets when an edit starts.

#include <QTableWidgetItem>

class CGridCell : public QTableWidgetItem
{
public:
    explicit CGridCell(const QString& text = QString());
    // Takes over text, format and flags of a plain table item.
    explicit CGridCell(const QTableWidgetItem& other) : QTableWidgetItem(other) {}

    virtual void SetIntegerMode(bool on) { m_integerMode = on; }
    virtual void SetDecimalMode(bool on) { m_decimalMode = on; }
    // 0: no limit.
    virtual void SetMaxLength(int length) { m_maxLength = length; }

    bool GetIntegerMode() const { return m_integerMode; }
    bool GetDecimalMode() const { return m_decimalMode; }
    int GetMaxLength() const { return m_maxLength; }

    QTableWidgetItem* clone() const override;

private:
    bool m_integerMode = false;
    bool m_decimalMode = false;
    int m_maxLength = 0;
};
