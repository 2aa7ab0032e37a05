#pragma once
// Numbers read from edit fields as the dialogs exchange them: each field in order; one that
// holds no finite number is reported to the user ("Geben Sie eine Zahl ein."), gets the focus, and
// it and the fields after it keep their previous values.

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QLineEdit;

// False when a field held no number. A field shown with ShowFieldNumber and left unedited
// gives the number it keeps.
bool ReadNumberFields(std::initializer_list<std::pair<QLineEdit*, double*>> fields);

// The leading number of a field's text, "," or "." as the separator: what a field without a
// box reads. 0 when there is none; NaN and infinity ("nan", "inf", "1e999") are none.
double ReadFieldNumber(const QString& text);

// Shows a number in a field as text and keeps the number beside it: a field left as it was
// gives back the number itself, not the digits shown (six decimals of 0.00001837 are
// 0.000018). Once its text was edited (typed or pasted, even the digits shown), the field holds
// what was typed.
void ShowFieldNumber(QLineEdit* edit, double value, const QString& text);
// The number ShowFieldNumber kept while the field shows its text unedited, else
// ReadFieldNumber of the text.
double ReadShownNumber(const QLineEdit* edit);

// The caption of the box: string 158 "Warnung" unless the program names its own (a
// program whose string 158 means something else).
QString NumberWarningCaption();
void SetNumberWarningCaption(std::function<QString()> caption);
