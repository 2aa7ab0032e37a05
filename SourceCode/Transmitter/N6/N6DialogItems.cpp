/*
 * Builds the widgets the pages are laid out from. Each widget made with an id gets that id as its
 * object name through Named, and page texts come from the plug-in's string table. FieldLabel finds
 * the name a box shows for a field, first from a set property and otherwise from the grid the
 * field sits in. FillCodeTable merges several code tables into one and fills the combo boxes from
 * it.
 */
#include "N6DialogItems.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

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
    // Not auto-default, so this button never becomes the dialog's default button and Enter in an
    // edit does not press it.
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
        // The column advances for a null cell too, so {a, nullptr, b} starting at column 0 puts a
        // in column 0 and b in column 2.
        ++column;
    }
}

namespace {

// A label's text as a name: one line, without its mnemonic and colon.
QString LabelName(QString text)
{
    // For example "&Medium : " becomes "Medium": the text is simplified, the mnemonic is removed,
    // the colon is chopped and the text is trimmed.
    text = text.simplified();
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString FieldLabel(const QWidget* field)
{
    if (!field)
        return {};
    const QVariant set = field->property("fieldLabel");
    if (set.isValid())
        return set.toString();
    const QWidget* parent = field->parentWidget();
    if (!parent)
        return {};
    // Searches every grid among the parent's descendants for the field and takes the nearest
    // QLabel to its left in the same row. Empty cells and cells without a label are passed over.
    for (const QGridLayout* grid : parent->findChildren<QGridLayout*>()) {
        const int index = grid->indexOf(field);
        if (index < 0)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (int left = column - 1; left >= 0; --left) {
            const QLayoutItem* item = grid->itemAtPosition(row, left);
            if (const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr)
                return LabelName(label->text());
        }
    }
    return {};
}

void SetFieldLabel(QWidget* field, const QString& label)
{
    if (field)
        field->setProperty("fieldLabel", LabelName(label));
}

void FillCodeTable(std::initializer_list<const char*> names, std::initializer_list<QComboBox*> boxes)
{
    CHartCodeTable table;
    BOOL append = FALSE;
    for (const char* name : names) {
        // A table that cannot be read adds nothing; the reader logs it.
        table.LoadFromFile(theN6App.GetProgramFolder() + CHartCodeTable::FileName(QLatin1String(name)),
                           theN6App.GetLanguage(), append);
        // The first table replaces whatever the table holds, and each later one is appended behind
        // it.
        append = TRUE;
    }
    for (QComboBox* box : boxes)
        table.FillComboBox(box);
}

} // namespace n6
