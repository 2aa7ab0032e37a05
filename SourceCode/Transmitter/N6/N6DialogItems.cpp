#include "N6DialogItems.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "HartCodeTable.h"
#include "HartEdit.h"
#include "N6App.h"

namespace n6 {

QString PageText(unsigned id)
{
    return theN6App.LoadString(id);
}

QLabel* Label(const QString& text)
{
    return new QLabel(text);
}

QLabel* Label(int id, const QString& text)
{
    return Named(new QLabel(text), id);
}

QLabel* Bold(QLabel* label)
{
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QFrame* EtchedLine(int id)
{
    auto* line = Named(new QFrame, id);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QHBoxLayout* Heading(QLabel* label, int lineId)
{
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(EtchedLine(lineId), 1);
    return row;
}

QPushButton* Button(int id, const QString& text)
{
    auto* button = Named(new QPushButton(text), id);
    button->setAutoDefault(false);
    return button;
}

CHartEdit* ReadOnlyEdit(int id, QWidget* parent)
{
    auto* edit = Named(new CHartEdit(parent), id);
    edit->SetEditable(FALSE);
    return edit;
}

void AddRow(QGridLayout* grid, int row, std::initializer_list<QWidget*> cells, int column)
{
    for (QWidget* cell : cells) {
        if (cell)
            grid->addWidget(cell, row, column);
        ++column;
    }
}

void FillCodeTable(std::initializer_list<const char*> names, std::initializer_list<QComboBox*> boxes)
{
    CHartCodeTable table;
    BOOL append = FALSE;
    for (const char* name : names) {
        // A table that cannot be read adds nothing; the reader logs it.
        table.LoadFromFile(theN6App.GetProgramFolder() + CHartCodeTable::FileName(QLatin1String(name)),
                           theN6App.GetLanguage(), append);
        append = TRUE;
    }
    for (QComboBox* box : boxes)
        table.FillComboBox(box);
}

} // namespace n6
