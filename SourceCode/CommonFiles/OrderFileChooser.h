#pragma once
// The name an order file is saved under, the same in every program: CSaveFileChooser with
// ".xml" as the default extension.

#include <QString>

class COrderFileChooser
{
public:
    // The dialog starts at the suggested name and offers the filter (a resource text of the
    // "XML Dateien (*.xml)|*.xml|...||" form); caption is that of the question. Empty when
    // the user cancelled.
    static QString AskSavePath(const QString& suggested, const QString& filter, const QString& caption);
};
