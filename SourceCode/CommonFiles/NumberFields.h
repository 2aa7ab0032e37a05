#pragma once
// Numbers read from edit fields as the dialogs exchange them: each field in order; one that
// holds no number is reported to the user ("Geben Sie eine Zahl ein."), gets the focus, and
// it and the fields after it keep their previous values.

#include <initializer_list>
#include <utility>

class QLineEdit;

// False when a field held no number.
bool ReadNumberFields(std::initializer_list<std::pair<QLineEdit*, double*>> fields);
