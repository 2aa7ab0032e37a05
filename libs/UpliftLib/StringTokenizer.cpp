/*
 * NextToken cuts one token and the delimiter after it off the front of a working copy, while the
 * full text stays kept for GetText.
 */
#include "StringTokenizer.h"

void CStringTokenizer::SetText(const QString& text, QChar delimiter)
{
    m_text = text;
    m_rest = text;
    m_delimiter = delimiter;
}

QString CStringTokenizer::NextToken()
{
    // Without a delimiter, the whole rest is the last token.
    const qsizetype at = m_rest.indexOf(m_delimiter);
    const QString token = at < 0 ? m_rest : m_rest.left(at);
    m_rest.remove(0, token.size());
    if (m_rest.startsWith(m_delimiter))
        m_rest.remove(0, 1);
    return token;
}
