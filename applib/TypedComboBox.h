#pragma once
// A drop-down list with an edit field: what is typed is what it holds. Qt's editable combo
// box completes a typed beginning to the first entry that starts with it (a typed "8"
// becomes "8,8" with the added digits only highlighted), so a value would be sent that
// nobody typed; the list's edit field completes nothing, and an entry is still chosen from
// the open list.

class QComboBox;

// Makes the box editable, or a plain list again with editable false.
void SetTypedEditable(QComboBox* combo, bool editable = true);
