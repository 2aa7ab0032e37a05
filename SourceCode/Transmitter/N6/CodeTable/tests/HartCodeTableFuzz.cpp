// Fuzz target of the code-table reader: every input is read as a table file in both languages,
// alone and appended, and fills a combo box.

#include <QApplication>
#include <QComboBox>

#include "FuzzTarget.h"
#include "HartCodeTable.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = QString::fromStdString(FuzzInputFile(data, size, "N6_Table.xml"));
    CHartCodeTable table;
    const BOOL loaded = table.LoadFromFile(path, QStringLiteral("de"), FALSE);
    if (!loaded && !table.Entries().empty())
        FuzzFail("a failed load kept entries");
    const std::size_t count = table.Entries().size();
    if (table.LoadFromFile(path, QStringLiteral("EN"), TRUE) != loaded || table.Entries().size() != 2 * count)
        FuzzFail("the same file appended gave another table");
    QComboBox comboBox;
    table.FillComboBox(&comboBox);
    if (static_cast<std::size_t>(comboBox.count()) != table.Entries().size())
        FuzzFail("the combo box lost entries");
    return 0;
}
