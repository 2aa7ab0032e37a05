#pragma once
// The name a file is saved under, asked through the notifier's save dialog: a name without an
// extension gets the default one, and since the dialog asked about the name without it, the
// question whether to replace an existing file is asked here for the name that will be
// written; No goes back to the dialog.

#include <QString>

class CSaveFileChooser
{
public:
    // The dialog has the title, starts at the suggested name and offers the filter (a
    // resource text of the "XML Dateien (*.xml)|*.xml|...||" form); extension is the default
    // one with its dot (".xml"), caption that of the question. Empty when the user cancelled.
    static QString AskSavePath(const QString& title, const QString& suggested, const QString& filter,
                               const QString& extension, const QString& caption);
};
