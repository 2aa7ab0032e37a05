#pragma once
// Single-line edits whose text goes into a settings file of Windows-1252 text: a character the
// file cannot hold would come back as "?" after the next start, so it is refused where it is
// typed, pasted or chosen.

#include <QString>
#include <functional>

class QLineEdit;

// A change of the edit's text to one with a character outside Windows-1252 is undone (the
// edit keeps its text before) and a box names the field: the text boxText gives with "%1" for
// the field's name, or else text 60040 of the program's strings; caption likewise, or text 138.
// Both are asked when the box shows, in the language of that moment.
void RefuseTextsOutsideWindows1252(QLineEdit* edit, std::function<QString()> fieldName,
                                   std::function<QString()> boxText = {}, std::function<QString()> caption = {});
