#pragma once
// Buttons of which at most one stands pressed, showing a state of the device (the loop test
// or the low-flow cut-off on or off). A click presses its button at once, but the state is
// the device's only once the device took the command: a click that sent nothing or that the
// device refused shows the state from before again.

#include <initializer_list>
#include <vector>

class QAbstractButton;

namespace n6 {

class CSwitchButtons
{
public:
    // The buttons, none pressed for the device yet.
    void SetButtons(std::initializer_list<QAbstractButton*> buttons);
    // What the buttons show now is the device's state.
    void Confirm();
    // The buttons show the device's state again.
    void Restore();
    // The device's state is not known: no button pressed.
    void Clear();
    // Whether the button stands pressed for the device's state.
    bool IsConfirmed(const QAbstractButton* button) const;

private:
    void Show(const std::vector<bool>& checked);

    std::vector<QAbstractButton*> m_buttons;
    std::vector<bool> m_confirmed;
};

} // namespace n6
