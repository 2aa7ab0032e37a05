/*
 * Parses and rebuilds "key=value;" strings, keeping the pairs in a list in first-seen order, with
 * case-insensitive lookup through a linear IndexOf. Parse walks the text pair by pair and hands
 * each pair to Set, so a later duplicate overwrites the earlier value in place. ToString writes
 * the pairs back, quoting values that would not survive unquoted.
 */
#include "ConnectionString.h"

namespace {

bool NeedsQuotes(const QString& value)
{
    // Quoting is needed for a semicolon, either quote character, or leading or trailing blanks,
    // which Parse trims from unquoted values.
    return value.contains(';') || value.contains('"') || value.contains('\'') || value != value.trimmed();
}

} // namespace

bool CConnectionString::Parse(const QString& text)
{
    m_pairs.clear();
    int position = 0;
    const int length = text.size();
    while (position < length) {
        const int equals = text.indexOf('=', position);
        const int semicolon = text.indexOf(';', position);
        // There is no "=" left, or a ";" comes before the next "=". In "a=1;;b=2" the empty
        // segment is skipped, while "a=1;junk" fails.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // Only blanks may stand where a pair is missing (";;" or a trailing ";").
            const int end = semicolon < 0 ? length : semicolon;
            if (!text.mid(position, end - position).trimmed().isEmpty())
                return false;
            position = end + 1;
            continue;
        }
        // The key is trimmed here and checked for emptiness only after its value is read, so "=x"
        // fails.
        const QString key = text.mid(position, equals - position).trimmed();
        int valueStart = equals + 1;
        while (valueStart < length && text.at(valueStart).isSpace())
            ++valueStart;
        QString value;
        int next;
        // Inside quotes a doubled quote stands for one: 'it''s' gives it's. After the closing
        // quote only blanks may come before ";", so "a='x'y" fails.
        if (valueStart < length && (text.at(valueStart) == '"' || text.at(valueStart) == '\'')) {
            const QChar quote = text.at(valueStart);
            int i = valueStart + 1;
            bool closed = false;
            while (i < length) {
                if (text.at(i) == quote) {
                    if (i + 1 < length && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // An unterminated quote fails. Pairs stored before stay, since the list is cleared
            // only at the start.
            if (!closed)
                return false;
            const int end = text.indexOf(';', i);
            if (!text.mid(i, (end < 0 ? length : end) - i).trimmed().isEmpty())
                return false;
            next = end < 0 ? length : end + 1;
        } else {
            const int end = text.indexOf(';', valueStart);
            // An unquoted value runs to the next ";" and is trimmed, so it can hold no semicolon.
            value = text.mid(valueStart, (end < 0 ? length : end) - valueStart).trimmed();
            next = end < 0 ? length : end + 1;
        }
        if (key.isEmpty())
            return false;
        // A repeated key overwrites the value but keeps the first pair's position and key
        // spelling.
        Set(key, value);
        position = next;
    }
    return true;
}

int CConnectionString::IndexOf(const QString& key) const
{
    for (int i = 0; i < m_pairs.size(); ++i)
        if (m_pairs.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool CConnectionString::Has(const QString& key) const
{
    return IndexOf(key) >= 0;
}

QString CConnectionString::Value(const QString& key, const QString& defaultValue) const
{
    const int index = IndexOf(key);
    return index < 0 ? defaultValue : m_pairs.at(index).second;
}

void CConnectionString::Set(const QString& key, const QString& value)
{
    const int index = IndexOf(key);
    if (index < 0)
        m_pairs.append({key, value});
    else
        m_pairs[index].second = value;
}

void CConnectionString::Remove(const QString& key)
{
    const int index = IndexOf(key);
    if (index >= 0)
        m_pairs.removeAt(index);
}

QString CConnectionString::ToString() const
{
    QString text;
    for (const auto& [key, value] : m_pairs) {
        text += key + '=';
        if (NeedsQuotes(value)) {
            QString quoted = value;
            // Only double quotes are doubled, since output always uses them: say"hi" becomes
            // "say""hi""", while a;b becomes "a;b".
            quoted.replace('"', QStringLiteral("\"\""));
            text += '"' + quoted + '"';
        } else {
            text += value;
        }
        // Every pair ends with ";", the last one too, which Parse accepts.
        text += ';';
    }
    return text;
}
