#pragma once
// The calibration program's settings in "Ostrel32.cfg" in the program folder: language,
// production database connection and the placement of the two scale renderers.

#include <QString>

#include "AlignCode.h"

class CProgramConfig
{
public:
    CProgramConfig();
    virtual ~CProgramConfig();

    // Language from the user's locale ("de" for German, else "en"); no database connection
    // (text 238 once the string table has it, empty before); renderer defaults.
    void SetDefaults();
    // Empty path: the program folder's "Ostrel32.cfg". A missing or unreadable file, or one
    // with another root, gives false and the defaults. A missing element keeps the
    // defaults of its fields; a missing attribute reads as "" or 0.
    bool Load(const QString& path = QString());
    bool Save(const QString& path = QString()) const;

    // The data link file of the configured production database, empty when there is no
    // connection: no name, text 238, or a name that is no plain file name (logged).
    QString GetDbConnectionFile() const;
    // The data link file of a connection name in the program folder; empty as above.
    static QString ConnectionFileOf(const QString& name);
    // No name, or text 238 in any language the program knows: the marker is stored in the
    // language that was running when it was chosen.
    static bool IsNoConnection(const QString& name);
    // Text 238 of a language module that is not loaded (start-up).
    static void AddNoConnectionText(const QString& text);
    // A name without folders: no "/", "\", "..", leading "." or control characters.
    static bool IsPlainConnectionName(const QString& name);
    static QString DefaultPath();

    QString Language;
    QString DbConnection;
    // Laser renderer, hundredths of a millimetre (XML "fobarenderer").
    int FobaXOffset = 0;
    int FobaYOffset = 0;
    AlignCode FobaXAlign = ALIGN_LEFT; // LEFT, RIGHT or CENTER
    AlignCode FobaYAlign = ALIGN_LEFT; // TOP, BOTTOM or CENTER
    int FobaXSize = 0;
    int FobaYSize = 0;
    // Printer renderer, hundredths of a millimetre (XML "gdirenderer").
    int GdiXOffset = 0;
    int GdiYOffset = 0;
};

extern CProgramConfig g_programConfig;
