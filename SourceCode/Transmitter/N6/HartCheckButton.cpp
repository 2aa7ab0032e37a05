/*
 * Adapts a QCheckBox to CHartControl by mapping its checked state to and from two value texts, and
 * keeps its state colours in step with enabled changes.
 */
#include "HartCheckButton.h"

#include <QEvent>

CHartCheckButton::CHartCheckButton(QWidget* parent) : QCheckBox(parent)
{
    // Colours are applied at construction, before any enable change occurs.
    Redraw();
}

CHartCheckButton::CHartCheckButton(const QString& label, QWidget* parent) : QCheckBox(label, parent)
{
    Redraw();
}

void CHartCheckButton::Redraw()
{
    ApplyStateColors(isEnabled(), true);
    update();
}

QString CHartCheckButton::GetCurrentText() const
{
    // A partially checked box counts as unchecked.
    return checkState() == Qt::Checked ? checkedText : uncheckedText;
}

void CHartCheckButton::SetCurrentText(const QString& text)
{
    // Any text other than checkedText unchecks the box, including uncheckedText and empty or
    // unread values.
    setChecked(text == checkedText);
}

void CHartCheckButton::SetEditable(BOOL editable)
{
    setEnabled(editable != FALSE);
    Redraw();
}

BOOL CHartCheckButton::IsEditable() const
{
    return isEnabled() ? TRUE : FALSE;
}

void CHartCheckButton::SetValueTexts(const QString& checked, const QString& unchecked)
{
    checkedText = checked;
    uncheckedText = unchecked;
}

void CHartCheckButton::changeEvent(QEvent* event)
{
    QCheckBox::changeEvent(event);
    // Also catches enable changes that do not come through SetEditable, such as a disabled parent.
    if (event->type() == QEvent::EnabledChange)
        ApplyStateColors(isEnabled(), true);
}
