#pragma once
// String tables keyed by resource id. The program's own (German) table is built in; a
// language module, while one is loaded, is the current resource module instead.

#include <QHash>
#include <QString>

class CStringTable
{
public:
    void Set(unsigned id, const QString& text) { m_strings.insert(id, text); }
    bool Contains(unsigned id) const { return m_strings.contains(id); }
    // Null text when the table has no string of that id.
    QString Get(unsigned id) const { return m_strings.value(id); }
    qsizetype Size() const { return m_strings.size(); }
    void Clear() { m_strings.clear(); }

private:
    QHash<unsigned, QString> m_strings;
};

// The program's own strings; add them at start.
CStringTable& BuiltinStringTable();
// The table strings are taken from: a language module's, or the built-in one (nullptr).
void SetCurrentResourceModule(const CStringTable* module);
const CStringTable& CurrentResourceModule();

// The text of a string id in the current resource module, "?" when it has none.
QString LoadResString(unsigned id);
