#pragma once
// A drop-down list of codes bound to a HART field: each item carries its code as item
// data, and the current text is the selected item's code. A code read from the device that
// no item carries leaves the list without selection; the current text is then the value
// read, so the device keeps it unless the user picks an item.

#include <QComboBox>

#include "HartControl.h"

class CHartComboBox : public QComboBox, public CHartControl
{
    Q_OBJECT
public:
    explicit CHartComboBox(QWidget* parent = nullptr);

    void Redraw() override;
    QString GetCurrentText() const override;
    // Selects the first item whose code is the number of the text; a text that is no number
    // (empty: nothing read) selects none.
    void SetCurrentText(const QString& text) override;
    void SetEditable(BOOL editable) override;
    BOOL IsEditable() const override;

protected:
    QWidget* Widget() override { return this; }
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the list shows while no item is selected.
    void ShowUnmatched();

    QString m_unmatched; // the last value set that no item carries
};
