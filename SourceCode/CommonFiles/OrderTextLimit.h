#pragma once
// A control that fills a text field of the order takes no more than the field keeps: the
// field's width less its terminator, counted in characters, each of which the order holds as
// one Windows-1252 byte. What is typed is then what is saved, printed, mailed and handed over.

#include <cstddef>

class QLineEdit;
class QPlainTextEdit;

// The characters a text field of the order keeps.
template <typename Record, std::size_t N>
constexpr int OrderTextLength(char (Record::*)[N])
{
    return static_cast<int>(N - 1);
}

void LimitTextLength(QLineEdit* edit, int characters);
// Typing or pasting beyond the limit keeps what fits, as a single-line edit does.
void LimitTextLength(QPlainTextEdit* edit, int characters);

template <typename Control, typename Record, std::size_t N>
void LimitToOrderText(Control* control, char (Record::*field)[N])
{
    LimitTextLength(control, OrderTextLength(field));
}
