#pragma once
// The logic of the conversions page: the order's conversions as the list shows them, and
// renaming, selecting and adding a conversion. A new conversion takes over the current
// conversion's two media and two flows, never its name, versions, results or scales.

#include <QString>
#include <vector>

class COrderDocument;

class CConversionList
{
public:
    explicit CConversionList(COrderDocument& document);

    struct Row
    {
        QString Number; // counted from 0
        QString Name;
    };
    std::vector<Row> Rows() const;
    // The current conversion's row, -1 when there is none.
    int SelectedRow() const;

    QString NameOf(int row) const;
    // Stores the name cut to its field's width; false for a row that is not a conversion.
    bool Rename(int row, const QString& name);
    // Makes the conversion current; an index outside the list changes nothing (false).
    bool Select(int index);
    // Appends a conversion and answers its index, -1 when it cannot be added. It does not
    // become current: the page selects it as the next step.
    int Add();

private:
    COrderDocument& m_document;
};
