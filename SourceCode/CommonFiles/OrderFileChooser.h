#pragma once
// The name an order file is saved under, asked through the notifier's save dialog, the same
// in every program: a name without an extension gets ".xml", and since the dialog asked
// about the name without it, the question whether to replace an existing file is asked here
// for the name that will be written; No goes back to the dialog.

#include <QString>

class COrderFileChooser
{
public:
    // The dialog starts at the suggested name and offers the filter (a resource text of the
    // "XML Dateien (*.xml)|*.xml|...||" form); caption is that of the question. Empty when
    // the user cancelled.
    static QString AskSavePath(const QString& suggested, const QString& filter, const QString& caption);
};
