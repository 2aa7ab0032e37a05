#pragma once
// The items the plug-in's pages are laid out from: texts of the plug-in, labels, headings,
// buttons and edits named by their control ids (code and tests find them as the dialog
// templates number them), rows of a grid, and the code tables of the combo boxes.

#include <QString>
#include <initializer_list>

class CHartEdit;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace n6 {

template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// A text of the pages in the plug-in's language.
QString PageText(unsigned id);

QLabel* Label(const QString& text);
QLabel* Label(int id, const QString& text);
QLabel* Bold(QLabel* label);
QFrame* EtchedLine(int id);
// The label followed by an etched line that takes the rest of the row.
QHBoxLayout* Heading(QLabel* label, int lineId);
QPushButton* Button(int id, const QString& text);
CHartEdit* ReadOnlyEdit(int id, QWidget* parent = nullptr);

// The cells side by side in the row from the column on; a null cell leaves its column empty.
void AddRow(QGridLayout* grid, int row, std::initializer_list<QWidget*> cells, int column = 0);

// The name a box gives a field of a page: the one set with SetFieldLabel, else the text of
// the label left of it in its grid row (without its colon); empty for none.
QString FieldLabel(const QWidget* field);
void SetFieldLabel(QWidget* field, const QString& label);

// Loads the code tables "N6_<name>.xml" of the program folder in the plug-in's language,
// each behind the one before, and fills every box with them.
void FillCodeTable(std::initializer_list<const char*> names, std::initializer_list<QComboBox*> boxes);

} // namespace n6
