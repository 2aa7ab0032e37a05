/*
 * Pairs a set of checkable buttons with the pressed states last confirmed for the device. A page
 * can therefore keep what a click shows once the device took the command, or roll back to the
 * confirmed states. Show pushes a state vector into the buttons without the buttons' exclusivity
 * interfering.
 */
#include "N6SwitchButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace n6 {

void CSwitchButtons::SetButtons(std::initializer_list<QAbstractButton*> buttons)
{
    m_buttons = buttons;
    // m_confirmed must stay as long as m_buttons, because Confirm, IsConfirmed and Show index both
    // with the same i.
    m_confirmed.assign(m_buttons.size(), false);
}

void CSwitchButtons::Confirm()
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_confirmed[i] = m_buttons[i]->isChecked();
}

void CSwitchButtons::Restore()
{
    Show(m_confirmed);
}

void CSwitchButtons::Clear()
{
    m_confirmed.assign(m_buttons.size(), false);
    Show(m_confirmed);
}

bool CSwitchButtons::IsConfirmed(const QAbstractButton* button) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i] == button)
            return m_confirmed[i];
    }
    // A button outside the set counts as not confirmed.
    return false;
}

void CSwitchButtons::Show(const std::vector<bool>& checked)
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        QAbstractButton* button = m_buttons[i];
        // An exclusive button cannot be unchecked by itself: the exclusion waits meanwhile.
        QButtonGroup* group = button->group();
        const bool groupExclusive = group && group->exclusive();
        const bool autoExclusive = button->autoExclusive();
        // Exclusivity is lifted only around this one setChecked and put back at once. This lets a
        // pressed button be released, for instance when Clear leaves none pressed.
        if (groupExclusive)
            group->setExclusive(false);
        button->setAutoExclusive(false);
        button->setChecked(checked[i]);
        button->setAutoExclusive(autoExclusive);
        if (groupExclusive)
            group->setExclusive(true);
    }
}

} // namespace n6
