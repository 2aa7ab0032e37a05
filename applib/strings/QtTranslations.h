#pragma once
// Qt's own texts (the buttons of every question, the file, print and printer dialogs) in
// the program's language, from the Qt translations the distribution installs.

#include <QString>

class CQtTranslations
{
public:
    // Replaces the translation installed before. "en" needs none; false when no
    // translation for the language could be loaded (Qt's texts then stay English).
    static bool Install(const QString& languageCode);
    // The language installed last ("en" when none).
    static QString Installed();
};
