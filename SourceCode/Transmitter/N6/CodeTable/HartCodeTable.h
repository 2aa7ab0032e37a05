#pragma once
// The texts of one kind of device code (a unit, a float material, a write protection) in
// the user's language, read from a table file "N6_<name>.xml" beside the program, and the
// combo box they fill: one item per entry, the code as its item data.

#include <QString>
#include <vector>

#include "WinTypes.h"

class QComboBox;

struct HartCodeTableEntry
{
    int code = 0;
    QString text;
};

class CHartCodeTable
{
public:
    // "N6_" + name + ".xml", the file of a table in the program folder.
    static QString FileName(const QString& name);

    // Reads the entries of the file's "harttable" with their texts in the language ("de",
    // "en"); with append they go behind those already held. A file that cannot be read, is
    // no XML or has no table is logged and gives FALSE; without append the table is then
    // empty, so a combo box never gets the codes of the table loaded before.
    BOOL LoadFromFile(const QString& path, const QString& language, BOOL append);
    // Empties the combo box and adds every entry in order; nothing for a null box.
    void FillComboBox(QComboBox* comboBox) const;
    void RemoveAll() { m_entries.clear(); }
    const std::vector<HartCodeTableEntry>& Entries() const { return m_entries; }

private:
    std::vector<HartCodeTableEntry> m_entries;
};
