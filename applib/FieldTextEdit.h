#pragma once
// A multi-line text field under the gate of the single-line ones (CFieldTextValidator): what
// is typed, pasted or dropped is composed, refused with the reason shown when the field
// cannot hold a character of it, and cut to what the field keeps.

#include <QPlainTextEdit>

#include "FieldTextValidator.h"

class CFieldTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CFieldTextEdit(QWidget* parent = nullptr);

    // The field's name and the characters it keeps (0: no limit); a line break counts one.
    void SetField(CFieldTextValidator::Text fieldName, int maxLength);
    const CFieldTextValidator& Gate() const { return *m_gate; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Puts what the field holds of the text at the cursor; false when a character was refused.
    bool Insert(QString text);
    // The characters the field can still take in place of the selection.
    int Room(const QTextCursor& cursor) const;

    CFieldTextValidator* m_gate;
};
