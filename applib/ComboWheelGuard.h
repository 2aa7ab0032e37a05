#pragma once
// Keeps a turn of the mouse wheel from changing a combo box the user is not working in. Qt
// turns a wheel over any combo box into a choice and gives that box the focus first, so a
// wheel passing over a list while the user types elsewhere picks another entry, and some
// choices (a medium's state) empty the fields around them. While the guard lives, every combo
// box of the application takes the focus by click or Tab only, and the wheel changes it only
// while it has the focus; otherwise the wheel goes on to what lies beneath, as over a label.

#include <QObject>

class CComboWheelGuard : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application (which must exist) until it is destroyed.
    explicit CComboWheelGuard(QObject* parent = nullptr);
    ~CComboWheelGuard() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};
