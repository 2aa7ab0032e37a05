#pragma once
// A control that fills a text field of the order is a field under the gate of
// CFieldTextValidator: it takes no more than the field keeps (the field's width less its
// terminator, counted in characters, each of which the order holds as one Windows-1252 byte)
// and refuses, naming the field, a character the order cannot hold. What is typed is then what
// is saved, printed, mailed and handed over.

#include <cstddef>

#include "FieldTextValidator.h"

class CFieldTextEdit;

// The characters a text field of the order keeps.
template <typename Record, std::size_t N>
constexpr int OrderTextLength(char (Record::*)[N])
{
    return static_cast<int>(N - 1);
}

void LimitTextLength(QLineEdit* edit, CFieldTextValidator::Text fieldName, int characters);
void LimitTextLength(CFieldTextEdit* edit, CFieldTextValidator::Text fieldName, int characters);

template <typename Control, typename Record, std::size_t N>
void LimitToOrderText(Control* control, char (Record::*field)[N], CFieldTextValidator::Text fieldName)
{
    LimitTextLength(control, std::move(fieldName), OrderTextLength(field));
}
