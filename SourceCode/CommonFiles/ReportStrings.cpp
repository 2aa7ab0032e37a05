/*
 * Registers the German texts of the report's own string ids in the built-in string table, keyed by
 * id.
 */
#include "ReportStrings.h"

#include "BuiltinStrings.h"

void RegisterReportStrings()
{
    SetBuiltinStrings({
        {138, "Fehler"},
        {193, "Der Bericht konnte nicht geladen werden, da das Dateiformat ungültig ist."},
        {225, "OSTREL"},
        {317, "Bitte Prüfen:"},
        {60300, "keine Stützpunkte"},
    });
}
