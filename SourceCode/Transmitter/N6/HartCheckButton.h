#pragma once
// A check box bound to a HART field: checked and unchecked stand for two value texts
// ("1" and "0" unless the page sets others). Its state is evaluated only when the page
// prepares a write.

#include <QCheckBox>

#include "HartControl.h"

class CHartCheckButton : public QCheckBox, public CHartControl
{
    Q_OBJECT
public:
    explicit CHartCheckButton(QWidget* parent = nullptr);
    CHartCheckButton(const QString& label, QWidget* parent);

    void Redraw() override;
    QString GetCurrentText() const override;
    // Checked when the text is exactly the checked text.
    void SetCurrentText(const QString& text) override;
    void SetEditable(BOOL editable) override;
    BOOL IsEditable() const override;
    void SetValueTexts(const QString& checked, const QString& unchecked);

    QString checkedText = QStringLiteral("1");
    QString uncheckedText = QStringLiteral("0");

protected:
    QWidget* Widget() override { return this; }
    void changeEvent(QEvent* event) override;
};
