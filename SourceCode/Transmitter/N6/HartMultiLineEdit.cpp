/*
 * Binds a plain-text edit to a HART field and converts line ends at the boundary: the page's texts
 * use CR LF while the widget holds LF. Hover events come from the viewport rather than from the
 * edit.
 */
#include "HartMultiLineEdit.h"

CHartMultiLineEdit::CHartMultiLineEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // The mouse moves over the viewport, where hovering is noticed.
    viewport()->setMouseTracking(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { IsChanged(TRUE); });
    Redraw();
}

void CHartMultiLineEdit::Redraw()
{
    ApplyStateColors(!isReadOnly(), false);
    update();
}

QString CHartMultiLineEdit::GetCurrentText() const
{
    QString text = toPlainText();
    // Mirrors SetCurrentText, so a read text with CR LF ends comes back unchanged and is not
    // marked as changed.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void CHartMultiLineEdit::SetCurrentText(const QString& value)
{
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The comparison uses the LF form, as the widget holds it.
    const bool same = toPlainText() == text;
    setPlainText(text);
    if (same)
        IsChanged(TRUE);
}

void CHartMultiLineEdit::SetEditable(BOOL editable)
{
    setReadOnly(!editable);
    Redraw();
}

BOOL CHartMultiLineEdit::IsEditable() const
{
    return isReadOnly() ? FALSE : TRUE;
}

bool CHartMultiLineEdit::viewportEvent(QEvent* event)
{
    HandleHoverEvent(event);
    return QPlainTextEdit::viewportEvent(event);
}
