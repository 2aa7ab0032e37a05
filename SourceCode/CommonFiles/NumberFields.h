#pragma once
// Numbers read from edit fields as the dialogs exchange them: each field in order; one that
// holds no finite number is reported to the user ("Geben Sie eine Zahl ein."), gets the focus, and
// it and the fields after it keep their previous values.

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QLineEdit;

// False when a field held no number.
bool ReadNumberFields(std::initializer_list<std::pair<QLineEdit*, double*>> fields);

// The leading number of a field's text, "," or "." as the separator: what a field without a
// box reads. 0 when there is none; NaN and infinity ("nan", "inf", "1e999") are none.
double ReadFieldNumber(const QString& text);

// The caption of the box: string 158 "Warnung" unless the program names its own (a
// program whose string 158 means something else).
QString NumberWarningCaption();
void SetNumberWarningCaption(std::function<QString()> caption);
