/*
 * Serves the conversions page from the order document's Calculations, addressed by index. Each
 * method that takes a row checks it against CalculationCount, so a bad row gives an empty name, -1
 * or false and leaves the document alone.
 */
#include "ConversionList.h"

#include "FixedText.h"
#include "OrderDocument.h"

CConversionList::CConversionList(COrderDocument& document) : m_document(document)
{
}

std::vector<CConversionList::Row> CConversionList::Rows() const
{
    std::vector<Row> rows;
    for (int i = 0; i < m_document.CalculationCount(); ++i)
        rows.push_back({QString::number(i), GetFixedText(m_document.Calculations[i].Name)});
    return rows;
}

int CConversionList::SelectedRow() const
{
    const int current = m_document.CurrentCalculation;
    return current >= 0 && current < m_document.CalculationCount() ? current : -1;
}

QString CConversionList::NameOf(int row) const
{
    return row >= 0 && row < m_document.CalculationCount() ? GetFixedText(m_document.Calculations[row].Name)
                                                           : QString();
}

bool CConversionList::Rename(int row, const QString& name)
{
    if (row < 0 || row >= m_document.CalculationCount())
        return false;
    SetFixedText(m_document.Calculations[row].Name, name);
    return true;
}

bool CConversionList::Select(int index)
{
    if (index < 0 || index >= m_document.CalculationCount())
        return false;
    m_document.CurrentCalculation = index;
    return true;
}

int CConversionList::Add()
{
    // A negative index means the document could not append a conversion, and nothing is copied.
    const int index = m_document.AddCalculation();
    if (index < 0)
        return -1;
    // The vector may have moved: take the current conversion only now.
    const int current = SelectedRow();
    // Without a current conversion the new one keeps what AddCalculation gave it. The check
    // against index keeps a conversion from being copied onto itself.
    if (current >= 0 && current != index) {
        const CalculationRecord& from = m_document.Calculations[current];
        CalculationRecord& to = m_document.Calculations[index];
        for (int medium = 0; medium < 2; ++medium) {
            to.Media[medium] = from.Media[medium];
            to.Flows[medium] = from.Flows[medium];
        }
    }
    return index;
}
