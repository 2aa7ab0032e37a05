#include "CommonFilesStrings.h"

#include "ResourceStrings.h"

void RegisterCommonFilesStrings()
{
    static const struct
    {
        unsigned id;
        const char* text; // UTF-8
    } kStrings[] = {
        {138, "Fehler"},
        {153, "Standard-Umrechnung"},
        {176, "Die Datei konnte nicht geladen werden, da das Dateiformat ungültig ist."},
        {238, "keine Datenbankverbindung"},
        {247, "Die Daten konnten nicht gespeichert werden."},
        {248, "Die Daten konnten nicht geladen werden."},
    };
    for (const auto& string : kStrings)
        BuiltinStringTable().Set(string.id, QString::fromUtf8(string.text));
}
