/*
 * Keeps a multi-line edit under a CFieldTextValidator. Printable key presses, committed
 * input-method text and pasted or dropped text all go through Insert. Insert composes the text,
 * turns CR and CRLF into line feeds, refuses the text with the gate's reason when a character
 * cannot be held, and cuts it to the room the length limit leaves beside the selection. Other keys
 * go to QPlainTextEdit, except a line break when no room is left.
 */
#include "FieldTextEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <limits>

// The gate starts with an empty name function and no limit until SetField. As the widget's child,
// it goes with the widget.
CFieldTextEdit::CFieldTextEdit(QWidget* parent) : QPlainTextEdit(parent), m_gate(new CFieldTextValidator({}, this))
{
}

void CFieldTextEdit::SetField(CFieldTextValidator::Text fieldName, int maxLength)
{
    m_gate->SetFieldName(std::move(fieldName));
    m_gate->SetMaxLength(maxLength);
}

int CFieldTextEdit::Room(const QTextCursor& cursor) const
{
    // A limit of 0 or less means no limit, so any text fits.
    if (m_gate->MaxLength() <= 0)
        return std::numeric_limits<int>::max();
    // The document counts a closing paragraph separator of its own.
    const int kept = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    // Example: limit 10 and "abcdef" held (characterCount 7) with 2 selected gives kept 4 and room
    // 6. The room is 0, never negative, when the field holds more than the limit.
    return std::max(0, m_gate->MaxLength() - kept);
}

bool CFieldTextEdit::Insert(QString text)
{
    QTextCursor cursor = textCursor();
    // A combining mark typed after a letter makes one character with it.
    if (!cursor.hasSelection() && !text.isEmpty() && text[0].isMark() && !cursor.atBlockStart()) {
        // The previous character becomes a selection that the insert replaces, and Room counts it
        // as freed, so "u" plus a typed diaeresis ends as one "ü".
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        text.prepend(cursor.selectedText());
    }
    // The text is composed before it is counted, so a letter and its mark count as one character.
    text = CFieldTextValidator::Composed(text);
    // CRLF goes first and lone CR after, so a Windows line ending becomes one line feed, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A refused text inserts nothing, not even a part of it.
    const QString reason = m_gate->Refusal(text);
    if (!reason.isEmpty()) {
        CFieldTextValidator::ShowReason(this, reason);
        return false;
    }
    const int room = Room(cursor);
    if (text.size() > room) {
        // What was typed or pasted keeps its beginning, as a single-line edit does.
        text.truncate(room);
        QApplication::beep();
    }
    // Nothing is left and nothing is selected, so the document stays untouched; with a selection,
    // the empty insert still deletes it.
    if (text.isEmpty() && !cursor.hasSelection())
        return true;
    cursor.insertText(text);
    // The moved copy becomes the widget's cursor, so the caret follows the insert.
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void CFieldTextEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Below 32 are control keys such as Tab, Backspace and Return, and 127 is Delete. Together
    // with Ctrl or Meta shortcuts, these stay with the base class.
    const bool character = !isReadOnly() && !typed.isEmpty() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                           typed[0].unicode() >= 32 && typed[0].unicode() != 127;
    if (character) {
        Insert(typed);
        event->accept();
        return;
    }
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A line break counts as one character, so Return or Enter with no room left only beeps.
    if (lineBreak && !isReadOnly() && Room(textCursor()) < 1) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CFieldTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Preedit-only events and read-only fields go to the base class unchanged.
    if (isReadOnly() || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    Insert(event->commitString());
    // The base class gets only the preedit and attributes, so the composition under way still
    // shows without the commit being inserted twice.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    event->accept();
}

void CFieldTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Only the plain text is taken, so formatting is dropped; a source without text inserts
    // nothing.
    if (source && source->hasText())
        Insert(source->text());
}
