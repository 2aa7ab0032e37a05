#pragma once
// The selection program's settings in "Dunmere.cfg" in the program folder: the language of
// its user interface and where the calibration program lies, to which it hands an order.

#include <QString>

class CSelectionSettings
{
public:
    CSelectionSettings();
    virtual ~CSelectionSettings();

    // Language from the user's locale ("de" for German, else "en"); no path.
    void SetDefaults();
    // Empty path: the program folder's "Dunmere.cfg". A missing or unreadable file, or one
    // with another root, gives false and the defaults. A missing attribute reads as an empty
    // text; a readable file that names no path gives the program folder's "ostrel".
    bool Load(const QString& path = QString());
    // Written whole through a temporary file; false (and a log line) when it was not.
    bool Save(const QString& path = QString()) const;

    static QString DefaultPath();

    QString language; // "de" or "en"; empty when the file says so
    QString osrpath;  // the calibration program's executable
};

extern CSelectionSettings g_selectionSettings;
