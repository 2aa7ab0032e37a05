#include "ReportStrings.h"

#include "ResourceStrings.h"

void RegisterReportStrings()
{
    static const struct
    {
        unsigned id;
        const char* text; // UTF-8
    } kStrings[] = {
        {138, "Fehler"},
        {193, "Der Bericht konnte nicht geladen werden, da das Dateiformat ungültig ist."},
        {225, "OSTREL"},
        {317, "Bitte Prüfen:"},
    };
    for (const auto& string : kStrings)
        BuiltinStringTable().Set(string.id, QString::fromUtf8(string.text));
}
