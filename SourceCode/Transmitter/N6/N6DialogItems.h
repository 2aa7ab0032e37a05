#pragma once
// The plain items of the plug-in's dialog layouts, named by their control ids so that code
// and tests find them as the dialog templates number them.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <initializer_list>

#include "HartCodeTable.h"
#include "N6App.h"

namespace n6 {

template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// A text of the pages in the plug-in's language.
inline QString PageText(unsigned id)
{
    return theN6App.LoadString(id);
}

inline QLabel* Label(int id, const QString& text)
{
    return Named(new QLabel(text), id);
}

inline QFrame* EtchedLine(int id)
{
    auto* line = Named(new QFrame, id);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

inline QPushButton* Button(int id, const QString& text)
{
    auto* button = Named(new QPushButton(text), id);
    button->setAutoDefault(false);
    return button;
}

// Loads the code table "N6_<name>.xml" of the program folder in the plug-in's language
// (behind the entries held with append) and fills the boxes with everything held.
inline void FillFromCodeTable(CHartCodeTable& table, const QString& name, BOOL append,
                              std::initializer_list<QComboBox*> boxes)
{
    table.LoadFromFile(theN6App.GetProgramFolder() + CHartCodeTable::FileName(name), theN6App.GetLanguage(), append);
    for (QComboBox* box : boxes)
        table.FillComboBox(box);
}

} // namespace n6
