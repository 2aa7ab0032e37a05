#include "HartEdit.h"

#include "FieldTextValidator.h"

CHartEdit::CHartEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { IsChanged(TRUE); });
    Redraw();
}

void CHartEdit::Redraw()
{
    ApplyStateColors(!isReadOnly(), false);
    update();
}

QString CHartEdit::GetCurrentText() const
{
    // A decomposed character ("O" and a combining diaeresis) is the one character the device
    // holds ("Ö").
    return CFieldTextValidator::Composed(text());
}

void CHartEdit::SetCurrentText(const QString& value)
{
    // Setting the same text again brings no change notification, but the state is
    // evaluated anew all the same.
    const bool same = text() == value;
    setText(value);
    if (same)
        IsChanged(TRUE);
}

void CHartEdit::SetEditable(BOOL editable)
{
    setReadOnly(!editable);
    Redraw();
}

BOOL CHartEdit::IsEditable() const
{
    return isReadOnly() ? FALSE : TRUE;
}

void CHartEdit::ForgetDevice()
{
    setPlaceholderText(QString());
    CHartControl::ForgetDevice();
}

QString CHartEdit::TipValue(const QString& value) const
{
    if (echoMode() == QLineEdit::Normal)
        return value;
    return value.isEmpty() ? QString() : QStringLiteral("****");
}

bool CHartEdit::event(QEvent* event)
{
    HandleHoverEvent(event);
    return QLineEdit::event(event);
}
