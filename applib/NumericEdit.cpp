/*
 * Filters each typed character through FilterChar, which judges it against the text that remains
 * outside the selection it would replace. The mode setters fill the allowed characters and the
 * accepted separators. The decimal separator itself is fixed from the display language when the
 * control is constructed. keyPressEvent sends only character keys to the filter, swallows rejected
 * ones with an optional beep and a signal, and retypes an accepted character that the filter
 * changed.
 */
#include "NumericEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include "NumberFormatting.h"

namespace {
const QString kIntegerChars = QStringLiteral("0123456789+-");
constexpr char16_t kBackspace = 8;

bool IsSign(QChar c)
{
    return c == '+' || c == '-';
}
} // namespace

CNumericEdit::CNumericEdit(QWidget* parent)
    : QLineEdit(parent), m_decimalSeparator(QLatin1Char(DecimalSeparatorOf(DisplayLanguage())))
{
}

void CNumericEdit::SetAllowedChars(const QString& chars)
{
    m_numericMode = false;
    m_allowed = chars;
}

void CNumericEdit::SetIntegerMode(bool on)
{
    m_separators.clear();
    m_numericMode = on;
    m_allowed = on ? kIntegerChars : QString();
}

void CNumericEdit::SetDecimalMode(bool on, bool acceptCommaAndPoint)
{
    m_numericMode = on;
    if (!on) {
        m_separators.clear();
        m_allowed.clear();
        return;
    }
    m_separators = QString(m_decimalSeparator) + (acceptCommaAndPoint ? QStringLiteral(",.") : QString());
    m_allowed = kIntegerChars + m_separators;
}

std::optional<QChar> CNumericEdit::FilterChar(QChar c) const
{
    const QString current = text();
    // Typing replaces the selection; without one, from and to are the cursor.
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const int to = hasSelectedText() ? from + static_cast<int>(selectedText().size()) : from;
    const bool printable = c.unicode() >= 32;

    // A full field still takes a backspace, and a typed character that replaces a selection.
    if (m_maxLength > 0 && current.size() >= m_maxLength && c != kBackspace && from == to)
        return std::nullopt;
    // Control characters such as backspace skip the allowed list.
    if (!m_allowed.isEmpty() && printable && !m_allowed.contains(c))
        return std::nullopt;
    if (!m_numericMode)
        return c;

    bool signOutside = false;
    bool separatorOutside = false;
    for (int i = 0; i < current.size(); ++i) {
        if (i >= from && i < to)
            continue;
        signOutside = signOutside || IsSign(current[i]);
        separatorOutside = separatorOutside || m_separators.contains(current[i]);
    }
    // A sign is taken only at the start, and only when no other sign remains outside the
    // selection.
    if (IsSign(c))
        return signOutside || from != 0 ? std::nullopt : std::optional<QChar>(c);
    // With both separators accepted and ',' as the screen's separator, a typed '.' becomes ','.
    // "1,5" then takes no second separator, unless ",5" is selected.
    if (c != m_decimalSeparator && m_separators.contains(c))
        c = m_decimalSeparator;
    if (c == m_decimalSeparator && separatorOutside)
        return std::nullopt;
    return c;
}

void CNumericEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Only characters are filtered; shortcuts (copy, paste, select all) and keys without a
    // character pass as the line edit knows them.
    // A character outside the 16-bit range comes as two units; its first unit is never an
    // allowed one, so the filter judges it by that.
    const bool isCharacter = !typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                             (typed[0] == kBackspace || (typed[0].unicode() >= 32 && typed[0].unicode() != 127));
    if (!isCharacter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const std::optional<QChar> accepted = FilterChar(typed[0]);
    if (!accepted) {
        if (m_beep)
            QApplication::beep();
        Q_EMIT CharRejected(typed[0]);
        // The event is accepted so the rejected key goes no further up.
        event->accept();
        return;
    }
    // An unchanged character goes through with the original event.
    if (*accepted == typed[0] || typed.size() > 1) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The event is rebuilt with the mapped character so the line edit inserts that one; its
    // acceptance is copied back to the original event.
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(*accepted), event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}
