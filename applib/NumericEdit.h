#pragma once
// A line edit that filters typed characters: a free list of allowed characters, an integer
// mode, a decimal mode with the decimal separator of the language current when the control
// is made, and a maximum length. Pasted text is not filtered.

#include <QLineEdit>
#include <optional>

class CNumericEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CNumericEdit(QWidget* parent = nullptr);

    // Numeric mode off; only these characters may be typed (empty: any).
    void SetAllowedChars(const QString& chars);
    // On: a sign and digits; off: no filter.
    void SetIntegerMode(bool on);
    // On: sign, digits and one decimal separator; with acceptCommaAndPoint a typed "," or
    // "." becomes the decimal separator.
    void SetDecimalMode(bool on, bool acceptCommaAndPoint = true);
    // 0: no limit.
    void SetMaxLength(int length) { m_maxLength = length; }
    void SetBeep(bool on) { m_beep = on; }

    bool IsNumericMode() const { return m_numericMode; }
    int GetMaxLength() const { return m_maxLength; }
    QChar GetDecimalSeparator() const { return m_decimalSeparator; }

    // The character that typing c inserts into the current text and selection; nullopt
    // when c is rejected.
    std::optional<QChar> FilterChar(QChar c) const;

Q_SIGNALS:
    void CharRejected(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_numericMode = false;
    int m_maxLength = 0;
    QString m_separators;
    QChar m_decimalSeparator;
    QString m_allowed;
    bool m_beep = true;
};
