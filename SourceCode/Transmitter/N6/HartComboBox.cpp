#include "HartComboBox.h"

#include <QEvent>

CHartComboBox::CHartComboBox(QWidget* parent) : QComboBox(parent)
{
    // No item is chosen for the user when the list is filled: a list without selection
    // shows its placeholder, which must not be empty for that.
    ShowUnmatched();
    connect(this, &QComboBox::currentIndexChanged, this, [this] { IsChanged(TRUE); });
    Redraw();
}

void CHartComboBox::ShowUnmatched()
{
    setPlaceholderText(m_unmatched.isEmpty() ? QStringLiteral(" ") : m_unmatched);
}

void CHartComboBox::Redraw()
{
    ApplyStateColors(isEnabled(), true);
    update();
}

QString CHartComboBox::GetCurrentText() const
{
    if (currentIndex() < 0)
        return m_unmatched;
    return QString::number(itemData(currentIndex()).toInt());
}

void CHartComboBox::SetCurrentText(const QString& text)
{
    // No value (nothing read) or no number ("?", a field that could not be read) chooses
    // nothing, not the item of code 0.
    bool isNumber = false;
    const int code = text.trimmed().toInt(&isNumber);
    int found = -1;
    for (int i = 0; i < count() && found < 0 && isNumber; ++i) {
        if (itemData(i).toInt() == code)
            found = i;
    }
    m_unmatched = found < 0 ? text : QString();
    ShowUnmatched();
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(found);
    }
    update();
    // A selection made here sends no notification: the state is evaluated here.
    IsChanged(TRUE);
}

void CHartComboBox::SetEditable(BOOL editable)
{
    setEnabled(editable != FALSE);
    Redraw();
}

BOOL CHartComboBox::IsEditable() const
{
    return isEnabled() ? TRUE : FALSE;
}

bool CHartComboBox::event(QEvent* event)
{
    HandleHoverEvent(event);
    return QComboBox::event(event);
}

void CHartComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        ApplyStateColors(isEnabled(), true);
}
