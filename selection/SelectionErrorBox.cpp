/*
 * Shows an error box through the current notifier with the product-and-error caption and OK only;
 * the id overload loads its text first.
 */
#include "SelectionErrorBox.h"

#include "MessageCaption.h"
#include "Notifier.h"
#include "ResourceStrings.h"
#include "SelectionStringIds.h"

void ShowSelectionError(const QString& text)
{
    GetNotifier().MessageBox(text, MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
}

void ShowSelectionError(unsigned textId)
{
    ShowSelectionError(LoadResString(textId));
}
