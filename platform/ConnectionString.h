#pragma once
// An OLE DB-style connection string: "key=value;" pairs. Keys compare without case;
// a value may be quoted with " or ' (a doubled quote inside stands for one). When a key
// appears twice, the last value counts.

#include <QList>
#include <QPair>
#include <QString>

class CConnectionString
{
public:
    CConnectionString() = default;
    explicit CConnectionString(const QString& text) { Parse(text); }

    // false when the text holds a pair without "=" or an unterminated quote; the pairs read
    // before that point are kept.
    bool Parse(const QString& text);

    bool Has(const QString& key) const;
    // The value, or defaultValue when the key is missing.
    QString Value(const QString& key, const QString& defaultValue = {}) const;
    void Set(const QString& key, const QString& value);
    void Remove(const QString& key);
    bool IsEmpty() const { return m_pairs.isEmpty(); }

    // "key=value;" pairs in the order first given; values that need it are quoted.
    QString ToString() const;

private:
    int IndexOf(const QString& key) const;

    QList<QPair<QString, QString>> m_pairs;
};
