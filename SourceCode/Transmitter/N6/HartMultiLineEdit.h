#pragma once
// A multi-line edit bound to a HART page, for texts of several lines such as status lists.
// Its window text keeps CR LF line ends, as the page sets it.

#include <QPlainTextEdit>

#include "HartControl.h"

class CHartMultiLineEdit : public QPlainTextEdit, public CHartControl
{
    Q_OBJECT
public:
    explicit CHartMultiLineEdit(QWidget* parent = nullptr);

    void Redraw() override;
    QString GetCurrentText() const override;
    void SetCurrentText(const QString& text) override;
    void SetEditable(BOOL editable) override;
    BOOL IsEditable() const override;

protected:
    QWidget* Widget() override { return this; }
    bool viewportEvent(QEvent* event) override;
};
