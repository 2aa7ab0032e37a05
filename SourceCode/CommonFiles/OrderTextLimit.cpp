/*
 * Passes a field's name and character limit to either kind of control: a plain line edit through
 * SetFieldText, a field edit through its own SetField.
 */
#include "OrderTextLimit.h"

#include "FieldTextEdit.h"

void LimitTextLength(QLineEdit* edit, CFieldTextValidator::Text fieldName, int characters)
{
    SetFieldText(edit, std::move(fieldName), characters);
}

void LimitTextLength(CFieldTextEdit* edit, CFieldTextValidator::Text fieldName, int characters)
{
    edit->SetField(std::move(fieldName), characters);
}
