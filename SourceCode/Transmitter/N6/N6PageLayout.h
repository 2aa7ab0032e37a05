#pragma once
// What the pages with HART controls share when they set up their dialog: labels from the
// plug-in's strings, group headings with their etched line, code tables in their combo
// boxes, and the tooltip, access level and error texts of their HART controls.

#include <QString>
#include <initializer_list>

class CHartControl;
class CHtmlToolTipWnd;
class CN6Page;
class QComboBox;
class QFrame;
class QLabel;
class QWidget;

namespace n6 {

// A label with a string of the plug-in.
QLabel* Label(unsigned stringId, QWidget* parent);
// A heading label followed by an etched line that takes the rest of the row; both get
// their control ids as names.
QWidget* Heading(int labelId, unsigned stringId, int lineId, QWidget* parent);
// Sets the control id as the widget's name, which the tests and the pages look it up by.
template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
// Loads the code table "N6_<name>.xml" in the plug-in's language into each combo box.
void FillCodeTable(const QString& name, std::initializer_list<QComboBox*> comboBoxes);
// One tooltip window for all HART controls, the order's access level and the page's error
// formats (strings 1028 and 1030).
void SetUpHartControls(CN6Page& page, CHtmlToolTipWnd& toolTip, std::initializer_list<CHartControl*> controls);

} // namespace n6
