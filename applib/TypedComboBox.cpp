#include "TypedComboBox.h"

#include <QComboBox>

void SetTypedEditable(QComboBox* combo, bool editable)
{
    combo->setEditable(editable);
    // The box gives every new edit field a completer of its own.
    if (editable)
        combo->setCompleter(nullptr);
}
