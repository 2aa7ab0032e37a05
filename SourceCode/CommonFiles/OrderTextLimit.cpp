#include "OrderTextLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

void LimitTextLength(QLineEdit* edit, int characters)
{
    edit->setMaxLength(characters);
}

void LimitTextLength(QPlainTextEdit* edit, int characters)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, characters] {
        // The document counts a closing paragraph separator of its own.
        const int excess = edit->document()->characterCount() - 1 - characters;
        if (excess <= 0)
            return;
        // What was just typed or pasted ends at the cursor: that is what goes; text set
        // as a whole loses its end.
        QTextCursor cursor = edit->textCursor();
        const int end = cursor.position() >= excess ? cursor.position() : edit->document()->characterCount() - 1;
        cursor.setPosition(end - excess);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
    });
}
