#pragma once
// An edit control bound to a HART field. Read-only when the field may not be written at
// the user's access level; a password edit never shows its values in the tooltip.

#include <QLineEdit>

#include "HartControl.h"

class CHartEdit : public QLineEdit, public CHartControl
{
    Q_OBJECT
public:
    explicit CHartEdit(QWidget* parent = nullptr);

    void Redraw() override;
    QString GetCurrentText() const override;
    void SetCurrentText(const QString& text) override;
    void SetEditable(BOOL editable) override;
    BOOL IsEditable() const override;
    bool HidesValue() const override { return echoMode() != QLineEdit::Normal; }
    void LimitLength(int characters) override { setMaxLength(characters); }
    // What the edit showed in place of a value the last device lacked goes too.
    void ForgetDevice() override;

protected:
    QString TipValue(const QString& value) const override;
    QWidget* Widget() override { return this; }
    bool event(QEvent* event) override;
};
