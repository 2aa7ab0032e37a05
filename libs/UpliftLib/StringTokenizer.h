#pragma once
// Splits a text at one delimiter character: "a,,b" gives "a", "" and "b"; "a," gives "a";
// an empty text gives nothing. Tokens are not trimmed.

#include <QString>

class CStringTokenizer
{
public:
    CStringTokenizer() = default;
    CStringTokenizer(const QString& text, QChar delimiter) { SetText(text, delimiter); }

    void SetText(const QString& text, QChar delimiter);
    bool HasMoreTokens() const { return !m_rest.isEmpty(); }
    QString NextToken();
    const QString& GetText() const { return m_text; }
    QChar GetDelimiter() const { return m_delimiter; }

private:
    QChar m_delimiter = ' ';
    QString m_text;
    QString m_rest;
};
